// Projectiles.
// BM_Projectile_Frame_300: one frame of 300 server frag grenades in flight (velocity measurement, rest
// check, spin, timer, ground rule) each sending its 80-byte update to its client twin, and the 300 twins'
// updates; its lower bound BM_Projectile_Frame_300_Floor is the engine's plain projectile update of as many.
// BM_MicroMine_Proximity_60x120: one update of 60 resting mines among 120 living actors, none in range
// (the whole proximity walk every time); its reference BM_MicroMine_Proximity_60x120_Ref is the same
// tests of the same 7,200 pairs over the same actors held in a plain vector instead of the registry, and
// its lower bound BM_MicroMine_Proximity_60x120_Floor the same tests over plain records of what they read.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ServerEntity_ProjectileObject.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_Entity_System.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_ServerEntity_MicroMine.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

namespace {

constexpr int kProjectiles = 300;
constexpr int kMines = 60;
constexpr int kActors = 120;
constexpr uint32_t kFirstActorGuid = 43000;
constexpr float kFrameStep = 1.0f / 30.0f;

Tavik_Vector_3 PlaceOf(int index) {
    return {static_cast<float>(index % 20) * 3.0f, -10.0f, static_cast<float>(index / 20) * 3.0f};
}

void BM_Projectile_Frame_300(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    std::vector<KX_ServerEntity_Projectile*> projectiles;
    std::vector<KX_ClientEntity_Projectile*> twins;
    for (int index = 0; index < kProjectiles; ++index) {
        KX_ServerEntity_Projectile* const projectile =
            KX_ServerEntity_Projectile::CreateAndLaunch(0x8002, PlaceOf(index), {1.0f, -2.0f, 3.0f}, 999, false, {});
        projectile->SetTimer(1.0e30f);
        projectiles.push_back(projectile);
        // The launch's own update made the client twin, as in the game: one twin per projectile.
        KX_ClientEntity_Projectile* const twin = KX_ClientEntity_Projectile::s_xList.FindObject(projectile->GetGuid());
        if (twin == nullptr) {
            state.SkipWithError("a launch made no client twin");
            return;
        }
        twins.push_back(twin);
    }
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (KX_ServerEntity_Projectile* projectile : projectiles) {
            projectile->SetPosition(projectile->GetPosition() + Tavik_Vector_3(0.01f, 0.0f, 0.0f));
            projectile->Update();
            projectile->MakeClientUpdateMessage();
        }
        for (KX_ClientEntity_Projectile* twin : twins) {
            twin->Update();
        }
    }
    benchmark::DoNotOptimize(projectiles.front()->GetVelocity());
    state.SetLabel("floor=BM_Projectile_Frame_300_Floor");
}
BENCHMARK(BM_Projectile_Frame_300)->Unit(benchmark::kMicrosecond);

// The engine's projectile under a GUID of its own and the entity type of the ones above.
class PlainProjectile : public Tavik_ServerEntity_ProjectileObject {
public:
    explicit PlainProjectile(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
        m_usClassification = 0x8002;
    }
};

void BM_Projectile_Frame_300_Floor(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    std::vector<Tavik_ServerEntity_ProjectileObject*> projectiles;
    for (int index = 0; index < kProjectiles; ++index) {
        auto* const projectile = new PlainProjectile(kFirstActorGuid + 1000 + static_cast<uint32_t>(index));
        projectile->SetPosition(PlaceOf(index));
        projectile->SetSpinVelocity({1.0f, 2.0f, 3.0f});
        projectile->SetTimer(1.0e30f);
        projectiles.push_back(projectile);
    }
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (Tavik_ServerEntity_ProjectileObject* projectile : projectiles) {
            projectile->SetPosition(projectile->GetPosition() + Tavik_Vector_3(0.01f, 0.0f, 0.0f));
            projectile->Update();
        }
    }
    benchmark::DoNotOptimize(projectiles.front()->GetSpinAngles());
}
BENCHMARK(BM_Projectile_Frame_300_Floor)->Unit(benchmark::kMicrosecond);

