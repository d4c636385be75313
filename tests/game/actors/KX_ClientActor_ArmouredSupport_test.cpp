// The support armour's client half: how its guns follow the pitch, how anim flags walk its state machine
// through the body animations, its death, and where a scavenger stands to use it.
#include "game/actors/KX_ClientActor_ArmouredSupport.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/fx/KX_PFX_BodyEffect_Scrambled.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientActor_ArmouredSupport_test_scope {

using client_actor_test::ClientActorWorld;
using Suit = KX_ClientActor_ArmouredSupport;

// A test sets anim flags with Flag, runs Frame so that UpdateAnimation reads them and moves the
// state machine, then checks the state, the primary clip or the gun offsets. The suit from
// MakeSuit belongs to the test, which deletes it at its end.
class SupportWorld : public ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        // Each body animation a one-second clip of its own.
        std::initializer_list<Cell> none{};
        // The table is one entry wide in its first and last index, so SetEntry below uses 0 for
        // both and the body animation number picks the clip.
        Tavik_AnimTable* const table = MakeTable(1, Suit::kNumBodyAnims, 1, none);
        ASSERT_NE(table, nullptr);
        for (uint32_t anim = 0; anim < Suit::kNumBodyAnims; ++anim) {
            const uint32_t clip = MakeClip(("suit_body_" + std::to_string(anim)).c_str());
            ASSERT_TRUE(table->SetEntry(0, anim, 0, clip));
        }
    }

    static Suit* MakeSuit(const Tavik_Vector_3& position = Tavik_Vector_3(0.0f, 0.0f, 0.0f)) {
        Tavik_Entity_System::NextClientGuid = 6400;
        auto* const suit = new Suit();
        suit->Initialise(position, 0.0f, 500.0f, Tavik_GetHashID(client_actor_test::kSkinName));
        return suit;
    }

    // One frame of the suit's animation and its clips' timers.
    static void Frame(Suit& suit, float step = 0.1f) {
        // UpdateAnimation comes before the clip timers, so a clip that reaches its end in this
        // frame is noticed by the state machine in the next one. With steps of 0.1 a one-second
        // clip needs ten frames to play and about an eleventh to be left, which is why the tests
        // run twelve.
        Tavik_Timers::s_fGameTime = step;
        ++Tavik_Timers::s_uFrameNumber;
        suit.UpdateAnimation();
        suit.GetPosableAnimation()->UpdateTimers(step);
    }

    static void Flag(Suit& suit, uint32_t flag, bool set) {
        if (set) {
            suit.GetAnimFlags().AddFlag(flag);
        } else {
            suit.GetAnimFlags().ClearFlag(flag);
        }
    }
};

// The step is the square of the gap to the target, cut to pi / 4 times the frame time. At the
// start the gap is 0.6, its square 0.36, and the cut gives 0.785 x 0.1 = 0.0785. Once the gap is
// under about 0.28 its square is the smaller, and the gun creeps in by ever shorter steps.
TEST_F(SupportWorld, TheRaisedLeftGunClimbsToItsLimitAtAQuarterTurnASecond) {
    Suit* const suit = MakeSuit();
    Flag(*suit, 64, true);
    Frame(*suit);
    // The target (3 pi / 4) is cut to 0.6; the first step is the largest a tenth of a second allows.
    EXPECT_NEAR(suit->GetGunOffset(Suit::GUN_LEFT).x, 0.0785398f, 1e-5f);
    EXPECT_EQ(suit->GetGunOffset(Suit::GUN_RIGHT).x, 0.0f);
    float previous = suit->GetGunOffset(Suit::GUN_LEFT).x;
    for (int frame = 0; frame < 60; ++frame) {
        Frame(*suit);
        const float now = suit->GetGunOffset(Suit::GUN_LEFT).x;
        ASSERT_LE(now - previous, 0.0785398f + 1e-6f);
        ASSERT_LE(now, 0.6f);
        previous = now;
    }
    // Because the steps shrink with the gap, 61 frames still leave about 0.016 to go, so the
    // tolerance is 0.02 and not a rounding error.
    EXPECT_NEAR(previous, 0.6f, 0.02f);
    EXPECT_EQ(suit->GetGunOffset(Suit::GUN_LEFT).y, 0.0f);
    // Lowered again, it comes back down the same way.
    Flag(*suit, 64, false);
    Frame(*suit);
    EXPECT_NEAR(suit->GetGunOffset(Suit::GUN_LEFT).x, previous - 0.0785398f, 1e-5f);
    delete suit;
}

