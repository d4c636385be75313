// Texture animations in play: time advancing once a frame by speed, loop / hold / ping-pong wrapping,
// the current key and its interpolated or random offsets, the flag masks materials see, and message 130
// steering an animation's own controller on the client.
#include "engine/render/Tavik_TextureAnimation_System.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Msg_TextureAnimation.h"

namespace {
namespace Tavik_TextureAnimation_System_test_scope {

using Sequence = Tavik_TextureAnimationSequence;
using Controller = Tavik_TextureAnimationController;

struct Key {
    float u = 0.0f;
    float v = 0.0f;
    float time = 0.0f;
    uint32_t set = 0;
    uint32_t clear = 0;
};

struct SequenceSpec {
    float length = 1.0f;
    uint32_t flags = Sequence::FLAG_LOOP;
    std::vector<Key> keys;
};

// u equals the position in the sequence: reading u reads where the time has gone.
SequenceSpec Ramp(float length, uint32_t flags) {
    // The keys sit at fractions 0 and 1 whatever the length, so u is the time divided by the
    // length. With length 10, two seconds in reads as 0.2.
    return {length, flags | Sequence::FLAG_INTERPOLATE, {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}}};
}

class TextureAnimations : public testing::Test {
protected:
    // Controllers move when the frame number has changed since they were last asked, and by the
    // game time of that frame. Both are fixed here so that a test starts from a known frame with
    // no time passing.
    void SetUp() override {
        Tavik_TextureAnimation_System::Reset();
        Tavik_Timers::s_uFrameNumber = 100;
        Tavik_Timers::s_fGameTime = 0.0f;
        Tavik_Random::Initialise();
    }
    void TearDown() override {
        Tavik_TextureAnimation_System::Reset();
        Tavik_Timers::s_fGameTime = 0.0f;
    }

    // Builds an animation directly in the handler, without a file. The handler keeps the
    // animation, so tests use the returned pointer without deleting it, and it must not be used
    // after the system's Reset.
    static Tavik_TextureAnimation* Add(const char* name, const std::vector<SequenceSpec>& specs) {
        Tavik_TextureAnimation* animation = nullptr;
        // An ASSERT cannot be used in a function that returns a value, so a failure is noted here
        // and null is returned. Callers check for null before going on.
        EXPECT_TRUE(Tavik_TextureAnimation_System::s_xHandler.NewAnimation(name, animation));
        if (animation == nullptr) {
            return nullptr;
        }
        animation->m_pxSequences = new (std::nothrow) Sequence[specs.size()];
        animation->m_uNumSequences = static_cast<uint32_t>(specs.size());
        for (size_t index = 0; index < specs.size(); ++index) {
            Sequence& sequence = animation->m_pxSequences[index];
            sequence.m_fLength = specs[index].length;
            sequence.m_uFlags = specs[index].flags;
            sequence.m_uNumFrames = static_cast<uint32_t>(specs[index].keys.size());
            // The frames are raw memory from Tavik_Malloc, unlike the sequences, which come from
            // new[]. The loop below therefore assigns every frame whole.
            sequence.m_pxFrames = static_cast<Tavik_TextureAnimationFrame*>(
                Tavik_Malloc(sizeof(Tavik_TextureAnimationFrame) * specs[index].keys.size()));
            for (size_t key = 0; key < specs[index].keys.size(); ++key) {
                const Key& k = specs[index].keys[key];
                sequence.m_pxFrames[key] = {k.u, k.v, k.time, k.set, k.clear};
            }
        }
        return animation;
    }

    // Runs frames of the given game step.
    static void NextFrame(float step) {
        // The game time is the length of this one frame, not a running clock: five calls with 0.5
        // move a controller of speed 1 by 2.5 seconds. Raising the frame number is what lets it
        // move again.
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fGameTime = step;
    }

    // Asking is what advances the controller, so this is not a passive read. Without a controller
    // the animation's own one is used. The call goes straight to the animation and bypasses the
    // handler's cache.
    static Tavik_TextureAnimationOutputComplete State(const Tavik_TextureAnimation& animation,
                                                      const Controller* controller = nullptr) {
        Tavik_TextureAnimationOutputComplete output;
        EXPECT_TRUE(animation.GetAnimationState(controller, &output));
        return output;
    }

