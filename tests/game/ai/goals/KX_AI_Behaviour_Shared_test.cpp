// The shared behaviours: the guard rounds, the patrol that starts at the nearest point, fleeing from a
// dangerous team-mate and from a grenade (timings, one warning per marker, the investigate request),
// and sticky panic that stays quiet while burning.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "game/ai/KX_AI_Action.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/ai/KX_Msg_AI.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_Flee.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_GuardArea.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_GuardPatrol.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_Scrambled.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_StaticSuspicious.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared_StickyPanic.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"
#include "tests/game/ai/AIWorldSupport.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tools/lib/AIZoneRecordWriter.h"
#include "tools/lib/EntityFileWriter.h"

namespace {
namespace KX_AI_Behaviour_Shared_test_scope {

// A goal that keeps the state requests it is sent.
class RequestGoal : public ai_test::RecordingGoal {
public:
    using RecordingGoal::RecordingGoal;
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override { m_axRequests.push_back(request); }
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
};

class SharedBehaviours : public ai_test::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        KX_AI_Action::RegisterClasses();
        KX_AI_Behaviour_Shared::RegisterClasses();
        Tavik_AI_Navigation_System::Reset();
        Tavik_Timers::s_fGameTime = 0.05f;
        m_pxNPC = MakeNPC(10, 4, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxGoal = new RequestGoal(m_pxAI, KX_AI_LTG_INFANTRYMAN, "goal");
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
        KX_Conversation_System::s_uLinesAdded = 0;
    }
    void TearDown() override {
        m_pxAI->DeleteAllBehaviours();
        for (int id = KX_AI_ACTION_STAND_GUARD; id <= KX_AI_ACTION_LAST; ++id) {
            KX_AI_Placement_New_Support::UnregisterAction(static_cast<KX_AI_ACTION_ID>(id));
        }
        for (int id = KX_AI_BEHAVIOUR_SHARED_GUARD_AREA; id <= KX_AI_BEHAVIOUR_SHARED_SCRAMBLED; ++id) {
            KX_AI_Placement_New_Support::UnregisterBehaviour(static_cast<KX_AI_BEHAVIOUR_ID>(id));
        }
        AIWorld::TearDown();
    }
    KX_AI_Behaviour* Create(KX_AI_BEHAVIOUR_ID id, void* parameter) {
        m_pxAI->CreateBehaviour(id, KX_AI_SLOT_0, parameter);
        return m_pxAI->GetBehaviour(0);
    }
    // The time slice of behaviours at the NPC's importance.
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    RequestGoal* m_pxGoal = nullptr;
};

TEST_F(SharedBehaviours, GuardAreaWalksThenStandsAndFreesItsPointAtTheEnd) {
    auto* const zone = new KX_ServerEntity_AI_GuardZone(800);
    ASSERT_TRUE(zone->AddPoint({0.5f, 0, 0}, {0, 0, 1}, 0.0f, 1.0f));
    KX_AI_GuardParameters& guard = m_pxAI->GetGuardParameters();
    guard.m_uGuardZoneGuid = 800;
    auto* const behaviour = static_cast<KX_AI_Behaviour_Shared_GuardArea*>(Create(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, &guard));
    behaviour->Update();
    EXPECT_EQ(behaviour->GetPhase(), 1);
    ASSERT_NE(m_pxAI->GetAction(0), nullptr);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT);
    EXPECT_EQ(KX_ServerEntity_AI_GuardZone::FindHeldPoint(guard.m_xOccupiedGuardPoint), zone->GetFirstPoint());
    // No graph: the walk ends at once (failed), and the guard stands at the point it holds.
    m_pxAI->GetAction(0)->Update();
    behaviour->Update();
    EXPECT_EQ(behaviour->GetPhase(), 2);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_STAND_GUARD);
    m_pxAI->DeleteAllBehaviours();
    EXPECT_FALSE(guard.m_xOccupiedGuardPoint.IsHeld());
    EXPECT_FALSE(zone->GetFirstPoint()->m_bOccupied);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
}

