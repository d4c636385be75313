// The shape registry beyond reading its chunks: the collision box a shape-data record gives, the
// opacity a shape's material gives, and refusing a second shape of one hash.
#include "engine/render/Tavik_Shape_System.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "tests/engine/render/ResourceChunkFixture.h"
#include "tests/engine/render/ShapeTestSupport.h"

namespace {
namespace Tavik_Shape_System_test_scope {

// The level-file test below writes its mesh under this same name as a string, so the two must stay
// equal for the mesh to reach the shape.
const uint32_t kCrate = Tavik_GetHashID("registry_crate");

// The registry, the renderer and the material system hold static state that outlives a test. A
// shape left behind under kCrate would make the next RegisterBoxShape of that hash return null.
class ShapeRegistryTest : public testing::Test {
protected:
    void SetUp() override { Tavik_Material_System::Initialise(); }
    void TearDown() override {
        Tavik_GX_ShapeRenderer::Reset();
        Tavik_Shape_System::Reset();
        Tavik_Material_System::Shutdown();
    }
};

TEST_F(ShapeRegistryTest, ASecondShapeDataBoxResizesTheSameCollisionBox) {
    Tavik_Shape* shape = shape_test::RegisterBoxShape(kCrate, {-1, -1, -1}, {1, 1, 1});
    ASSERT_NE(shape, nullptr);
    Tavik_Shape_Handler& handler = Tavik_Shape_System::s_xHandler;
    // The box takes a minimum and a maximum per axis: x from 0 to 1, then y, then z.
    // RegisterBoxShape instead takes one whole corner after the other.
    const Tavik_Bounding_Box small(0, 1, 0, 1, 0, 1);
    handler.SetShapeData(kCrate, Tavik_Shape::DATA_HAS_BOX, &small);
    Tavik_Collision_Box* const box = shape->m_pxCollisionBox;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetBoundingBox(), small);

    const Tavik_Bounding_Box large(-4, 4, -2, 0, -4, 4);
    // The box pointer was read before this call, so comparing it afterwards shows that a holder of
    // the pointer sees the new size without fetching it again.
    handler.SetShapeData(kCrate, Tavik_Shape::DATA_HAS_BOX | Tavik_Shape::DATA_NOT_DRAWN, &large);
    EXPECT_EQ(shape->m_pxCollisionBox, box) << "resized in place";
    EXPECT_EQ(box->GetBoundingBox(), large);
    EXPECT_EQ(shape->m_uShapeData, Tavik_Shape::DATA_HAS_BOX | Tavik_Shape::DATA_NOT_DRAWN);

