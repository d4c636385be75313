/*
 * Builds the record in one of two layouts, chosen by the version. From version 2 on it chains the
 * output of the other record writers; below that it lays out the use data itself, in a different
 * order. The static object's bytes are copied unchanged in both.
 */
#include "tools/lib/UsableStaticObjectRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

namespace {

// The old layout has room for exactly two sets, so a shorter list is filled up with 0xFFFF.
uint16_t SetOrNone(const std::vector<uint16_t>& sets, size_t index) {
    return index < sets.size() ? sets[index] : 0xFFFF;
}

}  // namespace

std::vector<uint8_t> UsableStaticObjectRecordWriter::Record(const UsableStaticObjectRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    if (record.version >= 2) {
        TriggerRecordWriter::U32(data, kUsableRecordVersion);
        const std::vector<uint8_t> physical = GameObjectRecordWriter::Record(record.game, record.engine);
        data.insert(data.end(), physical.begin(), physical.end());
        UsableObjectRecordWriter::Usable(data, record.usable);
        data.insert(data.end(), record.staticRecord.begin(), record.staticRecord.end());
        return data;
    }
    // The old layout takes its use data from the same UsablePart but leaves out volumeCentre,
    // flags, setCountField and any set after the second.
    const UsablePart& usable = record.usable;
    for (uint32_t word : record.oldSkipped) {
        TriggerRecordWriter::U32(data, word);
    }
    TriggerRecordWriter::U32(data, record.oldStaticFlags);
    // Sets {5, 7} give 0x00050007. The cast comes before the shift because a uint16_t would be
    // promoted to signed int, which 0xFFFF << 16 overflows.
    TriggerRecordWriter::U32(data, (static_cast<uint32_t>(SetOrNone(usable.messageSets, 0)) << 16) |
                                       SetOrNone(usable.messageSets, 1));
    data.insert(data.end(), record.staticRecord.begin(), record.staticRecord.end());
    TriggerRecordWriter::U32(data, record.oldVolumeHasOrientation ? 1u : 0u);
    TriggerRecordWriter::Floats(data, usable.box);
    if (record.oldVolumeHasOrientation) {
        TriggerRecordWriter::Floats(data, usable.orientation);
    }
    TriggerRecordWriter::Floats(data, usable.usePosition);
    TriggerRecordWriter::Float(data, usable.useYaw);
    TriggerRecordWriter::U32(data, usable.useAnim);
    TriggerRecordWriter::U32(data, usable.switchOffAnim);
    TriggerRecordWriter::U32(data, usable.refusedAnim);
    return data;
}

}  // namespace tools
