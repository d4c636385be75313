// Music zones as a level's music chunk carries them after its tracks (the chunk-stream form), and the
// flat buffer form, from readable descriptions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct MusicZoneVolume {
    std::array<float, 6> box = {-1, 1, -1, 1, -1, 1};  // min x, max x, min y, max y, min z, max z
    std::array<float, 4> orientation = {0, 0, 0, 1};  // x, y, z, w
};

struct MusicZoneLevel {
    int32_t threshold = 0;
    float holdTime = 0.0f;
    uint32_t actions = 0;
    uint32_t trackId = 0;
};

struct MusicZoneRecord {
    int32_t version = 1;
    uint32_t id = 0;
    uint32_t flags = 0;
    std::vector<MusicZoneVolume> volumes{};
    std::string name = "zone";
    uint32_t activeFlags = 1;
    std::array<MusicZoneLevel, 2> levels{};
    int32_t claimedVolumes = -1;  // -1: the number of volumes
};

class MusicZoneWriter {
public:
    // The controller's version and count, each zone, then the meta-music controller's extra word.
    static std::vector<uint8_t> Section(const std::vector<MusicZoneRecord>& zones, int32_t claimedZones = -1);
    // The buffer form: a skipped word, the count, each zone's part (its levels are not stored).
    static std::vector<uint8_t> Buffer(const std::vector<MusicZoneRecord>& zones);
};

}  // namespace tools
