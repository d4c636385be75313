// The two panics as a level's soldiers live them: NPCs made from their level records (team, guard zone,
// the infantryman's goal from the AI block), linked as play starts, and run frame by frame through the
// entity system. A punctured air tank sends its wearer into the leak panic until the tank bursts; a
// sticky grenade sends a soldier running after the nearest team-mate, re-aiming every second, stopping
// beside him and setting off again when he walks away.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_Random.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_Leak_Panic.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_StickyPanic.h"
#include "game/ai/goals/KX_AI_LTG_Soldier.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "game/core/KX_NameIDs.h"
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"
#include "game/weapons/KX_WeaponID.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/goals/InfantrySupport.h"
#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/AIZoneRecordWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/NPCRecordWriter.h"

namespace {
namespace KX_AI_Behaviour_Shared_Panics_test_scope {

constexpr uint32_t kLevelTeam = 5750;
constexpr uint32_t kZone = 5751;
constexpr uint32_t kSoldier = 5760;
constexpr uint32_t kMate = 5761;
constexpr uint32_t kShooter = 8000;

// An NPC's client half as far as its updates go: the animation requests each one carried.
class UpdateListener : public Tavik_ClientEntity_PhysicalObject {
public:
    bool HandleMessage(const Tavik_Message* message) override {
        KX_Message_Actor_ClientUpdate update;
        if (message != nullptr && message->m_usID == KX_Message_Actor_ClientUpdate::kMessageID &&
            Tavik_MessageData::Read(*message, update)) {
            m_axFlags.push_back(update.m_xAnimFlags);
        }
        return true;
    }
    std::vector<KX_AnimFlag> m_axFlags;
};

struct Soldier {
    uint32_t guid;
    Tavik_Vector_3 position;
    uint32_t skin = KX_NameID::kRivu;
    // Held by the level until a trigger frees him: he stands where the test puts him.
    bool paused = false;
};

class Panics : public infantry_test::InfantryWorld {
protected:
    void SetUp() override {
        InfantryWorld::SetUp();
        entity_test::ServerChunkHook() = [](const Tavik_Chunk_Entity& entity, Tavik_Chunk_Stream& data) {
            return KX_LevelEntityFactory::MakeServerEntity(entity.GetGuid(), entity.GetType(), data);
        };
    }
    void TearDown() override {
        entity_test::ServerChunkHook() = nullptr;
        InfantryWorld::TearDown();
    }

    // The level's records, read as a level load reads them, then play starts.
    void Level(const std::vector<Soldier>& soldiers) {
        tools::AITeamRecord team;
        tools::AIGuardZoneRecord zone;
        for (const Soldier& soldier : soldiers) {
            team.members.push_back({.guid = soldier.guid});
            zone.points.push_back({.position = {soldier.position.x, soldier.position.y, soldier.position.z}});
        }
        std::vector<uint8_t> teamData;
        tools::AIZoneRecordWriter::Team(teamData, team);
        Read({.guid = kLevelTeam, .type = KX_ServerEntity_AITeam::kClassification, .flags = 0x2, .data = teamData});
        std::vector<uint8_t> zoneData;
        tools::AIZoneRecordWriter::GuardZone(zoneData, zone);
        Read({.guid = kZone, .type = 0x8012, .flags = 0x2, .data = zoneData});
        for (const Soldier& soldier : soldiers) {
            tools::NPCRecord npc;
            npc.actor.charType = 4;
            npc.actor.skin = soldier.skin;
            npc.actor.engine.position = {soldier.position.x, soldier.position.y, soldier.position.z};
            npc.aiBlock = tools::AIBlockWriter::Block(
                {.teamGuid = kLevelTeam, .guardZoneGuid = kZone, .paused = soldier.paused});
            Read({.guid = soldier.guid, .type = 0x8001, .data = tools::NPCRecordWriter::Record(npc)});
            ASSERT_NE(KX_ServerActor_NPC::FindEntity(soldier.guid), nullptr);
        }
        KX_AI_System::PrePlayInitialise();
    }
    static void Read(const tools::EntityRecord& record) {
        const std::vector<uint8_t> bytes = tools::EntityFileWriter::EntityBytes(record);
        ASSERT_TRUE(Tavik_Chunk_Entity::Process(bytes.data(), static_cast<uint32_t>(bytes.size())));
    }

