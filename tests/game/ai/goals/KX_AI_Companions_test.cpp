// The companions as NPCs: the planted rifle's paused goal and its turret behaviour (sweep, aim, bursts
// and pauses), the living companions' orders resumed after a dialogue, Dazidi's top-ups and the living
// goals' save part.
#include "game/ai/goals/KX_AI_Behaviour_DazidiTopUpPlayer.h"
#include "game/ai/goals/KX_AI_Behaviour_DodezaTurret.h"
#include "game/ai/goals/KX_AI_LTG_DodezaTurret.h"
#include "game/ai/goals/KX_AI_LTG_LivingGI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/ai/goals/InfantrySupport.h"

namespace {
namespace KX_AI_Companions_test_scope {

constexpr uint32_t kGuid = 6501;
constexpr uint32_t kThreatGuid = 6590;
constexpr uint32_t kPlayerGuid = 1000;
constexpr uint16_t kOrderMessage = 0x800A;
constexpr uint16_t kDialogueMessage = 0x801B;

using Turret = KX_AI_Behaviour_DodezaTurret;
using TopUp = KX_AI_Behaviour_DazidiTopUpPlayer;

// A dialogue that ends when told, logging its making and end like the recorded order.
class Dialogue : public ai_test::RecordingBehaviour {
public:
    Dialogue(KX_AI_System* owner, void* parameter)
        : RecordingBehaviour(owner, parameter, KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE, "dialogue") {}
};

// A walk that goes on until the test ends it.
class EndlessWalk : public ai_test::RecordingAction {
public:
    EndlessWalk(KX_AI_System* owner, void*) : RecordingAction(owner, KX_AI_ACTION_GET_TO_POINT, "walk") {}
};

// The local player with the weapon the test gives him.
class HoldingPlayer : public KX_ClientActor_Player {
public:
    HoldingPlayer() : KX_ClientActor_Player(0, Tavik_GetHashID("tolvo_skirmer")) {}
    void Hold(KX_Weapon* weapon) { m_pxWeapon = weapon; }
};

// The player's server half with the velocity the test gives it.
class MovingPlayer : public KX_ServerActor_Player {
public:
    // The first two bases are virtual, so this most derived class constructs them itself, with the
    // standing player's bounding box.
    explicit MovingPlayer(uint32_t guid)
        : Tavik_Entity_Server(guid),
          Tavik_ServerEntity_PhysicalObject(KX_BoundingBox_System::kPlayerStanding),
          KX_ServerActor_Player(guid) {}
    void Move(const Tavik_Vector_3& velocity) { m_xVelocity = velocity; }
};

class CompanionWorld : public infantry_test::InfantryWorld {
protected:
    void SetUp() override {
        InfantryWorld::SetUp();
        KX_AI_LTG_DodezaTurret::RegisterClasses();
        KX_AI_LTG_DodezaGI::RegisterClasses();
        KX_AI_Placement_New_Support::RegisterBehaviour<Dialogue>(KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE, "dialogue");
        m_pxNPC = MakeNPC(kGuid, 31, {0, 0, 0});
        m_pxNPC->SetHealth(100.0f);
        m_pxAI = m_pxNPC->GetAISystem();
    }
    void TearDown() override {
        // Behaviours keep a pointer to the message they were given and so have to go before the
        // messages do.
        m_pxAI->DeleteAllBehaviours();
        for (Tavik_Message* message : m_apxMessages) {
            Tavik_Network::DestroyMessage(message);
        }
        InfantryWorld::TearDown();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        // The class tables outlive the fixture, so the entries made in SetUp are taken out again
        // to keep them from reaching other tests.
        for (KX_AI_BEHAVIOUR_ID id : {KX_AI_BEHAVIOUR_DODEZA_TURRET, KX_AI_BEHAVIOUR_DAZIDI_TOP_UP_PLAYER,
                                      KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE}) {
            KX_AI_Placement_New_Support::UnregisterBehaviour(id);
        }
        for (KX_AI_LTG_TYPE type : {KX_AI_LTG_DODEZA_TURRET, KX_AI_LTG_DODEZA_GI, KX_AI_LTG_DAZIDI_GI,
                                    KX_AI_LTG_ZORU_GI}) {
            KX_AI_System::RegisterGoalClass(type, nullptr);
        }
    }
    template <class Goal>
    Goal* Push() {
        // The goal goes into the AI's goal list and is not deleted by the tests. They call
        // Update() on it themselves, so one call is one step of the goal.
        auto* const goal = new Goal(m_pxAI);
        m_pxAI->GetGoalList().AddToList(goal);
        return goal;
    }
    // Makes an 8-byte message of the word and its complement. The fixture keeps it until TearDown,
    // because a behaviour may still hold the pointer it was given.
    Tavik_Message* Order(uint16_t id, uint32_t word) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, 8, 0, nullptr);
        Tavik_DataWriter writer(message->m_pData, message->m_uSize);
        writer.WriteU32(word);
        writer.WriteU32(~word);
        m_apxMessages.push_back(message);
        return message;
    }
    // Null both for an empty slot and for a behaviour that is not one of the recording ones, such
    // as the top-up or the turret; for those the tests ask GetBehaviour(0).
    ai_test::RecordingBehaviour* Slot0() const {
        return dynamic_cast<ai_test::RecordingBehaviour*>(m_pxAI->GetBehaviour(KX_AI_SLOT_0));
    }
    static uint32_t FirstWord(const void* parameter) {
        const auto* const message = static_cast<const Tavik_Message*>(parameter);
        Tavik_DataReader reader(message->m_pData, message->m_uSize);
        uint32_t word = 0;
        reader.ReadU32(word);
        return word;
    }
    // The local player 0 with the given supplies; its server half stands beside it.
    HoldingPlayer* MakePlayer(uint32_t healthPacks, uint32_t grenades, const Tavik_Vector_3& at) {
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        // The server half is built first with guid 1000 and the client counter is then set to the
        // same number, so both halves share it. Each half has its own position, and both are set
        // to the same place.
        m_pxServerPlayer = new MovingPlayer(kPlayerGuid);
        m_pxServerPlayer->SetPosition(at);
        Tavik_Entity_System::NextClientGuid = kPlayerGuid;
        auto* const player = new HoldingPlayer();
        player->m_xPlayerPosition = at;
        player->GetInventory()->SetNumInInventory(TopUp::kItemHealthPack, healthPacks, false);
        player->GetInventory()->SetNumInInventory(TopUp::kItemFragGrenade, grenades, false);
        return player;
    }
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    MovingPlayer* m_pxServerPlayer = nullptr;
    std::vector<Tavik_Message*> m_apxMessages;
};

