// The demo level's bombardment: an attack dropship that crosses high over the far end of the hall once
// the level logic's timer wakes it, launching a missile every second and a half from its four
// rails while it flies its bombardment section, at an active bomb target high in the air beyond the
// back wall (so that its blasts hurt nobody in the hall); its model with its rail and gun markers, and
// its two engine sounds.
#pragma once

#include <cstdint>

#include "game/core/KX_NameIDs.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoBombardmentNames {
    static constexpr const char* kTrack = "demo_raid_route";
    static constexpr uint32_t kDropshipGuid = 5790;
    static constexpr uint32_t kTargetGuid = 5791;
    static constexpr uint32_t kSkinHash = KX_NameID::kAttackVirud;
    static constexpr uint32_t kEngineSounds[2] = {1752, 1753};
    static constexpr float kMissileInterval = 1.5f;
};

class DemoBombardmentWriter {
public:
    // The dropship's track: straight across at z = 7, the bombardment between x = 8 and x = -8.
    static void AddTrack(ChunkWriter& chunks);
    // The hull (one bone, a box with stub wings) with its rail markers and its "gun" marker.
    static void AddModels(ChunkWriter& chunks);
    static void AddSounds(ChunkWriter& chunks);
    // The dropship (inactive until the level logic wakes it) and the bomb target.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
