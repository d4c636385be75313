// Shared by the ragdoll physics tests: small levels of floor quads read through the level readers, one
// material that ragdolls pass through (material flag 0x00200000), the physics system started and shut
// down around each test, and the frame's game time put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/physics/Tavik_Physics_Contact.h"
#include "engine/physics/Tavik_Physics_Ragdoll_System.h"
#include "engine/physics/Tavik_Physics_System.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"
#include "tools/lib/LevelWorldWriter.h"

namespace physics_test {

inline void ExpectVector(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A horizontal quad at height y (its face looking up, towards -y), halfSize either side of the module's
// origin in x and z. The quad's diagonal runs from (-h, -h) to (h, h).
inline tools::CollisionPolygon Quad(uint16_t first) {
    return tools::CollisionPolygon{{first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)}};
}
inline tools::LevelModule FloorModule(const Tavik_Vector_3& position, float halfSize = 5.0f, uint16_t polygonFlags = 0,
                                      int16_t materialFile = -1) {
    tools::CollisionMeshData mesh;
    mesh.vertices = {{-halfSize, 0, -halfSize}, {halfSize, 0, -halfSize}, {halfSize, 0, halfSize}, {-halfSize, 0, halfSize}};
    mesh.polygons = {Quad(0)};
    mesh.polygonFlags = {polygonFlags};
    if (materialFile != -1) {
        mesh.polygonMaterials = {materialFile};
    }
    tools::LevelModule module;
    module.position = position;
    module.mesh = mesh;
    return module;
}

// The level stores, the readers, the pass-through material and the physics system; a fixture calls
// SetUpLevel and TearDownLevel around each test.
class PhysicsLevel {
public:
    // File material number of the material whose flag 0x00200000 lets ragdolls through.
    static constexpr int16_t kPassThroughFile = 0;

    void SetUpLevel() {
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        ResetStores();
        Tavik_Material_System::Initialise();
        Tavik_Material_System::NewConversionList(1);
        m_iPassThroughMaterial = Tavik_Material_System::CreateMaterial(kPassThroughFile);
        ASSERT_GE(m_iPassThroughMaterial, Tavik_Material_System::FIRST_ID);
        Tavik_Material_System::GetMaterial(m_iPassThroughMaterial)->m_uFlags = Tavik_Material_System::FLAG_COLLISION_4;
        Tavik_Physics_System::Initialise();
    }
    void TearDownLevel() {
        Tavik_Physics_System::Shutdown();
        ResetStores();
        Tavik_Material_System::Shutdown();
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
    }

    // Reads the modules' level structure through the registered readers, as the loader does.
    static void Load(std::vector<tools::LevelModule> modules) {
        tools::LevelWorld world;
        world.environmentName = "levels\\Physics_Test";
        for (size_t module = 0; module < modules.size(); ++module) {
            modules[module].name = "module" + std::to_string(module);
        }
        world.modules = std::move(modules);
        const std::vector<bool> results = level_test::ReadChunks(level_test::WorldChunks(world));
        for (size_t chunk = 0; chunk < results.size(); ++chunk) {
            ASSERT_TRUE(results[chunk]) << "chunk " << chunk;
        }
    }
    // One floor quad at y = 0 around the origin.
    static void LoadFloor() { Load({FloorModule({0.0f, 0.0f, 0.0f})}); }

    // One frame of the physics clock with the given game time step.
    static void Frame(float gameTime) {
        Tavik_Timers::s_fGameTime = gameTime;
        Tavik_Physics_System::Update();
    }

    int32_t m_iPassThroughMaterial = -1;

private:
    static void ResetStores() {
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
    }

    float m_fSavedGameTime = 0.0f;
};

class PhysicsLevelTest : public ::testing::Test, public PhysicsLevel {
protected:
    void SetUp() override { SetUpLevel(); }
    void TearDown() override { TearDownLevel(); }
};

}  // namespace physics_test