    // The message only points at the bytes, so the caller owns them and must keep them alive while
    // the message is in use. Building another message in the same vector overwrites the earlier
    // payload. Speed travels as a whole number of hundredths: 250 means 2.5.
    static Tavik_Message Message130(std::vector<uint8_t>& bytes, uint32_t hash, int16_t speed, uint8_t sequence) {
        bytes.assign(Tavik_Msg_TextureAnimation::kDataSize, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Tavik_Msg_TextureAnimation payload;
        payload.m_uAnimationHash = hash;
        payload.m_sSpeedTimes100 = speed;
        payload.m_ucSequence = sequence;
        EXPECT_TRUE(payload.Write(writer));
        Tavik_Message message;
        message.m_usID = Tavik_Msg_TextureAnimation::kMessageID;
        message.m_pData = bytes.data();
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        return message;
    }
};

// The controller's time and the position shown are checked separately because they differ for
// ping-pong: a time of 3 in a sequence of length 2 is kept as 3 but shown at 0.5.
struct TimeRow {
    const char* label;
    SequenceSpec sequence;
    float speed;
    int frames;
    float step;
    float wrappedTime;  // the animation's own controller afterwards
    float position;     // where in the sequence it shows (0 to 1)
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TimeRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const TimeRow& row, std::ostream* out) { *out << row.label; }

class TextureAnimationTime : public TextureAnimations, public testing::WithParamInterface<TimeRow> {};

TEST_P(TextureAnimationTime, WrapsHoldsOrFoldsAsTheSequenceSays) {
    const TimeRow& row = GetParam();
    Tavik_TextureAnimation* const animation = Add("belt", {row.sequence});
    ASSERT_NE(animation, nullptr);
    animation->m_xController.m_fSpeed = row.speed;
    Tavik_TextureAnimationOutputComplete output;
    for (int frame = 0; frame < row.frames; ++frame) {
        NextFrame(row.step);
        // The state is asked for in each frame, since a controller that is not asked does not
        // move.
        output = State(*animation);
    }
    EXPECT_NEAR(animation->m_xController.m_fTime, row.wrappedTime, 1e-5f);
    EXPECT_NEAR(output.m_fU, row.position, 1e-5f);
}

// With length 2, five steps of 0.5 give 2.5: a loop wraps to 0.5 and shows 0.25, while a clamped
// sequence stops at 2 and shows 1. Backwards, a loop at -1.5 becomes 0.5. Ping-pong repeats after
// twice the length: 5 wraps to 1, -1 becomes 3, and 3 is 1.5 lengths, which folds back to 0.5. The
// length-zero rows guard against dividing by the length. Labels become test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, TextureAnimationTime,
    testing::Values(
        TimeRow{"LoopWrapsRoundItsLength", Ramp(2.0f, Sequence::FLAG_LOOP), 1.0f, 5, 0.5f, 0.5f, 0.25f},
        TimeRow{"ClampHoldsItsEnd", Ramp(2.0f, 0), 1.0f, 5, 0.5f, 2.0f, 1.0f},
        TimeRow{"ClampHoldsItsStartBackwards", Ramp(2.0f, 0), -1.0f, 3, 0.5f, 0.0f, 0.0f},
        TimeRow{"LoopBackwardsWrapsFromTheEnd", Ramp(2.0f, Sequence::FLAG_LOOP), -1.5f, 1, 1.0f, 0.5f, 0.25f},
        TimeRow{"PingPongFoldsTheSecondHalf", Ramp(2.0f, Sequence::FLAG_PINGPONG), 1.0f, 6, 0.5f, 3.0f, 0.5f},
        TimeRow{"PingPongWrapsRoundTwiceItsLength", Ramp(2.0f, Sequence::FLAG_PINGPONG), 1.0f, 5, 1.0f, 1.0f, 0.5f},
        TimeRow{"PingPongBackwards", Ramp(2.0f, Sequence::FLAG_PINGPONG), -1.0f, 1, 1.0f, 3.0f, 0.5f},
        TimeRow{"SpeedZeroStandsStill", Ramp(2.0f, Sequence::FLAG_LOOP), 0.0f, 4, 0.5f, 0.0f, 0.0f},
        TimeRow{"LengthZeroLoopStaysAtTheStart", Ramp(0.0f, Sequence::FLAG_LOOP), 1.0f, 3, 0.5f, 0.0f, 0.0f},
        TimeRow{"LengthZeroClampHoldsTheFirstKey", Ramp(0.0f, 0), 1.0f, 3, 0.5f, 0.0f, 0.0f}),
    [](const testing::TestParamInfo<TimeRow>& info) { return info.param.label; });

// Neither key is at time 0, so at position 0 no key has been reached yet. The first key is shown
// all the same, unblended although the sequence interpolates: u is exactly 5.
TEST_F(TextureAnimations, ASequenceOfLengthZeroShowsItsFirstKeyWhateverItsKeyTimes) {
    Tavik_TextureAnimation* const animation =
        Add("still", {{0.0f, Sequence::FLAG_INTERPOLATE, {{5.0f, 6.0f, 0.25f, 0x10}, {7.0f, 8.0f, 0.5f, 0x20}}}});
    ASSERT_NE(animation, nullptr);
    NextFrame(0.5f);
    const Tavik_TextureAnimationOutputComplete output = State(*animation);
    EXPECT_EQ(output.m_fU, 5.0f);
    EXPECT_EQ(output.m_fV, 6.0f);
    EXPECT_EQ(output.m_uFlagsToSet, 0x10u);
}

TEST_F(TextureAnimations, KeysAreSteppedOrBlendedTowardsTheNext) {
    const std::vector<Key> keys = {{0.0f, 0.0f, 0.0f}, {10.0f, -4.0f, 0.5f}, {30.0f, 4.0f, 1.0f}};
    // Flags of 0 mean neither looping nor blending, so the last key reached holds until the next
    // one.
    Tavik_TextureAnimation* const stepped = Add("stepped", {{1.0f, 0, keys}});
    Tavik_TextureAnimation* const blended = Add("blended", {{1.0f, Sequence::FLAG_INTERPOLATE, keys}});
    ASSERT_NE(stepped, nullptr);
    ASSERT_NE(blended, nullptr);
    // Position 0.75 lies between the keys at 0.5 and 1, so the blend is (0.75 - 0.5) / 0.5 = 0.5.
    // That gives u = 10 + 0.5 * 20 = 20 and v = -4 + 0.5 * 8 = 0.
    NextFrame(0.75f);
    const Tavik_TextureAnimationOutputComplete step = State(*stepped);
    EXPECT_EQ(step.m_fU, 10.0f);
    EXPECT_EQ(step.m_fV, -4.0f);
    const Tavik_TextureAnimationOutputComplete blend = State(*blended);
    EXPECT_FLOAT_EQ(blend.m_fU, 20.0f) << "halfway between the second and third keys";
    EXPECT_FLOAT_EQ(blend.m_fV, 0.0f);

    // At the very end the last key holds: there is nothing after it to blend towards.
    Tavik_TextureAnimation* const held = Add("held", {{1.0f, Sequence::FLAG_INTERPOLATE, keys}});
    // The time is put at the end by hand and the speed set to 0, so that asking does not move it.
    held->m_xController.m_fTime = 1.0f;
    held->m_xController.m_fSpeed = 0.0f;
    EXPECT_EQ(State(*held).m_fU, 30.0f);
}

TEST_F(TextureAnimations, RandomKeysScaleTheirOffsetsByTwoSharedDraws) {
    Tavik_TextureAnimation* const animation =
        Add("flicker", {{1.0f, Sequence::FLAG_LOOP | Sequence::FLAG_RANDOM | Sequence::FLAG_INTERPOLATE,
                         {{2.0f, 4.0f, 0.0f}, {100.0f, 100.0f, 0.5f}}}});
    ASSERT_NE(animation, nullptr);
    // A copy of the shared generator, taken before the question, foretells its draws without using
    // them up. The shift and the division by 2 to the power 31 turn a draw into a fraction from 0
    // to 1. The first draw scales u and the second v, so their order matters.
    Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
    const float first = static_cast<float>(expected.Step() >> 1) / 2147483648.0f;
    const float second = static_cast<float>(expected.Step() >> 1) / 2147483648.0f;
    // At 0.25 the first key is current. The second key's offsets of 100 are far larger, so any
    // blending towards it would show at once.
    NextFrame(0.25f);
    const Tavik_TextureAnimationOutputComplete output = State(*animation);
    EXPECT_FLOAT_EQ(output.m_fU, 2.0f * first) << "random wins over interpolation";
    EXPECT_FLOAT_EQ(output.m_fV, 4.0f * second);
    // The copy was stepped twice, so matching state means the animation drew twice as well.
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, expected.m_uA) << "two draws, no more";
}

