// The game's server objects on a console that runs both halves.
// BM_PhysicalObject_ServerUpdate_1000: one server update of 1000 props with bodies, a tenth of them
// riding rigidly on another prop and a twentieth burning (their fire spreads into the crowd).
// BM_PhysicalObject_FireSpreadTick_50: one fire-spread tick of 50 burning props in a grid of 1000 spaced
// 0.8 apart, so each tick deals burning damage to every neighbour through the damage service and the
// neighbours' damage handlers. Counter `of_frame_budget`: the share of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/core/KX_Damage_System.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

namespace {

// A game-range classification, as every game class has one.
constexpr uint16_t kPropClassification = 0x8179;
constexpr uint32_t kFirstGuid = 30000;
constexpr uint32_t kObjects = 1000;
constexpr uint32_t kBurning = 50;
constexpr uint32_t kGridWidth = 40;
constexpr float kGridSpacing = 0.8f;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;

class BenchProp : public KX_ServerEntity_PhysicalObject {
public:
    explicit BenchProp(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
        m_usClassification = kPropClassification;
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    }
    // Keeps the fire going and due to spread on the next update.
    void Rekindle(uint32_t instigator) {
        m_fFireSpreadTimer = kFrameStep * 0.5f;
        m_fBurnTimeLeft = 100.0f;
        m_uFireInstigator = instigator;
    }
};

class World : private BenchEntityWorld {
public:
    World() {
        Tavik_Random::Initialise();
        Tavik_Timers::s_fGameTime = kFrameStep;
        for (uint32_t index = 0; index < kObjects; ++index) {
            BenchProp* const prop = new BenchProp(kFirstGuid + index);
            prop->SetPosition({static_cast<float>(index % kGridWidth) * kGridSpacing, 0.0f,
                               static_cast<float>(index / kGridWidth) * kGridSpacing});
            // Neighbours catch fire but keep their health, so every tick finds the same crowd.
            prop->SetDamageable(false);
            m_axProps.push_back(prop);
        }
    }

    void AttachEveryTenth() {
        for (uint32_t index = 10; index < kObjects; index += 10) {
            m_axProps[index]->AttachToObject(kFirstGuid + index - 1);
        }
    }

    // Spread across the grid so that their neighbourhoods do not overlap.
    std::vector<BenchProp*> Burning(uint32_t count) const {
        std::vector<BenchProp*> burning;
        for (uint32_t index = 0; index < count; ++index) {
            burning.push_back(m_axProps[(index * (kObjects / count) + kGridWidth / 2) % kObjects]);
        }
        return burning;
    }

    std::vector<BenchProp*> m_axProps;
};

template <class Frame>
void Measure(benchmark::State& state, Frame&& frame) {
    uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["of_frame_budget"] = frames == 0 ? 0.0 : seconds / static_cast<double>(frames) / kFrameBudgetSeconds;
}

void BM_PhysicalObject_ServerUpdate_1000(benchmark::State& state) {
    World world;
    world.AttachEveryTenth();
    for (BenchProp* prop : world.Burning(kObjects / 20)) {
        prop->Rekindle(KX_Damage_System::kNoGuid);
    }
    Measure(state, [&world] {
        ++Tavik_Timers::s_uFrameNumber;
        for (BenchProp* prop : world.m_axProps) {
            prop->Update();
        }
    });
}
BENCHMARK(BM_PhysicalObject_ServerUpdate_1000)->Unit(benchmark::kMicrosecond);

void BM_PhysicalObject_FireSpreadTick_50(benchmark::State& state) {
    World world;
    const std::vector<BenchProp*> burning = world.Burning(kBurning);
    Measure(state, [&burning] {
        for (BenchProp* prop : burning) {
            prop->Rekindle(KX_Damage_System::kNoGuid);
            prop->UpdateFire();
        }
    });
}
BENCHMARK(BM_PhysicalObject_FireSpreadTick_50)->Unit(benchmark::kMicrosecond);

}  // namespace
