// The AI team: its record in three versions, behaviour polls and their order, leadership after a
// death, the never-alerted flag and the counts, and the script messages it relays or keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "tests/game/ai/AIWorldSupport.h"
#include "tools/lib/AIZoneRecordWriter.h"
#include "tools/lib/EntityFileWriter.h"

namespace ai_test {
namespace KX_ServerEntity_AITeam_test_scope {
namespace {

constexpr int32_t kInfantryType = 4;
constexpr int32_t kSergeantType = 9;

// A team record from the tools' writer: parameters 3, 1, 2, 3, 2 and the injury flag set.
std::vector<uint8_t> TeamRecord(uint32_t version, int64_t count, const std::vector<uint32_t>& guids,
                                const std::vector<uint32_t>& states) {
    tools::AITeamRecord record;
    record.version = version;
    record.count = count;
    record.parameters = {3, 1, 2, 3, 2};
    record.noInjuries = true;
    for (size_t index = 0; index < guids.size(); ++index) {
        record.members.push_back({.guid = guids[index], .state = states[index]});
    }
    std::vector<uint8_t> bytes;
    tools::AIZoneRecordWriter::Team(bytes, record);
    return bytes;
}

TEST(AITeamRecord, VersionsEightSevenAndSixWithThreeMembers) {
    for (uint32_t version : {8u, 7u, 6u}) {
        KX_ServerEntity_AITeam team(900 + version);
        const std::vector<uint8_t> bytes = TeamRecord(version, 3, {11, 12, 13}, {2, 8, 2048});
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(team.InitialiseFromChunkBuffer(reader)) << version;
        EXPECT_EQ(reader.BytesLeft(), 0u);
        ASSERT_EQ(team.GetNumMembers(), 3u);
        EXPECT_EQ(team.GetMemberByIndex(1)->m_uGuid, 12u);
        EXPECT_EQ(team.GetMemberState(12), 8u);
        EXPECT_EQ(team.GetLiveCount(), 2u);
        EXPECT_EQ(team.GetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_GRENADES), 3);
        EXPECT_EQ(team.GetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_COVER), 1);
        EXPECT_EQ((team.GetTeamFlags() & KX_ServerEntity_AITeam::FLAG_NO_INJURIES) != 0, version >= 7);

        // Written back as version 8 it reads the same.
        std::vector<uint8_t> saved(team.GetChunkBufferSize());
        Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
        ASSERT_TRUE(team.FillInChunkBuffer(writer));
        KX_ServerEntity_AITeam copy(950 + version);
        Tavik_DataReader again(saved.data(), static_cast<uint32_t>(saved.size()));
        ASSERT_TRUE(copy.InitialiseFromChunkBuffer(again));
        EXPECT_EQ(copy.GetNumMembers(), 3u);
        EXPECT_EQ(copy.GetMemberState(13), 2048u);
    }
}

TEST(AITeamRecord, ACountPastTheDataIsRefusedAndOtherVersionsAreSkipped) {
    KX_ServerEntity_AITeam team(901);
    std::vector<uint8_t> bytes = TeamRecord(8, 3, {11, 12, 13}, {2, 2, 2});
    bytes.resize(bytes.size() - 1);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_FALSE(team.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(team.GetNumMembers(), 0u);
    const std::vector<uint8_t> huge = TeamRecord(8, 0xFFFF, {11}, {2});
    Tavik_DataReader hugeReader(huge.data(), static_cast<uint32_t>(huge.size()));
    EXPECT_FALSE(team.InitialiseFromChunkBuffer(hugeReader));

    const std::vector<uint8_t> other = TeamRecord(5, 1, {11}, {2});
    Tavik_DataReader otherReader(other.data(), static_cast<uint32_t>(other.size()));
    EXPECT_TRUE(team.InitialiseFromChunkBuffer(otherReader));
    EXPECT_EQ(otherReader.BytesLeft(), other.size() - 4);

    // A second read replaces the members.
    const std::vector<uint8_t> first = TeamRecord(8, 3, {11, 12, 13}, {2, 2, 2});
    const std::vector<uint8_t> second = TeamRecord(8, 1, {21}, {2});
    Tavik_DataReader r1(first.data(), static_cast<uint32_t>(first.size()));
    Tavik_DataReader r2(second.data(), static_cast<uint32_t>(second.size()));
    ASSERT_TRUE(team.InitialiseFromChunkBuffer(r1));
    ASSERT_TRUE(team.InitialiseFromChunkBuffer(r2));
    EXPECT_EQ(team.GetNumMembers(), 1u);
    EXPECT_FALSE(team.IsMemberGuid(11));
}

std::vector<std::string>& Polls() {
    static std::vector<std::string> polls;
    return polls;
}

class PollGoal : public RecordingGoal {
public:
    PollGoal(KX_AI_System* owner, uint32_t guid) : RecordingGoal(owner, KX_AI_LTG_INFANTRYMAN, "g"), m_uGuid(guid) {}
    bool HandleMessage(KX_AI_Team_Message* message) override {
        if (message->m_uType == KX_AI_Team_Message::kTypeBehaviourPollRequest) {
            const auto* poll = static_cast<KX_AI_TM_BehaviourPollRequest*>(message);
            Polls().push_back(std::to_string(m_uGuid) + ":" + std::to_string(poll->m_eEvent));
        }
        return true;
    }
    uint32_t m_uGuid;
};

class AITeamPolls : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        Polls().clear();
        // 61 infantry, 62 sergeant (leader), 63 infantry, 64 sergeant, 65 not yet active.
        const int32_t types[] = {kInfantryType, kSergeantType, kInfantryType, kSergeantType, kInfantryType};
        for (uint32_t index = 0; index < 5; ++index) {
            const uint32_t guid = 61 + index;
            KX_ServerActor_NPC* const npc = MakeNPC(guid, types[index]);
            npc->GetAISystem()->GetGoalList().AddToList(new PollGoal(npc->GetAISystem(), guid));
            m_pxTeam->SetCharType(guid, types[index]);
            if (guid != 65) {
                m_pxTeam->UpdateMemberState(guid, KX_AI_STATE_GUARD, 999);
            }
        }
        m_pxTeam->SetAsLeader(62);
    }
};

