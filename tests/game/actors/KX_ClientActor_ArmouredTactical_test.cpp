// The tactical armour's client half: its state machine over the body animations, the power-down
// sound's sagging pitch, its death poses, and what it answers.
#include "game/actors/KX_ClientActor_ArmouredTactical.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/fx/KX_PFX_BodyEffect_Scrambled.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientActor_ArmouredTactical_test_scope {

using client_actor_test::ClientActorWorld;
using Suit = KX_ClientActor_ArmouredTactical;

// Has to cover the highest animation number the suit plays: SetUp makes clips for 0 to 18, and a
// number beyond that would have none.
constexpr uint32_t kNumAnims = 19;

using client_actor_test::DeathNotingSounds;

// Keeps how each body animation was started: looped, and whether it was blended in.
class RecordingSuit : public client_actor_test::DeathListening<Suit> {
public:
    struct Started {
        uint32_t anim;
        bool looped;
        bool blend;
    };
    // The suit's state machine starts its clips through this virtual call, so recording here sees
    // them in the order they happen. The start is noted before it is passed on, whatever the suit
    // answers. Declaring it would hide the base overloads, which the using line below brings back.
    bool SetPrimaryAnim(uint32_t anim, bool looped, bool blend, float startTime, bool resetOrientation = false,
                        bool reverse = false, bool direct = false) override {
        m_xStarted.push_back({anim, looped, blend});
        return Suit::SetPrimaryAnim(anim, looped, blend, startTime, resetOrientation, reverse, direct);
    }
    using Suit::SetPrimaryAnim;
    std::vector<Started> m_xStarted;
};

// The fixture owns one recording suit. Tests set flags with Flag, let them act with Frames, and
// look at the state, the clip and the recorded starts; Die delivers a death message without
// running a frame.
class TacticalWorld : public ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        std::initializer_list<Cell> none{};
        Tavik_AnimTable* const table = MakeTable(1, kNumAnims, 1, none);
        ASSERT_NE(table, nullptr);
        for (uint32_t anim = 0; anim < kNumAnims; ++anim) {
            const uint32_t clip = MakeClip(("tactical_body_" + std::to_string(anim)).c_str());
            ASSERT_TRUE(table->SetEntry(0, anim, 0, clip));
        }
        m_pxSuit = new RecordingSuit();
        Tavik_Entity_System::NextClientGuid = 6600;
        m_pxSuit->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 800.0f,
                             Tavik_GetHashID(client_actor_test::kSkinName));
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped early at an assertion; the pointer is then still
        // null, and deleting null does nothing. The suit goes before the base world it lives in.
        delete m_pxSuit;
        ClientActorWorld::TearDown();
    }

    // The update runs before the timers, so the end of a clip is seen one frame after it is
    // reached: a one-second clip started in the first frame is left in about the eleventh.
    void Frames(int count, float step = 0.1f) {
        for (int frame = 0; frame < count; ++frame) {
            Tavik_Timers::s_fGameTime = step;
            ++Tavik_Timers::s_uFrameNumber;
            m_pxSuit->UpdateAnimation();
            m_pxSuit->GetPosableAnimation()->UpdateTimers(step);
        }
    }
    void Flag(uint32_t flag, bool set) {
        if (set) {
            m_pxSuit->GetAnimFlags().AddFlag(flag);
        } else {
            m_pxSuit->GetAnimFlags().ClearFlag(flag);
        }
    }
    void Die(uint32_t weapon) {
        KX_Msg_Actor_Death death;
        death.m_uWeapon = weapon;
        std::vector<uint8_t> data = client_actor_test::Encode(death);
        EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxSuit, KX_Msg_Actor_Death::kMessageID, data, 1.0f));
    }

    // The last start of the animation, which must have been started.
    RecordingSuit::Started LastStart(uint32_t anim) const {
        for (auto it = m_pxSuit->m_xStarted.rbegin(); it != m_pxSuit->m_xStarted.rend(); ++it) {
            if (it->anim == anim) {
                return *it;
            }
        }
        // ADD_FAILURE does not stop the test, so a value has to be returned; its false fields may
        // satisfy a later check, but the test has already failed.
        ADD_FAILURE() << "animation " << anim << " never started";
        return {anim, false, false};
    }

    RecordingSuit* m_pxSuit = nullptr;
};

