// Writes the level and save records of the game's props: the static object (its own part in versions
// 0 to 3, with or without destructibility and markers, then the engine physics part, the game object
// part and the engine physical-object part) and the game's destructible and advanced lights, which wrap
// the engine light parts around a whole static object record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/lib/DoorRecordWriter.h"
#include "tools/lib/GameObjectRecordWriter.h"
#include "tools/lib/LightRecordWriter.h"
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

struct DestructibilityPart {
    uint32_t flags = 0x80000000u;  // bit 31: explodes when destroyed
    float radius = 4.0f;
    float damage = 50.0f;
    float fireDamage = 0.0f;
    std::array<uint32_t, 6> carried = {0, 0, 0, 0, 0, 0};
};

struct StaticObjectPart {
    // 3: markers when bit 29, destructibility when bit 31; 2: both markers always; 1: the flags word
    // alone (and destructibility when bit 31); any other: the version word alone.
    uint32_t version = 3;
    // Bit 30 asks for no collisions. Bit 31 is set from `destructibility` and, in version 3, bit 29 from
    // the markers; other bits are written as given.
    uint32_t flags = 0;
    std::array<uint32_t, 2> markers = {0, 0};
    std::optional<DestructibilityPart> destructibility;
    uint32_t destructibilityVersion = 2;
};

// A whole prop record with its defaults: a live, damageable, static physics body.
struct StaticObjectRecord {
    StaticObjectPart statics;
    PhysicsObjectPart physics;
    GameObjectPart object;
    PhysicalObjectPart physical = DefaultPropBody();

    static PhysicalObjectPart DefaultPropBody() {
        PhysicalObjectPart body;
        body.health = 100.0f;
        body.damageableWord = 0x80000000u;
        body.flags = 0x3;  // a physics object, static
        return body;
    }
};

class StaticObjectRecordWriter {
public:
    static constexpr uint32_t kStaticObjectType = 7;
    static constexpr uint32_t kDestructibleLightType = 9;
    static constexpr uint32_t kAdvancedLightType = 17;

    // The static object's own part alone.
    static void StaticPart(std::vector<uint8_t>& data, const StaticObjectPart& part);
    // A whole static object record.
    static std::vector<uint8_t> Record(const StaticObjectRecord& record);
    // The game's destructible light: its version word, the engine light part, then a static object record.
    static std::vector<uint8_t> DestructibleLightRecord(const DestructibleLightPart& light,
                                                        const StaticObjectRecord& record);
    // The game's advanced light: its version word, the engine advanced and destructible parts, then the
    // whole destructible light record.
    static std::vector<uint8_t> AdvancedLightRecord(const AdvancedLightPart& advanced,
                                                    const DestructibleLightPart& light,
                                                    const StaticObjectRecord& record);
};

}  // namespace tools