TEST_F(AITeamPolls, TheLeaderFirstThenLiveMembersInOrder) {
    m_pxTeam->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, 62);
    EXPECT_EQ(Polls(), (std::vector<std::string>{"62:1", "61:1", "63:1", "64:1"}));
    Polls().clear();
    m_pxTeam->UpdateMemberState(61, KX_AI_STATE_DEAD, 999);
    m_pxTeam->RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_GUARD_NOTICED, 63);
    EXPECT_EQ(Polls(), (std::vector<std::string>{"62:1", "64:1"}));
}

TEST_F(AITeamPolls, DeathsPassOnLeadershipAndPollWhenKilledByTheTarget) {
    // Killed by something other than its target: the next live sergeant leads, nobody is polled.
    m_pxTeam->UpdateMemberState(62, KX_AI_STATE_ATTACK, kTeamGuid + 1);
    m_pxTeam->MemberIsDead(62, true, false, 5000, {});
    EXPECT_EQ(m_pxTeam->GetLeaderGuid(), 64u);
    EXPECT_TRUE(Polls().empty());
    // The new leader killed by its target: event 3.
    m_pxTeam->UpdateMemberState(64, KX_AI_STATE_ATTACK, 5000);
    m_pxTeam->MemberIsDead(64, true, false, 5000, {});
    EXPECT_FALSE(m_pxTeam->HasLeader());
    EXPECT_EQ(Polls(), (std::vector<std::string>{"61:3", "63:3"}));
    // A member killed by its target: event 4.
    Polls().clear();
    m_pxTeam->UpdateMemberState(61, KX_AI_STATE_ATTACK, 5000);
    m_pxTeam->MemberIsDead(61, true, false, 5000, {});
    EXPECT_EQ(Polls(), (std::vector<std::string>{"63:4"}));
    EXPECT_EQ(m_pxTeam->GetLiveCount(), 2u);
}

TEST_F(AITeamPolls, AttackingClearsNeverAlertedForGoodAndCountsEngagement) {
    EXPECT_TRUE(m_pxTeam->IsNeverAlerted());
    m_pxTeam->UpdateMemberState(61, KX_AI_STATE_INVESTIGATE, 999);
    EXPECT_TRUE(m_pxTeam->IsNeverAlerted());
    EXPECT_EQ(m_pxTeam->GetNumEngagedMembers(), 0u);
    m_pxTeam->UpdateMemberState(63, KX_AI_STATE_ATTACK, 999);
    EXPECT_FALSE(m_pxTeam->IsNeverAlerted());
    EXPECT_EQ(m_pxTeam->GetNumEngagedMembers(), 1u);
    m_pxTeam->UpdateMemberState(63, KX_AI_STATE_GUARD, 999);
    EXPECT_EQ(m_pxTeam->GetNumEngagedMembers(), 0u);
    EXPECT_FALSE(m_pxTeam->IsNeverAlerted());
}

