/*
 * Appends the boat's own four words (16 bytes), in fixed order, to the bytes the vehicle writer
 * returns, or hands those bytes back as they are when the boat's part is switched off.
 */
#include "tools/lib/PatrolBoatRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> PatrolBoatRecordWriter::Record(const PatrolBoatPart& part) {
    std::vector<uint8_t> data = VehicleRecordWriter::VehicleRecord(part.vehicle);
    if (!part.withBoatPart) {
        return data;
    }
    TriggerRecordWriter::U32(data, part.version);
    TriggerRecordWriter::Float(data, part.shellTimer);
    TriggerRecordWriter::Float(data, part.shellInterval);
    TriggerRecordWriter::U32(data, part.flags);
    return data;
}

}  // namespace tools
