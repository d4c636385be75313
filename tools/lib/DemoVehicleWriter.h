// The demo level's troop dropship: a vehicle track across the hall with an abseil point halfway, the
// dropship that flies it with two riders seated (a sergeant and a soldier, NPCs of two spawners), woken by
// the trigger circuit's timer; its model, its seat markers, its riders' seated and abseil clips and its
// two engine sounds.
#pragma once

#include <cstdint>

#include "game/core/KX_NameIDs.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoVehicleNames {
    static constexpr const char* kTrack = "demo_drop_route";
    // The dropship's skin: a fixed id, not the hash of its name, so it is written under a found name
    // with that hash.
    static constexpr uint32_t kSkinHash = KX_NameID::kVirud;
    static constexpr uint32_t kVirudGuid = 5760;
    static constexpr uint32_t kSpawnerGuids[2] = {5761, 5762};
    static constexpr uint32_t kRiderGuids[2] = {5763, 5764};
    static constexpr uint32_t kEngineSounds[2] = {1750, 1751};
};

class DemoVehicleWriter {
public:
    static void AddTrack(ChunkWriter& chunks);
    static void AddModels(ChunkWriter& chunks);
    static void AddSounds(ChunkWriter& chunks);
    // The dropship, its two spawners and their riders.
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
