// The demo level's enemy soldier: the NPC template file (the two planted-rifle turrets and a Rivu soldier
// on the showcase soldier's skin), the animation table that gives that skin its idle as the rest
// animation, and the soldier's own level record, standing in the hall facing the start, a member of the
// hall's team that patrols three points and is the one the trigger circuit's last round orders about.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/AIBlockWriter.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

struct DemoNPCNames {
    static constexpr const char* kRivuTemplate = "Demo_Rivu";
    static constexpr const char* kTurretTemplate = "Dodeza";
    static constexpr const char* kTripodTemplate = "Dodeza_Tripod";
    static constexpr uint32_t kGuid = 5300;
    static constexpr const char* kTemplateFile = "misc/NPCTemps.tvkBE";
    // The AI places of the hall (DemoLevelWriter) the soldier belongs to.
    static constexpr uint32_t kTeamGuid = 5703;
    static constexpr uint32_t kGuardZoneGuid = 5700;
    static constexpr uint32_t kCombatZoneGuid = 5701;
    // Where the last round of the trigger circuit sends the soldier.
    static constexpr float kOrderedPoint[3] = {-3.0f, 0.0f, 6.0f};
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
    // The template file of the disc ("Misc\\NPCTemps.tvkBE"), stored plain.
    static std::vector<uint8_t> TemplateFile();
    // The soldier skin's animation table (in the level).
    static void AddTemplates(ChunkWriter& chunks);
    // The soldier's three-point patrol.
    static std::vector<AIPatrolPointRecord> PatrolRoute();
    // The payload of the circuit's order to the soldier: go to the ordered point and hold it (0x800A).
    static std::vector<uint8_t> OrderPayload();
    // The soldier's level record (entity type 0x8001).
    static void AddEntities(ChunkWriter& chunks);
};

}  // namespace tools