    static KX_ServerActor_NPC& NPC(uint32_t guid) { return *KX_ServerActor_NPC::FindEntity(guid); }
    static KX_AI_System& AI(uint32_t guid) { return *NPC(guid).GetAISystem(); }
    static const KX_AI_LTG_Soldier* Goal(uint32_t guid) {
        return static_cast<const KX_AI_LTG_Soldier*>(AI(guid).GetActiveGoal());
    }
    static KX_AI_BEHAVIOUR_ID Behaviour(uint32_t guid) {
        const KX_AI_Behaviour* const behaviour = AI(guid).GetBehaviour(0);
        return behaviour != nullptr ? behaviour->GetId() : static_cast<KX_AI_BEHAVIOUR_ID>(-1);
    }
    static int32_t Action(uint32_t guid) {
        const KX_AI_Action* const action = AI(guid).GetAction(0);
        return action != nullptr ? action->GetId() : -1;
    }

    // Frames as the game runs them (the entity update between the AI scheduler's frame start and end,
    // then the network's end of frame, which gathers the client updates); the bodies then move by the velocity the AI gave them, as the
    // dynamics would move them.
    static void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            ++Tavik_Timers::s_uFrameNumber;
            Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
            KX_AI_UpdateScheduler::BeginFrame();
            Tavik_Entity_System::Update();
            KX_AI_UpdateScheduler::EndFrame();
            Tavik_Timers::s_fFrameTime = Tavik_Timers::s_fGameTime;
            Tavik_Network::EndOfFrameUpdate();
            for (Tavik_Hashed_List_It<KX_ServerActor_NPC> it(KX_ServerActor_NPC::s_xList, false); !it.Done();
                 it.Next(false)) {
                KX_ServerActor_NPC* const npc = it.GetCurrent();
                if (npc->GetHealth() > 0.0f) {
                    npc->SetPosition(npc->GetPosition() + npc->GetVelocity() * Tavik_Timers::s_fGameTime);
                }
            }
        }
    }
    static void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

// ---- Leak panic -------------------------------------------------------------------------------------------

// Whether the shared generator's next draw is a one-in-three.
bool NextDrawIsOneInThree() {
    Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
    return ((copy.Step() >> 1) % 3u) == 0;
}

// A soldier guarding his post whose tank is shot; the goal's turn comes in the next frame, its one draw
// the first of that frame, from the generator as the row sets it.
class LeakPanic : public Panics {
protected:
    void Puncture(uint32_t seedA, uint32_t seedB) {
        Level({{kSoldier, {0, 0, 0}}});
        Tavik_Entity_System::NextClientGuid = kSoldier;
        m_pxTwin = new UpdateListener();
        // The goal's first turn comes within its 0.9 s interval; the guard's behaviour at the next.
        Seconds(2.0f);
        ASSERT_EQ(Behaviour(kSoldier), KX_AI_BEHAVIOUR_SHARED_GUARD_AREA);
        for (const KX_AnimFlag& flags : m_pxTwin->m_axFlags) {
            ASSERT_FALSE(flags.CheckFlag(KX_AI_Behaviour_Shared::kAnimPanic)) << "no panic while guarding";
        }
        KX_Damage_System::DealDamage(kShooter, kSoldier, {0, 0, -1}, KX_DamageBlock(10.0f, 0, 0, 0, 0),
                                     KX_WEAPON_TANK_SHOT, 2, 0, {0, -1, 0}, 0);
        m_fLeak = NPC(kSoldier).GetAirTankLeakTimer();
        ASSERT_GT(m_fLeak, 0.0f);
        AI(kSoldier).SetTimers(5.0f, 0.0f, 0.0f, 0.0f);
        Tavik_Random::s_xSharedGenerator.Seed(seedA, seedB);
            m_pxTwin->m_axFlags.clear();
        Frames(1);
    }
    KX_AI_Behaviour_Shared_Leak_Panic* Panic() const {
        return dynamic_cast<KX_AI_Behaviour_Shared_Leak_Panic*>(AI(kSoldier).GetBehaviour(0));
    }
    // Whether every update since the last look carried the panic request (and there was one).
    bool EveryUpdatePanics() {
        bool all = !m_pxTwin->m_axFlags.empty();
        for (const KX_AnimFlag& flags : m_pxTwin->m_axFlags) {
            all = all && flags.CheckFlag(KX_AI_Behaviour_Shared::kAnimPanic);
        }
        m_pxTwin->m_axFlags.clear();
        return all;
    }

