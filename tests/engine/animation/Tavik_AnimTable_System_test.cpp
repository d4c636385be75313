/*
 * Feeds animation tables to the ATBL chunk readers and checks which entries, state counts and
 * refusals come out. A record is written into a chunk, LoadOne runs its reader, and the result is
 * looked up by hash in the handler that Tavik_AnimTable_System shares between loads. Chunks of one
 * case therefore build on each other, and a reset between cases empties that registry. The last
 * test drives a handler of its own, with no chunks involved.
 */
#include "engine/animation/Tavik_AnimTable_System.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/animation/Tavik_Chunk_AnimationTable.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "tests/engine/animation/SkeletalChunkTestSupport.h"

namespace {
namespace Tavik_AnimTable_System_test_scope {

using tools::AnimationTableRecord;
using tools::ChunkWriter;
using tools::ExportedAnimationTableRecord;
using tools::SkeletalChunkWriter;

constexpr uint32_t kTable = 0x1234;
constexpr uint32_t kSource = 0x5678;
// GetEntry's answer for a cell that does not exist: row or column past the edge, or a state
// without a grid. A cell that exists but was never set reads 0 instead.
constexpr uint32_t kOutside = Tavik_AnimTable::OUTSIDE_ENTRY;

// Test state hashes name their own state number (the game's names are not needed here).
int32_t StateFromHash(uint32_t hash) { return hash == 0xBAD ? -1 : static_cast<int32_t>(hash); }

// Lets the cases pick a state by number: with StateFromHash hooked in, stateHash 2 is state 2, and
// 0xBAD gives the -1 of an unknown name.
class AnimTableTest : public SkeletalChunkTest {
protected:
    void SetUp() override {
        SkeletalChunkTest::SetUp();
        hooks_->pfnProject_ConvertHashToAnimState = &StateFromHash;
    }

    bool Table(const AnimationTableRecord& record) {
        // Capturing the record by reference is sound because Chunk calls the lambda before it
        // returns.
        return LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::AnimationTable(w, record); }));
    }
    bool Exported(const ExportedAnimationTableRecord& record) {
        return LoadOne(Chunk([&](ChunkWriter& w) { SkeletalChunkWriter::ExportedAnimationTable(w, record); }));
    }
    static const Tavik_AnimTable* Find(uint32_t hash) { return Tavik_AnimTable_System::s_xHandler.GetDataByHash(hash); }

    Tavik_ProjectHooksOverride<Tavik_AnimTable_System::ProjectHooks> hooks_{Tavik_AnimTable_System::s_xProjectHooks};
};

// Runs without the fixture, so StateFromHash is not put in place here. The project hook answers -1
// for an unknown hash, while the engine's wrapper turns that into 0, so its callers cannot tell an
// unknown name from state 0.
TEST(AnimTableHookTest, TheGamesStateNamesAndUnknownOnes) {
    EXPECT_EQ(Tavik_AnimTable_System::Project_ConvertHashToAnimState(0x0001BD4Du), 5);
    EXPECT_EQ(Tavik_AnimTable_System::Project_ConvertHashToAnimState(0x6E658A01u), 1);
    EXPECT_EQ(Tavik_AnimTable_System::Project_ConvertHashToAnimState(0x4E3D1EBDu), 0);
    EXPECT_EQ(Tavik_AnimTable_System::Project_ConvertHashToAnimState(0x12345u), -1);
    EXPECT_EQ(Tavik_AnimTable_System::ConvertHashToAnimState(0x12345u), 0u) << "unknown counts as state 0";
    EXPECT_EQ(Tavik_AnimTable_System::ConvertHashToAnimState(0x280C7206u), 4u);
}

