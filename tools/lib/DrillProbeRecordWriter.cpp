/*
 * Serialises one drill probe into a fresh byte vector: version word, then the shared object parts,
 * then the probe's own fields, with no marker between them.
 */
#include "tools/lib/DrillProbeRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> DrillProbeRecordWriter::Record(const DrillProbeRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    const std::vector<uint8_t> base = GameObjectRecordWriter::Record(record.game, record.engine);
    data.insert(data.end(), base.begin(), base.end());
    if (record.version > 1) {
        return data;
    }
    // The probe's own part takes 28 bytes in version 0 and 32 in version 1, which adds the four
    // deployed bytes.
    TriggerRecordWriter::Float(data, record.timer);
    TriggerRecordWriter::U32(data, record.state);
    for (const uint32_t passenger : record.passengers) {
        TriggerRecordWriter::U32(data, passenger);
    }
    TriggerRecordWriter::U32(data, record.flags);
    if (record.version >= 1) {
        for (const uint8_t deployed : record.deployed) {
            TriggerRecordWriter::U8(data, deployed);
        }
    }
    return data;
}

}  // namespace tools
