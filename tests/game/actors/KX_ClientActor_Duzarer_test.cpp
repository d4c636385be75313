// The Duzarer's client half: speed and behaviour flags to animations, the running noises, its death and
// fade, and when an update hides it.
#include "game/actors/KX_ClientActor_Duzarer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientActor_Duzarer_test_scope {

using client_actor_test::ClientActorWorld;
using D = KX_ClientActor_Duzarer;

// Reports a velocity the test sets, so the gait can be driven without moving the entity. Kill only
// empties the health; no death message is sent, so the death must be noticed by the next
// UpdateAnimation.
class SteeredDuzarer : public D {
public:
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    void Kill() { m_fHealth = 0.0f; }
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
};

// Gives each test one live Duzarer, already idling, plus hand-made clips under the hashes its
// animation code asks for. Tests change speed or flags, run Frames, then read the primary clip
// back.
class DuzarerWorld : public ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        // Each clip is one bone with a single key at time 0, so nothing moves, but the 1.0 s
        // duration counts: the grazing test relies on a variation finishing after ten frames of
        // 0.1 s.
        for (uint32_t hash : {D::kAnimIdle, D::kAnimWalk, D::kAnimRun, D::kAnimMelee, D::kAnimStandingVariation,
                              D::kAnimGraze, D::kAnimGrazingVariationA, D::kAnimGrazingVariationB, D::s_auDieAnims[0],
                              D::s_auDieAnims[1], D::s_auDieAnims[2]}) {
            Tavik_Hierarchy_Anim* const clip = Tavik_Animation_System::s_xHandler.m_xAnimations.AddNode(hash);
            ASSERT_NE(clip, nullptr);
            clip->m_uNameHash = hash;
            clip->m_fDuration = 1.0f;
            clip->m_iNumBones = 1;
            ASSERT_TRUE(clip->AllocatePlainTracks(1));
            ASSERT_TRUE(clip->m_pxBoneAnims[0].Allocate(1, true));
            clip->m_pxBoneAnims[0].m_pxKeys[0].m_fTime = 0.0f;
        }
        // Set before the actor is made so that its guid is known. The create-message test moves on
        // to 6801 because this Duzarer is still alive then.
        Tavik_Entity_System::NextClientGuid = 6800;
        m_pxBeast = new SteeredDuzarer();
        m_pxBeast->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 300.0f,
                              Tavik_GetHashID(client_actor_test::kSkinName));
        m_pxBeast->SetPrimaryAnim(D::kAnimIdle, true, false, 0.0f, false, false, true);
    }
    void TearDown() override {
        delete m_pxBeast;
        ClientActorWorld::TearDown();
    }

    // The clip is chosen first and its timers advanced after, so a clip started in a frame has
    // already played one step when the call returns. Frames(1) therefore leaves a new clip 0.1 s
    // in.
    void Frames(int count, float step = 0.1f) {
        for (int frame = 0; frame < count; ++frame) {
            Tavik_Timers::s_fGameTime = step;
            ++Tavik_Timers::s_uFrameNumber;
            m_pxBeast->UpdateAnimation();
            m_pxBeast->GetPosableAnimation()->UpdateTimers(step);
        }
    }
    // Takes the squared speed so that tests can name the thresholds directly: Speed(16.0f) gives a
    // velocity of exactly 4 along z.
    void Speed(float speedSquared) { m_pxBeast->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, std::sqrt(speedSquared)); }
    uint32_t Clip() const { return m_pxBeast->GetPosableAnimation()->GetPrimaryAnimHashID(); }
    float Tween() const { return m_pxBeast->GetPosableAnimation()->GetPrimaryStatus()->GetTweenDuration(); }

    SteeredDuzarer* m_pxBeast = nullptr;
};

// Squared speeds of 0.05, 0.1, 15.9 and 16 sit on either side of the two changes: 0.1 already
// walks, and 16 exactly already runs.
TEST_F(DuzarerWorld, SpeedPicksIdleWalkOrRunWithTheirBlends) {
    Speed(0.1f);
    Frames(1);
    EXPECT_EQ(Clip(), D::kAnimWalk);
    EXPECT_FLOAT_EQ(Tween(), 0.6f);
    Speed(16.0f);
    Frames(1);
    EXPECT_EQ(Clip(), D::kAnimRun);
    Speed(15.9f);
    Frames(1);
    EXPECT_EQ(Clip(), D::kAnimWalk);
    // The walk's blend depends on the clip it leaves: 0.6 s out of idle above, 0.2 s out of the
    // run here.
    EXPECT_FLOAT_EQ(Tween(), 0.2f);
    Speed(0.05f);
    Frames(1);
    EXPECT_EQ(Clip(), D::kAnimIdle);
    EXPECT_TRUE(m_pxBeast->ShouldMakeMovementNoise() == false);
}

TEST_F(DuzarerWorld, RunningNoisesComeAtOnceThenOneToFourSecondsApart) {
    Speed(25.0f);
    Frames(1);
    // A delay of at least a second after a single running frame means the timer had run out at the
    // start and was drawn afresh in that frame.
    const float first = m_pxBeast->GetRunNoiseTimer();
    EXPECT_GE(first, 1.0f);
    EXPECT_LE(first, 4.0f);
    // Walking keeps the timer where it was.
    Speed(1.0f);
    Frames(5);
    EXPECT_EQ(m_pxBeast->GetRunNoiseTimer(), first);
    int counts[3] = {0, 0, 0};
    // Consecutive draws show the weighting without randomness: 1800 comes up twice as often as
    // 1801 or 1802. The result indexes counts directly, so an id outside those three would write
    // past the array.
    for (uint32_t draw = 0; draw < 400; ++draw) {
        ++counts[D::PickRunningNoise(draw) - 1800];
    }
    EXPECT_EQ(counts[0], 200);
    EXPECT_EQ(counts[1], 100);
    EXPECT_EQ(counts[2], 100);
}

