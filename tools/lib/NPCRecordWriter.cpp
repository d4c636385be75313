/*
 * Builds a character's record by appending fields to a byte vector through TriggerRecordWriter's
 * helpers. Record writes its version, has Actor append the nested actor part, then adds the flags,
 * counts, weapon, ids and AI block. The order of the calls is the layout, so moving one shifts the
 * fields after it.
 */
#include "tools/lib/NPCRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

std::vector<uint8_t> NPCRecordWriter::WeaponRecord(uint32_t rounds, uint32_t version) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, version);
    TriggerRecordWriter::U32(data, rounds);
    return data;
}

void NPCRecordWriter::Actor(std::vector<uint8_t>& data, const ActorPart& part) {
    TriggerRecordWriter::U32(data, part.version);
    TriggerRecordWriter::U32(data, part.charType);
    TriggerRecordWriter::U32(data, part.skin);
    TriggerRecordWriter::U32(data, part.texture);
    TriggerRecordWriter::Float(data, part.respawnHealth);
    TriggerRecordWriter::U32(data, part.salvage);
    TriggerRecordWriter::U32(data, part.flags);
    TriggerRecordWriter::U32(data, 0);  // the engine actor's word
    const std::vector<uint8_t> physical = GameObjectRecordWriter::Record(part.game, part.engine);
    data.insert(data.end(), physical.begin(), physical.end());
}

std::vector<uint8_t> NPCRecordWriter::Record(const NPCRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.version);
    Actor(data, record.actor);
    TriggerRecordWriter::U32(data, record.templateHash);
    // The bit and the three floats further down come from the same optional, so the flag word
    // announces the vector exactly when it is written, provided the caller leaves bit 27 of flags
    // clear.
    TriggerRecordWriter::U32(data, record.flags | (record.fallDirection ? (1u << 27) : 0u));
    // Each count is cut to one byte while the loops below write the whole lists: 256 ids would
    // store 0 and still write 256 words.
    TriggerRecordWriter::U8(data,
                            static_cast<uint8_t>(TriggerRecordWriter::CountField(record.staticCountField,
                                                                                 record.staticIds.size())));
    TriggerRecordWriter::U8(data, static_cast<uint8_t>(TriggerRecordWriter::CountField(
                                      record.aiTriggeredCountField, record.aiTriggeredIds.size())));
    TriggerRecordWriter::U16(data, 0);
    if (record.fallDirection) {
        TriggerRecordWriter::Floats(data, *record.fallDirection);
    }
    TriggerRecordWriter::U32(data, record.weaponType);
    // A non-zero type with an empty weaponRecord stores the type word alone.
    if (record.weaponType != 0) {
        data.insert(data.end(), record.weaponRecord.begin(), record.weaponRecord.end());
    }
    for (uint32_t id : record.staticIds) {
        TriggerRecordWriter::U32(data, id);
    }
    for (uint32_t id : record.aiTriggeredIds) {
        TriggerRecordWriter::U32(data, id);
    }
    data.insert(data.end(), record.aiBlock.begin(), record.aiBlock.end());
    return data;
}

}  // namespace tools