// The player trading places with his double: the team's threat positions and announced targets follow the
// swap along with every member's own knowledge, while the team is alert.
TEST_F(AITeamPolls, ADoubleSwapSwapsTheTeamsThreatPositionsAndAnnouncedTargets) {
    Tavik_Timers::s_fLocalScaledTime = 20.0f;
    m_pxTeam->UpdateMemberState(63, KX_AI_STATE_ATTACK, 1000);
    m_pxTeam->AddTPEntry(1000, {1, 0, 0}, 7);
    m_pxTeam->AddTPEntry(2000, {2, 0, 0}, 7);
    m_pxTeam->AddSTEntry(1000);
    KX_AI_System::SwitchAllGuidKnowledge(1000, 2000);
    ASSERT_NE(m_pxTeam->GetTPEntry(2000), nullptr);
    ASSERT_NE(m_pxTeam->GetTPEntry(1000), nullptr);
    EXPECT_EQ(m_pxTeam->GetTPEntry(2000)->m_xPosition, Tavik_Vector_3(1, 0, 0));
    EXPECT_EQ(m_pxTeam->GetTPEntry(1000)->m_xPosition, Tavik_Vector_3(2, 0, 0));
    EXPECT_TRUE(m_pxTeam->GetIsSTEntry(2000));
    EXPECT_FALSE(m_pxTeam->GetIsSTEntry(1000));
}

// Engaged with a target means having it as the target, in whatever state.
TEST_F(AITeamPolls, AMemberIsEngagedWithItsTargetInAnyState) {
    m_pxTeam->UpdateMemberState(61, KX_AI_STATE_INVESTIGATE, 1000);
    m_pxTeam->UpdateMemberState(63, KX_AI_STATE_ATTACK, 1000);
    EXPECT_TRUE(m_pxTeam->MemberIsEngagedWith(61, 1000));
    EXPECT_TRUE(m_pxTeam->MemberIsEngagedWith(63, 1000));
    EXPECT_FALSE(m_pxTeam->MemberIsEngagedWith(63, 2000));
    EXPECT_FALSE(m_pxTeam->MemberIsEngagedWith(64, 1000));
}

std::vector<uint32_t>& Forwarded() {
    static std::vector<uint32_t> forwarded;
    return forwarded;
}

bool RecordForward(Tavik_Message* message) {
    if ((message->m_uFlags & Tavik_Message::kFlagForwarded) != 0) {
        Forwarded().push_back(message->m_uDestination);
    }
    return true;
}

TEST_F(AITeamPolls, ScriptMessagesReachEveryMemberAndTheLimitIsKept) {
    Forwarded().clear();
    const Tavik_Network_EntityDelivery saved = Tavik_Network::s_xEntityDelivery;
    Tavik_Network::s_xEntityDelivery.m_pfnDeliverToServerEntity = &RecordForward;
    m_pxTeam->UpdateMemberState(61, KX_AI_STATE_DEAD, 999);
    Tavik_Message* const order = Tavik_Network::CreateMessage(0x800B, 0, KX_ServerEntity_AITeam::kClassification, nullptr);
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(m_pxTeam->HandleMessage(order));
    Tavik_Network::DestroyMessage(order);
    Tavik_Network::s_xEntityDelivery = saved;
    // Dead members too.
    EXPECT_EQ(Forwarded(), (std::vector<uint32_t>{61, 62, 63, 64, 65}));

    struct Case {
        uint32_t size;
        uint32_t grenadeWord;
        int32_t limit;
        int32_t grenades;
    };
    // The last is too short to hold word 2: nothing changes.
    for (const Case c : {Case{12, 1, 3, 2}, Case{12, 2, 1, 1}, Case{8, 1, 1, 1}}) {
        const uint8_t data[12] = {0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(c.size == 8 ? 3 : c.limit),
                                  0, 0, 0, static_cast<uint8_t>(c.grenadeWord)};
        Tavik_Message* const limit =
            Tavik_Network::CreateMessage(KX_ServerEntity_AITeam::kMessageMemberLimit, c.size, 0, data);
        ASSERT_NE(limit, nullptr);
        m_pxTeam->HandleMessage(limit);
        Tavik_Network::DestroyMessage(limit);
        EXPECT_EQ(m_pxTeam->GetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_FIFTH), c.limit) << c.size;
        EXPECT_EQ(m_pxTeam->GetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_GRENADES), c.grenades);
    }
}

