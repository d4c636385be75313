// The rigid skinned-mesh renderer: the vertex layout each flag combination gives, the record layouts of
// the resource versions, malformed records refused with nothing kept, the resource-file chunk handing
// meshes to the renderers, and the draw: passes per camera, bone matrices, the alpha table, statistics.
#include "engine/platform/Tavik_GX_HierarchyRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "tests/engine/platform/SkinnedMeshTestSupport.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/ResourceChunkFixture.h"
#include "tools/lib/SkinnedMeshWriter.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_GX_HierarchyRenderer_test_scope {

using Renderer = Tavik_GX_HierarchyRenderer;
using tools::RigidMesh;
using tools::RigidMeshStrip;
using tools::RigidMeshVertex;
using tools::SkinnedMeshWriter;

// The renderer files a mesh under the hash of its skin name, not the text, so a lookup by this
// value finds whatever was loaded with skinName "crate".
const uint32_t kCrate = Tavik_GetHashID("crate");

// Packs the mesh into record bytes and hands them over with the version, which AddHierarchy takes
// as an argument of its own. The byte vector dies on return, so what a test later reads through
// GetHierarchy has to be the renderer's own copy.
bool LoadMesh(const RigidMesh& mesh) {
    const std::vector<uint8_t> bytes = SkinnedMeshWriter::RigidPayload(mesh);
    return Renderer::AddHierarchy(bytes.data(), static_cast<uint32_t>(bytes.size()), mesh.version);
}

// Two boxes on bones 0 and 1 of the crate skin.
RigidMesh TwoBoxes(int32_t material = -1) {
    RigidMesh mesh;
    mesh.skinName = "crate";
    // Each AddRigidBox call appends one strip of 12 triangles, so strips[0] is the larger box on
    // bone 0 and strips[1] the smaller on bone 1. Tests below change bones, materials and counts
    // through those two indices.
    SkinnedMeshWriter::AddRigidBox(mesh, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0, material);
    SkinnedMeshWriter::AddRigidBox(mesh, {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, 1, material);
    return mesh;
}

// Checks for leaks around each test: the count of MEM2 allocations has to return to its starting
// value once the renderer has been reset.
class HierarchyReading : public testing::Test {
protected:
    void SetUp() override {
        Tavik_Material_System::Initialise();
        // Taken after the material system starts, and compared before it shuts down, so that any
        // blocks of its own do not count as mesh leaks.
        allocationsBefore_ = Tavik_Wii_MEM2::s_uNumAllocations;
    }
    void TearDown() override {
        // Frees the loaded meshes before the count is compared; the other way round, any test that
        // leaves a mesh loaded would fail here.
        Renderer::Reset();
        EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, allocationsBefore_) << "every vertex and list block is freed";
        Tavik_Material_System::Shutdown();
    }
    uint32_t allocationsBefore_ = 0;
};

