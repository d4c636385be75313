/*
 * Builds each record as a byte vector, field by field through TriggerRecordWriter, with the static
 * object's bytes taken whole from StaticObjectRecordWriter. The order of the calls is the layout,
 * so moving one shifts the bytes after it. Only the marker point takes its version from the
 * caller; the other records write a fixed 0.
 */
#include "tools/lib/PeripheryPropWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

namespace {

using W = TriggerRecordWriter;

constexpr uint32_t kCarriedVersion = 0;

}  // namespace

std::vector<uint8_t> PeripheryPropWriter::CorpseRecord(const StaticObjectRecord& record) {
    std::vector<uint8_t> data = StaticObjectRecordWriter::Record(record);
    W::U32(data, kCarriedVersion);
    return data;
}

std::vector<uint8_t> PeripheryPropWriter::ShieldRecord(const StaticObjectRecord& record) {
    std::vector<uint8_t> data;
    W::U32(data, kCarriedVersion);
    const std::vector<uint8_t> statics = StaticObjectRecordWriter::Record(record);
    data.insert(data.end(), statics.begin(), statics.end());
    return data;
}

std::vector<uint8_t> PeripheryPropWriter::JigsawRecord(const StaticObjectRecord& record, const JigsawPart& jigsaw) {
    std::vector<uint8_t> data = StaticObjectRecordWriter::Record(record);
    W::U32(data, kCarriedVersion);
    W::Float(data, jigsaw.value);
    // A count field of 0 or more replaces the real count without touching the list: 5 with three
    // healths writes 5 and then three floats, while -1 writes 3.
    W::U32(data, jigsaw.pieceCountField >= 0 ? static_cast<uint32_t>(jigsaw.pieceCountField)
                                             : static_cast<uint32_t>(jigsaw.pieceHealths.size()));
    for (float health : jigsaw.pieceHealths) {
        W::Float(data, health);
    }
    W::U32(data, jigsaw.fragmentSet);
    W::U32(data, jigsaw.breakEffect);
    return data;
}

std::vector<uint8_t> PeripheryPropWriter::FogVolume(const FogVolumeRecord& record) {
    std::vector<uint8_t> data;
    W::U32(data, kCarriedVersion);
    W::Floats(data, record.centre);
    W::Float(data, record.innerRadius);
    W::Float(data, record.outerRadius);
    W::Floats(data, record.colour);
    W::Float(data, record.nearPlane);
    W::Float(data, record.farPlane);
    W::Float(data, record.valueAtFar);
    W::Float(data, record.skyboxFactor);
    return data;
}

std::vector<uint8_t> PeripheryPropWriter::MarkerPoint(const MarkerPointRecord& record) {
    std::vector<uint8_t> data;
    W::U32(data, record.version);
    // A version outside 1 to 3 has no layout here, so the record ends after its 4-byte version
    // word.
    if (record.version < 1 || record.version > 3) {
        return data;
    }
    W::Floats(data, record.position);
    W::Floats(data, record.offset);
    W::U32(data, record.followed);
    W::Floats(data, record.colour);
    // Version 1 goes from the colour straight to the state word, 4 + 12 + 12 + 4 + 16 + 4 = 52
    // bytes; the objective fields, the counter and the separate flags are not written.
    if (record.version == 1) {
        W::U32(data, record.state);
        return data;
    }
    W::U32(data, record.objectiveNumber);
    W::U32(data, record.objectiveText);
    // The counter sits before the state, so version 3 is four bytes longer than version 2 and its
    // last two words start later.
    if (record.version == 3) {
        W::S32(data, record.counter);
    }
    W::U32(data, record.state);
    W::U32(data, record.flags);
    return data;
}

}  // namespace tools
