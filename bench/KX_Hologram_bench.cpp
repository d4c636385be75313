// Drawing one character as a hologram against drawing the same skin normally: a 2,000-vertex smooth skin
// over a 20-bone skeleton, about 2,000 triangles in two materials, one camera, through the graphics recorder alone (as
// --headless-null runs it). One iteration is one frame bracket with the one draw: the skinning on the CPU,
// then the hologram's depth pass and additive colour pass (each batch for the camera, through the flicker
// stretch when one is on), or the normal draw's lit pass.
//
// BM_Hologram_Draw: KX_Special_Skin_Renderer::Platform_RenderHologramSkin, a flicker on.
// BM_Hologram_Draw_Floor: Tavik_GX_SmoothSkinRenderer::RenderSmoothSkin of the same skin, opaque.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "console/boot.h"
#include "console/os.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Screens.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/platform/Tavik_Wii_StrapReminder.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "tools/lib/SkinnedMeshWriter.h"

namespace {

// The two counts set the shape: 2,000 vertices over 20 bones give 100 to each bone. Vertex numbers
// are stored as uint16_t and bone numbers as uint8_t below, so neither count may outgrow its type.
constexpr int kBones = 20;
constexpr int kVertices = 2000;

// Builds the skeleton, mesh, camera and bone pose both benchmarks draw, and takes them down again.
// The pose reaches the renderers through the statics of Tavik_Hierarchy_System, which point into
// this object, so only one scene may be alive at a time and it must outlive its draws. Ready() has
// to be checked before drawing, since the constructor can stop early.
class HologramScene {
public:
    HologramScene() {
        console::os::SetReportSink([](const char*) {});
        // A copy, so the caller's options can be put back once the graphics start-up and a first
        // empty frame have run with headlessNull set.
        const console::BootOptions saved = console::GetBootOptions();
        console::MutableBootOptions().headlessNull = true;
        Tavik_Wii_StrapReminder::RestartForTests();
        Tavik_Texture_Management::Initialise();
        Tavik_Material_System::Initialise();
        Tavik_GX_Screens::Install();
        Tavik_GX::Initialise();
        Tavik_Render::BeginFrame();
        Tavik_Render::EndFrame();
        console::MutableBootOptions() = saved;
        Tavik_GX_SmoothSkinRenderer::Initialise();

        Tavik_Hierarchy_Skin* skin = nullptr;
        if (!Tavik_Animation_System::s_xHandler.NewSkin("bench_hologram", skin) || skin == nullptr) {
            // Leaves ready_ false, which makes the benchmark skip; the destructor still runs and
            // undoes the start-up above.
            return;
        }
        skin->m_iNumBones = kBones;
        skin->m_piParentIndices = new int32_t[kBones];
        skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[kBones];
        skin->m_pxRestPos = new Tavik_Vector_3[kBones];
        skin->m_pxRestOri = new Tavik_Matrix_3x3[kBones];
        for (int bone = 0; bone < kBones; ++bone) {
            // A single chain: bone 0 gets parent -1 and is the root, and each later bone hangs 0.1
            // below the one before, so bone 19 rests at y = -2.0.
            skin->m_piParentIndices[bone] = bone - 1;
            skin->m_pxRestFrames[bone].m_xPos.Set(0.0f, -0.1f, 0.0f);
        }
        // Needs the parents and rest frames filled in; the rest positions are read again when the
        // bones are posed below.
        skin->CalculateRestPose();
        skin->m_xBB = Tavik_Bounding_Box(-0.3f, 0.3f, -2.0f, 0.0f, -0.3f, 0.3f);

        tools::SmoothSkinMesh mesh;
        // Must equal the skeleton's name, because the mesh is looked up later by the skeleton's
        // name hash.
        mesh.skinName = "bench_hologram";
        mesh.materials.resize(2);
        for (int vertex = 0; vertex < kVertices; ++vertex) {
            tools::SmoothSkinVertex v;
            // The vertices wind down a helix of radius 0.2: the last, 1999, is at 19.99 radians,
            // just over three turns, and y = -1.999, inside the bounding box.
            const float angle = 0.01f * static_cast<float>(vertex);
            v.position = {0.2f * std::cos(angle), -0.001f * static_cast<float>(vertex), 0.2f * std::sin(angle)};
            v.normal = {std::cos(angle), 0.0f, std::sin(angle)};
            // Integer division gives vertices 0-99 to bone 0 and 1900-1999 to bone 19; the modulo
            // keeps the second bone in range, so bone 19 pairs with bone 0.
            const uint8_t bone = static_cast<uint8_t>(vertex * kBones / kVertices);
            const uint8_t next = static_cast<uint8_t>((bone + 1) % kBones);
            // Even vertices follow one bone at the full weight of 255 and odd ones blend two, so
            // the skinning meets both cases equally often.
            v.weights = vertex % 2 == 0 ? std::vector<std::pair<uint8_t, uint8_t>>{{bone, 255}}
                                        : tools::SkinnedMeshWriter::Weights({{bone, 0.7f}, {next, 0.3f}});
            mesh.vertices.push_back(v);
        }
        // A strip of triangles along the vertices, alternating between the two materials.
        for (int first = 0; first + 2 < kVertices; ++first) {
            std::vector<uint16_t>& indices = mesh.materials[static_cast<size_t>(first % 2)].indices;
            indices.push_back(static_cast<uint16_t>(first));
            indices.push_back(static_cast<uint16_t>(first + 1));
            indices.push_back(static_cast<uint16_t>(first + 2));
        }
        const std::vector<uint8_t> bytes = tools::SkinnedMeshWriter::SmoothSkinPayload(mesh);
        Tavik_GX_SmoothSkinRenderer::AddSmoothSkin(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0x1);
        hash_ = skin->m_uNameHash;
        instance_ = std::make_unique<Tavik_Animation>(hash_);

        Tavik_Camera::SetNumberOfCameras(1);
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_Camera::SetToDefaults();
        // Five units from the character at position_ and level with the middle of its body, which
        // spans y = 0 to -2.
        Tavik_Camera::SetPosition({5.0f, -1.0f, 0.0f});
        Tavik_Camera::s_pxCurrentCamera->m_bActive = true;

        Tavik_Hierarchy_System::s_pxSkin = skin;
        Tavik_Hierarchy_System::s_pxPos = &position_;
        Tavik_Hierarchy_System::s_pxOri = &orientation_;
        Tavik_Hierarchy_System::s_bBonesInWorldspace = true;
        for (int bone = 0; bone < kBones; ++bone) {
            // Each bone turns 0.05 radians further about z, up to 0.95 for bone 19, so the pose
            // differs from the rest pose.
            const float turn = 0.05f * static_cast<float>(bone);
            Tavik_Hierarchy_System::s_axBoneOri[bone] =
                Tavik_Matrix_3x3(std::cos(turn), -std::sin(turn), 0.0f, std::sin(turn), std::cos(turn), 0.0f, 0, 0, 1);
            // The bones are flagged as world space, so the character's position has to be added
            // here.
            Tavik_Hierarchy_System::s_axBonePos[bone] = skin->m_pxRestPos[bone] + position_;
        }
        // A flicker on: the stretch is part of what a hologram costs.
        KX_Special_Skin_Renderer::Initialise();
        Tavik_Random::Initialise();
        Tavik_Timers::s_fGameTime = 0.0f;
        KX_Special_Skin_Renderer::UpdateFlicker();
        ready_ = Tavik_GX_SmoothSkinRenderer::GetSkin(hash_) != nullptr && Tavik_GX::ReadyToDraw();
    }
    ~HologramScene() {
        // The instance goes before the skin it was made from, and the statics are cleared before
        // the members they point to disappear. The graphics systems then shut down in the reverse
        // of their start-up order.
        instance_.reset();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_Hierarchy_System::s_pxSkin = nullptr;
        Tavik_Hierarchy_System::s_pxPos = nullptr;
        Tavik_Hierarchy_System::s_pxOri = nullptr;
        Tavik_Hierarchy_System::s_bBonesInWorldspace = false;
        KX_Special_Skin_Renderer::Initialise();
        Tavik_GX_SmoothSkinRenderer::Shutdown();
        Tavik_GX::Shutdown();
        Tavik_Material_System::Shutdown();
        Tavik_Texture_Management::Shutdown();
    }
    HologramScene(const HologramScene&) = delete;
    HologramScene& operator=(const HologramScene&) = delete;