// ---- The turret ----

TEST_F(CompanionWorld, TheTurretGoalStartsPausedAndStartsItsBehaviourOnce) {
    auto* const goal = Push<KX_AI_LTG_DodezaTurret>();
    EXPECT_TRUE(m_pxAI->IsPaused()) << "it waits to be resumed";
    // The test calls Update itself although the AI is paused, and the goal starts its behaviour on
    // the first call. The second call must find it running and leave it, so the pointer stays the
    // same.
    EXPECT_FALSE(goal->Update());
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_DODEZA_TURRET);
    const KX_AI_Behaviour* const first = m_pxAI->GetBehaviour(0);
    EXPECT_FALSE(goal->Update());
    EXPECT_EQ(m_pxAI->GetBehaviour(0), first);
    EXPECT_TRUE(goal->HasStartedBehaviour());
}

TEST_F(CompanionWorld, WithoutAThreatTheTurretSweepsAbout34DegreesEitherSideOfItsRestFacing) {
    Turret turret(m_pxAI, nullptr);
    ASSERT_EQ(turret.GetState(), Turret::STATE_READY);
    const Tavik_Vector_3 rest = turret.GetRestFacing();
    float widest = 0.0f;
    // Covers 4 pi seconds of game time, about 12.6 s, with one update more for the part cut off by
    // the cast. Too short a run could miss the widest point of the sweep.
    const int updates = static_cast<int>(4.0f * 3.14159265f / Tavik_Timers::s_fGameTime) + 1;
    for (int update = 0; update < updates; ++update) {
        turret.Update();
        const Tavik_Vector_3 aim = turret.GetLastAim();
        // The aim need not be of unit length, so the dot product is divided by both lengths.
        // Rounding can push the cosine just above 1 when the aim meets the rest facing; min keeps
        // acos from returning NaN there.
        const float cosine = aim.Dot(rest) / (aim.Length() * rest.Length());
        widest = std::max(widest, std::acos(std::min(1.0f, cosine)));
    }
    EXPECT_NEAR(widest * 180.0f / 3.14159265f, 33.7f, 0.5f);
    // 999 is the guid used for nobody: here no target, in the next test no threat, and in the
    // order test no team.
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), 999u);
}

