/*
 * Builds prop and light records by appending to a byte vector, so the order of the calls is the
 * layout of the record. StaticPart writes the block that opens a prop, and Record follows it with
 * the physics and object parts. The light records put their own parts in front of a finished
 * Record, so a change to the prop layout reaches them too.
 */
#include "tools/lib/StaticObjectRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

namespace {

using W = TriggerRecordWriter;

constexpr uint32_t kDestructibleBit = 0x80000000u;
constexpr uint32_t kMarkersBit = 0x20000000u;
constexpr uint32_t kLightGameVersion = 0;

void Destructibility(std::vector<uint8_t>& data, uint32_t version, const DestructibilityPart& part) {
    W::U32(data, version);
    W::U32(data, part.flags);
    W::Float(data, part.radius);
    W::Float(data, part.damage);
    W::Float(data, part.fireDamage);
    for (uint32_t word : part.carried) {
        W::U32(data, word);
    }
}

}  // namespace

void StaticObjectRecordWriter::StaticPart(std::vector<uint8_t>& data, const StaticObjectPart& part) {
    W::U32(data, part.version);
    // A version outside 1 to 3 ends here, even when markers or destructibility are set.
    if (part.version < 1 || part.version > 3) {
        return;
    }
    uint32_t flags = part.flags;
    // The optional decides bit 31, not the caller: flags 0x80000001 without destructibility go out
    // as 0x00000001.
    flags = part.destructibility ? (flags | kDestructibleBit) : (flags & ~kDestructibleBit);
    // One non-zero marker is enough for both words: in version 3, {0, 5} sets bit 29 and writes 0
    // then 5, while {0, 0} clears the bit and writes neither.
    const bool hasMarkers = part.markers[0] != 0 || part.markers[1] != 0;
    if (part.version == 3) {
        flags = hasMarkers ? (flags | kMarkersBit) : (flags & ~kMarkersBit);
    }
    W::U32(data, flags);
    if (part.version == 2 || (part.version == 3 && hasMarkers)) {
        W::U32(data, part.markers[0]);
        W::U32(data, part.markers[1]);
    }
    if (part.destructibility) {
        Destructibility(data, part.destructibilityVersion, *part.destructibility);
    }
}

std::vector<uint8_t> StaticObjectRecordWriter::Record(const StaticObjectRecord& record) {
    std::vector<uint8_t> data;
    StaticPart(data, record.statics);
    DoorRecordWriter::PhysicsObject(data, record.physics);
    const std::vector<uint8_t> object = GameObjectRecordWriter::Record(record.object, record.physical);
    data.insert(data.end(), object.begin(), object.end());
    return data;
}

std::vector<uint8_t> StaticObjectRecordWriter::DestructibleLightRecord(const DestructibleLightPart& light,
                                                                       const StaticObjectRecord& record) {
    std::vector<uint8_t> data;
    W::U32(data, kLightGameVersion);
    LightRecordWriter::DestructibleLight(data, light);
    const std::vector<uint8_t> prop = Record(record);
    data.insert(data.end(), prop.begin(), prop.end());
    return data;
}

std::vector<uint8_t> StaticObjectRecordWriter::AdvancedLightRecord(const AdvancedLightPart& advanced,
                                                                   const DestructibleLightPart& light,
                                                                   const StaticObjectRecord& record) {
    std::vector<uint8_t> data;
    W::U32(data, kLightGameVersion);
    LightRecordWriter::AdvancedLight(data, advanced);
    LightRecordWriter::DestructibleLight(data, light);
    // The inner record starts with its own version word and writes the same light part again, so
    // both copies come from one argument.
    const std::vector<uint8_t> inner = DestructibleLightRecord(light, record);
    data.insert(data.end(), inner.begin(), inner.end());
    return data;
}

}  // namespace tools
