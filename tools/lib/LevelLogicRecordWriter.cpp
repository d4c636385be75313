/*
 * Flattens start-point, damage-volume and spawner descriptions into byte vectors, field by field
 * in stored order. Version words go out ahead of the fields they govern, and the same value then
 * decides which of those fields follow. Start points and damage volumes nest an engine part, with
 * its own version word, inside a game part. Variable-length lists come after their counts.
 */
#include "tools/lib/LevelLogicRecordWriter.h"

#include "tools/lib/GameObjectRecordWriter.h"

namespace tools {

std::vector<uint8_t> LevelLogicRecordWriter::StartPoint(const StartPointRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.gameVersion);
    if (record.gameVersion > 1) {
        return data;
    }
    TriggerRecordWriter::U32(data, record.engineVersion);
    if (record.engineVersion > 0) {
        TriggerRecordWriter::EventTable(data, record.events);
    }
    // Engine version 1 is the one value that writes both the event table and the placement: 0
    // skips the table, 2 skips the placement. The game fields below follow in each case.
    if (record.engineVersion <= 1) {
        TriggerRecordWriter::Floats(data, record.position);
        TriggerRecordWriter::Floats(data, record.orientation);
        TriggerRecordWriter::U32(data, record.engineFlags);
    }
    if (record.gameVersion == 1) {
        TriggerRecordWriter::Floats(data, record.secondPoint);
    }
    TriggerRecordWriter::U32(data, record.gameFlags);
    return data;
}

std::vector<uint8_t> LevelLogicRecordWriter::DamageVolume(const DamageVolumeRecord& record) {
    std::vector<uint8_t> data;
    TriggerRecordWriter::U32(data, record.gameVersion);
    if (record.gameVersion == 3 || record.gameVersion == 1) {
        TriggerRecordWriter::U32(data, record.freezeWord);
    }
    TriggerRecordWriter::U32(data, record.engineVersion);
    if (record.engineVersion >= 4) {
        TriggerRecordWriter::EventTable(data, record.events);
    }
    TriggerRecordWriter::Floats(data, record.box);
    TriggerRecordWriter::Float(data, record.damage);
    TriggerRecordWriter::U32(data, record.flags);
    TriggerRecordWriter::U32(data, record.targets);
    TriggerRecordWriter::U32(data, record.effects);
    return data;
}

std::vector<uint8_t> LevelLogicRecordWriter::Spawner(const SpawnerRecord& record) {
    std::vector<uint8_t> data;
    // The prefix goes in before the version word, so it stays in the output even when the version
    // check below ends the record early.
    if (record.oldObject.has_value()) {
        const std::vector<uint8_t> object = GameObjectRecordWriter::Record({}, *record.oldObject);
        data.insert(data.end(), object.begin(), object.end());
    }
    TriggerRecordWriter::U32(data, record.version);
    if (record.version != 10005) {
        return data;
    }
    TriggerRecordWriter::Floats(data, record.orientation);
    TriggerRecordWriter::Floats(data, record.position);
    for (const uint32_t word : record.guidWords) {
        TriggerRecordWriter::U32(data, word);
    }
    TriggerRecordWriter::U32(data, TriggerRecordWriter::CountField(record.npcCountField, record.npcs.size()));
    TriggerRecordWriter::U32(data, record.minimumPlayers);
    // A name of 32 or more characters fills the field and leaves no terminating NUL.
    for (size_t index = 0; index < 32; ++index) {
        TriggerRecordWriter::U8(data, index < record.templateName.size() ? static_cast<uint8_t>(record.templateName[index]) : 0);
    }
    // An overridden count changes this word alone; the lists below are still written in full, in
    // the order of their counts.
    TriggerRecordWriter::U32(data, TriggerRecordWriter::CountField(record.shortWordCountField, record.shortWords.size()));
    TriggerRecordWriter::U32(data, TriggerRecordWriter::CountField(record.shortListCountField, record.shortList.size()));
    Words(data, record.npcs);
    Words(data, record.shortWords);
    Words(data, record.shortList);
    return data;
}

void LevelLogicRecordWriter::Words(std::vector<uint8_t>& data, const std::vector<uint32_t>& words) {
    for (const uint32_t word : words) {
        TriggerRecordWriter::U32(data, word);
    }
}

}  // namespace tools