// Loads two vertices under each flag set and reads the second one back at its computed offsets. A
// wrong stride or offset therefore shows up as a wrong value as well as a wrong number.
TEST_F(HierarchyReading, EachFlagCombinationLaysItsVerticesOutAsStored) {
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t stride;
        int32_t normal;
        int32_t colour;
        int32_t texture;
    };
    // Position and normal take 6 bytes each, colour and texture 4 each, and colour starts on a
    // multiple of 4. For 0x2 the position ends at 6, colour moves up to 8 and the stride is 12;
    // for 0x7 the offsets are 6, 12 and 16, which gives 20. An offset of -1 marks a component that
    // is not stored.
    const Case cases[] = {
        {"position only", 0x0, 6, -1, -1, -1},
        {"normal", 0x1, 12, 6, -1, -1},
        {"colour rounds up to a word", 0x2, 12, -1, 8, -1},
        {"texture right after the position", 0x4, 10, -1, -1, 6},
        {"normal and colour", 0x3, 16, 6, 12, -1},
        {"normal and texture", 0x5, 16, 6, -1, 12},
        {"colour and texture", 0x6, 16, -1, 8, 12},
        {"everything", 0x7, 20, 6, 12, 16},
        {"alpha indices keep the colour slot", 0x12, 12, -1, 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidMesh mesh;
        mesh.skinName = "crate";
        mesh.flags = c.flags;
        mesh.vertices = {RigidMeshVertex{{1.5f, -2.0f, 0.25f}, {0.0f, 0.0f, -1.0f}, {10, 20, 30, 40}, {0.5f, -1.0f}},
                         RigidMeshVertex{{-3.0f, 4.0f, 8.0f}, {1.0f, 0.0f, 0.0f}, {50, 60, 70, 80}, {2.0f, 0.25f}}};
        ASSERT_TRUE(LoadMesh(mesh));
        const Tavik_GX_Hierarchy* loaded = Renderer::GetHierarchy(kCrate);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->m_iStride, c.stride);
        EXPECT_EQ(loaded->m_iNormalOffset, c.normal);
        EXPECT_EQ(loaded->m_iColourOffset, c.colour);
        EXPECT_EQ(loaded->m_iTextureOffset, c.texture);
        ASSERT_EQ(loaded->m_uNumVertices, 2u);
        // The second vertex, read back where its layout puts each component.
        const uint8_t* second = loaded->m_pucVertices + c.stride;
        // Two bytes in is y: 4.0 with ten fraction bits is 4096.
        EXPECT_EQ(Tavik_BigEndian::ReadS16(second + 2), 4 * 1024);
        if (c.normal >= 0) {
            // The second vertex's normal has x = 1.0, stored with 14 fraction bits as 16384.
            // Normals do not share the position's scale.
            EXPECT_EQ(Tavik_BigEndian::ReadS16(second + c.normal), 1 << 14);
        }
        if (c.colour >= 0) {
            // The third colour byte. The other vertex holds 30 there, so 70 also proves that the
            // stride led to the right vertex.
            EXPECT_EQ(second[c.colour + 2], 70);
        }
        if (c.texture >= 0) {
            // The second texture coordinate, 0.25 with ten fraction bits: 0.25 x 1024 = 256.
            EXPECT_EQ(Tavik_BigEndian::ReadS16(second + c.texture + 2), 256);
        }
        // Each case loads under the same name, and a hash already loaded is refused, so without
        // this the second case would fail to load.
        Renderer::Reset();
    }
}

// Loads the same two boxes as versions 3, 4 and 5. The fraction bits and strip bones are set to
// values that differ from the older versions' fallbacks, so a field read from the wrong version's
// layout changes the result.
TEST_F(HierarchyReading, OlderVersionsLackTheFractionBitsAndTheStripBones) {
    struct Case {
        const char* name;
        uint32_t version;
        uint32_t expectedFractionBits;
        uint16_t expectedFirstBone;  // the first strip names bone 1, the second bone 0
        uint16_t expectedSecondBone;
    };
    const Case cases[] = {
        {"version 3: 10 fraction bits, strip i follows bone i", 3, 10, 0, 1},
        {"version 4: its own fraction bits, strip i follows bone i", 4, 12, 0, 1},
        {"version 5: a bone per strip", 5, 12, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidMesh mesh = TwoBoxes();
        mesh.version = c.version;
        mesh.positionFractionBits = 12;
        // The bones are swapped on purpose. Left at 0 and 1 they would equal the strip numbers,
        // and version 5 could not be told from the versions that take the bone from the strip's
        // position.
        mesh.strips[0].bone = 1;
        mesh.strips[1].bone = 0;
        ASSERT_TRUE(LoadMesh(mesh));
        const Tavik_GX_Hierarchy* loaded = Renderer::GetHierarchy(kCrate);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->m_uPositionFractionBits, c.expectedFractionBits);
        ASSERT_EQ(loaded->m_uNumStrips, 2u);
        EXPECT_EQ(loaded->m_pxStrips[0].m_uBone, c.expectedFirstBone);
        // For versions 3 and 4 the second strip gets bone 1, its own index, although the mesh asks
        // for bone 0; version 5 keeps the 0.
        EXPECT_EQ(loaded->m_pxStrips[1].m_uBone, c.expectedSecondBone);
        // The first vertex's x (0.5) under the fraction bits in force.
        EXPECT_EQ(Tavik_BigEndian::ReadS16(loaded->m_pucVertices), 1 << (c.expectedFractionBits - 1));
        // Each strip's list is its own slice of the one block, in strip order.
        const std::vector<uint8_t> first = SkinnedMeshWriter::RigidDisplayList(mesh, mesh.strips[0]);
        EXPECT_EQ(loaded->m_pxStrips[0].m_pucList, loaded->m_xDisplayLists.GetData());
        // The second list starts where the first ends, so its address depends on the first list's
        // length. The lists share one allocation, and a strip's pointer is only good while the
        // mesh stays loaded.
        EXPECT_EQ(loaded->m_pxStrips[1].m_pucList, static_cast<uint8_t*>(loaded->m_xDisplayLists.GetData()) + first.size());
        EXPECT_EQ(loaded->m_pxStrips[0].m_uNumTriangles, 12u);
        Renderer::Reset();
    }
}

