// The throw's aim arc over one generated module 40 units across (a floor of 100 quads far below the throw,
// so nothing stops it). BM_AimArc_Simulate: one whole simulation of a throw whose limit is 3 s, stepped at
// 60 frames a second (180 moves of the grenade's body with their bookkeeping); BM_AimArc_Simulate_Floor:
// the same number of bare Tavik_Dynamics_System::MoveExternalObject calls of the same body and steps.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/GeneratedLevelSupport.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/hud/KX_HUD_AimArc.h"

namespace {

constexpr float kGravity = 10.0f;
constexpr float kFrameRate = 60.0f;
// Thrown upwards at g: back at its height after 2 s, and a second more.
const Tavik_Vector_3 kLaunchPosition(0.0f, -40.0f, 0.0f);
const Tavik_Vector_3 kLaunchVelocity(3.0f, -kGravity, 1.0f);

bench_level::ModuleLevel& Level() {
    static bench_level::ModuleLevel* level = [] {
        tools::LevelModule module;
        module.mesh = tools::CollisionMeshData();
        bench_level::AddTiledFloor(*module.mesh, 40.0f, 10);
        module.mesh->box = Tavik_Bounding_Box(-20.0f, 20.0f, -100.0f, 0.0f, -20.0f, 20.0f);
        std::vector<tools::LevelModule> modules{module};
        return new bench_level::ModuleLevel(std::move(modules));
    }();
    return *level;
}

void BM_AimArc_Simulate(benchmark::State& state) {
    if (!Level().Loaded()) {
        state.SkipWithError("the generated level did not build");
        return;
    }
    bench_level::DynamicsOnLevel dynamics(Level());
    Tavik_Dynamics_System::s_fGravity = kGravity;
    const float savedRate = Tavik_Timers::s_fSmoothedFrameRate;
    Tavik_Timers::s_fSmoothedFrameRate = kFrameRate;
    uint32_t moves = 0;
    {
        KX_HUD_AimArc arc;
        arc.SetActive(true);
        for (auto _ : state) {
            // A change beyond the tolerance each time, so every update simulates.
            arc.SetLaunchParameters(kLaunchPosition, kLaunchVelocity);
            arc.Update();
            moves = arc.GetSimulationMoves();
            arc.SetLaunchParameters(kLaunchPosition + Tavik_Vector_3(1.0f, 0.0f, 0.0f), kLaunchVelocity);
        }
    }
    Tavik_Timers::s_fSmoothedFrameRate = savedRate;
    state.counters["moves"] = static_cast<double>(moves);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("floor=BM_AimArc_Simulate_Floor");
}
BENCHMARK(BM_AimArc_Simulate);

void BM_AimArc_Simulate_Floor(benchmark::State& state) {
    if (!Level().Loaded()) {
        state.SkipWithError("the generated level did not build");
        return;
    }
    bench_level::DynamicsOnLevel dynamics(Level());
    Tavik_Dynamics_System::s_fGravity = kGravity;
    Tavik_Dynamic_Object* body = nullptr;
    Tavik_Dynamics_System::AllocateDynamicsBlock(body, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    if (body == nullptr) {
        state.SkipWithError("no dynamic object");
        return;
    }
    body->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    body->SetCollisionObject(KX_BoundingBox_System::GetPredefinedDynamicExtents(4));
    constexpr int kMoves = 180;
    const float step = 1.0f / kFrameRate;
    for (auto _ : state) {
        body->SetPosition(kLaunchPosition);
        Tavik_Vector_3 velocity = kLaunchVelocity;
        for (int move = 0; move < kMoves; ++move) {
            velocity.y += kGravity * step;
            Tavik_Dynamics_System::MoveExternalObject(body, velocity * step, false);
        }
        benchmark::DoNotOptimize(body->GetPosition());
    }
    Tavik_Dynamics_System::ReleaseDynamicsBlock(body);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AimArc_Simulate_Floor);

}  // namespace
