// The GPU shape renderer: reading a shape's render data (counts and indices checked before anything is
// kept), drawing it for the cameras of a mask as the recorder logs it, and one picture of a generated
// shape drawn through a shape instance by the executor.
#include "engine/platform/Tavik_GX_ShapeRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/PictureFixture.h"
#include "tests/engine/render/ShapeTestSupport.h"
#include "tools/lib/TplWriter.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_GX_ShapeRenderer_test_scope {

using tools::ShapeMesh;
using tools::ShapeMeshWriter;
using Renderer = Tavik_GX_ShapeRenderer;

const uint32_t kPanel = Tavik_GetHashID("panel");

// A 4 x 3 panel at z 4 facing a camera at the origin that looks along +z: its texture's s runs down the
// picture (y grows downwards), t across it.
ShapeMesh Panel(int32_t material) {
    return ShapeMeshWriter::Quad(kPanel, {-2.0f, -1.5f, 4.0f}, {-2.0f, 1.5f, 4.0f}, {2.0f, 1.5f, 4.0f},
                                 {2.0f, -1.5f, 4.0f}, material);
}

bool Load(const ShapeMesh& mesh) { return shape_test::LoadMesh(mesh); }

// ---- Reading -----------------------------------------------------------------------------------------------------

class ShapeMeshReading : public testing::Test {
protected:
    void SetUp() override {
        Tavik_Material_System::Initialise();
        allocationsBefore_ = Tavik_Wii_MEM2::s_uNumAllocations;
    }
    void TearDown() override {
        Renderer::Reset();
        EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, allocationsBefore_) << "every mesh block is freed";
        Tavik_Shape_System::Reset();
        Tavik_Material_System::Shutdown();
    }
    uint32_t allocationsBefore_ = 0;
};

TEST_F(ShapeMeshReading, TheMeshKeepsItsConvertedMaterialBoxVerticesAndStrip) {
    Tavik_Material_System::NewConversionList(3);
    Tavik_Material_System::CreateMaterial(0);
    Tavik_Material_System::CreateMaterial(1);
    const int32_t third = Tavik_Material_System::CreateMaterial(2);
    ASSERT_TRUE(Load(Panel(2)));

    const Tavik_GX_Shape* shape = Renderer::GetShape(kPanel);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_iMaterial, third) << "the file's material number is converted";
    EXPECT_EQ(Renderer::GetShapeMaterial(kPanel), third);
    EXPECT_EQ(shape->m_uIndexCount, 4u);
    EXPECT_EQ(shape->m_uVertexCount, 4u);
    Tavik_Bounding_Box box;
    ASSERT_TRUE(Renderer::GetShapeBoundingBox(kPanel, box));
    EXPECT_EQ(box, Tavik_Bounding_Box(-2.0f, 2.0f, -1.5f, 1.5f, 4.0f, 4.0f));
    // The GPU reads the vertices big-endian, as stored: vertex 2's position x, normal z and t.
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(shape->m_pucVertices + 2 * 32 + 0), 2.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(shape->m_pucVertices + 2 * 32 + 20), -1.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(shape->m_pucVertices + 2 * 32 + 28), 1.0f);
    // The strip as one draw of format 3: each index three times (position, normal, texture coordinate).
    const std::vector<uint8_t> list(shape->m_pucDisplayList, shape->m_pucDisplayList + shape->m_uDisplayListSize);
    const std::vector<uint8_t> expected = {0x9B, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1,
                                           0,    3, 0, 3, 0, 3, 0, 2, 0, 2, 0, 2};
    EXPECT_EQ(list, expected);

    EXPECT_EQ(Renderer::GetShapeMaterial(Tavik_GetHashID("absent")), -1);
    EXPECT_FALSE(Renderer::GetShapeBoundingBox(Tavik_GetHashID("absent"), box));
}

TEST_F(ShapeMeshReading, AHashAlreadyLoadedIsRefusedAndTheFirstMeshStays) {
    ASSERT_TRUE(Load(Panel(-1)));
    ShapeMesh other = ShapeMeshWriter::Box(kPanel, {0, 0, 0}, {1, 1, 1}, -1);
    EXPECT_FALSE(Load(other));
    EXPECT_EQ(Renderer::GetShape(kPanel)->m_uVertexCount, 4u);
}

