/*
 * Puts a version word, and for the versions that carry it one more word, ahead of the caller's
 * base record, which is copied as given without a check.
 */
#include "tools/lib/PickupRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> PickupRecordWriter::Pickup(const PickupPart& part, const std::vector<uint8_t>& usableStaticRecord) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, part.version);
    // Versions 0 and 1 put 8 bytes before the base record, higher ones 4.
    if (part.version <= 1) {
        TriggerRecordWriter::U32(data, part.type);
    }
    data.insert(data.end(), usableStaticRecord.begin(), usableStaticRecord.end());
    return data;
}

std::vector<uint8_t> PickupRecordWriter::ScavPile(const ScavPilePart& part, const std::vector<uint8_t>& usableStaticRecord) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, part.version);
    // Unlike the pickup, version 1 already leaves the second word out.
    if (part.version == 0) {
        TriggerRecordWriter::U32(data, part.salvage);
    }
    data.insert(data.end(), usableStaticRecord.begin(), usableStaticRecord.end());
    return data;
}

}  // namespace tools
