// Texture animations, tiles and shapes as their chunks hand them to their stores.
#include "engine/render/Tavik_Chunk_TextureAnimation.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "tests/engine/render/ResourceChunkFixture.h"
#include "tools/lib/LevelWorldWriter.h"
#include "tools/lib/ResourceChunkWriter.h"

namespace {
namespace Tavik_Chunk_TextureAnimation_test_scope {

using tools::ChunkWriter;
using tools::ResourceChunkWriter;
using tools::TextureAnimationFrame;
using tools::TextureAnimationSequence;

// Writes chunks into memory with the resource writer, loads them through the fixture's Load, and
// looks the results up in the animation, tile and shape stores by name hash or id. The stores are
// reached through statics, so what one load adds stays there until a Reset. Small helpers build
// the input: frames from float bit patterns, shape payloads from their flags, and a one-triangle
// collision mesh. Besides the values kept, the tests pin down what happens to repeated names,
// repeated ids and payloads that end too soon.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// Times and coordinates travel as bit patterns, 0.5f as 0x3F000000 for example, so they come back
// exactly and the tests can compare them with plain equality.
TextureAnimationFrame Frame(float u, float v, float key, uint32_t set, uint32_t clear) {
    return TextureAnimationFrame{{Bits(u), Bits(v), Bits(key)}, {set, clear}};
}

using StoreChunks = ResourceChunkTest;

TEST_F(StoreChunks, TextureAnimationFramesKeepTheirFlagsOnlyFromVersion2) {
    // The sequences differ in frame count, two and one, and the first frame has non-zero flags, so
    // the zeros expected for versions 0 and 1 must come from the reader and not from the input.
    const std::vector<TextureAnimationSequence> sequences = {
        {Bits(2.0f), 0xC0000000u, {Frame(0.0f, 0.5f, 0.0f, 0x2, 0x80), Frame(1.0f, 0.25f, 0.5f, 0x1000, 0)}},
        {Bits(0.5f), 0, {Frame(3.0f, 4.0f, 0.0f, 7, 8)}},
    };
    struct Case {
        uint32_t version;
        uint32_t set;
        uint32_t clear;
    };
    // Version 3 and later read as version 2, the newest this reader knows.
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0x2, 0x80}, {3, 0x2, 0x80}};
    for (const Case& c : cases) {
        // Every pass loads the same two names, and an animation whose name is already present is
        // refused. Without this, version 2 would still find the animation of version 0, with flags
        // of 0 instead of 0x2.
        Tavik_TextureAnimation_System::Reset();
        ChunkWriter writer;
        ResourceChunkWriter::TextureAnimation(writer, "water.anim", sequences, c.version);
        // A second chunk placed straight behind the first: finding it at the end of the pass shows
        // that reading water.anim left the stream at the right place.
        ResourceChunkWriter::TextureAnimation(writer, "after.anim", {{Bits(1.0f), 0, {Frame(0, 0, 0, 0, 0)}}});
        ASSERT_TRUE(Load(writer)) << "version " << c.version << ": the reader reads exactly its frames";
        const Tavik_TextureAnimation* animation =
            Tavik_TextureAnimation_System::s_xHandler.GetAnimation(Tavik_GetHashID("water.anim"));
        ASSERT_NE(animation, nullptr) << c.version;
        EXPECT_STREQ(animation->m_xName.GetText(), "water.anim");
        ASSERT_EQ(animation->m_uNumSequences, 2u);
        const Tavik_TextureAnimationSequence& first = animation->m_pxSequences[0];
        EXPECT_EQ(first.m_fLength, 2.0f);
        EXPECT_EQ(first.m_uFlags, 0xC0000000u);
        ASSERT_EQ(first.m_uNumFrames, 2u);
        EXPECT_EQ(first.m_pxFrames[1].m_fU, 1.0f);
        EXPECT_EQ(first.m_pxFrames[1].m_fV, 0.25f);
        EXPECT_EQ(first.m_pxFrames[1].m_fKeyTime, 0.5f);
        EXPECT_EQ(first.m_pxFrames[0].m_uFlagsToSet, c.set) << c.version;
        EXPECT_EQ(first.m_pxFrames[0].m_uFlagsToClear, c.clear) << c.version;
        // The last frame of the last sequence comes out right only if each frame before it was
        // read at the size its version has.
        EXPECT_EQ(animation->m_pxSequences[1].m_pxFrames[0].m_fV, 4.0f);
        // The writer is given no speed, so 1.0 is what a freshly loaded animation starts with.
        EXPECT_EQ(animation->m_xController.m_fSpeed, 1.0f);
        EXPECT_NE(Tavik_TextureAnimation_System::s_xHandler.GetAnimation(Tavik_GetHashID("after.anim")), nullptr);
    }
}