    // Without a box only the word changes; an unknown hash changes nothing.
    handler.SetShapeData(kCrate, 0, nullptr);
    // Clearing DATA_HAS_BOX in the word does not drop the box object, so a set pointer does not
    // imply a set flag.
    EXPECT_EQ(shape->m_pxCollisionBox, box);
    EXPECT_EQ(shape->m_uShapeData, 0u);
    handler.SetShapeData(Tavik_GetHashID("unknown"), 1, &large);
}

TEST_F(ShapeRegistryTest, AShapeIsTranslucentWhenItsMaterialBlendsOrIsMarkedSo) {
    struct Case {
        const char* name;
        bool hasMaterial;
        uint32_t materialFlags;
        bool opaque;
    };
    // Either 0x2 or 0x1000 is enough to make the shape translucent. 0x1 has no say in it, and a
    // mesh without a material counts as opaque.
    const Case cases[] = {
        {"no mesh material", false, 0, true},
        {"a plain material", true, 0x1, true},
        {"a blending material", true, 0x2, false},
        {"a material marked translucent", true, 0x1000, false},
        {"both", true, 0x1002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list has one slot, for file material 0. CreateMaterial(0) fills it, and index 0 in
        // the mesh then resolves to the index returned here, while -1 in the mesh means no
        // material.
        Tavik_Material_System::NewConversionList(1);
        const int32_t material = Tavik_Material_System::CreateMaterial(0);
        ASSERT_NE(material, -1);
        Tavik_Material_System::GetMaterial(material)->m_uFlags = c.materialFlags;
        Tavik_Shape* shape = shape_test::RegisterBoxShape(kCrate, {-1, -1, -1}, {1, 1, 1});
        ASSERT_NE(shape, nullptr);
        ASSERT_TRUE(shape_test::LoadMesh(tools::ShapeMeshWriter::Box(kCrate, {-1, -1, -1}, {1, 1, 1}, c.hasMaterial ? 0 : -1)));
        EXPECT_EQ(shape->Platform_GetMaterialIdx(), c.hasMaterial ? material : -1);
        EXPECT_EQ(shape->Platform_IsOpaque(), c.opaque);
        // The next case registers kCrate again and would be refused if this shape stayed.
        // Materials are reset rather than shut down because the loop goes on creating them.
        Tavik_GX_ShapeRenderer::Reset();
        Tavik_Shape_System::Reset();
        Tavik_Material_System::Reset();
    }
}

TEST_F(ShapeRegistryTest, ASecondShapeOfOneHashIsRefusedAndTheFirstStays) {
    Tavik_Shape* first = shape_test::RegisterBoxShape(kCrate, {-1, -1, -1}, {1, 1, 1});
    ASSERT_NE(first, nullptr);
    // The second box is five times larger, so bounds of 1 afterwards prove that the refused call
    // neither replaced nor resized the first shape.
    EXPECT_EQ(shape_test::RegisterBoxShape(kCrate, {-5, -5, -5}, {5, 5, 5}), nullptr);
    EXPECT_EQ(Tavik_Shape_System::s_xHandler.GetDataByHash(kCrate), first);
    EXPECT_EQ(first->GetBounds()->GetBoundingBox(), Tavik_Bounding_Box(-1, 1, -1, 1, -1, 1));
}

TEST_F(ShapeRegistryTest, AShapeWithItsOwnCollisionMeshKeepsItsBoundsWhenItsRenderMeshArrives) {
    Tavik_Shape* shape = shape_test::RegisterBoxShape(kCrate, {-1, -1, -1}, {1, 1, 1});
    ASSERT_NE(shape, nullptr);
    // The render mesh reaches 3 units and the collision mesh 1, so the two cannot be confused. A
    // shape with a collision mesh takes no second set of bounds from its render mesh.
    ASSERT_TRUE(shape_test::LoadMesh(tools::ShapeMeshWriter::Box(kCrate, {-3, -3, -3}, {3, 3, 3}, -1)));
    EXPECT_EQ(shape->m_pxMeshBounds, nullptr);
    EXPECT_EQ(shape->GetBounds(), static_cast<const Tavik_Collision_Object*>(shape->m_pxCollisionMesh));
}

// ---- Through the loader ---------------------------------------------------------------------------------------

class ShapeLevelFile : public ResourceChunkTest {
protected:
    void TearDown() override {
        Tavik_GX_ShapeRenderer::Reset();
        Tavik_ConsoleResource_Store::Reset();
        ResourceChunkTest::TearDown();
    }
};

TEST_F(ShapeLevelFile, AShapeWithoutCollisionTakesTheBoxOfTheMeshItsFileCarries) {
    // Payload flags 0x6: render data and a fragment type; the mesh follows in the same file.
    tools::ChunkWriter chunks;
    tools::ShapePayload payload;
    payload.renderData = true;
    payload.fragmentType = 0x77;
    tools::ShapeMeshWriter::Shape(chunks, kCrate, payload);
    tools::ShapeMeshWriter::Resource(chunks, "registry_crate", tools::ShapeMeshWriter::Box(kCrate, {-1, -2, -1}, {1, 0, 1}, -1));
    ASSERT_TRUE(Load(chunks));

    const Tavik_Shape* shape = Tavik_Shape_System::s_xHandler.GetDataByHash(kCrate);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_pxCollisionMesh, nullptr);
    EXPECT_EQ(shape->m_uFragmentType, 0x77u);
    ASSERT_NE(shape->GetBounds(), nullptr);
    // With no collision mesh, these numbers come from the render mesh. Its y runs from -2 to 0,
    // unlike x and z, so a swapped axis would show.
    EXPECT_EQ(shape->GetBounds()->GetBoundingBox(), Tavik_Bounding_Box(-1, 1, -2, 0, -1, 1));
    EXPECT_NE(Tavik_GX_ShapeRenderer::GetShape(kCrate), nullptr);
    EXPECT_EQ(Tavik_ConsoleResource_Store::GetCount(Tavik_ConsoleResource_Store::KIND_SHAPE_RENDER_DATA), 0u)
        << "the renderer holds its own copy";
}

}  // namespace Tavik_Shape_System_test_scope
}  // namespace
