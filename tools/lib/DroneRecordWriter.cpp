/*
 * Turns drone team, drone, lead drone and launcher descriptions into byte vectors, with the fields
 * in the order they are stored. Nothing is checked: the version in a description decides which
 * fields appear. LeadRecord builds on DroneRecord, while drones and launchers both take their
 * object parts from GameObjectRecordWriter.
 */
#include "tools/lib/DroneRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

namespace {

void Append(std::vector<uint8_t>& data, const std::vector<uint8_t>& part) { data.insert(data.end(), part.begin(), part.end()); }

}  // namespace

std::vector<uint8_t> DroneRecordWriter::TeamRecord(const DroneTeamRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    TriggerRecordWriter::U32(data, record.state);
    // Twelve slots are written whatever the list's length: two members give two GUIDs and ten
    // 999s, and members past the twelfth are dropped.
    for (uint32_t slot = 0; slot < kMaxMembers; ++slot) {
        TriggerRecordWriter::U32(data, slot < record.members.size() ? record.members[slot] : 999u);
    }
    for (float component : record.launchPosition) {
        TriggerRecordWriter::Float(data, component);
    }
    TriggerRecordWriter::Float(data, record.targetRadius);
    if (record.version >= 1) {
        data.push_back(record.hidden ? 1 : 0);
        // Three zero bytes fill the flag up to a whole word, taking the record from 72 to 76
        // bytes.
        data.insert(data.end(), 3, 0);
    }
    return data;
}

std::vector<uint8_t> DroneRecordWriter::DroneRecord(const tools::DroneRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    if (record.version == 0) {
        TriggerRecordWriter::U32(data, record.version0Word);
    }
    // Versions above 2 leave the team out and go straight to the object parts.
    if (record.version <= 2) {
        TriggerRecordWriter::U32(data, record.team);
    }
    Append(data, GameObjectRecordWriter::Record(record.game, record.engine));
    return data;
}

std::vector<uint8_t> DroneRecordWriter::LeadRecord(const LeadDroneRecord& record) {
    std::vector<uint8_t> data = DroneRecord(record.drone);
    // Tests the drone's version, not the lead's: a version 1 drone ends after its object parts,
    // whatever leadVersion says.
    if (record.drone.version >= 2) {
        TriggerRecordWriter::U32(data, record.leadVersion);
        if (record.leadVersion == 2) {
            TriggerRecordWriter::Float(data, record.wanderRadius);
            TriggerRecordWriter::Float(data, record.attackCooldown);
        }
    }
    return data;
}

std::vector<uint8_t> DroneRecordWriter::LauncherRecord(const DroneLauncherRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    Append(data, GameObjectRecordWriter::Record(record.game, record.engine));
    // Any other version stops after the object parts.
    if (record.version == 2 || record.version == 3) {
        TriggerRecordWriter::U32(data, record.state);
        TriggerRecordWriter::U32(data, record.team);
        TriggerRecordWriter::Float(data, record.armTimer);
        TriggerRecordWriter::Float(data, record.launchRange);
        if (record.version >= 3) {
            TriggerRecordWriter::Float(data, record.weakPointPoints);
        }
        TriggerRecordWriter::U32(data, record.flags);
    }
    return data;
}

}  // namespace tools
