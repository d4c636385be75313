// The local players' target choices and their line-of-sight cache.
// BM_PlayerTargets_Frame: one frame's choices of 4 local players (usable object, kill-move victim, melee
// target, in the update's order) among 200 characters on a 1.5 m grid (the western third hostile; two
// players stand among them, two among friends) and 150 usable objects with use volumes. Each frame starts
// with empty caches, as in the game.
// Counter `of_frame_budget`: the share of a 33.3 ms frame; `usables_chosen`, `victims_chosen` and
// `melee_targets_chosen`: how many of the players found one in the last frame.
// BM_PlayerLOSCache_FindLast / _Miss: one lookup in a full cache that matches the twelfth record, or none.
// BM_PlayerLOS_RepeatedRay: the player's test against everything asked again within the frame (answered
// from the cache) in the world above; its reference asks the engine every time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_OrientedVolume.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_LOSCache.h"

namespace {

constexpr uint32_t kFirstCharacterGuid = 60000;
constexpr uint32_t kFirstUsableGuid = 61000;
constexpr uint32_t kCharacters = 200;
constexpr uint32_t kUsables = 150;
constexpr uint32_t kPlayers = 4;
constexpr float kSpacing = 1.5f;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;
constexpr float kPlayerPlacesX[kPlayers] = {-12.0f, -9.0f, 0.0f, 3.0f};

class BenchCharacter : public KX_ClientEntity_Actor {
public:
    explicit BenchCharacter(bool hostile) : m_bHostile(hostile) {}
    bool IsHostile(uint32_t /*otherGuid*/) const override { return m_bHostile; }
    bool m_bHostile;
};

class BenchUsable : public KX_ClientEntity_UsableObject {
public:
    explicit BenchUsable(const Tavik_Vector_3& place) {
        Tavik_Entity_Renderable::TeleportTo(place, Tavik_Matrix_3x3());
        SetUsableFlags(USABLE_FLAG_ENABLED);
        SetUseVolume(Tavik_OrientedVolume(Tavik_Bounding_Box(place.x - 1.0f, place.x + 1.0f, place.y - 2.0f, place.y + 0.5f,
                                                             place.z - 1.0f, place.z + 1.0f),
                                          Tavik_Quat()));
    }
    int32_t GetUsePriority(uint32_t /*userGuid*/) const override { return 1; }
};

// The characters and objects about the players, and the players themselves.
class TargetWorld : public BenchEntityWorld {
public:
    TargetWorld() {
        Tavik_Animation_System::Initialise();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        for (uint32_t index = 0; index < kCharacters; ++index) {
            const Tavik_Vector_3 place(static_cast<float>(index % 20) * kSpacing - 15.0f, 0.0f,
                                       static_cast<float>(index / 20) * kSpacing - 7.5f);
            Tavik_Entity_System::NextClientGuid = kFirstCharacterGuid + index;
            // The western third is hostile ground; the rest are friends.
            auto* const character = new BenchCharacter(place.x < -6.0f);
            character->Initialise(place, 0.0f, 100.0f, 0);
            // Seen, as after the server's first update.
            character->SetInvisibleFlag(false);
        }
        for (uint32_t index = 0; index < kUsables; ++index) {
            Tavik_Entity_System::NextClientGuid = kFirstUsableGuid + index;
            new BenchUsable(Tavik_Vector_3(static_cast<float>(index % 15) * 2.0f - 15.0f + 0.7f, 0.0f,
                                           static_cast<float>(index / 15) * 1.6f - 8.0f + 0.4f));
        }
        for (uint32_t index = 0; index < kPlayers; ++index) {
            KX_ClientActor_Player* const player = KX_ClientActor_Player::Create(index, 0);
            if (player == nullptr) {
                continue;
            }
            // Two players among the hostiles, two among friends and usable objects.
            player->m_xPlayerPosition = Tavik_Vector_3(kPlayerPlacesX[index], 0.0f, 0.35f);
            m_xPlayers.push_back(player);
        }
    }
    ~TargetWorld() {
        KX_ClientActor_Player::DeleteAll();
        KX_Settings::s_eGameType = m_iSavedGameType;
    }
    TargetWorld(const TargetWorld&) = delete;
    TargetWorld& operator=(const TargetWorld&) = delete;

