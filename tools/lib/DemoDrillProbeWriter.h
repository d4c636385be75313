// The demo level's drill probe: a boring machine buried under the hall's north-west corner with two
// Rivu soldiers inside (the NPCs of two spawners, written inactive far outside the hall). The level
// logic's timer switches it on: it bores up through the floor (the ground cleared a second in and again
// as it surfaces), lets its soldiers climb out one after the other (each spawned where its figure stands
// at the end of its climb), then sinks back by itself and hides, leaving its spoil heap behind. Its guns
// are kept silent, so that nothing it does reaches the player's scripted walk. The models, clips and the
// dust it throws up are the ones the game knows only by hash.
#pragma once

#include <array>
#include <cstdint>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoDrillProbeNames {
    static constexpr uint32_t kProbeGuid = 6020;
    static constexpr uint32_t kSpawnerGuids[2] = {6021, 6022};
    static constexpr uint32_t kPassengerGuids[2] = {6023, 6024};
    // Its tail in the west wall and its nose pointing east, short of the door's open place, north of
    // the patrol line at z = 6, so that its body box (9 long, 5 wide) holds no one's walk; its soldiers
    // climb out on its south side.
    static constexpr std::array<float, 3> kPosition = {-11.2f, 0.0f, 9.2f};
    static constexpr float kYaw = 1.5707964f;
};

class DemoDrillProbeWriter {
public:
    // The probe's body with its guns' markers, its spoil heap (and the heap's collision shape), the gun
    // model, the probe's and the heap's clips, the soldiers' climbing-out clips and the dust effect.
    static void AddModels(ChunkWriter& chunks);
    // The probe, its two spawners and their soldiers.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