// A guard zone with one point, made and destroyed as the level makes and destroys it: from a level
// record through the game's factory, and by the destroy message and the end of the frame.
KX_ServerEntity_AI_GuardZone* LoadGuardZone(uint32_t guid, const Tavik_Vector_3& point) {
    game_object_test::UseTheGamesFactories();
    std::vector<uint8_t> data;
    tools::AIZoneRecordWriter::GuardZone(data, {.points = {{.position = {point.x, point.y, point.z}}}});
    const std::vector<uint8_t> record = tools::EntityFileWriter::EntityBytes(
        {.guid = guid, .type = KX_ServerEntity_AI_GuardZone::kClassification, .flags = 0x2, .data = data});
    if (!Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size()))) {
        return nullptr;
    }
    return KX_ServerEntity_AI_GuardZone::FindEntity(guid);
}

void Deliver(uint32_t destination, uint16_t id, const std::vector<uint8_t>& payload) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(payload.size()), 0,
                                                                payload.empty() ? nullptr : payload.data());
    ASSERT_NE(message, nullptr);
    message->m_uDestination = destination;
    Tavik_Entity_System::DeliverMessageToServerEntity(message);
    Tavik_Network::DestroyMessage(message);
}

void DestroyZone(uint32_t guid) {
    Deliver(guid, Tavik_Entity::kMessageDestroy, {});
    Tavik_Entity_System::PruneEntityLists();
    ASSERT_EQ(KX_ServerEntity_AI_GuardZone::FindEntity(guid), nullptr);
}

// A script moves a guard to another zone.
void AssignGuardZone(const KX_ServerActor_NPC& npc, uint32_t zone) {
    KX_Msg_AI_ZoneAssignment zones;
    zones.m_uGuardZoneGuid = zone;
    std::vector<uint8_t> payload(KX_Msg_AI_ZoneAssignment::kDataSize, 0);
    Tavik_DataWriter writer(payload.data(), static_cast<uint32_t>(payload.size()));
    ASSERT_TRUE(zones.Write(writer));
    Deliver(npc.GetGuid(), KX_Msg_AI_ZoneAssignment::kMessageID, payload);
}

// Freed memory held back by a sanitizer's quarantine goes back to the allocator, so that the next
// allocation of a size may take the block just freed, as it does in a build without one.
void ReleaseFreedMemory() {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    __sanitizer_purge_allocator();
#endif
#endif
}

const KX_AI_GuardPoint* HeldPoint(const KX_AI_GuardParameters& guard) {
    return KX_ServerEntity_AI_GuardZone::FindHeldPoint(guard.m_xOccupiedGuardPoint);
}

