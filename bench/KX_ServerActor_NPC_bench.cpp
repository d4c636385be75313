// The NPC server actor's frame against the plain server actor's.
// BM_NPC_ServerUpdate_200: one server update of 200 active, living NPCs (their AI asked to think, the
// stagger and air-tank timers stepped, the crouch box and the weapon updated), each with a client half.
// BM_NPC_PlainActorUpdate_200_Floor: the same frame for 200 plain server actors. The ratio of the two is the
// NPC's own cost. Counter `of_frame_budget`: the share of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"

namespace {

constexpr uint32_t kFirstGuid = 42000;
constexpr uint32_t kActors = 200;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;

class PlainActor : public KX_ServerEntity_Actor {
public:
    explicit PlainActor(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(0) {
        SetHealth(100.0f);
    }
};

template <class Actor>
void RunFrames(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    std::vector<Actor*> actors;
    for (uint32_t index = 0; index < kActors; ++index) {
        actors.push_back(new Actor(kFirstGuid + index));
        actors.back()->SetPosition({static_cast<float>(index % 20), 0.0f, static_cast<float>(index / 20)});
        Tavik_Entity_System::NextClientGuid = kFirstGuid + index;
        new KX_ClientEntity_Actor();
    }
    uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (Actor* actor : actors) {
            actor->Update();
        }
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["of_frame_budget"] = frames == 0 ? 0.0 : seconds / static_cast<double>(frames) / kFrameBudgetSeconds;
    benchmark::DoNotOptimize(actors.front()->GetHealth());
}

void BM_NPC_ServerUpdate_200(benchmark::State& state) { RunFrames<KX_ServerActor_NPC>(state); }
BENCHMARK(BM_NPC_ServerUpdate_200)->Unit(benchmark::kMicrosecond);

void BM_NPC_PlainActorUpdate_200_Floor(benchmark::State& state) { RunFrames<PlainActor>(state); }
BENCHMARK(BM_NPC_PlainActorUpdate_200_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
