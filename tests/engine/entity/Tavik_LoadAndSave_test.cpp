/*
 * Checks the quick save at byte level: first the fixed-capacity block that holds it, then what a
 * save writes, then what a restore accepts. Expected and damaged streams are built with
 * ChunkWriter, and a restore needs the 8-byte magic in front of them, which the block's
 * Clear(true) supplies. SaveToBuffer and LoadFromBuffer are static and reach the engine's global
 * state, so the effects test resets the particle system itself.
 */
#include "engine/entity/Tavik_LoadAndSave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Tavik_Vector_3.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "tools/lib/ChunkWriter.h"

namespace {
namespace Tavik_LoadAndSave_test_scope {

using tools::ChunkWriter;

// ---- Save blocks ----------------------------------------------------------------------------------------

TEST(SaveBlock, ReservationsNeverPassTheCapacity) {
    // The magic takes 8 of the 32 bytes on construction, leaving 24: a request for 25 is refused
    // and one for 24 fills the block.
    Tavik_StaticSaveBlock block(32);
    EXPECT_TRUE(block.HasMagic());
    EXPECT_EQ(block.GetBytesUsed(), 8);
    EXPECT_EQ(block.GetAccessPointer(-1), nullptr);
    EXPECT_EQ(block.GetAccessPointer(25), nullptr);
    EXPECT_EQ(block.GetBytesUsed(), 8) << "a refused reservation takes nothing";
    EXPECT_NE(block.GetAccessPointer(24), nullptr) << "exactly the free bytes";
    EXPECT_EQ(block.GetBytesFree(), 0);
    EXPECT_EQ(block.GetAccessPointer(1), nullptr);
    EXPECT_TRUE(block.AddData(nullptr, 0));
    EXPECT_FALSE(block.AddTavikTerminator());

    // Without the magic the used count restarts at 0, so the four bytes added below land at the
    // very start of GetData(). The refused negative length must not shift them.
    block.Clear(false);
    EXPECT_EQ(block.GetBytesUsed(), 0);
    EXPECT_FALSE(block.HasMagic());
    const uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_FALSE(block.AddData(bytes, -4));
    EXPECT_TRUE(block.AddData(bytes, 4));
    EXPECT_EQ(std::memcmp(block.GetData(), bytes, 4), 0);
    block.Clear(true);
    EXPECT_TRUE(block.HasMagic());
}

// ---- Quick save ------------------------------------------------------------------------------------------

TEST(LevelQuickSave, AnEmptyLevelSavesTheMusicStateAndTheTerminator) {
    Tavik_StaticSaveBlock block(1024);
    ASSERT_TRUE(Tavik_LoadAndSave::SaveToBuffer(block));
    ChunkWriter expected;
    expected.Bytes("Tavik   ", 8);
    // The music's state: version 0, no state, no track, no zones.
    expected.Begin("MMUG", 0, 0).S32(0).S32(-1).S32(-1).S32(0).End();
    expected.Terminator();
    // Sizes are asserted first because the comparison reads expected.Size() bytes; a shorter save
    // would otherwise be compared beyond its used part.
    ASSERT_EQ(static_cast<size_t>(block.GetBytesUsed()), expected.Size());
    EXPECT_EQ(std::memcmp(block.GetData(), expected.Data().data(), expected.Size()), 0);
    EXPECT_TRUE(Tavik_LoadAndSave::LoadFromBuffer(block, true));
}

class QuickSaveCapacity : public testing::TestWithParam<int32_t> {};

TEST_P(QuickSaveCapacity, ABlockTooSmallFailsTheSave) {
    // 24 ends right after the music chunk's header, 39 is one byte short of its end at 40, and 55
    // is one byte short of the terminator's end.
    Tavik_StaticSaveBlock block(GetParam());
    EXPECT_FALSE(Tavik_LoadAndSave::SaveToBuffer(block));
    EXPECT_FALSE(Tavik_LoadAndSave::LoadFromBuffer(block, false)) << "what was written is no usable save";
}

// Magic 8, music chunk 16 + 16, terminator 16: 56 bytes make a save.
INSTANTIATE_TEST_SUITE_P(Capacities, QuickSaveCapacity, testing::Values(8, 20, 24, 30, 39, 55),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

TEST(LevelQuickSave, FiftySixBytesAreEnough) {
    Tavik_StaticSaveBlock block(56);
    EXPECT_TRUE(Tavik_LoadAndSave::SaveToBuffer(block));
}

// ---- Restore --------------------------------------------------------------------------------------------

// A block holding the magic and the given chunk stream.
void Fill(Tavik_StaticSaveBlock& block, const ChunkWriter& chunks) {
    // Clear(true) writes the magic, so the chunks start at offset 8. A failed assertion here
    // leaves only this helper, and the calling test runs on.
    block.Clear(true);
    ASSERT_TRUE(block.AddData(chunks.Data().data(), static_cast<int32_t>(chunks.Size())));
}

TEST(LevelQuickSave, TheEnginesChunksAreWalkedToTheTerminator) {
    Tavik_StaticSaveBlock block(4096);
    ChunkWriter chunks;
    // The three tags differ in version and payload, and the music chunk has no payload at all; the
    // walk must still reach the terminator.
    chunks.Begin("SMGM", 1, 0).U32(0).End();
    chunks.Begin("ENTI", 0, 0, {1234, 0x8001}).U32(7).U32(8).End();
    chunks.Begin("MMUG", 0, 0).End();
    chunks.Terminator();
    Fill(block, chunks);
    EXPECT_TRUE(Tavik_LoadAndSave::LoadFromBuffer(block, false));
}

// One way to spoil a valid stream. The label doubles as the test's name suffix, so it must be
// unique and hold only letters, digits or underscores.
struct Damage {
    const char* label;
    bool magic;
    bool terminator;
    uint32_t sizeField;  // of the second chunk; 0: as written
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const Damage& row, std::ostream* out) { *out << row.label; }

class QuickSaveRestore : public testing::TestWithParam<Damage> {};

TEST_P(QuickSaveRestore, StopsAtAnythingItCannotFollow) {
    const Damage& row = GetParam();
    Tavik_StaticSaveBlock block(4096);
    ChunkWriter chunks;
    chunks.Begin("MMUG", 0, 0).End();
    chunks.Begin("ENTI", 0, 0, {1, 2}).U32(3).End();
    if (row.terminator) {
        chunks.Terminator();
    }
    if (row.sizeField != 0) {
        // The empty first chunk is just its 16-byte header, so the second starts at 16 with its
        // size field 4 bytes in. Offsets count from the stream's start, before the magic is put in
        // front.
        chunks.PatchU32(16 + 4, row.sizeField);
    }
    block.Clear(row.magic);
    ASSERT_TRUE(block.AddData(chunks.Data().data(), static_cast<int32_t>(chunks.Size())));
    EXPECT_FALSE(Tavik_LoadAndSave::LoadFromBuffer(block, true));
}

// Size 8 is less than the common 16-byte header; 20 covers that but not the entity fields after
// it. 64 fits the 4096-byte capacity yet passes the bytes used, so the used count must be the
// limit.
INSTANTIATE_TEST_SUITE_P(Damages, QuickSaveRestore,
                         testing::Values(Damage{"NoMagic", false, true, 0}, Damage{"NoTerminator", true, false, 0},
                                         Damage{"SizeBelowTheHeader", true, true, 8},
                                         Damage{"EntitySizeBelowItsHeader", true, true, 20},
                                         Damage{"SizePastTheUsedBytes", true, true, 64}),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.label; });

TEST(LevelQuickSave, AChunkTheGameDoesNotKnowEndsTheRestore) {
    Tavik_StaticSaveBlock block(4096);
    ChunkWriter chunks;
    chunks.Begin("MMUG", 0, 0).End();
    // Its size is valid and a terminator follows, leaving the tag as the sole reason to fail.
    chunks.Begin("zzzz", 0, 0).U32(1).End();
    chunks.Terminator();
    Fill(block, chunks);
    EXPECT_FALSE(Tavik_LoadAndSave::LoadFromBuffer(block, false));
}

// A restore that resets the level also ends the particle effects running at the moment it leaves;
// one that adds to the level keeps them.
TEST(LevelQuickSave, ARestoreWithResetEndsTheRunningEffects) {
    // The effect handler is static and outlives a test, so it is emptied here for an exact count
    // and again at the end for later tests.
    Tavik_PFX_System::Reset();
    Tavik_StaticSaveBlock block(1024);
    ASSERT_TRUE(Tavik_LoadAndSave::SaveToBuffer(block));
    // An effect whose template is unknown still holds its slot until the effects' next pass.
    Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 0xBADu, nullptr, 0x0F);
    ASSERT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), 1u);

    // The order matters: the restore without reset must run while the effect still exists, since
    // the one with reset ends it.
    EXPECT_TRUE(Tavik_LoadAndSave::LoadFromBuffer(block, false));
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), 1u);
    EXPECT_TRUE(Tavik_LoadAndSave::LoadFromBuffer(block, true));
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), 0u);
    Tavik_PFX_System::Reset();
}

}  // namespace Tavik_LoadAndSave_test_scope
}  // namespace