TEST_F(ShapeMeshReading, MalformedMeshesAreRefusedWithNothingKept) {
    struct Case {
        const char* name;
        ShapeMesh mesh;
    };
    std::vector<Case> cases;
    {
        // A strip count reaches the GPU as 16 bits.
        ShapeMesh mesh = Panel(-1);
        mesh.indices.assign(65536, 0);
        cases.push_back({"65,536 indices", mesh});
    }
    {
        ShapeMesh mesh = Panel(-1);
        mesh.indices[2] = 4;
        cases.push_back({"an index at the vertex count", mesh});
    }
    {
        ShapeMesh mesh = Panel(-1);
        mesh.indices.push_back(0xFFFF);
        cases.push_back({"an index far past the vertices", mesh});
    }
    {
        ShapeMesh mesh = Panel(-1);
        mesh.vertexCountField = 5;
        cases.push_back({"more vertices than the data holds", mesh});
    }
    {
        ShapeMesh mesh = Panel(-1);
        mesh.indexCountField = 5;
        cases.push_back({"more indices than the data holds", mesh});
    }
    {
        ShapeMesh mesh = Panel(-1);
        mesh.vertexCountField = 0x08000000;  // x 32 wraps a 32-bit size to 0
        cases.push_back({"a vertex count whose size wraps", mesh});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Load(c.mesh));
        EXPECT_EQ(Renderer::GetShape(kPanel), nullptr);
        EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, allocationsBefore_);
    }

    // Cut short anywhere, the data is refused.
    const std::vector<uint8_t> bytes = ShapeMeshWriter::RenderData(Panel(-1));
    for (uint32_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(Renderer::AddShape(bytes.data(), size)) << "size " << size;
    }
    EXPECT_EQ(Renderer::GetShape(kPanel), nullptr);
}

TEST_F(ShapeMeshReading, TheLargestStripAndAnEmptyMeshAreKept) {
    ShapeMesh largest = Panel(-1);
    largest.indices.assign(65535, 1);
    ASSERT_TRUE(Load(largest));
    EXPECT_EQ(Renderer::GetShape(kPanel)->m_uIndexCount, 65535u);

    ShapeMesh empty;
    empty.hash = Tavik_GetHashID("empty");
    ASSERT_TRUE(Load(empty));
    const Tavik_GX_Shape* shape = Renderer::GetShape(empty.hash);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_pucVertices, nullptr);
    EXPECT_EQ(shape->m_pucDisplayList, nullptr);
}

TEST_F(ShapeMeshReading, TheResourceFileHookLoadsTheMesh) {
    const std::vector<uint8_t> bytes = ShapeMeshWriter::RenderData(Panel(-1));
    EXPECT_TRUE(Tavik_Chunk_ResourceFile::Platform_LoadShapeMesh("panel", 0, 0, bytes.data(),
                                                                 static_cast<uint32_t>(bytes.size())));
    EXPECT_NE(Renderer::GetShape(kPanel), nullptr);
    EXPECT_FALSE(Tavik_Chunk_ResourceFile::Platform_LoadShapeMesh("panel", 0, 0, nullptr, 0));
}

// ---- Drawing -----------------------------------------------------------------------------------------------------

// The back end with three cameras, each on its own third of the screen (so its viewport's y says which
// camera a draw belongs to), all at the origin looking along +z.
class ShapeDrawing : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        Tavik_Material_System::Initialise();
        shape_test::ResetCameras();
    }
    void TearDown() override {
        Renderer::Reset();
        Tavik_Shape_System::Reset();
        Tavik_Material_System::Shutdown();
        shape_test::ResetCameras();
        BackEndTest::TearDown();
    }
};

TEST_F(ShapeDrawing, EachActiveCameraInTheMaskDrawsHighestFirstAndCountsTheStrip) {
    camera_test::ThreeCameras();
    ASSERT_TRUE(Load(ShapeMeshWriter::Box(kPanel, {-1, -1, 3}, {1, 1, 5}, -1)));
    const int32_t triangles = static_cast<int32_t>(Renderer::GetShape(kPanel)->m_uIndexCount) - 2;
    struct Case {
        const char* name;
        uint32_t mask;
        bool camera1Active;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"cameras 0 and 2", 0x5, true, {"camera 2", "draw", "camera 0", "draw"}},
        {"all three, camera 1 switched off", 0x7, false, {"camera 2", "draw", "camera 0", "draw"}},
        {"camera 1 alone", 0x2, true, {"camera 1", "draw"}},
        {"a camera beyond those in use", 0x8, true, {}},
        {"no camera", 0x0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Camera::s_axCameraStorage[1].m_bActive = c.camera1Active;
        const int32_t before = Tavik_Render::s_aiNumberOfTrianglesRendered[Renderer::kTriangleCounter];
        const int32_t passesBefore = Tavik_Render::s_iNumTriPassesRendered;
        gfx::ClearLog();
        Renderer::RenderShape(kPanel, c.mask, {0, 0, 0}, Tavik_Matrix_3x3(), 1.0f);
        const std::vector<std::string> drawn = camera_test::DrawLog(false);
        EXPECT_EQ(drawn, c.expected);
        const int32_t draws = static_cast<int32_t>(c.expected.size() / 2);
        EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[Renderer::kTriangleCounter] - before, draws * triangles);
        EXPECT_EQ(Tavik_Render::s_iNumTriPassesRendered - passesBefore, draws * triangles);
    }
}

