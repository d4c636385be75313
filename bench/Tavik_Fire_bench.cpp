// Bone fires per frame. BM_Fire_Update: one steady 60 Hz frame of 50 burning bodies of 20 bones each (the
// owner's pose of every fire, then the particle system's update: about 125 flames a fire moved, aged and
// boxed, new ones emitted from the bones, the light's flicker); BM_Fire_Update_Floor: the same number of
// flames aged and moved in a plain array, with nothing emitted.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/fx/Tavik_PFX_Particle.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/render/Tavik_Photon_System.h"

namespace {

constexpr int kFires = 50;
constexpr int kBones = 20;
constexpr float kStep = 1.0f / 60.0f;
// A nominal count, used to size the floor's array and to scale both item rates: 50 fires of 125
// flames make 6250 items an iteration. The fire benchmark does not count its live flames, so its
// rate is per nominal flame.
constexpr uint32_t kFlamesPerFire = 125;

// Registers the skin with the animation handler, so callers drop it through ReleaseAll, not
// delete. Null when the handler gives no skin.
Tavik_Hierarchy_Skin* MakeSkin() {
    Tavik_Hierarchy_Skin* skin = nullptr;
    if (!Tavik_Animation_System::s_xHandler.NewSkin("bench_fire_body", skin) || skin == nullptr) {
        return nullptr;
    }
    skin->m_iNumBones = kBones;
    skin->m_piParentIndices = new int32_t[kBones];
    skin->m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[kBones];
    skin->m_pxRestPos = new Tavik_Vector_3[kBones];
    skin->m_pxRestOri = new Tavik_Matrix_3x3[kBones];
    for (int bone = 0; bone < kBones; ++bone) {
        // One unbranched chain: bone 0 gets -1 and so has no parent, bone 19 hangs from bone 18,
        // and a parent's index is below its child's.
        skin->m_piParentIndices[bone] = bone - 1;
    }
    skin->CalculateRestPose();
    return skin;
}

void BM_Fire_Update(benchmark::State& state) {
    Tavik_Random::Initialise();
    Tavik_Animation_System::Initialise();
    Tavik_PFX_System::Initialise();
    Tavik_Photon_System::Initialise();
    Tavik_Hierarchy_Skin* const skin = MakeSkin();
    if (skin == nullptr) {
        state.SkipWithError("no skin");
        return;
    }
    std::vector<std::unique_ptr<Tavik_Animation>> bodies;
    std::vector<Tavik_PFX_Entity_Fire*> fires;
    for (int fire = 0; fire < kFires; ++fire) {
        bodies.push_back(std::make_unique<Tavik_Animation>(skin->m_uNameHash));
        // The cast gives null for a missing effect as well as for one of another type, so the loop
        // below can catch both before the first frame uses the pointer.
        fires.push_back(dynamic_cast<Tavik_PFX_Entity_Fire*>(
            Tavik_PFX_System::s_xHandler.GetAnyEffect(Tavik_PFX_Entity_Fire::Create({}, 0u))));
    }
    for (Tavik_PFX_Entity_Fire* fire : fires) {
        if (fire == nullptr) {
            Tavik_PFX_System::Shutdown();
            Tavik_Photon_System::Shutdown();
            // The bodies were made from the skin's hash, so they go before ReleaseAll drops the
            // skin; the normal exit keeps the same order.
            bodies.clear();
            Tavik_Animation_System::s_xHandler.ReleaseAll();
            state.SkipWithError("a fire could not be made");
            return;
        }
    }
    const bool savedWorldspace = Tavik_Hierarchy_System::s_bBonesInWorldspace;
    Tavik_Hierarchy_System::s_bBonesInWorldspace = true;
    for (int bone = 0; bone < kBones; ++bone) {
        // The pose is written once into storage shared by all the fires: 20 bones in a line from y
        // = 0 to y = -1.9. Only the position passed to UpdatePosition differs between bodies.
        Tavik_Hierarchy_System::s_axBonePos[bone] = Tavik_Vector_3(0.0f, -0.1f * static_cast<float>(bone), 0.0f);
        Tavik_Hierarchy_System::s_axBoneOri[bone] = Tavik_Matrix_3x3();
    }
    const float savedStep = Tavik_Timers::s_fGameTime;
    // A fixed step makes a frame simulate 1/60 s however long it takes to run. The old value is
    // put back after the loop because the timer is global.
    Tavik_Timers::s_fGameTime = kStep;
    // Every fire gets its place before the single system update, so that update works from this
    // frame's positions. The bodies stand 0.01 apart in x, from 0 to 0.49.
    auto frame = [&]() {
        ++Tavik_Timers::s_uFrameNumber;
        for (int fire = 0; fire < kFires; ++fire) {
            fires[fire]->UpdatePosition(bodies[fire].get(), Tavik_Vector_3(0.01f * static_cast<float>(fire), 0.0f, 0.0f));
        }
        Tavik_PFX_System::Update();
    };
    // Steady: a second of burning before the measurement.
    for (int warm = 0; warm < 60; ++warm) {
        frame();
    }
    for (auto _ : state) {
        frame();
    }
    Tavik_Timers::s_fGameTime = savedStep;
    Tavik_Hierarchy_System::s_bBonesInWorldspace = savedWorldspace;
    Tavik_PFX_System::Shutdown();
    Tavik_Photon_System::Shutdown();
    bodies.clear();
    Tavik_Animation_System::s_xHandler.ReleaseAll();
    state.SetItemsProcessed(state.iterations() * kFires * kFlamesPerFire);
    state.SetLabel("floor=BM_Fire_Update_Floor");
}
BENCHMARK(BM_Fire_Update);

void BM_Fire_Update_Floor(benchmark::State& state) {
    std::vector<Tavik_PFX_Particle> flames(kFires * kFlamesPerFire);
    for (Tavik_PFX_Particle& flame : flames) {
        flame.m_xPosition = Tavik_Vector_3();
        flame.m_xVelocity = Tavik_Vector_3(0.1f, -1.0f, 0.1f);
        flame.m_fAge = 0.0f;
        flame.m_fRandom = 0.5f;
    }
    const Tavik_Vector_3 drift(0.001f, 0.0f, 0.0f);
    for (auto _ : state) {
        for (Tavik_PFX_Particle& flame : flames) {
            flame.m_xPosition = flame.m_xPosition + drift + flame.m_xVelocity * kStep;
            // Ages by 1/30 a frame, so a flame passes 1 after about 30 frames.
            flame.m_fAge += 2.0f * kStep;
            if (flame.m_fAge > 1.0f) {
                // Subtracting 1 instead of setting 0 keeps the overshoot. The flame is neither
                // removed nor put back at its start, so the work stays at 6250 flames an
                // iteration.
                flame.m_fAge -= 1.0f;
            }
        }
        benchmark::DoNotOptimize(flames.data());
    }
    state.SetItemsProcessed(state.iterations() * kFires * kFlamesPerFire);
}
BENCHMARK(BM_Fire_Update_Floor);

}  // namespace
