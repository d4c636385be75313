// The mortar-man: his goal's request and guard rules, his save block with its firing-position word and
// its survival of a template change; the defend behaviour's firing position, fall-back and hiding by
// range, and the scatter of his shells.
#include "game/ai/goals/KX_AI_Behaviour_MM_Defend.h"
#include "game/ai/goals/KX_AI_LTG_Mortarman.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/ai/KX_ServerEntity_AI_Openpoint.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/goals/SquadSupport.h"
#include "tools/lib/AIZoneRecordWriter.h"

namespace {
namespace KX_AI_Mortarman_test_scope {

constexpr uint32_t kGuid = 6801;
constexpr uint32_t kThreatGuid = 6890;
constexpr uint32_t kOpenpointGuid = 6850;

using Defend = KX_AI_Behaviour_MM_Defend;

// The real goal with its state opened up, so a test can start from a given state without going
// through the switches that lead there.
class Goal : public KX_AI_LTG_Mortarman {
public:
    using KX_AI_LTG_Mortarman::KX_AI_LTG_Mortarman;
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override {
        m_axRequests.push_back(request);
        KX_AI_LTG_Mortarman::RequestStateChange(request);
    }
    // Writes the number only: no switch message is sent and no behaviour is created for the state.
    void SetState(int32_t state) { m_iState = state; }
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
};

class MortarWorld : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        // Goal classes must be registered before a template can build a mortar-man goal by its
        // type.
        KX_AI_LTG_Mortarman::RegisterClasses();
        m_pxNPC = MakeNPC(kGuid, 4, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
        KX_AI_GuardParameters& guard = m_pxAI->GetGuardParameters();
        guard.m_uGuardZoneGuid = 5700;
        guard.m_fCombatZoneRadius = 100.0f;
        m_pxGoal = new Goal(m_pxAI);
        // The goal is put on the list directly, not through AddLongTermGoal, so that the tests get
        // the derived type. The list owns it from here on, and m_pxGoal is only a borrowed
        // pointer.
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
    }
    void TearDown() override {
        // Behaviours go first, while the navigation data, openpoints and goal they may refer to
        // still exist.
        m_pxAI->DeleteAllBehaviours();
        Tavik_AI_Navigation_System::Reset();
        KX_AI_NPCTemplate_System::Shutdown();
        SquadWorld::TearDown();
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_MM_DEFEND);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_MORTARMAN, nullptr);
    }
    // An openpoint at the position, open all round.
    static KX_ServerEntity_AI_Openpoint* MakeOpenpoint(uint32_t guid, const Tavik_Vector_3& position) {
        auto* const openpoint = new KX_ServerEntity_AI_Openpoint(guid);
        std::vector<uint8_t> data;
        // The openpoint is loaded from a written record, as level data would be. An arc cosine of
        // -1 is 180 degrees to either side, so the facing excludes no direction.
        tools::AIZoneRecordWriter::Openpoint(data, {.position = {position.x, position.y, position.z},
                                                    .facing = {0, 0, 1},
                                                    .arcCosine = -1.0f});
        Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_TRUE(openpoint->InitialiseFromChunkBuffer(reader));
        return openpoint;
    }
    KX_ServerActor_NPC* MakeThreat(const Tavik_Vector_3& position) {
        KX_ServerActor_NPC* const threat = MakeNPC(kThreatGuid, 4, position, false);
        threat->SetHealth(100.0f);
        return threat;
    }
    // What the NPC knows is separate from where the threat stands, so a test that moves the threat
    // must call both SetPosition and See. Old knowledge is wiped first, or an earlier position
    // could remain beside the new one.
    void See(const Tavik_Vector_3& position) {
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, position);
    }
    // Builds the message a goal would pass on a switch to defending, so that the behaviour can be
    // constructed without running the goal.
    static KX_AI_TM_SwitchState Message(const Tavik_Vector_3& position) {
        KX_AI_TM_SwitchState message;
        message.m_eState = KX_AI_STATE_DEFENDING;
        message.m_uTargetGuid = kThreatGuid;
        message.m_xPosition = position;
        message.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        return message;
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Goal* m_pxGoal = nullptr;
};

// ---- The goal ----

struct RequestCase {
    const char* name;
    // The goal's own state number, as is the expected one; the requested value is a KX_AI_STATE
    // constant, a separate set of names that should not be mixed with these.
    int32_t state;
    uint32_t requested;
    int32_t expected;
};

