// The player's rifle and the weapon base's auto-aim, in an entity world with no level.
// BM_AutoAim_Frame: one frame of the local player's auto-aim over 200 hostile characters with three
// auto-target points each, in a grid 5 to 24 m ahead (some inside the aim radius, so rays are cast on
// improvements); its lower bound BM_AutoAim_Projection_Floor projects the same 600 points to the screen.
// BM_RifleAutoAim_Frame: the same with the rifle chip fitted, so the rifle aims by its own rules over the
// general target list, none answering rays (the worst case: every improvement casts a ray and none is
// kept); its lower bound BM_RifleAutoAim_Projection_Floor projects the same 600 points.
// BM_Rifle_Update_4Underslung: one frame of four client rifles, each carrying an underslung shotgun;
// its lower bound BM_Weapon_Update_4Base_Floor updates four base weapons.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr uint32_t kFirstHostileGuid = 62000;
constexpr uint32_t kHostiles = 200;
constexpr uint32_t kPointsEach = 3;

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

class AimWorld : public BenchEntityWorld {
public:
    // With the rifle chip's first level the rifle aims by its own rules over the general target list;
    // without it the weapon base's auto-aim runs.
    explicit AimWorld(bool rifleChip) : m_bRifleChip(rifleChip) {
        Tavik_Animation_System::Initialise();
        if (m_bRifleChip) {
            KX_Upgradeable_Object::Initialise();
        }
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        UseOwnCamera();
        for (uint32_t index = 0; index < kHostiles; ++index) {
            const Tavik_Vector_3 place(static_cast<float>(index % 20) * 1.0f - 10.0f, 0.0f,
                                       5.0f + static_cast<float>(index / 20) * 2.0f);
            Tavik_Entity_System::NextClientGuid = kFirstHostileGuid + index;
            auto* const hostile = new BenchHostile();
            hostile->Initialise(place, 0.0f, 100.0f, 0);
            hostile->SetInvisibleFlag(false);
            if (m_bRifleChip) {
                KX_Weapon::AddToTargetList(hostile);
            }
        }
        m_pxPlayer = KX_ClientActor_Player::Create(0, 0);
        if (m_pxPlayer != nullptr) {
            if (m_bRifleChip) {
                KX_Upgradeable_Object::SetUpgradeLevel(KX_Upgradeable_Object::UPGRADEABLE_DODEZA, 1,
                                                       KX_Weapon_Dodeza::FEATURE_NORMAL, m_pxPlayer->GetGUID());
            }
            m_pxPlayer->SetupWeapon(KX_WEAPON_DODEZA);
        }
    }
    ~AimWorld() {
        KX_ClientActor_Player::DeleteAll();
        KX_Settings::s_eGameType = m_iSavedGameType;
        if (m_bRifleChip) {
            KX_Upgradeable_Object::Initialise();
        }
        Tavik_Camera::s_axCameraStorage[0] = m_xSavedCamera;
        Tavik_Camera::SetNumberOfCameras(m_iSavedCameraCount);
        Tavik_Camera::SetCurrentCamera(m_uSavedCameraIndex);
    }
    AimWorld(const AimWorld&) = delete;
    AimWorld& operator=(const AimWorld&) = delete;

    KX_ClientActor_Player* m_pxPlayer = nullptr;

private:
    // The local player's camera (the first) looks straight down the grid from the origin, whatever an
    // earlier benchmark left in it: the aim's cost depends on how many hostiles the view holds.
    void UseOwnCamera() {
        m_xSavedCamera = Tavik_Camera::s_axCameraStorage[0];
        m_iSavedCameraCount = Tavik_Camera::s_iNumberOfCameras;
        m_uSavedCameraIndex = Tavik_Camera::s_uCameraIndex;
        Tavik_Camera::SetNumberOfCameras(1);
        Tavik_Camera::SetCurrentCamera(0);
        Tavik_Camera::s_axCameraStorage[0] = Tavik_CameraData{};
        Tavik_Camera::SetToDefaults();
        Tavik_Camera::SetPosition(Tavik_Vector_3(0.0f, -1.5f, 0.0f));
        Tavik_Camera::SetOrientation(Tavik_Matrix_3x3());
    }

    bool m_bRifleChip = false;
    int32_t m_iSavedGameType = 0;
    Tavik_CameraData m_xSavedCamera;
    int32_t m_iSavedCameraCount = 0;
    uint32_t m_uSavedCameraIndex = 0;
};

void RunAutoAimFrame(benchmark::State& state, bool rifleChip, const char* reference) {
    AimWorld world(rifleChip);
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
    state.SetLabel(reference);
}
void BM_AutoAim_Frame(benchmark::State& state) { RunAutoAimFrame(state, false, "floor=BM_AutoAim_Projection_Floor"); }
BENCHMARK(BM_AutoAim_Frame)->Unit(benchmark::kMicrosecond);

void RunProjectionRef(benchmark::State& state, bool rifleChip) {
    AimWorld world(rifleChip);
    std::vector<const BenchHostile*> hostiles;
    for (uint32_t index = 0; index < kHostiles; ++index) {
        hostiles.push_back(static_cast<const BenchHostile*>(KX_ClientEntity_Actor::s_xList.FindObject(kFirstHostileGuid + index)));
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
void BM_AutoAim_Projection_Floor(benchmark::State& state) { RunProjectionRef(state, false); }
BENCHMARK(BM_AutoAim_Projection_Floor)->Unit(benchmark::kMicrosecond);

void BM_RifleAutoAim_Frame(benchmark::State& state) {
    RunAutoAimFrame(state, true, "floor=BM_RifleAutoAim_Projection_Floor");
}
BENCHMARK(BM_RifleAutoAim_Frame)->Unit(benchmark::kMicrosecond);

void BM_RifleAutoAim_Projection_Floor(benchmark::State& state) { RunProjectionRef(state, true); }
BENCHMARK(BM_RifleAutoAim_Projection_Floor)->Unit(benchmark::kMicrosecond);

void BM_Rifle_Update_4Underslung(benchmark::State& state) {
    BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    std::vector<std::unique_ptr<KX_Weapon_Dodeza>> rifles;
    for (uint32_t index = 0; index < 4; ++index) {
        auto rifle = std::make_unique<KX_Weapon_Dodeza>(1000 + index);
        rifle->SetAmmoInWeapon(30);
        rifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN);
        rifles.push_back(std::move(rifle));
    }
    for (auto _ : state) {
        for (const auto& rifle : rifles) {
            rifle->Update();
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel("floor=BM_Weapon_Update_4Base_Floor");
}
BENCHMARK(BM_Rifle_Update_4Underslung);

void BM_Weapon_Update_4Base_Floor(benchmark::State& state) {
    BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    std::vector<std::unique_ptr<KX_Weapon>> weapons;
    for (uint32_t index = 0; index < 4; ++index) {
        auto weapon = std::make_unique<KX_Weapon>(1000 + index, 1);
        weapon->SetAmmoInWeapon(30);
        weapons.push_back(std::move(weapon));
    }
    for (auto _ : state) {
        for (const auto& weapon : weapons) {
            weapon->Update();
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Weapon_Update_4Base_Floor);

}  // namespace
