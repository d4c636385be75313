// Glass shards per step. BM_Shard_Step: one simulation step of 8 effects of 64 flying shards (corner
// moves, edge springs, damping, the speed limit between corners, gravity, the box and the lives);
// BM_Shard_Step_Floor: the same number of bare corner moves (three corners and six spring moves a shard)
// over a plain array. Both move corners in free flight, so no shard ever comes to rest.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_Shard_System.h"

namespace {

constexpr int kEffects = 8;
constexpr int kShardsPerEffect = 64;
constexpr float kStep = 0.04f;

void FreeFlight(Tavik_Vector_3& position, Tavik_Vector_3& velocity, float step, float /*elasticity*/) {
    position = position + velocity * step;
}

void BM_Shard_Step(benchmark::State& state) {
    const Tavik_Shard_System::MoveShardFunction saved = Tavik_Shard_System::s_pfnMoveShard;
    Tavik_Shard_System::s_pfnMoveShard = &FreeFlight;
    Tavik_Shard_System::Initialise();
    for (int effect = 0; effect < kEffects; ++effect) {
        Tavik_Shard_Effect* const made = Tavik_Shard_System::CreateEffect(0xFFFFFFFFu, Tavik_Shard_Effect::kNoTexture, 1.0f);
        for (int index = 0; made != nullptr && index < kShardsPerEffect; ++index) {
            Tavik_Shard* const shard = made->AddShard();
            shard->m_fLife = 1.0e9f;
            for (int corner = 0; corner < 3; ++corner) {
                shard->m_axCorner[corner] =
                    Tavik_Vector_3(static_cast<float>(index) + 0.2f * static_cast<float>(corner == 1), -50.0f,
                                   static_cast<float>(effect) + 0.2f * static_cast<float>(corner == 2));
                shard->m_axVelocity[corner] = Tavik_Vector_3(1.0f, -2.0f, 0.5f);
                shard->m_afRestLength[corner] = corner == 2 ? 0.2828f : 0.2f;
            }
        }
    }
    const float savedStep = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = kStep;
    for (auto _ : state) {
        Tavik_Shard_System::Update();
    }
    Tavik_Timers::s_fGameTime = savedStep;
    Tavik_Shard_System::Shutdown();
    Tavik_Shard_System::s_pfnMoveShard = saved;
    state.SetItemsProcessed(state.iterations() * kEffects * kShardsPerEffect);
    state.SetLabel("floor=BM_Shard_Step_Floor");
}
BENCHMARK(BM_Shard_Step);

void BM_Shard_Step_Floor(benchmark::State& state) {
    constexpr int kCorners = kEffects * kShardsPerEffect * 3;
    std::vector<Tavik_Vector_3> positions(kCorners, Tavik_Vector_3(0.0f, -50.0f, 0.0f));
    std::vector<Tavik_Vector_3> velocities(kCorners, Tavik_Vector_3(1.0f, -2.0f, 0.5f));
    Tavik_Shard_System::MoveShardFunction volatile move = &FreeFlight;
    for (auto _ : state) {
        for (int corner = 0; corner < kCorners; ++corner) {
            // The corner's own move and its two spring moves.
            for (int pass = 0; pass < 3; ++pass) {
                move(positions[corner], velocities[corner], kStep, 0.5f);
            }
        }
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * kEffects * kShardsPerEffect);
}
BENCHMARK(BM_Shard_Step_Floor);

}  // namespace
