// The NPC spawner: its record (the current layout, old data behind a physical-object record, unknown
// versions, counts bounded by the bytes left, the template name's end), which NPC comes back on a
// trigger and where, the multiplayer minimum, and scripted orders relayed to the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "game/ai/KX_ServerEntity_NPCSpawner.h"
#include "game/core/KX_MP_Scoring.h"
#include "tests/game/entities/LevelLogicTestSupport.h"
#include "tools/lib/LevelLogicRecordWriter.h"

namespace {
namespace KX_ServerEntity_NPCSpawner_test_scope {

using namespace level_logic_test;
using tools::LevelLogicRecordWriter;

// Tests that need two spawners at once load the second as the next GUID, 6801, so the NPCs' GUIDs,
// which run from 650 to 702, stay clear of both.
constexpr uint32_t kSpawnerGuid = 6800;
constexpr uint16_t kType = 0x8023;
// A skin whose bodies become ragdolls, and one whose do not.
constexpr uint32_t kRagdollSkin = 0x0033AFC3;
constexpr uint32_t kPlainSkin = 0x12345678;
// Turned a quarter about y.
const std::array<float, 9> kQuarterTurn = {0, 0, 1, 0, 1, 0, -1, 0, 0};

// Scoring is shut down after every test in this fixture, including those that never initialise it,
// so players added by the multiplayer test can't carry over into a later one. It goes before the
// level world it was used in.
class Spawner : public LevelWorld {
protected:
    void TearDown() override {
        KX_MP_Scoring::Shutdown();
        LevelWorld::TearDown();
    }
    // Gives null when the record is refused, which the count tests rely on; the other tests assert
    // on the result before using it.
    static KX_ServerEntity_NPCSpawner* MakeSpawner(const tools::SpawnerRecord& record) {
        return Load<KX_ServerEntity_NPCSpawner>(kSpawnerGuid, kType, LevelLogicRecordWriter::Spawner(record));
    }
    // The NPC stands at x = 100, far from the spawner positions used here, so a respawn position
    // can't match by accident. Dead means zero health and is set apart from the active flag, so
    // the two can be combined freely.
    static ListeningNPC* NPC(uint32_t guid, bool active, bool alive, uint32_t skin = kPlainSkin) {
        ListeningNPC* const npc = MakeNPC(guid, {100, 0, 0});
        npc->SetSkin(skin);
        npc->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_ACTIVE, active);
        npc->SetHealth(alive ? 100.0f : 0.0f);
        return npc;
    }
};

// ---- Records ----

TEST_F(Spawner, TheCurrentRecordIsReadWholeAndWrittenBackTheSame) {
    const tools::SpawnerRecord record{.orientation = kQuarterTurn,
                                      .position = {1, 2, 3},
                                      .guidWords = {11, 12, 13},
                                      .npcs = {700, 999, 701},
                                      .minimumPlayers = 3,
                                      .templateName = "rivu_grunt",
                                      .shortWords = {1, 2, 3, 4, 5, 6},
                                      .shortList = {7, 8}};
    KX_ServerEntity_NPCSpawner* const spawner = MakeSpawner(record);
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->GetClassification(), kType);
    EXPECT_EQ(spawner->GetPosition(), (Tavik_Vector_3{1, 2, 3}));
    ASSERT_EQ(spawner->GetNPCCount(), 3u);
    // The third entry is still 701, so the 999 before it keeps its slot in the list and isn't
    // squeezed out while reading.
    EXPECT_EQ(spawner->GetNPCList()[2], 701u);
    EXPECT_EQ(spawner->GetMinimumPlayers(), 3u);
    EXPECT_EQ(std::string(spawner->GetTemplateName()), "rivu_grunt");
    EXPECT_EQ(spawner->GetShortWords()[5], 6u);
    ASSERT_EQ(spawner->GetShortListCount(), 2);
    EXPECT_EQ(spawner->GetShortList()[1], 8u);
    // Three listed NPCs take 12 bytes and two short-list entries 8, on top of 136 that don't
    // depend on either list: 156 in all.
    EXPECT_EQ(spawner->GetChunkBufferSize(), 136u + 12u + 8u);
    // Filled with 0xEE so that a byte the spawner counts in its size but never writes shows up as
    // a difference in the comparison below.
    Bytes written(spawner->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(spawner->FillInChunkBuffer(writer));
    EXPECT_EQ(written, LevelLogicRecordWriter::Spawner(record));
}

TEST_F(Spawner, ExtraShortWordsAreReadAndDropped) {
    // Eight words for six slots: 7 and 8 have to be consumed though nothing keeps them. A reader
    // that stopped after the sixth would stand on 7 when it came to the short list, and the 9
    // would not be found.
    KX_ServerEntity_NPCSpawner* const spawner = MakeSpawner({.shortWords = {1, 2, 3, 4, 5, 6, 7, 8}, .shortList = {9}});
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->GetShortWords()[5], 6u);
    ASSERT_EQ(spawner->GetShortListCount(), 1);
    EXPECT_EQ(spawner->GetShortList()[0], 9u) << "read after the dropped words";
}