TEST(AITeamBlackboard, ThreatPositionsNewestFirstAndRefreshedOnlyByStrongSources) {
    KX_ServerEntity_AITeam team(902);
    Tavik_Timers::s_fLocalScaledTime = 50.0f;
    team.AddTPEntry(1, {1, 0, 0}, KX_AI_ALERT_SIGHTING);
    team.AddTPEntry(2, {2, 0, 0}, KX_AI_ALERT_GUNFIRE);
    EXPECT_EQ(team.GetTPEntryByIndex(0)->m_uThreatGuid, 2u);
    EXPECT_EQ(team.GetTPEntryByIndex(1)->m_uThreatGuid, 1u);
    EXPECT_EQ(team.GetTPEntryByIndex(2), nullptr);
    EXPECT_EQ(team.GetTPEntryByIndex(-1), nullptr);
    Tavik_Timers::s_fLocalScaledTime = 51.0f;
    team.AddTPEntry(1, {9, 0, 0}, KX_AI_ALERT_NONE);
    EXPECT_FLOAT_EQ(team.GetTPEntry(1)->m_xPosition.x, 1.0f);
    team.AddTPEntry(1, {9, 0, 0}, KX_AI_ALERT_MOVEMENT);
    EXPECT_FLOAT_EQ(team.GetTPEntry(1)->m_xPosition.x, 9.0f);
    EXPECT_FLOAT_EQ(team.GetTPEntry(1)->m_fTimeStamp, 51.0f);
    EXPECT_EQ(team.GetNumTPEntries(), 2u);
    // Past 255 entries the count and the walk stay right.
    for (uint32_t guid = 100; guid < 400; ++guid) {
        team.AddTPEntry(guid, {}, KX_AI_ALERT_GUNFIRE);
    }
    EXPECT_EQ(team.GetNumTPEntries(), 302u);
    EXPECT_EQ(team.GetTPEntryByIndex(301)->m_uThreatGuid, 1u);
}

TEST(AITeamBlackboard, EachMarkerClearsJustAfterItsPeriod) {
    KX_ServerEntity_AITeam team(903);
    for (int32_t marker = 0; marker < KX_ServerEntity_AITeam::kNumMarkers; ++marker) {
        Tavik_Timers::s_fLocalScaledTime = 100.0f;
        team.AddMarker(marker);
        Tavik_Timers::s_fLocalScaledTime = 100.0f + KX_ServerEntity_AITeam::GetMarkerPeriod(marker);
        team.Update();
        EXPECT_TRUE(team.IsMarkerActive(marker)) << marker;
        Tavik_Timers::s_fLocalScaledTime += 0.01f;
        team.Update();
        EXPECT_FALSE(team.IsMarkerActive(marker)) << marker;
    }
    EXPECT_FLOAT_EQ(KX_ServerEntity_AITeam::GetMarkerPeriod(KX_ServerEntity_AITeam::MARKER_TPIC), 7.5f);
    EXPECT_FLOAT_EQ(KX_ServerEntity_AITeam::GetMarkerPeriod(KX_ServerEntity_AITeam::MARKER_GIC), 20.0f);
    // Out-of-the-way requests last five seconds.
    Tavik_Timers::s_fLocalScaledTime = 200.0f;
    team.AddOOTWEntry(7);
    Tavik_Timers::s_fLocalScaledTime = 205.0f;
    team.Update();
    EXPECT_NE(team.GetOOTWEntry(7), nullptr);
    Tavik_Timers::s_fLocalScaledTime = 205.01f;
    team.Update();
    EXPECT_EQ(team.GetOOTWEntry(7), nullptr);
    EXPECT_EQ(team.GetNumOOTWEntries(), 0u);
}

