// The track-following vehicles.
// BM_Virud_TrackFollowing_20x50: one frame of 20 troop dropships, each flying its own track among 50
// loaded tracks of 200 points (the track found by its name's hash, the passed point found from the
// distance, its type and speed change, speed easing, the spline's position and orientation, the smooth
// turn, the sight check's timer, the cannon's place and update). Its reference
// BM_Virud_TrackFollowing_20x50_Ref does the same for as many plain records: the same look-up by hash,
// the passed point by binary search, its type and speed change, the easing, the same position and
// orientation queries and the same smooth turn, the velocity, the sight check's timer, and a cannon of
// the same weapon placed at the same muzzle and updated. What it leaves out is the actor's own part of
// the frame (the physical object's update and its dynamic object, the entity's virtual steps).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Timers.h"
#include "game/vehicles/KX_ServerActor_Vehicle.h"
#include "game/vehicles/KX_ServerVehicle_Virud.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "game/vehicles/KX_VehicleSight.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr int kTracks = 50;
constexpr int kPoints = 200;
constexpr int kVehicles = 20;
constexpr float kFrameStep = 1.0f / 30.0f;

std::string TrackName(int index) { return "bench_track_" + std::to_string(index); }

// Winding level routes: 200 points five units apart, looping so the vehicles never stop.
void LoadTracks() {
    for (int index = 0; index < kTracks; ++index) {
        auto* const track = new KX_Vehicle_Track();
        std::vector<Tavik_Vector_3> points;
        for (int point = 0; point < kPoints; ++point) {
            const float along = static_cast<float>(point) * 5.0f;
            points.emplace_back(static_cast<float>(index) * 10.0f + 3.0f * std::sin(along * 0.05f), -20.0f, along);
        }
        track->SetPoints(kPoints, points.data());
        track->m_uTrackFlags = KX_Vehicle_Track::kTrackFlagLoop | KX_Vehicle_Track::kTrackFlagClosed;
        const std::string name = TrackName(index);
        track->m_xName.Set(name.c_str());
        track->m_uNameHash = Tavik_GetHashID(name.c_str());
        track->CalculateLengths();
        KX_Vehicle_Track::s_xList.Prepend(track);
    }
}

int BinarySearchAfter(const KX_Vehicle_Track& track, float distance) {
    const int count = track.GetNumberOfPoints();
    const float* const distances = track.m_pfDistances;
    distance = std::clamp(distance, distances[0], distances[count - 1]);
    return static_cast<int>(std::lower_bound(distances, distances + count, distance) - distances);
}

void BM_Virud_TrackFollowing_20x50(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    LoadTracks();
    std::vector<KX_ServerVehicle_Virud*> dropships;
    for (int index = 0; index < kVehicles; ++index) {
        auto* const virud = new KX_ServerVehicle_Virud(static_cast<uint32_t>(70000 + index));
        virud->SetTrackName(TrackName(index * 2).c_str());
        virud->SetVehicleFlags(KX_ServerVehicle_Virud::FLAG_IGNORE_PLAYERS);
        virud->SetDistance(static_cast<float>(index) * 37.0f);
        dropships.push_back(virud);
    }
    for (auto _ : state) {
        for (KX_ServerVehicle_Virud* virud : dropships) {
            virud->Update();
        }
        benchmark::DoNotOptimize(dropships.front()->GetDistance());
    }
    KX_Vehicle_Track::DeleteAll();
}
BENCHMARK(BM_Virud_TrackFollowing_20x50);

