// The cover and climbing moves of a local player in the demo level's hall (20 across, walls 5 high),
// against one placement test of the player's standing box.
// BM_CoverPoll_EdgeAimFire: one frame of the move system of a player hugging the east wall by the
// north-east corner (an edge) with the aim and fire keys held: every registered move is asked and the
// peek's start is tried; the system is then reset for the next frame.
// BM_MantleStart_VaultableWall: the run-up's start test at a wall to vault 1.0 high: the vault and its
// landing are chosen, the landing ground probed and the end place tested.
// BM_CoverMoves_CanPlaceBoxAt_Floor: one CanPlaceBoxAt of the standing box.
#include <benchmark/benchmark.h>

#include "bench/BenchEntityWorld.h"
#include "bench/GeneratedLevelSupport.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Move_StartMantel.h"
#include "game/player/KX_Player_Movement_System.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {

// A local player whose probes meet the hall and whose wall record the bench sets.
class CoverPlayer : public KX_ClientActor_Player {
public:
    CoverPlayer() : KX_ClientActor_Player(0, 0) {}
    void Place(const Tavik_Vector_3& position) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        if (m_pxClientBody != nullptr) {
            m_pxClientBody->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(2, 0, GetGuid()));
            m_pxClientBody->SetPosition(position);
            m_pxClientBody->AddFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT);
        }
        m_xPlayerPosition = position;
    }
    bool Valid() const { return m_pxClientBody != nullptr && GetMovementSystem() != nullptr; }
    // Hugging the east wall (x = 10), its face towards -x.
    void HugEastWall() {
        m_xWallData = WallData();
        m_xWallData.m_xNormal = Tavik_Vector_3(-1.0f, 0.0f, 0.0f);
        m_xWallData.m_xPoint = Tavik_Vector_3(10.0f, 0.0f, m_xPlayerPosition.z);
        m_xWallData.m_fDistance = 0.4f;
        m_xWallData.m_fHeight = 5.0f;
        m_uWallFlags |= kWallFlagHugging | kWallFlagFound;
        m_uPrimaryAnim = kSlotHugIdle;
    }
    // Facing a wall to vault 1.0 high, 0.4 ahead (+x).
    void FaceVault() {
        m_xWallData = WallData();
        m_xWallData.m_xNormal = Tavik_Vector_3(-1.0f, 0.0f, 0.0f);
        m_xWallData.m_xPoint = m_xPlayerPosition + Tavik_Vector_3(0.4f, 0.0f, 0.0f);
        m_xWallData.m_fDistance = 0.4f;
        m_xWallData.m_fHeight = 1.0f;
        m_xWallData.m_fNearVaultHeight = 1.0f;
        m_xWallData.m_xLedgeTarget = m_xPlayerPosition + Tavik_Vector_3(0.1f, 0.0f, 0.0f);
        m_uWallFlags |= kWallFlagFound;
    }
    const Tavik_LOS_OutputData* LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input) override {
        return input != nullptr ? bench_level::BoxHallOnly(*input) : nullptr;
    }
};

class CoverWorld : public BenchEntityWorld {
public:
    CoverWorld() {
        Tavik_Animation_System::Initialise();
        Tavik_Dynamic_Extents::SetExtentsHandler(&KX_BoundingBox_System::GetDynamicBoundingBox);
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        m_fSavedSlice = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
        // The aim (entry 8) and fire (entry 9) keys bound and held; the settings' slot owns the profile.
        auto* const profile = new KX_PlayerProfile();
        for (uint32_t& key : profile->GetKeyConfig().m_auKeys) {
            key = 0;
        }
        profile->GetKeyConfig().m_auKeys[8] = 108;
        profile->GetKeyConfig().m_auKeys[9] = 109;
        for (const uint32_t key : {108u, 109u}) {
            Tavik_UserInput::CurrentInput[key] = 1;
            Tavik_UserInput::PreviousInput[key] = 1;
        }
        KX_Settings::SetPlayerProfile(profile, 0);
    }
    ~CoverWorld() {
        KX_ClientActor_Player::DeleteAll();
        KX_Settings::SetPlayerProfile(nullptr, 0);
        for (const uint32_t key : {108u, 109u}) {
            Tavik_UserInput::CurrentInput[key] = 0;
            Tavik_UserInput::PreviousInput[key] = 0;
        }
        Tavik_Dynamic_Extents::SetExtentsHandler(nullptr);
        KX_Settings::s_eGameType = m_iSavedGameType;
        Tavik_Timers::s_fGameTime = m_fSavedSlice;
    }
    CoverWorld(const CoverWorld&) = delete;
    CoverWorld& operator=(const CoverWorld&) = delete;