// A guard's point goes with its zone. A zone made after it may take the freed point's memory for its own
// point, which another guard then holds: the first guard, moved into that full zone, never stands at the
// other's point and never frees it, neither on his rounds nor when he stops guarding.
TEST_F(SharedBehaviours, APointThatWentWithItsZoneIsNeverTakenForALaterZonesPoint) {
    ASSERT_NE(LoadGuardZone(801, {0.5f, 0, 0}), nullptr);
    KX_AI_GuardParameters& guard = m_pxAI->GetGuardParameters();
    guard.m_uGuardZoneGuid = 801;
    auto* const behaviour =
        static_cast<KX_AI_Behaviour_Shared_GuardArea*>(Create(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, &guard));
    behaviour->Update();
    ASSERT_NE(HeldPoint(guard), nullptr) << "he walks to the zone's point";
    const void* const freed = HeldPoint(guard);
    DestroyZone(801);
    EXPECT_EQ(HeldPoint(guard), nullptr);

    // Later zones are made until one's point takes the freed point's memory, so that a guard who kept his
    // point by its address would take the later point for his own in every build. Allocators differ in
    // when they hand the block back, so two ways are tried. First a zone made and destroyed again: an
    // allocator that gives out the block freed last (the sanitizer's, once its quarantine is purged)
    // soon gives the point's block to a later point. Then zones kept until the test ends: one whose cache
    // of blocks of that size was full when the point went (glibc's) keeps it behind the blocks earlier
    // tests left, and a zone made and destroyed would only take back the block it had just freed.
    KX_ServerEntity_AI_GuardZone* later = nullptr;
    uint32_t laterGuid = 0;
    for (int attempt = 0; attempt < 64 && later == nullptr; ++attempt) {
        ReleaseFreedMemory();
        KX_ServerEntity_AI_GuardZone* const zone = LoadGuardZone(802, {0.5f, 0, 0});
        ASSERT_NE(zone, nullptr);
        if (static_cast<const void*>(zone->GetFirstPoint()) == freed) {
            later = zone;
            laterGuid = 802;
        } else {
            DestroyZone(802);
        }
    }
    for (uint32_t guid = 803; guid < 803 + 256 && later == nullptr; ++guid) {
        ReleaseFreedMemory();
        KX_ServerEntity_AI_GuardZone* const zone = LoadGuardZone(guid, {0.5f, 0, 0});
        ASSERT_NE(zone, nullptr);
        if (static_cast<const void*>(zone->GetFirstPoint()) == freed) {
            later = zone;
            laterGuid = guid;
        }
    }
    ASSERT_NE(later, nullptr) << "the later zone's point lies where the gone one lay";
    KX_AI_System* const other = MakeNPC(11, 4, {0.5f, 0, 0})->GetAISystem();
    KX_AI_GuardParameters& otherGuard = other->GetGuardParameters();
    otherGuard.m_uGuardZoneGuid = laterGuid;
    other->CreateAction(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, KX_AI_SLOT_0, &otherGuard);
    ASSERT_EQ(HeldPoint(otherGuard), later->GetFirstPoint());

    AssignGuardZone(*m_pxNPC, laterGuid);
    ASSERT_EQ(guard.m_uGuardZoneGuid, laterGuid);
    // His walk ends (there is no graph) and he stands guard at the point he holds: it has gone.
    m_pxAI->GetAction(0)->Update();
    behaviour->Update();
    ASSERT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_STAND_GUARD);
    EXPECT_TRUE(m_pxAI->GetAction(0)->HasFailed()) << "not at the other guard's point";
    // The next walk finds the later zone full and keeps what he holds.
    behaviour->Update();
    ASSERT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT);
    EXPECT_TRUE(m_pxAI->GetAction(0)->HasFailed());
    EXPECT_TRUE(later->GetFirstPoint()->m_bOccupied);

    m_pxAI->DeleteAllBehaviours();
    EXPECT_FALSE(guard.m_xOccupiedGuardPoint.IsHeld());
    EXPECT_TRUE(later->GetFirstPoint()->m_bOccupied) << "the other guard's point stays taken";
    EXPECT_EQ(HeldPoint(otherGuard), later->GetFirstPoint());
    other->DeleteAllActions();
}

TEST_F(SharedBehaviours, PatrolStartsOnTheNearestPointOrReturnsToIt) {
    KX_AI_PatrolPoint far{{9, 0, 0}, {0, 0, 1}, 1.0f, 1.0f, nullptr};
    KX_AI_PatrolPoint near{{0.9f, 0, 0}, {0, 0, 1}, 1.0f, 1.0f, &far};
    KX_AI_GuardParameters guard;
    guard.m_pxPatrolPoints = &near;
    auto* behaviour = static_cast<KX_AI_Behaviour_Shared_GuardPatrol*>(Create(KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, &guard));
    behaviour->Update();
    EXPECT_EQ(guard.m_pxCurrentPatrolPoint, &near);
    EXPECT_EQ(behaviour->GetPhase(), 2);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_STAND_ON_PATROL);
    m_pxAI->DeleteAllBehaviours();
    EXPECT_EQ(guard.m_pxCurrentPatrolPoint, nullptr);

    near.m_xPosition = {1.1f, 0, 0};
    behaviour = static_cast<KX_AI_Behaviour_Shared_GuardPatrol*>(Create(KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, &guard));
    behaviour->Update();
    EXPECT_EQ(behaviour->GetPhase(), 3);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_RETURN_TO_PATROL);
    // The behaviour clears the guard's current point when it goes: it goes while the guard still lives.
    m_pxAI->DeleteAllBehaviours();
    guard.m_pxPatrolPoints = nullptr;
}