TEST_F(StoreChunks, ASecondAnimationOfOneNameIsRefusedAndTheFirstStays) {
    ChunkWriter writer;
    ResourceChunkWriter::TextureAnimation(writer, "lava", {{Bits(1.0f), 0, {Frame(1, 1, 0, 0, 0)}}});
    // The name differs only in case and still counts as the same one. The lengths, 1.0 and 9.0,
    // tell which of the two was kept, and the load succeeds despite the refusal.
    ResourceChunkWriter::TextureAnimation(writer, "LAVA", {{Bits(9.0f), 0, {Frame(2, 2, 0, 0, 0)}}});
    ASSERT_TRUE(Load(writer));
    const Tavik_TextureAnimation* animation = Tavik_TextureAnimation_System::s_xHandler.GetAnimation(Tavik_GetHashID("lava"));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->m_pxSequences[0].m_fLength, 1.0f);
    EXPECT_EQ(Tavik_TextureAnimation_System::s_xHandler.GetNumNodes(), 1u);
    Tavik_TextureAnimation_System::Reset();
    EXPECT_EQ(Tavik_TextureAnimation_System::s_xHandler.GetAnimation(Tavik_GetHashID("lava")), nullptr);
}

TEST_F(StoreChunks, TilesAreAddedUnderTheirNamesHashWithTheTextureName) {
    ChunkWriter writer;
    ResourceChunkWriter::TiledTexture(writer, "graphics\\hud\\icons.tga",
                                      {{"ammo.tga", 0.0f, 0.0f, 0.5f, 0.5f, 128.0f, 64.0f},
                                       {"health.tga", 0.5f, 0.0f, 1.0f, 0.5f, 128.0f, 64.0f}});
    ASSERT_TRUE(Load(writer));
    const InternalTiledTextureInfo* health = Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("health.tga"));
    ASSERT_NE(health, nullptr);
    EXPECT_STREQ(health->m_xTextureName.GetText(), "graphics\\hud\\icons.tga");
    // The two tiles share top, bottom and size but not left and right, so these edges show that
    // the hash found health.tga and not its neighbour.
    EXPECT_EQ(health->m_fLeft, 0.5f);
    EXPECT_EQ(health->m_fRight, 1.0f);
    EXPECT_EQ(health->m_fBottom, 0.5f);
    EXPECT_EQ(health->m_fWidth, 128.0f);
    EXPECT_EQ(health->m_fHeight, 64.0f);
    EXPECT_NE(Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("ammo.tga")), nullptr);
}

// Parts follow the flags word in a fixed order, each present only if its bit is set: 0xF gives
// mesh, render data, fragment type and second mesh, while 0x0 gives the flags word alone. Both
// mesh slots receive the same bytes.
std::vector<uint8_t> Payload(uint32_t flags, const std::vector<uint8_t>& mesh, uint32_t fragmentType) {
    ChunkWriter body;
    body.U32(flags);
    if (flags & Tavik_Shape::PAYLOAD_COLLISION_MESH) {
        body.Bytes(mesh);
    }
    if (flags & Tavik_Shape::PAYLOAD_RENDER_DATA) {
        // Only the length of this block matters here, as no test looks at its contents.
        body.Padding(Tavik_Shape::RENDER_DATA_SIZE, 0xEE);
    }
    if (flags & Tavik_Shape::PAYLOAD_FRAGMENT_TYPE) {
        body.U32(fragmentType);
    }
    if (flags & Tavik_Shape::PAYLOAD_SECOND_MESH) {
        body.Bytes(mesh);
    }
    return body.Data();
}

std::vector<uint8_t> TriangleMesh() {
    tools::CollisionMeshData mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh.polygons = {tools::CollisionPolygon{}};
    // A polygon has four index slots; for a triangle the fourth holds a marker in place of a
    // vertex index.
    mesh.polygons[0].vertices = {0, 1, 2, tools::CollisionPolygon::kTriangle};
    return tools::LevelWorldWriter::CollisionMeshBytes(mesh);
}