TEST_F(TextureAnimations, AControllerAdvancesOnceAFrameHoweverOftenItIsAsked) {
    Tavik_TextureAnimation* const animation = Add("water", {Ramp(10.0f, Sequence::FLAG_LOOP)});
    ASSERT_NE(animation, nullptr);
    NextFrame(0.5f);
    State(*animation);
    State(*animation);
    EXPECT_FLOAT_EQ(animation->m_xController.m_fTime, 0.5f);

    // Through the handler the cache answers repeated questions, but an object's own controller still
    // moves on its own clock and keeps its time unwrapped.
    Controller object;
    // Six frames of 0.5 s at speed 4 add up to 12 s. The stored time stays 12, and wrapping is
    // applied just to what is shown: 12 - 10 = 2, and 2 / 10 = 0.2.
    object.m_fSpeed = 4.0f;
    Tavik_TextureAnimationOutput offsets;
    const uint32_t hash = Tavik_GetHashID("water");
    for (int frame = 0; frame < 6; ++frame) {
        NextFrame(0.5f);
        ASSERT_TRUE(Tavik_TextureAnimation_System::s_xHandler.GetAnimationState(hash, &object, &offsets));
        // The second question in a frame must not add another 2 s. If it did, the controller would
        // end at 24.
        ASSERT_TRUE(Tavik_TextureAnimation_System::s_xHandler.GetAnimationState(hash, &object, &offsets));
    }
    EXPECT_FLOAT_EQ(object.m_fTime, 12.0f) << "unwrapped";
    EXPECT_NEAR(offsets.m_fU, 0.2f, 1e-5f) << "shown wrapped: 12 s into a 10 s loop";
    EXPECT_FLOAT_EQ(animation->m_xController.m_fTime, 0.5f) << "the animation's own controller was not asked";
}

