// The game's server actors on a console that runs both halves.
// BM_Actor_ServerUpdate_200: one server update of 200 actors, each with a client half (so the
// movement-noise heartbeat looks its twin up every frame, and half of them make a noise every second)
// while a kill move with another victim plays (so each actor's freeze test walks the playing cutscenes).
// Counter `of_frame_budget`: the share of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"

namespace {

constexpr uint32_t kFirstGuid = 40000;
constexpr uint32_t kActors = 200;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;

class BenchActor : public KX_ServerEntity_Actor {
public:
    explicit BenchActor(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(0) {
        SetHealth(100.0f);
    }
    void CreateMovementNoiseForAI() override { ++m_uNoises; }
    uint32_t m_uNoises = 0;
};

class BenchClient : public KX_ClientEntity_Actor {
public:
    explicit BenchClient(bool noisy) : m_bNoisy(noisy) {}
    bool ShouldMakeMovementNoise() const override { return m_bNoisy; }
    bool m_bNoisy;
};

void BM_Actor_ServerUpdate_200(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    std::vector<BenchActor*> actors;
    for (uint32_t index = 0; index < kActors; ++index) {
        actors.push_back(new BenchActor(kFirstGuid + index));
        actors.back()->SetPosition({static_cast<float>(index % 20), 0.0f, static_cast<float>(index / 20)});
        Tavik_Entity_System::NextClientGuid = kFirstGuid + index;
        new BenchClient(index % 2 == 0);
    }
    KX_Cutscene_KillMove killMove(kFirstGuid + kActors, kFirstGuid + kActors + 1);
    killMove.Initialise();
    Tavik_Cutscene_System::Update();

    uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (BenchActor* actor : actors) {
            actor->Update();
        }
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["of_frame_budget"] = frames == 0 ? 0.0 : seconds / static_cast<double>(frames) / kFrameBudgetSeconds;
    benchmark::DoNotOptimize(actors.front()->m_uNoises);

    killMove.Finish();

    Tavik_Cutscene_System::Update();
}
BENCHMARK(BM_Actor_ServerUpdate_200)->Unit(benchmark::kMicrosecond);

}  // namespace
