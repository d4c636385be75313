// The smooth-skin renderer: reading meshes (malformed ones refused with nothing kept), skinning a posed
// character on the CPU, the weight stream's runs, the blend distance, the vertex ring (wrap, collisions
// and the limit of entries in flight, released by the GPU's draw-sync tokens), the draw passes and one
// picture of a posed skin.
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "tests/engine/animation/AnimationTestCharacter.h"
#include "tests/engine/platform/SkinnedMeshTestSupport.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/PictureFixture.h"
#include "tools/lib/SkinnedMeshWriter.h"
#include "tools/lib/TplWriter.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_GX_SmoothSkinRenderer_test_scope {

using Renderer = Tavik_GX_SmoothSkinRenderer;
using Ring = Tavik_GX_SmoothSkin_RenderBuffer;
using tools::SkinnedMeshWriter;
using tools::SmoothSkinMesh;
using tools::SmoothSkinVertex;

const uint32_t kGuard = Tavik_GetHashID("guard");

bool LoadMesh(const SmoothSkinMesh& mesh) {
    const std::vector<uint8_t> bytes = SkinnedMeshWriter::SmoothSkinPayload(mesh);
    return Renderer::AddSmoothSkin(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, mesh.normals ? 0x1u : 0u);
}

// A box on bone 0 and a smaller one blended between bones 1 and 2, in two materials.
SmoothSkinMesh TwoBoxes() {
    SmoothSkinMesh mesh;
    mesh.skinName = "guard";
    SkinnedMeshWriter::AddSmoothBox(mesh, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {{0, 255}}, 0);
    SkinnedMeshWriter::AddSmoothBox(mesh, {-0.25f, -1.25f, -0.25f}, {0.25f, -0.75f, 0.25f},
                                    SkinnedMeshWriter::Weights({{1, 0.5f}, {2, 0.5f}}), 1);
    return mesh;
}

void ExpectNear(const Tavik_GX_SmoothSkin_Output_Vertex& vertex, const Tavik_Vector_3& expected, float tolerance,
                const std::string& what) {
    EXPECT_NEAR(vertex.GetPosition(0), expected.x, tolerance) << what;
    EXPECT_NEAR(vertex.GetPosition(1), expected.y, tolerance) << what;
    EXPECT_NEAR(vertex.GetPosition(2), expected.z, tolerance) << what;
}

// ---- Reading -------------------------------------------------------------------------------------------------------

class SmoothSkinReading : public testing::Test {
protected:
    void SetUp() override {
        Tavik_Material_System::Initialise();
        Renderer::Initialise();
    }
    void TearDown() override {
        Renderer::Shutdown();
        Tavik_Material_System::Shutdown();
    }
};

TEST_F(SmoothSkinReading, TheMeshKeepsItsSourceVerticesWeightsAndListsWithOrWithoutNormals) {
    for (bool normals : {true, false}) {
        SCOPED_TRACE(normals ? "with normals" : "positions only");
        SmoothSkinMesh mesh = TwoBoxes();
        mesh.normals = normals;
        mesh.colourStride = 4;
        mesh.colours.assign(mesh.vertices.size() * 4, 0x5A);
        ASSERT_TRUE(LoadMesh(mesh));
        const Tavik_GX_SmoothSkin* skin = Renderer::GetSkin(kGuard);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->m_bHasNormals, normals);
        ASSERT_EQ(skin->m_uNumVertices, 48u);
        EXPECT_EQ(skin->m_uNumWeightPairs, 24u + 2u * 24u);
        EXPECT_EQ(skin->GetMaxBone(), 2u);
        ASSERT_EQ(skin->m_uNumMaterials, 2u);
        EXPECT_EQ(skin->m_pxMaterials[1].m_uNumTriangles, 12u);
        const std::vector<uint8_t> list = SkinnedMeshWriter::SmoothSkinDisplayList(mesh, mesh.materials[1]);
        const uint8_t* data = static_cast<const uint8_t*>(skin->m_pxMaterials[1].m_xDisplayList.GetData());
        EXPECT_EQ(std::vector<uint8_t>(data, data + skin->m_pxMaterials[1].m_xDisplayList.GetSize()), list);
        ASSERT_NE(skin->m_pucColours, nullptr);
        EXPECT_EQ(skin->m_pucColours[47 * 4 + 3], 0x5A);
        // Vertex 30 sits in its own 10-byte slot: position at 10 fraction bits, normal at 6.
        const uint8_t* slot = skin->m_pucSourceVertices + 30 * 10;
        EXPECT_EQ(Tavik_BigEndian::ReadS16(slot + 2), static_cast<int16_t>(mesh.vertices[30].position.y * 1024.0f));
        EXPECT_EQ(static_cast<int8_t>(slot[6]), normals ? static_cast<int8_t>(mesh.vertices[30].normal.x * 64.0f) : 0);
        // The second box's vertices carry two pairs each: (1, 128), (2, 127).
        EXPECT_EQ(skin->m_pucWeights[2 * 24], 1);
        EXPECT_EQ(skin->m_pucWeights[2 * 24 + 1], 128);
        EXPECT_EQ(skin->m_pucWeights[2 * 24 + 2], 2);
        EXPECT_EQ(skin->m_pucWeights[2 * 24 + 3], 127);
        Renderer::Reset();
    }
}