    UpdateListener* m_pxTwin = nullptr;
    float m_fLeak = 0.0f;
};

struct LeakRow {
    const char* name;
    uint32_t seedA;
    uint32_t seedB;
    bool runs;  // the draw is a one-in-three
};

class LeakStart : public LeakPanic, public ::testing::WithParamInterface<LeakRow> {};

TEST_P(LeakStart, OneInThreeRunsAboutTheRestStandAndBothPanicUntilTheTankBursts) {
    const LeakRow& row = GetParam();
    {
        Tavik_RandomGenerator copy;
        copy.Seed(row.seedA, row.seedB);
        ASSERT_EQ(((copy.Step() >> 1) % 3u) == 0, row.runs) << "the row's seed draws as it says";
    }
    Puncture(row.seedA, row.seedB);
    EXPECT_EQ(Goal(kSoldier)->GetState(), KX_AI_LTG_Soldier::STATE_LEAKING);
    ASSERT_NE(Panic(), nullptr);
    KX_AI_Movement_System& movement = AI(kSoldier).GetMovementSystem();
    if (row.runs) {
        EXPECT_EQ(Panic()->GetPhase(), 1);
        EXPECT_EQ(Action(kSoldier), KX_AI_ACTION_RANDOM_MOVEMENT);
        EXPECT_EQ(movement.GetMovementMode(), KX_AI_MOVE_SPRINT);
        EXPECT_EQ(NPC(kSoldier).GetLastSpeechCategory(), KX_AI_Behaviour_Shared::kSpeechPanicRun);
    } else {
        EXPECT_EQ(Panic()->GetPhase(), 2);
        EXPECT_EQ(Action(kSoldier), -1) << "the guard's walk went with the guard behaviour";
        EXPECT_EQ(NPC(kSoldier).GetLastSpeechCategory(), KX_AI_Behaviour_Shared::kSpeechPanicStand);
    }
    Frames(10);
    EXPECT_TRUE(EveryUpdatePanics());

    // The leak plays on in every update until the tank bursts; the burst ends the panic with the NPC.
    Seconds(NPC(kSoldier).GetAirTankLeakTimer() - 0.1f);
    EXPECT_GT(NPC(kSoldier).GetHealth(), 0.0f);
    EXPECT_EQ(Behaviour(kSoldier), KX_AI_BEHAVIOUR_SHARED_LEAK_PANIC);
    EXPECT_TRUE(EveryUpdatePanics());
    Seconds(0.2f);
    EXPECT_LE(NPC(kSoldier).GetHealth(), 0.0f);
    EXPECT_TRUE(NPC(kSoldier).HasAirTankBurst());
    EXPECT_EQ(AI(kSoldier).GetBehaviour(0), nullptr);
    EXPECT_EQ(AI(kSoldier).GetAction(0), nullptr);
    EXPECT_EQ(movement.GetMovementMode(), KX_AI_MOVE_WALK);
}

INSTANTIATE_TEST_SUITE_P(Draws, LeakStart,
                         ::testing::Values(LeakRow{"OneInThree", 1, 2, true}, LeakRow{"AnotherOneInThree", 12345, 678, true},
                                           LeakRow{"RemainderTwo", 5, 9, false}, LeakRow{"RemainderOne", 1, 1, false}),
                         [](const ::testing::TestParamInfo<LeakRow>& info) { return std::string(info.param.name); });

// Running about never ends by itself: only when its action leaves the slot does the runner stand, and
// the leak plays on.
TEST_F(LeakPanic, TheRunnerStandsOnceItsRunLeavesTheSlot) {
    Puncture(1, 2);
    ASSERT_NE(Panic(), nullptr);
    ASSERT_EQ(Panic()->GetPhase(), 1);
    Seconds(1.0f);
    EXPECT_EQ(Panic()->GetPhase(), 1);
    EXPECT_EQ(Action(kSoldier), KX_AI_ACTION_RANDOM_MOVEMENT);
    AI(kSoldier).DeleteAction(KX_AI_SLOT_0);
    Frames(1);
    EXPECT_EQ(Panic()->GetPhase(), 2);
    EXPECT_EQ(Action(kSoldier), -1);
    m_pxTwin->m_axFlags.clear();
    Frames(10);
    EXPECT_TRUE(EveryUpdatePanics());
}

// ---- Sticky panic -------------------------------------------------------------------------------------------

// A soldier at the start of a straight path with a team-mate 15 m along it and another 35 m along, both
// held where they stand by the level (so that neither flees from him: the test walks the nearer one);
// a sticky grenade lands on the soldier and his draw sends him after the nearer.
class StickyChase : public Panics {
protected:
    void SetUp() override {
        Panics::SetUp();
        ai_test::LoadLine(8);
        Level({{kSoldier, {0, 0, 0}},
               {.guid = kMate, .position = {0, 0, 15}, .paused = true},
               {.guid = kFarMate, .position = {0, 0, 35}, .paused = true}});
        Seconds(2.0f);
        Tavik_Message* const stuck =
            Tavik_Network::CreateMessage(KX_ServerEntity_StickyGrenade::kMessageStuckOnYou, 0, 0, nullptr);
        ASSERT_NE(stuck, nullptr);
        stuck->m_uDestination = kSoldier;
        stuck->m_uSource = kGrenade;
        Tavik_Network::Send(stuck, true, false);
        AI(kSoldier).SetTimers(5.0f, 0.0f, 0.0f, 0.0f);
        Tavik_Random::s_xSharedGenerator.Seed(1, 2);
        ASSERT_TRUE(NextDrawIsOneInThree());
        Frames(1);
        ASSERT_EQ(Goal(kSoldier)->GetState(), KX_AI_LTG_Soldier::STATE_STICKY);
        ASSERT_NE(Panic(), nullptr);
    }
    void TearDown() override {
        Panics::TearDown();
        Tavik_AI_Navigation_System::Reset();
    }
    static KX_AI_Behaviour_Shared_StickyPanic* Panic() {
        return dynamic_cast<KX_AI_Behaviour_Shared_StickyPanic*>(AI(kSoldier).GetBehaviour(0));
    }
    static float Gap() { return NPC(kSoldier).GetPosition().DistanceTo(NPC(kMate).GetPosition()); }
    // One frame in which the team-mate walks on along the path at a metre a second; the gap between
    // them as the soldier's update sees it (the mate moved, the soldier not yet).
    static float MateWalks() {
        NPC(kMate).SetPosition(NPC(kMate).GetPosition() + Tavik_Vector_3(0, 0, Tavik_Timers::s_fGameTime));
        const float gap = Gap();
        Frames(1);
        return gap;
    }

