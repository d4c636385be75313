// The small creatures' client halves: the rat's and the spider's animation from their own velocity and
// flags, and their fade when dead.
#include <gtest/gtest.h>

#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Rat.h"
#include "game/actors/KX_ClientActor_Spider.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientActor_Creatures_test_scope {

using client_actor_test::ClientActorWorld;

// A creature whose velocity and health the test sets.
template <class Creature>
class Steered : public Creature {
public:
    // Replaces the creature's own velocity: the creatures pick their gait from this call, so a
    // test steers them by setting m_xVelocity before a Frame.
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    // Takes the health to zero without a death message; the creature finds out at its next update.
    // The this-> is needed because the base class depends on the template parameter.
    void Kill() { this->m_fHealth = 0.0f; }
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
};

// The tests compare the playing clip's hash with the creatures' own constants, so the clips are
// registered under those hashes and no animation table is filled here.
class CreatureWorld : public ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        for (uint32_t hash : {KX_ClientActor_Rat::kAnimIdle, KX_ClientActor_Rat::kAnimWalk, KX_ClientActor_Rat::kAnimRun,
                              KX_ClientActor_Rat::kAnimDie, KX_ClientActor_Spider::kAnimIdle,
                              KX_ClientActor_Spider::kAnimWalk, KX_ClientActor_Spider::kAnimStrafeLeft,
                              KX_ClientActor_Spider::kAnimStrafeRight, KX_ClientActor_Spider::kAnimFall,
                              KX_ClientActor_Spider::kAnimLand, KX_ClientActor_Spider::kAnimAttack,
                              KX_ClientActor_Spider::kAnimDie}) {
            MakeClipByHash(hash);
        }
    }

    // A one-second, one-bone clip under the hash.
    static void MakeClipByHash(uint32_t hash) {
        Tavik_Hierarchy_Anim* const clip = Tavik_Animation_System::s_xHandler.m_xAnimations.AddNode(hash);
        ASSERT_NE(clip, nullptr);
        clip->m_uNameHash = hash;
        clip->m_fDuration = 1.0f;
        clip->m_iNumBones = 1;
        // The order matters: the tracks have to exist before a bone's track can be taken, and the
        // track's one key before its time can be set.
        ASSERT_TRUE(clip->AllocatePlainTracks(1));
        Tavik_Hierarchy_Bone_Anim& track = clip->m_pxBoneAnims[0];
        ASSERT_TRUE(track.Allocate(1, true));
        track.m_pxKeys[0].m_fTime = 0.0f;
    }

    template <class Creature>
    static Steered<Creature>* Make(uint32_t guid) {
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const creature = new Steered<Creature>();
        creature->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 10.0f,
                             Tavik_GetHashID(client_actor_test::kSkinName));
        return creature;
    }

    static void Frame(KX_ClientEntity_Actor& creature, float step = 0.1f) {
        Tavik_Timers::s_fGameTime = step;
        ++Tavik_Timers::s_uFrameNumber;
        creature.UpdateAnimation();
        creature.GetPosableAnimation()->UpdateTimers(step);
    }

    static uint32_t Clip(const KX_ClientEntity_Actor& creature) {
        return creature.GetPosableAnimation()->GetPrimaryAnimHashID();
    }
    // Walking backwards uses the same clip as walking forwards, so the hash alone cannot tell them
    // apart.
    static bool Reversed(const KX_ClientEntity_Actor& creature) {
        return creature.GetPosableAnimation()->GetPrimaryStatus()->IsReversed();
    }
};

// Idle lasts below 0.05, walking starts at 0.05 and running at 3.0, both limits belonging to the
// faster gait. One rat goes through the rows with a single frame each, so a change of speed takes
// effect without waiting for the clip to end; the last row brings it from running straight to
// idle.
TEST_F(CreatureWorld, TheRatsSpeedPicksIdleWalkOrRun) {
    auto* const rat = Make<KX_ClientActor_Rat>(6700);
    const struct {
        float speed;
        uint32_t clip;
    } rows[] = {{0.0f, KX_ClientActor_Rat::kAnimIdle},  {0.049f, KX_ClientActor_Rat::kAnimIdle},
                {0.05f, KX_ClientActor_Rat::kAnimWalk}, {2.99f, KX_ClientActor_Rat::kAnimWalk},
                {3.0f, KX_ClientActor_Rat::kAnimRun},   {0.0f, KX_ClientActor_Rat::kAnimIdle}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.speed);
        rat->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, row.speed);
        Frame(*rat);
        EXPECT_EQ(Clip(*rat), row.clip);
    }
    delete rat;
}

