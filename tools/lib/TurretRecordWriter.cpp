/*
 * Serialises turret descriptions into byte vectors, word by word through TriggerRecordWriter. The
 * records nest: the pill box part comes first, then the whole turret record with its own version
 * word, then the physical-object bytes from GameObjectRecordWriter.
 */
#include "tools/lib/TurretRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> TurretRecordWriter::TurretRecord(const AutomatedTurretRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    if (record.version != 3) {
        return data;
    }
    TriggerRecordWriter::U32(data, record.flags);
    TriggerRecordWriter::U32(data, record.group);
    // The count is independent of the list: count 5 with two indices writes 5 followed by just two
    // indices.
    TriggerRecordWriter::U32(data, TriggerRecordWriter::CountField(record.count, record.messageSets.size()));
    for (uint16_t index : record.messageSets) {
        TriggerRecordWriter::U16(data, index);
    }
    const std::vector<uint8_t> base = GameObjectRecordWriter::Record(record.game, record.engine);
    data.insert(data.end(), base.begin(), base.end());
    return data;
}

// The parameter type needs its tools:: prefix, because inside the class the plain name finds this
// method instead of the struct.
std::vector<uint8_t> TurretRecordWriter::PillBoxRecord(const tools::PillBoxRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    if (record.version != 4) {
        return data;
    }
    TriggerRecordWriter::U32(data, record.broken);
    TriggerRecordWriter::Float(data, record.wakeDelay);
    // A turret version other than 3 shortens this record too: it then ends right after the
    // turret's version word.
    const std::vector<uint8_t> turret = TurretRecord(record.turret);
    data.insert(data.end(), turret.begin(), turret.end());
    return data;
}

}  // namespace tools
