/*
 * Assembles a submarine record in one byte vector, copying in the finished base record between the
 * version word and the submarine's own fields.
 */
#include "tools/lib/SubmarineRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> SubmarineRecordWriter::Record(const SubmarineRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    const std::vector<uint8_t> base = GameObjectRecordWriter::Record(record.game, record.engine);
    data.insert(data.end(), base.begin(), base.end());
    // With version 1, for example, the timer, interval and flags are ignored.
    if (record.version == 0) {
        TriggerRecordWriter::Float(data, record.fireTimer);
        TriggerRecordWriter::Float(data, record.fireInterval);
        TriggerRecordWriter::U32(data, record.flags);
    }
    return data;
}

}  // namespace tools