TEST_F(CompanionWorld, AThreatOutOfSightIsAimedAtButNotFiredOnAndInSightItFiresThenPauses) {
    KX_ServerActor_NPC* const threat = MakeNPC(kThreatGuid, 4, {0, 0, 20}, false);
    threat->SetHealth(100.0f);
    Know(*m_pxAI, KX_AI_KNOWLEDGE_HEARD, kThreatGuid, {0, 0, 20});
    Turret turret(m_pxAI, nullptr);
    for (int update = 0; update < 30; ++update) {
        turret.Update();
    }
    EXPECT_EQ(turret.GetThreatGuid(), kThreatGuid);
    EXPECT_FLOAT_EQ(turret.GetLastAim().z, 20.0f) << "aimed at";
    EXPECT_EQ(turret.GetState(), Turret::STATE_READY) << "not fired on";
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), 999u);

    // Clears the heard entry first, so that the threat is known by sight alone and the change of
    // state cannot come from older knowledge.
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, {0, 0, 20});
    turret.Update();
    EXPECT_EQ(turret.GetState(), Turret::STATE_FIRING);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), kThreatGuid);
    // Ending the weapon's commands plays the part of a finished burst. The next update goes from
    // firing to pausing, with a pause from 0.75 s up to but not including 1.5 s.
    m_pxAI->GetWeaponManager().AbortAllCommands();
    turret.Update();
    ASSERT_EQ(turret.GetState(), Turret::STATE_PAUSING);
    EXPECT_GE(turret.GetPauseTimer(), 0.75f);
    EXPECT_LT(turret.GetPauseTimer(), 1.5f);
    // With no knowledge left it sweeps again.
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    turret.Update();
    EXPECT_EQ(turret.GetThreatGuid(), 999u);
}

// ---- Living companions ----

TEST_F(CompanionWorld, ADialogueInterruptsDodezasOrderWhichResumesFromItsCopyAfterwards) {
    auto* const goal = Push<KX_AI_LTG_DodezaGI>();
    Tavik_Message* const order = Order(kOrderMessage, 77);
    goal->ImplementBehaviour(KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, order);
    EXPECT_TRUE(goal->GetIsBeingScripted());
    ASSERT_NE(Slot0(), nullptr);
    EXPECT_EQ(Slot0()->GetId(), KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION);
    ASSERT_NE(goal->GetRememberedMessage(), nullptr);
    EXPECT_NE(goal->GetRememberedMessage(), order) << "a copy";
    EXPECT_NE(goal->GetRememberedMessage()->m_pData, order->m_pData) << "with its own data";

    // The dialogue takes the slot but not the goal's memory of the order: the remembered message
    // is still the copy made above, and that is what the goal starts again from.
    goal->ImplementBehaviour(KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE, Order(kDialogueMessage, 5));
    ASSERT_EQ(Slot0()->GetId(), KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE);
    EXPECT_TRUE(goal->IsDialogueRunning());
    goal->Update();
    EXPECT_EQ(Slot0()->GetId(), KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE) << "still talking";
    // The original message is gone by the time the dialogue ends.
    order->m_pData[3] = 0;
    Slot0()->SetFinished();
    goal->Update();
    ASSERT_EQ(Slot0()->GetId(), KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION);
    EXPECT_EQ(FirstWord(Slot0()->m_pParameter), 77u);
    EXPECT_FALSE(goal->IsDialogueRunning());
}

