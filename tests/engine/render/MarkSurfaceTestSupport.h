// Shared by the shadow and decal tests: a level made of given collision triangles, so that the surfaces
// the marks are painted on are known exactly.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Tavik_Dynamics_System.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace mark_test {

struct Triangle {
    Tavik_Vector_3 a;
    Tavik_Vector_3 b;
    Tavik_Vector_3 c;
};

// A triangle facing up (normal -y) in the plane y = height over x and z from the given corner.
inline Triangle FloorTriangle(float x, float z, float size, float height) {
    return {{x, height, z}, {x + size, height, z}, {x + size, height, z + size}};
}

// A square floor at a height made of cells x cells pieces of two triangles each, centred on the origin.
inline std::vector<Triangle> FloorGrid(float halfSize, int cells, float height) {
    std::vector<Triangle> triangles;
    const float step = 2.0f * halfSize / static_cast<float>(cells);
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const float x = -halfSize + step * static_cast<float>(column);
            const float z = -halfSize + step * static_cast<float>(row);
            triangles.push_back({{x, height, z}, {x + step, height, z}, {x + step, height, z + step}});
            triangles.push_back({{x, height, z}, {x + step, height, z + step}, {x, height, z + step}});
        }
    }
    return triangles;
}

// The level stores a marks test needs, started and put back; usable beside any other fixture.
class MarkWorld {
public:
    static void Start() {
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        Stores::ResetStores();
        level_test::ResetCameras();
        Tavik_Dynamics_System::Initialise();
    }
    static void Stop() {
        Tavik_Dynamics_System::Shutdown();
        Stores::ResetStores();
        level_test::ResetCameras();
    }

    // One module holding exactly these triangles (corner order gives each its facing); replaces the
    // level loaded before.
    static void LoadTriangles(const std::vector<Triangle>& triangles) {
        Stores::ResetStores();
        tools::CollisionMeshData mesh;
        for (const Triangle& triangle : triangles) {
            const auto first = static_cast<uint16_t>(mesh.vertices.size());
            mesh.vertices.push_back(triangle.a);
            mesh.vertices.push_back(triangle.b);
            mesh.vertices.push_back(triangle.c);
            mesh.polygons.push_back(tools::CollisionPolygon{{first, static_cast<uint16_t>(first + 1),
                                                             static_cast<uint16_t>(first + 2),
                                                             tools::CollisionPolygon::kTriangle}});
            mesh.polygonFlags.push_back(0);
            mesh.polygonMaterials.push_back(-1);
        }
        tools::LevelModule module;
        module.name = "marks";
        module.mesh = std::move(mesh);
        tools::LevelWorld world;
        world.modules = {module};
        for (bool result : level_test::ReadChunks(level_test::WorldChunks(world))) {
            ASSERT_TRUE(result);
        }
    }

private:
    struct Stores : level_test::LevelWorldTest {
        using level_test::LevelWorldTest::ResetStores;
    };
};

class MarkSurfaceTest : public testing::Test {
protected:
    void SetUp() override { MarkWorld::Start(); }
    void TearDown() override { MarkWorld::Stop(); }
    static void LoadTriangles(const std::vector<Triangle>& triangles) { MarkWorld::LoadTriangles(triangles); }
};

}  // namespace mark_test