TEST_F(AnimTableTest, TableChunkEdgeCases) {
    struct Case {
        const char* name;
        std::vector<AnimationTableRecord> chunks;
        std::vector<bool> processed;
        // Expected entries of the table afterwards: state, row, column, value.
        std::vector<std::array<uint32_t, 4>> entries;
        // The expected m_uNumStates is the highest filled state plus one, not the number of filled
        // states: filling only state 3 gives 4.
        uint32_t states;
    };
    // Entries run row by row, at index row * columns + column. In state2, row 1, column 0 is index
    // 2, which holds 7.
    const AnimationTableRecord state0{.tableHash = kTable, .rows = 2, .columns = 2, .stateHash = 0, .entries = {1, 2, 3, 4}};
    const AnimationTableRecord state2{.tableHash = kTable, .rows = 2, .columns = 2, .stateHash = 2, .entries = {5, 6, 7, 8}};
    // An entry of 48 is never stored and leaves what the cell had, so {0, 5} followed by {6, 48}
    // ends as {6, 5}. That refill is accepted because the first cell was 0; a state whose first
    // cell is nonzero is refused. A copy works alike: source {1, 2, 3, 4} under {48, 20, 48, 48}
    // becomes {1, 20, 3, 4}. In the oversized case 0x10000 * 0x10000 is 2^32, which is 0 in 32
    // bits.
    const Case cases[] = {
        {"one state", {state0}, {true}, {{0, 0, 0, 1}, {0, 1, 1, 4}, {0, 2, 0, kOutside}, {1, 0, 0, kOutside}}, 1},
        {"two states fill both; the first again is ignored",
         {state0, state2, {.tableHash = kTable, .rows = 2, .columns = 2, .stateHash = 0, .entries = {9, 9, 9, 9}}},
         {true, true, false},
         {{0, 0, 0, 1}, {2, 1, 0, 7}, {1, 0, 0, kOutside}},
         3},
        {"entries of 48 leave the state without a grid",
         {{.tableHash = kTable, .rows = 2, .columns = 2, .stateHash = 1, .entries = {48, 48, 48, 48}}},
         {true},
         {{1, 0, 0, kOutside}},
         0},
        {"an unknown state name is state 0",
         {{.tableHash = kTable, .rows = 1, .columns = 1, .stateHash = 0xBAD, .entries = {11}}}, {true}, {{0, 0, 0, 11}}, 1},
        {"state 9 reads its entries and stores none",
         {{.tableHash = kTable, .rows = 1, .columns = 1, .stateHash = 9, .entries = {11}}}, {true}, {{0, 0, 0, kOutside}},
         0},
        {"a header alone changes nothing", {{.tableHash = kTable, .rows = 2, .columns = 2, .headerOnly = true}}, {true},
         {}, 0},
        {"missing entries are skipped",
         {{.tableHash = kTable, .rows = 2, .columns = 2, .stateHash = 3, .entries = {1, 2}}},
         {true},
         {{3, 0, 1, 2}, {3, 1, 0, 0}},
         4},
        {"a state whose first entry is zero may be filled again",
         {{.tableHash = kTable, .rows = 1, .columns = 2, .stateHash = 0, .entries = {0, 5}},
          {.tableHash = kTable, .rows = 1, .columns = 2, .stateHash = 0, .entries = {6, 48}}},
         {true, true},
         {{0, 0, 0, 6}, {0, 0, 1, 5}},
         1},
        {"a copy starts from the source's state and the chunk's entries follow",
         {{.tableHash = kSource, .rows = 2, .columns = 2, .stateHash = 1, .entries = {1, 2, 3, 4}},
          {.tableHash = kTable, .rows = 2, .columns = 2, .copyFrom = kSource, .stateHash = 1, .entries = {48, 20, 48, 48}}},
         {true, true},
         {{1, 0, 0, 1}, {1, 0, 1, 20}, {1, 1, 1, 4}},
         2},
        {"a copy from a table not loaded still reads the chunk's entries",
         {{.tableHash = kTable, .rows = 1, .columns = 1, .copyFrom = kSource, .stateHash = 0, .entries = {7}}},
         {true},
         {{0, 0, 0, 7}},
         1},
        {"a copy into a smaller table is refused",
         {{.tableHash = kSource, .rows = 2, .columns = 2, .stateHash = 0, .entries = {1, 2, 3, 4}},
          {.tableHash = kTable, .rows = 1, .columns = 2, .copyFrom = kSource, .stateHash = 0, .entries = {7, 7}}},
         {true, false},
         {{0, 0, 0, kOutside}},
         0},
        {"a table too large to be one is refused",
         {{.tableHash = kTable, .rows = 0x10000, .columns = 0x10000, .stateHash = 0, .entries = {1}}}, {false}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No reset happens between the chunks of a case, since the refill and copy cases need the
        // tables left by the chunks before.
        for (size_t chunk = 0; chunk < c.chunks.size(); ++chunk) {
            EXPECT_EQ(Table(c.chunks[chunk]), c.processed[chunk]) << "chunk " << chunk;
        }
        const Tavik_AnimTable* table = Find(kTable);
        // With no entries and no states expected, both a missing table and a registered empty one
        // pass. A case that lists entries needs the table to exist, even if they all read
        // kOutside.
        if (c.entries.empty() && c.states == 0) {
            if (table != nullptr) {
                EXPECT_EQ(table->m_uNumStates, 0u);
            }
        } else {
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->m_uNumStates, c.states);
            for (const auto& [state, row, column, value] : c.entries) {
                EXPECT_EQ(table->GetEntry(state, row, column), value) << state << "," << row << "," << column;
            }
        }
        // Every case uses kTable again, so a table left over would change the next case's result.
        Tavik_Animation_System::Reset();
    }
}