TEST_F(CompanionWorld, WithoutATeamAnOrderIsIgnored) {
    // With no team the order is dropped altogether: no behaviour is built and the goal does not
    // count as scripted.
    m_pxAI->SetTeamGuid(999);
    auto* const goal = Push<KX_AI_LTG_ZoruGI>();
    goal->ImplementBehaviour(KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, Order(kOrderMessage, 1));
    EXPECT_EQ(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_FALSE(goal->GetIsBeingScripted());
}

struct NeedCase {
    const char* name;
    uint32_t healthPacks;
    uint32_t grenades;
    bool needs;
};

class DazidiNeeds : public CompanionWorld, public ::testing::WithParamInterface<NeedCase> {};

TEST_P(DazidiNeeds, ThePlayerNeedsHealthPacksBelowTwoOrGrenadesBelowHalf) {
    const NeedCase& row = GetParam();
    HoldingPlayer* const player = MakePlayer(row.healthPacks, row.grenades, {0, 0, 5});
    player->Hold(nullptr);
    const uint32_t maximum = player->GetInventory()->GetMaxInInventory(TopUp::kItemFragGrenade);
    // The rule for grenades is about half the maximum; with a maximum below 2, half would be less
    // than one grenade.
    ASSERT_GE(maximum, 2u);
    // 99 in a row stands for a full stock, since the maximum is known only once the inventory has
    // been asked.
    if (row.grenades == 99) {
        player->GetInventory()->SetNumInInventory(TopUp::kItemFragGrenade, maximum, false);
    }
    // Without a weapon only health packs count.
    EXPECT_EQ(TopUp::NeedsSupplies(*player), row.needs);
}

INSTANTIATE_TEST_SUITE_P(Table, DazidiNeeds,
                         ::testing::Values(NeedCase{"OnePack", 1, 99, true}, NeedCase{"TwoPacks", 2, 99, false},
                                           NeedCase{"NoGrenadesButNoWeapon", 3, 0, false}),
                         [](const ::testing::TestParamInfo<NeedCase>& info) { return std::string(info.param.name); });

TEST_F(CompanionWorld, DazidiWalksToAPlayerWithOnePackAndSetsHisPacksToThree) {
    // One pack is below the limit of two, which is enough to start the errand on the goal's first
    // Update.
    KX_ClientActor_Player* const player = MakePlayer(1, 0, {0, 0, 1.5f});
    auto* const goal = Push<KX_AI_LTG_DazidiGI>();
    goal->Update();
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    ASSERT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_DAZIDI_TOP_UP_PLAYER);
    EXPECT_NE(goal->GetFlags() & KX_AI_LTG_DazidiGI::FLAG_TOP_UP_RUNNING, 0u);
    auto* const topUp = static_cast<TopUp*>(m_pxAI->GetBehaviour(0));
    EXPECT_EQ(topUp->GetState(), TopUp::STATE_WALKING_WITH_HEALTH);
    // 1.5 m away: there at once, then 2.5 s handing over.
    topUp->Update();
    ASSERT_EQ(topUp->GetState(), TopUp::STATE_HANDING_HEALTH);
    // The count caps the loop, so that a hand-over that never ends fails the next check and does
    // not hang.
    for (int update = 0; update < 400 && topUp->GetState() == TopUp::STATE_HANDING_HEALTH; ++update) {
        topUp->Update();
    }
    EXPECT_EQ(topUp->GetState(), TopUp::STATE_DONE);
    EXPECT_EQ(player->GetInventory()->GetNumInInventory(TopUp::kItemHealthPack), 3u) << "set to three";
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), TopUp::kSpeechHealth);
    // Done is a state of its own: it takes one more update to set finished, and then one of the
    // goal to clear its running flag.
    topUp->Update();
    EXPECT_TRUE(topUp->IsFinished());
    EXPECT_FALSE(topUp->HasFailed());
    goal->Update();
    EXPECT_EQ(goal->GetFlags() & KX_AI_LTG_DazidiGI::FLAG_TOP_UP_RUNNING, 0u);
    // A successful errand leaves the timer run out, while a failed one sets it to 5 s, as the test
    // with the waiting order shows.
    EXPECT_LE(goal->GetTopUpTimer(), 0.0f) << "a done top-up looks again at once";
}

