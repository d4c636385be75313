// Ragdoll physics at its per-frame work: 10 human ragdolls (17 nodes, 26 distance and 11 swing
// constraints each, made from a standing 23-bone skeleton) tumbling on a floor of 100 quads, kept awake
// by a small upward push every frame so that contacts keep forming and breaking and none falls asleep.
// The level is a module handler of the benchmark's own, handed to the ragdolls' face filler, so no
// other benchmark's level is touched.
//
// BM_Ragdoll_10Awake: one Tavik_Physics_System::Update of a frame that runs 4 fixed steps of 0.02 s
// (each step: Verlet move, 3 passes of distance constraints, contacts, collision with the cached level
// faces and swing limits with the skeleton frames rebuilt, then the sleep test). No reference: a
// frame's cost, to read against the 33 ms of a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/GeneratedLevelSupport.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Physics_Contact.h"
#include "engine/physics/Tavik_Physics_Environment.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "engine/physics/Tavik_Physics_Ragdoll_System.h"
#include "engine/physics/Tavik_Physics_System.h"
#include "game/actors/KX_Ragdoll.h"

namespace {

constexpr int kRagdolls = 10;
constexpr float kFloorSize = 20.0f;
constexpr int kFloorTiles = 10;  // per side: 100 quads
constexpr float kFourSteps = 0.08f;
const char* const kSkinName = "bench_ragdoll_human";

bench_level::ModuleLevel& Level() {
    static bench_level::ModuleLevel* level = [] {
        tools::LevelModule floor;
        floor.mesh = tools::CollisionMeshData{};
        bench_level::AddTiledFloor(*floor.mesh, kFloorSize, kFloorTiles);
        return new bench_level::ModuleLevel({floor});
    }();
    return *level;
}

// A standing human of 23 bones (pelvis 1.0 above its feet, y down), bone numbers as the game's human
// description expects; rest rotations are all the identity.
bool AddHumanSkin() {
    struct Bone {
        int32_t parent;
        Tavik_Vector_3 position;  // model space
    };
    static const Bone kBones[23] = {
        {-1, {0, -1.0f, 0}},      {0, {0, -1.1f, 0}},       {1, {0, -1.15f, 0}},     {2, {0, -1.2f, 0}},
        {3, {0, -1.4f, 0}},       {4, {0, -1.6f, 0}},       {5, {0, -1.8f, 0}},      {5, {-0.1f, -1.55f, 0}},
        {7, {-0.2f, -1.55f, 0}},  {8, {-0.45f, -1.55f, 0}}, {9, {-0.7f, -1.55f, 0}}, {10, {-0.8f, -1.55f, 0}},
        {5, {0.1f, -1.55f, 0}},   {12, {0.2f, -1.55f, 0}},  {13, {0.45f, -1.55f, 0}}, {14, {0.7f, -1.55f, 0}},
        {15, {0.8f, -1.55f, 0}},  {0, {-0.12f, -0.95f, 0}}, {17, {-0.12f, -0.55f, 0}}, {18, {-0.12f, -0.15f, 0}},
        {0, {0.12f, -0.95f, 0}},  {20, {0.12f, -0.55f, 0}}, {21, {0.12f, -0.15f, 0}},
    };
    auto* skin = new Tavik_Hierarchy_Skin;
    skin->m_iNumBones = 23;
    skin->m_piParentIndices = new int32_t[23];
    skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[23];
    for (int32_t bone = 0; bone < 23; ++bone) {
        const Bone& self = kBones[bone];
        skin->m_piParentIndices[bone] = self.parent;
        skin->m_pxRestFrames[bone].m_xPos =
            self.parent < 0 ? self.position : self.position - kBones[self.parent].position;
        skin->m_pxRestFrames[bone].m_xOri.SetIdentity();
    }
    skin->m_fRadius = 2.0f;
    skin->m_xBB = Tavik_Bounding_Box(-1.0f, 1.0f, -2.0f, 0.0f, -1.0f, 1.0f);
    if (!Tavik_Animation_System::s_xHandler.AddSkin(kSkinName, skin)) {
        delete skin;
        return false;
    }
    return true;
}

void Frame(float gameTime) {
    Tavik_Timers::s_fGameTime = gameTime;
    Tavik_Physics_System::Update();
}

// Keeps every ragdoll awake: a small upward push on the node nearest a point that moves round the body.
void Push(const std::vector<int32_t>& handles, uint32_t frame) {
    for (const int32_t handle : handles) {
        Tavik_Physics_Ragdoll* ragdoll = Tavik_Physics_Ragdoll_System::GetRagdoll(handle);
        const Tavik_Physics_Ragdoll_Node& node = ragdoll->GetNode(frame % ragdoll->GetNodeCount());
        ragdoll->ApplyImpulseToNearestNode({0.002f, -0.03f, 0.001f}, node.GetPosition());
    }
}

void BM_Ragdoll_10Awake(benchmark::State& state) {
    if (!Level().Loaded()) {
        state.SkipWithError("the level did not build");
        return;
    }
    Tavik_Animation_System::Initialise();
    Tavik_Physics_System::Initialise();
    Tavik_Physics_Environment::SetModuleHandler(&Level().Handler());
    if (!AddHumanSkin()) {
        state.SkipWithError("the skin could not be made");
        return;
    }
    std::vector<std::unique_ptr<Tavik_Animation>> characters;
    std::vector<int32_t> handles;
    for (int32_t index = 0; index < kRagdolls; ++index) {
        characters.push_back(std::make_unique<Tavik_Animation>(kSkinName));
        // In a row 1.5 apart, feet 0.3 above the floor, each turned a little about the vertical.
        Tavik_Matrix_3x3 orientation;
        const float angle = 0.3f * float(index);
        orientation.SetRow(0, {std::cos(angle), 0, std::sin(angle)});
        orientation.SetRow(2, {-std::sin(angle), 0, std::cos(angle)});
        const int32_t handle = Tavik_Physics_Ragdoll_System::CreateRagdoll(
            KX_Ragdoll::g_xRagdollDesc_DefaultHuman, characters.back().get(),
            {-6.75f + 1.5f * float(index), -0.3f, 0.5f * float(index % 3)}, orientation, false);
        if (handle < 0) {
            state.SkipWithError("a ragdoll could not be made");
            return;
        }
        handles.push_back(handle);
    }
    // A second of falling and landing first, so the timed frames see ragdolls lying on the floor.
    uint32_t frame = 0;
    for (; frame < 12; ++frame) {
        Push(handles, frame);
        Frame(kFourSteps);
    }
    for (auto _ : state) {
        Push(handles, frame++);
        Frame(kFourSteps);
    }
    state.counters["awake"] = double(Tavik_Physics_Ragdoll_System::GetNumberOfActiveRagdolls());
    state.counters["contacts"] = double(Tavik_Physics_Contact::GetNumberInUse());

    Tavik_Physics_System::Shutdown();
    Tavik_Physics_Environment::SetModuleHandler(nullptr);
    characters.clear();
    Tavik_Animation_System::Reset();
}

BENCHMARK(BM_Ragdoll_10Awake)->Unit(benchmark::kMicrosecond);

}  // namespace
