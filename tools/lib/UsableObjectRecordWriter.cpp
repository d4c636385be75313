#include "tools/lib/UsableObjectRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

void UsableObjectRecordWriter::Usable(std::vector<uint8_t>& data, const UsablePart& part) {
    TriggerRecordWriter::Floats(data, part.box);
    TriggerRecordWriter::Floats(data, part.orientation);
    TriggerRecordWriter::Floats(data, part.usePosition);
    TriggerRecordWriter::Floats(data, part.volumeCentre);
    TriggerRecordWriter::Float(data, part.useYaw);
    TriggerRecordWriter::U32(data, part.useAnim);
    TriggerRecordWriter::U32(data, part.switchOffAnim);
    TriggerRecordWriter::U32(data, part.refusedAnim);
    TriggerRecordWriter::U32(data, part.flags);
    const uint32_t count =
        part.setCountField >= 0 ? static_cast<uint32_t>(part.setCountField) : static_cast<uint32_t>(part.messageSets.size());
    TriggerRecordWriter::U32(data, count);
    for (uint16_t set : part.messageSets) {
        TriggerRecordWriter::U16(data, set);
    }
}

}  // namespace tools