// The pitch falls by 0.1 a second while the suit is powered down and stops at 0.84, which it
// reaches after 1.6 s; without that floor the next ten frames would take it to 0.74. Powering up
// raises it at the same rate.
TEST_F(TacticalWorld, PowerDownPitchSagsToItsFloorAndRecoversAtTheSameRate) {
    Flag(47, true);
    Frames(1);
    EXPECT_EQ(m_pxSuit->GetState(), Suit::STATE_SCRAMBLED);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimPowerDown);
    EXPECT_TRUE(m_pxSuit->IsScrambled());
    // 1.6 s in the power-down animation: 1.0 - 0.1 x 1.6.
    Frames(16);
    EXPECT_NEAR(m_pxSuit->GetPowerDownPitch(), 0.84f, 1e-4f);
    Frames(10);
    EXPECT_NEAR(m_pxSuit->GetPowerDownPitch(), 0.84f, 1e-6f);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimPowerDown);
    Flag(47, false);
    Frames(1);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimPowerUp);
    // The frame that started the power-up left the pitch at 0.84; five more of 0.1 s add 0.05.
    Frames(5);
    EXPECT_FALSE(m_pxSuit->IsScrambled());
    EXPECT_NEAR(m_pxSuit->GetPowerDownPitch(), 0.89f, 1e-4f);
    Frames(10);
    EXPECT_EQ(m_pxSuit->GetState(), Suit::STATE_STANDING);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimStand);
    // Compared exactly: climbing alone would give at most 0.89 + 0.10 = 0.99 after ten more
    // frames, so the pitch is set back to 1.0 when the suit stands again.
    EXPECT_EQ(m_pxSuit->GetPowerDownPitch(), 1.0f);
}

TEST_F(TacticalWorld, TheScrambledBodyEffectRunsWhileScrambledEvenHiddenAndEndsAfter) {
    m_pxSuit->Render();
    EXPECT_EQ(m_pxSuit->GetScrambledEffect(), 0u);
    Flag(47, true);
    Frames(1);
    m_pxSuit->SetInvisibleFlag(true);
    m_pxSuit->Render();
    const uint32_t effect = m_pxSuit->GetScrambledEffect();
    ASSERT_NE(effect, 0u);
    EXPECT_NE(dynamic_cast<KX_PFX_BodyEffect_Scrambled*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(effect)), nullptr);
    m_pxSuit->Render();
    EXPECT_EQ(m_pxSuit->GetScrambledEffect(), effect) << "one effect for the whole scramble";
    Flag(47, false);
    Frames(20);
    ASSERT_FALSE(m_pxSuit->IsScrambled());
    // After this Render the suit's handle is back at 0, which stands for no effect, while the copy
    // kept above still finds the effect in its ending state.
    m_pxSuit->Render();
    EXPECT_EQ(m_pxSuit->GetScrambledEffect(), 0u);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetAnyEffect(effect)->m_uState, Tavik_PFX_Effect::STATE_ENDING);
}

TEST_F(TacticalWorld, AWalkRequestWaitsForATurnToFinish) {
    Flag(14, true);
    Frames(1);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimTurnB);
    Flag(14, false);
    Flag(16, true);
    // Four frames in, the turn is 0.4 s into its one second and the walk flag has to wait. Ten
    // more pass its end, and the suit is then a few frames into StartWalking, not yet in the walk
    // itself.
    Frames(3);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimTurnB);
    Frames(10);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimStartWalking);
    Frames(12);
    EXPECT_EQ(m_pxSuit->GetState(), Suit::STATE_WALKING);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimWalk);
}

TEST_F(TacticalWorld, AimingAndFiringThenTheGunIsLowered) {
    Flag(55, true);
    Flag(39, true);
    Frames(1);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimRaiseGun);
    EXPECT_FALSE(m_pxSuit->IsInAimingAnimState());
    Frames(12);
    EXPECT_EQ(m_pxSuit->GetState(), Suit::STATE_AIMING);
    EXPECT_TRUE(m_pxSuit->IsInAimingAnimState());
    Frames(1);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimFire);
    // The fire flag stays set: losing the aim flag is enough to lower the gun, and the fire clip,
    // a few frames old at most, is not played out first.
    Flag(55, false);
    Frames(1);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimLowerGun);
    Frames(12);
    EXPECT_EQ(m_pxSuit->GetState(), Suit::STATE_STANDING);
}

TEST_F(TacticalWorld, TheAimLoopFollowsTheRaisedGunWithoutABlend) {
    Flag(55, true);
    Frames(13);
    ASSERT_EQ(m_pxSuit->GetState(), Suit::STATE_AIMING);
    EXPECT_TRUE(LastStart(Suit::kAnimRaiseGun).blend);
    EXPECT_TRUE(LastStart(Suit::kAnimAim).looped);
    EXPECT_FALSE(LastStart(Suit::kAnimAim).blend) << "the loop takes over from the raised gun at once";
}