TEST_F(AITeamPolls, AThreatNobodyPursuesIsDroppedAndEveryonePolled) {
    m_pxTeam->AddTPEntry(5000, {1, 0, 0}, KX_AI_ALERT_GUNFIRE);
    m_pxTeam->UpdateMemberState(61, KX_AI_STATE_INVESTIGATE, 5000);
    m_pxTeam->UpdateMemberState(63, KX_AI_STATE_ATTACK, 5000);
    // Another member still attacks it: kept, nobody polled.
    m_pxTeam->UpdateMemberState(61, KX_AI_STATE_GUARD, 999);
    EXPECT_NE(m_pxTeam->GetTPEntry(5000), nullptr);
    EXPECT_TRUE(Polls().empty());
    // The last pursuer stands down: dropped, and the live members polled with event 2.
    m_pxTeam->UpdateMemberState(63, KX_AI_STATE_GUARD, 999);
    EXPECT_EQ(m_pxTeam->GetTPEntry(5000), nullptr);
    EXPECT_EQ(Polls(), (std::vector<std::string>{"62:2", "61:2", "63:2", "64:2"}));
}

TEST_F(AITeamPolls, AFarUnattendedThreatBeatsANearAttendedOne) {
    uint32_t count = 99;
    EXPECT_EQ(m_pxTeam->FindClosestLeastAttendedThreat(count, {}), nullptr);
    EXPECT_EQ(count, 0u);
    m_pxTeam->AddTPEntry(5000, {2, 0, 0}, KX_AI_ALERT_GUNFIRE);
    m_pxTeam->AddTPEntry(5001, {30, 0, 0}, KX_AI_ALERT_GUNFIRE);
    // The leader attending the near one does not count: equal counts, the nearer wins.
    m_pxTeam->UpdateMemberState(62, KX_AI_STATE_ATTACK, 5000);
    EXPECT_EQ(m_pxTeam->FindClosestLeastAttendedThreat(count, {})->m_uThreatGuid, 5000u);
    // A member attending it: the far one nobody attends wins.
    m_pxTeam->UpdateMemberState(61, KX_AI_STATE_ATTACK, 5000);
    const KX_ServerEntity_AITeam::ThreatPosition* const least = m_pxTeam->FindClosestLeastAttendedThreat(count, {});
    ASSERT_NE(least, nullptr);
    EXPECT_EQ(least->m_uThreatGuid, 5001u);
    EXPECT_EQ(count, 0u);
}

TEST(AITeamBlackboard, ReservationsAndSingleEntries) {
    KX_ServerEntity_AITeam team(904);
    for (uint32_t guid = 1; guid <= 6; ++guid) {
        team.AddRCPEntry(guid, guid);
    }
    EXPECT_EQ(team.GetNumRCPEntries(), 5u);
    EXPECT_EQ(team.GetRCPEntry(6), 8u);
    team.AddRCPEntry(1, 7);
    EXPECT_EQ(team.GetRCPEntry(1), 1u);
    team.RemoveRCPEntry(2);
    team.AddRCPEntry(6, 0);
    EXPECT_EQ(team.GetRCPEntry(6), 0u);

    // Ten dead team-mates' ragdolls are remembered; an eleventh is not.
    for (uint32_t guid = 1; guid <= 10; ++guid) {
        EXPECT_TRUE(team.AddRTCEntry(100 + guid));
    }
    EXPECT_FALSE(team.AddRTCEntry(111));
    EXPECT_TRUE(team.GetIsRTCEntry(110));
    EXPECT_FALSE(team.GetIsRTCEntry(111));

    team.AddPCFEntry(3);
    team.AddPCFEntry(4);
    EXPECT_EQ(team.GetPCFGuid(), 3u);
    team.RemovePCFEntry(4);
    EXPECT_EQ(team.GetPCFGuid(), 3u);
    team.RemovePCFEntry(3);
    EXPECT_EQ(team.GetPCFGuid(), 999u);

    Tavik_Timers::s_fLocalScaledTime = 10.0f;
    team.AddSTEntry(9);
    Tavik_Timers::s_fLocalScaledTime = 40.0f;
    team.AddSTEntry(9);
    Tavik_Timers::s_fLocalScaledTime = 100.0f;
    team.Update();
    EXPECT_TRUE(team.GetIsSTEntry(9));
    Tavik_Timers::s_fLocalScaledTime = 100.5f;
    team.Update();
    EXPECT_FALSE(team.GetIsSTEntry(9));
    EXPECT_EQ(team.GetNumSTEntries(), 0u);
}

