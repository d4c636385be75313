/*
 * Appends a version word and the layout that version calls for to the caller's buffer, keeping
 * what is already there. One helper writes the fields that versions 9 to 15 share; the branches
 * then decide where the event table goes and whether the closing float, the extra floats and the
 * blocked links are written. Record and BlockedLinks write no version word, so other records can
 * embed them.
 */
#include "tools/lib/PhysicalObjectRecordWriter.h"

namespace tools {

namespace {

using W = TriggerRecordWriter;

constexpr uint32_t kFirstVersion = 9;
constexpr uint32_t kLastVersion = 15;

// The old table: count and entries without a version word.
void OldEventTable(std::vector<uint8_t>& data, const PhysicalObjectPart& part) {
    W::U32(data, W::CountField(part.eventCountField, part.events.size()));
    W::EventEntries(data, part.events);
}

void FirstSeventyTwo(std::vector<uint8_t>& data, const PhysicalObjectPart& part) {
    W::Floats(data, part.position);
    W::Floats(data, part.rotation);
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
    // This is byte 71, the last of the 72. The count is cut to 8 bits, so 256 links would write 0.
    // Versions 9 to 12 write it too, although no link entries follow there.
    W::U8(data, static_cast<uint8_t>(W::CountField(part.blockedLinkCountField, part.blockedLinks.size())));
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
    // Version 15 has the event table ahead of the record; the older layouts below have it after.
    if (part.version == 15) {
        W::EventTable(data, part.events, part.eventCountField);
        Record(data, part);
        BlockedLinks(data, part.blockedLinks);
        return;
    }
    if (part.version == 14) {
        Record(data, part);
    } else {
        // Versions 9 to 13 stop at 72 bytes, without the animation end that makes the record 76.
        FirstSeventyTwo(data, part);
    }
    // The extra 12 bytes must come between the record and the event count, or a version 11 table
    // would start at the wrong offset.
    if (part.version == 11) {
        W::Floats(data, part.version11Extra);
    }
    OldEventTable(data, part);
    if (part.version >= 13) {
        BlockedLinks(data, part.blockedLinks);
    }
}

void PhysicalObjectRecordWriter::BlockedLinks(std::vector<uint8_t>& data, const std::vector<BlockedLinkEntry>& links) {
    for (const BlockedLinkEntry& entry : links) {
        W::U16(data, entry.waypoint);
        W::U16(data, entry.link);
    }
}

void PhysicalObjectRecordWriter::ClientPhysicalObject(std::vector<uint8_t>& data, const PhysicalObjectPart& part) {
    W::U32(data, part.version);
    // The client half has a layout for version 15 only, so even 14 writes just the version word.
    if (part.version == kLastVersion) {
        Record(data, part);
    }
}

}  // namespace tools