TEST_F(SharedBehaviours, FleeFromADangerousTeamMateWarnsOnceAndAsksToInvestigate) {
    KX_ServerActor_NPC* const mate = MakeNPC(11, 4, {3, 0, 0});
    MakeNPC(12, 4, {0, 0, 3});
    KX_AI_TM_SwitchState order;
    order.m_uTargetGuid = 11;
    order.m_eAlertSource = KX_AI_ALERT_DANGEROUS_TEAM_MATE;
    auto* const flee = static_cast<KX_AI_Behaviour_Shared_Flee*>(Create(KX_AI_BEHAVIOUR_SHARED_FLEE, &order));
    EXPECT_EQ(flee->GetPhase(), 4);
    EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_SPRINT);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_GET_AWAY_FROM_POINT);
    EXPECT_TRUE(m_pxTeam->IsGWMarkerActive());
    EXPECT_EQ(KX_Conversation_System::s_uLinesAdded, 1u);
    // A second member fleeing the same danger finds the warning given.
    KX_AI_System* const other = KX_ServerActor_NPC::FindEntity(12)->GetAISystem();
    other->GetGoalList().AddToList(new RequestGoal(other, KX_AI_LTG_INFANTRYMAN, "other"));
    other->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_FLEE, KX_AI_SLOT_0, &order);
    EXPECT_EQ(KX_Conversation_System::s_uLinesAdded, 1u);

    mate->SetPosition({4, 0, 0});
    flee->Update();
    EXPECT_TRUE(m_pxGoal->m_axRequests.empty());
    mate->SetHealth(0.0f);
    flee->Update();
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    const KX_AI_TM_StateRequest& request = m_pxGoal->m_axRequests[0];
    EXPECT_EQ(request.m_eState, static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));
    EXPECT_EQ(request.m_uTargetGuid, 1000u);
    EXPECT_EQ(request.m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_GUNFIRE));
    EXPECT_EQ(request.m_uSenderGuid, 10u);
    EXPECT_TRUE(flee->IsFinished());
    other->DeleteAllBehaviours();
}

class TestGrenade : public KX_ServerEntity_Projectile {
public:
    explicit TestGrenade(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, 0x8002) {}
};

TEST_F(SharedBehaviours, FleeFromAGrenadeWaitsHalfThenAQuarterSecond) {
    auto* const grenade = new TestGrenade(600);
    grenade->SetFirerGuid(77);
    KX_AI_TM_SwitchState order;
    order.m_uTargetGuid = 600;
    order.m_eAlertSource = KX_AI_ALERT_HIT_OR_GRENADE;
    auto* const flee = static_cast<KX_AI_Behaviour_Shared_Flee*>(Create(KX_AI_BEHAVIOUR_SHARED_FLEE, &order));
    ASSERT_EQ(flee->GetPhase(), 1);
    EXPECT_EQ(flee->GetTimer(), 0.5f);
    int updates = 0;
    while (flee->GetPhase() == 1 && updates < 100) {
        flee->Update();
        ++updates;
    }
    // Counted down in slices: the wait ends within one slice of half a second (float steps).
    EXPECT_NEAR(static_cast<float>(updates) * Slice(), 0.5f, Slice() * 1.01f);
    EXPECT_TRUE(m_pxTeam->IsGWMarkerActive());
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 1u);
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_Behaviour_Shared::kSpeechGrenade);
    EXPECT_EQ(flee->GetTimer(), 0.25f);
    // The grenade goes off before the NPC runs: it still runs, then asks about the thrower.
    grenade->SetThisAndClientsAsDestroyed();
    updates = 0;
    while (flee->GetPhase() == 2 && updates < 100) {
        flee->Update();
        ++updates;
    }
    EXPECT_NEAR(static_cast<float>(updates) * Slice(), 0.25f, Slice() * 1.01f);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_GET_AWAY_FROM_POINT);
    flee->Update();
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_uTargetGuid, 77u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_GUNFIRE));
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
}