TEST_F(StoreChunks, ShapesAreBuiltFromTheirPayloadAndTakeTheirDataWord) {
    const std::vector<uint8_t> mesh = TriangleMesh();
    ChunkWriter writer;
    ResourceChunkWriter::Shape(writer, 0x51, Payload(0xF, mesh, 0xF4A6));
    ResourceChunkWriter::Shape(writer, 0x52, Payload(0x0, mesh, 0));
    ResourceChunkWriter::Shape(writer, 0x51, Payload(0x0, mesh, 0));  // an id already present
    ResourceChunkWriter::ShapeData(writer, 0x51, 0x5, Tavik_Bounding_Box(-1, 1, -2, 2, -3, 3));
    // The box is optional: this shape takes its data word, 0x4, and its box pointer stays null.
    ResourceChunkWriter::ShapeData(writer, 0x52, 0x4, std::nullopt);
    ResourceChunkWriter::ShapeData(writer, 0x99, 0x1, Tavik_Bounding_Box());  // no such shape
    ASSERT_TRUE(Load(writer));

    Tavik_Shape* full = Tavik_Shape_System::s_xHandler.GetDataByHash(0x51);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->m_uHash, 0x51u);
    // The repeated 0x51 chunk had no flags set, so a replacement would have lost this fragment
    // type and both meshes. Their presence shows the first shape stayed.
    EXPECT_EQ(full->m_uFragmentType, 0xF4A6u);
    ASSERT_NE(full->m_pxCollisionMesh, nullptr);
    EXPECT_EQ(full->m_pxCollisionMesh->GetNumPolys(), 1u);
    ASSERT_NE(full->m_pxSecondCollisionMesh, nullptr);
    EXPECT_EQ(full->m_uShapeData, 0x5u);
    EXPECT_NE(full->m_pxCollisionBox, nullptr);
    const Tavik_Shape* bare = Tavik_Shape_System::s_xHandler.GetDataByHash(0x52);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->m_pxCollisionMesh, nullptr);
    EXPECT_EQ(bare->m_uShapeData, 0x4u);
    EXPECT_EQ(bare->m_pxCollisionBox, nullptr);
    // Five chunks leave two shapes: neither the repeated id nor the data for 0x99 adds a node.
    EXPECT_EQ(Tavik_Shape_System::s_xHandler.GetNumNodes(), 2u);
    Tavik_Shape_System::Reset();
    EXPECT_EQ(Tavik_Shape_System::s_xHandler.GetNumNodes(), 0u);
}

TEST_F(StoreChunks, AShapeWhosePayloadIsCutShortIsNotMade) {
    const std::vector<uint8_t> mesh = TriangleMesh();
    // Four bytes are missing from the end, so the mesh starts normally and runs out partway
    // through.
    const std::vector<uint8_t> cutMesh(mesh.begin(), mesh.end() - 4);
    std::vector<uint8_t> cutRenderData = Payload(0x2, mesh, 0);
    cutRenderData.pop_back();
    // Announces a fragment type word after the mesh that is not there.
    std::vector<uint8_t> missingFragmentType = Payload(0x1, mesh, 0);
    // The flags word is stored high byte first, so index 3 holds its lowest bits. Setting the bit
    // here, after Payload has run, announces the part without adding its bytes.
    missingFragmentType[3] |= Tavik_Shape::PAYLOAD_FRAGMENT_TYPE;
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    };
    const Case cases[] = {
        {"no flags word", {0, 0}},
        {"mesh cut short", Payload(0x1, cutMesh, 0)},
        {"render data cut short", cutRenderData},
        {"fragment type missing", missingFragmentType},
        {"second mesh cut short", Payload(0x8, cutMesh, 0)},
    };
    // Each case gets an id of its own, 0x100 to 0x104, so a shape made by one case could not be
    // mistaken for the result of another.
    uint32_t id = 0x100;
    for (const Case& c : cases) {
        ChunkWriter writer;
        ResourceChunkWriter::Shape(writer, id, c.payload);
        // A short payload costs only its own shape; the load as a whole still reports success.
        ASSERT_TRUE(Load(writer)) << c.what;
        EXPECT_EQ(Tavik_Shape_System::s_xHandler.GetDataByHash(id), nullptr) << c.what;
        ++id;
    }
}

}  // namespace Tavik_Chunk_TextureAnimation_test_scope
}  // namespace
