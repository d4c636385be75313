// The launchers' projectiles.
// BM_VizazAndShells_Flight_300: one frame of 150 homing Vizaz (steering at a far target every frame) and
// 150 fragment mortar shells (half gravity by hand, the grenade base, the burst check); its lower bound
// BM_VizazAndShells_Flight_300_Floor is the game's plain projectile base update of as many.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_ServerEntity_Vizaz.h"

namespace {

constexpr int kEachKind = 150;
constexpr uint32_t kTargetGuid = 64000;
constexpr float kFrameStep = 1.0f / 30.0f;

Tavik_Vector_3 PlaceOf(int index) {
    return {static_cast<float>(index % 20) * 3.0f, -10.0f, static_cast<float>(index / 20) * 3.0f};
}

// A far target the Vizaz home on, never close enough to end their flight.
class FarTarget : public KX_ClientEntity_PhysicalObject {
public:
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const override { out = {0.0f, -10.0f, 5000.0f}; }
};

void MoveAndUpdate(KX_ServerEntity_Projectile& projectile) {
    const Tavik_Dynamic_Object* const body = projectile.GetDynamicObject();
    const Tavik_Vector_3 impulse = body != nullptr ? body->GetLinImpulse() : Tavik_Vector_3();
    projectile.SetPosition(projectile.GetPosition() + impulse * kFrameStep);
    projectile.Update();
}

void BM_VizazAndShells_Flight_300(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    Tavik_Entity_System::NextClientGuid = kTargetGuid;
    new FarTarget();
    std::vector<KX_ServerEntity_Projectile*> flying;
    for (int index = 0; index < kEachKind; ++index) {
        KX_ServerEntity_Projectile* const made =
            KX_ServerEntity_Projectile::CreateAndLaunch(0x801C, PlaceOf(index), {0.0f, 0.0f, 10.0f}, 999, false, {});
        auto* const vizaz = static_cast<KX_ServerEntity_Vizaz*>(made);
        vizaz->SetTarget(kTargetGuid, 0);
        // Past the boost: every frame steers.
        vizaz->SetTimer(59.0f);
        flying.push_back(vizaz);
        auto* const shell = static_cast<KX_ServerEntity_FragmentMortarShell*>(KX_ServerEntity_Projectile::CreateAndLaunch(
            0x801F, PlaceOf(index) + Tavik_Vector_3(1.0f, 0.0f, 0.0f), {0.0f, -5.0f, 10.0f}, 999, false, {}));
        shell->SetTimer(1.0e30f);
        shell->SetTargetPos({-5000.0f, 0.0f, 0.0f});
        flying.push_back(shell);
    }
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (KX_ServerEntity_Projectile* projectile : flying) {
            // Every frame stays in the homing phase however long the run: the minute never runs out.
            if (projectile->GetClassification() == KX_ServerEntity_Vizaz::kClassification) {
                projectile->SetTimer(59.0f);
            }
            MoveAndUpdate(*projectile);
        }
    }
    benchmark::DoNotOptimize(flying.front()->GetVelocity());
    state.SetLabel("floor=BM_VizazAndShells_Flight_300_Floor");
}
BENCHMARK(BM_VizazAndShells_Flight_300)->Unit(benchmark::kMicrosecond);

void BM_VizazAndShells_Flight_300_Floor(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    std::vector<KX_ServerEntity_Projectile*> flying;
    for (int index = 0; index < 2 * kEachKind; ++index) {
        auto* const projectile = new KX_ServerEntity_Projectile(999, 0x8099);
        projectile->SetPosition(PlaceOf(index / 2));
        projectile->SetLinImpulse({0.0f, 0.0f, 10.0f});
        flying.push_back(projectile);
    }
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (KX_ServerEntity_Projectile* projectile : flying) {
            MoveAndUpdate(*projectile);
        }
    }
    benchmark::DoNotOptimize(flying.front()->GetVelocity());
}
BENCHMARK(BM_VizazAndShells_Flight_300_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