    std::vector<KX_ClientActor_Player*> m_xPlayers;

private:
    int32_t m_iSavedGameType = 0;
};

void BM_PlayerTargets_Frame(benchmark::State& state) {
    const TargetWorld world;
    if (world.m_xPlayers.size() != kPlayers) {
        state.SkipWithError("the local players could not be made");
        return;
    }
    uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (KX_ClientActor_Player* player : world.m_xPlayers) {
            player->UpdateUsableObjects();
            player->UpdateKillMoveVictims();
            player->UpdateMeleeAttackTarget();
        }
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["of_frame_budget"] = frames == 0 ? 0.0 : seconds / static_cast<double>(frames) / kFrameBudgetSeconds;
    // What the last frame chose, so a run shows that every choice had candidates to weigh.
    double usables = 0.0;
    double victims = 0.0;
    double meleeTargets = 0.0;
    for (const KX_ClientActor_Player* player : world.m_xPlayers) {
        usables += player->m_uSelectedUsableGUID != KX_ClientActor_Player::kGuidNone ? 1.0 : 0.0;
        victims += player->m_uKillMoveTargetGUID != KX_ClientActor_Player::kGuidNone ? 1.0 : 0.0;
        meleeTargets += player->m_uMeleeTargetGUID != KX_ClientActor_Player::kGuidNone ? 1.0 : 0.0;
    }
    state.counters["usables_chosen"] = usables;
    state.counters["victims_chosen"] = victims;
    state.counters["melee_targets_chosen"] = meleeTargets;
}
BENCHMARK(BM_PlayerTargets_Frame)->Unit(benchmark::kMicrosecond);

Tavik_LOS_InputData BenchRay(float originX) {
    Tavik_LOS_InputData ray;
    ray.Initialise(Tavik_Vector_3(originX, -1.5f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 1.0f), 1000u, 20.0f);
    return ray;
}

// A cache holding twelve results of the current frame, rays at x = 0 to 11.
void FillCache(KX_Player_LOSCache& cache) {
    Tavik_LOS_OutputData result;
    result.Reset(20.0f);
    result.m_fDistance = 6.0f;
    result.m_bHitEnvironment = true;
    for (uint32_t index = 0; index < KX_Player_LOSCache::kNumRecords; ++index) {
        const Tavik_LOS_InputData ray = BenchRay(static_cast<float>(index));
        cache.Add(&ray, &result, KX_Player_LOSCache::KIND_EVERYTHING);
    }
}

void BM_PlayerLOSCache_FindLast(benchmark::State& state) {
    KX_Player_LOSCache cache;
    FillCache(cache);
    // A level-only question with a shorter range, answered by the last record.
    Tavik_LOS_InputData query = BenchRay(11.0f);
    query.m_fMaxDistance = 10.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.Find(&query, KX_Player_LOSCache::KIND_ENVIRONMENT));
    }
}
BENCHMARK(BM_PlayerLOSCache_FindLast);

void BM_PlayerLOSCache_Miss(benchmark::State& state) {
    KX_Player_LOSCache cache;
    FillCache(cache);
    const Tavik_LOS_InputData query = BenchRay(12.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.Find(&query, KX_Player_LOSCache::KIND_EVERYTHING));
    }
}
BENCHMARK(BM_PlayerLOSCache_Miss);

// A ray from the first player's chest forward through the crowd.
Tavik_LOS_InputData CrowdRay(const KX_ClientActor_Player& player) {
    Tavik_LOS_InputData ray;
    Tavik_Vector_3 origin = player.m_xPlayerPosition;
    origin.y -= 1.5f;
    ray.Initialise(origin, Tavik_Vector_3(0.0f, 0.0f, 1.0f), player.GetGuid(), 10.0f);
    return ray;
}

void BM_PlayerLOS_RepeatedRay(benchmark::State& state) {
    const TargetWorld world;
    if (world.m_xPlayers.empty()) {
        state.SkipWithError("no local player");
        return;
    }
    KX_ClientActor_Player& player = *world.m_xPlayers.front();
    const Tavik_LOS_InputData ray = CrowdRay(player);
    ++Tavik_Timers::s_uFrameNumber;
    player.LOSTestAgainstEverything(&ray);
    for (auto _ : state) {
        benchmark::DoNotOptimize(player.LOSTestAgainstEverything(&ray));
    }
}
BENCHMARK(BM_PlayerLOS_RepeatedRay);

void BM_PlayerLOS_RepeatedRay_Ref(benchmark::State& state) {
    const TargetWorld world;
    if (world.m_xPlayers.empty()) {
        state.SkipWithError("no local player");
        return;
    }
    const Tavik_LOS_InputData ray = CrowdRay(*world.m_xPlayers.front());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tavik_LOS::TestAgainstEverything(ray));
    }
}
BENCHMARK(BM_PlayerLOS_RepeatedRay_Ref);

}  // namespace