TEST_F(TextureAnimations, SetSequenceRestartsOnlyForAnotherSequence) {
    Controller controller;
    controller.m_fTime = 1.25f;
    // Choosing the sequence already playing keeps the time, so repeating a request does not make
    // the animation jump back.
    controller.SetSequence(0);
    EXPECT_EQ(controller.m_fTime, 1.25f);
    // The controller knows no animation and takes the index as it comes. Whether such a sequence
    // exists is settled when the state is asked for.
    controller.SetSequence(2);
    EXPECT_EQ(controller.m_uSequence, 2u);
    EXPECT_EQ(controller.m_fTime, 0.0f);
}

TEST_F(TextureAnimations, UnknownAnimationsAndSequencesGiveNoStateAndPlainFlags) {
    Tavik_TextureAnimation* const animation =
        Add("lava", {{1.0f, Sequence::FLAG_LOOP, {{1.0f, 1.0f, 0.0f, 0x00080000u, 0x1}}}});
    ASSERT_NE(animation, nullptr);
    Tavik_TextureAnimation_Handler& handler = Tavik_TextureAnimation_System::s_xHandler;
    // 7 is a marker that no key here uses, so a write to the output by a failed question would be
    // noticed.
    Tavik_TextureAnimationOutput offsets{7.0f, 7.0f};
    EXPECT_FALSE(handler.GetAnimationState(0, nullptr, &offsets));
    EXPECT_FALSE(handler.GetAnimationState(Tavik_GetHashID("missing"), nullptr, &offsets));
    EXPECT_EQ(offsets.m_fU, 7.0f) << "no state leaves the output alone";
    EXPECT_EQ(handler.GetMaterialFlags(Tavik_GetHashID("missing"), nullptr, 0x3u), 0x3u);

    Controller outOfRange;
    // The animation has one sequence, so 1 is the first index out of range. Its flags then pass
    // through unchanged, as they do for an unknown hash.
    outOfRange.m_uSequence = 1;
    EXPECT_FALSE(handler.GetAnimationState(Tavik_GetHashID("lava"), &outOfRange, &offsets));
    EXPECT_EQ(handler.GetMaterialFlags(Tavik_GetHashID("lava"), &outOfRange, 0x3u), 0x3u);

    EXPECT_TRUE(handler.GetAnimationState(Tavik_GetHashID("LAVA"), nullptr, &offsets)) << "names fold case";
    // Worked through: 0x3 without 0x1 is 0x2, and adding 0x00080000 gives 0x00080002.
    EXPECT_EQ(handler.GetMaterialFlags(Tavik_GetHashID("lava"), nullptr, 0x3u), 0x00080002u)
        << "the current key sets 0x00080000 and clears 0x1";
}