// Standing suspicious: the NPC faces the threat, glances within a quarter turn of it, looks for eight
// to twelve seconds, and news of the threat makes it call out, at most once per pause.
TEST_F(SharedBehaviours, StaticSuspiciousLooksAtTheThreatAndCallsOutOnNews) {
    Tavik_Timers::s_fLocalScaledTime = 30.0f;
    KX_AI_TM_SwitchState order;
    order.m_eState = KX_AI_STATE_SUSPICIOUS;
    order.m_uTargetGuid = 1000;
    order.m_eAlertSource = KX_AI_ALERT_SIGHTING;
    order.m_xPosition = {0, 0, 20};
    // The look period is drawn before the total.
    Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
    const float period = 2.0f + 2.0f * copy.GetUniformFloat();
    const float total = 8.0f + 4.0f * copy.GetUniformFloat();
    KX_AI_Behaviour* const created = Create(KX_AI_BEHAVIOUR_SHARED_STATIC_SUSPICIOUS, &order);
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(created->GetId(), KX_AI_BEHAVIOUR_SHARED_STATIC_SUSPICIOUS);
    auto* const suspicious = static_cast<KX_AI_Behaviour_Shared_StaticSuspicious*>(created);
    EXPECT_FALSE(suspicious->IsFinished());
    EXPECT_EQ(suspicious->GetThreatGuid(), 1000u);
    EXPECT_EQ(suspicious->GetThreatDirection(), Tavik_Vector_3(0, 0, 1));
    EXPECT_EQ(suspicious->GetLookDirection(), Tavik_Vector_3(0, 0, 1));
    EXPECT_FLOAT_EQ(suspicious->GetLookPeriodTimer(), period);
    EXPECT_FLOAT_EQ(suspicious->GetTotalLookTimer(), total);

    // Glances stay within a quarter turn of the threat.
    const float quarterTurnCosine = std::cos(0.7853982f);
    for (int update = 0; update < 150; ++update) {
        suspicious->Update();
        EXPECT_GE(suspicious->GetLookDirection().Dot(suspicious->GetThreatDirection()), quarterTurnCosine - 1e-4f);
    }
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 0u);

    // A team-mate's newer sighting 10 m to the side is news: a call, and the looking starts over.
    Tavik_Timers::s_fLocalScaledTime = 40.0f;
    m_pxTeam->AddTPEntry(1000, {20, 0, 0}, KX_AI_ALERT_SIGHTING);
    suspicious->Update();
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 1u);
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), KX_AI_Behaviour_Shared_StaticSuspicious::kSpeechSuspicious);
    EXPECT_EQ(suspicious->GetThreatDirection(), Tavik_Vector_3(1, 0, 0));
    EXPECT_GE(suspicious->GetShoutTimer(), 6.0f);
    EXPECT_LE(suspicious->GetShoutTimer(), 9.0f);
    EXPECT_GE(suspicious->GetTotalLookTimer(), 8.0f);
    // More news within the pause: no second call.
    Tavik_Timers::s_fLocalScaledTime = 41.0f;
    m_pxTeam->AddTPEntry(1000, {0, 0, -20}, KX_AI_ALERT_GUNFIRE);
    suspicious->Update();
    EXPECT_EQ(suspicious->GetThreatDirection(), Tavik_Vector_3(0, 0, -1));
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 1u);

    // Without further news it finishes after its total look time.
    int updates = 0;
    while (!suspicious->IsFinished() && updates < 1000) {
        suspicious->Update();
        ++updates;
    }
    EXPECT_TRUE(suspicious->IsFinished());
    EXPECT_GE(static_cast<float>(updates) * Slice(), 8.0f);
    EXPECT_LE(static_cast<float>(updates) * Slice(), 12.0f + 2.0f * Slice());

    suspicious->SwitchAllGuidKnowledge(1000, 2000);
    EXPECT_EQ(suspicious->GetThreatGuid(), 2000u);
    // Its end takes any action in the slot with it.
    m_pxAI->CreateAction(KX_AI_ACTION_RANDOM_MOVEMENT, KX_AI_SLOT_0, nullptr);
    m_pxAI->DeleteAllBehaviours();
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
}