    CoverPlayer* MakePlayer(const Tavik_Vector_3& place) {
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
        auto* const player = new CoverPlayer();
        Tavik_Entity_System::NextClientGuid = waiting;
        player->InitialiseClientPlayer();
        player->Place(place);
        player->SetupWeapon(KX_ClientActor_Player::kRifleWeaponId);
        return player;
    }

private:
    int32_t m_iSavedGameType = 0;
    float m_fSavedSlice = 0.0f;
};

void BM_CoverPoll_EdgeAimFire(benchmark::State& state) {
    if (!bench_level::BoxHall().Loaded()) {
        state.SkipWithError("the hall did not build");
        return;
    }
    CoverWorld world;
    CoverPlayer* const player = world.MakePlayer(Tavik_Vector_3(9.6f, 0.0f, 9.6f));
    if (!player->Valid()) {
        state.SkipWithError("the player could not be made whole");
        return;
    }
    state.SetLabel("floor=BM_CoverMoves_CanPlaceBoxAt_Floor");
    KX_Player_Movement_System* const system = player->GetMovementSystem();
    for (auto _ : state) {
        player->HugEastWall();
        system->Update();
        benchmark::DoNotOptimize(system->IsMoveInProgress());
        system->Reset();
    }
}
BENCHMARK(BM_CoverPoll_EdgeAimFire);

void BM_MantleStart_VaultableWall(benchmark::State& state) {
    if (!bench_level::BoxHall().Loaded()) {
        state.SkipWithError("the hall did not build");
        return;
    }
    CoverWorld world;
    CoverPlayer* const player = world.MakePlayer(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    auto* const start = player->Valid() ? dynamic_cast<KX_Player_Move_StartMantel*>(
                                              player->GetMovementSystem()->FindMove("StartMantel"))
                                        : nullptr;
    if (start == nullptr) {
        state.SkipWithError("the player could not be made whole");
        return;
    }
    player->FaceVault();
    player->SetPlayerFlag(KX_ClientActor_Player::kFlagActionPressed, true);
    if (!start->ShouldStart()) {
        state.SkipWithError("the run-up does not start");
        return;
    }
    state.SetLabel("floor=BM_CoverMoves_CanPlaceBoxAt_Floor");
    for (auto _ : state) {
        benchmark::DoNotOptimize(start->ShouldStart());
    }
}
BENCHMARK(BM_MantleStart_VaultableWall);

void BM_CoverMoves_CanPlaceBoxAt_Floor(benchmark::State& state) {
    if (!bench_level::BoxHall().Loaded()) {
        state.SkipWithError("the hall did not build");
        return;
    }
    CoverWorld world;
    CoverPlayer* const player = world.MakePlayer(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    if (!player->Valid()) {
        state.SkipWithError("the player could not be made whole");
        return;
    }
    const Tavik_Collision_Object* const box = player->GetClientBody()->GetCollisionObject();
    const int32_t handle = player->GetDynamicObjectHandle();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tavik_Dynamics_System::CanPlaceBoxAt(Tavik_Vector_3(1.0f, 0.0f, 0.0f), *box, handle));
    }
}
BENCHMARK(BM_CoverMoves_CanPlaceBoxAt_Floor);

}  // namespace