TEST_F(AnimTableTest, ExportedTableEdgeCases) {
    struct Case {
        const char* name;
        ExportedAnimationTableRecord record;
        bool processed;
        // Kept apart from processed because a table with a zero dimension is registered although
        // its reader returns false.
        bool registered;
        uint32_t states;
        std::vector<std::array<uint32_t, 4>> entries;
    };
    std::vector<uint32_t> threeStates;
    // Numbers the cells 1 to 12, so a cell's value is state * 4 + row * 2 + column + 1; state 2,
    // row 1, column 1 gives 12.
    for (uint32_t entry = 1; entry <= 3 * 2 * 2; ++entry) threeStates.push_back(entry);
    std::vector<uint32_t> tenStates(10, 9);
    tenStates[0] = 1;
    // Sizes are checked before a table is registered: 4 * 100 * 100 asks for 40000 entries where
    // three are present, and 0x10000 * 0x10000 * 0x10 is 2^36, whose low 32 bits are 0.
    const Case cases[] = {
        {"three states", {kTable, 3, 2, 2, threeStates}, true, true, 3,
         {{0, 0, 0, 1}, {0, 1, 1, 4}, {1, 0, 0, 5}, {2, 1, 1, 12}, {3, 0, 0, kOutside}}},
        {"states past the eighth are read and dropped", {kTable, 10, 1, 1, tenStates}, true, true, 8,
         {{0, 0, 0, 1}, {7, 0, 0, 9}, {8, 0, 0, kOutside}}},
        {"no states: registered, not processed", {kTable, 0, 4, 4, {}}, false, true, 0, {}},
        {"no columns: registered, not processed", {kTable, 2, 4, 0, {}}, false, true, 0, {}},
        {"entries beyond the bytes", {kTable, 4, 100, 100, {1, 2, 3}}, false, false, 0, {}},
        {"a product past 32 bits", {kTable, 0x10000, 0x10000, 0x10, {1}}, false, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Exported(c.record), c.processed);
        const Tavik_AnimTable* table = Find(kTable);
        ASSERT_EQ(table != nullptr, c.registered);
        if (table != nullptr) {
            EXPECT_EQ(table->m_uNumStates, c.states);
            for (const auto& [state, row, column, value] : c.entries) {
                EXPECT_EQ(table->GetEntry(state, row, column), value) << state << "," << row << "," << column;
            }
        }
        Tavik_Animation_System::Reset();
    }

    // A table of that hash already there stays as it was.
    ASSERT_TRUE(Exported({kTable, 1, 1, 1, {5}}));
    // An exported chunk carries the whole table, so a known hash refuses it outright, whereas the
    // per-state chunks above may add further states to a table already there.
    EXPECT_FALSE(Exported({kTable, 1, 1, 1, {6}}));
    EXPECT_EQ(Find(kTable)->GetEntry(0, 0, 0), 5u);
}

TEST(AnimTableRecordTest, ReadsOutsideTheTableAndRegistrySizes) {
    Tavik_AnimTable_Handler handler;
    Tavik_AnimTable* table = handler.AddNewTable(7, 2, 3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(handler.AddNewTable(7, 2, 3), nullptr) << "one table per hash";
    EXPECT_EQ(table->GetEntry(0, 0, 0), kOutside) << "no grid yet";
    // The first write to a state creates its grid and raises the count to 5. The grid's other
    // cells read 0, while states 0 to 3 still have none.
    EXPECT_TRUE(table->SetEntry(4, 1, 2, 99));
    EXPECT_EQ(table->m_uNumStates, 5u);
    EXPECT_EQ(table->GetEntry(4, 1, 2), 99u);
    EXPECT_EQ(table->GetEntry(4, 0, 0), 0u);
    EXPECT_EQ(table->GetEntry(4, 2, 0), kOutside);
    EXPECT_EQ(table->GetEntry(4, 0, 3), kOutside);
    EXPECT_EQ(table->GetEntry(3, 0, 0), kOutside) << "a state below the count without a grid";
    EXPECT_FALSE(table->SetEntry(8, 0, 0, 1)) << "only states 0 to 7";
    EXPECT_FALSE(table->SetEntry(4, 2, 0, 1));
    // The product is 0x100010000; cut to 32 bits it would pass for a modest 0x10000 cells.
    EXPECT_EQ(handler.AddNewTable(8, 0x10001, 0x10000), nullptr);
    handler.ReleaseAll();
    EXPECT_EQ(handler.GetDataByHash(7), nullptr);
}

}  // namespace Tavik_AnimTable_System_test_scope
}  // namespace
