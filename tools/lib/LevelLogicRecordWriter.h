// Writes the level records of the game's level logic from readable descriptions: start points, damage
// volumes, NPC spawners (with the old physical-object prefix when asked), and the game parts that the
// volume, checkpoint, player-count, teleport, explosion and time triggers add behind the engine records
// that TriggerRecordWriter and VolumeTimeTriggerWriter write:
//
//     const std::vector<uint8_t> data = tools::LevelLogicRecordWriter::StartPoint({.position = {0, 0, 5}});
//     tools::EntityFileWriter::Entity(chunks, {.guid = 5000, .type = 41, .data = data});
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/PhysicalObjectRecordWriter.h"
#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

struct StartPointRecord {
    uint32_t gameVersion = 1;    // 1: second point and flags; 0: flags only; others: the version word alone
    uint32_t engineVersion = 1;  // 0: no event table; above 1: the event table alone
    std::vector<EventEntry> events = {};
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<float, 9> orientation = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};  // row by row
    uint32_t engineFlags = 0x80000000u;  // bit 31 enabled
    std::array<float, 3> secondPoint = {-4.0f, 0.0f, 0.0f};
    uint32_t gameFlags = 0;  // bit 31 crouched
};

struct DamageVolumeRecord {
    uint32_t gameVersion = 3;  // 3: the freeze word; 1: a word that is skipped; others: nothing
    uint32_t freezeWord = 0;
    uint32_t engineVersion = 4;  // 4 and above: the event table
    std::vector<EventEntry> events = {};
    std::array<float, 6> box = {0, 0, 0, 0, 0, 0};  // min x, max x, min y, max y, min z, max z
    float damage = 0.0f;
    uint32_t flags = 0;  // bit 31 kill outright, bit 30 enabled, bit 29 special damage
    uint32_t targets = 0;  // bit 0 players, bit 1 NPCs
    uint32_t effects = 0;  // bit 0 burn players, bit 1 burn NPCs, bit 3 deactivate NPCs
};

struct SpawnerRecord {
    // A whole game physical-object record (its game part, then this engine part) before the version
    // word, as old data holds it.
    std::optional<PhysicalObjectPart> oldObject = {};
    uint32_t version = 10005;
    std::array<float, 9> orientation = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<uint32_t, 3> guidWords = {999, 999, 999};
    std::vector<uint32_t> npcs = {};
    uint32_t minimumPlayers = 0;
    std::string templateName = {};  // written NUL-padded to 32 bytes (longer names cut at 32)
    std::vector<uint32_t> shortWords = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::vector<uint32_t> shortList = {};
    // Override the three count fields (for malformed fixtures); -1: the vectors'.
    int64_t npcCountField = -1;
    int64_t shortWordCountField = -1;
    int64_t shortListCountField = -1;
};

class LevelLogicRecordWriter {
public:
    static std::vector<uint8_t> StartPoint(const StartPointRecord& record);
    static std::vector<uint8_t> DamageVolume(const DamageVolumeRecord& record);
    static std::vector<uint8_t> Spawner(const SpawnerRecord& record);
    // Words appended behind an engine record: the game parts of the triggers are version and value words.
    static void Words(std::vector<uint8_t>& data, const std::vector<uint32_t>& words);
};

}  // namespace tools
