// The player characters' wall probe and the local player's move system, in the demo level's hall (20
// across, walls 5 high).
// BM_DetectWalls_Eight: eight player characters probe for walls (four near the east wall, four in the
// open); BM_DetectWalls_Eight_Floor: the same number of bare rays, three per character, against the hall.
// BM_MovePoll_NoKey: one frame of a local player's move system with no key down (every registered move
// is asked and none starts); BM_MovePoll_NoKey_Floor: one line-of-sight test against the hall.
// BM_FixPlayerPosition_Worst: the placement search that never finds room (a thin post through the body,
// a thousand tries); BM_FixPlayerPosition_Worst_Floor: one placement test.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "bench/GeneratedLevelSupport.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_LOS.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_Player_Movement_System.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {

// Measures three costs of the player characters, each beside a floor that does a small piece of
// bare geometric work: probing for walls, polling the moves and searching for a free place.
// HallCharacter and HallPlayer send their environment rays to the generated hall, so the game code
// meets known walls. Every benchmark makes a MovesWorld before any character or player, because it
// sets the globals they run under and puts them back when it goes out of scope. Those that check
// the hall do so first and skip with an error if it was not built.
constexpr uint32_t kCharacters = 8;

// A player character of another machine whose probes meet the hall.
class HallCharacter : public KX_ClientActor_Tolvo {
public:
    // Overriding this virtual sends the character's environment rays to the generated hall. A null
    // input gives a null result, because the ray is dereferenced for BoxHallOnly().
    const Tavik_LOS_OutputData* LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input) override {
        return input != nullptr ? bench_level::BoxHallOnly(*input) : nullptr;
    }
};

// A local player whose probes meet the hall.
class HallPlayer : public KX_ClientActor_Player {
public:
    HallPlayer() : KX_ClientActor_Player(0, 0) {}
    // Uses the GUID from construction to pick the collision object. Without a body it still
    // records the position, so callers must ask Valid() before they use the player.
    void Place(const Tavik_Vector_3& position) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        if (m_pxClientBody != nullptr) {
            m_pxClientBody->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(2, 0, GetGuid()));
            m_pxClientBody->SetPosition(position);
            m_pxClientBody->AddFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT);
        }
        m_xPlayerPosition = position;
    }
    // Covers what the benchmarks dereference: the body in the placement floor, the movement system
    // in the move poll and the placement search.
    bool Valid() const { return m_pxClientBody != nullptr && GetMovementSystem() != nullptr; }
    const Tavik_LOS_OutputData* LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input) override {
        return input != nullptr ? bench_level::BoxHallOnly(*input) : nullptr;
    }
};

// Holds the global settings for the length of one benchmark. As the destructor restores the time
// slice, the early returns after SkipWithError() put it back too.
class MovesWorld : public BenchEntityWorld {
public:
    MovesWorld() {
        Tavik_Animation_System::Initialise();
        Tavik_Dynamic_Extents::SetExtentsHandler(&KX_BoundingBox_System::GetDynamicBoundingBox);
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        m_fSavedSlice = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    }
    ~MovesWorld() {
        // This body runs before the base class destructor, so the players are deleted while the
        // entity world beneath them still exists.
        KX_ClientActor_Player::DeleteAll();
        Tavik_Dynamic_Extents::SetExtentsHandler(nullptr);
        KX_Settings::s_eGameType = m_iSavedGameType;
        Tavik_Timers::s_fGameTime = m_fSavedSlice;
    }
    // A copy would delete the players and restore the settings a second time.
    MovesWorld(const MovesWorld&) = delete;
    MovesWorld& operator=(const MovesWorld&) = delete;

    // The caller gets a plain pointer but must not delete it, since the destructor's DeleteAll()
    // ends the player's life. NextClientGuid holds kGuidNone only during construction and has its
    // earlier value back before the player is initialised.
    HallPlayer* MakePlayer(const Tavik_Vector_3& place) {
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
        auto* const player = new HallPlayer();
        Tavik_Entity_System::NextClientGuid = waiting;
        player->InitialiseClientPlayer();
        player->Place(place);
        return player;
    }

private:
    int32_t m_iSavedGameType = 0;
    float m_fSavedSlice = 0.0f;
};

