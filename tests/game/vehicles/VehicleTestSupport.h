// Shared pieces of the vehicle tests: tracks loaded through the level's chunk reader, and a world with
// the server player's message record.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/vehicles/KX_Chunk_VehicleTrack.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "tests/game/player/ServerPlayerSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/VehicleRecordWriter.h"

namespace vehicle_test {

// Straight sections along +z at height y (y points down), one point per z value.
inline tools::VehicleTrack StraightTrack(const char* name, const std::vector<float>& zs, float y = 0.0f) {
    tools::VehicleTrack track{.name = name};
    for (float z : zs) {
        track.points.push_back({.position = {0.0f, y, z}, .flags = 0x1});
    }
    return track;
}

// Loads one track through the game's chunk reader, as a level does.
inline KX_Vehicle_Track* LoadTrack(const tools::VehicleTrack& description) {
    tools::ChunkWriter writer;
    tools::VehicleRecordWriter::Track(writer, description);
    Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Data().size()));
    Tavik_Chunk_Header header;
    EXPECT_TRUE(stream.ReadChunk_GetNextID(header));
    EXPECT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));
    KX_Chunk_VehicleTrack reader(header);
    EXPECT_TRUE(reader.Process(stream)) << description.name;
    return KX_Vehicle_Track::FindTrack(Tavik_GetHashID(description.name.c_str()));
}

}  // namespace vehicle_test