TEST_F(SharedBehaviours, StaticSuspiciousWithoutAThreatEndsAtOnce) {
    KX_AI_Behaviour* const created = Create(KX_AI_BEHAVIOUR_SHARED_STATIC_SUSPICIOUS, nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsFinished());
}

TEST_F(SharedBehaviours, BurningStickyPanicAddsNoLine) {
    MakeNPC(11, 4, {5, 0, 0});
    // Enough starts that both the chase and the random run come up.
    for (int start = 0; start < 12; ++start) {
        m_pxNPC->SetFireTimeRemaining(1.0f);
        Create(KX_AI_BEHAVIOUR_SHARED_STICKY_PANIC, nullptr);
        m_pxAI->DeleteAllBehaviours();
    }
    EXPECT_EQ(KX_Conversation_System::s_uLinesAdded, 0u);
    m_pxNPC->SetFireTimeRemaining(0.0f);
    Create(KX_AI_BEHAVIOUR_SHARED_STICKY_PANIC, nullptr);
    EXPECT_EQ(KX_Conversation_System::s_uLinesAdded, 1u);
}

TEST_F(SharedBehaviours, ScrambledWhileAnyGoneOffScramblerReaches) {
    auto* const first = new KX_ServerEntity_ScramblerGrenade(601);
    first->SetFirerGuid(77);
    first->SetPosition({1, 0, 0});
    auto* const second = new KX_ServerEntity_ScramblerGrenade(602);
    second->SetPosition({3, 0, 0});
    second->SetBlastRadius(4.0f);
    second->SetGoneOff();
    KX_AI_TM_SwitchState order;
    order.m_uTargetGuid = 601;
    auto* const scrambled =
        static_cast<KX_AI_Behaviour_Shared_Scrambled*>(Create(KX_AI_BEHAVIOUR_SHARED_SCRAMBLED, &order));
    ASSERT_FALSE(scrambled->IsFinished());
    first->SetThisAndClientsAsDestroyed();
    scrambled->Update();
    EXPECT_EQ(scrambled->GetGrenadeGuid(), 602u);
    EXPECT_FALSE(scrambled->IsFinished());
    // The second goes; a third reaches exactly to the NPC and keeps it scrambled.
    second->SetThisAndClientsAsDestroyed();
    auto* const third = new KX_ServerEntity_ScramblerGrenade(603);
    third->SetPosition({5, 0, 0});
    third->SetBlastRadius(5.0f);
    third->SetGoneOff();
    auto* const dud = new KX_ServerEntity_ScramblerGrenade(604);
    dud->SetBlastRadius(10.0f);  // has not gone off
    scrambled->Update();
    EXPECT_EQ(scrambled->GetGrenadeGuid(), 603u);
    EXPECT_FALSE(scrambled->IsFinished());
    // None reaches any more: the NPC asks about the first grenade's thrower, where that grenade was.
    third->SetThisAndClientsAsDestroyed();
    scrambled->Update();
    EXPECT_TRUE(scrambled->IsFinished());
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_uTargetGuid, 77u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_xPosition, Tavik_Vector_3(1, 0, 0));
    m_pxAI->DeleteAllBehaviours();
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetCommand(), 0);
}

}  // namespace KX_AI_Behaviour_Shared_test_scope
}  // namespace