TEST_F(SmoothSkinReading, MalformedMeshesAreRefusedWithNothingKept) {
    struct Case {
        const char* name;
        SmoothSkinMesh mesh;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change) {
        SmoothSkinMesh mesh = TwoBoxes();
        change(mesh);
        cases.push_back({name, mesh});
    };
    add("more vertices than the ring holds", [](SmoothSkinMesh& m) {
        SmoothSkinVertex vertex;
        m.vertices.resize(Ring::MAX_VERTICES + 1, vertex);
    });
    add("a weight run that never reaches 255", [](SmoothSkinMesh& m) { m.vertices[3].weights = {{0, 100}}; });
    add("a last run cut off by the pair count", [](SmoothSkinMesh& m) { m.weightPairCountField = 24 + 2 * 24 - 1; });
    add("a bone the skinning matrices cannot hold", [](SmoothSkinMesh& m) { m.vertices[40].weights = {{80, 255}}; });
    add("more vertices than the data holds", [](SmoothSkinMesh& m) { m.vertexCountField = 49; });
    add("more materials than the data holds", [](SmoothSkinMesh& m) { m.materialCountField = 0x01000000; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadMesh(c.mesh));
        EXPECT_EQ(Renderer::GetSkin(kGuard), nullptr) << "never drawn";
    }

    const std::vector<uint8_t> bytes = SkinnedMeshWriter::SmoothSkinPayload(TwoBoxes());
    for (uint32_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(Renderer::AddSmoothSkin(bytes.data(), size, 0, 0x1)) << "size " << size;
    }

    // The ring's size exactly, and bone 79, are still fine.
    SmoothSkinMesh largest = TwoBoxes();
    largest.vertices.resize(Ring::MAX_VERTICES, largest.vertices[0]);
    largest.vertices.back().weights = {{79, 255}};
    EXPECT_TRUE(LoadMesh(largest));
}

TEST_F(SmoothSkinReading, AHashAlreadyLoadedIsRefusedAndTheFirstMeshStays) {
    ASSERT_TRUE(LoadMesh(TwoBoxes()));
    SmoothSkinMesh other;
    other.skinName = "guard";
    SkinnedMeshWriter::AddSmoothBox(other, {0, 0, 0}, {1, 1, 1}, {{0, 255}}, 0);
    EXPECT_FALSE(LoadMesh(other));
    EXPECT_EQ(Renderer::GetSkin(kGuard)->m_uNumMaterials, 2u);

    Tavik_Material_System::NewConversionList(1);
    const int32_t glass = Tavik_Material_System::CreateMaterial(0);
    Tavik_Material_System::GetMaterial(glass)->m_uFlags |= Tavik_Material_System::FLAG_TRANSLUCENT;
    other.skinName = "window";
    other.materials[0].material = 0;
    ASSERT_TRUE(LoadMesh(other));
    EXPECT_EQ(Renderer::GetFirstMaterialIndex(Tavik_GetHashID("window")), glass);
    EXPECT_FALSE(Renderer::IsSkinOpaque(Tavik_GetHashID("window")));
    EXPECT_TRUE(Renderer::IsSkinOpaque(kGuard));
    EXPECT_EQ(Renderer::GetFirstMaterialIndex(Tavik_GetHashID("absent")), -1);
    EXPECT_TRUE(Renderer::IsSkinOpaque(Tavik_GetHashID("absent")));
}

// ---- Skinning a posed character ------------------------------------------------------------------------------------