    bool Ready() const { return ready_; }
    const Tavik_Animation* Instance() const { return instance_.get(); }
    uint32_t Hash() const { return hash_; }

private:
    Tavik_Vector_3 position_{5.0f, 0.0f, 5.0f};
    Tavik_Matrix_3x3 orientation_;
    std::unique_ptr<Tavik_Animation> instance_;
    uint32_t hash_ = 0;
    bool ready_ = false;
};

void BM_Hologram_Draw(benchmark::State& state) {
    // Built outside the timed loop, so loading and posing are not measured.
    const HologramScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("the hologram scene did not load");
        return;
    }
    for (auto _ : state) {
        Tavik_Render::BeginFrame();
        KX_Special_Skin_Renderer::Platform_RenderHologramSkin(scene.Instance(), 0.6f, -1, 0x1, 0, {}, 1.0f, false);
        Tavik_Render::EndFrame();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("floor=BM_Hologram_Draw_Floor");
}

void BM_Hologram_Draw_Floor(benchmark::State& state) {
    const HologramScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("the hologram scene did not load");
        return;
    }
    for (auto _ : state) {
        Tavik_Render::BeginFrame();
        // Takes the skin by hash instead of the instance, with the same scene and frame bracket as
        // the hologram, so the two times differ by the draw call alone.
        Tavik_GX_SmoothSkinRenderer::RenderSmoothSkin(scene.Hash(), 0x1, -1, 1.0f);
        Tavik_Render::EndFrame();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Hologram_Draw);
BENCHMARK(BM_Hologram_Draw_Floor);

}  // namespace
