// The Zovadaz launcher's search for a lock-on target: 30 hostile soldiers on the Vizaz list stand 20 to
// 56 units ahead of the holder on a 6 x 5 grid inside the screen rectangle round his aim, so every one is
// projected and scored, and each better score pays for a ray against the level (empty here: the ray
// itself costs its walk through no geometry). The frame number moves on every iteration, so the
// player's line-of-sight cache starts empty as it does each frame of play.
// BM_ZovadazSearch_30: one search (FindTarget) over the list.
// BM_ZovadazSearch_30_ProjectOnly_Floor: the lower bound, the same points projected to the screen and nothing
// else.
// Counter `chosen`: whether the search found a target (1 expected).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Settings.h"
#include "game/machines/KX_ClientEntity_ZovadazEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

namespace {

constexpr uint32_t kFirstTargetGuid = 62000;
constexpr uint32_t kLauncherGuid = 62100;
constexpr int kColumns = 6;
constexpr int kRows = 5;

class BenchSoldier : public KX_ClientEntity_Actor {
public:
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
};

class LauncherWorld : public BenchEntityWorld {
public:
    LauncherWorld() {
        Tavik_Animation_System::Initialise();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        m_xSavedCamera = Tavik_Camera::s_axCameraStorage[0];
        m_pxPlayer = KX_ClientActor_Player::Create(0, 0);
        if (m_pxPlayer == nullptr || m_pxPlayer->GetCamera() == nullptr) {
            return;
        }
        const Tavik_Vector_3 eye(0.0f, -1.5f, 0.0f);
        m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        m_pxPlayer->m_xAimPosition.Set(0.5f, 0.5f);
        m_pxPlayer->GetCamera()->SetPosition(eye);
        Tavik_CameraData& camera = Tavik_Camera::s_axCameraStorage[0];
        camera.m_xPosition = eye;
        camera.m_xOrientation = Tavik_Matrix_3x3();
        camera.m_fOneOverTanHalfHorizontalFOV = 1.0f;
        camera.m_fAspectRatio = 1.0f;
        camera.m_xViewingArea = Tavik_ViewingArea{};
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                Tavik_Entity_System::NextClientGuid = kFirstTargetGuid + static_cast<uint32_t>(m_axTargets.size());
                auto* const soldier = new BenchSoldier();
                const float depth = 20.0f + 9.0f * static_cast<float>(row);
                // Within a tenth of the screen either side of the aim.
                const float across = (static_cast<float>(column) - 2.5f) * 0.04f * 2.0f * depth;
                soldier->Initialise(Tavik_Vector_3(across, 0.0f, depth), 0.0f, 100.0f, 0);
                soldier->SetInvisibleFlag(false);
                KX_Weapon_VizazLauncher::AddToVizazTargetList(soldier);
                m_axTargets.push_back(soldier);
            }
        }
        Tavik_Message create{};
        create.m_usClassification = KX_ClientEntity_ZovadazEmplacement::kClassification;
        Tavik_Entity_System::NextClientGuid = kLauncherGuid;
        m_pxLauncher = new KX_ClientEntity_ZovadazEmplacement(create);
    }
    ~LauncherWorld() {
        for (BenchSoldier* soldier : m_axTargets) {
            KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(soldier);
        }
        KX_ClientActor_Player::DeleteAll();
        Tavik_Camera::s_axCameraStorage[0] = m_xSavedCamera;
        KX_Settings::s_eGameType = m_iSavedGameType;
    }
    LauncherWorld(const LauncherWorld&) = delete;
    LauncherWorld& operator=(const LauncherWorld&) = delete;

    KX_ClientActor_Player* m_pxPlayer = nullptr;
    KX_ClientEntity_ZovadazEmplacement* m_pxLauncher = nullptr;
    std::vector<BenchSoldier*> m_axTargets;

private:
    int32_t m_iSavedGameType = 0;
    Tavik_CameraData m_xSavedCamera;
};

void BM_ZovadazSearch_30(benchmark::State& state) {
    LauncherWorld world;
    if (world.m_pxLauncher == nullptr) {
        state.SkipWithError("the holder could not be made");
        return;
    }
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        world.m_pxLauncher->FindTarget(*world.m_pxPlayer);
        benchmark::DoNotOptimize(world.m_pxLauncher->GetLockedTargetGUID());
    }
    state.counters["chosen"] = world.m_pxLauncher->GetLockedTargetGUID() != 999 ? 1.0 : 0.0;
}
BENCHMARK(BM_ZovadazSearch_30)->Unit(benchmark::kMicrosecond);

void BM_ZovadazSearch_30_ProjectOnly_Floor(benchmark::State& state) {
    LauncherWorld world;
    if (world.m_pxLauncher == nullptr) {
        state.SkipWithError("the holder could not be made");
        return;
    }
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Camera::SetCurrentCamera(world.m_pxPlayer->GetLocalPlayerIndex());
        float sum = 0.0f;
        for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(KX_Weapon_VizazLauncher::s_xVizazTargetList);
             !it.Done(); it.Next()) {
            const KX_ClientEntity_HittableObject* const entity = it.GetCurrent();
            const uint32_t points = entity->GetNumAutoTargetPositions();
            for (uint32_t index = 0; index < points; ++index) {
                Tavik_Vector_3 point;
                entity->GetAutoTargetPosition(point, index);
                Tavik_Camera::ProjectWorldCoordsToScreenSpace(point, false);
                sum += point.x;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ZovadazSearch_30_ProjectOnly_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