class MortarRequests : public MortarWorld, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(MortarRequests, PanickedAttackingOrInvestigatingRequestsBecomeSuspicion) {
    const RequestCase& row = GetParam();
    StandInAlertBehaviours();
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_MM_DEFEND>>(
        KX_AI_BEHAVIOUR_MM_DEFEND, "defend");
    m_pxGoal->SetState(row.state);
    KX_AI_TM_StateRequest request;
    request.m_eState = row.requested;
    request.m_uTargetGuid = kThreatGuid;
    request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
    m_pxGoal->RequestStateChange(request);
    // A request is only stored when made; this call carries it out, after which nothing may be
    // pending.
    m_pxGoal->HandleStateRequestMessage();
    EXPECT_EQ(m_pxGoal->GetState(), row.expected);
    EXPECT_FALSE(m_pxGoal->IsRequestPending());
}

// Only a guard asked to defend reaches 5; the other rows end in 4. The same defend request gives 4
// when he starts from 3, 6 or 7, so the result depends on the current state as well as on the
// request.
INSTANTIATE_TEST_SUITE_P(
    Table, MortarRequests,
    ::testing::Values(RequestCase{"FleeingAskedToDefend", 6, KX_AI_STATE_DEFENDING, 4},
                      RequestCase{"ScrambledAskedToDefend", 7, KX_AI_STATE_DEFENDING, 4},
                      RequestCase{"AttackingAskedToDefend", 3, KX_AI_STATE_DEFENDING, 4},
                      RequestCase{"GuardAskedToInvestigate", 1, KX_AI_STATE_INVESTIGATE, 4},
                      RequestCase{"GuardAskedToDefend", 1, KX_AI_STATE_DEFENDING, 5},
                      RequestCase{"SuspiciousAskedToAttack", 4, KX_AI_STATE_ATTACK, 4}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(MortarWorld, AGuardGrowsSuspiciousOfWhatItSeesOrFeelsButNotOfWhatItHears) {
    StandInAlertBehaviours();
    m_pxGoal->Update();
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    // Heard at the same spot where he is later made to see and feel the threat, so the origin of
    // the knowledge is what makes the difference, not the distance.
    Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kThreatGuid, {0, 0, 12}, 2);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    for (const auto& [origin, source] : {std::pair{KX_AI_KNOWLEDGE_SEEN, KX_AI_ALERT_SIGHTING},
                                         std::pair{KX_AI_KNOWLEDGE_FELT, KX_AI_ALERT_HIT_OR_GRENADE}}) {
        // The first pass leaves him suspicious, so he is sent back to guard; otherwise the second
        // pass would succeed without a switch. 999 is the guid for no target.
        SwitchTo(*m_pxGoal, KX_AI_STATE_GUARD, 999, {});
        // Clears the earlier knowledge, so that each origin is tested alone.
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        Know(*m_pxAI, origin, kThreatGuid, {0, 0, 12});
        m_pxGoal->Update();
        EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
        ASSERT_TRUE(squad_test::StandIn::s_xLastSwitch.has_value());
        // The alert source must follow the origin: seen gives a sighting, felt gives a hit or
        // grenade.
        EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_eAlertSource, static_cast<uint32_t>(source));
    }
}

TEST_F(MortarWorld, SaveBlockIsVersionOneWithItsWordVersionZeroHoldsTheWordAloneALaterOneReadsWhatItKnows) {
    m_pxGoal->SetOpenpointGuid(kOpenpointGuid);
    m_pxGoal->SetIsBeingScripted(true);
    // Filled with a non-zero byte, so that a part the writer skipped would not pass for a valid
    // zero.
    std::vector<uint8_t> bytes(m_pxGoal->GetChunkBufferSize(), 0xEE);
    ASSERT_EQ(bytes.size(), 20u);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(m_pxGoal->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), 20u);
    Goal restored(m_pxAI);
    Tavik_DataReader reader(bytes.data(), 20);
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(restored.GetOpenpointGuid(), kOpenpointGuid);
    EXPECT_TRUE(restored.GetIsBeingScripted());

    // A version 0 block: four zero bytes for the version, then the guid with its high byte first.
    // 0x1AC2 is 6850, the same openpoint as above. It carries no scripted flag, so that must read
    // as false.
    const uint8_t old[8] = {0, 0, 0, 0, 0, 0, 0x1A, 0xC2};
    Goal fromOld(m_pxAI);
    Tavik_DataReader oldReader(old, 8);
    ASSERT_TRUE(fromOld.InitialiseFromChunkBuffer(oldReader));
    EXPECT_EQ(fromOld.GetOpenpointGuid(), 0x1AC2u);
    EXPECT_FALSE(fromOld.GetIsBeingScripted());

    // A later version is read for what this one knows of it.
    std::vector<uint8_t> future = bytes;
    // The last byte of the version word, raised from 1 to 2; the rest of the block is unchanged,
    // so the same values must come back.
    future[3] = 2;
    Goal fromFuture(m_pxAI);
    Tavik_DataReader futureReader(future.data(), 20);
    ASSERT_TRUE(fromFuture.InitialiseFromChunkBuffer(futureReader));
    EXPECT_EQ(fromFuture.GetOpenpointGuid(), kOpenpointGuid);
    EXPECT_TRUE(fromFuture.GetIsBeingScripted());
}

