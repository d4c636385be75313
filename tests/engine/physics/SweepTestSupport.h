// Shared by the sweep and gathering tests: a fixture with a live dynamics system (game gravity 20, a
// frame of 1/30 s) over a one-module level built from quads, and helpers that hand out objects; and the
// same fixture with the entity world, for the debris that lives as client entities.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Material_System.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace sweep_test {

constexpr float kGameGravity = 20.0f;
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kContact = 0.0016f;

// One module's geometry, written quad by quad (or triangle by triangle) with the side each face must
// point to; the corner order is turned round when it would give the other side.
class MeshBuilder {
public:
    MeshBuilder& Quad(std::array<Tavik_Vector_3, 4> corners, const Tavik_Vector_3& facing, uint16_t flags = 0,
                      int16_t material = -1) {
        if ((corners[1] - corners[0]).Cross(corners[2] - corners[0]).Dot(facing) < 0.0f) {
            std::swap(corners[1], corners[3]);
        }
        return Add({corners[0], corners[1], corners[2], corners[3]}, true, flags, material);
    }
    MeshBuilder& Triangle(std::array<Tavik_Vector_3, 3> corners, const Tavik_Vector_3& facing, uint16_t flags = 0,
                          int16_t material = -1) {
        if ((corners[1] - corners[0]).Cross(corners[2] - corners[0]).Dot(facing) < 0.0f) {
            std::swap(corners[1], corners[2]);
        }
        return Add({corners[0], corners[1], corners[2], Tavik_Vector_3()}, false, flags, material);
    }
    // A floor at height y (facing up, -y) over x and z from -half to half.
    MeshBuilder& Floor(float y, float half, uint16_t flags = 0, int16_t material = -1) {
        return Quad({{{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}}}, {0, -1, 0}, flags,
                    material);
    }
    // A wall across x = x0 from the floor up to height, over z from -half to half, facing -x (towards a
    // mover coming from smaller x).
    MeshBuilder& WallFacingMinusX(float x0, float height, float half) {
        return Quad({{{x0, 0, -half}, {x0, 0, half}, {x0, -height, half}, {x0, -height, -half}}}, {-1, 0, 0});
    }
    // A solid step from x = x0 to x1 rising to height: front face (facing -x), top (facing up) and back.
    MeshBuilder& Ledge(float x0, float x1, float height, float half) {
        WallFacingMinusX(x0, height, half);
        Quad({{{x0, -height, -half}, {x1, -height, -half}, {x1, -height, half}, {x0, -height, half}}}, {0, -1, 0});
        return Quad({{{x1, 0, -half}, {x1, 0, half}, {x1, -height, half}, {x1, -height, -half}}}, {1, 0, 0});
    }

    tools::CollisionMeshData mesh;

private:
    MeshBuilder& Add(const std::array<Tavik_Vector_3, 4>& corners, bool quad, uint16_t flags, int16_t material) {
        tools::CollisionPolygon polygon;
        const int count = quad ? 4 : 3;
        for (int corner = 0; corner < count; ++corner) {
            polygon.vertices[corner] = static_cast<uint16_t>(mesh.vertices.size());
            mesh.vertices.push_back(corners[corner]);
        }
        mesh.polygons.push_back(polygon);
        mesh.polygonFlags.push_back(flags);
        mesh.polygonMaterials.push_back(material);
        return *this;
    }
};

class SweepTest : public level_test::LevelWorldTest {
protected:
    void SetUp() override {
        LevelWorldTest::SetUp();
        Tavik_Material_System::Initialise();
        Tavik_Dynamics_System::Initialise();
        Tavik_Dynamics_System::s_fGravity = kGameGravity;
        Tavik_Timers::s_fGameTime = kFrame;
    }
    void TearDown() override {
        Tavik_Dynamics_System::SetFindCollisionObjCallback(nullptr);
        Tavik_Dynamics_System::SetFindCollisionPolyCallback(nullptr);
        Tavik_Dynamics_System::EmptyCandidateLists();
        Tavik_Dynamics_System::Shutdown();
        Tavik_Material_System::Shutdown();
        LevelWorldTest::TearDown();
    }

    // Loads a level of one module at the origin holding the mesh.
    void LoadLevel(const MeshBuilder& builder) {
        tools::LevelWorld world;
        tools::LevelModule module;
        module.name = "room";
        module.mesh = builder.mesh;
        world.modules = {module};
        const std::vector<bool> results = level_test::ReadChunks(level_test::WorldChunks(world));
        for (size_t chunk = 0; chunk < results.size(); ++chunk) {
            ASSERT_TRUE(results[chunk]) << "chunk " << chunk;
        }
    }

    // A dynamic object from the pool with the standard 0.6 x 1.8 x 0.6 figure box, feet at the position.
    static Tavik_Dynamic_DynamicObject* NewMover(const Tavik_Vector_3& position, uint16_t extraFlags = 0,
                                                 const Tavik_Collision_Object* shape = nullptr) {
        return static_cast<Tavik_Dynamic_DynamicObject*>(
            NewObstacle(TAVIK_DYNAMIC_BLOCK_DYNAMIC, position,
                        shape != nullptr ? *shape : *Tavik_Dynamic_Extents::GetDefaultBox(), extraFlags));
    }

    // An object of the kind from its pool, at the position with the shape and the flags added.
    static Tavik_Dynamic_Object* NewObstacle(TAVIK_DYNAMIC_BLOCK_TYPE kind, const Tavik_Vector_3& position,
                                             const Tavik_Collision_Object& shape, uint16_t extraFlags = 0) {
        Tavik_Dynamic_Object* object = nullptr;
        Tavik_Dynamics_System::AllocateDynamicsBlock(object, kind);
        EXPECT_NE(object, nullptr);
        if (object == nullptr) {
            return nullptr;
        }
        object->SetPosition(position);
        object->SetCollisionObject(&shape);
        object->AddFlags(extraFlags);
        return object;
    }

    static void RunFrames(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            Tavik_Dynamics_System::Update();
        }
    }

    // A material whose flags word is given; returns its engine id (meshes store ids of 1000 and above
    // unconverted).
    static int16_t MaterialWithFlags(uint32_t flags) {
        const int32_t id = Tavik_Material_System::CreateMaterial(-1);
        EXPECT_GE(id, Tavik_Material_System::FIRST_ID);
        Tavik_Material* material = Tavik_Material_System::GetMaterial(id);
        EXPECT_NE(material, nullptr);
        if (material != nullptr) {
            material->m_uFlags = flags;
            material->m_uTextureAnimationHash = 0;
        }
        return static_cast<int16_t>(id);
    }
};

// The sweep fixture with the entity registries, a one-console network and the shared random stream from
// its start. Every entity is destroyed at the end; one that stays listed after the reset fails the test.
class EntitySweepTest : public SweepTest {
protected:
    void SetUp() override {
        SweepTest::SetUp();
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_Network::Initialise(false, true, IgnoreMessage, IgnoreMessage, 1, 1, 1, nullptr);
        Tavik_Random::Initialise();
    }
    void TearDown() override {
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Entity_System::Reset();
        EXPECT_EQ(Tavik_Entity_Client::s_xList.GetHashed().GetEntryCount(), 0);
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
        AfterEntitiesStopped();
        SweepTest::TearDown();
    }
    // A suite's own resets once the entity world is gone, before the level and dynamics go.
    virtual void AfterEntitiesStopped() {}

private:
    static bool IgnoreMessage(Tavik_Message* /*message*/) { return true; }
};

}  // namespace sweep_test
