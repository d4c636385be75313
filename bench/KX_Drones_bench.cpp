// The drone family on the server.
// BM_Drones_Frame_4x12_3Launchers: one frame (1/30 s) of 4 drone teams of 12 (11 drones and a lead each,
// searching) and 3 armed launchers among 100 standing actors: every team's update (target search, ground
// probe, scrambler test), every drone's steering (its six terms, the proximity check) and every
// launcher's trigger test. The actors stand 12 or more from every team and launcher, so nothing is
// launched, targeted or blown up and every frame is alike.
// Its lower bound BM_Drones_Frame_4x12_3Launchers_Floor walks the same entities through plain arrays: each
// team's centroid, each drone's nearest actor and each launcher's nearest actor, and nothing else.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/machines/KX_ServerEntity_DecapLauncher.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"
#include "game/machines/KX_ServerEntity_DecapitatorLeader.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"

namespace {

constexpr int kTeams = 4;
constexpr int kMembers = 12;
constexpr int kLaunchers = 3;
constexpr int kActors = 100;
constexpr float kFrameStep = 1.0f / 30.0f;
constexpr float kClearance = 12.0f;
// Each kind of entity numbers its GUIDs upwards from its own base, so the ranges must not meet.
// With the counts above, teams take 47000 to 47003, drones 47100 to 47147, launchers 47900 to
// 47902 and actors 48000 to 48099.
constexpr uint32_t kFirstTeam = 47000;
constexpr uint32_t kFirstDrone = 47100;
constexpr uint32_t kFirstLauncher = 47900;
constexpr uint32_t kFirstActor = 48000;

// A character of group 1 (what teams and launchers look for) standing where it is put.
class StandingActor : public KX_ServerEntity_Actor {
public:
    // Both bases named here are virtual, so this most derived class has to construct them itself.
    // The GUID gets in this way and not through KX_ServerEntity_Actor.
    StandingActor(uint32_t guid, const Tavik_Vector_3& place)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), m_xPlace(place) {
        SetCharType(0);
        SetBBIndex(-1);
        SetHealth(100.0f);
    }
    // Answers from the stored place, so a caller gets the same position in every frame.
    Tavik_Vector_3 GetPosition() const override { return m_xPlace; }

private:
    Tavik_Vector_3 m_xPlace;
};

// Builds the whole scene in its constructor, for both benchmarks. The base class is constructed
// first, so it is complete before the first entity is created, and it is destroyed after the four
// vectors.
class DroneField : private BenchEntityWorld {
public:
    DroneField() {
        Tavik_Random::Initialise();
        // Team centres are the corners of a 60 by 60 square, 3 below y = 0 on this axis. The
        // launchers stand at the midpoints of three sides, 30 across from the two nearest centres.
        const Tavik_Vector_3 teamCentres[kTeams] = {{0, -3, 0}, {60, -3, 0}, {0, -3, 60}, {60, -3, 60}};
        const Tavik_Vector_3 launcherPlaces[kLaunchers] = {{30, 0, 0}, {0, 0, 30}, {30, 0, 60}};
        for (int team = 0; team < kTeams; ++team) {
            auto* const entity = new KX_ServerEntity_DecapitatorTeam(kFirstTeam + static_cast<uint32_t>(team));
            entity->SetLaunchPosition(teamCentres[team]);
            for (int member = 0; member < kMembers; ++member) {
                // Numbers run on from team to team: team 2, member 5 gets 47100 + 29 = 47129.
                // Drones are stored in the same order, so the floor benchmark can find a team's
                // members by the same index.
                const uint32_t guid = kFirstDrone + static_cast<uint32_t>(team * kMembers + member);
                KX_ServerEntity_Decapitator* const drone = member == 0
                                                               ? new KX_ServerEntity_DecapitatorLeader(guid)
                                                               : new KX_ServerEntity_Decapitator(guid);
                // Team and drone are linked by GUID in both directions: the drone is given its
                // team's here, and the team gets the drone's in SetMember below.
                drone->SetTeam(entity->GetGuid());
                // 0.5236 is about a twelfth of a turn in radians, so 12 members make an even ring
                // of radius 2. Member 3, at about 1.571, sits 2 along z from the centre. Another
                // kMembers needs another step.
                const float angle = 0.5236f * static_cast<float>(member);
                drone->SetPosition(teamCentres[team] + Tavik_Vector_3(2.0f * std::cos(angle), 0.0f, 2.0f * std::sin(angle)));
                entity->SetMember(static_cast<uint32_t>(member), guid);
                m_axDrones.push_back(drone);
            }
            // Comes after the member loop, so the team starts searching with all its slots filled.
            entity->SetState(DECAPITATOR_SEARCHING);
            m_axTeams.push_back(entity);
        }
        for (int index = 0; index < kLaunchers; ++index) {
            auto* const launcher = new KX_ServerEntity_DecapLauncher(kFirstLauncher + static_cast<uint32_t>(index));
            launcher->SetPosition(launcherPlaces[index]);
            launcher->SetState(KX_ServerEntity_DecapLauncher::STATE_ARMED);
            launcher->SetArmTimer(0.0f);
            m_axLaunchers.push_back(launcher);
        }
        // A grid over the field, leaving room around the machines.
        for (int step = 0; static_cast<int>(m_axActors.size()) < kActors; ++step) {
            const Tavik_Vector_3 place(-20.0f + 7.0f * static_cast<float>(step % 16), 0.0f,
                                       -20.0f + 7.0f * static_cast<float>(step / 16));
            bool clear = true;
            for (const Tavik_Vector_3& centre : teamCentres) {
                // Compares squares, 144 here, and includes height. Step 34 gives (-6, 0, -6),
                // which is 36 + 9 + 36 = 81 from the first centre and is rejected.
                clear = clear && place.SqdDistanceTo(centre) >= kClearance * kClearance;
            }
            for (const Tavik_Vector_3& launcher : launcherPlaces) {
                clear = clear && place.SqdDistanceTo(launcher) >= kClearance * kClearance;
            }
            if (clear) {
                m_axActors.push_back(new StandingActor(kFirstActor + static_cast<uint32_t>(m_axActors.size()), place));
            }
        }
        // Set once and not advanced by the timed loops, so every iteration works with the same
        // step.
        Tavik_Timers::s_fGameTime = kFrameStep;
    }
    DroneField(const DroneField&) = delete;
    DroneField& operator=(const DroneField&) = delete;