// Strip materials in the record are positions in the current conversion list, and loading swaps
// them for material system indices. The list and its materials therefore have to exist before
// LoadMesh is called.
TEST_F(HierarchyReading, MaterialsAreConvertedAndAnswerTheQueries) {
    Tavik_Material_System::NewConversionList(2);
    const int32_t opaque = Tavik_Material_System::CreateMaterial(0);
    const int32_t glass = Tavik_Material_System::CreateMaterial(1);
    Tavik_Material_System::GetMaterial(glass)->m_uFlags |= Tavik_Material_System::FLAG_TRANSLUCENT;
    RigidMesh mesh = TwoBoxes(0);
    // Leaves the first strip without a material, so the material query has to pass it by and
    // answer from the second strip.
    mesh.strips[0].material = -1;
    ASSERT_TRUE(LoadMesh(mesh));
    EXPECT_EQ(Renderer::GetMaterialIndex(kCrate), opaque) << "the first strip that has a material";
    EXPECT_TRUE(Renderer::IsSkinOpaque(kCrate));

    // A new name gives a new hash, so this mesh loads beside the first instead of being refused.
    // Its only material is now the translucent one.
    mesh.skinName = "glass crate";
    mesh.strips[1].material = 1;
    ASSERT_TRUE(LoadMesh(mesh));
    EXPECT_FALSE(Renderer::IsSkinOpaque(Tavik_GetHashID("glass crate")));

    // For a mesh that is not loaded the queries still answer: -1 for the material, and opaque.
    const uint32_t absent = Tavik_GetHashID("absent");
    EXPECT_EQ(Renderer::GetMaterialIndex(absent), -1);
    EXPECT_TRUE(Renderer::IsSkinOpaque(absent));
}

TEST_F(HierarchyReading, AHashAlreadyLoadedIsRefusedAndTheFirstMeshStays) {
    ASSERT_TRUE(LoadMesh(TwoBoxes()));
    RigidMesh other;
    other.skinName = "crate";
    // One box only, so the strip count of 2 checked at the end can only come from the first mesh.
    SkinnedMeshWriter::AddRigidBox(other, {0, 0, 0}, {1, 1, 1}, 0, -1);
    EXPECT_FALSE(LoadMesh(other));
    EXPECT_EQ(Renderer::GetHierarchy(kCrate)->m_uNumStrips, 2u);
}

