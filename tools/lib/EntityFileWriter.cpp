/*
 * Turns descriptions into ENTI, ENTT and SMSG chunks on a ChunkWriter; each chunk is opened,
 * filled and closed within one method. Callers can therefore string several together on one
 * writer, while EntityBytes uses a writer of its own to get a record alone.
 */
#include "tools/lib/EntityFileWriter.h"

#include <stdexcept>

namespace tools {

void EntityFileWriter::Entity(ChunkWriter& chunks, const EntityRecord& record) {
    // The type fills the upper half of its header word: 0x8035 becomes 0x80350000.
    chunks.Begin("ENTI", record.version, record.flags, {record.guid, static_cast<uint32_t>(record.type) << 16});
    chunks.Bytes(record.data);
    chunks.End();
}

std::vector<uint8_t> EntityFileWriter::EntityBytes(const EntityRecord& record) {
    ChunkWriter chunks;
    Entity(chunks, record);
    return chunks.Data();
}

void EntityFileWriter::ToolsData(ChunkWriter& chunks, const std::vector<uint8_t>& body) {
    chunks.Begin("ENTT", 0, 0, {0, 0, 0, 0});
    chunks.Bytes(body);
    chunks.End();
}

void EntityFileWriter::StaticMessages(ChunkWriter& chunks, const StaticMessageChunk& chunk) {
    const uint32_t version = chunk.version;
    // Version 5 with padded counts becomes 0x10005.
    const uint32_t versionWord = version | (chunk.paddedCounts ? 0x10000u : 0u);
    const uint32_t blockCount = chunk.blockCountField >= 0 ? static_cast<uint32_t>(chunk.blockCountField)
                                                           : static_cast<uint32_t>(chunk.blocks.size());
    chunks.Begin("SMSG", versionWord, chunk.extraBytes ? 1u : 0u, {blockCount});
    if (version >= 2) {
        chunks.U32(chunk.set);
    }
    for (const auto& block : chunk.blocks) {
        // Each block's count is stored in a single byte.
        if (block.size() > 255) {
            throw std::invalid_argument("a static-message block holds at most 255 messages");
        }
        chunks.U8(static_cast<uint8_t>(block.size()));
    }
    if (chunk.paddedCounts) {
        // Rounds the count table up to a multiple of 4: 3 blocks need 1 byte more, 4 need none.
        chunks.Padding((4 - chunk.blocks.size()) & 3);
    }
    for (const auto& block : chunk.blocks) {
        for (const StaticMessageRecord& message : block) {
            chunks.U16(message.id);
            // Version 0 carries no data: a zero half-word stands where later versions keep the
            // size.
            if (version == 0) {
                chunks.U16(0).U32(message.destination);
                continue;
            }
            const uint16_t sizeField = message.dataSizeField >= 0 ? static_cast<uint16_t>(message.dataSizeField)
                                                                  : static_cast<uint16_t>(message.data.size());
            chunks.U16(sizeField).U32(message.destination);
            if (version >= 3) {
                chunks.Float(message.delay);
            }
            if (version >= 5) {
                chunks.Float(message.probability);
            }
            if (chunk.extraBytes && version >= 4) {
                chunks.U32(0xDEADBEEFu);
            }
            chunks.Bytes(message.data);
            // Follows the real data, not dataSizeField, so an overridden size leaves the layout as
            // it was: 5 bytes get 3 of padding.
            chunks.Padding((4 - message.data.size()) & 3);
        }
    }
    chunks.End();
}

}  // namespace tools
