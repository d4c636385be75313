// The game camera in the demo level's two rooms (a hall 20 across and a side room 10 across, walls 5
// high).
// BM_GameCamera_Update: one frame of four local players' cameras in the aim view, each with eight
// shakes running: tracking, edge pushing, the collision sweep of the camera box against the rooms,
// the shakes, the engine camera, the viewing area and the field of view.
// BM_GameCamera_Update_Floor: one MoveObject of the camera box (0.3 across) towards the hall's wall 2 units
// behind it, the path's polygons (the wall's) gathered once: a camera's update is given as a number of
// such moves.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "bench/GeneratedLevelSupport.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {

// Measures the game camera against a level of two rooms that both benchmarks share. Constructing a
// CameraWorld points the engine's static state at that level and makes the players with their
// cameras; destroying it puts the statics back, so only one such world may exist at a time. The
// update benchmark steps each player's camera under a fixed time slice. The floor benchmark needs
// the world only for that static setup and moves a box of its own. Both check that the level
// loaded before they build a world.
constexpr uint32_t kPlayers = 4;

bench_level::ModuleLevel& DemoRooms() {
    // Built on the first call and never deleted, so both benchmarks reuse one level and no
    // destructor runs at exit.
    static bench_level::ModuleLevel* level = [] {
        tools::LevelModule hall;
        hall.name = "hall";
        hall.mesh = tools::LevelWorldWriter::BoxRoom(20.0f, 20.0f, 5.0f);
        tools::LevelModule sideRoom;
        sideRoom.name = "side_room";
        // The rooms are centred on their positions, so the hall ends at x = 10 and the side room
        // runs from x = 10 to 20, meeting it there.
        sideRoom.position = {15.0f, 0.0f, 0.0f};
        sideRoom.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 5.0f);
        return new bench_level::ModuleLevel({hall, sideRoom});
    }();
    return *level;
}

// A local player standing in the rooms, running, the aim cursor pushed against the right edge.
class CameraPlayer : public KX_ClientActor_Player {
public:
    explicit CameraPlayer(uint32_t localIndex) : KX_ClientActor_Player(localIndex, 0) {}

    void Place(const Tavik_Vector_3& position) {
        // Allocation may leave the pointer null; the body is then skipped here and Valid() reports
        // the player as incomplete.
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        if (m_pxClientBody != nullptr) {
            m_pxClientBody->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(2, 0, GetGuid()));
            m_pxClientBody->SetPosition(position);
            m_pxClientBody->SetLinVelocity(Tavik_Vector_3(3.0f, 0.0f, 0.0f));
        }
        m_xPlayerPosition = position;
        SetHealth(100.0f);
        m_xAimPosition.Set(0.95f, 0.5f);
    }
    bool Valid() const { return m_pxClientBody != nullptr && m_pxCamera != nullptr; }
};

class CameraWorld : public BenchEntityWorld {
public:
    CameraWorld() {
        Tavik_Dynamics_System::s_pxLevelModuleHandler = &DemoRooms().Handler();
        Tavik_Animation_System::Initialise();
        Tavik_Dynamic_Extents::SetExtentsHandler(&KX_BoundingBox_System::GetDynamicBoundingBox);
        // Both settings are global, so their old values are kept for the destructor to restore.
        m_iSavedGameType = KX_Settings::s_eGameType;
        m_uSavedPlayers = KX_Settings::s_uNumberOfLocalPlayers;
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uNumberOfLocalPlayers = kPlayers;
        Tavik_Camera::SetNumberOfCameras(kPlayers);
        // Two near walls (the camera meets them), two in the open.
        const Tavik_Vector_3 places[kPlayers] = {{-8.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -8.5f}, {0.0f, 0.0f, 0.0f},
                                                 {15.0f, 0.0f, 2.0f}};
        for (uint32_t index = 0; index < kPlayers; ++index) {
            // The player is constructed while the next GUID reads kGuidNone; the pending value is
            // put back afterwards, so it is not lost to later entities.
            const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
            Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
            auto* const player = new CameraPlayer(index);
            Tavik_Entity_System::NextClientGuid = waiting;
            player->InitialiseClientPlayer();
            player->Place(places[index]);
            if (KX_GameCamera* const camera = player->GetCamera()) {
                camera->SetTargetGUID(player->GetGuid());
                camera->SetThirdPersonTargetOffset(KX_ClientActor_Player::s_xDefaultCameraTargetOffset);
                camera->SetThirdPersonCameraOffset(KX_ClientActor_Player::s_xDefaultCameraPlayerOffset);
                camera->SetMode(KX_GameCamera::MODE_AIM);
                camera->Restart();
                // The second argument rises by one with each shake, from 20 to 27 for the eight,
                // so no two start with the same values.
                for (uint32_t shake = 0; shake < KX_GameCamera::kMaxShakes; ++shake) {
                    camera->StartShake(0.01f, 20.0f + static_cast<float>(shake), 0.0f);
                }
            }
            m_xPlayers.push_back(player);
        }
    }
    ~CameraWorld() {
        // The players are deleted while the level handler and the extents handler are still set;
        // the vector holds plain pointers and frees nothing itself.
        KX_ClientActor_Player::DeleteAll();
        Tavik_Dynamic_Extents::SetExtentsHandler(nullptr);
        KX_Settings::s_eGameType = m_iSavedGameType;
        KX_Settings::s_uNumberOfLocalPlayers = m_uSavedPlayers;
        Tavik_Camera::SetNumberOfCameras(1);
        Tavik_Dynamics_System::s_pxLevelModuleHandler = nullptr;
    }
    CameraWorld(const CameraWorld&) = delete;
    CameraWorld& operator=(const CameraWorld&) = delete;