// The generated character posed by its walk clip; its evaluated bones are current.
class PosedCharacterSkinning : public AnimationCharacterTest {
protected:
    void SetUp() override {
        AnimationCharacterTest::SetUp();
        Tavik_Material_System::Initialise();
        Renderer::Initialise();
        skinned_mesh_test::ResetCameras();
        savedFrame_ = Tavik_Timers::s_uFrameNumber;
    }
    void TearDown() override {
        instance_.reset();
        Renderer::Shutdown();
        Tavik_Material_System::Shutdown();
        Tavik_Timers::s_uFrameNumber = savedFrame_;
        Tavik_Hierarchy_System::s_pxSkin = nullptr;
        Tavik_Hierarchy_System::s_pxTweenStorage = nullptr;
        Tavik_Hierarchy_System::s_pxPos = nullptr;
        Tavik_Hierarchy_System::s_pxOri = nullptr;
        skinned_mesh_test::ResetCameras();
        AnimationCharacterTest::TearDown();
    }

    void Pose(float time) {
        ASSERT_TRUE(LoadCharacter());
        Tavik_Hierarchy_Skin* skin = Skin();
        ASSERT_NE(skin, nullptr);
        instance_ = std::make_unique<Tavik_Animation>(skin->m_uNameHash);
        instance_->StartAnim2(Walk()->m_uNameHash, 0, 0.0f, 0.0f);
        instance_->SetTimer(time, 0);
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Hierarchy_System::RenderAnimation(instance_.get(), position_, orientation_,
                                                Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY |
                                                    Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES);
        Tavik_Hierarchy_System::BonesToWorldspaceFromTweenStorage();
    }

    // A point given in a bone's own frame, where it sits in the rest pose (model space).
    Tavik_Vector_3 RestPoint(int32_t bone, const Tavik_Vector_3& local) const {
        return kCharacterRestPositions[bone] + Skin()->m_pxRestOri[bone].TransposeTransform(local);
    }
    // The same point on the posed bone, in world space.
    static Tavik_Vector_3 PosedPoint(int32_t bone, const Tavik_Vector_3& local) {
        return Tavik_Hierarchy_System::GetWorldspaceBonePos(bone) +
               Tavik_Hierarchy_System::GetWorldspaceBoneOri(bone) * local;
    }