void BM_Virud_TrackFollowing_20x50_Ref(benchmark::State& state) {
    const BenchEntityWorld world;
    Tavik_Timers::s_fGameTime = kFrameStep;
    LoadTracks();
    // What a vehicle keeps of its place on its track, as the dropships start, and its cannon.
    struct Follower {
        uint32_t trackHash = 0;
        float distance = 0.0f;
        float speed = KX_ServerActor_Vehicle::kDefaultSpeed;
        float targetSpeed = KX_ServerActor_Vehicle::kDefaultSpeed;
        int lastPoint = 0;
        Tavik_Vector_3 position;
        Tavik_Vector_3 velocity;
        Tavik_Matrix_3x3 orientation;
        Tavik_Euler_3 angularSpeed;
        float sightHold = 0.0f;
        float lastSightCheck = 0.0f;
        uint32_t gunTarget = 999;
        uint32_t animFlags = 0;
        KX_Weapon* cannon = nullptr;
    };
    std::vector<Follower> followers(kVehicles);
    for (int index = 0; index < kVehicles; ++index) {
        followers[index].trackHash = Tavik_GetHashID(TrackName(index * 2).c_str());
        followers[index].distance = static_cast<float>(index) * 37.0f;
        followers[index].cannon = KX_Weapon::CreateServerWeapon(static_cast<uint32_t>(70000 + index),
                                                                KX_ServerVehicle_Virud::kCannonWeapon);
        if (followers[index].cannon == nullptr) {
            state.SkipWithError("no cannon could be made");
            KX_Vehicle_Track::DeleteAll();
            return;
        }
        followers[index].cannon->SetAI(true);
    }
    constexpr float kSpeedStep = KX_ServerActor_Vehicle::kSpeedChangeRate * kFrameStep;
    for (auto _ : state) {
        for (Follower& follower : followers) {
            const KX_Vehicle_Track* const track = KX_Vehicle_Track::FindTrack(follower.trackHash);
            const int after = BinarySearchAfter(*track, follower.distance);
            const int passed = after > 0 ? after - 1 : 0;
            benchmark::DoNotOptimize(track->GetPointType(passed));
            if (passed != follower.lastPoint) {
                follower.targetSpeed = std::max(follower.targetSpeed + track->GetSpeedChange(passed), 0.0f);
                follower.lastPoint = passed;
            }
            if (follower.speed < follower.targetSpeed) {
                follower.speed = std::min(follower.speed + kSpeedStep, follower.targetSpeed);
            } else if (follower.speed > follower.targetSpeed) {
                follower.speed = std::max(follower.speed - kSpeedStep, follower.targetSpeed);
            }
            const Tavik_Vector_3 before = follower.position;
            follower.distance += follower.speed * kFrameStep;
            if (follower.distance > track->GetTotalLength()) {
                follower.distance = 0.0f;
            }
            Tavik_Matrix_3x3 wanted;
            track->GetPositionFromDistance(follower.distance, &follower.position);
            track->GetOrientationFromDistance(follower.distance, &wanted);
            KX_ServerActor_Vehicle::TurnTowardsOrientation(&follower.orientation, &follower.angularSpeed, wanted,
                                                           KX_ServerActor_Vehicle::kDefaultTurnGain,
                                                           KX_ServerActor_Vehicle::kDefaultTurnAcceleration);
            follower.velocity = (follower.position - before) * (1.0f / kFrameStep);
            // The sight check's timer; the dropships ignore players, as the path's do, so no search follows.
            benchmark::DoNotOptimize(KX_VehicleSight::CannonSearchDue(kFrameStep, KX_ServerVehicle_Virud::kSightInterval,
                                                                      follower.sightHold, follower.lastSightCheck,
                                                                      follower.gunTarget));
            follower.cannon->SetPosition(follower.position +
                                         follower.orientation * KX_ServerVehicle_Virud::xKX_VIRUD_CANNON_POS);
            if (follower.cannon->IsFiring()) {
                follower.animFlags |= 1u;
            }
            follower.cannon->Update();
            benchmark::DoNotOptimize(follower.velocity);
            benchmark::DoNotOptimize(follower.orientation);
        }
    }
    for (Follower& follower : followers) {
        delete follower.cannon;
    }
    KX_Vehicle_Track::DeleteAll();
}
BENCHMARK(BM_Virud_TrackFollowing_20x50_Ref);

}  // namespace