struct GiveUpCase {
    const char* name;
    Tavik_Vector_3 playerAt;
    Tavik_Vector_3 playerVelocity;
    bool walkFinishes;
    float expectedTime;  // about when it gives up
};

class DazidiGivesUp : public CompanionWorld, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(DazidiGivesUp, AnErrandIsGivenUpPast10SOrBeyond3MOrWhenThePlayerMoves) {
    const GiveUpCase& row = GetParam();
    // Registered before the top-up is built, because its constructor already starts the walk. With
    // a walk that never ends by itself, the 10 s limit, the moving player or the distance has to
    // end the errand.
    KX_AI_Placement_New_Support::RegisterAction<EndlessWalk>(KX_AI_ACTION_GET_TO_POINT, "walk");
    MakePlayer(1, 0, row.playerAt);
    m_pxServerPlayer->Move(row.playerVelocity);
    TopUp topUp(m_pxAI, nullptr);
    ASSERT_EQ(topUp.GetState(), TopUp::STATE_WALKING_WITH_HEALTH);
    if (row.walkFinishes) {
        // A walk no longer in its slot counts as finished.
        m_pxAI->DeleteAction(KX_AI_SLOT_0);
    }
    float time = 0.0f;
    // The 12 s bound lies above the latest expected end of 10 s, so a top-up that never gives up
    // fails the check after the loop. Time is added after an update, so giving up in the first
    // update already counts one slice; the two-slice tolerance allows for it.
    while (topUp.GetState() != TopUp::STATE_GIVEN_UP && time < 12.0f) {
        topUp.Update();
        time += Slice();
    }
    EXPECT_EQ(topUp.GetState(), TopUp::STATE_GIVEN_UP);
    EXPECT_NEAR(time, row.expectedTime, 2.0f * Slice() + 1e-3f);
    // Giving up, like being done, needs one more update before finished is set, here with failed
    // as well.
    topUp.Update();
    EXPECT_TRUE(topUp.HasFailed());
    EXPECT_TRUE(topUp.IsFinished());
}

// One row per reason: a walk that does not end runs into the 10 s limit, a player moving at 2 m/s
// is left even at 1.5 m, and an ended walk with the player still 5 m away is beyond the 3 m limit.
INSTANTIATE_TEST_SUITE_P(
    Table, DazidiGivesUp,
    ::testing::Values(GiveUpCase{"TenSeconds", {0, 0, 40}, {0, 0, 0}, false, 10.0f},
                      GiveUpCase{"PlayerRunning", {0, 0, 1.5f}, {0, 0, 2}, false, 0.0f},
                      GiveUpCase{"ArrivedTooFar", {0, 0, 5}, {0, 0, 0}, true, 0.0f}),
    [](const ::testing::TestParamInfo<GiveUpCase>& info) { return std::string(info.param.name); });

