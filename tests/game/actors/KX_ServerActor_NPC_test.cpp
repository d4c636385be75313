/*
 * Checks the server's NPC from its saved record through damage, stagger and static messages to
 * spawning and death. NPCWorld pairs an NPC with a client twin under the same guid; messages go in
 * through Send or TakeDamageByMessage, and the results are read from the NPC's getters and from
 * what the twin kept. Random rules are made predictable by copying a generator before the NPC
 * draws from it. Clock, game type, generators and navigation are static state shared by the tests,
 * so a change to them must not reach the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Render.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_Movement_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_LevelEntityFactory.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Settings.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/engine/entities/Tavik_PhysicalObjectTestSupport.h"
#include "tests/game/actors/NPCStaticMessageSupport.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/NPCRecordWriter.h"

namespace {
namespace KX_ServerActor_NPC_test_scope {

using physical_object_test::Bytes;
using physical_object_test::Encode;

constexpr uint32_t kNPCGuid = 700;
constexpr uint32_t kWitnessGuid = 710;
// The damage rules do not count this guid as a player: the case that takes damage from players
// alone expects its hit to be ignored.
constexpr uint32_t kShooter = 8000;
// The skins that carry an air tank ("rivu", "rivu_sarge", "dovure"), by the ids the data keys them by.
constexpr uint32_t kRivu = KX_NameID::kRivu;
constexpr uint32_t kRivuSarge = KX_NameID::kRivuSarge;
constexpr uint32_t kDovure = KX_NameID::kDovure;
// Hashed from its text at start-up. The ids above are not interchangeable with such hashes: the
// head shot test shows that the hash of "rivu" is not treated as kRivu.
const uint32_t kGrunt = Tavik_GetHashID("rivu_grunt");

// The NPC's client half: keeps every message it is sent.
class NPCTwin : public Tavik_ClientEntity_PhysicalObject {
public:
    // Holds its own copy of the bytes, so it can be read after the sender's buffer is gone.
    struct Heard {
        uint16_t id;
        Bytes data;
    };
    // Does not call the base class, so no message changes the twin; it just records. A message
    // without data is kept with empty bytes.
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr) {
            m_axHeard.push_back({message->m_usID, Bytes(message->m_pData, message->m_pData + message->m_uSize)});
        }
        return true;
    }
    // Returns the messages with this id in the order they came, counted from the twin's creation.
    // Nothing clears the list, so a test that checks twice has to expect the running total.
    std::vector<Heard> Of(uint16_t id) const {
        std::vector<Heard> found;
        for (const Heard& heard : m_axHeard) {
            if (heard.id == id) {
                found.push_back(heard);
            }
        }
        return found;
    }
    std::vector<Heard> m_axHeard;
};

// Reports a failed Read in the calling test, but does not check for bytes left over after the
// payload.
template <class Payload>
Payload Decode(const Bytes& bytes) {
    Payload payload;
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(payload.Read(reader));
    return payload;
}

// By default the shot hits bone 2, part of the upper body, and flies along -z. A new NPC faces +z,
// so that is a hit from the front; tests of the tank's back pass +z instead.
KX_Msg_Damage Damage(uint32_t weapon, float amount, int32_t bone = 2, Tavik_Vector_3 direction = {0.0f, 0.0f, -1.0f}) {
    KX_Msg_Damage damage;
    damage.m_fTotalDamage = amount;
    damage.m_iBoneId = bone;
    damage.m_uAttackerGuid = kShooter;
    damage.m_uWeapon = weapon;
    damage.m_xDirection = direction;
    damage.m_xPosition = Tavik_Vector_3{1.0f, 2.0f, 3.0f};
    return damage;
}

// The low bit of the seeded generator's next value, shifted as the fire rule shifts it.
bool NextFireCoinExplodes() {
    // Draws from a copy, so looking ahead does not use up the value the NPC will draw.
    Tavik_RandomGenerator copy = Tavik_Random::s_xSeededGenerator;
    // A zero bit means the tank bursts. A step of 5 gives 5 >> 1 = 2, low bit 0, a burst; a step
    // of 6 gives 3, low bit 1, plain damage.
    return ((copy.Step() >> 1) & 1u) == 0;
}

class NPCWorld : public physical_object_test::PhysicalObjectWorld {
protected:
    // Game type 0 is the single-player case the tests assume; the one test that needs multiplayer
    // switches to 1 itself. The generators are initialised again so that the draws of earlier
    // tests have no influence.
    void SetUp() override {
        physical_object_test::PhysicalObjectWorld::SetUp();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        Tavik_Random::Initialise();
    }
    // Runs even when an ASSERT ended the test early, so the game type and the players added to the
    // scoring do not reach the next test. The fixture deletes its twin and witness itself, ahead
    // of the base world.
    void TearDown() override {
        DeleteTwin();
        delete m_pxWitness;
        Tavik_StaticMessage_System::s_xHandler.Shutdown();
        KX_MP_Scoring::Shutdown();
        KX_Settings::s_eGameType = m_iSavedGameType;
        physical_object_test::PhysicalObjectWorld::TearDown();
    }

    // Setting NextClientGuid just before the twin is made gives the twin the NPC's guid, so it
    // hears what the NPC sends to its clients. m_pxTwin is overwritten without a delete: call
    // DeleteTwin, and delete the old NPC if it has the same guid, before making another.
    KX_ServerActor_NPC* MakeNPC(uint32_t skin = kGrunt, int32_t charType = 4, uint32_t guid = kNPCGuid) {
        auto* npc = new KX_ServerActor_NPC(guid);
        npc->SetSkin(skin);
        npc->SetCharType(charType);
        Tavik_Entity_System::NextClientGuid = guid;
        m_pxTwin = new NPCTwin();
        return npc;
    }

    // Goes to kNPCGuid through the message route, so an NPC made under another guid does not hear
    // it.
    static void SendDamage(const KX_Msg_Damage& damage) { Send(kNPCGuid, KX_Msg_Damage::kMessageID, Encode(damage)); }

    // Checks on the way that GetChunkBufferSize equals the number of bytes written; a size that is
    // too large leaves the writer short of the end and fails here.
    static Bytes Chunk(KX_ServerActor_NPC& npc) {
        Bytes bytes(npc.GetChunkBufferSize(), 0xEE);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(npc.FillInChunkBuffer(writer));
        EXPECT_EQ(writer.GetPosition(), bytes.size());
        return bytes;
    }

    // Returns the result without expecting success, because some tests feed in records that must
    // fail.
    static bool Read(KX_ServerActor_NPC& npc, const Bytes& bytes) {
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return npc.InitialiseFromChunkBuffer(reader);
    }

    // Covers the twin's whole life, so one entry means that the NPC has reported a single death
    // since MakeNPC.
    std::vector<KX_Msg_Actor_Death> Deaths() const {
        std::vector<KX_Msg_Actor_Death> deaths;
        for (const auto& heard : m_pxTwin->Of(KX_Msg_Actor_Death::kMessageID)) {
            deaths.push_back(Decode<KX_Msg_Actor_Death>(heard.data));
        }
        return deaths;
    }

    // Clears the pointer so that a later DeleteTwin, or the one in TearDown, deletes null and does
    // nothing.
    void DeleteTwin() {
        delete m_pxTwin;
        m_pxTwin = nullptr;
    }

    NPCTwin* m_pxTwin = nullptr;
    npc_test::StaticMessageWitness* m_pxWitness = nullptr;
    int32_t m_iSavedGameType = 0;
};

// ---- Level and save record ----

TEST_F(NPCWorld, RecordRoundTripKeepsEveryField) {
    KX_ServerActor_NPC* npc = MakeNPC(kRivu, 4);
    npc->SetTemplateHash(0x1234);
    npc->SetRagdollFallDirection(Tavik_Vector_3{0.0f, 0.6f, 0.8f});
    npc->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_STICKY_GRENADE_ATTACHED, true);
    npc->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS, true);
    npc->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_RECORD_ONLY, true);
    for (uint32_t slot = 0; slot < 6; ++slot) {
        npc->SetStaticMessage(slot, static_cast<uint16_t>(20 + slot));
    }
    // 0xFFFF stands for no message in a static slot, but here it sits in the middle of the list.
    // It has to be kept as an entry, with the count still 3 and 9 still at index 2.
    const uint16_t triggered[] = {7, 0xFFFF, 9};
    ASSERT_TRUE(npc->SetAITriggeredMessages(triggered, 3));
    const Bytes bytes = Chunk(*npc);

    // Loaded under another guid because the first NPC is still alive and is written again below.
    auto* loaded = new KX_ServerActor_NPC(kNPCGuid + 1);
    ASSERT_TRUE(Read(*loaded, bytes));
    EXPECT_EQ(loaded->GetTemplateHash(), 0x1234u);
    EXPECT_EQ(loaded->GetSkin(), kRivu);
    EXPECT_EQ(loaded->GetRagdollFallDirection().y, 0.6f);
    EXPECT_EQ(loaded->GetRagdollFallDirection().z, 0.8f);
    EXPECT_EQ(loaded->GetNPCFlags(), npc->GetNPCFlags());
    for (uint32_t slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(loaded->GetStaticMessage(slot), 20 + slot) << slot;
    }
    ASSERT_EQ(loaded->GetAITriggeredCount(), 3u);
    EXPECT_EQ(loaded->GetAITriggeredMessage(0), 7);
    EXPECT_EQ(loaded->GetAITriggeredMessage(1), 0xFFFF);
    EXPECT_EQ(loaded->GetAITriggeredMessage(2), 9);
    // Nothing here gave the NPC a weapon, so type 1 is the one a new NPC already carries.
    ASSERT_NE(loaded->GetWeapon(), nullptr);
    EXPECT_EQ(loaded->GetWeapon()->GetType(), 1u);
    // Writing the loaded NPC again must give the same bytes, which also covers saved fields that
    // have no check of their own above.
    EXPECT_EQ(Chunk(*loaded), bytes);

    // A fall direction shorter than the written threshold is not written: 12 bytes shorter, no flag.
    npc->SetRagdollFallDirection(Tavik_Vector_3{0.0005f, 0.0f, 0.0f});
    const Bytes shorter = Chunk(*npc);
    // The missing 12 bytes are the three floats of the direction.
    EXPECT_EQ(shorter.size() + 12, bytes.size());
    auto* reloaded = new KX_ServerActor_NPC(kNPCGuid + 2);
    ASSERT_TRUE(Read(*reloaded, shorter));
    EXPECT_EQ(reloaded->GetRagdollFallDirection().x, 0.0f);
    // Slot 5 was set to 20 + 5. Reading 25 shows that the reader follows the flag and does not
    // take twelve bytes of other fields for the absent vector.
    EXPECT_EQ(reloaded->GetStaticMessage(5), 25);
}

// One stored record and what the NPC must hold after reading it. Where a read stops early, the
// expected values past that point are those of a new NPC.
struct RecordRow {
    const char* name;
    tools::NPCRecord record;
    // When false, the rest of the row is not checked.
    bool readOk;
    uint32_t templateHash;
    std::vector<uint16_t> staticIds;
    std::vector<uint16_t> triggered;
    // Rows that stop before the weapon expect type 1, which a new NPC already has. A read that
    // gets as far as the weapon replaces it: a record without one, or with the unknown type 200,
    // leaves none.
    uint32_t weaponType;  // 0: none
    bool active;
};

// The six static slots of an NPC that has read no ids.
const std::vector<uint16_t> kNoIds = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// With seven stored ids the seventh must be skipped and not just dropped, or the triggered list
// after it would not read as {40}. An unknown weapon type stops the read after the template hash,
// yet the read still counts as successful; so does version 19, which takes over nothing. A
// triggered count of 200 with one id behind it runs off the end and is a failure. For character
// type 27 the stored health decides the active flag: 0 gives inactive.
const RecordRow kRecordRows[] = {
    {"StoredCountSevenKeepsSix",
     {.templateHash = 5, .staticIds = {1, 2, 3, 4, 5, 6, 7}, .aiTriggeredIds = {40}},
     true, 5, {1, 2, 3, 4, 5, 6}, {40}, 0, true},
    {"StoredCountFiveLeavesTheLastNone",
     {.templateHash = 5, .staticIds = {1, 2, 3, 4, 5}, .aiTriggeredIds = {40, 41}},
     true, 5, {1, 2, 3, 4, 5, 0xFFFF}, {40, 41}, 0, true},
    {"RifleWithItsRecord",
     {.templateHash = 6, .weaponType = 1, .weaponRecord = tools::NPCRecordWriter::WeaponRecord(3),
      .staticIds = {9, 9, 9, 9, 9, 9}},
     true, 6, {9, 9, 9, 9, 9, 9}, {}, 1, true},
    {"UnknownWeaponTypeEndsTheRead",
     {.templateHash = 7, .weaponType = 200, .weaponRecord = {0, 0, 0, 1}, .staticIds = {1, 2, 3, 4, 5, 6}},
     true, 7, kNoIds, {}, 0, true},
    {"UnknownWeaponTypeKeepsTheStoredInactiveFlag",
     {.flags = 0, .templateHash = 7, .weaponType = 200, .weaponRecord = {0, 0, 0, 1}},
     true, 7, kNoIds, {}, 0, false},
    {"Version19ReadsNothing", {.version = 19, .templateHash = 8, .staticIds = {1, 2, 3, 4, 5, 6}},
     true, 0, kNoIds, {}, 1, true},
    {"ActorPartOfALaterBuildEndsTheRead",
     {.actor = {.version = 14}, .templateHash = 8, .staticIds = {1, 2, 3, 4, 5, 6}},
     true, 0, kNoIds, {}, 1, true},
    {"InactiveFlag", {.flags = 0}, true, 0, kNoIds, {}, 0, false},
    {"ArmourLoadedDeadStaysInactive",
     {.actor = {.charType = 27, .engine = {.health = 0.0f, .damageableWord = 0x80000000u}}},
     true, 0, kNoIds, {}, 0, false},
    {"ArmourLoadedAliveIsActive", {.actor = {.charType = 27}}, true, 0, kNoIds, {}, 0, true},
    {"TriggeredCountPastTheRecord", {.aiTriggeredIds = {1}, .aiTriggeredCountField = 200},
     false, 0, kNoIds, {}, 0, true},
};

class NPCRecordTable : public NPCWorld, public ::testing::WithParamInterface<RecordRow> {};

TEST_P(NPCRecordTable, Reads) {
    const RecordRow& row = GetParam();
    auto* npc = new KX_ServerActor_NPC(kNPCGuid);
    EXPECT_EQ(Read(*npc, tools::NPCRecordWriter::Record(row.record)), row.readOk);
    if (!row.readOk) {
        // After a failed read nothing is promised about the fields, so the comparison stops here.
        return;
    }
    EXPECT_EQ(npc->GetTemplateHash(), row.templateHash);
    for (uint32_t slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(npc->GetStaticMessage(slot), row.staticIds[slot]) << "slot " << slot;
    }
    // Has to be an ASSERT: the loop below indexes the NPC's list by the length of the expected
    // one.
    ASSERT_EQ(npc->GetAITriggeredCount(), row.triggered.size());
    for (uint32_t index = 0; index < row.triggered.size(); ++index) {
        EXPECT_EQ(npc->GetAITriggeredMessage(index), row.triggered[index]);
    }
    if (row.weaponType == 0) {
        EXPECT_EQ(npc->GetWeapon(), nullptr);
    } else {
        ASSERT_NE(npc->GetWeapon(), nullptr);
        EXPECT_EQ(npc->GetWeapon()->GetType(), row.weaponType);
    }
    EXPECT_EQ(npc->IsActive(), row.active);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, NPCRecordTable, ::testing::ValuesIn(kRecordRows),
                         [](const ::testing::TestParamInfo<RecordRow>& info) { return std::string(info.param.name); });

TEST_F(NPCWorld, RecordCutShortFailsAndTheLevelRecordMakesTheNPC) {
    Bytes bytes = tools::NPCRecordWriter::Record({.templateHash = 3, .staticIds = {1, 2, 3, 4, 5, 6}});
    // Two bytes short is enough: the read must report failure and not settle for the part it got.
    bytes.resize(bytes.size() - 2);
    auto* npc = new KX_ServerActor_NPC(kNPCGuid);
    EXPECT_FALSE(Read(*npc, bytes));

    // The level's entity chunk makes type 0x8001 through the game's factory and reads the whole record.
    entity_test::ServerChunkHook() = [](const Tavik_Chunk_Entity& entity, Tavik_Chunk_Stream& data) {
        return KX_LevelEntityFactory::MakeServerEntity(entity.GetGuid(), entity.GetType(), data);
    };
    // The NPC record is wrapped as the data of a level entity, so guid and type come from the
    // wrapper and the rest from the record.
    const Bytes record = tools::EntityFileWriter::EntityBytes(
        {.guid = 5123, .type = 0x8001,
         .data = tools::NPCRecordWriter::Record({.actor = {.charType = 4, .skin = kRivu}, .templateHash = 3})});
    ASSERT_TRUE(Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size())));
    const KX_ServerActor_NPC* made = KX_ServerActor_NPC::FindEntity(5123);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTemplateHash(), 3u);
    EXPECT_EQ(made->GetSkin(), kRivu);
    EXPECT_EQ(made->GetHealth(), 100.0f);
}

// ---- Damage ----

// Soldiers made from their level records, as the level writer writes the skin, take a shot in the head
// bone of their skeleton at the head multiplier; the same bone on a skin of the default table is none.
TEST_F(NPCWorld, ARivuSoldierFromItsLevelRecordTakesHeadShotsAtTheHeadMultiplier) {
    entity_test::ServerChunkHook() = [](const Tavik_Chunk_Entity& entity, Tavik_Chunk_Stream& data) {
        return KX_LevelEntityFactory::MakeServerEntity(entity.GetGuid(), entity.GetType(), data);
    };
    struct Row {
        const char* name;
        uint32_t skin;
        int32_t bone;
        float multiplier;
    };
    // The last row has the same bone as the first and differs in the skin alone. The hash of the
    // text finds no skeleton of its own, and in the default table bone 23 is not a head, so the
    // factor stays 1.
    const Row rows[] = {
        {"rivu, head bone 23", kRivu, 23, 10.0f},
        {"rivu, head bone 24", kRivu, 24, 10.0f},
        {"rivu_sarge, head bone 24", kRivuSarge, 24, 10.0f},
        {"rivu, upper body", kRivu, 2, 1.0f},
        {"the hash of \"rivu\"'s text, bone 23", Tavik_GetHashID("rivu"), 23, 1.0f},
    };
    // The NPCs of earlier rows are not deleted inside the loop, so each row takes a guid of its
    // own.
    uint32_t guid = 5200;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes record = tools::EntityFileWriter::EntityBytes(
            {.guid = guid, .type = 0x8001,
             .data = tools::NPCRecordWriter::Record({.actor = {.charType = 4, .skin = row.skin}, .templateHash = 3})});
        ASSERT_TRUE(Tavik_Chunk_Entity::Process(record.data(), static_cast<uint32_t>(record.size())));
        KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
        ASSERT_NE(npc, nullptr);
        ASSERT_EQ(npc->GetSkin(), row.skin);
        const float before = npc->GetHealth();
        // The shot is kept small so that the head multiplier does not kill: 2 x 10 = 20 leaves 80
        // of 100 health. With a fatal hit the health lost could no longer show the multiplier.
        Send(guid, KX_Msg_Damage::kMessageID, Encode(Damage(3, 2.0f, row.bone)));
        EXPECT_FLOAT_EQ(before - npc->GetHealth(), 2.0f * row.multiplier);
        ++guid;
    }
}

TEST_F(NPCWorld, DamageRulesThatIgnoreAHit) {
    // Each hit is 10 from full health, so 90 means taken and 100 ignored. Weapon 91 gets through
    // to an inactive NPC where weapon 3 does not, and weapons 27 and 28 are ignored by character
    // type 4 while type 6 takes 27.
    const struct {
        const char* name;
        int32_t charType;
        bool active;
        bool onlyFromPlayers;
        uint32_t weapon;
        float healthAfter;
    } cases[] = {
        {"InactiveIgnoresARifle", 4, false, false, 3, 100.0f},
        {"InactiveTakesTheScriptedSource", 4, false, false, 91, 90.0f},
        {"AllegianceZeroIgnores27", 4, true, false, 27, 100.0f},
        {"AllegianceZeroIgnores28", 4, true, false, 28, 100.0f},
        {"OtherAllegianceTakes27", 6, true, false, 27, 90.0f},
        {"OnlyFromPlayersIgnoresAnNPC", 4, true, true, 3, 100.0f},
        {"ActiveTakesARifle", 4, true, false, 3, 90.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KX_ServerActor_NPC* npc = MakeNPC(kGrunt, c.charType);
        npc->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_ACTIVE, c.active);
        npc->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_DAMAGE_ONLY_FROM_PLAYERS, c.onlyFromPlayers);
        SendDamage(Damage(c.weapon, 10.0f));
        EXPECT_FLOAT_EQ(npc->GetHealth(), c.healthAfter);
        // An ignored hit raises no hit reaction either.
        EXPECT_EQ(npc->CheckAnimFlag(KX_ServerEntity_Actor::ANIM_FLAG_HIT_UPPER_BODY), c.healthAfter < 100.0f);
        // The next row makes its NPC under the same guid, so this one and its twin have to go
        // first.
        delete npc;
        DeleteTwin();
    }
}

TEST_F(NPCWorld, APunctureStartsALeakOfTwoToFourSecondsWithoutDamage) {
    KX_ServerActor_NPC* npc = MakeNPC(kRivu);
    // Copies the generator the leak draws from, so the same value can be worked out beforehand. A
    // step of 0x80000000 shifts to 2^30, and 2^30 / 2^31 = 0.5 gives a leak of 2 + 2 x 0.5 = 3
    // seconds.
    Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
    const float fraction = static_cast<float>(expected.Step() >> 1) / 2147483648.0f;
    SendDamage(Damage(85, 10.0f));
    EXPECT_FLOAT_EQ(npc->GetAirTankLeakTimer(), 2.0f + 2.0f * fraction);
    EXPECT_EQ(npc->GetAirTankIgniter(), kShooter);
    EXPECT_FLOAT_EQ(npc->GetHealth(), 100.0f);
    const auto punctures = m_pxTwin->Of(KX_Msg_NPC_AirTankPunctured::kMessageID);
    ASSERT_EQ(punctures.size(), 1u);
    const auto puncture = Decode<KX_Msg_NPC_AirTankPunctured>(punctures[0].data);
    EXPECT_EQ(puncture.m_xHitPosition.y, 2.0f);
    EXPECT_EQ(puncture.m_xShotDirection.z, -1.0f);
    // A second puncture while leaking is an ordinary hit.
    const float timer = npc->GetAirTankLeakTimer();
    // The same weapon again now costs its full 10 health and leaves the running timer as it was.
    SendDamage(Damage(85, 10.0f));
    EXPECT_FLOAT_EQ(npc->GetAirTankLeakTimer(), timer);
    EXPECT_FLOAT_EQ(npc->GetHealth(), 90.0f);

    // The leak runs out: the tank bursts and kills, credited to the igniter with the air tank.
    Tavik_Timers::s_fGameTime = timer + 0.01f;
    // The clock stands just past the leak time, so this one update carries the timer below zero.
    npc->Update();
    EXPECT_LE(npc->GetHealth(), 0.0f);
    EXPECT_TRUE(npc->HasAirTankBurst());
    const auto deaths = Deaths();
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].m_uWeapon, 85u);
    EXPECT_EQ(deaths[0].m_uKillerGuid, kShooter);
    // Both hits named bone 2, so bone 4 comes from the burst and not from the last shot.
    EXPECT_EQ(deaths[0].m_iBone, 4);
}

TEST_F(NPCWorld, BlastsFromBehindBurstTheTankOfTheTankSkins) {
    const Tavik_Vector_3 fromFront{0.0f, 0.0f, -1.0f};  // against the facing (+z)
    const Tavik_Vector_3 fromBehind{0.0f, 0.0f, 1.0f};
    // The tank bursts from 130 damage upwards and only from behind: 129.9 from behind and 200 from
    // the front do not burst it. The amounts are all above 100 health, so each row ends in death
    // and the weapon in the death message tells which way it happened.
    const struct {
        const char* name;
        uint32_t skin;
        uint32_t weapon;
        float amount;
        Tavik_Vector_3 direction;
        bool bursts;
    } cases[] = {
        {"Grenade200InFrontDamages", kRivu, 0x52, 200.0f, fromFront, false},
        {"Grenade130BehindBursts", kRivu, 0x52, 130.0f, fromBehind, true},
        {"MineBehindBursts", kDovure, 0x50, 130.0f, fromBehind, true},
        {"Grenade129Point9BehindDamages", kRivuSarge, 0x52, 129.9f, fromBehind, false},
        {"OtherSkinNeverBursts", kGrunt, 0x52, 130.0f, fromBehind, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KX_ServerActor_NPC* npc = MakeNPC(c.skin);
        SendDamage(Damage(c.weapon, c.amount, 2, c.direction));
        EXPECT_EQ(npc->HasAirTankBurst(), c.bursts);
        EXPECT_LE(npc->GetHealth(), 0.0f);
        const auto deaths = Deaths();
        ASSERT_EQ(deaths.size(), 1u);
        // A burst replaces the weapon that was used with 85; otherwise the death keeps the blast's
        // own weapon.
        EXPECT_EQ(deaths[0].m_uWeapon, c.bursts ? 85u : c.weapon);
        delete npc;
        DeleteTwin();
    }
}

TEST_F(NPCWorld, AFatalFireHitBurstsTheTankOnOneCoinOnly) {
    // Both outcomes are forced in turn, so the test does not depend on luck.
    for (bool wantBurst : {true, false}) {
        SCOPED_TRACE(wantBurst ? "coin bursts" : "coin damages");
        // Step the seeded generator until its next coin falls the wanted way.
        while (NextFireCoinExplodes() != wantBurst) {
            Tavik_Random::s_xSeededGenerator.Step();
        }
        // Nothing between here and the hit may draw from the seeded generator, or the coin just
        // looked at would already be spent.
        KX_ServerActor_NPC* npc = MakeNPC(kRivu);
        npc->SetFireTimeRemaining(2.0f);
        // 100 is exactly the NPC's full health, so the hit is fatal without the tank and the coin
        // decides just how he dies.
        KX_Msg_Damage fire = Damage(3, 100.0f);
        fire.m_uFlags = KX_Msg_Damage::kFlagBurning;
        SendDamage(fire);
        EXPECT_LE(npc->GetHealth(), 0.0f);
        EXPECT_EQ(npc->HasAirTankBurst(), wantBurst);
        const auto deaths = Deaths();
        ASSERT_EQ(deaths.size(), 1u);
        EXPECT_EQ(deaths[0].m_uWeapon, wantBurst ? 85u : 3u);
        delete npc;
        DeleteTwin();
    }
}

TEST_F(NPCWorld, ALeakingNPCShotDeadBurstsAndIsCreditedToTheIgniter) {
    KX_ServerActor_NPC* npc = MakeNPC(kRivu);
    KX_Msg_Damage puncture = Damage(85, 1.0f);
    // Differs from kShooter, who fires the fatal shot below, so the death message shows which of
    // the two is credited.
    puncture.m_uAttackerGuid = 8123;
    // Called directly and not through a message, so that the test can compare the caller's own
    // copy of the damage afterwards.
    npc->TakeDamageByMessage(&puncture);
    ASSERT_GT(npc->GetAirTankLeakTimer(), 0.0f);

    const KX_Msg_Damage shot = Damage(3, 500.0f, 2);
    const Bytes before = Encode(shot);
    npc->TakeDamageByMessage(&shot);
    // The caller's message is left as it was given.
    EXPECT_EQ(Encode(shot), before);
    EXPECT_TRUE(npc->HasAirTankBurst());
    // The burst also ends the leak; a timer still running would be left on the corpse.
    EXPECT_EQ(npc->GetAirTankLeakTimer(), 0.0f);
    const auto deaths = Deaths();
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].m_uWeapon, 85u);
    EXPECT_EQ(deaths[0].m_uKillerGuid, 8123u);
}

// ---- Stagger ----

TEST_F(NPCWorld, ShotgunStaggersByHitLocation) {
    // Bones of the default skeleton by hit location 0 to 11.
    const int32_t boneOfLocation[] = {6, 5, 2, 1, 8, 13, 10, 15, 17, 18, 20, 21};
    for (int32_t location = 0; location < 12; ++location) {
        SCOPED_TRACE(location);
        // Locations 0, 1, 2, 4, 5, 6 and 7 stagger; 3 and 8 to 11 do not.
        const bool staggers = location <= 7 && location != 3;
        KX_ServerActor_NPC* npc = MakeNPC(kGrunt, 4);
        // Guards the table above: if the skeleton's mapping changes, the failure shows here and
        // not as a wrong stagger.
        ASSERT_EQ(KX_ServerEntity_Actor::ConvertBoneIDToHitLocation(kGrunt, boneOfLocation[location]), location);
        // Enough health that no head multiplier can make the hit fatal and mix a death into the
        // stagger check.
        npc->SetHealth(10000.0f);
        SendDamage(Damage(KX_ServerActor_NPC::kWeaponShotgun, 1.0f, boneOfLocation[location]));
        EXPECT_EQ(npc->GetStaggerTimer(), staggers ? 0.75f : 0.0f);
        EXPECT_EQ(npc->CheckAnimFlag(KX_ServerActor_NPC::kAnimFlagStagger), staggers);
        delete npc;
        DeleteTwin();
    }
    // A GI is never staggered; a rifle never staggers.
    KX_ServerActor_NPC* gi = MakeNPC(kGrunt, 3);
    // Bone 6 is location 0, which staggers character type 4 in the loop above, so the character
    // type alone makes the difference.
    SendDamage(Damage(KX_ServerActor_NPC::kWeaponShotgun, 1.0f, 6));
    EXPECT_EQ(gi->GetStaggerTimer(), 0.0f);
    delete gi;
    DeleteTwin();
    KX_ServerActor_NPC* npc = MakeNPC(kGrunt, 4);
    npc->SetHealth(10000.0f);
    SendDamage(Damage(3, 1.0f, 6));
    EXPECT_EQ(npc->GetStaggerTimer(), 0.0f);

    // A second shotgun hit within the stagger does not restart it.
    SendDamage(Damage(KX_ServerActor_NPC::kWeaponShotgun, 1.0f, 6));
    // The update takes the elapsed quarter second off the timer: 0.75 - 0.25 = 0.5.
    Tavik_Timers::s_fGameTime = 0.25f;
    npc->Update();
    EXPECT_FLOAT_EQ(npc->GetStaggerTimer(), 0.5f);
    SendDamage(Damage(KX_ServerActor_NPC::kWeaponShotgun, 1.0f, 6));
    // A restart would have put it back to 0.75.
    EXPECT_FLOAT_EQ(npc->GetStaggerTimer(), 0.5f);
}

// ---- Messages ----

TEST_F(NPCWorld, ActivationDeactivationDeathAndRespawnFireTheirStaticMessages) {
    m_pxWitness = new npc_test::StaticMessageWitness(kWitnessGuid);
    npc_test::StaticMessageWitness* witness = m_pxWitness;
    // Slot n of the NPC gets block n, and block n makes the witness hear 0x7100 + n, so the list
    // at the end names the slots that fired and their order.
    npc_test::LoadStaticMessageBlocks(kWitnessGuid, {0x7100, 0x7101, 0x7102, 0x7103, 0x7104});
    KX_ServerActor_NPC* npc = MakeNPC(kGrunt, 4);
    for (uint32_t slot = 0; slot < 5; ++slot) {
        npc->SetStaticMessage(slot, static_cast<uint16_t>(slot));
    }
    // Already active: activation sends nothing.
    Send(kNPCGuid, 3);
    // The first message 4 deactivates the NPC and fires slot 1; the second finds it inactive and
    // fires nothing.
    Send(kNPCGuid, 4);
    Send(kNPCGuid, 4);
    EXPECT_FALSE(npc->IsActive());
    Send(kNPCGuid, 3);
    EXPECT_TRUE(npc->IsActive());
    npc->SendSpottedPlayerStaticMessages();
    SendDamage(Damage(3, 500.0f));
    // A respawn request with byte 29 set brings it back inactive.
    KX_Msg_Actor_Respawn respawn;
    respawn.m_xPosition = Tavik_Vector_3{4.0f, 0.0f, 2.0f};
    respawn.m_ucStayInactive = 1;
    Send(kNPCGuid, KX_Msg_Actor_Respawn::kMessageID, Encode(respawn));
    EXPECT_FALSE(npc->IsActive());
    EXPECT_FLOAT_EQ(npc->GetHealth(), 100.0f);
    // In order: deactivated, activated, player spotted, killed, respawned. The repeated activation
    // and deactivation appear nowhere.
    EXPECT_EQ(witness->m_ausHeard, (std::vector<uint16_t>{0x7101, 0x7100, 0x7103, 0x7102, 0x7104}));

    // A request cut short is a respawn in place, which leaves it active.
    SendDamage(Damage(91, 500.0f));
    // 29 bytes end just before byte 29, so the stay-inactive choice is absent. The NPC was
    // inactive when weapon 91 killed it, and the respawn in place makes it active.
    Send(kNPCGuid, KX_Msg_Actor_Respawn::kMessageID, Bytes(29, 0));
    EXPECT_TRUE(npc->IsActive());
    EXPECT_FLOAT_EQ(npc->GetHealth(), 100.0f);

    // A request whose place is not a number is refused: the NPC stays dead where it lies.
    SendDamage(Damage(91, 500.0f));
    const Tavik_Vector_3 lying = npc->GetPosition();
    const bool active = npc->IsActive();
    // One bad component is enough, though z is a proper number. m_ucStayInactive is still 1 from
    // above, so the unchanged active flag shows that nothing of the request was applied.
    respawn.m_xPosition = Tavik_Vector_3{std::nanf(""), 0.0f, 2.0f};
    Send(kNPCGuid, KX_Msg_Actor_Respawn::kMessageID, Encode(respawn));
    EXPECT_EQ(npc->GetPosition(), lying);
    EXPECT_EQ(npc->IsActive(), active);
    // 500 damage on 100 health ends at exactly 0, not at -400.
    EXPECT_FLOAT_EQ(npc->GetHealth(), 0.0f);
}

TEST_F(NPCWorld, ACorpsesTankBurstsOnceWhateverAsks) {
    KX_ServerActor_NPC* npc = MakeNPC(kRivu);
    KX_Msg_NPC_AirTankExplosion ask;
    ask.m_xPosition = Tavik_Vector_3{1.0f, 1.0f, 1.0f};
    ask.m_uIgniterGuid = kShooter;
    // A living NPC's tank is not burst this way, and a short ask is none.
    Send(kNPCGuid, KX_Msg_NPC_AirTankExplosion::kMessageID, Encode(ask));
    // An ordinary fatal shot: the tank was not leaking, so it is still whole on the corpse.
    SendDamage(Damage(3, 500.0f));
    Send(kNPCGuid, KX_Msg_NPC_AirTankExplosion::kMessageID, Bytes(12, 0));
    EXPECT_TRUE(m_pxTwin->Of(KX_Msg_NPC_AirTankExplosion::kMessageID).empty());
    // Two machines shoot the corpse: one burst.
    Send(kNPCGuid, KX_Msg_NPC_AirTankExplosion::kMessageID, Encode(ask));
    // The burst is remembered on the server, so the second request is not relayed.
    Send(kNPCGuid, KX_Msg_NPC_AirTankExplosion::kMessageID, Encode(ask));
    const auto relayed = m_pxTwin->Of(KX_Msg_NPC_AirTankExplosion::kMessageID);
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(Decode<KX_Msg_NPC_AirTankExplosion>(relayed[0].data).m_uIgniterGuid, kShooter);
    // A respawned soldier has a whole tank again.
    npc->Respawn(nullptr, nullptr);
    EXPECT_FALSE(npc->HasAirTankBurst());
    SendDamage(Damage(3, 500.0f));
    Send(kNPCGuid, KX_Msg_NPC_AirTankExplosion::kMessageID, Encode(ask));
    // The twin's list runs on: one burst from the first death and one from this.
    EXPECT_EQ(m_pxTwin->Of(KX_Msg_NPC_AirTankExplosion::kMessageID).size(), 2u);
}

TEST_F(NPCWorld, TheUpdateCarriesKillMoveBits) {
    KX_ServerActor_NPC* npc = MakeNPC(kGrunt, 4);
    // In single-player this animation flag is what sets the kill-move bit 0x0800 in the update.
    npc->SetAnimFlag(21);
    npc->MakeClientUpdateMessage();
    auto updates = m_pxTwin->Of(KX_Message_Actor_ClientUpdate::kMessageID);
    ASSERT_EQ(updates.size(), 1u);
    auto update = Decode<KX_Message_Actor_ClientUpdate>(updates[0].data);
    // The mask covers the four kill-move bits, and just the highest may be set.
    EXPECT_EQ(update.m_usFlags & 0x0F00, 0x0800);
    EXPECT_TRUE(update.m_xAnimFlags.CheckFlag(21));
    // Sent requests are cleared.
    EXPECT_FALSE(npc->CheckAnimFlag(21));

    // Multiplayer: one bit per score index.
    KX_Settings::s_eGameType = 1;
    for (uint32_t id = 1000; id < 1004; ++id) {
        ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(id, u"p", nullptr), nullptr);
    }
    npc->MakeClientUpdateMessage();
    updates = m_pxTwin->Of(KX_Message_Actor_ClientUpdate::kMessageID);
    ASSERT_EQ(updates.size(), 2u);
    update = Decode<KX_Message_Actor_ClientUpdate>(updates[1].data);
    // Flag 21 was cleared by the first update, so these bits come from the four scored players:
    // indices 0 to 3 fill the whole mask.
    EXPECT_EQ(update.m_usFlags & 0x0F00, 0x0F00);
}

}  // namespace KX_ServerActor_NPC_test_scope
}  // namespace

namespace {
namespace KX_ServerActor_NPC_test_scope {

// ---- Spawning by template ----

TEST_F(NPCWorld, SpawnedFromATemplateAndDestroyedByMessage) {
    // Room for a single template, filled in by hand below in place of a loaded file.
    ASSERT_TRUE(KX_AI_NPCTemplate_System::AllocateSpace(1));
    KX_AI_NPCTemplate& npcTemplate = KX_AI_NPCTemplate_System::s_pxTemplates[0];
    // Eight bytes are the seven letters and the terminating zero.
    std::memcpy(npcTemplate.m_aucRecord, "Spawned", 8);
    // Skin, character type, texture, salvage, health and weapon, big-endian at their offsets.
    const uint8_t fields[] = {0x00, 0x33, 0xAF, 0xC3, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 12, 0x42, 0x48, 0, 0};
    // Five fields of four bytes cover offsets 36 to 55; the weapon lies apart at 80 and is written
    // separately.
    std::memcpy(npcTemplate.m_aucRecord + 36, fields, sizeof(fields));
    const uint8_t rifle[] = {0, 0, 0, 1};
    std::memcpy(npcTemplate.m_aucRecord + 80, rifle, sizeof(rifle));
    // The name was written straight into the record, so its hash has to be worked out again before
    // the template can be looked up by name.
    KX_AI_NPCTemplate_System::RecreateTemplateHashValues();

    // An unknown name makes no NPC and gives 999, the guid for no entity; DestroyNPC refuses the
    // same value below.
    EXPECT_EQ(KX_Entity_System::SpawnNPC("Nobody", Tavik_Vector_3{}, nullptr, Tavik_Matrix_3x3()), 999u);
    const uint32_t guid = KX_Entity_System::SpawnNPC("Spawned", Tavik_Vector_3{1.0f, 0.0f, 2.0f}, nullptr,
                                                     Tavik_Matrix_3x3());
    KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->GetSkin(), kRivu);
    EXPECT_EQ(npc->GetCharType(), 4);
    EXPECT_EQ(npc->GetTextureHash(), 9u);
    EXPECT_EQ(npc->GetSalvage(), 12u);
    EXPECT_EQ(npc->GetHealth(), 50.0f);
    EXPECT_EQ(npc->GetRespawnHealth(), 50.0f);
    EXPECT_EQ(npc->GetPosition().z, 2.0f);
    EXPECT_EQ(npc->GetSpawnPosition(), (Tavik_Vector_3{1.0f, 0.0f, 2.0f})) << "kept where it was spawned";
    EXPECT_EQ(npc->GetTemplateHash(), Tavik_GetHashID("Spawned"));
    ASSERT_NE(npc->GetAISystem(), nullptr);
    EXPECT_EQ(npc->GetAISystem()->GetTeamGuid(), 999u);
    // The AI measures how hurt the NPC is against the template's 50, not a default 100.
    npc->SetHealth(25.0f);
    // The fraction is worked out in the tactical system's update, so it has to run after the
    // health changes: 25 / 50 = 0.5, where a base of 100 would give 0.25.
    npc->GetAISystem()->GetTacticalSystem().Update();
    EXPECT_FLOAT_EQ(npc->GetAISystem()->GetTacticalSystem().GetHealthFraction(), 0.5f);

    EXPECT_FALSE(KX_Entity_System::DestroyNPC(999));
    EXPECT_TRUE(KX_Entity_System::DestroyNPC(guid));
    // npc is still read here, so DestroyNPC marks the NPC and does not free it at once. A marked
    // NPC is no longer accepted, which is why the second call returns false.
    EXPECT_TRUE(npc->IsDestroyed());
    EXPECT_FALSE(KX_Entity_System::DestroyNPC(guid));
    // The templates are static, so they are released here for the tests that follow.
    KX_AI_NPCTemplate_System::Shutdown();
}

// ---- Deaths that warn the others ----

TEST_F(NPCWorld, AMicroMineKillMarksTheWaypointsAroundTheBodyDangerous) {
    // Two waypoints by the body, one well away.
    tools::NavigationGraph graph;
    // The body will lie at (4, 0, 2): the first waypoint is right there, the second about 0.7 away
    // and the third 10 away.
    graph.waypoints = {ai_test::At(4.0f, 0.0f, 2.0f, 0.5f), ai_test::At(4.5f, 0.0f, 2.5f, 0.5f),
                       ai_test::At(14.0f, 0.0f, 2.0f, 0.5f)};
    tools::NavigationWriter::Connect(graph, 0, 1);
    tools::NavigationWriter::Connect(graph, 1, 2);
    ai_test::LoadGraph(graph);
    KX_AI_Movement_System::ResetDangerousWaypoints();

    // The rifle comes first because the marks are not cleared between rows; after a mine kill its
    // row would still find one area.
    const struct {
        const char* name;
        uint32_t weapon;
        int32_t areas;
    } rows[] = {{"a rifle kill warns nobody", 3, 0}, {"a micro-mine kill marks the place", 80, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KX_ServerActor_NPC* const npc = MakeNPC(kRivu);
        npc->SetPosition(Tavik_Vector_3{4.0f, 0.0f, 2.0f});
        const KX_Msg_Damage blast = Damage(row.weapon, 500.0f);
        npc->TakeDamageByMessage(&blast);
        ASSERT_EQ(Deaths().size(), 1u);
        EXPECT_EQ(KX_AI_Location_System::GetNumActiveDangerousAreas(), row.areas);
        EXPECT_EQ(KX_AI_Movement_System::GetIsDangerousWaypoint(0), row.areas == 1);
        EXPECT_EQ(KX_AI_Movement_System::GetIsDangerousWaypoint(1), row.areas == 1);
        // It is linked to waypoint 1, so a link to a marked waypoint must not be enough; the
        // distance decides.
        EXPECT_FALSE(KX_AI_Movement_System::GetIsDangerousWaypoint(2));
        delete npc;
        DeleteTwin();
    }
    // Areas, marks and the loaded graph are static and would otherwise steer the AI in later
    // tests.
    KX_AI_Location_System::Shutdown();
    KX_AI_Movement_System::ResetDangerousWaypoints();
    Tavik_AI_Navigation_System::Reset();
}

}  // namespace KX_ServerActor_NPC_test_scope
}  // namespace
