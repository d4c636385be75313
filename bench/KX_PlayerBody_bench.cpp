// The local players' body, cover probes, weapon pose and commands in the demo level's two rooms (a hall
// 20 across and a side room 10 across, walls 5 high).
// BM_PlayerBody_Frame: one frame of four local players: placement (velocity, facing, drawn height,
// falling damage), the cover step with its probes on the two-frame schedule (two players hug the hall's
// east wall and look for its edges, two stand in the open and look for cliffs), the weapon pose with its
// aim ray and muzzle test, the crouch step and the commands message. Each frame starts with empty
// line-of-sight caches, as in the game.
// BM_PlayerBody_Frame_Floor: one line-of-sight test against everything (the level's rooms and the
// entities) in the same world: the frame is given as a number of such tests.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "bench/GeneratedLevelSupport.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_LOS.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {

constexpr uint32_t kPlayers = 4;

// The demo level's rooms, in a module handler of this benchmark's own.
bench_level::ModuleLevel& DemoRooms() {
    static bench_level::ModuleLevel* level = [] {
        tools::LevelModule hall;
        hall.name = "hall";
        hall.mesh = tools::LevelWorldWriter::BoxRoom(20.0f, 20.0f, 5.0f);
        tools::LevelModule sideRoom;
        sideRoom.name = "side_room";
        sideRoom.position = {15.0f, 0.0f, 0.0f};
        sideRoom.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 5.0f);
        return new bench_level::ModuleLevel({hall, sideRoom});
    }();
    return *level;
}

// What the engine's tests against the level and against everything do, on the rooms' handler.
Tavik_LOS_OutputData g_xAnswer;

Tavik_LOS_OutputData* RoomsOnly(const Tavik_LOS_InputData& input) {
    ++Tavik_LOS::s_uLOSTestCount;
    g_xAnswer.Reset(input.m_fMaxDistance);
    Tavik_LOS::SetPolyFilters(input);
    g_xAnswer.m_bHitEnvironment = DemoRooms().Handler().FindPolyInLOS_New(&input, &g_xAnswer);
    return &g_xAnswer;
}

Tavik_LOS_OutputData* RoomsAndEntities(const Tavik_LOS_InputData& input) {
    RoomsOnly(input);
    Tavik_Entity_System::FindEntityInLOS(&input, &g_xAnswer);
    if (g_xAnswer.m_uEntityGUID != 0) {
        g_xAnswer.m_bHitEnvironment = false;
    }
    return &g_xAnswer;
}

// A local player whose probes meet the demo rooms, through its own line-of-sight cache.
class RoomPlayer : public KX_ClientActor_Player {
public:
    explicit RoomPlayer(uint32_t localIndex) : KX_ClientActor_Player(localIndex, 0) {}

    void Place(const Tavik_Vector_3& position, bool hugging) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        if (m_pxClientBody != nullptr) {
            m_pxClientBody->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(2, 0, GetGuid()));
            m_pxClientBody->SetPosition(position);
            m_pxClientBody->AddFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT);
        }
        m_xPlayerPosition = position;
        m_uPlayerFlags |= kFlagPlaced;
        if (hugging) {
            // The hall's east wall, 0.4 ahead, 5 high.
            m_xWallData = WallData();
            m_xWallData.m_xPoint = Tavik_Vector_3(10.0f, position.y, position.z);
            m_xWallData.m_xNormal = Tavik_Vector_3(-1.0f, 0.0f, 0.0f);
            m_xWallData.m_fHeight = 5.0f;
            m_xWallData.m_fDistance = 10.0f - position.x;
            m_uWallFlags = kWallFlagFound | kWallFlagHugging;
        }
    }
    void NextFrame() { m_uFrameParity ^= 1u; }
    bool Valid() const { return m_pxClientBody != nullptr && m_pxCamera != nullptr && m_pxWeapon != nullptr; }

    const Tavik_LOS_OutputData* LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input) override {
        return m_xLOSCache.Test(input, KX_Player_LOSCache::KIND_ENVIRONMENT, &RoomsOnly);
    }
    const Tavik_LOS_OutputData* LOSTestAgainstEverything(const Tavik_LOS_InputData* input) override {
        return m_xLOSCache.Test(input, KX_Player_LOSCache::KIND_EVERYTHING, &RoomsAndEntities);
    }
};