TEST_F(CompanionWorld, AnOrderDuringATopUpWaitsForItsEndButADialogueInterruptsIt) {
    MakePlayer(1, 0, {0, 0, 40});
    auto* const goal = Push<KX_AI_LTG_DazidiGI>();
    goal->Update();
    ASSERT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_DAZIDI_TOP_UP_PLAYER);
    goal->ImplementBehaviour(KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, Order(kOrderMessage, 12));
    EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_DAZIDI_TOP_UP_PLAYER) << "the order waits";
    // The errand fails; the order starts and the next try is 5 s off.
    m_pxAI->DeleteAllBehaviours();
    goal->Update();
    ASSERT_NE(Slot0(), nullptr);
    EXPECT_EQ(Slot0()->GetId(), KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION);
    EXPECT_EQ(FirstWord(Slot0()->m_pParameter), 12u);
    EXPECT_NEAR(goal->GetTopUpTimer(), 5.0f, 1e-4f);
    // The order done, a finished order is not started again while no top-up runs.
    Slot0()->SetFinished();
    // Recording behaviours log when they are built, so an empty log after five updates means the
    // finished order was not built again.
    ai_test::Log().clear();
    for (int update = 0; update < 5; ++update) {
        goal->Update();
    }
    EXPECT_TRUE(ai_test::Log().empty()) << "nothing rebuilt";

    // A dialogue during a top-up interrupts it at once, and the order resumes after.
    goal->SetTopUpEnabled(true);
    // The goal's updates run the timer down, and one more after it has reached zero starts the
    // errand.
    while (goal->GetTopUpTimer() > 0.0f) {
        goal->Update();
    }
    goal->Update();
    ASSERT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_DAZIDI_TOP_UP_PLAYER);
    goal->ImplementBehaviour(KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE, Order(kDialogueMessage, 3));
    ASSERT_EQ(Slot0()->GetId(), KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE);
    EXPECT_NE(goal->GetFlags() & KX_AI_LTG_DazidiGI::FLAG_DIALOGUE_RUNNING, 0u);
    EXPECT_EQ(goal->GetFlags() & KX_AI_LTG_DazidiGI::FLAG_TOP_UP_RUNNING, 0u);
    Slot0()->SetFinished();
    // The order comes back although it had finished before: the end of the dialogue starts the
    // remembered order again, unlike the plain updates above, which left it finished.
    goal->Update();
    ASSERT_NE(Slot0(), nullptr);
    EXPECT_EQ(Slot0()->GetId(), KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION);
}

// ---- Save part ----

TEST_F(CompanionWorld, WithNoOrderTheSavePartIs24BytesAndRestoresNoMessage) {
    auto* const goal = Push<KX_AI_LTG_ZoruGI>();
    // Six 4-byte words with no message data behind them; the refused-save test below writes the
    // same words one by one.
    ASSERT_EQ(goal->GetChunkBufferSize(), 24u);
    std::vector<uint8_t> bytes(24);
    Tavik_DataWriter writer(bytes.data(), 24);
    ASSERT_TRUE(goal->FillInChunkBuffer(writer));
    KX_AI_LTG_ZoruGI restored(m_pxAI);
    Tavik_DataReader reader(bytes.data(), 24);
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(restored.GetRememberedMessage(), nullptr);
    EXPECT_EQ(restored.GetRememberedBehaviour(), KX_AI_BEHAVIOUR_NONE);
}

TEST_F(CompanionWorld, ASavedOrderComesBackWithItsMessageAndDazidisFlags) {
    auto* const goal = Push<KX_AI_LTG_DazidiGI>();
    // A new goal has top-ups on, as the tests above rely on, so the cleared flag found after
    // loading must have come from the save.
    goal->SetTopUpEnabled(false);
    goal->ImplementBehaviour(KX_AI_BEHAVIOUR_SCR_STAY_PUT, Order(0x800D, 4242));
    const uint32_t size = goal->GetChunkBufferSize();
    ASSERT_EQ(size, 24u + 8u);
    std::vector<uint8_t> bytes(size);
    Tavik_DataWriter writer(bytes.data(), size);
    ASSERT_TRUE(goal->FillInChunkBuffer(writer));
    KX_AI_LTG_DazidiGI restored(m_pxAI);
    Tavik_DataReader reader(bytes.data(), size);
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(restored.GetRememberedBehaviour(), KX_AI_BEHAVIOUR_SCR_STAY_PUT);
    ASSERT_NE(restored.GetRememberedMessage(), nullptr);
    EXPECT_EQ(restored.GetRememberedMessage()->m_usID, 0x800D);
    EXPECT_EQ(FirstWord(restored.GetRememberedMessage()), 4242u);
    EXPECT_TRUE(restored.GetIsBeingScripted());
    EXPECT_EQ(restored.GetFlags() & KX_AI_LTG_DazidiGI::FLAG_TOP_UP_ENABLED, 0u);
}