// Four characters 0.4 from the east wall facing it, four in the open facing along the hall.
std::vector<HallCharacter*> MakeCharacters() {
    std::vector<HallCharacter*> characters;
    for (uint32_t index = 0; index < kCharacters; ++index) {
        auto* const character = new HallCharacter();
        const bool nearWall = index < kCharacters / 2;
        // Index 1 stands at x = 9.6, z = -3; index 5 stands at x = -4 with the same z, since 5 % 4
        // is 1.
        const Tavik_Vector_3 place(nearWall ? 9.6f : -4.0f, 0.0f, -6.0f + 3.0f * static_cast<float>(index % 4));
        // The heading is in radians: 1.5707963 is a quarter turn, which looks along +x at the east
        // wall.
        character->Initialise(place, nearWall ? 1.5707963f : 0.0f, 100.0f, 0);
        characters.push_back(character);
    }
    return characters;
}

void BM_DetectWalls_Eight(benchmark::State& state) {
    // Checked before the world is made, so a hall that failed to build returns with none of the
    // world's settings changed.
    if (!bench_level::BoxHall().Loaded()) {
        state.SkipWithError("the hall did not build");
        return;
    }
    const MovesWorld world;
    const std::vector<HallCharacter*> characters = MakeCharacters();
    for (auto _ : state) {
        for (HallCharacter* const character : characters) {
            character->DetectWalls(nullptr);
        }
        benchmark::DoNotOptimize(characters.front()->GetWallData());
    }
    state.SetLabel("floor=BM_DetectWalls_Eight_Floor");
}
BENCHMARK(BM_DetectWalls_Eight);

void BM_DetectWalls_Eight_Floor(benchmark::State& state) {
    if (!bench_level::BoxHall().Loaded()) {
        state.SkipWithError("the hall did not build");
        return;
    }
    const MovesWorld world;
    // Filled once outside the loop, so that only the ray tests are timed. The first two start 0.4
    // before the wall at x = 10 and run towards it; they differ only in the extra last argument of
    // the second.
    Tavik_LOS_InputData rays[3];
    rays[0].Initialise(Tavik_Vector_3(9.6f, -0.5f, 0.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f), 999, 3.0f, true, 0u);
    rays[1].Initialise(Tavik_Vector_3(9.6f, -0.5f, 0.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f), 999, 3.0f, true, 0u, 0x700u);
    // Starts 0.01 beyond the wall's face and 3.5 up, as y grows downwards here, and runs down
    // instead of level.
    rays[2].Initialise(Tavik_Vector_3(10.01f, -3.5f, 0.0f), Tavik_Vector_3(0.0f, 1.0f, 0.0f), 999, 10.0f, true, 0u);
    for (auto _ : state) {
        for (uint32_t character = 0; character < kCharacters; ++character) {
            // All eight characters share these three rays, which makes 24 tests in each iteration.
            for (const Tavik_LOS_InputData& ray : rays) {
                benchmark::DoNotOptimize(bench_level::BoxHallOnly(ray));
            }
        }
    }
}
BENCHMARK(BM_DetectWalls_Eight_Floor);