class BodyWorld : public BenchEntityWorld {
public:
    BodyWorld() {
        Tavik_Animation_System::Initialise();
        Tavik_Dynamic_Extents::SetExtentsHandler(&KX_BoundingBox_System::GetDynamicBoundingBox);
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        const Tavik_Vector_3 places[kPlayers] = {{9.6f, 0.0f, -2.0f}, {9.6f, 0.0f, 4.0f}, {0.0f, 0.0f, 0.0f},
                                                 {15.0f, 0.0f, 2.0f}};
        for (uint32_t index = 0; index < kPlayers; ++index) {
            const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
            Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
            auto* const player = new RoomPlayer(index);
            Tavik_Entity_System::NextClientGuid = waiting;
            player->InitialiseClientPlayer();
            player->Place(places[index], index < 2);
            player->m_xAimDirection = Tavik_Vector_3(1.0f, 0.0f, 0.2f);
            player->m_xAimDirection.Normalise();
            if (KX_GameCamera* const camera = player->GetCamera()) {
                camera->SetPosition(places[index] + Tavik_Vector_3(-3.0f, -1.75f, 0.0f));
            }
            m_xPlayers.push_back(player);
        }
    }
    ~BodyWorld() {
        KX_ClientActor_Player::DeleteAll();
        Tavik_Dynamic_Extents::SetExtentsHandler(nullptr);
        KX_Settings::s_eGameType = m_iSavedGameType;
    }
    BodyWorld(const BodyWorld&) = delete;
    BodyWorld& operator=(const BodyWorld&) = delete;

    std::vector<RoomPlayer*> m_xPlayers;

private:
    int32_t m_iSavedGameType = 0;
};

void BM_PlayerBody_Frame(benchmark::State& state) {
    if (!DemoRooms().Loaded()) {
        state.SkipWithError("the demo rooms did not build");
        return;
    }
    const BodyWorld world;
    for (const RoomPlayer* player : world.m_xPlayers) {
        if (!player->Valid()) {
            state.SkipWithError("a local player could not be made whole");
            return;
        }
    }
    const float savedSlice = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    const uint32_t testsBefore = Tavik_LOS::s_uLOSTestCount;
    const Tavik_Vector_3 ahead(1.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (RoomPlayer* player : world.m_xPlayers) {
            player->NextFrame();
            player->UpdatePositionAndOrientation();
            player->DetectWalls(nullptr);
            player->UpdateWallHugging();
            if (player->IsHugging()) {
                benchmark::DoNotOptimize(player->CanBlindFire());
            } else {
                benchmark::DoNotOptimize(player->DetectCliffEdge(ahead));
            }
            player->UpdateWeaponPosAndOri();
            player->UpdateCrouching();
            player->SendCommandMessage();
        }
    }
    Tavik_Timers::s_fGameTime = savedSlice;
    state.counters["rays_per_frame"] = benchmark::Counter(
        static_cast<double>(Tavik_LOS::s_uLOSTestCount - testsBefore), benchmark::Counter::kAvgIterations);
    state.SetLabel("floor=BM_PlayerBody_Frame_Floor");
}
BENCHMARK(BM_PlayerBody_Frame);

void BM_PlayerBody_Frame_Floor(benchmark::State& state) {
    if (!DemoRooms().Loaded()) {
        state.SkipWithError("the demo rooms did not build");
        return;
    }
    const BodyWorld world;
    Tavik_LOS_InputData ray;
    ray.Initialise(Tavik_Vector_3(-3.0f, -1.75f, 0.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f), 999);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RoomsAndEntities(ray));
    }
}
BENCHMARK(BM_PlayerBody_Frame_Floor);

}  // namespace