// Sets the offsets directly, without flags or Frame. The pitch of -2.0 is first cut to -0.6, and
// the step keeps the sign of the gap that squaring would lose.
TEST_F(SupportWorld, GunOffsetsStepBySquaresAndClampBothWays) {
    Suit* const suit = MakeSuit();
    Tavik_Timers::s_fGameTime = 1.0f;
    suit->SetGunOrientationOffset(Suit::GUN_BOTH, -2.0f, 0.2f);
    for (Suit::ArmouredSupportGunID gun : {Suit::GUN_LEFT, Suit::GUN_RIGHT}) {
        // -0.6 squared is 0.36, under the 0.785 a second allows; 0.2 squared is 0.04.
        EXPECT_NEAR(suit->GetGunOffset(gun).x, -0.36f, 1e-5f);
        EXPECT_NEAR(suit->GetGunOffset(gun).y, 0.04f, 1e-5f);
        EXPECT_EQ(suit->GetGunOffset(gun).z, 0.0f);
    }
    delete suit;
}

TEST_F(SupportWorld, ScrambledPowersDownThenUpAndStandsAgain) {
    Suit* const suit = MakeSuit();
    Frame(*suit);
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimStand);
    Flag(*suit, 47, true);
    Frame(*suit);
    EXPECT_EQ(suit->GetState(), Suit::STATE_SCRAMBLED);
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimPowerDown);
    EXPECT_TRUE(suit->IsScrambled());
    // Two seconds is twice the length of the power-down clip: the suit stays in it while the flag
    // is set, and does not go back to standing when the clip ends.
    for (int frame = 0; frame < 20; ++frame) {
        Frame(*suit);
    }
    EXPECT_EQ(suit->GetState(), Suit::STATE_SCRAMBLED);
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimPowerDown);
    Flag(*suit, 47, false);
    Frame(*suit);
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimPowerUp);
    EXPECT_FALSE(suit->IsScrambled());
    for (int frame = 0; frame < 12; ++frame) {
        Frame(*suit);
    }
    EXPECT_EQ(suit->GetState(), Suit::STATE_STANDING);
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimStand);
    delete suit;
}

// Flag 48 scrambles the suit just as 47 does. The effect's handle is read after both a Frame,
// which scrambles the suit, and a Render.
TEST_F(SupportWorld, TheScrambledBodyEffectRunsWhileScrambledAndEndsWithTheSuit) {
    Suit* const suit = MakeSuit();
    Flag(*suit, 48, true);
    Frame(*suit);
    ASSERT_TRUE(suit->IsScrambled());
    suit->Render();
    const uint32_t effect = suit->GetScrambledEffect();
    ASSERT_NE(effect, 0u);
    EXPECT_NE(dynamic_cast<KX_PFX_BodyEffect_Scrambled*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(effect)), nullptr);
    delete suit;
    // The handle was copied before the delete, since the suit can no longer be asked for it. The
    // effect is put into its ending state rather than removed at once, so it can still be looked
    // up.
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetAnyEffect(effect)->m_uState, Tavik_PFX_Effect::STATE_ENDING)
        << "a suit gone ends its effect";
}

TEST_F(SupportWorld, AScrambleWhileAlreadyPoweringDownStaysStanding) {
    Suit* const suit = MakeSuit();
    // Puts the power-down clip on directly, so the state machine is still in STATE_STANDING when
    // the flag arrives. With that clip already on, the scramble is not entered.
    suit->SetBodyAndArmAnims(Suit::kAnimPowerDown, false, false, 0.0f);
    Flag(*suit, 48, true);
    Frame(*suit);
    EXPECT_EQ(suit->GetState(), Suit::STATE_STANDING);
    EXPECT_FALSE(suit->IsScrambled());
    delete suit;
}

TEST_F(SupportWorld, WalksThroughStartCycleAndStop) {
    Suit* const suit = MakeSuit();
    Flag(*suit, 16, true);
    Frame(*suit);
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimStartWalking);
    for (int frame = 0; frame < 12; ++frame) {
        Frame(*suit);
    }
    EXPECT_EQ(suit->GetState(), Suit::STATE_WALKING);
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimWalk);
    Flag(*suit, 16, false);
    // A stop begun at once would be over by about the eleventh frame; here the suit is still in
    // the stop clip after twelve, which leaves room for the walk cycle under way to play out
    // first.
    for (int frame = 0; frame < 12; ++frame) {
        Frame(*suit);
    }
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimStopWalking);
    for (int frame = 0; frame < 12; ++frame) {
        Frame(*suit);
    }
    EXPECT_EQ(suit->GetState(), Suit::STATE_STANDING);
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimStand);
    delete suit;
}

TEST_F(SupportWorld, DeathPlaysTheDyingAnimationAndLeavesTheBodyVisible) {
    Suit* const suit = MakeSuit();
    // The suit is scrambled when it dies, so the checks below also show that death ends the
    // scramble.
    Flag(*suit, 47, true);
    Frame(*suit);
    KX_Msg_Actor_Death death;
    death.m_uWeapon = 84;
    std::vector<uint8_t> data = client_actor_test::Encode(death);
    EXPECT_TRUE(client_actor_test::DeliverTo(*suit, KX_Msg_Actor_Death::kMessageID, data, 1.0f));
    EXPECT_TRUE(suit->IsActorDead());
    EXPECT_EQ(suit->GetState(), Suit::STATE_DEAD);
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimDie);
    EXPECT_FALSE(suit->IsScrambled());
    EXPECT_FALSE(suit->ShouldBeInvisibleWhenDead());
    // Dead, it answers no more flags.
    Flag(*suit, 16, true);
    Frame(*suit);
    EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimDie);
    delete suit;
}