    std::unique_ptr<Tavik_Animation> instance_;
    // A quarter turn about z, placed away from the origin.
    const Tavik_Matrix_3x3 orientation_{0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const Tavik_Vector_3 position_{3.0f, 0.0f, -2.0f};
    uint32_t savedFrame_ = 0;
};

TEST_F(PosedCharacterSkinning, EveryVertexFollowsItsPosedBonesAndTheWeightRunsAreConsumedInOrder) {
    Pose(0.25f);
    const Tavik_Vector_3 offset(0.05f, 0.1f, -0.05f);
    // Vertex order shows how the weight stream is walked: a run of one pair, a run of two, a run of
    // three, then one-pair runs again, each landing on its own bone.
    SmoothSkinMesh mesh;
    mesh.skinName = character_.skin.name;
    auto vertex = [&](int32_t restBone, std::vector<std::pair<uint8_t, uint8_t>> weights) {
        SmoothSkinVertex v;
        v.position = RestPoint(restBone, offset);
        v.normal = {0.0f, 0.0f, -1.0f};
        v.weights = std::move(weights);
        mesh.vertices.push_back(v);
    };
    vertex(5, {{5, 255}});
    vertex(3, {{3, 100}, {5, 155}});
    vertex(1, {{1, 85}, {2, 85}, {4, 85}});
    for (int32_t bone = 0; bone < kCharacterBones; ++bone) {
        vertex(bone, {{static_cast<uint8_t>(bone), 255}});
    }
    ASSERT_TRUE(LoadMesh(mesh));
    Tavik_GX_SmoothSkin* skin = Renderer::GetSkin(Skin()->m_uNameHash);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(Renderer::CalculateBoneMatrices(), kCharacterBones);

    // A vertex blended between bones lands at the weighted sum of where each bone takes it.
    auto blended = [&](const Tavik_Vector_3& rest, std::vector<std::pair<int32_t, float>> weights) {
        Tavik_Vector_3 sum;
        for (const auto& [bone, weight] : weights) {
            const Tavik_Vector_3 local = Skin()->m_pxRestOri[bone] * (rest - kCharacterRestPositions[bone]);
            sum = sum + PosedPoint(bone, local) * weight;
        }
        return sum;
    };
    const Tavik_Vector_3 rest1 = mesh.vertices[1].position;
    const Tavik_Vector_3 rest2 = mesh.vertices[2].position;
    const float tolerance = 2e-3f;  // the source positions have 10 fraction bits

    for (bool firstBoneOnly : {false, true}) {
        SCOPED_TRACE(firstBoneOnly ? "first bones only" : "blended");
        Tavik_GX_SmoothSkin_Output_Vertex* out = Ring::GetCurrentEntry();
        skin->CalculateAndConvertVertexPositions(firstBoneOnly);
        ExpectNear(out[0], PosedPoint(5, offset), tolerance, "vertex on the hand");
        if (firstBoneOnly) {
            ExpectNear(out[1], blended(rest1, {{3, 1.0f}}), tolerance, "two bones, the first alone");
            ExpectNear(out[2], blended(rest2, {{1, 1.0f}}), tolerance, "three bones, the first alone");
        } else {
            ExpectNear(out[1], blended(rest1, {{3, 100 / 255.0f}, {5, 155 / 255.0f}}), tolerance, "two bones");
            ExpectNear(out[2], blended(rest2, {{1, 85 / 255.0f}, {2, 85 / 255.0f}, {4, 85 / 255.0f}}), tolerance,
                       "three bones");
        }
        for (int32_t bone = 0; bone < kCharacterBones; ++bone) {
            ExpectNear(out[3 + bone], PosedPoint(bone, offset), tolerance, "bone " + std::to_string(bone));
        }
        // Normals turn with the first bone alone.
        const Tavik_Vector_3 normal = Tavik_Hierarchy_System::GetWorldspaceBoneOri(3) *
                                      (Skin()->m_pxRestOri[3] * Tavik_Vector_3(0.0f, 0.0f, -1.0f));
        EXPECT_NEAR(out[1].GetNormal(0), normal.x, 1e-4f);
        EXPECT_NEAR(out[1].GetNormal(1), normal.y, 1e-4f);
        EXPECT_NEAR(out[1].GetNormal(2), normal.z, 1e-4f);
        Ring::PostRenderVerts();
    }
    // Drawing the skin leaves the evaluated bones as they were, for attachments drawn after it.
    const Tavik_Vector_3 handBefore = Tavik_Hierarchy_System::GetWorldspaceBonePos(5);
    Renderer::CalculateBoneMatrices();
    EXPECT_EQ(Tavik_Hierarchy_System::GetWorldspaceBonePos(5), handBefore);
}

TEST_F(PosedCharacterSkinning, OnlyASkinWithinTwentyUnitsOfACameraInTheMaskIsBlended) {
    Pose(0.0f);
    SmoothSkinMesh mesh;
    mesh.skinName = character_.skin.name;
    SmoothSkinVertex v;
    v.position = RestPoint(2, {});
    v.weights = {{3, 128}, {2, 127}};
    mesh.vertices = {v};
    ASSERT_TRUE(LoadMesh(mesh));
    Tavik_GX_SmoothSkin* skin = Renderer::GetSkin(Skin()->m_uNameHash);
    ASSERT_NE(skin, nullptr);
    Renderer::CalculateBoneMatrices();
    const Tavik_Vector_3 head = Tavik_Hierarchy_System::GetWorldspaceBonePos(2);
    const Tavik_Vector_3 firstBoneOnly =
        PosedPoint(3, Skin()->m_pxRestOri[3] * (kCharacterRestPositions[2] - kCharacterRestPositions[3]));

    struct Case {
        const char* name;
        float distance;      // along x from the skeleton's position
        float fovScale;      // the camera's zoom factor
        uint32_t mask;
        bool camera1Near;    // a second camera near the skeleton
        bool camera1Active;
        bool blended;
    };
    const Case cases[] = {
        {"19.9 units", 19.9f, 1.0f, 0x1, false, true, true},
        {"20 units", 20.0f, 1.0f, 0x1, false, true, false},
        {"39 units zoomed in by half", 39.0f, 0.5f, 0x1, false, true, true},
        {"far, but a near camera in the mask", 40.0f, 1.0f, 0x3, true, true, true},
        {"far, the near camera outside the mask", 40.0f, 1.0f, 0x1, true, true, false},
        {"far, the near camera switched off", 40.0f, 1.0f, 0x3, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Camera::SetNumberOfCameras(2);
        Tavik_Camera::s_axCameraStorage[0].m_xPosition = position_ + Tavik_Vector_3(c.distance, 0.0f, 0.0f);
        Tavik_Camera::s_axCameraStorage[0].m_fFOVScale = c.fovScale;
        Tavik_Camera::s_axCameraStorage[1].m_xPosition = position_ + Tavik_Vector_3(c.camera1Near ? 1.0f : 100.0f, 0, 0);
        Tavik_Camera::s_axCameraStorage[1].m_bActive = c.camera1Active;
        ASSERT_TRUE(skin->BeginRender(c.mask));
        const Tavik_GX_SmoothSkin_Output_Vertex& out = *Ring::GetCurrentEntry();
        ExpectNear(out, c.blended ? head : firstBoneOnly, 2e-3f, "the vertex");
        Ring::PostRenderVerts();
    }
}

TEST_F(PosedCharacterSkinning, AMeshNamingBonesTheDrawnSkeletonLacksIsNotSkinned) {
    Pose(0.0f);
    // The mesh arrived before (or without) the skeleton it was made for: bone 6 is not the character's.
    SmoothSkinMesh mesh;
    mesh.skinName = character_.skin.name;
    SmoothSkinVertex v;
    v.weights = {{6, 255}};
    mesh.vertices = {v};
    ASSERT_TRUE(LoadMesh(mesh));
    Tavik_GX_SmoothSkin* skin = Renderer::GetSkin(Skin()->m_uNameHash);
    ASSERT_NE(skin, nullptr);
    const uint32_t cpuBefore = Ring::s_pxRenderVertexCPUIndex;
    const uint32_t endBefore = Ring::s_auRenderVertexPtr[(cpuBefore + 1) % Ring::NUM_ENTRIES];
    EXPECT_FALSE(skin->BeginRender(0x1));
    EXPECT_EQ(Ring::s_pxRenderVertexCPUIndex, cpuBefore);
    EXPECT_EQ(Ring::s_auRenderVertexPtr[(cpuBefore + 1) % Ring::NUM_ENTRIES], endBefore) << "no ring space taken";
}

// ---- The ring ----------------------------------------------------------------------------------------------------

// The back end runs, so closing an entry queues a real draw-sync token; the test holds the tokens back
// and hands them to the back end's draw-sync callback one at a time whenever the ring waits.
class SkinRing : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        ASSERT_TRUE(Ring::Initialise());
        s_heldTokens.clear();
        s_waits = 0;
        previous_ = gfx::SetDrawSyncCallback(HoldToken);
        Ring::SetWaitFunction(ReleaseOneToken);
    }
    void TearDown() override {
        Ring::SetWaitFunction(nullptr);
        gfx::SetDrawSyncCallback(previous_);
        while (!s_heldTokens.empty()) {
            ReleaseOneToken();
        }
        Ring::Shutdown();
        BackEndTest::TearDown();
    }

