#include "tools/lib/LightRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

namespace {

using Writer = TriggerRecordWriter;

void Floats(std::vector<uint8_t>& data, const float* values, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        Writer::Float(data, values[index]);
    }
}

template <size_t Count>
void Floats(std::vector<uint8_t>& data, const std::array<float, Count>& values) {
    Floats(data, values.data(), Count);
}

}  // namespace

void LightRecordWriter::DestructibleLight(std::vector<uint8_t>& data, const DestructibleLightPart& part) {
    Writer::U32(data, part.version);
    if (part.version > 5) {
        return;
    }
    Floats(data, part.colour);
    Writer::Float(data, part.range);
    if (part.version >= 2) {
        Writer::Float(data, part.brightness);
    }
    if (part.version >= 3) {
        Floats(data, part.photonBox);
    }
    if (part.version >= 4) {
        Writer::Float(data, part.coronaSize);
        Writer::U32(data, part.coronaTextureHash);
    }
    if (part.version >= 1) {
        Writer::U32(data, part.lightFlags);
    }
}

void LightRecordWriter::AdvancedLight(std::vector<uint8_t>& data, const AdvancedLightPart& part) {
    Writer::U32(data, part.version);
    if (part.version < 2 || part.version > 4) {
        return;
    }
    const float times[] = {part.offTimeMin, part.offTimeMax, part.onTimeMin, part.onTimeMax};
    Floats(data, times, 4);
    Floats(data, part.firstColour);
    Floats(data, part.secondColour);
    Floats(data, part.colourFadeToFirst);
    Floats(data, part.colourFadeToSecond);
    Floats(data, part.colourHoldAtSecond);
    Floats(data, part.colourHoldAtFirst);
    Writer::Float(data, part.firstRange);
    Writer::Float(data, part.secondRange);
    Floats(data, part.rangeFadeToSecond);
    Floats(data, part.rangeFadeToFirst);
    Floats(data, part.rangeHoldAtFirst);
    Floats(data, part.rangeHoldAtSecond);
    Writer::U32(data, part.advancedFlags);
    Writer::U32(data, part.parentGuid);
    Floats(data, part.offset);
    if (part.version >= 4) {
        Writer::U32(data, part.parentMarkerHash);
    }
}

}  // namespace tools
