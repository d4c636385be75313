/*
 * Appends the usable part to a buffer the caller has already started, so it writes no version
 * word. The order of the calls is the record's layout.
 */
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
    // The fixed arrays before this carry no count; this word covers the message sets alone, and an
    // override changes neither their number nor their values.
    TriggerRecordWriter::U32(data, TriggerRecordWriter::CountField(part.setCountField, part.messageSets.size()));
    for (uint16_t set : part.messageSets) {
        TriggerRecordWriter::U16(data, set);
    }
}

}  // namespace tools