TEST_F(HierarchyReading, MalformedRecordsAreRefusedWithNothingKept) {
    struct Case {
        const char* name;
        RigidMesh mesh;
    };
    std::vector<Case> cases;
    // Each case starts from a sound mesh and changes one thing, so a refusal can be put down to
    // that change. The fields ending in Field replace the count or length the writer would store,
    // and leave the data itself as it was.
    auto add = [&](const char* name, auto change) {
        RigidMesh mesh = TwoBoxes();
        change(mesh);
        cases.push_back({name, mesh});
    };
    add("strip lists longer than the display-list bytes", [](RigidMesh& m) {
        // One byte too many in the last strip is enough: the two lengths then add up to one more
        // than the display-list bytes in the record.
        m.strips[1].listLengthField = SkinnedMeshWriter::RigidDisplayList(m, m.strips[1]).size() + 1;
    });
    add("display-list bytes beyond the data", [](RigidMesh& m) { m.displayListBytesField = 100000; });
    add("more vertices than the data holds", [](RigidMesh& m) { m.vertexCountField = 49; });
    // At 12 bytes a vertex this count needs 0x300000000 bytes, whose low 32 bits are zero. A size
    // worked out in 32 bits would look as if it fitted.
    add("a vertex count whose size wraps 32 bits", [](RigidMesh& m) { m.vertexCountField = 0x40000000; });
    add("more strips than the data holds", [](RigidMesh& m) { m.stripCountField = 0x10000000; });
    // Bones run from 0 to 79, so 80 is the first number out of range; the end of this test loads
    // 79.
    add("a bone the bone arrays cannot hold", [](RigidMesh& m) { m.strips[1].bone = 80; });
    // Positions are 16-bit values, so 16 fraction bits would use up the whole number.
    add("positions with no integer bits", [](RigidMesh& m) { m.positionFractionBits = 16; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadMesh(c.mesh));
        EXPECT_EQ(Renderer::GetHierarchy(kCrate), nullptr);
        // Checked after each refusal: a record turned down part way through has to give back
        // whatever was allocated for it by then.
        EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, allocationsBefore_);
    }

    // Cut short anywhere, the record is refused.
    const std::vector<uint8_t> bytes = SkinnedMeshWriter::RigidPayload(TwoBoxes());
    // Tries each length from 0 up to one byte short of the whole record, so the cut falls inside
    // each part of it in turn.
    for (uint32_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(Renderer::AddHierarchy(bytes.data(), size, 5)) << "size " << size;
    }
    EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, allocationsBefore_);
    // Bone 79 is the last a skeleton can have.
    RigidMesh last = TwoBoxes();
    last.strips[1].bone = 79;
    EXPECT_TRUE(LoadMesh(last));
    // The highest bone named by the strips, here 79 from the second strip against 0 from the
    // first. Drawing depends on it, since a skeleton without that bone cannot place the mesh.
    EXPECT_EQ(Renderer::GetHierarchy(kCrate)->GetMaxBone(), 79u);
}

// ---- The resource-file chunk ------------------------------------------------------------------------------------

class MeshResources : public ResourceChunkTest {
protected:
    void SetUp() override {
        ResourceChunkTest::SetUp();
        Tavik_GX_SmoothSkinRenderer::Initialise();
    }
    void TearDown() override {
        Renderer::Reset();
        Tavik_GX_SmoothSkinRenderer::Shutdown();
        // A refused mesh leaves its entry in the store, which is shared static state; without the
        // reset it would still be there for the next test's counts.
        Tavik_ConsoleResource_Store::Reset();
        ResourceChunkTest::TearDown();
    }
};

// Puts four meshes in one file: a good rigid one, a broken one, a smooth skin and a version 3
// rigid one. The broken one comes second, so the two after it show that a refusal does not end the
// reading.
TEST_F(MeshResources, RigidAndSmoothMeshesReachTheirRenderersAndTheirBytesAreReleased) {
    using Store = Tavik_ConsoleResource_Store;
    tools::ChunkWriter writer;
    SkinnedMeshWriter::RigidResource(writer, "crate", TwoBoxes());
    // A malformed mesh is refused and its bytes stay with the store; the next one still loads.
    RigidMesh broken = TwoBoxes();
    broken.skinName = "broken";
    // Claims more vertices than the record holds, so the renderer refuses the mesh.
    broken.vertexCountField = 1000;
    SkinnedMeshWriter::RigidResource(writer, "broken", broken);
    tools::SmoothSkinMesh skin;
    skin.skinName = "guard";
    SkinnedMeshWriter::AddSmoothBox(skin, {-1, -1, -1}, {1, 1, 1}, {{0, 255}}, 0);
    SkinnedMeshWriter::SmoothSkinResource(writer, "guard", skin);
    RigidMesh old = TwoBoxes();
    old.skinName = "old crate";
    old.version = 3;
    SkinnedMeshWriter::RigidResource(writer, "old crate", old);
    Write("meshes.tvkBE", writer);
    ASSERT_TRUE(LoadTavikFile("meshes.tvkBE"));

    EXPECT_NE(Renderer::GetHierarchy(kCrate), nullptr);
    ASSERT_NE(Renderer::GetHierarchy(Tavik_GetHashID("old crate")), nullptr);
    EXPECT_EQ(Renderer::GetHierarchy(Tavik_GetHashID("old crate"))->m_uPositionFractionBits, 10u)
        << "the chunk's version chooses the layout";
    EXPECT_EQ(Renderer::GetHierarchy(Tavik_GetHashID("broken")), nullptr);
    const Tavik_GX_SmoothSkin* guard = Tavik_GX_SmoothSkinRenderer::GetSkin(Tavik_GetHashID("guard"));
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(guard->m_bHasNormals) << "the chunk's flags say whether normals are stored";

    // Of the three rigid entries, the two that loaded have left the store, and one remains.
    ASSERT_EQ(Store::GetCount(Store::KIND_HIERARCHY_RENDER_DATA), 1u);
    EXPECT_STREQ(Store::GetFirst(Store::KIND_HIERARCHY_RENDER_DATA)->m_xName.GetText(), "broken");
    EXPECT_EQ(Store::GetCount(Store::KIND_SMOOTH_SKIN_RENDER_DATA), 0u);
}