TEST_F(AITeamPolls, AFalseSightingPostsAThreatAndPollsWithEventFive) {
    m_pxTeam->FalseSighting(777, {3, 0, 4});
    ASSERT_NE(m_pxTeam->GetTPEntry(777), nullptr);
    EXPECT_EQ(m_pxTeam->GetTPEntry(777)->m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_GUNFIRE));
    EXPECT_EQ(Polls().front(), "62:5");
    // A threat message too short for its position does nothing.
    Polls().clear();
    const uint8_t data[12] = {};
    Tavik_Message* const shortPost =
        Tavik_Network::CreateMessage(KX_ServerEntity_AITeam::kMessagePostThreat, sizeof(data), 0, data);
    ASSERT_NE(shortPost, nullptr);
    m_pxTeam->HandleMessage(shortPost);
    Tavik_Network::DestroyMessage(shortPost);
    EXPECT_TRUE(Polls().empty());
    EXPECT_EQ(m_pxTeam->GetNumTPEntries(), 1u);
}

// A team deleted under living members, as level data or a script's destroy message does it: the team
// is made from its level record through the game's factory, its members link to it as play starts, and
// frames run through the entity system after the destroy. The members forget the team; the infantryman
// thinks no more (nothing thinks without a team) while the rifle turret goes on thinking alone.
class AITeamDeleted : public AIWorld {
protected:
    static constexpr uint32_t kLevelTeamGuid = 5704;
    static constexpr uint32_t kSoldierGuid = 5720;
    static constexpr uint32_t kTurretGuid = 5721;

    void SetUp() override {
        AIWorld::SetUp();
        entity_test::ServerChunkHook() = [](const Tavik_Chunk_Entity& entity, Tavik_Chunk_Stream& data) {
            return KX_LevelEntityFactory::MakeServerEntity(entity.GetGuid(), entity.GetType(), data);
        };
        tools::AITeamRecord record;
        record.members = {{.guid = kSoldierGuid}, {.guid = kTurretGuid}};
        std::vector<uint8_t> data;
        tools::AIZoneRecordWriter::Team(data, record);
        const std::vector<uint8_t> entity = tools::EntityFileWriter::EntityBytes(
            {.guid = kLevelTeamGuid, .type = KX_ServerEntity_AITeam::kClassification, .flags = 0x2, .data = data});
        ASSERT_TRUE(Tavik_Chunk_Entity::Process(entity.data(), static_cast<uint32_t>(entity.size())));
        ASSERT_NE(KX_ServerEntity_AITeam::FindEntity(kLevelTeamGuid), nullptr);

        // Members that name no team of their own: the team whose record lists them takes them.
        m_pxSoldier = MakeNPC(kSoldierGuid, kInfantryType, {}, false);
        m_pxTurret = MakeNPC(kTurretGuid, KX_AI_System::kCharTypeRifleTurret, {4, 0, 0}, false);
        PushGoal(*m_pxSoldier->GetAISystem(), "soldier");
        PushGoal(*m_pxTurret->GetAISystem(), "turret");
        KX_AI_System::PrePlayInitialise();
    }
    void TearDown() override {
        entity_test::ServerChunkHook() = nullptr;
        AIWorld::TearDown();
    }

    // The destroy message a level script sends, delivered as the router hands it over.
    static void Destroy(uint32_t guid) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(Tavik_Entity::kMessageDestroy, 0, 0, nullptr);
        ASSERT_NE(message, nullptr);
        message->m_uDestination = guid;
        EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToServerEntity(message));
        Tavik_Network::DestroyMessage(message);
    }
    static void RunFrames(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            ++Tavik_Timers::s_uFrameNumber;
            Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
            KX_AI_UpdateScheduler::BeginFrame();
            Tavik_Entity_System::Update();
            KX_AI_UpdateScheduler::EndFrame();
        }
    }
    static int Updates(const std::string& name) {
        return static_cast<int>(std::count(Log().begin(), Log().end(), name + " update"));
    }

    KX_ServerActor_NPC* m_pxSoldier = nullptr;
    KX_ServerActor_NPC* m_pxTurret = nullptr;
};