    static void HoldToken(uint16_t token) { s_heldTokens.push_back(token); }
    static void ReleaseOneToken() {
        ++s_waits;
        ASSERT_FALSE(s_heldTokens.empty()) << "the ring waits with nothing left to release it";
        const uint16_t token = s_heldTokens.front();
        s_heldTokens.pop_front();
        Tavik_GX::DrawSyncCallback(token);
    }
    // Reserves, fills with the entry's number and closes one entry.
    static Tavik_GX_SmoothSkin_Output_Vertex* Draw(uint32_t count, float mark) {
        Tavik_GX_SmoothSkin_Output_Vertex* vertices = Ring::AllocateRenderVertices(count);
        if (vertices != nullptr) {
            const float position[3] = {mark, mark, mark};
            for (uint32_t vertex = 0; vertex < count; ++vertex) vertices[vertex].Set(position, position);
        }
        Ring::PostRenderVerts();
        return vertices;
    }

    static std::deque<uint16_t> s_heldTokens;
    static int s_waits;
    gfx::DrawSyncCallback previous_ = nullptr;
};
std::deque<uint16_t> SkinRing::s_heldTokens;
int SkinRing::s_waits = 0;

TEST_F(SkinRing, NeverMoreThan127EntriesAreInFlightTheNextWaitsForTheGpu) {
    for (uint32_t entry = 0; entry < Ring::MAX_ENTRIES_IN_FLIGHT; ++entry) {
        ASSERT_NE(Draw(10, static_cast<float>(entry)), nullptr);
    }
    EXPECT_EQ(s_waits, 0);
    EXPECT_EQ(Ring::GetNumEntriesInFlight(), 127u);
    EXPECT_EQ(s_heldTokens.size(), 127u);
    // The oldest entry's vertices are still there for the GPU.
    EXPECT_EQ(Ring::s_pxRenderVertices[0].GetPosition(0), 0.0f);

    Tavik_GX_SmoothSkin_Output_Vertex* next = Ring::AllocateRenderVertices(10);
    EXPECT_EQ(s_waits, 1) << "one entry released before the 128th is reserved";
    EXPECT_EQ(next, Ring::s_pxRenderVertices + 1270);
    Ring::PostRenderVerts();
    EXPECT_EQ(Ring::GetNumEntriesInFlight(), 127u) << "not 0: the ring never reads as idle while full";
    // The GPU index tells where the oldest in-flight entry starts, and it was not overwritten.
    EXPECT_EQ(Ring::s_auRenderVertexPtr[Ring::s_pxRenderVertexGPUIndex], 10u);
}

