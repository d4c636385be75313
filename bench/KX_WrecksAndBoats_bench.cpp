// The falling vehicle wrecks and the patrol boats of a bombardment.
// BM_WrecksAndBoats_Frame: one frame (1/30 s) among 100 standing actors of 10 patrol boats sailing their
// looping tracks and shelling the active bomb target every 3 s (their shells and bomblets flying and
// bursting), and 50 falling wrecks of five kinds (attack dropship hulls, troop dropship pieces, sinking
// boat wrecks and boat pieces), each server half turned into its flight and updated and each client
// twin posed with its trail and sounds asked for (no templates or sounds on the bench, so they are
// asked for every frame). 300 frames are run (ten seconds); the wrecks are kept in the air. Counter
// `of_frame_budget`: the frame's share of 33.3 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "bench/BenchStandingActor.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"
#include "game/vehicles/KX_ClientEntity_AttackVirudWreck.h"
#include "game/vehicles/KX_ClientEntity_VehicleWreck.h"
#include "game/vehicles/KX_ServerVehicle_PatrolBoat.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

namespace {

constexpr int kActors = 100;
constexpr int kBoats = 10;
constexpr int kWrecksOfEachKind = 10;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 30.0;
constexpr uint32_t kFirstActorGuid = 80000;
constexpr uint32_t kFirstBoatGuid = 81000;
constexpr uint32_t kTargetGuid = 81900;

// A soldier standing about the bombarded ground: character type 4.
constexpr int32_t kSoldierCharType = 4;

std::string TrackName(int index) { return "bench_river_" + std::to_string(index); }

// Looping river routes of 40 points, bombarding from their first point on.
void LoadRivers() {
    for (int index = 0; index < kBoats; ++index) {
        auto* const track = new KX_Vehicle_Track();
        std::vector<Tavik_Vector_3> points;
        for (int point = 0; point < 40; ++point) {
            const float along = static_cast<float>(point) * 10.0f;
            points.emplace_back(static_cast<float>(index) * 30.0f + 5.0f * std::sin(along * 0.03f), 0.0f, along);
        }
        track->SetPoints(static_cast<int>(points.size()), points.data());
        track->m_uTrackFlags = KX_Vehicle_Track::kTrackFlagLoop | KX_Vehicle_Track::kTrackFlagClosed;
        const std::string name = TrackName(index);
        track->m_xName.Set(name.c_str());
        track->m_uNameHash = Tavik_GetHashID(name.c_str());
        track->CalculateLengths();
        KX_Vehicle_Track::s_xList.Prepend(track);
    }
}

void MoveAndUpdate(KX_ServerEntity_Projectile& projectile) {
    const Tavik_Dynamic_Object* const body = projectile.GetDynamicObject();
    if (body != nullptr && !body->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE)) {
        projectile.SetPosition(projectile.GetPosition() + body->GetLinImpulse() * kFrameStep);
    }
    projectile.Update();
}

// The wreck's client twin, made from its projectile update as the client factory makes it.
Tavik_Entity_Client* MakeTwin(const KX_ServerEntity_Projectile& wreck) {
    KX_Msg_Projectile_ClientUpdate fields;
    fields.FillProjectile(wreck);
    std::vector<uint8_t> bytes(KX_Msg_Projectile_ClientUpdate::kDataSize);
    Tavik_Message message;
    message.m_usID = KX_Msg_Projectile_ClientUpdate::kMessageID;
    message.m_usClassification = wreck.GetClassification();
    message.m_uSource = wreck.GetGuid();
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    message.m_pData = bytes.data();
    Tavik_MessageData::Write(fields, message);
    Tavik_Entity_System::NextClientGuid = wreck.GetGuid();
    if (wreck.GetClassification() == 0x8044) {
        return KX_ClientEntity_AttackVirudWreck::Create(&message);
    }
    const bool trailed = wreck.GetClassification() == 0x804C || wreck.GetClassification() == 0x8051;
    return KX_ClientEntity_VehicleWreck::Create(trailed ? 0x7820A90Bu : 0u, 0, &message);
}

void BM_WrecksAndBoats_Frame(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    LoadRivers();
    std::vector<KX_ServerEntity_Actor*> actors;
    for (int index = 0; index < kActors; ++index) {
        const Tavik_Vector_3 place(static_cast<float>(index % 10) * 8.0f, 0.0f, 150.0f + static_cast<float>(index / 10) * 8.0f);
        actors.push_back(new BenchStandingActor(kFirstActorGuid + static_cast<uint32_t>(index), place, kSoldierCharType));
    }
    auto* const target = new KX_ServerEntity_VehicleBombTarget(kTargetGuid);
    target->SetBox(Tavik_Bounding_Box(0.0f, 80.0f, -1.0f, 0.0f, 150.0f, 230.0f));
    std::vector<KX_ServerVehicle_PatrolBoat*> boats;
    for (int index = 0; index < kBoats; ++index) {
        auto* const boat = new KX_ServerVehicle_PatrolBoat(kFirstBoatGuid + static_cast<uint32_t>(index));
        boat->SetTrackName(TrackName(index).c_str());
        boat->SetDistance(static_cast<float>(index) * 23.0f);
        boat->SetShellInterval(3.0f);
        boat->HandleNewPointType(KX_TRACKPOINT_ATTACK_START);
        boats.push_back(boat);
    }
    std::vector<KX_ServerEntity_Projectile*> wrecks;
    std::vector<Tavik_Entity_Client*> twins;
    const uint16_t kinds[] = {0x8044, 0x804C, 0x804D, 0x8050, 0x8052};
    for (uint16_t kind : kinds) {
        for (int index = 0; index < kWrecksOfEachKind; ++index) {
            const Tavik_Vector_3 place(static_cast<float>(index) * 6.0f, -60.0f, static_cast<float>(kind & 0xFF));
            KX_ServerEntity_Projectile* const wreck = KX_ServerEntity_Projectile::CreateAndLaunch(
                kind, place, Tavik_Vector_3(3.0f, 4.0f, 1.0f), 999, false, Tavik_Vector_3());
            wrecks.push_back(wreck);
            twins.push_back(MakeTwin(*wreck));
        }
    }
    std::vector<KX_ServerEntity_Projectile*> flying;
    uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (KX_ServerEntity_Actor* actor : actors) {
            actor->Update();
        }
        for (KX_ServerVehicle_PatrolBoat* boat : boats) {
            boat->Update();
        }
        // Every live projectile, the boats' shells and bomblets among them.
        flying.clear();
        for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false); !it.Done();
             it.Next(false)) {
            flying.push_back(it.GetCurrent());
        }
        // The wrecks stay in the air for the whole run.
        for (KX_ServerEntity_Projectile* wreck : wrecks) {
            wreck->SetTimer(10.0f);
        }
        for (KX_ServerEntity_Projectile* projectile : flying) {
            MoveAndUpdate(*projectile);
        }
        for (Tavik_Entity_Client* twin : twins) {
            twin->Update();
        }
        Tavik_Entity_System::FlushDestroyList();
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["of_frame_budget"] = frames == 0 ? 0.0 : seconds / static_cast<double>(frames) / kFrameBudgetSeconds;
    benchmark::DoNotOptimize(wrecks.front()->GetPosition());
    KX_Vehicle_Track::DeleteAll();
}
BENCHMARK(BM_WrecksAndBoats_Frame)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
