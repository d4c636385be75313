// The attack dropships.
// BM_AttackVirud_Frame_10of100: one 1/30 s frame of 10 attack dropships bombarding along their own
// looping tracks among 100 server actors (the dropships and 90 NPCs, a third of them allies standing
// behind the dropships, so that every cannon search every quarter second walks all 100 and takes none):
// the track following, the cannon's search and placement, the missile timer (its interval longer than
// the run, so that no missile piles up) and the cannon's update. "of_frame_budget" is the frame's CPU
// time as a share of the console's 33.3 ms frame.
// Its lower bound BM_AttackVirud_Frame_10of100_Floor only moves the same dropships along their tracks (the
// vehicle's move alone): the difference is what the dropship's cannon and missiles add.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"
#include "game/vehicles/KX_ServerVehicle_AttackVirud.h"
#include "game/vehicles/KX_Vehicle_Track.h"

namespace {

constexpr int kRaidTracks = 10;
constexpr int kRaidPoints = 100;
constexpr int kRaidDropships = 10;
constexpr int kRaidNPCs = 90;
constexpr float kRaidFrameStep = 1.0f / 30.0f;
constexpr double kRaidFrameBudgetSeconds = 1.0 / 30.0;

std::string RaidTrackName(int index) { return "bench_raid_" + std::to_string(index); }

double RaidCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Routes along +z, 20 units apart in x, 30 up, looping so the dropships never stop.
void LoadRaidTracks() {
    for (int index = 0; index < kRaidTracks; ++index) {
        auto* const track = new KX_Vehicle_Track();
        std::vector<Tavik_Vector_3> points;
        for (int point = 0; point < kRaidPoints; ++point) {
            const float along = static_cast<float>(point) * 5.0f;
            points.emplace_back(static_cast<float>(index) * 20.0f + 2.0f * std::sin(along * 0.05f), -30.0f, along);
        }
        track->SetPoints(kRaidPoints, points.data());
        track->m_uTrackFlags = KX_Vehicle_Track::kTrackFlagLoop | KX_Vehicle_Track::kTrackFlagClosed;
        const std::string name = RaidTrackName(index);
        track->m_xName.Set(name.c_str());
        track->m_uNameHash = Tavik_GetHashID(name.c_str());
        track->CalculateLengths();
        KX_Vehicle_Track::s_xList.Prepend(track);
    }
}

// The dropships bombarding from the start, and the NPCs around them: enemies of the players spread
// over the ground, and allies (targets the cannon would take) behind every dropship's nose.
std::vector<KX_ServerVehicle_AttackVirud*> MakeRaid() {
    LoadRaidTracks();
    new KX_ServerEntity_VehicleBombTarget(90000);
    std::vector<KX_ServerVehicle_AttackVirud*> dropships;
    for (int index = 0; index < kRaidDropships; ++index) {
        auto* const dropship = new KX_ServerVehicle_AttackVirud(static_cast<uint32_t>(90100 + index));
        dropship->SetTrackName(RaidTrackName(index).c_str());
        dropship->SetDistance(static_cast<float>(index) * 23.0f);
        dropship->SetMissileInterval(1.0e9f);
        dropship->SetMissileTimer(1.0e9f);
        dropship->SetVehicleFlags(KX_ServerVehicle_AttackVirud::FLAG_BOMBARDING);
        dropships.push_back(dropship);
    }
    for (int index = 0; index < kRaidNPCs; ++index) {
        auto* const npc = new KX_ServerActor_NPC(static_cast<uint32_t>(90200 + index));
        const bool ally = index % 3 == 0;
        npc->SetCharType(ally ? 3 : 4);
        npc->SetPosition(Tavik_Vector_3(static_cast<float>(index % 10) * 20.0f, 0.0f,
                                        ally ? -50.0f : static_cast<float>(index / 10) * 50.0f));
    }
    return dropships;
}

void BM_AttackVirud_Frame_10of100(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kRaidFrameStep;
    const std::vector<KX_ServerVehicle_AttackVirud*> dropships = MakeRaid();
    int64_t frames = 0;
    const double start = RaidCpuSeconds();
    for (auto _ : state) {
        Tavik_Timers::s_fLocalScaledTime += kRaidFrameStep;
        for (KX_ServerVehicle_AttackVirud* dropship : dropships) {
            dropship->Update();
        }
        benchmark::DoNotOptimize(dropships.front()->GetDistance());
        ++frames;
    }
    const double perFrame = (RaidCpuSeconds() - start) / static_cast<double>(frames == 0 ? 1 : frames);
    state.counters["of_frame_budget"] = perFrame / kRaidFrameBudgetSeconds;
    KX_Vehicle_Track::DeleteAll();
    state.SetLabel("floor=BM_AttackVirud_Frame_10of100_Floor");
}
BENCHMARK(BM_AttackVirud_Frame_10of100);

void BM_AttackVirud_Frame_10of100_Floor(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kRaidFrameStep;
    const std::vector<KX_ServerVehicle_AttackVirud*> dropships = MakeRaid();
    for (auto _ : state) {
        Tavik_Timers::s_fLocalScaledTime += kRaidFrameStep;
        for (KX_ServerVehicle_AttackVirud* dropship : dropships) {
            dropship->KX_ServerActor_Vehicle::UpdateMoving(dropship->FindCurrentTrack());
        }
        benchmark::DoNotOptimize(dropships.front()->GetDistance());
    }
    KX_Vehicle_Track::DeleteAll();
}
BENCHMARK(BM_AttackVirud_Frame_10of100_Floor);

}  // namespace