TEST_F(SkinRing, AnEntryThatWouldRunPastTheEndWrapsAndWaitsForTheVerticesItWouldOverwrite) {
    // 39,900 vertices in flight from 0: 300 more do not fit at the end, and at the start they would land
    // on the oldest entry, so the CPU waits until the GPU has passed it.
    ASSERT_EQ(Draw(39900, 1.0f), Ring::s_pxRenderVertices);
    EXPECT_EQ(Ring::s_auRenderVertexPtr[Ring::s_pxRenderVertexCPUIndex], 39900u);
    Tavik_GX_SmoothSkin_Output_Vertex* wrapped = Ring::AllocateRenderVertices(300);
    EXPECT_EQ(wrapped, Ring::s_pxRenderVertices);
    EXPECT_EQ(s_waits, 1);
    EXPECT_EQ(Ring::s_auRenderVertexPtr[Ring::s_pxRenderVertexCPUIndex], 0u);
    EXPECT_EQ(Ring::s_auRenderVertexPtr[(Ring::s_pxRenderVertexCPUIndex + 1) % Ring::NUM_ENTRIES], 300u);
    Ring::PostRenderVerts();

    // Entries that stay clear of the one in flight go ahead without waiting.
    ASSERT_EQ(Draw(20000, 2.0f), Ring::s_pxRenderVertices + 300);
    EXPECT_EQ(s_waits, 1);
    // Reaching the oldest in-flight entry (at 0, after the wrap) waits again.
    ASSERT_NE(Draw(19700, 3.0f), nullptr);
    EXPECT_EQ(s_waits, 1) << "20,300 + 19,700 ends exactly at the ring's end";
    EXPECT_EQ(Draw(1, 4.0f), Ring::s_pxRenderVertices);
    EXPECT_EQ(s_waits, 2) << "the wrapped entry at 0 had to be released first";
}

TEST_F(SkinRing, AfterAWaitAnOldestEntryStartingRightAtTheRangesEndStillHoldsItBack) {
    // Two entries in flight, [0, 100) and [100, 39950). 100 more wrap to the start: the first is in the
    // way, and once it is released the second begins exactly at the new range's end, which still counts.
    ASSERT_EQ(Draw(100, 1.0f), Ring::s_pxRenderVertices);
    ASSERT_EQ(Draw(39850, 2.0f), Ring::s_pxRenderVertices + 100);
    ASSERT_EQ(Ring::GetNumEntriesInFlight(), 2u);
    EXPECT_EQ(Ring::AllocateRenderVertices(100), Ring::s_pxRenderVertices);
    EXPECT_EQ(s_waits, 2);
    EXPECT_EQ(Ring::GetNumEntriesInFlight(), 0u);
    Ring::PostRenderVerts();

    // Without a wait, an oldest entry that begins at the range's end is no collision.
    ASSERT_EQ(Draw(100, 3.0f), Ring::s_pxRenderVertices + 100);  // [100, 200) in flight with [0, 100)
    ReleaseOneToken();  // the GPU passes [0, 100): [100, 200) is the oldest
    s_waits = 0;
    ASSERT_EQ(Draw(39750, 4.0f), Ring::s_pxRenderVertices + 200);
    EXPECT_EQ(Ring::AllocateRenderVertices(100), Ring::s_pxRenderVertices) << "wrapped";
    EXPECT_EQ(s_waits, 0) << "[0, 100) ends where the oldest entry begins";
}

