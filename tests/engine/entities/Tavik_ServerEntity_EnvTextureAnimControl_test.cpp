// The texture-animation control: its part in both versions, message 26 and its flags, the values it
// sends as message 130 (speed in hundredths, rounded away from zero at halves), and the chunk buffer.
#include "engine/entities/Tavik_ServerEntity_EnvTextureAnimControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entities/Tavik_Msg_TextureAnimationChange.h"
#include "engine/entity/Tavik_Entity_PeriodicClientUpdateList.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Msg_TextureAnimation.h"
#include "engine/render/Tavik_TextureAnimation_System.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace trigger_test {
namespace Tavik_ServerEntity_EnvTextureAnimControl_test_scope {
namespace {

using tools::EnvTextureAnimControlPart;
using tools::TriggerRecordWriter;

// The type number each test hands to the loader; GetClassification must give the same number back
// on the loaded entity, so both sides have to agree on it.
constexpr uint16_t kType = 43;

// The cast is unchecked, so the guid must belong to a texture-animation control. A guid that isn't
// in the server list comes back as null, which is how the tests notice a refused record.
Tavik_ServerEntity_EnvTextureAnimControl* Find(uint32_t guid) {
    return static_cast<Tavik_ServerEntity_EnvTextureAnimControl*>(Tavik_Entity_Server::s_xList.FindObject(guid));
}

// Message 26's payload.
std::vector<uint8_t> Change(uint32_t flags, uint32_t sequence, float speed) {
    // The buffer has exactly the message's size, so a payload built here is complete. Payloads
    // that are too short have to be spelled out by hand.
    std::vector<uint8_t> bytes(Tavik_Msg_TextureAnimationChange::kDataSize);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_Msg_TextureAnimationChange{flags, sequence, speed}.Write(writer);
    return bytes;
}

class TextureAnimControls : public TriggerWorld {
protected:
    // The expectation covers only the loader's own result, which is true even when the entity's
    // part is refused. Callers therefore still have to check the returned pointer for null before
    // using it.
    Tavik_ServerEntity_EnvTextureAnimControl* Load(const EnvTextureAnimControlPart& part, uint32_t guid = 5000) {
        EXPECT_TRUE(LoadEntity(guid, kType, TriggerRecordWriter::EnvTextureAnimControl(part)));
        return Find(guid);
    }
    static bool SendChange(Tavik_ServerEntity_EnvTextureAnimControl* control, const std::vector<uint8_t>& payload) {
        // The message only points at its payload, so this copy has to live until HandleMessage
        // returns.
        std::vector<uint8_t> bytes = payload;
        Tavik_Message message;
        message.m_usID = Tavik_Msg_TextureAnimationChange::kMessageID;
        // An empty vector's data() may or may not be null, so the empty case is pinned to a null
        // pointer with size 0.
        message.m_pData = bytes.empty() ? nullptr : bytes.data();
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        return control->HandleMessage(&message);
    }
    // A control without an entry in the periodic list gives 0xFFFFFFFF instead of a mode, so a
    // test can compare a single number without checking for null first.
    static uint32_t UpdateMode(Tavik_ServerEntity_EnvTextureAnimControl* control) {
        const auto* const entry = Tavik_Entity_System::s_xPeriodicClientUpdateList.FindEntry(control);
        return entry != nullptr ? entry->m_uMode : 0xFFFFFFFFu;
    }
};

TEST_F(TextureAnimControls, ReadBothVersionsOfTheirPart) {
    Tavik_ServerEntity_EnvTextureAnimControl* const current =
        Load({.events = {{1, 2}}, .animationHash = 0x1234, .sequence = 3, .speed = -0.5f});
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetClassification(), kType);
    EXPECT_EQ(current->GetEventCount(), 1);
    EXPECT_EQ(current->GetAnimationHash(), 0x1234u);
    EXPECT_EQ(current->GetSequence(), 3u);
    EXPECT_EQ(current->GetSpeed(), -0.5f);

