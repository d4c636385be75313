/*
 * Builds the record front to back in one vector, placing the finished base record between the
 * version word and the turrets.
 */
#include "tools/lib/ZizadozorRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> ZizadozorRecordWriter::Record(const ZizadozorRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    const std::vector<uint8_t> base = GameObjectRecordWriter::Record(record.game, record.engine);
    data.insert(data.end(), base.begin(), base.end());
    if (record.version == 0) {
        for (const ZizadozorTurretRecord& turret : record.turrets) {
            TriggerRecordWriter::Float(data, turret.health);
            TriggerRecordWriter::Float(data, turret.yaw);
            data.push_back(turret.sweepFire);
            // Three zeros after two floats and a byte: 4 + 4 + 1 + 3 = 12 bytes a turret, 24 for
            // both.
            data.insert(data.end(), 3, 0);
        }
    }
    return data;
}

}  // namespace tools