// ---- Drawing ------------------------------------------------------------------------------------------------------

class HierarchyDrawing : public BackEndTest {
protected:
    // Cameras are static state that the tests change, so they are reset both before and after each
    // test.
    void SetUp() override {
        BackEndTest::SetUp();
        Tavik_Material_System::Initialise();
        Renderer::Initialise();
        skinned_mesh_test::ResetCameras();
    }
    void TearDown() override {
        Renderer::Shutdown();
        Tavik_Material_System::Shutdown();
        skinned_mesh_test::ResetCameras();
        BackEndTest::TearDown();
    }
};

// Bit n of the mask picks camera n. The expected log spells out the order of the passes, and the
// triangle counters are checked against the strips drawn in them.
TEST_F(HierarchyDrawing, EachActiveCameraInTheMaskDrawsEveryStripAndTranslucencyLaysDepthFirst) {
    skinned_mesh_test::ThreeCameras();
    ASSERT_TRUE(LoadMesh(TwoBoxes()));
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 5}, {0, -1, 5}}, {0, 0, 0});
    const std::vector<std::string> bothStrips = {"draw", "draw"};
    // Builds an expected log by chaining its parts in order: one camera's share is its "camera"
    // entry followed by a "draw" for each strip.
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* name;
        uint32_t mask;
        float alpha;
        bool camera1Active;
        std::vector<std::string> expected;
        int32_t passes;  // strip draws counted
    };
    // Mask 0x5 has bits 0 and 2 set: two cameras times two strips gives 4 strip draws, or 48
    // triangles. With alpha 0.999 one camera also reaches 4, since the depth pass draws both
    // strips before the colour pass does. Mask 0x8 asks for camera 3, when only 0 to 2 are set up.
    const Case cases[] = {
        {"cameras 0 and 2, highest first", 0x5, 1.0f, true,
         join({{"camera 2"}, bothStrips, {"camera 0"}, bothStrips}), 4},
        {"camera 1 switched off", 0x7, 1.0f, false, join({{"camera 2"}, bothStrips, {"camera 0"}, bothStrips}), 4},
        {"alpha just below one: a depth pass, then the colour", 0x2, 0.999f, true,
         join({{"depth", "camera 1"}, bothStrips, {"camera 1"}, bothStrips}), 4},
        {"a camera beyond those in use", 0x8, 1.0f, true, {}, 0},
        {"no camera", 0x0, 1.0f, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, because the flag would otherwise stay off after the case that clears
        // it.
        Tavik_Camera::s_axCameraStorage[1].m_bActive = c.camera1Active;
        // The counters run on from case to case, so each case measures the difference.
        const int32_t before = Tavik_Render::s_aiNumberOfTrianglesRendered[3];
        const int32_t passesBefore = Tavik_Render::s_iNumTriPassesRendered;
        gfx::ClearLog();
        Renderer::RenderHierarchy(kCrate, c.mask, c.alpha);
        EXPECT_EQ(skinned_mesh_test::DrawLog(), c.expected);
        EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[3] - before, c.passes * 12);
        EXPECT_EQ(Tavik_Render::s_iNumTriPassesRendered - passesBefore, c.passes * 12);
    }
}

