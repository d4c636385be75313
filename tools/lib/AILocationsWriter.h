// Writes the level's AI-locations chunk ("ailc", version 0) from readable descriptions: coverpoints,
// each with the emerge points it owns, written as the level file keeps them (the emerge points of
// every coverpoint in coverpoint order, then the coverpoints).
//
//     tools::AILocationsWriter::Write(chunks, {.coverpoints = {{.position = {5, 0, 5}, .lowCover = true}}});
//
// Capacities, counts and the chunk version can be overridden for malformed fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

class ChunkWriter;

struct AICoverpointRecord {
    int32_t allegianceGroup = 6;
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> facing = {0.0f, 0.0f, 1.0f};
    float arc = 1.5707964f;
    // -1: the cosine of half the arc.
    float arcCosine = -1.0f;
    float range = 40.0f;
    std::vector<std::array<float, 3>> emergePoints = {};
    bool lowCover = false;
    // -1: the number of emerge points; any other value is written as it is (other negatives too).
    int32_t emergeCount = -1;
};

struct AILocations {
    uint32_t version = 0;
    std::vector<AICoverpointRecord> coverpoints = {};
    // -1: the stored count (no spare records).
    int64_t coverpointCapacity = -1;
    int64_t emergePointCapacity = -1;
    // -1: as many as written.
    int64_t coverpointCount = -1;
    int64_t emergePointCount = -1;
};

class AILocationsWriter {
public:
    static void Write(ChunkWriter& chunks, const AILocations& locations);
};

}  // namespace tools