TEST_F(AITeamDeleted, MembersForgetTheTeamAndThinkAsOnesWithoutATeam) {
    const KX_ServerEntity_AITeam* const team = KX_ServerEntity_AITeam::FindEntity(kLevelTeamGuid);
    ASSERT_EQ(m_pxSoldier->GetAISystem()->GetTeam(), team);
    ASSERT_EQ(m_pxTurret->GetAISystem()->GetTeam(), team);
    // A second while the team lives: both minds run their goals.
    RunFrames(60);
    EXPECT_GT(Updates("soldier"), 0);
    EXPECT_GT(Updates("turret"), 0);

    Destroy(kLevelTeamGuid);
    RunFrames(1);
    EXPECT_EQ(KX_ServerEntity_AITeam::FindEntity(kLevelTeamGuid), nullptr) << "deleted at the frame's end";
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kLevelTeamGuid), nullptr);
    for (KX_ServerActor_NPC* npc : {m_pxSoldier, m_pxTurret}) {
        EXPECT_EQ(npc->GetAISystem()->GetTeam(), nullptr);
        EXPECT_EQ(npc->GetAISystem()->GetTeamGuid(), kLevelTeamGuid) << "the record's team GUID stays";
    }

    Log().clear();
    RunFrames(120);
    EXPECT_EQ(Updates("soldier"), 0);
    EXPECT_GT(Updates("turret"), 0);
    // A hit and a death reach the members' team-asking paths with no team behind them.
    m_pxSoldier->GetAISystem()->MakeDead(true, 999);
    m_pxTurret->GetAISystem()->MakeDead(true, 999);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "soldier died 1 999"), 1);

    // A team of the same GUID made again (a reloaded level) is found by the next link as play starts.
    auto* const again = new KX_ServerEntity_AITeam(kLevelTeamGuid);
    again->AddMember(kSoldierGuid);
    KX_AI_System::PrePlayInitialise();
    EXPECT_EQ(m_pxSoldier->GetAISystem()->GetTeam(), again);
}

TEST_F(AITeamDeleted, ATeamDeletedWithItsMembersInOneSweepLeavesNothingBehind) {
    // The level's end destroys everything at once, in whatever order the lists give.
    Destroy(kSoldierGuid);
    Destroy(kLevelTeamGuid);
    RunFrames(2);
    EXPECT_EQ(KX_ServerActor_NPC::FindEntity(kSoldierGuid), nullptr);
    EXPECT_EQ(m_pxTurret->GetAISystem()->GetTeam(), nullptr);
    RunFrames(10);
}

}  // namespace
}  // namespace KX_ServerEntity_AITeam_test_scope
}  // namespace ai_test

namespace {
namespace KX_ServerEntity_AITeam_queries_test_scope {

// The member queries the combat behaviours ask: counting by state, target, leader and kind; members
// near a point; the attacking members' centroid and the nearest attacking member.
class TeamQueries : public ai_test::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        const Tavik_Vector_3 places[] = {{0, 0, 0}, {3, 0, 0}, {0, 0, 6}, {30, 0, 0}};
        for (uint32_t index = 0; index < 4; ++index) {
            MakeNPC(7000 + index, index == 3 ? 12 : 4, places[index]);
            m_pxTeam->SetCharType(7000 + index, index == 3 ? 12 : 4);
        }
    }
};

TEST_F(TeamQueries, CountingByTargetLeaderAndKind) {
    m_pxTeam->UpdateMemberState(7000, KX_AI_STATE_INVESTIGATE, 50);
    m_pxTeam->UpdateMemberState(7001, KX_AI_STATE_ATTACK, 999);
    m_pxTeam->UpdateMemberState(7002, KX_AI_STATE_ATTACK, 51);
    m_pxTeam->UpdateMemberState(7003, KX_AI_STATE_ATTACK, 50);
    const uint32_t mask = KX_AI_STATE_INVESTIGATE | KX_AI_STATE_ATTACK;
    // Target 50: the member on it, the one on no target, and the member of type 12 only with all types.
    EXPECT_EQ(m_pxTeam->CountMembersInState(mask, 50, true, false), 2u);
    EXPECT_EQ(m_pxTeam->CountMembersInState(mask, 50, true, true), 3u);
    EXPECT_EQ(m_pxTeam->CountMembersInState(mask, 999, true, true), 4u);
    m_pxTeam->SetAsLeader(7000);
    EXPECT_EQ(m_pxTeam->CountMembersInState(mask, 50, false, false), 1u);
    EXPECT_EQ(m_pxTeam->CountMembersInState(mask, 50, true, false), 2u);
}