// Compares the matrix in force at each strip's draw with one worked out here from the view and the
// bone's pose.
TEST_F(HierarchyDrawing, EachStripIsPlacedByItsBoneBehindTheView) {
    ASSERT_TRUE(LoadMesh(TwoBoxes()));
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 5}, {0, -1, 5}}, {0, 0, 0});
    // Bone 1 turned a quarter about y and moved.
    const Tavik_Matrix_3x3 quarter(0, 0, 1, 0, 1, 0, -1, 0, 0);
    // Bone 1 now sends the local point (0, 0, 1) to (3, -1, 6): the turn takes it to (1, 0, 0),
    // then the position (2, -1, 6) is added. Bone 0 keeps its plain offset of (0, 0, 5).
    skeleton.Pose(1, {2, -1, 6}, quarter);
    gfx::ClearLog();
    Renderer::RenderHierarchy(kCrate, 0x1, 1.0f);

    // The position matrix loaded before each display list is view x [bone orientation | bone position].
    std::vector<gfx::Command> matrices;
    const gfx::Command* last = nullptr;
    for (const gfx::Command& command : gfx::GetLog()) {
        // Keeps only the latest matrix load, so one that is replaced before a draw does not count.
        // The pointer refers into the log, so nothing may be logged while it is in use.
        if (command.op == gfx::Op::LoadPositionMatrix) last = &command;
        if (command.op == gfx::Op::CallDisplayList && last != nullptr) matrices.push_back(*last);
    }
    ASSERT_EQ(matrices.size(), 2u);
    // The two bone poses as three rows of four, with the position in the last column.
    const float bones[2][3][4] = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 5}}, {{0, 0, 1, 2}, {0, 1, 0, -1}, {-1, 0, 0, 6}}};
    for (int strip = 0; strip < 2; ++strip) {
        float expected[3][4];
        // The view goes on the left: a vertex is placed by its bone first and by the view second.
        // Swapping the two would give another matrix.
        gfx::Concat34(Tavik_GX::s_xViewMatrix, bones[strip], expected);
        for (int element = 0; element < 12; ++element) {
            // The logged matrix is flat and row by row: element 7 is row 1, column 3, the y
            // offset.
            EXPECT_NEAR(matrices[strip].f[element], expected[element / 4][element % 4], 1e-5f)
                << "strip " << strip << " element " << element;
        }
    }
    // The vertices reach the GPU as stored: the second strip's first corner is (0.25, -0.25, -0.25).
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].vertices[0].position[0], 0.25f);
    EXPECT_EQ(draws[1].vertices[0].position[1], -0.25f);
    EXPECT_EQ(draws[1].vertices[0].normal[0], 1.0f);
}

// Gives the mesh both stored colours and alpha indices. The draw has to use white with the strip's
// index as its alpha, so index 77 comes out as (255, 255, 255, 77).
TEST_F(HierarchyDrawing, AlphaIndicesTakeTheirColourFromTheTableEvenWithStoredColours) {
    RigidMesh mesh = TwoBoxes();
    mesh.flags |= RigidMesh::kColours | RigidMesh::kAlphaIndex;
    mesh.strips[0].alphaIndex = 77;
    mesh.strips[1].alphaIndex = 200;
    // A stored colour unlike any table entry, so a draw that read the vertices' own colours would
    // fail in every channel.
    for (RigidMeshVertex& vertex : mesh.vertices) vertex.colour = {1, 2, 3, 4};
    ASSERT_TRUE(LoadMesh(mesh));
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 5}, {0, -1, 5}}, {0, 0, 0});
    gfx::ClearLog();
    Renderer::RenderHierarchy(kCrate, 0x1, 1.0f);
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 2u);
    const uint8_t expected[2][4] = {{255, 255, 255, 77}, {255, 255, 255, 200}};
    for (int strip = 0; strip < 2; ++strip) {
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_EQ(draws[strip].vertices[0].colour[0][channel], expected[strip][channel]) << strip;
        }
    }
}

// The check covers the whole mesh: the first strip's bone 0 does exist here, yet that strip is not
// drawn either, and no triangles are counted.
TEST_F(HierarchyDrawing, AMeshNamingBonesTheDrawnSkeletonLacksOrAnAbsentMeshDrawsNothing) {
    ASSERT_TRUE(LoadMesh(TwoBoxes()));
    // The mesh's second strip follows bone 1: a one-bone skeleton cannot place it.
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 5}}, {0, 0, 0});
    const int32_t before = Tavik_Render::s_aiNumberOfTrianglesRendered[3];
    gfx::ClearLog();
    Renderer::RenderHierarchy(kCrate, 0x1, 1.0f);
    Renderer::RenderHierarchy(Tavik_GetHashID("absent"), 0x1, 1.0f);
    EXPECT_TRUE(gfx::GetLogged(gfx::Op::CallDisplayList).empty());
    EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[3], before);
}

