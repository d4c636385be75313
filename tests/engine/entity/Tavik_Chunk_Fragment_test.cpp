// Fragment types from the level's chunks, and the store's limits.
#include "engine/entity/Tavik_Chunk_Fragment.h"

#include <gtest/gtest.h>

#include "tests/engine/render/ResourceChunkFixture.h"
#include "tools/lib/ResourceChunkWriter.h"

namespace {
namespace Tavik_Chunk_Fragment_test_scope {

using tools::ChunkWriter;
using tools::FragmentTypeRecord;
using tools::ResourceChunkWriter;
using FS = Tavik_Fragment_System;

using FragmentChunk = ResourceChunkTest;

TEST_F(FragmentChunk, ATypeKeepsItsPiecesAndItsAnimatedMark) {
    // Only pieces carrying 0x2 can be the destroyed shape. 0x100 carries 0x1 and is passed over,
    // while 0x200 and 0x300 both qualify, so the lookup has to settle on the earlier one.
    FragmentTypeRecord rubble{0x77, false, {{0x100, {1, 2, 3}, 0x1, 4}, {0x200, {0, 0, 0}, 0x2, 1}, {0x300, {}, 0x2, 1}}};
    FragmentTypeRecord skin{0x88, true, {}};
    // Differs from the first 0x77 in its mark, its hash and its number of pieces, so overwriting
    // or merging the two would show in the checks.
    FragmentTypeRecord again{0x77, true, {{0x999, {}, 0x2, 1}}};
    ChunkWriter writer;
    ResourceChunkWriter::Fragment(writer, rubble);
    ResourceChunkWriter::Fragment(writer, skin);
    ResourceChunkWriter::Fragment(writer, again);
    // A refused duplicate does not make the load fail; the record is simply left out.
    ASSERT_TRUE(Load(writer));
    const Tavik_FragmentType* type = FS::GetFragmentType(0x77);
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->m_bAnimated);
    ASSERT_EQ(type->m_iNumFragments, 3) << "a second chunk for the id is refused";
    EXPECT_EQ(type->m_pxFragments[0].m_xOffset.y, 2.0f);
    EXPECT_EQ(type->m_pxFragments[0].m_iCount, 4);
    EXPECT_EQ(FS::GetDestroyedShapeHash(0x77), 0x200u) << "the first piece marked as the destroyed shape";
    ASSERT_NE(FS::GetFragmentType(0x88), nullptr);
    EXPECT_TRUE(FS::GetFragmentType(0x88)->m_bAnimated);
    // A type without pieces has no destroyed shape, which the lookup reports as 0.
    EXPECT_EQ(FS::GetDestroyedShapeHash(0x88), 0u);
    EXPECT_EQ(FS::s_iNumberOfFragmentTypes, 2);
}

TEST_F(FragmentChunk, TheHundredAndFirstTypeIsRefusedUntilReset) {
    ChunkWriter writer;
    // Ids 1 to 101 are one more than the store holds, so the last one written is the one that
    // finds no room.
    for (uint32_t id = 1; id <= 101; ++id) {
        ResourceChunkWriter::Fragment(writer, FragmentTypeRecord{id, false, {}});
    }
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(FS::s_iNumberOfFragmentTypes, FS::MAX_FRAGMENT_TYPES);
    EXPECT_NE(FS::GetFragmentType(100), nullptr);
    EXPECT_EQ(FS::GetFragmentType(101), nullptr);
    // Emptying the store frees every slot: id 1 is gone, and 101, refused a moment ago, now fits.
    FS::Reset();
    EXPECT_EQ(FS::GetFragmentType(1), nullptr);
    Tavik_FragmentType* type = nullptr;
    EXPECT_TRUE(FS::NewFragmentType(101, type));
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(FS::NewFragmentType(101, type));
    EXPECT_EQ(type->m_uTypeID, 101u) << "the existing type is handed back";
}

}  // namespace Tavik_Chunk_Fragment_test_scope
}  // namespace
