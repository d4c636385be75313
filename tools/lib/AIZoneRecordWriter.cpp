/*
 * Appends big-endian records to a vector the caller owns, without clearing it, so whatever is
 * already there stays in front. The version in a guard zone or team record also selects which
 * optional words are written, whereas combat zones and openpoints have one layout for any version.
 * Count overrides change only the stored number, not how many entries follow.
 */
#include "tools/lib/AIZoneRecordWriter.h"

#include <cstring>

namespace tools {

namespace {
void PutU32(std::vector<uint8_t>& data, uint32_t value) {
    // Most significant byte first: 0x8029 becomes 00 00 80 29.
    for (int shift = 24; shift >= 0; shift -= 8) {
        data.push_back(static_cast<uint8_t>(value >> shift));
    }
}
void PutFloat(std::vector<uint8_t>& data, float value) {
    uint32_t word = 0;
    // Copies the bit pattern instead of converting the number, so 1.0f is stored as 3F 80 00 00.
    std::memcpy(&word, &value, sizeof(word));
    PutU32(data, word);
}
void PutVector(std::vector<uint8_t>& data, const std::array<float, 3>& vector) {
    for (float component : vector) {
        PutFloat(data, component);
    }
}
}  // namespace

void AIZoneRecordWriter::GuardZone(std::vector<uint8_t>& data, const AIGuardZoneRecord& record) {
    PutU32(data, record.version);
    if (record.version == 0) {
        for (int word = 0; word < 6; ++word) {
            PutU32(data, 0);
        }
    }
    PutU32(data, record.count >= 0 ? static_cast<uint32_t>(record.count) : static_cast<uint32_t>(record.points.size()));
    PutU32(data, record.pointVersion);
    for (const AIGuardPointRecord& point : record.points) {
        PutVector(data, point.position);
        PutVector(data, point.facing);
        // Only version 1 has the two extra floats, making a point eight words instead of six; any
        // other version gets the short form.
        if (record.pointVersion == 1) {
            PutFloat(data, point.lookInterval);
            PutFloat(data, point.lookArc);
        }
    }
}

void AIZoneRecordWriter::CombatZone(std::vector<uint8_t>& data, const AICombatZoneRecord& record) {
    PutU32(data, record.version);
    PutVector(data, record.centre);
    PutFloat(data, record.radius);
}

void AIZoneRecordWriter::Openpoint(std::vector<uint8_t>& data, const AIOpenpointRecord& record) {
    PutU32(data, record.version);
    PutVector(data, record.position);
    PutVector(data, record.facing);
    PutFloat(data, record.arc);
    // Not derived from the arc, so a caller that changes one must set the other as well. The
    // defaults agree: 0.7071 is the cosine of half of 1.5707964.
    PutFloat(data, record.arcCosine);
}

void AIZoneRecordWriter::Team(std::vector<uint8_t>& data, const AITeamRecord& record) {
    PutU32(data, record.version);
    const uint32_t count = record.count >= 0 ? static_cast<uint32_t>(record.count) : static_cast<uint32_t>(record.members.size());
    // The count sits in the upper half of its word: three members give 0x00030000. Counts above
    // 65535 lose their high bits.
    PutU32(data, (count & 0xFFFFu) << 16);
    // The two version tests overlap at 7, which gets both the filler words and the injury flag; 6
    // has only the filler and 8 only the flag.
    if (record.version < 8) {
        for (int word = 0; word < 6; ++word) {
            PutU32(data, 0);
        }
    }
    for (int32_t parameter : record.parameters) {
        PutU32(data, static_cast<uint32_t>(parameter));
    }
    if (record.version >= 7) {
        PutU32(data, record.noInjuries ? 1u : 0u);
    }
    // All GUIDs come first and then all states, so a member's state is found by its position in
    // the list.
    for (const AITeamMember& member : record.members) {
        PutU32(data, member.guid);
    }
    for (const AITeamMember& member : record.members) {
        PutU32(data, member.state);
    }
}

}  // namespace tools