TEST_F(Spawner, OldDataTakesThePhysicalObjectsPlaceThenItsOwnFields) {
    tools::PhysicalObjectPart object;
    object.position = {4, 5, 6};
    // A quarter turn about y as a quaternion, x y z w. Its matrix has 2 * 0.7071 * 0.7071 = 1 in
    // row 0, column 2, the element checked on the second spawner.
    object.rotation = {0.0f, 0.70710677f, 0.0f, 0.70710677f};
    KX_ServerEntity_NPCSpawner* const spawner =
        MakeSpawner({.oldObject = object, .position = {1, 2, 3}, .npcs = {700}});
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->GetPosition(), (Tavik_Vector_3{1, 2, 3})) << "the spawner's own fields overwrite the object's";
    EXPECT_EQ(spawner->GetNPCCount(), 1u);

    // The object's part comes ahead of the version, so it has already been applied when 10004
    // turns out to be unknown. The load still succeeds, with the spawner's own fields left unread
    // and the list empty.
    KX_ServerEntity_NPCSpawner* const oldOnly =
        Load<KX_ServerEntity_NPCSpawner>(kSpawnerGuid + 1, kType, LevelLogicRecordWriter::Spawner({.oldObject = object, .version = 10004}));
    ASSERT_NE(oldOnly, nullptr);
    EXPECT_EQ(oldOnly->GetPosition(), (Tavik_Vector_3{4, 5, 6})) << "an unknown version keeps the object's place";
    EXPECT_NEAR(oldOnly->GetOrientation().m[0][2], 1.0f, 1e-5f);
    EXPECT_EQ(oldOnly->GetNPCCount(), 0u);
}

TEST_F(Spawner, CountsBeyondTheRecordAreRefusedBeforeAnythingIsAllocated) {
    // 0x40000000 GUIDs of four bytes make 2^32 bytes, which wraps to 0 in 32 bits, so a check on
    // the multiplied size would let it through. The last case is the narrow one: a count of 2 with
    // a single entry behind it.
    for (const tools::SpawnerRecord& record :
         {tools::SpawnerRecord{.npcs = {700}, .npcCountField = 0x40000000},
          tools::SpawnerRecord{.npcs = {700}, .shortWordCountField = 0xFFFFFFFF},
          tools::SpawnerRecord{.shortList = {1}, .shortListCountField = 2}}) {
        EXPECT_EQ(MakeSpawner(record), nullptr);
    }
}

TEST_F(Spawner, ATemplateNameWithoutItsEndWithinItsBytesIsNotTaken) {
    // Thirty-two characters leave no room for a terminating zero. Only the name is given up; the
    // record itself still loads.
    KX_ServerEntity_NPCSpawner* const spawner = MakeSpawner({.templateName = std::string(32, 'x')});
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(std::string(spawner->GetTemplateName()), "") << "no template 0 here: the default stays empty";
}