TEST_F(SkinRing, MoreVerticesThanTheRingHoldsAreNeverReserved) {
    EXPECT_EQ(Ring::AllocateRenderVertices(Ring::MAX_VERTICES + 1), nullptr);
    EXPECT_EQ(Ring::AllocateRenderVertices(Ring::MAX_VERTICES), Ring::s_pxRenderVertices);
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

class SmoothSkinDrawing : public BackEndTest {
protected:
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

TEST_F(SmoothSkinDrawing, EachMaterialDrawsForEachActiveCameraAndTheEntryIsReleasedByItsToken) {
    skinned_mesh_test::ThreeCameras();
    ASSERT_TRUE(LoadMesh(TwoBoxes()));
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 0, 5});
    struct Case {
        const char* name;
        uint32_t mask;
        float alpha;
        std::vector<std::string> expected;
        int32_t passes;
    };
    const Case cases[] = {
        {"cameras 0 and 2: per material, highest camera first", 0x5, 1.0f,
         {"camera 2", "draw", "camera 0", "draw", "camera 2", "draw", "camera 0", "draw"}, 4},
        {"translucent: a depth pass first", 0x2, 0.5f,
         {"depth", "camera 1", "draw", "camera 1", "draw", "camera 1", "draw", "camera 1", "draw"}, 4},
        {"no camera", 0x0, 1.0f, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = Tavik_Render::s_aiNumberOfTrianglesRendered[4];
        gfx::ClearLog();
        Renderer::RenderSmoothSkin(kGuard, c.mask, -1, c.alpha);
        EXPECT_EQ(skinned_mesh_test::DrawLog(), c.expected);
        EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[4] - before, c.passes * 12);
        // The GPU keeps up at once here: the entry's token has come back.
        EXPECT_EQ(Ring::GetNumEntriesInFlight(), 0u);
    }
    // The GPU read the skinned vertices: the bone-0 box moved to (0, 0, 5), its first corner at
    // (0.5, -0.5, 4.5) on the face looking along +x.
    gfx::ClearLog();
    Renderer::RenderSmoothSkin(kGuard, 0x1, -1, 1.0f);
    const std::vector<gfx::Command> first = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_FALSE(first.empty());
    EXPECT_NEAR(first[0].vertices[0].position[0], 0.5f, 1e-3f);
    EXPECT_NEAR(first[0].vertices[0].position[2], 4.5f, 1e-3f);
    EXPECT_NEAR(first[0].vertices[0].normal[0], 1.0f, 1e-3f);
}

TEST_F(SmoothSkinDrawing, AMeshOnBonesTheDrawnSkeletonLacksOrAnAbsentMeshDrawsNothing) {
    ASSERT_TRUE(LoadMesh(TwoBoxes()));
    // Two bones: the mesh's second box needs bone 2.
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 0}, {0, 1, 0}}, {0, 0, 5});
    gfx::ClearLog();
    Renderer::RenderSmoothSkin(kGuard, 0x1, -1, 1.0f);
    Renderer::RenderSmoothSkin(Tavik_GetHashID("absent"), 0x1, -1, 1.0f);
    EXPECT_TRUE(gfx::GetLogged(gfx::Op::CallDisplayList).empty());
    EXPECT_TRUE(gfx::GetLogged(gfx::Op::SetDrawSync).empty()) << "no ring entry was used";
}

// The GPU takes the colour array's stride as one byte: a mesh with a wider stride loads and is bound
// with the stride's low 8 bits.
TEST_F(SmoothSkinDrawing, AColourStrideAbove255IsBoundWithItsLowEightBits) {
    for (const uint32_t stride : {4u, 255u, 260u}) {
        SCOPED_TRACE(stride);
        SmoothSkinMesh mesh = TwoBoxes();
        mesh.colourStride = stride;
        mesh.colours.assign(mesh.vertices.size() * stride, 0x7F);
        ASSERT_TRUE(LoadMesh(mesh));
        skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 0, 5});
        gfx::ClearLog();
        Renderer::RenderSmoothSkin(kGuard, 0x1, -1, 1.0f);
        int bound = 0;
        for (const gfx::Command& command : gfx::GetLogged(gfx::Op::SetArray)) {
            if (command.i[0] == static_cast<int32_t>(gfx::Attribute::Colour0)) {
                ++bound;
                EXPECT_EQ(command.i[1], static_cast<int32_t>(stride & 0xFFu));
                EXPECT_EQ(command.i[2], static_cast<int32_t>(mesh.vertices.size() * stride));
            }
        }
        EXPECT_EQ(bound, 1);
        EXPECT_FALSE(gfx::GetLogged(gfx::Op::CallDisplayList).empty()) << "the mesh is drawn";
        Renderer::Reset();
    }
}