TEST_F(DuzarerWorld, AGrazingVariationPlaysOutBeforeAnythingElse) {
    m_pxBeast->GetAnimFlags().AddFlag(D::kAnimFlagGraze);
    Frames(1);
    EXPECT_EQ(Clip(), D::kAnimGraze);
    m_pxBeast->GetAnimFlags().AddFlag(D::kAnimFlagVariation);
    Frames(1);
    EXPECT_EQ(Clip(), D::kAnimGrazingVariationA);
    // The variation flag goes while melee and a running speed are asked for, so what keeps the
    // clip going is the unfinished variation itself.
    m_pxBeast->GetAnimFlags().ClearFlag(D::kAnimFlagVariation);
    m_pxBeast->GetAnimFlags().AddFlag(D::kAnimFlagMelee);
    Speed(25.0f);
    Frames(5);
    EXPECT_EQ(Clip(), D::kAnimGrazingVariationA);
    // The variation is 0.6 s in before this call and reaches its 1.0 s end about half-way through
    // it. The remaining frames show that the graze flag still outranks melee and running.
    Frames(8);
    EXPECT_EQ(Clip(), D::kAnimGraze);
    EXPECT_EQ(Tween(), 0.0f);
    // A variation while walking is the standing one.
    m_pxBeast->GetAnimFlags().ClearFlag(D::kAnimFlagGraze);
    m_pxBeast->GetAnimFlags().ClearFlag(D::kAnimFlagMelee);
    Speed(1.0f);
    Frames(1);
    EXPECT_EQ(Clip(), D::kAnimWalk);
    m_pxBeast->GetAnimFlags().AddFlag(D::kAnimFlagVariation);
    Frames(1);
    EXPECT_EQ(Clip(), D::kAnimStandingVariation);
}

TEST_F(DuzarerWorld, DiesOpaqueThenFadesAndARespawnRestoresIt) {
    m_pxBeast->Kill();
    Frames(1);
    // The death is drawn at random, so the test remembers which one came up and later checks that
    // dying on does not draw again.
    const uint32_t death = Clip();
    EXPECT_TRUE(death == D::s_auDieAnims[0] || death == D::s_auDieAnims[1] || death == D::s_auDieAnims[2]);
    Frames(5);
    EXPECT_EQ(Clip(), death);
    EXPECT_EQ(m_pxBeast->GetFadeAmount(), 0.0f);
    EXPECT_EQ(m_pxBeast->GetPosableAnimation()->GetAlpha(), 1.0f);
    // At 0.6 s the body was still fully opaque; these frames bring it to 2.6 s, past half faded,
    // and the next ten to 3.6 s, fully gone with alpha 0.
    Frames(20);
    EXPECT_EQ(Clip(), death);
    EXPECT_GT(m_pxBeast->GetFadeAmount(), 0.5f);
    Frames(10);
    EXPECT_EQ(m_pxBeast->GetFadeAmount(), 1.0f);
    EXPECT_EQ(m_pxBeast->GetPosableAnimation()->GetAlpha(), 0.0f);
    m_pxBeast->ResetSFX(false);
    EXPECT_EQ(m_pxBeast->GetFadeAmount(), 0.0f);
    EXPECT_EQ(m_pxBeast->GetPosableAnimation()->GetAlpha(), 1.0f);
}

TEST_F(DuzarerWorld, TheDeathIsADrawBelowThreeOfTheShiftedValue) {
    // For several of these generator states the raw value and the 31-bit value pick different deaths, so
    // a draw that skips the shift plays another one.
    for (uint32_t seed : {1u, 2u, 5u, 0x12345u, 0xBEEF01u}) {
        Tavik_Random::s_xSharedGenerator.Seed(seed, seed * 7u);
        // The copy steps through the same values as the shared generator, so it foretells the
        // death. This holds only while nothing between here and UpdateAnimation draws from the
        // shared one.
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        // The shift comes before the remainder and changes the result: a raw value of 4 gives 2 %
        // 3 = 2, where the unshifted value would give 4 % 3 = 1.
        const uint32_t expected = D::s_auDieAnims[(copy.Step() >> 1) % 3u];
        SteeredDuzarer beast;
        beast.Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 300.0f, Tavik_GetHashID(client_actor_test::kSkinName));
        beast.Kill();
        beast.UpdateAnimation();
        EXPECT_EQ(beast.GetPosableAnimation()->GetPrimaryAnimHashID(), expected) << seed;
    }
    // Puts the shared generator back so that later tests do not go on from the last seed used
    // here.
    Tavik_Random::Initialise();
}

TEST_F(DuzarerWorld, MadeFromItsCreateMessageIdling) {
    KX_Msg_Actor_Create message;
    message.m_fHealth = 5.0f;
    message.m_uSkin = Tavik_GetHashID(client_actor_test::kSkinName);
    Tavik_Entity_System::NextClientGuid = 6801;
    D* const duzarer = D::Create(message);
    ASSERT_NE(duzarer, nullptr);
    EXPECT_EQ(duzarer->GetPosableAnimation()->GetPrimaryAnimHashID(), D::kAnimIdle);
    EXPECT_TRUE(duzarer->IsHostile(1));
    Tavik_Vector_3 head;
    duzarer->GetHeadPosition(head);
    // Heights grow downward, so a negative y puts the head 1.8 above the position the message left
    // at its default.
    EXPECT_FLOAT_EQ(head.y, -1.8f);
    delete duzarer;
}

}  // namespace KX_ClientActor_Duzarer_test_scope
}  // namespace