TEST_F(MortarWorld, ATemplateChangeKeepsThePresetFiringPositionWhichTheTacticsOffer) {
    MakeOpenpoint(kOpenpointGuid, {0, 0, 5});
    m_pxGoal->SetOpenpointGuid(kOpenpointGuid);
    EXPECT_EQ(m_pxAI->GetOpenpointGuid(), kOpenpointGuid);
    ASSERT_TRUE(KX_AI_NPCTemplate_System::AllocateSpace(1));
    KX_AI_NPCTemplate& npcTemplate = KX_AI_NPCTemplate_System::s_pxTemplates[0];
    const int32_t types[] = {KX_AI_LTG_MORTARMAN};
    npcTemplate.SetGoals(1, types, 1);
    // Setting up from a template destroys the old goals and builds new ones, so the guid has to be
    // carried over to the new goal. m_pxGoal dangles from here on and must not be used.
    m_pxAI->InitialiseFromTemplate(&npcTemplate);
    EXPECT_EQ(m_pxAI->GetOpenpointGuid(), kOpenpointGuid);
    ASSERT_NE(m_pxAI->GetTacticalSystem().GetPresetOpenpoint({0, 0, 40}), nullptr);
    EXPECT_EQ(m_pxAI->GetTacticalSystem().GetPresetOpenpoint({0, 0, 40})->GetGuid(), kOpenpointGuid);
}

// ---- The behaviour ----

TEST_F(MortarWorld, WithoutAFiringPositionDefendingEndsAtOnce) {
    // The threat is present and seen, so the missing openpoint is the only reason left for the
    // behaviour to end. It ends in the constructor, before any update.
    MakeThreat({0, 0, 40});
    See({0, 0, 40});
    KX_AI_TM_SwitchState message = Message({0, 0, 40});
    Defend defend(m_pxAI, &message);
    EXPECT_TRUE(defend.IsFinished());
}

TEST_F(MortarWorld, HeClaimsTheFiringPositionWalksThereCrouchesAndShellsASecondLater) {
    ai_test::LoadLine();
    // The goal is not given this guid, so the behaviour has to find and claim the point itself.
    KX_ServerEntity_AI_Openpoint* const openpoint = MakeOpenpoint(kOpenpointGuid, {0, 0, 5});
    MakeThreat({0, 0, 40});
    See({0, 0, 40});
    KX_AI_TM_SwitchState message = Message({0, 0, 40});
    {
        // Lives in its own block so that its destructor, which gives up the claim, runs before the
        // openpoint is checked again.
        Defend defend(m_pxAI, &message);
        ASSERT_FALSE(defend.IsFinished());
        EXPECT_EQ(defend.GetMoveState(), Defend::MOVE_TO_POSITION);
        EXPECT_EQ(defend.GetOpenpointGuid(), kOpenpointGuid);
        EXPECT_TRUE(openpoint->IsOccupied());
        EXPECT_FALSE(defend.IsInPosition());
        // Stands in for the end of the walk: with the move action gone from the slot, the next
        // update treats him as arrived, though the test never moves him.
        m_pxAI->DeleteAction(KX_AI_SLOT_0);
        defend.Update();
        EXPECT_EQ(defend.GetMoveState(), Defend::MOVE_IN_POSITION);
        EXPECT_TRUE(defend.IsInPosition());
        EXPECT_TRUE(m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED));
        // The first shot a second after settling (this update's step already counted).
        EXPECT_NEAR(defend.GetFireTimer(), 1.0f - m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS), 1e-4f);
    }
    EXPECT_FALSE(openpoint->IsOccupied()) << "released when the behaviour goes";
}

struct RangeCase {
    const char* name;
    float distance;
    float speed;  // towards him
    int32_t expected;
};

class MortarRange : public MortarWorld, public ::testing::WithParamInterface<RangeCase> {};

// The behaviour starts with the threat 40 away, so he has claimed the point and is walking there.
// Only then is the threat brought to the row's distance, and a single update must react to it.
TEST_P(MortarRange, AVisibleThreatCloseOrClosingInMakesHimFallBackOrHide) {
    const RangeCase& row = GetParam();
    ai_test::LoadLine();
    MakeOpenpoint(kOpenpointGuid, {0, 0, 5});
    KX_ServerActor_NPC* const threat = MakeThreat({0, 0, 40});
    See({0, 0, 40});
    KX_AI_TM_SwitchState message = Message({0, 0, 40});
    Defend defend(m_pxAI, &message);
    ASSERT_EQ(defend.GetMoveState(), Defend::MOVE_TO_POSITION);
    const Tavik_Vector_3 there(0, 0, row.distance);
    threat->SetPosition(there);
    // He stands at the origin and the threat is on the positive z side, so a negative z velocity
    // brings it closer.
    threat->SetLinVelocity({0, 0, -row.speed});
    See(there);
    defend.Update();
    EXPECT_EQ(defend.GetMoveState(), row.expected);
    // Leaving the firing position also gives up the claim on it, and 999 means no openpoint. This
    // holds for the row that settles in the same update too: he is then in position without a
    // point.
    EXPECT_EQ(defend.GetOpenpointGuid(), row.expected == Defend::MOVE_TO_POSITION ? kOpenpointGuid : 999u);
}