// A material names its animation by hash; its flags (and so its collision categories) follow the
// current key of the animation's own controller.
TEST_F(TextureAnimations, MaterialsSeeTheCurrentKeysOffsetsAndFlags) {
    // The fixture does not set up the material system, so this test starts it here and shuts it
    // down at its end.
    Tavik_Material_System::Initialise();
    constexpr uint32_t kSolid = Tavik_Material_System::FLAG_COLLISION_2;
    // The second key starts at half of two seconds. It clears 0x2, the very flag the material
    // carries, and sets the collision flag, so both masks have a visible effect.
    Add("door.anim", {{2.0f, Sequence::FLAG_LOOP, {{0.0f, 0.5f, 0.0f, 0, 0}, {0.25f, 0.75f, 0.5f, kSolid, 0x2}}}});
    const int32_t animated = Tavik_Material_System::CreateMaterial(-1);
    const int32_t plain = Tavik_Material_System::CreateMaterial(-1);
    Tavik_Material* const material = Tavik_Material_System::GetMaterial(animated);
    ASSERT_NE(material, nullptr);
    material->m_uFlags = 0x2;
    material->m_uTextureAnimationHash = Tavik_GetHashID("door.anim");

    struct Step {
        float step;
        float v;
        uint32_t flags;
        uint16_t collision;
    };
    // The controller's time goes 0.5, 1.0, then 2.5, which wraps to 0.5. The second key is
    // therefore current in the middle step alone, and the last step shows that its flags do not
    // stick to the material.
    const Step steps[] = {{0.5f, 0.5f, 0x2, 0}, {0.5f, 0.75f, Tavik_Material_System::FLAG_COLLISION_2, 0x2},
                          {1.5f, 0.5f, 0x2, 0}};
    for (const Step& s : steps) {
        NextFrame(s.step);
        Tavik_TextureAnimationOutput offsets;
        // The first of these questions moves the animation on. The two after it fall in the same
        // frame and so see the same key.
        ASSERT_TRUE(Tavik_Material_System::GetTextureAnimationState(animated, nullptr, &offsets));
        EXPECT_EQ(offsets.m_fV, s.v);
        EXPECT_EQ(Tavik_Material_System::GetAnimatedMaterialFlags(material), s.flags);
        EXPECT_EQ(Tavik_Material_System::GetCollisionPolyFlags(animated), s.collision);
    }
    Tavik_TextureAnimationOutput offsets;
    // Two ways to have no animation: a material that names none, and an index that is no material.
    EXPECT_FALSE(Tavik_Material_System::GetTextureAnimationState(plain, nullptr, &offsets));
    EXPECT_FALSE(Tavik_Material_System::GetTextureAnimationState(-1, nullptr, &offsets));

    // The animation gone, the material draws and collides with its plain flags.
    Tavik_TextureAnimation_System::Reset();
    // The material still holds the hash, but the lookup no longer finds anything under it.
    EXPECT_FALSE(Tavik_Material_System::GetTextureAnimationState(animated, nullptr, &offsets));
    EXPECT_EQ(Tavik_Material_System::GetAnimatedMaterialFlags(material), 0x2u);
    Tavik_Material_System::Shutdown();
}

