// Writes the light parts of a level entity record from readable descriptions, in any version the
// lights read: the destructible light's part and the advanced light's part. A light's record holds
// the advanced part (advanced lights only), then the destructible part, then the physical object's:
//
//     std::vector<uint8_t> data;
//     tools::LightRecordWriter::AdvancedLight(data, {.parentGuid = 5000});
//     tools::LightRecordWriter::DestructibleLight(data, {.range = 12.0f, .lightFlags = 0x80000000u});
//     // ... then the physical object's part.
//
// A fixture cut short is the written bytes with their end dropped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct DestructibleLightPart {
    // 0 to 5 write what that version holds; any other writes the version word alone.
    uint32_t version = 5;
    std::array<float, 3> colour = {128.0f, 128.0f, 128.0f};  // written as given (versions 1 and 2 held 0 to 1)
    float range = 8.0f;
    float brightness = 1.0f;                   // from version 2
    std::array<float, 6> photonBox = {};       // from version 3: min x, max x, min y, max y, min z, max z
    float coronaSize = 0.5f;                   // from version 4
    uint32_t coronaTextureHash = 0;            // from version 4
    uint32_t lightFlags = 0;                   // from version 1: bits 31 to 28
};

struct AdvancedLightPart {
    // 2 to 4 write what that version holds (3 and 2 have no marker); any other the version word alone.
    uint32_t version = 4;
    float offTimeMin = -1.0f;
    float offTimeMax = -1.0f;
    float onTimeMin = -1.0f;
    float onTimeMax = -1.0f;
    std::array<float, 3> firstColour = {0.0f, 0.0f, 0.0f};
    std::array<float, 3> secondColour = {255.0f, 255.0f, 255.0f};
    std::array<float, 2> colourFadeToFirst = {1.0f, 1.0f};   // times a and b
    std::array<float, 2> colourFadeToSecond = {1.0f, 1.0f};
    std::array<float, 2> colourHoldAtSecond = {-1.0f, -1.0f};
    std::array<float, 2> colourHoldAtFirst = {-1.0f, -1.0f};
    float firstRange = 10.0f;
    float secondRange = 10.0f;
    std::array<float, 2> rangeFadeToSecond = {1.0f, 1.0f};
    std::array<float, 2> rangeFadeToFirst = {1.0f, 1.0f};
    std::array<float, 2> rangeHoldAtFirst = {-1.0f, -1.0f};
    std::array<float, 2> rangeHoldAtSecond = {-1.0f, -1.0f};
    // Bits 31 to 28: colour cycle repeats, range cycle repeats, follow orientation, active.
    uint32_t advancedFlags = 0xF0000000u;
    uint32_t parentGuid = 999;
    std::array<float, 3> offset = {0.0f, 0.0f, 0.0f};
    uint32_t parentMarkerHash = 0;  // from version 4
};

class LightRecordWriter {
public:
    static constexpr uint32_t kDestructibleLightPartBytes = 60;
    static constexpr uint32_t kAdvancedLightPartBytes = 140;

    static void DestructibleLight(std::vector<uint8_t>& data, const DestructibleLightPart& part);
    static void AdvancedLight(std::vector<uint8_t>& data, const AdvancedLightPart& part);
};

}  // namespace tools