// ---- Spawning ----

struct OrderCase {
    // Also becomes the test's name through the generator below, so it must be unique and hold no
    // spaces or punctuation.
    const char* label;
    // Each NPC on the list: active, alive, ragdoll skin.
    struct Entry {
        bool active;
        bool alive;
        bool ragdoll;
    };
    std::vector<Entry> entries;
    // Counts within entries. The record's own list has one more GUID in front, so entry 0 is
    // second there.
    int respawned;  // index in the list, -1 for none
};

// GoogleTest finds this by argument lookup; without it a failing row would be printed as raw
// bytes.
void PrintTo(const OrderCase& row, std::ostream* out) { *out << row.label; }

// Rank beats place in the list: in InactiveBeforeDead entry 1 wins over a dead ragdoll at 0, and
// in RagdollDeadBeforePlainDead entry 2 wins over a plain body at 1. Within one rank the earlier
// entry wins, as FirstInactive and PlainDeadWithoutRagdoll show.
const OrderCase kOrder[] = {
    {"EmptyList", {}, -1},
    {"FirstInactive", {{false, true, false}, {false, true, false}}, 0},
    {"InactiveBeforeDead", {{true, false, true}, {false, true, false}}, 1},
    {"RagdollDeadBeforePlainDead", {{true, true, false}, {true, false, false}, {true, false, true}}, 2},
    {"PlainDeadWithoutRagdoll", {{true, true, false}, {true, false, false}, {true, false, false}}, 1},
    {"AllAliveAndActive", {{true, true, true}, {true, true, false}}, -1},
};

// Only the parameter interface is added, because Spawner already brings the test base class and
// TestWithParam would bring a second one.
class SpawnOrder : public Spawner, public testing::WithParamInterface<OrderCase> {};

TEST_P(SpawnOrder, InactiveFirstThenRagdollDeadThenDead) {
    const OrderCase& row = GetParam();
    std::vector<uint32_t> guids;
    std::vector<ListeningNPC*> npcs;
    for (size_t index = 0; index < row.entries.size(); ++index) {
        const OrderCase::Entry& entry = row.entries[index];
        npcs.push_back(NPC(700 + static_cast<uint32_t>(index), entry.active, entry.alive, entry.ragdoll ? kRagdollSkin : kPlainSkin));
        guids.push_back(700 + static_cast<uint32_t>(index));
    }
    // A GUID that names nothing is passed over.
    guids.insert(guids.begin(), 650);
    KX_ServerEntity_NPCSpawner* const spawner = MakeSpawner({.orientation = kQuarterTurn, .position = {1, 2, 3}, .npcs = guids});
    ASSERT_NE(spawner, nullptr);
    PhysicalObjectWorld::Send(kSpawnerGuid, 5);
    // Every NPC is checked, not just the expected one, so a trigger that brought back two would
    // fail.
    for (size_t index = 0; index < npcs.size(); ++index) {
        EXPECT_EQ(npcs[index]->m_iRespawns, static_cast<int>(index) == row.respawned ? 1 : 0) << index;
    }
    // A row with -1 has no NPC to look at, and the cast below would turn it into a huge index.
    if (row.respawned >= 0) {
        const ListeningNPC& npc = *npcs[static_cast<size_t>(row.respawned)];
        EXPECT_EQ(npc.m_xRespawnPosition, (Tavik_Vector_3{1, 2, 3}));
        // The spawner's matrix reaches the NPC as Euler angles: a quarter turn about y is pi / 2,
        // about 1.5708, with no pitch.
        EXPECT_NEAR(npc.m_xRespawnAngles.y, 1.5707964f, 1e-6f);
        EXPECT_EQ(npc.m_xRespawnAngles.x, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Spawner, SpawnOrder, testing::ValuesIn(kOrder),
                         [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.label); });

// Both NPCs are alive, so this holds only if the first respawn stops 700 from counting as
// inactive. Otherwise 700 would be taken again and the counts would be 2 and 0.
TEST_F(Spawner, ASecondTriggerBringsTheSecondInactiveNPC) {
    ListeningNPC* const first = NPC(700, false, true);
    ListeningNPC* const second = NPC(701, false, true);
    ASSERT_NE(MakeSpawner({.npcs = {700, 701}}), nullptr);
    PhysicalObjectWorld::Send(kSpawnerGuid, 5);
    PhysicalObjectWorld::Send(kSpawnerGuid, 5);
    EXPECT_EQ(first->m_iRespawns, 1);
    EXPECT_EQ(second->m_iRespawns, 1);
}

TEST_F(Spawner, AMultiplayerGameShortOfTheMinimumSpawnsNothing) {
    ListeningNPC* const npc = NPC(700, false, true);
    ASSERT_NE(MakeSpawner({.npcs = {700}, .minimumPlayers = 3}), nullptr);
    KX_MP_Scoring::Initialise();
    // Two players against a minimum of three, one short.
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(1000, u"a", nullptr), nullptr);
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(1001, u"b", nullptr), nullptr);
    KX_Settings::s_eGameType = 1;
    PhysicalObjectWorld::Send(kSpawnerGuid, 5);
    // An expectation rather than an assertion, so that a failure still runs on to the line that
    // sets the game type back to 0.
    EXPECT_EQ(npc->m_iRespawns, 0);
    KX_Settings::s_eGameType = 0;
    // The same NPC is still there to be brought back, so the refused trigger used nothing up.
    PhysicalObjectWorld::Send(kSpawnerGuid, 5);
    EXPECT_EQ(npc->m_iRespawns, 1) << "a story game ignores the minimum";
}

