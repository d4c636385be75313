/*
 * Builds level and save records as byte vectors, each function appending its fields through
 * TriggerRecordWriter to a buffer of its own. The two dropship records embed a complete vehicle
 * record from VehicleRecordWriter between their version word and their trailing fields, so a
 * change to that record's length moves everything behind it.
 */
#include "tools/lib/BombardmentRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> BombardmentRecordWriter::BombTarget(const BombTargetPart& part) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, part.version);
    // Six box floats and four rotation floats between two words: 4 + 24 + 16 + 4 = 48 bytes.
    for (float value : part.box) {
        TriggerRecordWriter::Float(data, value);
    }
    for (float component : part.rotation) {
        TriggerRecordWriter::Float(data, component);
    }
    TriggerRecordWriter::U32(data, part.flags);
    return data;
}

std::vector<uint8_t> BombardmentRecordWriter::AttackVirud(const AttackVirudPart& part) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, part.version);
    const std::vector<uint8_t> vehicle = VehicleRecordWriter::VehicleRecord(part.vehicle);
    data.insert(data.end(), vehicle.begin(), vehicle.end());
    TriggerRecordWriter::Float(data, part.missileTimer);
    TriggerRecordWriter::Float(data, part.interval);
    TriggerRecordWriter::U32(data, part.flags);
    return data;
}

std::vector<uint8_t> BombardmentRecordWriter::TraitorVirud(const TraitorVirudPart& part) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, part.version);
    const std::vector<uint8_t> vehicle = VehicleRecordWriter::VehicleRecord(part.vehicle);
    data.insert(data.end(), vehicle.begin(), vehicle.end());
    TriggerRecordWriter::U32(data, part.flags);
    return data;
}

}  // namespace tools