TEST_F(TacticalWorld, TheRunCycleRepeatsWithoutABlend) {
    Flag(17, true);
    Frames(12);
    ASSERT_EQ(m_pxSuit->GetState(), Suit::STATE_RUNNING);
    ASSERT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimRun);
    // Forgets the starts so far, so that the first entry after this is a repeat of the cycle;
    // eleven frames are more than its one second, so a repeat has to fall among them.
    m_pxSuit->m_xStarted.clear();
    Frames(11);
    ASSERT_FALSE(m_pxSuit->m_xStarted.empty());
    EXPECT_EQ(m_pxSuit->m_xStarted[0].anim, Suit::kAnimRun);
    EXPECT_FALSE(m_pxSuit->m_xStarted[0].blend) << "each repeat follows on at once";
}

// The message body is empty, so there is no record to decode. Health at zero and being dead are
// separate here: the first is set, the second is not.
TEST_F(TacticalWorld, ADeathWithoutItsRecordOnlyTakesTheHealth) {
    std::vector<uint8_t> none;
    EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxSuit, KX_Msg_Actor_Death::kMessageID, none, 1.0f));
    EXPECT_EQ(m_pxSuit->GetHealth(), 0.0f);
    EXPECT_FALSE(m_pxSuit->IsActorDead());
    EXPECT_NE(m_pxSuit->GetState(), Suit::STATE_DEAD);
}

TEST_F(TacticalWorld, DeathPosesAndTheBodyStaysVisible) {
    Die(84);
    // Delivery alone brings the dead state and the die clip; no frame has run. The clip is one
    // second long and starts at its end, so the body skips the fall.
    EXPECT_TRUE(m_pxSuit->IsActorDead());
    EXPECT_EQ(m_pxSuit->GetState(), Suit::STATE_DEAD);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimDie);
    // The kill move's end pose at once.
    EXPECT_FLOAT_EQ(m_pxSuit->GetPosableAnimation()->GetPrimaryStatus()->GetTime(), 1.0f);
    EXPECT_FALSE(m_pxSuit->ShouldBeInvisibleWhenDead());
    Flag(16, true);
    Frames(2);
    EXPECT_EQ(m_pxSuit->GetPrimaryAnim(), Suit::kAnimDie);
}

// The suit's death is its own: the silent source still has a death sound, and no death marks the salvage
// bonus that the soldiers' bodies give.
TEST_F(TacticalWorld, TheSilentSourceStillSoundsAndNoDeathMarksTheSalvageBonus) {
    DeathNotingSounds* const sounds = m_pxSuit->Listen();
    Die(90);
    EXPECT_EQ(sounds->m_xAsked, (std::vector<uint32_t>{90}));
    EXPECT_TRUE(m_pxSuit->IsActorDead());
    EXPECT_FALSE(m_pxSuit->TestActorFlag(KX_ClientEntity_Actor::kFlagKilledBySalvageSource));
}

TEST_F(TacticalWorld, AKillMoveDeathIsSilentAndMarksNoSalvageBonus) {
    DeathNotingSounds* const sounds = m_pxSuit->Listen();
    Die(84);
    EXPECT_TRUE(sounds->m_xAsked.empty());
    EXPECT_FALSE(m_pxSuit->TestActorFlag(KX_ClientEntity_Actor::kFlagKilledBySalvageSource));
}

TEST_F(TacticalWorld, AnswersAsAHostileSuit) {
    EXPECT_TRUE(m_pxSuit->IsHostile(1));
    EXPECT_FALSE(m_pxSuit->IsCurrentlySuitableForMelee(1));
    EXPECT_EQ(m_pxSuit->GetBlipColour(), 0xFFFF4040u);
    EXPECT_EQ(m_pxSuit->GetClientSideDynamicsBBIndex(), 12);
    EXPECT_FALSE(m_pxSuit->TestActorFlag(KX_ClientEntity_Actor::kFlagScaleAnimBySpeed));
    EXPECT_EQ(m_pxSuit->GetFadeAlpha(), -1.0f);
    Tavik_Vector_3 target;
    m_pxSuit->GetAutoTargetPosition(target, 0);
    // y points down and the suit stands at 0, so the target is 1.5 above its feet.
    EXPECT_FLOAT_EQ(target.y, -1.5f);
}

}  // namespace KX_ClientActor_ArmouredTactical_test_scope
}  // namespace