void BM_MovePoll_NoKey(benchmark::State& state) {
    if (!bench_level::BoxHall().Loaded()) {
        state.SkipWithError("the hall did not build");
        return;
    }
    // Not const, unlike the worlds of the wall benchmarks, because MakePlayer() is a non-const
    // member.
    MovesWorld world;
    HallPlayer* const player = world.MakePlayer(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    if (!player->Valid()) {
        state.SkipWithError("the player could not be made whole");
        return;
    }
    KX_Player_Movement_System* const system = player->GetMovementSystem();
    for (auto _ : state) {
        // The world binds no keys and the loop writes no input, so each iteration repeats the idle
        // poll.
        system->Update();
        benchmark::DoNotOptimize(system->IsMoveInProgress());
    }
}
BENCHMARK(BM_MovePoll_NoKey);

void BM_MovePoll_NoKey_Floor(benchmark::State& state) {
    if (!bench_level::BoxHall().Loaded()) {
        state.SkipWithError("the hall did not build");
        return;
    }
    const MovesWorld world;
    Tavik_LOS_InputData ray;
    // A level ray from the spot where BM_MovePoll_NoKey puts its player, raised by 0.5.
    ray.Initialise(Tavik_Vector_3(0.0f, -0.5f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 999, 3.0f, true, 0u);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench_level::BoxHallOnly(ray));
    }
}
BENCHMARK(BM_MovePoll_NoKey_Floor);

// A post 0.1 across and 12 high through the player's body: no place within a thousand tries fits.
void BM_FixPlayerPosition_Worst(benchmark::State& state) {
    if (!bench_level::BoxHall().Loaded()) {
        state.SkipWithError("the hall did not build");
        return;
    }
    MovesWorld world;
    HallPlayer* const player = world.MakePlayer(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    // The arguments are low and high pairs for x, y and z. As y grows downwards, -12.5 to 0.05
    // reaches 12.5 above the player's origin and slightly below it.
    const Tavik_Collision_Box post(-0.05f, 0.05f, -12.5f, 0.05f, -0.05f, 0.05f);
    Tavik_Dynamic_Object* block = nullptr;
    Tavik_Dynamics_System::AllocateDynamicsBlock(block, TAVIK_DYNAMIC_BLOCK_STATIC);
    if (!player->Valid() || block == nullptr) {
        state.SkipWithError("the player or the post could not be made");
        return;
    }
    // The body is given the address of a local box, so the block has to be released before post
    // goes out of scope.
    block->SetCollisionObject(&post);
    block->SetPosition(Tavik_Vector_3());
    const KX_Player_Movement_System* const system = player->GetMovementSystem();
    for (auto _ : state) {
        // Every iteration passes the same starting point, so a search does not carry on from where
        // the last one ended.
        system->FixPlayerPosition(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
        benchmark::DoNotOptimize(player->GetCurrentPosition());
    }
    Tavik_Dynamics_System::ReleaseDynamicsBlock(block);
}
BENCHMARK(BM_FixPlayerPosition_Worst);

void BM_FixPlayerPosition_Worst_Floor(benchmark::State& state) {
    // The hall is not checked here, as the loop casts no ray and only asks the dynamics system
    // about a box.
    MovesWorld world;
    HallPlayer* const player = world.MakePlayer(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    const Tavik_Collision_Box post(-0.05f, 0.05f, -12.5f, 0.05f, -0.05f, 0.05f);
    Tavik_Dynamic_Object* block = nullptr;
    Tavik_Dynamics_System::AllocateDynamicsBlock(block, TAVIK_DYNAMIC_BLOCK_STATIC);
    if (!player->Valid() || block == nullptr) {
        state.SkipWithError("the player or the post could not be made");
        return;
    }
    block->SetCollisionObject(&post);
    block->SetPosition(Tavik_Vector_3());
    // Valid() has already shown that the body exists. The box is the player's own, so the floor
    // tests the player's real shape.
    const Tavik_Collision_Object* const box = player->GetClientBody()->GetCollisionObject();
    const int32_t handle = player->GetDynamicObjectHandle();
    for (auto _ : state) {
        // Asks about the origin, where the post stands too, so this is one test of an occupied
        // place.
        benchmark::DoNotOptimize(Tavik_Dynamics_System::CanPlaceBoxAt(Tavik_Vector_3(), *box, handle));
    }
    Tavik_Dynamics_System::ReleaseDynamicsBlock(block);
}
BENCHMARK(BM_FixPlayerPosition_Worst_Floor);

}  // namespace