TEST_F(Spawner, ScriptedOrdersReachEveryListedNPCThatExists) {
    ListeningNPC* const first = NPC(700, true, true);
    ListeningNPC* const second = NPC(701, true, false);
    ListeningNPC* const unlisted = NPC(702, true, true);
    // The missing 650 stands between the two real NPCs: relaying must go on past it for 701 to
    // hear anything. 701 is dead and is still expected to get every order.
    ASSERT_NE(MakeSpawner({.npcs = {700, 650, 701}}), nullptr);
    for (const uint16_t order : {0x8006, 0x800A, 0x800F, 0x8012, 0x8013}) {
        PhysicalObjectWorld::Send(kSpawnerGuid, order, {1, 2, 3, 4});
    }
    for (ListeningNPC* npc : {first, second}) {
        ASSERT_EQ(npc->m_axHeard.size(), 5u);
        // The second order sent is the second heard, so arrival order is kept, and its four data
        // bytes come through unchanged.
        EXPECT_EQ(npc->m_axHeard[1].id, 0x800A);
        EXPECT_EQ(npc->m_axHeard[1].data, (Bytes{1, 2, 3, 4}));
    }
    EXPECT_TRUE(unlisted->m_axHeard.empty());
    // Handled even when nobody on the list exists.
    KX_ServerEntity_NPCSpawner* const empty =
        Load<KX_ServerEntity_NPCSpawner>(kSpawnerGuid + 1, kType, LevelLogicRecordWriter::Spawner({.npcs = {650}}));
    ASSERT_NE(empty, nullptr);
    // Handed straight to the spawner so that the return value can be checked. The first ID works
    // out as 0x800A, one of the orders relayed above.
    Tavik_Message message;
    message.m_usID = 0x8010 - 6;
    EXPECT_TRUE(empty->HandleMessage(&message));
    // 0x8010 lies between the relayed 0x800F and 0x8012 and is still turned down, so the orders
    // can't be tested for as one unbroken range.
    message.m_usID = 0x8010;
    EXPECT_FALSE(empty->HandleMessage(&message)) << "not a scripted order";
}

}  // namespace KX_ServerEntity_NPCSpawner_test_scope
}  // namespace