    std::vector<CameraPlayer*> m_xPlayers;

private:
    int32_t m_iSavedGameType = 0;
    uint32_t m_uSavedPlayers = 1;
};

void BM_GameCamera_Update(benchmark::State& state) {
    if (!DemoRooms().Loaded()) {
        state.SkipWithError("the demo rooms did not build");
        return;
    }
    // Constness covers the vector, not the players it points to, so their cameras can still be
    // updated below.
    const CameraWorld world;
    for (const CameraPlayer* player : world.m_xPlayers) {
        if (!player->Valid()) {
            state.SkipWithError("a local player could not be made whole");
            return;
        }
    }
    // Changed only after the early returns above, so none of them can leave the altered slice
    // behind.
    const float savedSlice = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    for (auto _ : state) {
        for (CameraPlayer* player : world.m_xPlayers) {
            // Nothing is reset between iterations: each update continues from the state the
            // previous one left.
            player->GetCamera()->Update();
        }
    }
    Tavik_Timers::s_fGameTime = savedSlice;
    state.counters["cameras"] = kPlayers;
}
BENCHMARK(BM_GameCamera_Update);

void BM_GameCamera_Update_Floor(benchmark::State& state) {
    if (!DemoRooms().Loaded()) {
        state.SkipWithError("the demo rooms did not build");
        return;
    }
    const CameraWorld world;
    Tavik_Dynamic_Object* box = nullptr;
    Tavik_Dynamics_System::AllocateDynamicsBlock(box, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    if (box == nullptr) {
        state.SkipWithError("no camera box");
        return;
    }
    box->SetCollisionObject(&g_xCameraCollBox);
    box->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    const Tavik_Vector_3 from(0.0f, -1.75f, -8.0f);
    // From z = -8 the full move would end at z = -13, 3 units past the wall at z = -10, so the
    // sweep has to meet the wall.
    const Tavik_Vector_3 displacement(0.0f, 0.0f, -5.0f);
    box->SetPosition(from);
    box->SetDisplacement(displacement);
    // The gathering call below takes no object, so the box is named here first. The downcast
    // relies on the block having been allocated as the dynamic kind.
    Tavik_Dynamics_System::s_pxCurrentlyUpdatingObject = static_cast<Tavik_Dynamic_DynamicObject*>(box);
    // Comes after the position and displacement are set, since the box's path depends on both.
    Tavik_Dynamics_System::MakeDynamicBoundingBoxForObject(box);
    Tavik_Dynamics_System::EmptyCollisionPolys();
    Tavik_Dynamics_System::FindLandscapePolygonsInObjectsPath();
    for (auto _ : state) {
        // The move changes the box, so its start is restored each time; otherwise later iterations
        // would begin at the wall.
        box->SetPosition(from);
        box->SetDisplacement(displacement);
        // Equals the length of the displacement (0, 0, -5).
        box->SetDistanceLeftToMove(5.0f);
        benchmark::DoNotOptimize(Tavik_Dynamics_System::MoveObject(box));
    }
    // Cleared before the release so that the static never points at a released block.
    Tavik_Dynamics_System::s_pxCurrentlyUpdatingObject = nullptr;
    Tavik_Dynamics_System::ReleaseDynamicsBlock(box);
}
BENCHMARK(BM_GameCamera_Update_Floor);

}  // namespace
