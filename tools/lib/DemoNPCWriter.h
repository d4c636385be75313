// The demo level's enemy soldier: the NPC templates the level carries (the two planted-rifle turrets and
// a Rivu soldier on the showcase soldier's skin), the animation table that gives that skin its idle as
// the rest animation, and the soldier's own level record, standing in the hall facing the start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoNPCNames {
    static constexpr const char* kRivuTemplate = "Demo_Rivu";
    static constexpr const char* kTurretTemplate = "Dodeza";
    static constexpr const char* kTripodTemplate = "Dodeza_Tripod";
    static constexpr uint32_t kGuid = 5300;
};

// One 124-byte template record.
struct NPCTemplateRecord {
    std::string name;
    uint32_t skinHash = 0;
    uint32_t charType = 4;
    uint32_t texture = 0;
    uint32_t salvage = 0;
    float health = 100.0f;
    float minSpeed = 1.0f;
    float maxSpeed = 4.0f;
    float hearingRange = 15.0f;
    float sightRange = 30.0f;
    float fieldOfView = 110.0f;
    uint32_t weapon = 1;
    std::vector<uint32_t> goals = {};
};

class DemoNPCWriter {
public:
    // The templates chunk ("npct", version 8, its count in the header).
    static void Templates(ChunkWriter& chunks, const std::vector<NPCTemplateRecord>& templates);
    // The demo's templates and the soldier skin's animation table.
    static void AddTemplates(ChunkWriter& chunks);
    // The soldier's level record (entity type 0x8001).
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
