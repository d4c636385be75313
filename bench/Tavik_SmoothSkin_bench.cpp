// Skinning one smooth-skinned character on the CPU: a 2,000-vertex mesh over a 20-bone skeleton, a
// quarter of its vertices on one bone, half on two and a quarter on three (as a character's joints
// blend), with normals. One iteration is what one draw of the skin costs the CPU: the skinning matrices
// from the posed bones, the vertices skinned into a fresh entry of the vertex ring, and the entry closed.
// No GPU runs here, so every entry is free again as soon as it is closed.
//
// BM_SmoothSkin_2000Vertices: fully blended (the skin is near a camera).
// BM_SmoothSkin_2000Vertices_FirstBoneOnly: the distant form, first bones only.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "tools/lib/SkinnedMeshWriter.h"

namespace {

constexpr int kBones = 20;
constexpr int kVertices = 2000;

class SmoothSkinScene {
public:
    SmoothSkinScene() {
        skin_.m_iNumBones = kBones;
        skin_.m_piParentIndices = new int32_t[kBones];
        skin_.m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[kBones];
        skin_.m_pxRestPos = new Tavik_Vector_3[kBones];
        skin_.m_pxRestOri = new Tavik_Matrix_3x3[kBones];
        for (int bone = 0; bone < kBones; ++bone) {
            skin_.m_piParentIndices[bone] = bone - 1;
            skin_.m_pxRestFrames[bone].m_xPos.Set(0.0f, -0.1f, 0.0f);
        }
        skin_.CalculateRestPose();

        tools::SmoothSkinMesh mesh;
        mesh.skinName = "bench_skin";
        mesh.materials.resize(1);
        for (int vertex = 0; vertex < kVertices; ++vertex) {
            tools::SmoothSkinVertex v;
            const float angle = 0.01f * static_cast<float>(vertex);
            v.position = {0.2f * std::cos(angle), -0.001f * static_cast<float>(vertex), 0.2f * std::sin(angle)};
            v.normal = {std::cos(angle), 0.0f, std::sin(angle)};
            const uint8_t bone = static_cast<uint8_t>(vertex * kBones / kVertices);
            const uint8_t next = static_cast<uint8_t>((bone + 1) % kBones);
            const uint8_t third = static_cast<uint8_t>((bone + 2) % kBones);
            switch (vertex % 4) {
                case 0: v.weights = {{bone, 255}}; break;
                case 3: v.weights = tools::SkinnedMeshWriter::Weights({{bone, 0.5f}, {next, 0.3f}, {third, 0.2f}}); break;
                default: v.weights = tools::SkinnedMeshWriter::Weights({{bone, 0.7f}, {next, 0.3f}}); break;
            }
            mesh.vertices.push_back(v);
        }
        Tavik_GX_SmoothSkinRenderer::Initialise();
        const std::vector<uint8_t> bytes = tools::SkinnedMeshWriter::SmoothSkinPayload(mesh);
        Tavik_GX_SmoothSkinRenderer::AddSmoothSkin(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0x1);
        mesh_ = Tavik_GX_SmoothSkinRenderer::GetSkin(Tavik_GetHashID("bench_skin"));

        // Posed: every bone turned a little about its own z, world space.
        Tavik_Hierarchy_System::s_pxSkin = &skin_;
        Tavik_Hierarchy_System::s_pxPos = &position_;
        Tavik_Hierarchy_System::s_pxOri = &orientation_;
        Tavik_Hierarchy_System::s_bBonesInWorldspace = true;
        for (int bone = 0; bone < kBones; ++bone) {
            const float turn = 0.05f * static_cast<float>(bone);
            Tavik_Hierarchy_System::s_axBoneOri[bone] =
                Tavik_Matrix_3x3(std::cos(turn), -std::sin(turn), 0.0f, std::sin(turn), std::cos(turn), 0.0f, 0, 0, 1);
            Tavik_Hierarchy_System::s_axBonePos[bone] = skin_.m_pxRestPos[bone] + Tavik_Vector_3(5.0f, 0.0f, 5.0f);
        }
    }
    ~SmoothSkinScene() {
        Tavik_Hierarchy_System::s_pxSkin = nullptr;
        Tavik_Hierarchy_System::s_pxPos = nullptr;
        Tavik_Hierarchy_System::s_pxOri = nullptr;
        Tavik_GX_SmoothSkinRenderer::Shutdown();
    }

    Tavik_GX_SmoothSkin* Mesh() const { return mesh_; }

private:
    Tavik_Hierarchy_Skin skin_;
    Tavik_Vector_3 position_{5.0f, 0.0f, 5.0f};
    Tavik_Matrix_3x3 orientation_;
    Tavik_GX_SmoothSkin* mesh_ = nullptr;
};

void RunSkinning(benchmark::State& state, bool firstBoneOnly) {
    SmoothSkinScene scene;
    Tavik_GX_SmoothSkin* const mesh = scene.Mesh();
    if (mesh == nullptr) {
        state.SkipWithError("the benchmark's mesh did not load");
        return;
    }
    for (auto _ : state) {
        Tavik_GX_SmoothSkinRenderer::CalculateBoneMatrices();
        mesh->CalculateAndConvertVertexPositions(firstBoneOnly);
        Tavik_GX_SmoothSkin_RenderBuffer::PostRenderVerts();
        benchmark::DoNotOptimize(Tavik_GX_SmoothSkin_RenderBuffer::s_pxRenderVertices);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_SmoothSkin_2000Vertices(benchmark::State& state) { RunSkinning(state, false); }
void BM_SmoothSkin_2000Vertices_FirstBoneOnly(benchmark::State& state) { RunSkinning(state, true); }

BENCHMARK(BM_SmoothSkin_2000Vertices);
BENCHMARK(BM_SmoothSkin_2000Vertices_FirstBoneOnly);

}  // namespace