// A standing threat makes him fall back at 12 but not at 18, and hide at 8. At 18 the speed
// decides: 2.0 towards him is enough, 0.9 is not.
INSTANTIATE_TEST_SUITE_P(
    Table, MortarRange,
    ::testing::Values(RangeCase{"At12FallsBack", 12.0f, 0.0f, Defend::MOVE_FALLING_BACK},
                      // Beyond 15 m the fall-back settles where he stands in the same update.
                      RangeCase{"At18RunningInFallsBackAndSettles", 18.0f, 2.0f, Defend::MOVE_IN_POSITION},
                      RangeCase{"At18StandingStays", 18.0f, 0.0f, Defend::MOVE_TO_POSITION},
                      RangeCase{"At18WalkingSlowlyStays", 18.0f, 0.9f, Defend::MOVE_TO_POSITION},
                      RangeCase{"At8Hides", 8.0f, 0.0f, Defend::MOVE_HIDING}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(MortarWorld, FallingBackOrHidingHeKeepsHisMoveStateAndSettlesBeyond15Metres) {
    ai_test::LoadLine();
    MakeOpenpoint(kOpenpointGuid, {0, 0, 5});
    KX_ServerActor_NPC* const threat = MakeThreat({0, 0, 40});
    See({0, 0, 40});
    KX_AI_TM_SwitchState message = Message({0, 0, 40});
    Defend defend(m_pxAI, &message);
    threat->SetPosition({0, 0, 8});
    See({0, 0, 8});
    defend.Update();
    ASSERT_EQ(defend.GetMoveState(), Defend::MOVE_HIDING);
    // At 12 a man walking to his position would fall back, as the table above shows; one who is
    // already hiding stays hidden.
    threat->SetPosition({0, 0, 12});
    See({0, 0, 12});
    defend.Update();
    EXPECT_EQ(defend.GetMoveState(), Defend::MOVE_HIDING) << "already hiding: no fall-back";
    // Just past the 15 metre limit, which ends the hiding and lets him settle.
    threat->SetPosition({0, 0, 16});
    See({0, 0, 16});
    defend.Update();
    EXPECT_EQ(defend.GetMoveState(), Defend::MOVE_IN_POSITION);
    EXPECT_TRUE(defend.IsInPosition());
}

struct ScatterCase {
    float distance;
    bool toMiss;
    // The smallest and largest offset on one axis, without sign; they are not distances from the
    // target.
    float min;
    float max;
};

class ShellScatter : public ::testing::TestWithParam<ScatterCase> {};

TEST_P(ShellScatter, EachAxisLandsWithinItsBand) {
    const ScatterCase& row = GetParam();
    // The scatter draws from a shared generator; a fixed seed makes the 300 draws the same on each
    // run, whatever ran before.
    Tavik_Random::s_xSharedGenerator.Seed(0xABCDu, 0x1234u);
    for (int draw = 0; draw < 300; ++draw) {
        const Tavik_Vector_3 point = Defend::ShellAimPoint({10, 0, 10}, row.distance, row.toMiss);
        // Each axis is checked by itself, so the shells fall in a square, not a circle. With a
        // band of 5 to 8 on both axes, a deliberate miss lands between about 7.1 and 11.3 from the
        // target.
        for (float offset : {point.x - 10.0f, point.z - 10.0f}) {
            ASSERT_GE(std::fabs(offset), row.min);
            // The small allowance covers rounding from adding the offset to 10 and subtracting it
            // again.
            ASSERT_LE(std::fabs(offset), row.max + 1e-4f);
        }
        // Only x and z are scattered; the height stays that of the target.
        ASSERT_FLOAT_EQ(point.y, 0.0f);
    }
}

// The band of an aimed shell widens with range, up to 2 at a distance of 20 and up to 5 at 60. A
// deliberate miss also has a lower limit, so it cannot land on the target by chance.
INSTANTIATE_TEST_SUITE_P(Table, ShellScatter,
                         ::testing::Values(ScatterCase{30.0f, true, 5.0f, 8.0f}, ScatterCase{60.0f, false, 0.0f, 5.0f},
                                           ScatterCase{20.0f, false, 0.0f, 2.0f}));

}  // namespace KX_AI_Mortarman_test_scope
}  // namespace
