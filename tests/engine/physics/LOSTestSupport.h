// Shared by the line-of-sight tests: levels made of upright walls across the x axis, read through the
// level readers, with one material that rays pass through by default, and a sphere body for test
// entities.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_Maths.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/LevelWorldWriter.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "engine/entity/Tavik_Entity_Renderable.h"

namespace los_test {

// Test rays run along +x at this height and depth, through the middle of every wall.
constexpr float kRayY = -2.0f;
constexpr float kRayZ = 0.5f;
const Tavik_Vector_3 kAlongX(1.0f, 0.0f, 0.0f);

inline void ExpectVector(const Tavik_Vector_3& xActual, const Tavik_Vector_3& xExpected, float fTolerance = 1e-5f) {
    EXPECT_NEAR(xActual.x, xExpected.x, fTolerance);
    EXPECT_NEAR(xActual.y, xExpected.y, fTolerance);
    EXPECT_NEAR(xActual.z, xExpected.z, fTolerance);
}

// A module holding one wall quad across the x axis at x, 4 high (y -4..0) and 4 wide (z -2..2), its
// front face looking towards -x. A material file number of -1 gives it no material.
inline tools::LevelModule Wall(float fX, uint16_t uFlags = 0, int16_t sMaterialFile = -1) {
    tools::CollisionMeshData xMesh;
    xMesh.vertices = {{0, -4, -2}, {0, -4, 2}, {0, 0, 2}, {0, 0, -2}};
    xMesh.polygons = {tools::CollisionPolygon{{0, 1, 2, 3}}};
    xMesh.polygonFlags = {uFlags};
    if (sMaterialFile != -1) {
        xMesh.polygonMaterials = {sMaterialFile};
    }
    tools::LevelModule xModule;
    xModule.position = {fX, 0.0f, 0.0f};
    xModule.mesh = xMesh;
    return xModule;
}

// What a test entity's body does with a ray: a sphere that records a nearer hit with the entity's GUID.
inline bool SphereHit(uint32_t uGuid, const Tavik_Vector_3& xCentre, float fRadius, const Tavik_LOS_InputData& xInput,
                      Tavik_LOS_OutputData& xOutput) {
    if (xInput.m_uIgnoreGUID != Tavik_LOS_InputData::NO_GUID && xInput.m_uIgnoreGUID == uGuid) {
        return false;
    }
    float fDistance = 0.0f;
    if (!Tavik_Maths::RayIntersectsSphere(xInput.m_xOrigin, xInput.m_xDirection, xCentre, fRadius, &fDistance) ||
        fDistance >= xOutput.m_fDistance) {
        return false;
    }
    Tavik_Vector_3 xNormal = xInput.m_xOrigin + xInput.m_xDirection * fDistance - xCentre;
    xNormal.Normalise();
    xOutput.RecordSurfaceHit(fDistance, 0, -1, xNormal);
    xOutput.m_uEntityGUID = uGuid;
    return true;
}

// The level stores, readers and the one shoot-through material; everything put back afterwards.
class LOSLevel {
public:
    // File material number of the material whose flag 0x00400000 lets default rays through.
    static constexpr int16_t kShootThroughFile = 0;

    void SetUpLevel() {
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        ResetStores();
        Tavik_Material_System::Initialise();
        Tavik_Material_System::NewConversionList(1);
        m_sShootThroughMaterial = static_cast<int16_t>(Tavik_Material_System::CreateMaterial(kShootThroughFile));
        ASSERT_GE(m_sShootThroughMaterial, Tavik_Material_System::FIRST_ID);
        Tavik_Material_System::GetMaterial(m_sShootThroughMaterial)->m_uFlags = Tavik_Material_System::FLAG_COLLISION_8;
    }
    void TearDownLevel() {
        ResetStores();
        Tavik_Material_System::Shutdown();
    }

    // Reads the modules' level structure through the registered readers, as the loader does.
    void Load(std::vector<tools::LevelModule> xModules) {
        tools::LevelWorld xWorld;
        xWorld.environmentName = "levels\\LOS_Test";
        for (size_t uModule = 0; uModule < xModules.size(); ++uModule) {
            xModules[uModule].name = "wall" + std::to_string(uModule);
        }
        xWorld.modules = std::move(xModules);
        tools::ChunkWriter xWriter;
        tools::LevelWorldWriter::World(xWriter, xWorld);
        const std::vector<uint8_t>& xBytes = xWriter.Data();
        Tavik_Chunk_Memory_Stream xStream(xBytes.data(), static_cast<uint32_t>(xBytes.size()));
        Tavik_Chunk_Header xHeader;
        while (xStream.ReadChunk_GetNextID(xHeader)) {
            ASSERT_TRUE(xStream.ReadChunk_GetNextHeader(xHeader,
                                                        Tavik_ChunkLoading_System::GetHeaderSize(xHeader.GetID())));
            const Tavik_ChunkReader pfnReader = Tavik_ChunkLoading_System::GetChunkReader(xHeader.GetID());
            ASSERT_TRUE(pfnReader != nullptr && pfnReader(xHeader, xStream));
            ASSERT_TRUE(xStream.ReadChunk_End());
        }
    }

    static Tavik_Module_Handler& Handler() { return Tavik_Module_System::s_xHandler; }

    int16_t m_sShootThroughMaterial = -1;

private:
    static void ResetStores() {
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
    }
};

class LOSLevelTest : public ::testing::Test, public LOSLevel {
protected:
    void SetUp() override { SetUpLevel(); }
    void TearDown() override { TearDownLevel(); }
};

// A client entity whose body is a sphere; counts the times it was asked.
class SphereRenderable : public Tavik_Entity_Renderable {
public:
    SphereRenderable(uint16_t uClassification, const Tavik_Vector_3& xCentre, float fRadius)
        : m_xCentre(xCentre), m_fRadius(fRadius) {
        m_usClassification = uClassification;
    }
    void Render() override {}
    bool LOSTest(const Tavik_LOS_InputData* pxInput, Tavik_LOS_OutputData* pxOutput) override {
        ++m_iTests;
        return SphereHit(GetGuid(), m_xCentre, m_fRadius, *pxInput, *pxOutput);
    }
    Tavik_Vector_3 m_xCentre;
    float m_fRadius;
    int m_iTests = 0;
};

// The entity world of the entity tests (one console running both halves) with a wall level.
class LOSEntityWorld : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        m_xLevel.SetUpLevel();
        m_uNextGuid = 5000;
    }
    void TearDown() override {
        m_xLevel.TearDownLevel();
        EntityWorld::TearDown();
    }
    void Load(std::vector<tools::LevelModule> xModules) { m_xLevel.Load(std::move(xModules)); }
    // A sphere entity with a GUID of its own (5000, 5001 ...).
    SphereRenderable* Sphere(uint16_t uClassification, const Tavik_Vector_3& xCentre, float fRadius = 1.0f) {
        Tavik_Entity_System::NextClientGuid = m_uNextGuid++;
        return new SphereRenderable(uClassification, xCentre, fRadius);
    }
    // Along +x from x = 0.
    static Tavik_LOS_InputData Ray(uint32_t uIgnore = 999) {
        Tavik_LOS_InputData xInput;
        xInput.Initialise({0, kRayY, kRayZ}, kAlongX, uIgnore);
        return xInput;
    }
    LOSLevel m_xLevel;
    uint32_t m_uNextGuid = 5000;
};

}  // namespace los_test
