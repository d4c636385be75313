// The launchers' projectiles and the rifle's own auto-aim.
// BM_VizazAndShells_Flight_300: one frame of 150 homing Vizaz (steering at a far target every frame) and
// 150 fragment mortar shells (half gravity by hand, the grenade base, the burst check); its reference
// BM_VizazAndShells_Flight_300_Ref is the game's plain projectile base update of as many.
// BM_RifleAutoAim_Frame: one frame of the rifle's own auto-aim (the rifle chip fitted) over 200 hostile
// characters with three auto-target points each, in a grid 5 to 24 m ahead, none answering rays (the
// worst case: every improvement casts a ray and none is kept); its reference
// BM_RifleAutoAim_ProjectionRef projects the same 600 points to the screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_ServerEntity_Vizaz.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr int kEachKind = 150;
constexpr uint32_t kTargetGuid = 64000;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr uint32_t kFirstHostileGuid = 65000;
constexpr uint32_t kHostiles = 200;
constexpr uint32_t kPointsEach = 3;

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
    state.SetLabel("ref=BM_VizazAndShells_Flight_300_Ref");
}
BENCHMARK(BM_VizazAndShells_Flight_300)->Unit(benchmark::kMicrosecond);

void BM_VizazAndShells_Flight_300_Ref(benchmark::State& state) {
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
BENCHMARK(BM_VizazAndShells_Flight_300_Ref)->Unit(benchmark::kMicrosecond);

class BenchHostile : public KX_ClientEntity_Actor {
public:
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    bool IsCurrentlySuitableForAutoaim(uint32_t /*aimerGuid*/) const override { return true; }
    uint32_t GetNumAutoTargetPositions() const override { return kPointsEach; }
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override {
        out = GetCurrentPosition();
        out.y -= 0.5f * static_cast<float>(index + 1);
    }
};

class RifleAimWorld : public BenchEntityWorld {
public:
    RifleAimWorld() {
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        for (uint32_t index = 0; index < kHostiles; ++index) {
            const Tavik_Vector_3 place(static_cast<float>(index % 20) * 1.0f - 10.0f, 0.0f,
                                       5.0f + static_cast<float>(index / 20) * 2.0f);
            Tavik_Entity_System::NextClientGuid = kFirstHostileGuid + index;
            auto* const hostile = new BenchHostile();
            hostile->Initialise(place, 0.0f, 100.0f, 0);
            hostile->SetInvisibleFlag(false);
            KX_Weapon::AddToTargetList(hostile);
        }
        m_pxPlayer = KX_ClientActor_Player::Create(0, 0);
        if (m_pxPlayer != nullptr) {
            // The rifle chip's first level: the rifle aims by its own rules.
            KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1,
                                                   KX_Weapon_Dodeza::FEATURE_NORMAL, m_pxPlayer->GetGUID());
            m_pxPlayer->SetupWeapon(KX_WEAPON_DODEZA);
        }
    }
    ~RifleAimWorld() {
        KX_ClientActor_Player::DeleteAll();
        KX_Settings::s_eGameType = m_iSavedGameType;
        KX_Upgradeable_Object::Initialise();
    }
    RifleAimWorld(const RifleAimWorld&) = delete;
    RifleAimWorld& operator=(const RifleAimWorld&) = delete;

    KX_ClientActor_Player* m_pxPlayer = nullptr;

private:
    int32_t m_iSavedGameType = 0;
};

void BM_RifleAutoAim_Frame(benchmark::State& state) {
    RifleAimWorld world;
    KX_Weapon* const weapon = world.m_pxPlayer != nullptr ? world.m_pxPlayer->GetWeapon() : nullptr;
    if (weapon == nullptr || !weapon->UseAutoAim()) {
        state.SkipWithError("no local player's rifle");
        return;
    }
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        weapon->UpdateAutoAim();
        benchmark::DoNotOptimize(weapon->GetAutoAimTarget());
    }
    state.counters["target_found"] = weapon->GetAutoAimTarget() != KX_Weapon::kGuidNone ? 1.0 : 0.0;
    state.SetLabel("ref=BM_RifleAutoAim_ProjectionRef");
}
BENCHMARK(BM_RifleAutoAim_Frame)->Unit(benchmark::kMicrosecond);

void BM_RifleAutoAim_ProjectionRef(benchmark::State& state) {
    RifleAimWorld world;
    std::vector<const BenchHostile*> hostiles;
    for (uint32_t index = 0; index < kHostiles; ++index) {
        hostiles.push_back(
            static_cast<const BenchHostile*>(KX_ClientEntity_Actor::s_xList.FindObject(kFirstHostileGuid + index)));
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (const BenchHostile* hostile : hostiles) {
            for (uint32_t point = 0; point < kPointsEach && hostile != nullptr; ++point) {
                Tavik_Vector_3 position;
                hostile->GetAutoTargetPosition(position, point);
                Tavik_Camera::ProjectWorldCoordsToScreenSpace(position, false);
                sum += position.x;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RifleAutoAim_ProjectionRef)->Unit(benchmark::kMicrosecond);

}  // namespace