using client_actor_test::DeathNotingSounds;
using ListeningSuit = client_actor_test::DeathListening<Suit>;

// A suit's death is its own: only a kill move is silent, and no death marks the salvage bonus that the
// soldiers' bodies give.
TEST_F(SupportWorld, OnlyAKillMoveDeathIsSilentAndNoneMarksTheSalvageBonus) {
    const struct {
        const char* name;
        uint32_t weapon;
        size_t sounds;
    } cases[] = {{"a rifle", 3, 1}, {"the silent source", 90, 1}, {"a kill move", 84, 0}};
    uint32_t guid = 6450;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Entity_System::NextClientGuid = guid++;
        auto* const suit = new ListeningSuit();
        suit->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 500.0f, Tavik_GetHashID(client_actor_test::kSkinName));
        // Has to come before the death is delivered, so that the request for a sound is noted in
        // m_xAsked.
        DeathNotingSounds* const sounds = suit->Listen();
        KX_Msg_Actor_Death death;
        death.m_uWeapon = c.weapon;
        std::vector<uint8_t> data = client_actor_test::Encode(death);
        EXPECT_TRUE(client_actor_test::DeliverTo(*suit, KX_Msg_Actor_Death::kMessageID, data, 1.0f));
        EXPECT_EQ(sounds->m_xAsked.size(), c.sounds);
        EXPECT_TRUE(suit->IsActorDead());
        EXPECT_FLOAT_EQ(suit->GetHealth(), 0.0f);
        EXPECT_FALSE(suit->TestActorFlag(KX_ClientEntity_Actor::kFlagKilledBySalvageSource));
        EXPECT_EQ(suit->GetPrimaryAnim(), Suit::kAnimDie);
        delete suit;
    }
}

// The point is the user's own position when that is within 4, and otherwise 4 along the line from
// the suit. The far user is 10 away in z, so 10 + 4 = 14; the near one is 2 away and its position
// is returned unchanged.
TEST_F(SupportWorld, TheUsePositionLiesOnTheLineToTheUserAtMostFourAway) {
    Suit* const suit = MakeSuit(Tavik_Vector_3(10.0f, 0.0f, 10.0f));
    struct Row {
        const char* name;
        Tavik_Vector_3 user;
        Tavik_Vector_3 expected;
    };
    const Row rows[] = {
        {"far", {10.0f, 0.0f, 20.0f}, {10.0f, 0.0f, 14.0f}},
        {"near", {12.0f, 0.0f, 10.0f}, {12.0f, 0.0f, 10.0f}},
        {"standing on it", {10.0f, 0.0f, 10.0f}, {10.0f, 0.0f, 10.0f}},
    };
    uint32_t guid = 6500;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const user = new client_actor_test::LayerActor();
        user->Initialise(row.user, 0.0f, 100.0f, Tavik_GetHashID(client_actor_test::kSkinName));
        Tavik_Vector_3 out;
        suit->GetUsePosition(out, user->GetGuid());
        // For a user on the suit the line has no length and so no direction. A NaN from dividing
        // by that length would fail these checks, since no comparison with NaN holds.
        EXPECT_NEAR(out.x, row.expected.x, 1e-4f);
        EXPECT_NEAR(out.y, row.expected.y, 1e-4f);
        EXPECT_NEAR(out.z, row.expected.z, 1e-4f);
        delete user;
        ++guid;
    }
    delete suit;
}

TEST_F(SupportWorld, AnswersAsAHostileSuit) {
    Suit* const suit = MakeSuit(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(suit->IsHostile(1));
    EXPECT_FALSE(suit->IsCurrentlySuitableForMelee(1));
    EXPECT_EQ(suit->GetBlipColour(), 0xFFFF4040u);
    EXPECT_FALSE(suit->TestActorFlag(KX_ClientEntity_Actor::kFlagScaleAnimBySpeed));
    Tavik_Vector_3 head;
    suit->GetHeadPosition(head);
    // y points down, so -1.8 is 1.8 above feet that stand at 0.
    EXPECT_FLOAT_EQ(head.y, -1.8f);
    // Unlike the tactical suit, which has to raise its gun first, this one answers yes before a
    // flag is set or a frame is run.
    EXPECT_TRUE(suit->IsInAimingAnimState());
    delete suit;
}

}  // namespace KX_ClientActor_ArmouredSupport_test_scope
}  // namespace