    static constexpr uint32_t kFarMate = 5762;
    static constexpr uint32_t kGrenade = 200100;
};

TEST_F(StickyChase, RunsAfterTheNearestMateReaimingEverySecondStopsBesideHimAndSetsOffWhenHeWalksAway) {
    EXPECT_EQ(Panic()->GetTeamMateGuid(), kMate);
    EXPECT_EQ(Panic()->GetPhase(), 2);
    EXPECT_EQ(Action(kSoldier), KX_AI_ACTION_GET_TO_POINT);
    KX_AI_Movement_System& movement = AI(kSoldier).GetMovementSystem();
    EXPECT_EQ(movement.GetMovementMode(), KX_AI_MOVE_SPRINT);
    EXPECT_EQ(movement.GetFinalPoint(), Tavik_Vector_3(0, 0, 15));

    // The mate walks away at a metre a second. Once a second (within a frame's slice: the timer is set
    // back to a second, not topped up) the runner's goal moves to where the mate is at that update.
    Tavik_Vector_3 aim = movement.GetFinalPoint();
    int sinceAim = 0;
    int aims = 0;
    float gap = Gap();
    for (int frame = 0; frame < 600 && Panic()->GetPhase() == 2; ++frame) {
        EXPECT_GT(gap, 2.0f) << "still running at frame " << frame;
        gap = MateWalks();
        ++sinceAim;
        if (Panic()->GetPhase() == 2 && movement.GetFinalPoint() != aim) {
            aim = movement.GetFinalPoint();
            EXPECT_FLOAT_EQ(aim.z, NPC(kMate).GetPosition().z);
            EXPECT_GE(sinceAim, 60) << "re-aim " << aims;
            EXPECT_LE(sinceAim, 61) << "re-aim " << aims;
            sinceAim = 0;
            ++aims;
        }
    }
    ASSERT_EQ(Panic()->GetPhase(), 3) << "he caught up";
    EXPECT_LE(gap, 2.0f);
    EXPECT_GE(aims, 2);
    EXPECT_EQ(Action(kSoldier), -1);
    EXPECT_EQ(NPC(kSoldier).GetVelocity(), Tavik_Vector_3(0, 0, 0));

    // Beside him the soldier stands while the mate stays within 4 m; the first update that sees him
    // beyond sets the soldier running after him again.
    const Tavik_Vector_3 stopped = NPC(kSoldier).GetPosition();
    for (int frame = 0; frame < 600 && Panic()->GetPhase() == 3; ++frame) {
        EXPECT_EQ(NPC(kSoldier).GetPosition(), stopped);
        gap = MateWalks();
        EXPECT_EQ(Panic()->GetPhase(), gap > 4.0f ? 2 : 3) << "gap " << gap;
    }
    ASSERT_EQ(Panic()->GetPhase(), 2);
    EXPECT_LT(gap, 4.05f);
    EXPECT_EQ(Action(kSoldier), KX_AI_ACTION_GET_TO_POINT);
    EXPECT_FLOAT_EQ(movement.GetFinalPoint().z, NPC(kMate).GetPosition().z);

    // A mate who is gone is chased no more.
    NPC(kMate).SetThisAndClientsAsDestroyed();
    Frames(1);
    EXPECT_EQ(Panic()->GetPhase(), 3);
}

}  // namespace KX_AI_Behaviour_Shared_Panics_test_scope
}  // namespace
