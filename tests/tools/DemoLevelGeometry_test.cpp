// The demo level's drawn geometry loads with it: one mesh per room, its strips textured through the
// level's materials, the world-space meshes lying inside their modules' boxes.
#include <gtest/gtest.h>

#include "engine/physics/Tavik_Module_System.h"
#include "engine/platform/Tavik_GX_Environment.h"
#include "engine/render/Tavik_ConsoleResource_Store.h"
#include "engine/render/Tavik_Material_System.h"
#include "tests/tools/LevelLoadFixture.h"
#include "tools/lib/DemoLevelWriter.h"

namespace {
namespace DemoLevelGeometry_test_scope {

class DemoLevelGeometry : public LevelLoadTest {};

TEST_F(DemoLevelGeometry, EachRoomHasATexturedMeshWithinItsModule) {
    ASSERT_TRUE(LoadChunks(tools::DemoLevelChunks(), "envs/level_01.wii"));
    ASSERT_TRUE(Tavik_GX_Environment::IsLoaded());
    EXPECT_EQ(Tavik_ConsoleResource_Store::GetCount(Tavik_ConsoleResource_Store::KIND_LEVEL_GEOMETRY), 0u)
        << "the renderer holds its own copy; the chunk's bytes are not kept beside it";
    const Tavik_Module_Handler& handler = Tavik_Module_System::s_xHandler;
    // The loop uses one index for both mesh and module, so the counts must agree before it starts;
    // a mismatch ends the test here.
    ASSERT_EQ(Tavik_GX_Environment::s_uNumberOfMeshes, static_cast<uint32_t>(handler.GetNumModules()));
    for (int32_t module = 0; module < handler.GetNumModules(); ++module) {
        SCOPED_TRACE(module);
        const Tavik_GX_Env_Mesh& mesh = *Tavik_GX_Environment::GetMesh(static_cast<uint32_t>(module));
        // Without this check a mesh with no strips would pass, because the strip loop below would
        // have nothing to look at.
        ASSERT_GT(mesh.m_uNumStrips, 0u);
        for (uint32_t strip = 0; strip < mesh.m_uNumStrips; ++strip) {
            // A texture ID of -1 means that the strip's material has no texture in its first slot.
            EXPECT_NE(Tavik_Material_System::GetTextureID(mesh.m_pxStrips[strip].m_iMaterial, 0), -1) << strip;
            EXPECT_NE(mesh.m_pxStrips[strip].m_pucDisplayList, nullptr) << strip;
        }
        Tavik_Bounding_Box box;
        // This has to be fatal, since the comparisons below read the box that the call fills in.
        ASSERT_TRUE(handler.GetModuleData(module)->GetWorldBox(box));
        // The mesh may stick out by 0.01 to allow for rounding. x and z are compared; the height
        // is not, so this test says nothing about floors and ceilings.
        EXPECT_GE(mesh.m_xBoundingBox.minX, box.minX - 0.01f);
        EXPECT_LE(mesh.m_xBoundingBox.maxX, box.maxX + 0.01f);
        EXPECT_GE(mesh.m_xBoundingBox.minZ, box.minZ - 0.01f);
        EXPECT_LE(mesh.m_xBoundingBox.maxZ, box.maxZ + 0.01f);
    }
}

}  // namespace DemoLevelGeometry_test_scope
}  // namespace