TEST_F(ShapeDrawing, TheStripReachesTheGpuAsTheMeshsVerticesUnderTheViewAndPlacement) {
    ASSERT_TRUE(Load(Panel(-1)));
    // Half a turn about y and a move along +x.
    Tavik_Matrix_3x3 halfTurn;
    halfTurn.SetColumn(0, {-1, 0, 0});
    halfTurn.SetColumn(2, {0, 0, -1});
    gfx::ClearLog();
    Renderer::RenderShape(kPanel, 0x1, {3, 0, 0}, halfTurn, 1.0f);
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].i[0], static_cast<int32_t>(gfx::Primitive::TriangleStrip));
    const ShapeMesh panel = Panel(-1);
    const uint16_t order[4] = {0, 1, 3, 2};
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    for (int vertex = 0; vertex < 4; ++vertex) {
        const tools::ShapeVertex& source = panel.vertices[order[vertex]];
        EXPECT_EQ(draws[0].vertices[vertex].position[0], source.position.x) << vertex;
        EXPECT_EQ(draws[0].vertices[vertex].position[2], source.position.z) << vertex;
        EXPECT_EQ(draws[0].vertices[vertex].normal[2], source.normal.z) << vertex;
        EXPECT_EQ(draws[0].vertices[vertex].texCoord[0][0], source.texCoord[0]) << vertex;
    }
    // Position matrix 0 = view x placement; the camera at the origin looking along +z has the identity
    // view up to the console's axes, so the placement's translation and turn show in it.
    const std::vector<gfx::Command> matrices = gfx::GetLogged(gfx::Op::LoadPositionMatrix);
    ASSERT_FALSE(matrices.empty());
    float expectedModelView[3][4];
    const float placement[3][4] = {{-1, 0, 0, 3}, {0, 1, 0, 0}, {0, 0, -1, 0}};
    gfx::Concat34(Tavik_GX::s_xViewMatrix, placement, expectedModelView);
    for (int element = 0; element < 12; ++element) {
        EXPECT_NEAR(matrices.back().f[element], expectedModelView[element / 4][element % 4], 1e-5f) << element;
    }
}

TEST_F(ShapeDrawing, AnAbsentMeshDrawsNothing) {
    gfx::ClearLog();
    Renderer::RenderShape(kPanel, 0x1, {0, 0, 0}, Tavik_Matrix_3x3(), 1.0f);
    EXPECT_TRUE(gfx::GetLog().empty());
}

// ---- One picture -------------------------------------------------------------------------------------------------

class ShapePicture : public TexturedPictureTest<ShapeDrawing> {
protected:
    void SetUp() override {
        // Red where s is below a half, blue above.
        tools::TplImage halves = tools::TplImage::Filled(8, 8, gfx::TexelFormat::RGBA8, {255, 0, 0, 255});
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 4; x < 8; ++x) halves.Set(x, y, {0, 0, 255, 255});
        }
        SetUpWithTexture("panel", halves);
    }
};

TEST_F(ShapePicture, APanelShapeDrawnThroughItsInstanceGivesTheExpectedPixels) {
    ASSERT_NE(texture_, -1);
    Tavik_Material_System::NewConversionList(1);
    const int32_t material = Tavik_Material_System::CreateMaterial(0);
    ASSERT_NE(material, -1);
    Tavik_Material_System::GetMaterial(material)->m_aiTextureIDs[0] = texture_;
    ASSERT_TRUE(Load(Panel(0)));
    tools::ShapePayload payload;
    payload.collisionMesh = ShapeMeshWriter::BoxCollision({-2, -1.5f, 4}, {2, 1.5f, 4});
    ASSERT_NE(shape_test::RegisterShape(kPanel, payload), nullptr);

    // Lit flat and white, so the texture shows as it is.
    Tavik_Shape_Instance instance(kPanel);
    instance.SetFlags(Tavik_Shape_Instance::FLAG_FLAT_AMBIENT);
    instance.Platform_SetAmbientRGB(255, 255, 255, 255);
    instance.SetNewPosAndOri({0, 0, 0}, Tavik_Matrix_3x3());
    Tavik_Render::BeginFrame();
    instance.Render(0x1);
    Tavik_Render::EndFrame();

    // At distance 4 the panel's half-width 2 covers x = 320 +- 320 x (2 / 4) / 0.891 = 140 .. 500 and its
    // half-height 1.5 covers y = 240 +- 240 x (1.5 / 4) / 0.668 = 105 .. 375; s runs down the picture.
    ExpectPixels({{"upper half", 320, 170, {255, 0, 0}},
                  {"lower half", 320, 310, {0, 0, 255}},
                  {"near the top left corner", 150, 115, {255, 0, 0}},
                  {"near the bottom right corner", 490, 365, {0, 0, 255}},
                  {"left of the panel", 120, 240, {0, 0, 0}},
                  {"above the panel", 320, 90, {0, 0, 0}}},
                 8);
}

}  // namespace Tavik_GX_ShapeRenderer_test_scope
}  // namespace
