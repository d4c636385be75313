#include "tools/lib/DemoLevelWriter.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "tools/lib/ChunkWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/ResourceFileWriter.h"

namespace tools {

namespace {

// Level entity types and GUIDs of the demo level.
constexpr uint16_t kStartPointType = 41;
constexpr uint32_t kStartPointGuid = 5000;
constexpr uint32_t kFileInfoBufferSize = 4096;

// The level's entities: one start point at the origin, facing along the identity orientation.
void AddLevelEntities(ChunkWriter& chunks) {
    ChunkWriter startPoint;
    for (int component = 0; component < 3; ++component) {
        startPoint.Float(0.0f);  // position
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            startPoint.Float(row == column ? 1.0f : 0.0f);  // orientation, row by row
        }
    }
    EntityFileWriter::Entity(chunks, {.guid = kStartPointGuid, .type = kStartPointType, .data = startPoint.Data()});
}

}  // namespace

std::vector<uint8_t> DemoLevelChunks() {
    ChunkWriter chunks;
    chunks.Begin("FNFO").U32(kFileInfoBufferSize).End();
    AddLevelEntities(chunks);
    chunks.Terminator();
    return chunks.Data();
}

std::vector<uint8_t> DemoLevelEntityChunks() {
    ChunkWriter chunks;
    AddLevelEntities(chunks);
    chunks.Terminator();
    return chunks.Data();
}

bool WriteDemoLevel(const std::string& discFolder) {
    try {
        std::filesystem::create_directories(std::filesystem::path(discFolder) / "envs");
        ResourceFileWriter::WriteHostFile(
            (std::filesystem::path(discFolder) / "envs" / "level_01.wii").string(),
            ResourceFileWriter::Store(DemoLevelChunks(), ResourceFileWriter::Storage::Plain));
        ResourceFileWriter::WriteHostFile(
            (std::filesystem::path(discFolder) / "envs" / "level_01.entBE").string(),
            ResourceFileWriter::Store(DemoLevelEntityChunks(), ResourceFileWriter::Storage::Plain));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace tools
