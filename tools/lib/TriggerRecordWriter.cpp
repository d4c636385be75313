/*
 * Appends big-endian fields to a byte vector to build the creation data of logic entities. The
 * part writers add to the end of the caller's vector, so the order of calls is the order in the
 * record; TriggerRecord, EnvTextureAnimControl and Template start their own vector and return it.
 * A part's version decides which fields follow, and the versions are written as given, without a
 * check.
 */
#include "tools/lib/TriggerRecordWriter.h"

#include <bit>

namespace tools {

void TriggerRecordWriter::U8(std::vector<uint8_t>& data, uint8_t value) { data.push_back(value); }

void TriggerRecordWriter::U16(std::vector<uint8_t>& data, uint16_t value) {
    data.push_back(static_cast<uint8_t>(value >> 8));
    data.push_back(static_cast<uint8_t>(value));
}

// High half first, so the bytes come out in big-endian order through U16.
void TriggerRecordWriter::U32(std::vector<uint8_t>& data, uint32_t value) {
    U16(data, static_cast<uint16_t>(value >> 16));
    U16(data, static_cast<uint16_t>(value));
}

void TriggerRecordWriter::S32(std::vector<uint8_t>& data, int32_t value) { U32(data, static_cast<uint32_t>(value)); }

// Writes the IEEE bit pattern, not a converted number: 1.0f becomes 3F 80 00 00.
void TriggerRecordWriter::Float(std::vector<uint8_t>& data, float value) { U32(data, std::bit_cast<uint32_t>(value)); }

void TriggerRecordWriter::EventTable(std::vector<uint8_t>& data, const std::vector<EventEntry>& events, int64_t countField) {
    U32(data, 0);
    // Only -1 selects the real count. An override changes this word alone; the entries that follow
    // are still those in the list.
    U32(data, static_cast<uint32_t>(countField != -1 ? countField : static_cast<int64_t>(events.size())));
    EventEntries(data, events);
}

void TriggerRecordWriter::EventEntries(std::vector<uint8_t>& data, const std::vector<EventEntry>& events) {
    for (const EventEntry& entry : events) {
        U16(data, entry.event);
        U16(data, entry.messageSet);
    }
}

void TriggerRecordWriter::Activatable(std::vector<uint8_t>& data, const ActivatablePart& part) {
    // Writes no version word either, so the record continues directly with the next part.
    if (part.version == 1) {
        return;
    }
    U32(data, part.version);
    if (part.version >= 3) {
        EventTable(data, part.events, part.eventCountField);
    }
    U32(data, part.active ? 1u : 0u);
}

void TriggerRecordWriter::Position(std::vector<uint8_t>& data, const PositionPart& part) {
    U32(data, part.version);
    Floats(data, part.position);
    Floats(data, part.orientation);
}

// The size depends on the version: 16 bytes for 1 and 4, 12 for 2, and 14 for 3, which leaves what
// follows off a 4-byte boundary.
void TriggerRecordWriter::Trigger(std::vector<uint8_t>& data, const TriggerPart& part) {
    U32(data, part.version);
    U16(data, part.activationSet);
    U16(data, part.deactivationSet);
    U16(data, part.triggerSet);
    U16(data, part.destructionSet);
    if (part.version <= 2) {
        if (part.version == 1) {
            U32(data, part.active ? 1u : 0u);
        }
        return;
    }
    U16(data, part.unTriggerSet);
    if (part.version >= 4) {
        // Two bytes of padding after the five 16-bit sets bring the part back to a multiple of 4.
        U16(data, 0);
    }
}

std::vector<uint8_t> TriggerRecordWriter::TriggerRecord(const ActivatablePart& activatable, const TriggerPart& trigger) {
    std::vector<uint8_t> data;
    Activatable(data, activatable);
    Trigger(data, trigger);
    return data;
}

void TriggerRecordWriter::FMVTrigger(std::vector<uint8_t>& data, const FMVTriggerPart& part) {
    U32(data, part.version);
    U32(data, part.word);
    if (part.nullName) {
        // Stored as the bytes 00 FF FF 00, with no terminator or padding. An empty name without
        // nullName is different: four zero bytes.
        U32(data, 0x00FFFF00u);
        return;
    }
    data.insert(data.end(), part.name.begin(), part.name.end());
    // The terminator, then zeros up to a multiple of 4 bytes of the stored string.
    const size_t stored = (part.name.size() + 1 + 3) & ~size_t(3);
    // Adds 1 to 4 zeros: a 3-character name takes 4 bytes, a 4-character name takes 8.
    data.insert(data.end(), stored - part.name.size(), uint8_t(0));
}

std::vector<uint8_t> TriggerRecordWriter::EnvTextureAnimControl(const EnvTextureAnimControlPart& part) {
    std::vector<uint8_t> data;
    U32(data, part.version);
    if (part.version > 0) {
        EventTable(data, part.events);
    }
    U32(data, part.animationHash);
    U32(data, part.sequence);
    Float(data, part.speed);
    return data;
}

namespace {

// Each entry takes 8 bytes: the key, the message set and two zero bytes. As in EventTable, an
// override replaces the count but not the entries.
void TemplateList(std::vector<uint8_t>& data, const std::vector<TemplateEntry>& list, int64_t countField) {
    TriggerRecordWriter::U32(
        data, static_cast<uint32_t>(countField != -1 ? countField : static_cast<int64_t>(list.size())));
    for (const TemplateEntry& entry : list) {
        TriggerRecordWriter::U32(data, entry.key);
        TriggerRecordWriter::U16(data, entry.messageSet);
        TriggerRecordWriter::U16(data, 0);
    }
}

}  // namespace

std::vector<uint8_t> TriggerRecordWriter::Template(const TemplatePart& part) {
    std::vector<uint8_t> data;
    U32(data, part.version);
    U32(data, part.active ? 1u : 0u);
    TemplateList(data, part.first, part.firstCountField);
    TemplateList(data, part.second, part.secondCountField);
    U32(data, static_cast<uint32_t>(part.skippedLengthField != -1 ? part.skippedLengthField
                                                                  : static_cast<int64_t>(part.skippedBlock.size())));
    // Copied unchanged and without padding, so a block whose length is not a multiple of 4 shifts
    // the event table behind it.
    data.insert(data.end(), part.skippedBlock.begin(), part.skippedBlock.end());
    if (part.version >= 6) {
        EventTable(data, part.events);
    }
    return data;
}

}  // namespace tools