// The triangle counts come from the mesh file: their sum wraps round in the frame's statistics as the
// console's 32-bit adds do, rather than overflowing a signed counter.
TEST_F(SmoothSkinDrawing, TriangleCountsFromTheFileWrapTheFrameStatisticsRound) {
    SmoothSkinMesh mesh = TwoBoxes();
    mesh.materials[0].triangleCountField = 0x7FFFFFFFu;
    mesh.materials[1].triangleCountField = 3;
    ASSERT_TRUE(LoadMesh(mesh));
    skinned_mesh_test::CurrentSkeleton skeleton({{0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {0, 0, 5});
    Tavik_Render::s_aiNumberOfTrianglesRendered[4] = 0;
    Tavik_Render::s_iNumTriPassesRendered = 0;
    Renderer::RenderSmoothSkin(kGuard, 0x1, -1, 1.0f);
    EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[4], INT32_MIN + 2);
    EXPECT_EQ(Tavik_Render::s_iNumTriPassesRendered, INT32_MIN + 2);
}

// ---- One picture -------------------------------------------------------------------------------------------------

class SmoothSkinPicture : public TexturedPictureTest<SmoothSkinDrawing> {
protected:
    void SetUp() override { SetUpWithTexture("skin", tools::TplImage::Filled(8, 8, gfx::TexelFormat::RGBA8, {255, 0, 0, 255})); }
};

TEST_F(SmoothSkinPicture, APosedSkinShowsEachPartWhereItsBoneTookIt) {
    ASSERT_NE(texture_, -1);
    Tavik_Material_System::NewConversionList(1);
    const int32_t material = Tavik_Material_System::CreateMaterial(0);
    ASSERT_NE(material, -1);
    Tavik_Material_System::GetMaterial(material)->m_aiTextureIDs[0] = texture_;
    // Two unit cubes at rest side by side about the origin: the left one on bone 0, the right one on
    // bone 1.
    SmoothSkinMesh mesh;
    mesh.skinName = "guard";
    SkinnedMeshWriter::AddSmoothBox(mesh, {-1.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {{0, 255}}, 0);
    SkinnedMeshWriter::AddSmoothBox(mesh, {0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}, {{1, 255}}, 0);
    mesh.materials[0].material = 0;
    ASSERT_TRUE(LoadMesh(mesh));
    // The skeleton stands 6 in front of the camera; bone 1 is lifted by 1.5 (y points down).
    skinned_mesh_test::CurrentSkeleton skeleton({{-1, 0, 0}, {1, 0, 0}}, {0, 0, 6});
    skeleton.Pose(1, {1.0f, -1.5f, 6.0f}, Tavik_Matrix_3x3());
    // Flat white light at half strength: the combiner's doubling shows the texture as it is.
    Tavik_GI_Solution::s_xSHForCurrentRender = Tavik_SphericalHarmonics_Order2_RGB();
    for (int channel = 0; channel < 3; ++channel) {
        Tavik_GI_Solution::s_xSHForCurrentRender.m_afCoefficients[channel * 4] = 0.5f;
    }

    Tavik_Render::BeginFrame();
    Renderer::RenderSmoothSkin(kGuard, 0x1, -1, 1.0f);
    Tavik_Render::EndFrame();

    // The cubes' near faces at depth 5.5: x = 320 + 320 x (x / 5.5) / 0.891, y = 240 + 240 x (y / 5.5) / 0.668.
    // The left cube spans x -1.5 .. -0.5 (222 .. 287) and y -0.5 .. 0.5 (207 .. 273); the right cube was
    // lifted to y -2 .. -1 (109 .. 175) over x 0.5 .. 1.5 (353 .. 418).
    ExpectPixels({{"the cube on bone 0", 255, 240, {255, 0, 0}},
                  {"the lifted cube on bone 1", 385, 142, {255, 0, 0}},
                  {"where bone 1's cube rests unposed", 385, 240, {0, 0, 0}},
                  {"between the cubes", 320, 240, {0, 0, 0}}},
                 8);
}

}  // namespace Tavik_GX_SmoothSkinRenderer_test_scope
}  // namespace