TEST_F(TeamQueries, AvailableMembersLeaveOutTheLeaderTheIdleTheDeadAndOtherKinds) {
    // 7000 and 7001 infantry, 7002 a sergeant, 7003 of type 12; two elites join.
    m_pxTeam->SetCharType(7002, 9);
    for (uint32_t guid : {7004u, 7005u}) {
        MakeNPC(guid, KX_ServerEntity_AITeam::kEliteCharType, {0, 0, 10});
        m_pxTeam->SetCharType(guid, KX_ServerEntity_AITeam::kEliteCharType);
    }
    // Every member starts in no state.
    EXPECT_EQ(m_pxTeam->GetAvailableMemberCount(), 0u);
    EXPECT_EQ(m_pxTeam->GetAvailableDovureCount(), 0u);
    for (uint32_t guid = 7000; guid <= 7005; ++guid) {
        m_pxTeam->UpdateMemberState(guid, KX_AI_STATE_GUARD, 999);
    }
    EXPECT_EQ(m_pxTeam->GetAvailableMemberCount(), 5u);
    EXPECT_EQ(m_pxTeam->GetAvailableDovureCount(), 2u);
    m_pxTeam->SetAsLeader(7002);
    m_pxTeam->MemberIsDead(7000, false, false, 999, {});
    EXPECT_EQ(m_pxTeam->GetAvailableMemberCount(), 3u);
    // An elite leader still counts among the elites.
    m_pxTeam->SetAsLeader(7004);
    EXPECT_EQ(m_pxTeam->GetAvailableDovureCount(), 2u);
    m_pxTeam->UpdateMemberState(7005, KX_AI_STATE_NONE, 999);
    EXPECT_EQ(m_pxTeam->GetAvailableDovureCount(), 1u);
}

TEST_F(TeamQueries, NearMembersCentroidAndNearestAttacker) {
    EXPECT_TRUE(m_pxTeam->IsMemberWithinRangeOf({0, 0, 5}, 1.01f));
    EXPECT_FALSE(m_pxTeam->IsMemberWithinRangeOf({0, 0, 5}, 1.0f));
    m_pxTeam->UpdateMemberState(7001, KX_AI_STATE_ATTACK, 999);
    m_pxTeam->UpdateMemberState(7002, KX_AI_STATE_ATTACK, 999);
    m_pxTeam->UpdateMemberState(7003, KX_AI_STATE_ATTACK, 999);
    Tavik_Vector_3 centroid;
    m_pxTeam->CalculateAttackingTeamMemberCentroid(centroid, {0, 0, 0}, 15.0f);
    EXPECT_FLOAT_EQ(centroid.x, 1.5f);
    EXPECT_FLOAT_EQ(centroid.z, 3.0f);
    m_pxTeam->CalculateAttackingTeamMemberCentroid(centroid, {100, 0, 0}, 15.0f);
    EXPECT_EQ(centroid, Tavik_Vector_3());
    EXPECT_EQ(m_pxTeam->GetNearestAttackingMemberGuid({0, 0, 0}, 7001), 7002u);
    EXPECT_EQ(m_pxTeam->GetNearestAttackingMemberGuid({0, 0, 0}, 999), 7001u);
    m_pxTeam->UpdateMemberState(7001, KX_AI_STATE_DEAD, 999);
    m_pxTeam->UpdateMemberState(7002, KX_AI_STATE_DEAD, 999);
    EXPECT_EQ(m_pxTeam->GetNearestAttackingMemberGuid({0, 0, 0}, 999), 7003u);
    EXPECT_TRUE(m_pxTeam->IsMemberWithinRangeOf({0, 0, 0}, 0.5f));
    EXPECT_FALSE(m_pxTeam->IsMemberWithinRangeOf({3, 0, 0}, 0.5f));
}

// The closest team-mate to run to is taken by the member's state: neither dead nor not yet active, and not
// the asker.
TEST_F(TeamQueries, TheClosestAliveMemberGoesByState) {
    EXPECT_EQ(m_pxTeam->GetClosestAliveMemberGuid({0, 0, 0}, 7000), 999u) << "nobody active yet";
    for (uint32_t guid = 7000; guid <= 7003; ++guid) {
        m_pxTeam->UpdateMemberState(guid, KX_AI_STATE_GUARD, 999);
    }
    EXPECT_EQ(m_pxTeam->GetClosestAliveMemberGuid({0, 0, 0}, 7000), 7001u);
    m_pxTeam->UpdateMemberState(7001, KX_AI_STATE_DEAD, 999);
    EXPECT_EQ(m_pxTeam->GetClosestAliveMemberGuid({0, 0, 0}, 7000), 7002u);
    m_pxTeam->UpdateMemberState(7002, KX_AI_STATE_NONE, 999);
    EXPECT_EQ(m_pxTeam->GetClosestAliveMemberGuid({0, 0, 0}, 7000), 7003u);
}

}  // namespace KX_ServerEntity_AITeam_queries_test_scope
}  // namespace