TEST_F(TextureAnimations, Message130SteersTheAnimationsOwnControllerOnTheClient) {
    Tavik_TextureAnimation* const animation =
        Add("water", {Ramp(2.0f, Sequence::FLAG_LOOP), Ramp(2.0f, Sequence::FLAG_LOOP)});
    ASSERT_NE(animation, nullptr);
    const uint32_t hash = Tavik_GetHashID("water");
    // A time other than 0 makes a kept time distinguishable from a restart.
    animation->m_xController.m_fTime = 0.5f;
    std::vector<uint8_t> bytes;

    // Same sequence: the speed changes, the time stays.
    Tavik_Message message = Message130(bytes, hash, 250, 0);
    // Going through the client's handler also checks that message 130 is passed on to the texture
    // animations. The refusals further down call HandleMessage directly.
    Tavik_Network::ClientMessageHandler(&message);
    EXPECT_FLOAT_EQ(animation->m_xController.m_fSpeed, 2.5f);
    EXPECT_EQ(animation->m_xController.m_fTime, 0.5f);

    // Another sequence restarts it, and a negative speed plays it backwards, wrapping round.
    message = Message130(bytes, hash, -150, 1);
    Tavik_Network::ClientMessageHandler(&message);
    EXPECT_EQ(animation->m_xController.m_uSequence, 1u);
    EXPECT_EQ(animation->m_xController.m_fTime, 0.0f);
    EXPECT_FLOAT_EQ(animation->m_xController.m_fSpeed, -1.5f);
    // From 0, one second at -1.5 gives -1.5, which wraps to 0.5 in a length of 2 and shows 0.25.
    NextFrame(1.0f);
    EXPECT_NEAR(State(*animation).m_fU, 0.25f, 1e-5f);

    // Short data, another animation's hash and another message id change nothing.
    message = Message130(bytes, hash, 100, 0);
    // The bytes stay complete and just the stated size is cut, so the refusal has to come from the
    // size.
    message.m_uSize = 7;
    Tavik_TextureAnimation_System::HandleMessage(&message);
    message = Message130(bytes, Tavik_GetHashID("lava"), 100, 0);
    Tavik_TextureAnimation_System::HandleMessage(&message);
    message = Message130(bytes, hash, 100, 0);
    message.m_usID = 26;
    Tavik_TextureAnimation_System::HandleMessage(&message);
    Tavik_TextureAnimation_System::HandleMessage(nullptr);
    EXPECT_FLOAT_EQ(animation->m_xController.m_fSpeed, -1.5f);
    EXPECT_EQ(animation->m_xController.m_uSequence, 1u);
}

// A change that arrives after a surface was drawn this frame shows on the next surface, not a frame late.
TEST_F(TextureAnimations, AMessageIsSeenByTheNextQuestionInTheSameFrame) {
    // Each sequence has a single key with its own constant u, so the value read tells which
    // sequence is playing, whatever the time.
    Add("sign", {{1.0f, Sequence::FLAG_LOOP, {{1.0f, 0.0f, 0.0f}}}, {1.0f, Sequence::FLAG_LOOP, {{2.0f, 0.0f, 0.0f}}}});
    const uint32_t hash = Tavik_GetHashID("sign");
    Tavik_TextureAnimationOutput offsets;
    NextFrame(0.1f);
    // This first question leaves an answer in the handler's cache for the frame. No NextFrame
    // follows before the second one, so a message has to make that cached answer invalid.
    ASSERT_TRUE(Tavik_TextureAnimation_System::s_xHandler.GetAnimationState(hash, nullptr, &offsets));
    EXPECT_EQ(offsets.m_fU, 1.0f);
    std::vector<uint8_t> bytes;
    Tavik_Message message = Message130(bytes, hash, 100, 1);
    Tavik_TextureAnimation_System::HandleMessage(&message);
    ASSERT_TRUE(Tavik_TextureAnimation_System::s_xHandler.GetAnimationState(hash, nullptr, &offsets));
    EXPECT_EQ(offsets.m_fU, 2.0f);
}

}  // namespace Tavik_TextureAnimation_System_test_scope
}  // namespace