TEST_F(CreatureWorld, ADeadRatDiesAndFadesOverASecond) {
    auto* const rat = Make<KX_ClientActor_Rat>(6701);
    // -1 stands for no fade. The first frame after death starts it at 1.0, and ten frames of 0.1 s
    // bring it to 0.
    EXPECT_EQ(rat->GetFadeAlpha(), -1.0f);
    rat->Kill();
    Frame(*rat);
    EXPECT_EQ(Clip(*rat), KX_ClientActor_Rat::kAnimDie);
    EXPECT_EQ(rat->GetFadeAlpha(), 1.0f);
    EXPECT_EQ(rat->GetPosableAnimation()->GetAlpha(), 1.0f);
    EXPECT_FALSE(rat->TestActorFlag(KX_ClientEntity_Actor::kFlagScaleAnimBySpeed));
    for (int frame = 0; frame < 10; ++frame) {
        Frame(*rat);
    }
    // Ten subtractions of 0.1 in float need not end exactly at 0; the next frame shows that the
    // value is then held at 0 and does not go negative.
    EXPECT_NEAR(rat->GetFadeAlpha(), 0.0f, 1e-5f);
    Frame(*rat);
    EXPECT_EQ(rat->GetFadeAlpha(), 0.0f);
    EXPECT_EQ(rat->GetPosableAnimation()->GetAlpha(), 0.0f);
    // Moving corpses do not walk.
    rat->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    Frame(*rat);
    EXPECT_EQ(Clip(*rat), KX_ClientActor_Rat::kAnimDie);
    EXPECT_FALSE(rat->ShouldBeInvisibleWhenDead());
    delete rat;
}

TEST_F(CreatureWorld, TheSpidersVelocityPicksItsGait) {
    using S = KX_ClientActor_Spider;
    // The rows share one spider and their order counts: the walk after the backwards row has the
    // same clip hash, so that row shows the direction being turned round. In the right and left
    // rows the sideways 1.0 outweighs the forward 0.2; in the last, falling at 3.5 comes before
    // the sideways 2.0.
    auto* const spider = Make<S>(6702);
    // Facing +z: forward is z, right is x; y points down.
    const struct {
        const char* name;
        Tavik_Vector_3 velocity;
        uint32_t clip;
        bool reversed;
    } rows[] = {
        {"still", {0.0f, 0.0f, 0.05f}, S::kAnimIdle, false},
        {"forwards", {0.0f, 0.0f, 1.0f}, S::kAnimWalk, false},
        {"right", {1.0f, 0.0f, 0.2f}, S::kAnimStrafeRight, false},
        {"left", {-1.0f, 0.0f, 0.2f}, S::kAnimStrafeLeft, false},
        {"backwards at exactly -0.5", {0.0f, 0.0f, -0.5f}, S::kAnimWalk, true},
        {"forwards again restarts the walk", {0.0f, 0.0f, 1.0f}, S::kAnimWalk, false},
        {"falling while sideways", {2.0f, 3.5f, 0.0f}, S::kAnimFall, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        spider->m_xVelocity = row.velocity;
        Frame(*spider);
        EXPECT_EQ(Clip(*spider), row.clip);
        EXPECT_EQ(Reversed(*spider), row.reversed);
    }
    delete spider;
}

TEST_F(CreatureWorld, ALandingSpiderFinishesLandingBeforeItAttacks) {
    using S = KX_ClientActor_Spider;
    auto* const spider = Make<S>(6703);
    spider->GetAnimFlags().AddFlag(S::kAnimFlagLanded);
    Frame(*spider);
    EXPECT_EQ(Clip(*spider), S::kAnimLand);
    spider->GetAnimFlags().ClearFlag(S::kAnimFlagLanded);
    spider->GetAnimFlags().AddFlag(S::kAnimFlagAttack);
    spider->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    // These frames end 0.6 s into the one-second landing, so neither the attack flag nor the
    // forward speed may replace it yet. Eight more pass its end, and the attack is then a few
    // frames old.
    for (int frame = 0; frame < 5; ++frame) {
        Frame(*spider);
        ASSERT_EQ(Clip(*spider), S::kAnimLand);
    }
    for (int frame = 0; frame < 8; ++frame) {
        Frame(*spider);
    }
    EXPECT_EQ(Clip(*spider), S::kAnimAttack);
    // While the attack plays, movement does not take over.
    spider->GetAnimFlags().ClearFlag(S::kAnimFlagAttack);
    // The speed is still 1.0 and the flag is gone, so what keeps the attack on is that its clip
    // has not finished.
    Frame(*spider);
    EXPECT_EQ(Clip(*spider), S::kAnimAttack);
    delete spider;
}

TEST_F(CreatureWorld, MadeFromTheirCreateMessageIdling) {
    KX_Msg_Actor_Create message;
    message.m_fHealth = 5.0f;
    message.m_uSkin = Tavik_GetHashID(client_actor_test::kSkinName);
    Tavik_Entity_System::NextClientGuid = 6704;
    KX_ClientActor_Rat* const rat = KX_ClientActor_Rat::Create(message);
    ASSERT_NE(rat, nullptr);
    // No Frame has run: Create itself leaves the creature idling. One message serves both kinds,
    // as the class whose Create is called decides what is made.
    EXPECT_EQ(Clip(*rat), KX_ClientActor_Rat::kAnimIdle);
    EXPECT_EQ(rat->GetTolvoMeleeAttackAnim(), 133);
    EXPECT_TRUE(rat->IsCurrentlySuitableForMelee(1));
    Tavik_Entity_System::NextClientGuid = 6705;
    KX_ClientActor_Spider* const spider = KX_ClientActor_Spider::Create(message);
    ASSERT_NE(spider, nullptr);
    EXPECT_EQ(Clip(*spider), KX_ClientActor_Spider::kAnimIdle);
    EXPECT_EQ(spider->GetBlipColour(), 0xFFFF4040u);
    delete rat;
    delete spider;
}

}  // namespace KX_ClientActor_Creatures_test_scope
}  // namespace