    // Loaded under a second guid so that it stands beside the current one in the server list.
    // Version 0 still has to yield the hash, and the event count must come out as 0.
    Tavik_ServerEntity_EnvTextureAnimControl* const older =
        Load({.version = 0, .animationHash = 0x99, .sequence = 1, .speed = 2.0f}, 5001);
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->GetEventCount(), 0);
    EXPECT_EQ(older->GetAnimationHash(), 0x99u);

    // One byte short is enough for refusal. The loader still reports true, but no entity may stay
    // findable under that guid with a half-read part.
    std::vector<uint8_t> cut = TriggerRecordWriter::EnvTextureAnimControl({.animationHash = 5});
    cut.pop_back();
    ASSERT_TRUE(LoadEntity(5002, kType, cut));
    EXPECT_EQ(Find(5002), nullptr);
    // Written by hand because a list of events can't have a negative length. The last four bytes
    // are -1 when read as a signed 32-bit count.
    ASSERT_TRUE(LoadEntity(5003, kType, {0, 0, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Find(5003), nullptr) << "a negative event count is refused";
}

TEST_F(TextureAnimControls, StartWithNoAnimationAtSpeedOneOnTheHeartbeat) {
    // Built directly, without a record, so the getters show what the constructor itself sets.
    auto* const control = new Tavik_ServerEntity_EnvTextureAnimControl(5000);
    EXPECT_EQ(control->GetAnimationHash(), 0u);
    EXPECT_EQ(control->GetSequence(), 0u);
    EXPECT_EQ(control->GetSpeed(), 1.0f);
    EXPECT_NE(UpdateMode(control), static_cast<uint32_t>(Tavik_Entity_PeriodicClientUpdateList::UPDATE_MODE_ALWAYS));
    Tavik_Msg_TextureAnimation update;
    EXPECT_FALSE(control->FillInUpdate(update)) << "hash 0 sends nothing";
    // FillInUpdate has just refused, so this call must leave no network message in use.
    control->MakeClientUpdateMessage();
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

// The sequence and speed are what the control must hold after the message, not what the payload
// carries.
struct ChangeRow {
    const char* label;
    std::vector<uint8_t> payload;
    uint32_t sequence;
    float speed;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the row type's namespace.
// Failures then print the label instead of the row's raw bytes.
void PrintTo(const ChangeRow& row, std::ostream* out) { *out << row.label; }

// WithParamInterface is used rather than TestWithParam because the fixture already derives from
// testing::Test, and a second copy of that base would be ambiguous.
class TextureAnimChanges : public TextureAnimControls, public testing::WithParamInterface<ChangeRow> {};

// Starting from sequence 3 at speed 2: the flags choose what changes; the update is asked for always.
TEST_P(TextureAnimChanges, SetWhatTheirFlagsSayAndAskForAnUpdate) {
    const ChangeRow& row = GetParam();
    Tavik_ServerEntity_EnvTextureAnimControl* const control = Load({.animationHash = 7, .sequence = 3, .speed = 2.0f});
    ASSERT_NE(control, nullptr);
    // True means the message was recognised by its ID, not that something changed: the rows with
    // neither flag and with a short payload expect it too.
    EXPECT_TRUE(SendChange(control, row.payload));
    EXPECT_EQ(control->GetSequence(), row.sequence);
    EXPECT_EQ(control->GetSpeed(), row.speed);
    // Checked for every row, so a message that changes nothing still moves the control to the
    // pending mode.
    EXPECT_EQ(UpdateMode(control), static_cast<uint32_t>(Tavik_Entity_PeriodicClientUpdateList::UPDATE_MODE_PENDING));
}

// The top bit selects the sequence and the next one the speed, so 0xC0000000 selects both.
// 0x3FFFFFFF sets all the other bits and must change nothing. The short payload has both flags and
// a whole sequence of 6 but lacks the speed, yet the sequence stays 3: the payload must be read
// completely before any of it is applied.
INSTANTIATE_TEST_SUITE_P(
    Flags, TextureAnimChanges,
    testing::Values(ChangeRow{"SequenceOnly", Change(0x80000000u, 5, 9.0f), 5, 2.0f},
                    ChangeRow{"SpeedOnly", Change(0x40000000u, 5, 9.0f), 3, 9.0f},
                    ChangeRow{"Both", Change(0xC0000000u, 6, -1.5f), 6, -1.5f},
                    ChangeRow{"Neither", Change(0x3FFFFFFFu, 6, -1.5f), 3, 2.0f},
                    ChangeRow{"ShortPayloadChangesNothing", {0xC0, 0, 0, 0, 0, 0, 0, 6}, 3, 2.0f}),
    [](const testing::TestParamInfo<ChangeRow>& info) { return info.param.label; });

TEST_F(TextureAnimControls, OtherMessagesGoToTheEntityServer) {
    Tavik_ServerEntity_EnvTextureAnimControl* const control = Load({.animationHash = 7});
    ASSERT_NE(control, nullptr);
    // A null message has to be turned down before its ID is looked at.
    EXPECT_FALSE(control->HandleMessage(nullptr));
    Tavik_Message message;
    message.m_usID = 5;
    EXPECT_FALSE(control->HandleMessage(&message));
    // Message 2 destroys the entity through the base class's handling. The object itself must
    // outlive the call, since IsDestroyed is asked of it afterwards.
    message.m_usID = 2;
    EXPECT_TRUE(control->HandleMessage(&message));
    EXPECT_TRUE(control->IsDestroyed());
}

// One speed at three stages: as loaded into the control, as the 16-bit hundredths in the message,
// and as the float the receiver gets back.
struct SpeedRow {
    const char* label;
    float speed;
    int16_t sent;
    float arrives;
};
void PrintTo(const SpeedRow& row, std::ostream* out) { *out << row.label; }

class TextureAnimSpeeds : public TextureAnimControls, public testing::WithParamInterface<SpeedRow> {};

TEST_P(TextureAnimSpeeds, AreSentInHundredthsRoundedAwayFromZero) {
    const SpeedRow& row = GetParam();
    // The sequence 0x1FE needs more than eight bits, so the cut to one byte shows: 0xFE is left.
    Tavik_ServerEntity_EnvTextureAnimControl* const control =
        Load({.animationHash = 0xABCD0123, .sequence = 0x1FE, .speed = row.speed});
    ASSERT_NE(control, nullptr);
    Tavik_Msg_TextureAnimation update;
    ASSERT_TRUE(control->FillInUpdate(update));
    EXPECT_EQ(update.m_uAnimationHash, 0xABCD0123u);
    EXPECT_EQ(update.m_ucSequence, 0xFE) << "only the sequence's low byte is sent";
    EXPECT_EQ(update.m_sSpeedTimes100, row.sent);

    // Through the 8 bytes of the message and back.
    uint8_t bytes[Tavik_Msg_TextureAnimation::kDataSize];
    Tavik_DataWriter writer(bytes, sizeof(bytes));
    ASSERT_TRUE(update.Write(writer));
    Tavik_DataReader reader(bytes, sizeof(bytes));
    Tavik_Msg_TextureAnimation received;
    ASSERT_TRUE(received.Read(reader));
    // Compared with a tolerance because dividing hundredths by 100 seldom gives an exact float, as
    // with -235 becoming -2.35.
    EXPECT_FLOAT_EQ(received.GetSpeed(), row.arrives);
    EXPECT_EQ(received.m_ucSequence, 0xFE);

    // Here there is an update to send, unlike with hash 0, so a count of 0 means the message has
    // been released again by the time the call returns.
    control->MakeClientUpdateMessage();
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, TextureAnimSpeeds,
                         testing::Values(SpeedRow{"One", 1.0f, 100, 1.0f},
                                         SpeedRow{"NegativeHalfAwayFromZero", -2.345f, -235, -2.35f},
                                         SpeedRow{"PositiveHalfAwayFromZero", 0.125f, 13, 0.13f},
                                         SpeedRow{"Zero", 0.0f, 0, 0.0f},
                                         SpeedRow{"HeldToTheFieldAbove", 1000.0f, 32767, 327.67f},
                                         SpeedRow{"HeldToTheFieldBelow", -1000.0f, -32768, -327.68f}),
                         [](const testing::TestParamInfo<SpeedRow>& info) { return info.param.label; });

// The whole road: the control's update reaches this machine's client handler, which hands it to the
// texture-animation system, which steers the named animation's own controller.
TEST_F(TextureAnimControls, TheirUpdateSteersTheNamedAnimationOnTheClient) {
    // The system's state is static and outlasts a single test, so it is reset both before and
    // after. The animation pointer comes from the system and is used only between the two resets.
    Tavik_TextureAnimation_System::Reset();
    Tavik_TextureAnimation* animation = nullptr;
    ASSERT_TRUE(Tavik_TextureAnimation_System::s_xHandler.NewAnimation("water.anim", animation));
    // The client finds the animation by hash, so this must be the hash of the very name registered
    // above.
    Tavik_ServerEntity_EnvTextureAnimControl* const control =
        Load({.animationHash = Tavik_GetHashID("water.anim"), .sequence = 0x102, .speed = -2.345f});
    ASSERT_NE(control, nullptr);
    // Delivery happens inside this call: no frame update runs before the controller is checked.
    control->MakeClientUpdateMessage();
    EXPECT_EQ(animation->m_xController.m_uSequence, 2u) << "the sequence's low byte";
    EXPECT_FLOAT_EQ(animation->m_xController.m_fSpeed, -2.35f);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
    Tavik_TextureAnimation_System::Reset();
}

TEST_F(TextureAnimControls, AShortMessage130ReadsAsNoData) {
    // One byte less than the full 8. The first four bytes alone would give hash 1, yet the hash
    // must stay 0, so a partial message may not leave fields behind.
    const uint8_t bytes[7] = {0, 0, 0, 1, 0, 100, 3};
    Tavik_DataReader reader(bytes, sizeof(bytes));
    Tavik_Msg_TextureAnimation received;
    EXPECT_FALSE(received.Read(reader));
    EXPECT_EQ(received.m_uAnimationHash, 0u);
}

TEST_F(TextureAnimControls, TheChunkBufferIsTheVersion1Part) {
    const EnvTextureAnimControlPart part = {.events = {{1, 2}, {3, 4}}, .animationHash = 0x42, .sequence = 2,
                                            .speed = 0.75f};
    Tavik_ServerEntity_EnvTextureAnimControl* const control = Load(part);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->CanBeSavedToChunk());
    ASSERT_EQ(control->GetChunkBufferSize(), 16u + 16u);
    // The size has to be asked for first, because the writer is bound to a buffer of exactly that
    // many bytes.
    std::vector<uint8_t> buffer(control->GetChunkBufferSize());
    Tavik_DataWriter writer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_TRUE(control->FillInChunkBuffer(writer));
    const std::vector<uint8_t> level = TriggerRecordWriter::EnvTextureAnimControl(part);
    // The saved form must match the level form byte for byte, so a change to one layout has to be
    // made in the other as well.
    EXPECT_EQ(buffer, level);

    // The guid comes from the constructor and not from the buffer, so the copy can live beside the
    // original.
    auto* const restored = new Tavik_ServerEntity_EnvTextureAnimControl(5001);
    Tavik_DataReader reader(buffer.data(), static_cast<uint32_t>(buffer.size()));
    EXPECT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(restored->GetAnimationHash(), 0x42u);
    EXPECT_EQ(restored->GetSpeed(), 0.75f);
    EXPECT_EQ(restored->GetEventCount(), 2);
}

}  // namespace
}  // namespace Tavik_ServerEntity_EnvTextureAnimControl_test_scope
}  // namespace trigger_test
