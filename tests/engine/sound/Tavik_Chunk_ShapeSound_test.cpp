// Shape sounds from the level's chunk: the first record for a shape wins, and only the first chunk counts.
#include "engine/sound/Tavik_Chunk_ShapeSound.h"

#include <gtest/gtest.h>

#include "tests/engine/render/ResourceChunkFixture.h"
#include "tools/lib/ResourceChunkWriter.h"

namespace {
namespace Tavik_Chunk_ShapeSound_test_scope {

using tools::ChunkWriter;
using tools::ResourceChunkWriter;

using ShapeSoundChunk = ResourceChunkTest;

TEST_F(ShapeSoundChunk, TheFirstRecordForAShapeAndTheFirstChunkOfALevelCount) {
    ChunkWriter writer;
    // The third record repeats shape 0xA with other values, so 0x500 and 1 below show that the
    // first one stays.
    ResourceChunkWriter::ShapeSounds(writer, {{{0xA, 1, 0x500}}, {{0xB, 2, 0x501}}, {{0xA, 3, 0x502}}});
    // 0xC is absent from the first chunk, so finding nothing under it cannot be put down to a
    // repeated shape. The load as a whole still succeeds.
    ResourceChunkWriter::ShapeSounds(writer, {{{0xC, 4, 0x503}}});
    ASSERT_TRUE(Load(writer));
    Tavik_ShapeSound_Handler& handler = Tavik_ShapeSound_System::s_xHandler;
    ASSERT_NE(handler.GetShapeSounds(0xA), nullptr);
    EXPECT_EQ(handler.GetShapeSounds(0xA)->m_uDestroyedSoundID, 0x500u);
    EXPECT_EQ(handler.GetShapeSounds(0xA)->m_uSecondWord, 1u);
    EXPECT_EQ(handler.GetShapeSounds(0xB)->m_uDestroyedSoundID, 0x501u);
    EXPECT_EQ(handler.GetShapeSounds(0xC), nullptr) << "a second chunk is refused while records are held";
    // The handler is a static object that lives through the reset, so the reference can still be
    // used to count its nodes.
    Tavik_ShapeSound_System::Reset();
    EXPECT_EQ(handler.GetNumNodes(), 0u);
}

}  // namespace Tavik_Chunk_ShapeSound_test_scope
}  // namespace