class BenchActor : public KX_ServerEntity_Actor {
public:
    explicit BenchActor(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(0) {
        SetHealth(100.0f);
    }
};

void BM_MicroMine_Proximity_60x120(benchmark::State& state) {
    const BenchEntityWorld world;
    // A paused step: the unseen clock does not run down (no level is loaded, so nothing is seen).
    Tavik_Timers::s_fGameTime = 0.0f;
    for (int index = 0; index < kActors; ++index) {
        auto* const actor = new BenchActor(kFirstActorGuid + static_cast<uint32_t>(index));
        actor->SetPosition(PlaceOf(index) + Tavik_Vector_3(0.0f, 0.0f, 100.0f));
    }
    std::vector<KX_ServerEntity_MicroMine*> mines;
    for (int index = 0; index < kMines; ++index) {
        auto* const mine = static_cast<KX_ServerEntity_MicroMine*>(
            KX_ServerEntity_Projectile::CreateAndLaunch(0x8014, PlaceOf(index), {}, 999, false, {}));
        mine->GetDynamicObject()->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
        mines.push_back(mine);
    }
    for (auto _ : state) {
        for (KX_ServerEntity_MicroMine* mine : mines) {
            mine->Update();
        }
    }
    benchmark::DoNotOptimize(mines.front()->GetTimer());
}
BENCHMARK(BM_MicroMine_Proximity_60x120)->Unit(benchmark::kMicrosecond);

// Where the references' mines lie: where the path's are laid.
std::vector<Tavik_Vector_3> MinePlaces() {
    std::vector<Tavik_Vector_3> places;
    for (int index = 0; index < kMines; ++index) {
        places.push_back(PlaceOf(index));
    }
    return places;
}

// The mines' own test of each actor, the actors in a vector made as the registry's walk hands them out.
void BM_MicroMine_Proximity_60x120_Ref(benchmark::State& state) {
    const BenchEntityWorld world;
    for (int index = 0; index < kActors; ++index) {
        auto* const actor = new BenchActor(kFirstActorGuid + static_cast<uint32_t>(index));
        actor->SetPosition(PlaceOf(index) + Tavik_Vector_3(0.0f, 0.0f, 100.0f));
    }
    std::vector<const KX_ServerEntity_Actor*> actors;
    for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, true); !it.Done();
         it.Next(true)) {
        actors.push_back(it.GetCurrent());
    }
    const std::vector<Tavik_Vector_3> mines = MinePlaces();
    std::vector<float> timers(mines.size(), 1.0e30f);
    const uint32_t firer = 999;
    for (auto _ : state) {
        for (size_t mine = 0; mine < mines.size(); ++mine) {
            for (const KX_ServerEntity_Actor* actor : actors) {
                if (KX_ServerEntity_MicroMine::SetsOff(*actor, mines[mine], firer)) {
                    timers[mine] = 0.25f * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(timers.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MicroMine_Proximity_60x120_Ref)->Unit(benchmark::kMicrosecond);

// What the mine's walk reads of an actor, as a plain record: whether it is listed as destroyed, its GUID,
// health, position and classification, whether an NPC has an active NPC record, its character type and
// whether it is a player.
struct PlainActor {
    Tavik_Vector_3 position;
    uint32_t guid;
    float health;
    int32_t charType;
    uint16_t classification;
    bool destroyed;
    bool activeNPC;
    bool player;
};

// The same tests over plain records: the same actors skipped by the same tests (destroyed, the firer, no
// health, out of range, an NPC without an active record, a Vozizoz character that is no player), the
// first one left setting the mine's timer.
void BM_MicroMine_Proximity_60x120_Floor(benchmark::State& state) {
    std::vector<PlainActor> actors;
    for (int index = 0; index < kActors; ++index) {
        const uint32_t guid = kFirstActorGuid + static_cast<uint32_t>(index);
        // The bench actors' own: living, listed, no NPC, the actor's default character type.
        actors.push_back({PlaceOf(index) + Tavik_Vector_3(0.0f, 0.0f, 100.0f), guid, 100.0f,
                          KX_ServerEntity_Actor::kPlayerCharType, 0, false, false, false});
    }
    const std::vector<Tavik_Vector_3> mines = MinePlaces();
    std::vector<float> timers(mines.size(), 1.0e30f);
    const uint32_t firer = 999;
    for (auto _ : state) {
        for (size_t mine = 0; mine < mines.size(); ++mine) {
            for (const PlainActor& actor : actors) {
                if (actor.destroyed || actor.guid == firer || actor.health <= 0.0f ||
                    (actor.position - mines[mine]).LengthSquared() > KX_ServerEntity_MicroMine::kTriggerSquaredRange) {
                    continue;
                }
                if (actor.classification == 0x8001 && !actor.activeNPC) {
                    continue;
                }
                if (KX_Entity_System::IsVozizoz(actor.charType) && !actor.player) {
                    continue;
                }
                timers[mine] = 0.25f * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
                break;
            }
        }
        benchmark::DoNotOptimize(timers.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MicroMine_Proximity_60x120_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