// The statistics use the triangle count in the strip's record, not the contents of its list: 5 + 7
// = 12 are counted with no display list called.
TEST_F(HierarchyDrawing, AStripWithoutAListStillCountsItsTriangles) {
    RigidMesh mesh = TwoBoxes();
    // An empty list given explicitly, so that the writer stores no bytes instead of building the
    // list of the box.
    mesh.strips[0].displayList = std::vector<uint8_t>{};
    mesh.strips[1].displayList = std::vector<uint8_t>{};
    mesh.strips[0].triangleCountField = 5;
    mesh.strips[1].triangleCountField = 7;
    ASSERT_TRUE(LoadMesh(mesh));
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 5}, {0, -1, 5}}, {0, 0, 0});
    const int32_t before = Tavik_Render::s_aiNumberOfTrianglesRendered[3];
    gfx::ClearLog();
    Renderer::RenderHierarchy(kCrate, 0x1, 1.0f);
    EXPECT_TRUE(gfx::GetLogged(gfx::Op::CallDisplayList).empty());
    EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[3] - before, 12);
}

// The loader takes a mesh with no vertices; its arrays reach the GPU empty, never as lengths wrapped
// below zero by the component offsets.
TEST_F(HierarchyDrawing, AMeshWithoutVerticesBindsEmptyArrays) {
    // Between them the flag sets put a normal, a colour or a texture coordinate behind the
    // position. With no vertices, a length worked out as the total less an offset of 6 would wrap
    // to 4294967290.
    for (const uint32_t flags : {RigidMesh::kNormals | RigidMesh::kColours | RigidMesh::kTexCoords,
                                 RigidMesh::kTexCoords, RigidMesh::kColours | RigidMesh::kAlphaIndex}) {
        SCOPED_TRACE(flags);
        RigidMesh mesh = TwoBoxes();
        mesh.flags = flags;
        mesh.vertices.clear();
        // The box lists refer to vertices that are now gone, so they are emptied too.
        for (RigidMeshStrip& strip : mesh.strips) strip.displayList = std::vector<uint8_t>{};
        ASSERT_TRUE(LoadMesh(mesh));
        skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 5}, {0, -1, 5}}, {0, 0, 0});
        gfx::ClearLog();
        Renderer::RenderHierarchy(kCrate, 0x1, 1.0f);
        const std::vector<gfx::Command> arrays = gfx::GetLogged(gfx::Op::SetArray);
        // Without this the loop below would pass even if no array had been bound.
        EXPECT_FALSE(arrays.empty());
        for (const gfx::Command& array : arrays) {
            // With alpha indices the colour array is the renderer's table, not the mesh's
            // vertices. It keeps its full length even here: 256 entries of 4 bytes make 1024.
            const bool alphaTable = (flags & RigidMesh::kAlphaIndex) != 0 &&
                                    array.i[0] == static_cast<int32_t>(gfx::Attribute::Colour0);
            EXPECT_EQ(array.i[2], alphaTable ? 1024 : 0) << "attribute " << array.i[0];
        }
        // The next case loads "crate" again and would be refused while this one is still loaded.
        Renderer::Reset();
    }
}

// The triangle counts come from the mesh file: their sum wraps round in the frame's statistics as the
// console's 32-bit adds do, rather than overflowing a signed counter.
TEST_F(HierarchyDrawing, TriangleCountsFromTheFileWrapTheFrameStatisticsRound) {
    RigidMesh mesh = TwoBoxes();
    // The highest signed 32-bit value plus the other strip's 3 is 0x80000002, which read as signed
    // is INT32_MIN + 2.
    mesh.strips[0].triangleCountField = 0x7FFFFFFFu;
    mesh.strips[1].triangleCountField = 3;
    ASSERT_TRUE(LoadMesh(mesh));
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 5}, {0, -1, 5}}, {0, 0, 0});
    // Both counters start from zero so that the wrapped sum can be checked outright; a difference
    // of two readings could itself overflow.
    Tavik_Render::s_aiNumberOfTrianglesRendered[3] = 0;
    Tavik_Render::s_iNumTriPassesRendered = 0;
    Renderer::RenderHierarchy(kCrate, 0x1, 1.0f);
    EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[3], INT32_MIN + 2);
    EXPECT_EQ(Tavik_Render::s_iNumTriPassesRendered, INT32_MIN + 2);
}

}  // namespace Tavik_GX_HierarchyRenderer_test_scope
}  // namespace
