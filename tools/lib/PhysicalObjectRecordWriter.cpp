#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

namespace {

using W = TriggerRecordWriter;

constexpr uint32_t kFirstVersion = 9;
constexpr uint32_t kLastVersion = 15;

uint8_t BlockedLinkCountByte(const PhysicalObjectPart& part) {
    return static_cast<uint8_t>(part.blockedLinkCountField >= 0 ? part.blockedLinkCountField
                                                                : static_cast<int64_t>(part.blockedLinks.size()));
}

void BlockedLinks(std::vector<uint8_t>& data, const PhysicalObjectPart& part) {
    for (const BlockedLinkEntry& entry : part.blockedLinks) {
        W::U16(data, entry.waypoint);
        W::U16(data, entry.link);
    }
}

// The old table: count and entries without a version word.
void OldEventTable(std::vector<uint8_t>& data, const PhysicalObjectPart& part) {
    W::S32(data, static_cast<int32_t>(part.eventCountField >= 0 ? part.eventCountField
                                                                : static_cast<int64_t>(part.events.size())));
    for (const EventEntry& entry : part.events) {
        W::U16(data, entry.event);
        W::U16(data, entry.messageSet);
    }
}

void FirstSeventyTwo(std::vector<uint8_t>& data, const PhysicalObjectPart& part) {
    for (float value : part.position) {
        W::Float(data, value);
    }
    for (float value : part.rotation) {
        W::Float(data, value);
    }
    W::Float(data, part.health);
    W::U32(data, part.shapeHash);
    W::U32(data, part.skinHash);
    W::U32(data, part.animationHash);
    W::U32(data, part.secondAnimationWord);
    W::S32(data, part.animationFlags);
    W::S32(data, part.bbIndex);
    W::U32(data, part.damageableWord);
    W::U32(data, part.flags);
    W::Float(data, part.animationTime);
    W::U16(data, static_cast<uint16_t>(part.textureAnimationSpeed));
    W::U8(data, part.textureAnimationSequence);
    W::U8(data, BlockedLinkCountByte(part));
}

}  // namespace

void PhysicalObjectRecordWriter::Record(std::vector<uint8_t>& data, const PhysicalObjectPart& part) {
    FirstSeventyTwo(data, part);
    W::Float(data, part.animationEnd);
}

void PhysicalObjectRecordWriter::PhysicalObject(std::vector<uint8_t>& data, const PhysicalObjectPart& part) {
    W::U32(data, part.version);
    if (part.version < kFirstVersion || part.version > kLastVersion) {
        return;
    }
    if (part.version == 15) {
        W::EventTable(data, part.events, part.eventCountField);
        Record(data, part);
        BlockedLinks(data, part);
        return;
    }
    if (part.version == 14) {
        Record(data, part);
    } else {
        FirstSeventyTwo(data, part);
    }
    if (part.version == 11) {
        for (float value : part.version11Extra) {
            W::Float(data, value);
        }
    }
    OldEventTable(data, part);
    if (part.version >= 13) {
        BlockedLinks(data, part);
    }
}

void PhysicalObjectRecordWriter::ClientPhysicalObject(std::vector<uint8_t>& data, const PhysicalObjectPart& part) {
    W::U32(data, part.version);
    if (part.version == kLastVersion) {
        Record(data, part);
    }
}

}  // namespace tools
