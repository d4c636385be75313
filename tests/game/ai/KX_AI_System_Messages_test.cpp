/*
 * Feeds messages to an NPC's AI and checks what each one changes: settings, allegiances, zones,
 * scripted orders, weapon bursts and the folding of turrets. A payload struct is written out by
 * Bytes, wrapped by OwnedMessage and given to HandleMessage, mostly through the fixture's Handle.
 * Most messages take effect inside that call, but a scripted order is kept as the one pending
 * message until the next Update, so the order tests need both calls. The template has to exist
 * before a settings message can restore ranges from it. Hooks and engine systems reached through
 * statics are put back by the test that changes them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/ai/KX_Msg_AI.h"
#include "game/core/KX_Msg_Damage.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace {
namespace KX_AI_System_Messages_test_scope {

using ai_test::AIWorld;
using ai_test::Log;

constexpr uint32_t kGuid = 5101;
constexpr uint32_t kTemplateHash = 0x1234;

// A message as the router would hand it over: data of the given bytes, owned by the pool message.
struct OwnedMessage {
    // The message is created with room for the payload and a null pointer, and the bytes are then
    // copied in one by one. With no data the size is 0 and the loop does nothing, which suits
    // messages that are only an ID.
    explicit OwnedMessage(uint16_t id, const std::vector<uint8_t>& data = {}) {
        m_pxMessage = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            m_pxMessage->m_pData[index] = data[index];
        }
    }
    // The message lives exactly as long as this wrapper, so a test that keeps the wrapper in a
    // local variable can hand the same message in more than once.
    ~OwnedMessage() { Tavik_Network::DestroyMessage(m_pxMessage); }
    Tavik_Message* m_pxMessage;
};

template <class Payload>
std::vector<uint8_t> Bytes(const Payload& payload, uint32_t size) {
    // The caller gives the wire size, and the result has that length whatever Write fills in.
    // Bytes that Write leaves alone stay 0.
    std::vector<uint8_t> bytes(size, 0);
    Tavik_DataWriter writer(bytes.data(), size);
    payload.Write(writer);
    return bytes;
}

// Builds a full settings payload of 16 bytes. The short-payload test cuts one byte off this
// result, so the size here has to stay the exact length the AI accepts.
std::vector<uint8_t> Settings(uint32_t flags, uint32_t mode, uint32_t damageFlags) {
    KX_Msg_AI_Settings settings;
    settings.m_uFlags = flags;
    settings.m_uShootToMissMode = mode;
    settings.m_uDamageFlags = damageFlags;
    return Bytes(settings, 16);
}

class AIMessages : public AIWorld {
protected:
    // Registers one template and then gives the NPC the same name hash, which is how the AI finds
    // its ranges again. The values come back in the settings table: sight 30 as the square 900,
    // and hearing 45 as the factor 3.
    void SetUp() override {
        AIWorld::SetUp();
        ASSERT_TRUE(KX_AI_NPCTemplate_System::AllocateSpace(1));
        KX_AI_NPCTemplate& npcTemplate = KX_AI_NPCTemplate_System::s_pxTemplates[0];
        npcTemplate.SetNameHash(kTemplateHash);
        npcTemplate.SetSightRange(30.0f);
        npcTemplate.SetHearingRange(45.0f);
        m_pxNPC = MakeNPC(kGuid);
        m_pxNPC->SetTemplateHash(kTemplateHash);
        m_pxAI = m_pxNPC->GetAISystem();
    }
    // Takes things down in the reverse order of SetUp: the templates first, then the world they
    // were added to.
    void TearDown() override {
        KX_AI_NPCTemplate_System::Shutdown();
        AIWorld::TearDown();
    }
    void Handle(uint16_t id, const std::vector<uint8_t>& data = {}) {
        OwnedMessage message(id, data);
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after a Handle call still run.
        ASSERT_NE(message.m_pxMessage, nullptr);
        m_pxAI->HandleMessage(message.m_pxMessage);
    }
    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
};

// One table row: the three fields of the message, followed by the state expected after it. Since
// every row begins from the same state, an expected value equal to the starting one means that the
// message must leave it alone.
struct SettingsCase {
    const char* name;
    uint32_t flags;
    uint32_t mode;
    uint32_t damageFlags;
    bool paused;
    uint32_t shootToMiss;
    float sightRangeSq;
    float hearingFactor;
    uint32_t knowledgeFlags;
    bool damageOnlyFromPlayers;
};

class AISettingsMessage : public AIMessages, public ::testing::WithParamInterface<SettingsCase> {};

// Before each case: paused, shoot-to-miss 7, sight 5 (squared 25), hearing 2, both threat filters
// on, damage only from players.
TEST_P(AISettingsMessage, AppliesItsFlagsAndMode) {
    const SettingsCase& row = GetParam();
    m_pxAI->SetPaused(true);
    // No row sends 7 as its mode, so finding 7 afterwards proves that the mode was not stored.
    m_pxAI->GetTacticalSystem().SetShootToMissMode(7);
    m_pxAI->GetKnowledgeSystem().SetSightRangeSq(25.0f);
    m_pxAI->GetKnowledgeSystem().SetHearingFactor(2.0f);
    // Only the two threat filters: the NPC's character type also gave it the drone filter.
    m_pxAI->GetKnowledgeSystem().SetKnowledgeFlag(~0u, false);
    m_pxAI->GetKnowledgeSystem().SetKnowledgeFlag(3, true);
    m_pxNPC->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS, true);
    Handle(KX_Msg_AI_Settings::kMessageID, Settings(row.flags, row.mode, row.damageFlags));
    EXPECT_EQ(m_pxAI->IsPaused(), row.paused);
    EXPECT_EQ(m_pxAI->GetTacticalSystem().GetShootToMissMode(), row.shootToMiss);
    EXPECT_EQ(m_pxAI->GetKnowledgeSystem().GetSightRangeSq(), row.sightRangeSq);
    EXPECT_EQ(m_pxAI->GetKnowledgeSystem().GetHearingFactor(), row.hearingFactor);
    EXPECT_EQ(m_pxAI->GetKnowledgeSystem().GetKnowledgeFlags(), row.knowledgeFlags);
    EXPECT_EQ((m_pxNPC->GetNPCFlags() & KX_ServerActor_NPC::NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS) != 0,
              row.damageOnlyFromPlayers);
}

// Flags are combined in hex. 0x30 is 0x10 (blind) with 0x20 (restore sight), and blind wins with
// 0. 0x340 is 0x40 (deaf) with 0x100 and 0x200, the two threat filters, giving knowledge flags 3.
// A filter whose bit is absent is cleared, so 0x280 leaves only 2. Mode 3 keeps the stored 7,
// while 0 and 1 are written. In the damage flags, 2 lifts the players-only rule, 3 keeps it
// because bit 1 wins, and 0 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, AISettingsMessage,
    ::testing::Values(
        SettingsCase{"Mode3KeepsAndAbsentFiltersClear", 0x0, 3, 0, true, 7, 25.0f, 2.0f, 0, true},
        SettingsCase{"PauseWinsOverUnpause", 0x3, 3, 0, true, 7, 25.0f, 2.0f, 0, true},
        SettingsCase{"UnpauseAndStoreMode", 0x2, 0, 0, false, 0, 25.0f, 2.0f, 0, true},
        SettingsCase{"BlindWinsOverRestore", 0x30, 3, 0, true, 7, 0.0f, 2.0f, 0, true},
        SettingsCase{"RestoreSightFromTemplate", 0x20, 3, 0, true, 7, 900.0f, 2.0f, 0, true},
        SettingsCase{"DeafAndFiltersSet", 0x340, 1, 0, true, 1, 25.0f, 0.0f, 3, true},
        SettingsCase{"RestoreHearingNoNPCThreats", 0x280, 3, 0, true, 7, 25.0f, 3.0f, 2, true},
        SettingsCase{"DamageFromAnyone", 0x100, 3, 2, true, 7, 25.0f, 2.0f, 1, false},
        SettingsCase{"DamageOnlyFromPlayersWins", 0x0, 3, 3, true, 7, 25.0f, 2.0f, 0, true}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// Each payload is one byte short of its full size: 15 of 16 for settings, 11 of 12 for zones and
// allegiance. The starting values are chosen so that reading a short message anyway would show,
// for example as a pause from flag 0x1 or as guard zone 77 overwritten by 0.
TEST_F(AIMessages, ShortPayloadsChangeNothing) {
    m_pxAI->SetPaused(false);
    m_pxAI->GetTacticalSystem().SetAllegianceLevel(2, 0);
    m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 77;
    std::vector<uint8_t> settings = Settings(0x1, 0, 0);
    settings.resize(15);
    Handle(KX_Msg_AI_Settings::kMessageID, settings);
    Handle(KX_Msg_AI_ZoneAssignment::kMessageID, std::vector<uint8_t>(11, 0));
    Handle(KX_Msg_AI_Allegiance::kMessageID, {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0});
    EXPECT_FALSE(m_pxAI->IsPaused());
    EXPECT_EQ(m_pxAI->GetGuardParameters().m_uGuardZoneGuid, 77u);
    EXPECT_EQ(m_pxAI->GetTacticalSystem().GetAllegianceLevelOfGroup(2), 0);
}

TEST_F(AIMessages, AllegianceWritesOnlyTheSixGroups) {
    // Every group hostile first: the NPC's character type made some of them friendly.
    for (uint32_t group = 0; group < KX_AI_Tactical_System::kNumAllegianceGroups; ++group) {
        m_pxAI->GetTacticalSystem().SetAllegianceLevel(group, 0);
    }
    KX_Msg_AI_Allegiance allegiance;
    allegiance.m_uGroup = 5;
    allegiance.m_uLevel = 1;
    Handle(KX_Msg_AI_Allegiance::kMessageID, Bytes(allegiance, 12));
    EXPECT_EQ(m_pxAI->GetTacticalSystem().GetAllegianceLevelOfGroup(5), 1);
    // Group 5 is the last valid one and 6 is one past the end. The level in the struct is still 1,
    // so a write for group 6 that landed on a lower group would turn one of the zeros below into
    // 1.
    allegiance.m_uGroup = 6;
    Handle(KX_Msg_AI_Allegiance::kMessageID, Bytes(allegiance, 12));
    for (uint32_t group = 0; group < 5; ++group) {
        EXPECT_EQ(m_pxAI->GetTacticalSystem().GetAllegianceLevelOfGroup(group), 0) << group;
    }
}

// 999 in a zone field means no new zone. The guard zone therefore stays 12, while the combat zone
// in the same message is still taken as 31, so each field is judged by itself.
TEST_F(AIMessages, ZoneAssignmentKeepsAZoneGiven999) {
    KX_Msg_AI_ZoneAssignment zones;
    zones.m_uCombatZoneGuid = 31;
    zones.m_uGuardZoneGuid = 999;
    m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 12;
    Handle(KX_Msg_AI_ZoneAssignment::kMessageID, Bytes(zones, 12));
    EXPECT_EQ(m_pxAI->GetGuardParameters().m_uCombatZoneGuid, 31u);
    EXPECT_EQ(m_pxAI->GetGuardParameters().m_uGuardZoneGuid, 12u);
}

TEST_F(AIMessages, ASecondOrderReplacesTheFirstAndIsCarriedOutAtTheNextUpdate) {
    PushGoal(*m_pxAI, "goal");
    Handle(0x800A);
    Handle(0x800F);
    // Handle has already destroyed the message it made, so what the AI keeps as pending must
    // outlive the message passed to HandleMessage.
    ASSERT_NE(m_pxAI->GetPendingScriptedMessage(), nullptr);
    EXPECT_EQ(m_pxAI->GetPendingScriptedMessage()->m_usID, 0x800F);
    // With all four timers far from due, no regular goal update adds to the log, and the only
    // entry comes from the order. The log prints IDs in decimal: 0x800F is 32783 and 0x801B is
    // 32795. Nothing appears for 0x800A, because the second order took its place.
    m_pxAI->SetTimers(100.0f, 100.0f, 100.0f, 100.0f);
    m_pxAI->Update(false);
    EXPECT_EQ(Log(), (std::vector<std::string>{"goal implement 44 from 32783"}));
    EXPECT_EQ(m_pxAI->GetPendingScriptedMessage(), nullptr);
    Handle(0x801B);
    m_pxAI->Update(false);
    EXPECT_EQ(Log().back(), "goal implement 45 from 32795");
}

// Death is checked both when an order arrives and when it is carried out. 0x800B comes after death
// and cannot replace the pending 0x8013, which the next Update still turns into a restart. The
// exception holds only for a restart that was already pending: the same 0x8013 sent to the dead
// NPC is not stored.
TEST_F(AIMessages, ADeadNPCIgnoresOrdersButAPendingRestartStillRestarts) {
    PushGoal(*m_pxAI, "goal");
    Handle(0x8013);
    m_pxNPC->SetHealth(0.0f);
    Handle(0x800B);
    EXPECT_EQ(m_pxAI->GetPendingScriptedMessage()->m_usID, 0x8013);
    m_pxAI->SetTimers(100.0f, 100.0f, 100.0f, 100.0f);
    m_pxAI->Update(false);
    EXPECT_EQ(Log(), (std::vector<std::string>{"goal restart, slots empty"}));

    Handle(0x8013);
    EXPECT_EQ(m_pxAI->GetPendingScriptedMessage(), nullptr);
}

// Unlike the restart above, 0x800C is not carried out after death. The update must still clear it,
// or the dead NPC would go on holding the order.
TEST_F(AIMessages, APendingOrderForADeadNPCIsDroppedUnheeded) {
    PushGoal(*m_pxAI, "goal");
    Handle(0x800C);
    m_pxNPC->SetHealth(0.0f);
    m_pxAI->Update(false);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(m_pxAI->GetPendingScriptedMessage(), nullptr);
}

TEST_F(AIMessages, EmplacementRestOnlyWhileAlive) {
    Handle(KX_AI_System::kMessageEmplacementRest);
    EXPECT_EQ(m_pxAI->GetTacticalSystem().GetEmplacementCooldown(), 10.0f);
    // The cooldown is put back to 0 so that a second write of 10 would be seen. Health below zero
    // counts as dead here just as exactly 0 does in the order tests.
    m_pxAI->GetTacticalSystem().SetEmplacementCooldown(0.0f);
    m_pxNPC->SetHealth(-1.0f);
    Handle(KX_AI_System::kMessageEmplacementRest);
    EXPECT_EQ(m_pxAI->GetTacticalSystem().GetEmplacementCooldown(), 0.0f);
}

// The damage goes to the AI of the NPC that was hit, yet the effect is looked for in the
// attacker's weapon manager. The stranger is built with false as its last argument and so has no
// team. Its hit and a team mate's hit one byte too short must both leave the counts at 0 before
// the complete message raises the mate's to 1.
TEST_F(AIMessages, ATeamMatesHitAbortsItsBurstAndAStrangersDoesNot) {
    constexpr uint32_t kMate = kGuid + 1;
    constexpr uint32_t kStranger = kGuid + 2;
    KX_ServerActor_NPC* const mate = MakeNPC(kMate);
    KX_ServerActor_NPC* const stranger = MakeNPC(kStranger, 4, {}, false);
    KX_Msg_Damage damage;
    damage.m_uAttackerGuid = kStranger;
    Handle(KX_Msg_Damage::kMessageID, Bytes(damage, KX_Msg_Damage::kDataSize));
    damage.m_uAttackerGuid = kMate;
    std::vector<uint8_t> shortHit = Bytes(damage, KX_Msg_Damage::kDataSize);
    shortHit.resize(KX_Msg_Damage::kDataSize - 1);
    Handle(KX_Msg_Damage::kMessageID, shortHit);
    EXPECT_EQ(mate->GetAISystem()->GetWeaponManager().GetAbortCount(), 0u);
    Handle(KX_Msg_Damage::kMessageID, Bytes(damage, KX_Msg_Damage::kDataSize));
    EXPECT_EQ(mate->GetAISystem()->GetWeaponManager().GetAbortCount(), 1u);
    EXPECT_EQ(stranger->GetAISystem()->GetWeaponManager().GetAbortCount(), 0u);
}

// Pausing puts the fold requests straight into the NPC's animation flags, while unpausing leaves
// its unfold request among the AI's current requests, so the two halves look in different places.
// The leftover fold request must be gone by then, or the turret would be asked to do both.
TEST_F(AIMessages, PausingATurretFoldsItAndUnpausingUnfoldsIt) {
    KX_ServerActor_NPC* const turret = MakeNPC(kGuid + 1, KX_AI_System::kCharTypeRifleTurret);
    KX_AI_System* const ai = turret->GetAISystem();
    OwnedMessage pause(KX_AI_System::kMessagePause);
    ai->HandleMessage(pause.m_pxMessage);
    EXPECT_TRUE(ai->IsPaused());
    EXPECT_TRUE(turret->GetAnimFlags().CheckFlag(KX_AI_System::ANIM_REQUEST_FOLD));
    EXPECT_TRUE(turret->GetAnimFlags().CheckFlag(KX_AI_System::ANIM_REQUEST_FOLDED));
    OwnedMessage unpause(KX_AI_System::kMessageUnpause);
    ai->HandleMessage(unpause.m_pxMessage);
    EXPECT_FALSE(ai->IsPaused());
    EXPECT_TRUE(ai->GetCurrentAnimRequests().CheckFlag(KX_AI_System::ANIM_REQUEST_UNFOLD));
    EXPECT_FALSE(ai->GetCurrentAnimRequests().CheckFlag(KX_AI_System::ANIM_REQUEST_FOLD));
    // Other NPCs just toggle.
    Handle(KX_AI_System::kMessageTogglePause);
    EXPECT_TRUE(m_pxAI->IsPaused());
    Handle(KX_AI_System::kMessageTogglePause);
    EXPECT_FALSE(m_pxAI->IsPaused());
}

// The delivery hook is a plain function pointer and cannot carry a test's own list, so the
// refusals are kept in a static. It outlives a test, which is why the test clears it first.
std::vector<uint32_t>& Refusals() {
    static std::vector<uint32_t> refusals;
    return refusals;
}

// Stands in for delivery to all players. It notes who sent each refusal to unfold and checks that
// it was sent reliably; other messages are accepted without being recorded.
bool RecordRefusal(Tavik_Message* message) {
    if (message->m_usID == KX_AI_System::kMessageCannotUnfold) {
        Refusals().push_back(message->m_uSource);
        EXPECT_NE(message->m_uFlags & Tavik_Message::kFlagReliable, 0u);
    }
    return true;
}

TEST_F(AIMessages, APausedTurretUnfoldsOnlyWhereItsStandingBoxFits) {
    Refusals().clear();
    // The delivery hooks are shared by the whole process, so the old set is saved here and written
    // back after the last message has been handled.
    const Tavik_Network_EntityDelivery saved = Tavik_Network::s_xEntityDelivery;
    Tavik_Network::s_xEntityDelivery.m_pfnDeliverToAllPlayers = &RecordRefusal;
    Tavik_Dynamics_System::Initialise();
    KX_ServerActor_NPC* const turret = MakeNPC(kGuid + 1, KX_AI_System::kCharTypeRifleTurret);
    // Puts the turret by hand into the state of a folded one: the crouched box, body flag 0x100
    // (the flag a fold request sets) and a paused AI. Each of the three must be undone when it
    // stands up.
    turret->SetBBIndex(KX_BoundingBox_System::kSmallCrouched);
    turret->GetDynamicObject()->AddFlags(0x100);
    KX_AI_System* const ai = turret->GetAISystem();
    ai->SetPaused(true);

    // A crate fills the space the standing box needs.
    const Tavik_Collision_Box crate(-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f);
    Tavik_Dynamic_Object* blocker = nullptr;
    Tavik_Dynamics_System::AllocateDynamicsBlock(blocker, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    ASSERT_NE(blocker, nullptr);
    blocker->SetCollisionObject(&crate);
    blocker->SetPosition(Tavik_Vector_3(0.0f, -0.5f, 0.0f));
    // One toggle message serves both attempts. The refused one leaves the AI paused, so the second
    // toggle asks to unpause again and not to pause.
    OwnedMessage toggle(KX_AI_System::kMessageTogglePause);
    ai->HandleMessage(toggle.m_pxMessage);
    EXPECT_TRUE(ai->IsPaused());
    EXPECT_EQ(Refusals(), (std::vector<uint32_t>{kGuid + 1}));
    EXPECT_EQ(turret->GetBBIndex(), KX_BoundingBox_System::kSmallCrouched);

    // In the open it stands up.
    blocker->SetPosition(Tavik_Vector_3(50.0f, -0.5f, 0.0f));
    // The folded request is set beforehand so that its absence at the end shows that unfolding
    // removed it.
    turret->GetAnimFlags().AddFlag(KX_AI_System::ANIM_REQUEST_FOLDED);
    ai->HandleMessage(toggle.m_pxMessage);
    Tavik_Dynamics_System::Shutdown();
    Tavik_Network::s_xEntityDelivery = saved;
    EXPECT_FALSE(ai->IsPaused());
    EXPECT_EQ(Refusals().size(), 1u);
    EXPECT_EQ(turret->GetBBIndex(), KX_BoundingBox_System::kSmallStanding);
    EXPECT_FALSE(turret->GetDynamicObject()->HasFlags(0x100));
    EXPECT_FALSE(turret->GetAnimFlags().CheckFlag(KX_AI_System::ANIM_REQUEST_FOLDED));
    EXPECT_TRUE(turret->GetAnimFlags().CheckFlag(KX_AI_System::ANIM_REQUEST_UNFOLD));
}

// A single message does both steps: it sets 0x100 on the body, which the unfolding test above
// expects to be cleared again, and it pauses the AI.
TEST_F(AIMessages, AFoldRequestMarksTheBodyAndFoldsAnUnpausedTurret) {
    KX_ServerActor_NPC* const turret = MakeNPC(kGuid + 1, KX_AI_System::kCharTypeRifleTurret);
    OwnedMessage fold(KX_AI_System::kMessageFoldRequest);
    turret->GetAISystem()->HandleMessage(fold.m_pxMessage);
    EXPECT_TRUE(turret->GetDynamicObject()->HasFlags(0x100));
    EXPECT_TRUE(turret->GetAISystem()->IsPaused());
}

TEST_F(AIMessages, TheNPCHandsItsAIOnlyItsMessages) {
    OwnedMessage pause(KX_AI_System::kMessagePause);
    // Goes in through the NPC's own HandleMessage, where the other tests call the AI directly, so
    // the pause can only have come about by being passed on.
    m_pxNPC->HandleMessage(pause.m_pxMessage);
    EXPECT_TRUE(m_pxAI->IsPaused());
}

}  // namespace KX_AI_System_Messages_test_scope
}  // namespace