struct BadSaveCase {
    const char* name;
    uint32_t version;
    int32_t remembered;
    uint32_t size;  // declared; the block carries 8 bytes
};

class LivingSaveRefused : public CompanionWorld, public ::testing::WithParamInterface<BadSaveCase> {};

TEST_P(LivingSaveRefused, ANonOrderIdOrAnOversizedMessageFailsTheRead) {
    const BadSaveCase& row = GetParam();
    std::vector<uint8_t> bytes(32);
    Tavik_DataWriter writer(bytes.data(), 32);
    // Six words fill 24 of the 32 bytes, so 8 bytes are left for message data. A declared size of
    // 8 fits exactly; 9 is one more than the block holds and must be refused.
    writer.WriteU32(4);
    writer.WriteU32(row.version);
    writer.WriteS32(row.remembered);
    writer.WriteU32(0);
    writer.WriteU32(0x800A);
    writer.WriteU32(row.size);
    KX_AI_LTG_DodezaGI restored(m_pxAI);
    Tavik_DataReader reader(bytes.data(), 32);
    EXPECT_FALSE(restored.InitialiseFromChunkBuffer(reader));
    // A refused read leaves nothing half restored: neither the message nor the remembered id is
    // set, whichever of the two was at fault.
    EXPECT_EQ(restored.GetRememberedMessage(), nullptr);
    EXPECT_EQ(restored.GetRememberedBehaviour(), KX_AI_BEHAVIOUR_NONE);
}

INSTANTIATE_TEST_SUITE_P(Table, LivingSaveRefused,
                         ::testing::Values(BadSaveCase{"RememberedId14", 0, 14, 8},
                                           BadSaveCase{"RememberedDialogue", 0, 45, 8},
                                           BadSaveCase{"MessageLongerThanTheBlock", 0, 39, 9}),
                         [](const ::testing::TestParamInfo<BadSaveCase>& info) { return std::string(info.param.name); });

TEST_F(CompanionWorld, ALaterKindVersionIsReadForTheFieldsItKnows) {
    std::vector<uint8_t> bytes(32);
    Tavik_DataWriter writer(bytes.data(), 32);
    writer.WriteU32(4);
    // The version is 1, above the 0 used in the refused saves; the words after it keep their
    // places, so the read goes on as usual.
    writer.WriteU32(1);
    writer.WriteS32(KX_AI_BEHAVIOUR_SCR_STAY_PUT);
    writer.WriteU32(KX_AI_LTG_LivingGI::SAVE_BEING_SCRIPTED);
    writer.WriteU32(0x800D);
    writer.WriteU32(8);
    writer.WriteU32(4242);
    KX_AI_LTG_DodezaGI restored(m_pxAI);
    Tavik_DataReader reader(bytes.data(), 32);
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(restored.GetRememberedBehaviour(), KX_AI_BEHAVIOUR_SCR_STAY_PUT);
    ASSERT_NE(restored.GetRememberedMessage(), nullptr);
    EXPECT_EQ(FirstWord(restored.GetRememberedMessage()), 4242u);
    EXPECT_TRUE(restored.GetIsBeingScripted());
}

}  // namespace KX_AI_Companions_test_scope
}  // namespace