    std::vector<KX_ServerEntity_DecapitatorTeam*> m_axTeams;
    std::vector<KX_ServerEntity_Decapitator*> m_axDrones;
    std::vector<KX_ServerEntity_DecapLauncher*> m_axLaunchers;
    std::vector<StandingActor*> m_axActors;
};

void BM_Drones_Frame_4x12_3Launchers(benchmark::State& state) {
    DroneField field;
    for (auto _ : state) {
        for (KX_ServerEntity_DecapitatorTeam* team : field.m_axTeams) {
            team->Update();
        }
        for (KX_ServerEntity_Decapitator* drone : field.m_axDrones) {
            drone->Update();
        }
        for (KX_ServerEntity_DecapLauncher* launcher : field.m_axLaunchers) {
            launcher->Update();
        }
    }
    // Counted after the timed loop as a check on the scene: 48 means that no drone was lost.
    int64_t alive = 0;
    for (KX_ServerEntity_Decapitator* drone : field.m_axDrones) {
        alive += drone->IsDestroyed() ? 0 : 1;
    }
    state.counters["drones_alive"] = static_cast<double>(alive);
    // Looks at the first launcher only: 0 if it has not launched, 1 if it has.
    state.counters["launched"] = static_cast<double>(field.m_axLaunchers.front()->GetState() ==
                                                     KX_ServerEntity_DecapLauncher::STATE_LAUNCHED);
    // The label is plain text, so renaming the floor benchmark means changing it here too.
    state.SetLabel("floor=BM_Drones_Frame_4x12_3Launchers_Floor");
}
BENCHMARK(BM_Drones_Frame_4x12_3Launchers)->Unit(benchmark::kMicrosecond);

// Returns a squared distance, which spares a root per place, or 1.0e30 if the list is empty.
float NearestSquared(const Tavik_Vector_3& from, const std::vector<Tavik_Vector_3>& places) {
    float nearest = 1.0e30f;
    for (const Tavik_Vector_3& place : places) {
        nearest = std::fmin(nearest, from.SqdDistanceTo(place));
    }
    return nearest;
}

void BM_Drones_Frame_4x12_3Launchers_Floor(benchmark::State& state) {
    DroneField field;
    // Positions are copied out before timing starts, so the timed loop reads flat arrays and makes
    // no entity calls.
    std::vector<Tavik_Vector_3> actors;
    for (const StandingActor* actor : field.m_axActors) {
        actors.push_back(actor->GetPosition());
    }
    std::vector<Tavik_Vector_3> drones;
    for (const KX_ServerEntity_Decapitator* drone : field.m_axDrones) {
        drones.push_back(drone->GetPosition());
    }
    std::vector<Tavik_Vector_3> launchers;
    for (const KX_ServerEntity_DecapLauncher* launcher : field.m_axLaunchers) {
        launchers.push_back(launcher->GetPosition());
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (int team = 0; team < kTeams; ++team) {
            // Holds the sum of the 12 positions, not divided by 12; only its x goes into the
            // result.
            Tavik_Vector_3 centroid;
            for (int member = 0; member < kMembers; ++member) {
                centroid += drones[static_cast<size_t>(team * kMembers + member)];
            }
            sum += centroid.x;
        }
        // With 48 drones, 3 launchers and 100 actors, this loop and the next make 5100 distance
        // tests per iteration.
        for (const Tavik_Vector_3& drone : drones) {
            sum += NearestSquared(drone, actors);
        }
        for (const Tavik_Vector_3& launcher : launchers) {
            sum += NearestSquared(launcher, actors);
        }
        // Makes the sum count as used; otherwise the compiler could drop the loops that produce
        // it.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Drones_Frame_4x12_3Launchers_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
