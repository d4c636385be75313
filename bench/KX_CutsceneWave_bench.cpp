// Enemy waves and kill moves.
// BM_Wave_Update: one frame of a wave of 50 living wave NPCs on their tracks (each actor's update, the
// wave's count of the living); lower bound BM_Wave_Update_Floor, a plain server cutscene with 50 engine
// hierarchy actors (with their entities) on the same tracks.
// BM_KillMove_Update: one frame of a playing kill move (two participants, a camera and its target, each
// on a track), with its actors turned into the victim's frame and the camera aimed at its target.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchCutsceneLanes.h"
#include "bench/BenchEntityWorld.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Cutscene_KillMove_HierActor.h"
#include "game/cutscene/KX_Cutscene_Wave.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"

namespace {

constexpr int kNPCs = 50;
constexpr float kFrameStep = 1.0f / 30.0f;

template <class Scene>
void RunFrames(benchmark::State& state, Scene* scene) {
    for (auto _ : state) {
        scene->Update(kFrameStep);
        benchmark::DoNotOptimize(scene->GetActor(kNPCs - 1)->GetPosition());
    }
    if (!scene->IsPlaying()) {
        state.SkipWithError("the scene ended");
    }
}

void BM_Wave_Update(benchmark::State& state) {
    Tavik_Cutscene_System::Reset();
    BenchEntityWorld world;
    Tavik_CutsceneEntity_Factory::Register();
    auto* const wave = new KX_Cutscene_Wave(Tavik_String("bench_wave"));
    bench_lanes::FillScene<KX_ServerCutscene_Actor_WaveNPC>(wave, kNPCs);
    Tavik_Cutscene_System::s_xHandler.AddCutscene(wave);
    wave->Initialise();
    if (wave->GetWaveActor(kNPCs - 1)->IsDead()) {
        state.SkipWithError("the NPCs were not made");
    }
    RunFrames(state, wave);
    wave->Finish();
    Tavik_Cutscene_System::Reset();
    state.SetLabel("floor=BM_Wave_Update_Floor");
}
BENCHMARK(BM_Wave_Update);

void BM_Wave_Update_Floor(benchmark::State& state) {
    Tavik_Cutscene_System::Reset();
    BenchEntityWorld world;
    Tavik_CutsceneEntity_Factory::Register();
    auto* const scene = new Tavik_Cutscene(Tavik_String("bench_plain"));
    scene->SetServerFlag(true);
    bench_lanes::FillScene<Tavik_ServerCutscene_Actor_Hierarchy>(scene, kNPCs);
    Tavik_Cutscene_System::s_xHandler.AddCutscene(scene);
    scene->Initialise();
    RunFrames(state, scene);
    scene->Finish();
    Tavik_Cutscene_System::Reset();
}
BENCHMARK(BM_Wave_Update_Floor);

void BM_KillMove_Update(benchmark::State& state) {
    Tavik_Cutscene_System::Reset();
    BenchEntityWorld world;
    auto* const killMove = new KX_Cutscene_KillMove(Tavik_String("bench_killmove"), 0);
    killMove->AllocateSlots(4, 0);
    const char* const names[] = {"player", "victim0"};
    for (int index = 0; index < 2; ++index) {
        auto* const actor = new KX_Cutscene_KillMove_HierActor(killMove);
        actor->m_xName.Set(names[index]);
        actor->AllocateTracks(1);
        actor->AddTrack(bench_lanes::Run(index));
        killMove->AddActor(actor);
    }
    auto* const camera = new Tavik_ClientCutscene_Actor_Camera(killMove);
    camera->m_xTargetName.Set("look");
    camera->AllocateTracks(1);
    camera->AddTrack(bench_lanes::Run(4));
    auto* const target = new Tavik_Cutscene_Actor_CameraTarget(killMove);
    target->m_xName.Set("look");
    target->AllocateTracks(1);
    target->AddTrack(bench_lanes::Run(1));
    killMove->AddActor(camera);
    killMove->AddActor(target);
    Tavik_Cutscene_System::s_xHandler.AddCutscene(killMove);
    Tavik_Matrix_3x3 frame;
    frame.SetColumn(0, Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    frame.SetColumn(2, Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    killMove->KX_Cutscene::Initialise();
    killMove->SetFrame(Tavik_Vector_3(10.0f, 0.0f, 20.0f), frame);
    // The camera is disabled: the frame's work is measured, not the engine camera's.
    KX_Cutscene_KillMove::DisableCamera(true);
    for (auto _ : state) {
        killMove->Update(kFrameStep);
        benchmark::DoNotOptimize(camera->GetOrientation());
    }
    if (!killMove->IsPlaying()) {
        state.SkipWithError("the kill move ended");
    }
    killMove->Finish();
    Tavik_Cutscene_System::Reset();
}
BENCHMARK(BM_KillMove_Update);

}  // namespace
