// Writes the chunks of a level entity file from readable descriptions: entity records (ENTI), the
// editing tools' data beside them (ENTT) and static-message sets (SMSG) in any of their versions.
//
//     tools::ChunkWriter chunks;
//     tools::EntityFileWriter::Entity(chunks, {.guid = 5000, .type = 1, .data = {0, 0, 0, 1}});
//     tools::EntityFileWriter::StaticMessages(chunks, {.set = 0, .blocks = {{{.id = 3, .destination = 5000}}}});
//     chunks.Terminator();
//
// Store the chunks as a file with ResourceFileWriter::Store.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct EntityRecord {
    uint32_t guid = 999;
    uint16_t type = 0;
    uint32_t flags = 0;    // 0x1: no server half, 0x2: no client half
    uint32_t version = 0;
    std::vector<uint8_t> data;  // the creation data, as the entity's class reads it
};

struct StaticMessageRecord {
    uint16_t id = 0;
    uint32_t destination = 0;
    float delay = 0.0f;          // written from version 3
    float probability = 1.0f;    // written from version 5
    std::vector<uint8_t> data = {};  // written from version 1, padded to a multiple of 4
    // Overrides the data size field (for records whose field disagrees with their data); -1: the data's.
    int32_t dataSizeField = -1;
};

struct StaticMessageChunk {
    uint16_t version = 5;
    bool paddedCounts = false;   // the version word's high half is set: the count table is padded
    bool extraBytes = false;     // flag bit 0: records of version 4 and above carry 4 extra bytes
    uint32_t set = 0;            // written from version 2
    std::vector<std::vector<StaticMessageRecord>> blocks;
    // Overrides the block count of the header (for malformed fixtures); -1: the blocks'.
    int32_t blockCountField = -1;
};

class EntityFileWriter {
public:
    static constexpr uint32_t kEntityHeaderSize = 24;

    // One ENTI chunk: GUID, type and the creation data.
    static void Entity(ChunkWriter& chunks, const EntityRecord& record);
    // The record as it stands alone in memory (header included), as a quick save holds it.
    static std::vector<uint8_t> EntityBytes(const EntityRecord& record);
    // One ENTT chunk (32-byte header) around the given bytes.
    static void ToolsData(ChunkWriter& chunks, const std::vector<uint8_t>& body);
    // One SMSG chunk.
    static void StaticMessages(ChunkWriter& chunks, const StaticMessageChunk& chunk);
};

}  // namespace tools
