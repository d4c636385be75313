// A scripted gunner's own burst cycle: on the way to the gun he fires his own weapon at a sighted enemy,
// at the gun he fires its weapon in bursts with the weapon's pause between them, a burst stops as soon
// as the gun cannot bear or the weapon manager ends it, and now and then he barks when a burst ends.
// The order reaches him through the router and is carried out by his infantryman goal; everything after
// runs in whole frames of the entity update.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/ai/KX_AI_Weapon_Manager.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_UseEmplacement.h"
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/ai/ScriptedSupport.h"
#include "tools/lib/AIOrderWriter.h"
#include "tools/testing/PayloadBytes.h"

namespace {
namespace KX_AI_GunnerBursts_test_scope {

using Gun = KX_AI_Behaviour_Scr_UseEmplacement;
using Weapons = KX_AI_Weapon_Manager;

constexpr uint32_t kGunner = 10;
constexpr uint32_t kGunGuid = 900;
constexpr uint32_t kEnemy = 1000;
// Of the humans' allegiance group: hostile to the gunner.
constexpr int32_t kEnemyCharType = 5;
constexpr uint16_t kUseEmplacementOrder = 0x800F;
// In front of the gun (it stands at z 10 facing +z) and behind it, out of its arc.
const Tavik_Vector_3 kInFront{0, 0, 30};
const Tavik_Vector_3 kBehind{0, 0, -20};

class GunnerBursts : public scripted_test::OrderWorld {
protected:
    void SetUp() override {
        OrderWorld::SetUp();
        KX_AI_LTG_Infantryman::RegisterClasses();
        m_pxAI->GetGoalList().RemoveAll();
        m_pxAI->AddLongTermGoal(KX_AI_LTG_INFANTRYMAN);
        m_pxGun = new KX_ServerEntity_GunEmplacement(kGunGuid, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
        m_pxGun->SetPosition({0, -1.28f, 10});
        m_pxEnemy = MakeNPC(kEnemy, kEnemyCharType, kInFront, false);
    }
    void TearDown() override {
        for (int id = KX_AI_BEHAVIOUR_IM_INVESTIGATE; id <= KX_AI_BEHAVIOUR_IM_DEFEND; ++id) {
            KX_AI_Placement_New_Support::UnregisterBehaviour(static_cast<KX_AI_BEHAVIOUR_ID>(id));
        }
        OrderWorld::TearDown();
    }

    static void RunFrame() {
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
        KX_AI_UpdateScheduler::BeginFrame();
        Tavik_Entity_System::Update();
        KX_AI_UpdateScheduler::EndFrame();
    }
    Gun* Behaviour() const { return dynamic_cast<Gun*>(m_pxAI->GetBehaviour(0)); }
    Weapons& WeaponManager() const { return m_pxAI->GetWeaponManager(); }
    bool Firing() const { return WeaponManager().GetStatus() == Weapons::STATUS_RUNNING; }

    // The order reaches the gunner; he sets off for the gun.
    void Order() {
        ASSERT_TRUE(tools::Deliver(kUseEmplacementOrder, kGunner, kGunner, tools::AIOrderWriter::OneWord(kGunGuid)));
        RunFrame();
        ASSERT_NE(Behaviour(), nullptr) << "the goal carried the order out";
        ASSERT_EQ(Behaviour()->GetState(), Gun::STATE_WALKING);
    }
    // He reaches the gun and takes it over, seeing nobody yet.
    void ManTheGun() {
        Order();
        Arrive();
        RunFrame();
        ASSERT_EQ(Behaviour()->GetState(), Gun::STATE_MANNING);
        ASSERT_NE(m_pxGun->GetWeapon(), nullptr);
        ASSERT_EQ(WeaponManager().GetWeapon(), m_pxGun->GetWeapon()) << "he fires the gun's weapon";
    }
    // Frames until the weapon manager starts a burst (or the limit); the game time that took.
    float TimeUntilABurstStarts(int limit = 2000) {
        float time = 0.0f;
        for (int frame = 0; frame < limit && !Firing(); ++frame) {
            RunFrame();
            time += Tavik_Timers::s_fGameTime;
        }
        return time;
    }
    float TimeUntilTheBurstEnds(int limit = 2000) {
        float time = 0.0f;
        for (int frame = 0; frame < limit && Firing(); ++frame) {
            RunFrame();
            time += Tavik_Timers::s_fGameTime;
        }
        return time;
    }
    // The enemy stands there and the gunner sees him there.
    void SeeEnemyAt(const Tavik_Vector_3& position) {
        m_pxEnemy->SetPosition(position);
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        KnowEnemy(kEnemy, position);
    }

    KX_ServerEntity_GunEmplacement* m_pxGun = nullptr;
    KX_ServerActor_NPC* m_pxEnemy = nullptr;
};

TEST_F(GunnerBursts, OnTheWayToTheGunHeFiresHisOwnWeaponAtASightedEnemy) {
    SeeEnemyAt(kInFront);
    Order();
    KX_Weapon* const own = m_pxNPC->GetWeapon();
    ASSERT_NE(own, nullptr);
    TimeUntilABurstStarts();
    ASSERT_TRUE(Firing());
    EXPECT_EQ(Behaviour()->GetState(), Gun::STATE_WALKING) << "still on his way";
    EXPECT_EQ(Behaviour()->GetShootingStep(), Gun::STEP_FIRING);
    EXPECT_EQ(WeaponManager().GetWeapon(), own);
    EXPECT_EQ(WeaponManager().GetTargetGuid(), kEnemy);
    EXPECT_GT(own->GetRemainingRoundsInBurst(), 0u);

    // The burst runs out and the next waits the weapon's pause, still on the way.
    TimeUntilTheBurstEnds();
    ASSERT_FALSE(Firing());
    EXPECT_NEAR(TimeUntilABurstStarts(), own->GetNPCBurstPause(), 2.0f * Tavik_Timers::s_fGameTime);
    EXPECT_EQ(Behaviour()->GetState(), Gun::STATE_WALKING);
}

TEST_F(GunnerBursts, AnEnemyOnlyHeardDrawsNoFireOnTheWay) {
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    KX_AI_Knowledge* const record = KX_AI_Knowledge_System::NewRecord();
    ASSERT_NE(record, nullptr);
    record->m_eOrigin = KX_AI_KNOWLEDGE_HEARD;
    record->m_uGuid = kEnemy;
    record->m_fDistance = 5.0f;
    record->m_fThreat = 0.5f;
    record->m_xPosition = kInFront;
    m_pxAI->GetKnowledgeSystem().GetHeardList().AddToFront(record);
    Order();
    for (int frame = 0; frame < 300; ++frame) {
        RunFrame();
        ASSERT_FALSE(Firing()) << "frame " << frame;
    }
    EXPECT_EQ(Behaviour()->GetShootingStep(), Gun::STEP_WAITING);
}

TEST_F(GunnerBursts, AtTheGunEachBurstFollowsTheGunWeaponsPause) {
    ManTheGun();
    const float pause = m_pxGun->GetWeapon()->GetNPCBurstPause();
    ASSERT_GT(pause, 0.0f);
    // Nobody seen: the pause is held full and nothing is fired.
    for (int frame = 0; frame < 120; ++frame) {
        RunFrame();
        ASSERT_FALSE(Firing());
    }
    SeeEnemyAt(kInFront);
    for (int burst = 0; burst < 3; ++burst) {
        EXPECT_NEAR(TimeUntilABurstStarts(), pause, 2.0f * Tavik_Timers::s_fGameTime) << "burst " << burst;
        ASSERT_TRUE(Firing());
        EXPECT_EQ(WeaponManager().GetTargetGuid(), kEnemy);
        EXPECT_EQ(WeaponManager().GetWeapon(), m_pxGun->GetWeapon());
        EXPECT_GT(TimeUntilTheBurstEnds(), 0.0f);
        ASSERT_FALSE(Firing());
        EXPECT_EQ(WeaponManager().GetStatus(), Weapons::STATUS_BURST_DONE) << "the burst ran its course";
    }
}

// A burst in progress ends at the first update that finds the gun unable to bear on the enemy, or the
// weapon manager no longer firing; the next one waits a whole pause.
struct AbortCase {
    const char* name;
    void (*interrupt)(GunnerBursts& world);
    // The weapon manager's word on the burst once it is over.
    int32_t status;
    // Frames until the behaviour has called the burst off: the same update when it finds the gun unable
    // to bear; the next one when the weapon manager stopped after it; one more when the weapon manager
    // first has to find its target gone.
    int frames;
    // Whether the gun's weapon is told to stop: a weapon manager that finds its target gone ends the
    // command without a word to the weapon, so its burst runs on and the next one waits for it.
    bool weaponStops;
};

class BurstAborts : public GunnerBursts, public ::testing::WithParamInterface<AbortCase> {
public:
    using GunnerBursts::SeeEnemyAt;
    Weapons& Manager() const { return WeaponManager(); }
};

const AbortCase kAbortCases[] = {
    {"TheEnemyGoesBehindTheGun", [](GunnerBursts& world) { static_cast<BurstAborts&>(world).SeeEnemyAt(kBehind); },
     Weapons::STATUS_NONE, 1, true},
    {"TheWeaponManagerStops",
     [](GunnerBursts& world) { static_cast<BurstAborts&>(world).Manager().AbortAllCommands(); }, Weapons::STATUS_NONE,
     1, true},
    {"TheEnemyIsGone",
     [](GunnerBursts&) {
         ASSERT_TRUE(tools::Deliver(Tavik_Entity::kMessageDestroy, kEnemy, kEnemy, {}));
     },
     Weapons::STATUS_FAILED, 2, false},
};

TEST_P(BurstAborts, TheBurstEndsAtOnceAndTheNextWaitsAWholePause) {
    ManTheGun();
    SeeEnemyAt(kInFront);
    TimeUntilABurstStarts();
    ASSERT_TRUE(Firing());
    RunFrame();
    ASSERT_TRUE(Firing()) << "a burst lasts more than a frame";
    const uint32_t abortsBefore = WeaponManager().GetAbortCount();

    GetParam().interrupt(*this);
    for (int frame = 0; frame < GetParam().frames; ++frame) {
        ASSERT_EQ(Behaviour()->GetShootingStep(), Gun::STEP_FIRING) << "called off too early, frame " << frame;
        RunFrame();
    }
    EXPECT_FALSE(Firing());
    EXPECT_EQ(Behaviour()->GetShootingStep(), Gun::STEP_WAITING);
    EXPECT_GT(WeaponManager().GetAbortCount(), abortsBefore) << "the behaviour called the burst off";
    EXPECT_EQ(WeaponManager().GetStatus(), GetParam().status);
    if (!GetParam().weaponStops) {
        return;
    }
    EXPECT_EQ(m_pxGun->GetWeapon()->GetRemainingRoundsInBurst(), 0u) << "the gun stopped firing";

    // Back at the enemy in front, the next burst waits a whole pause.
    SeeEnemyAt(kInFront);
    EXPECT_NEAR(TimeUntilABurstStarts(), m_pxGun->GetWeapon()->GetNPCBurstPause(), 2.0f * Tavik_Timers::s_fGameTime);
}

INSTANTIATE_TEST_SUITE_P(Cases, BurstAborts, ::testing::ValuesIn(kAbortCases),
                         [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

TEST_F(GunnerBursts, OneBurstInTenEndsWithABark) {
    ManTheGun();
    SeeEnemyAt(kInFront);
    // The bursts count from the generator's start: how many draws the way to the gun took may differ
    // with what earlier tests left, and the count below must not change with them.
    Tavik_Random::Initialise();
    constexpr int kBursts = 200;
    int barks = 0;
    for (int burst = 0; burst < kBursts; ++burst) {
        TimeUntilABurstStarts();
        ASSERT_TRUE(Firing()) << "burst " << burst;
        const uint32_t spoken = m_pxNPC->GetSpeechCount();
        // The burst ends in the weapon manager; the behaviour's next update closes it.
        TimeUntilTheBurstEnds();
        RunFrame();
        ASSERT_EQ(Behaviour()->GetShootingStep(), Gun::STEP_WAITING);
        if (m_pxNPC->GetSpeechCount() != spoken) {
            EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), 5u);
            ++barks;
        }
    }
    // One in ten of 200: 20 expected, and far from never or always.
    EXPECT_GE(barks, 8);
    EXPECT_LE(barks, 36);
}

}  // namespace KX_AI_GunnerBursts_test_scope
}  // namespace
