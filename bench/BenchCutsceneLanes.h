// Cutscene actors on parallel lanes for the wave benchmarks: each actor runs its own long track across
// the hall, one unit of z apart from the next, slow enough that the measured frames never reach its end.
#pragma once

#include <vector>

#include "engine/cutscene/Tavik_Cutscene_Track.h"

namespace bench_lanes {

// A run from x = -50 to 50 (bowing one unit aside at the middle) at z = lane, over 10000 s.
inline Tavik_Cutscene_Track* Run(int lane) {
    auto* const track = new Tavik_Cutscene_Track();
    const float z = static_cast<float>(lane);
    const Tavik_Vector_3 points[] = {{-50.0f, 0.0f, z}, {0.0f, 0.0f, z + 1.0f}, {50.0f, 0.0f, z}};
    track->SetPoints(3, points);
    for (int point = 0; point < 3; ++point) {
        track->m_pfTimes[point] = 5000.0f * static_cast<float>(point);
    }
    track->CalculateLengths();
    return track;
}

// The scene's slots and count actors of the kind, each on its own lane, in lane order.
template <class Actor, class Scene>
std::vector<Actor*> FillScene(Scene* scene, int count) {
    std::vector<Actor*> actors;
    scene->AllocateSlots(count, 0);
    for (int index = 0; index < count; ++index) {
        auto* const actor = new Actor(scene);
        actor->AllocateTracks(1);
        actor->AddTrack(Run(index));
        scene->AddActor(actor);
        actors.push_back(actor);
    }
    return actors;
}

}  // namespace bench_lanes
