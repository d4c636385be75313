/*
 * Appends light parts field by field to the caller's vector, so the order of the calls is the
 * layout of the record. Both methods write the version word first and let it decide which fields
 * follow; a version outside the handled range ends the part there. Existing bytes are kept, so
 * successive calls build one record.
 */
#include "tools/lib/LightRecordWriter.h"

#include "tools/lib/TriggerRecordWriter.h"

namespace tools {

namespace {

using Writer = TriggerRecordWriter;

}  // namespace

void LightRecordWriter::DestructibleLight(std::vector<uint8_t>& data, const DestructibleLightPart& part) {
    Writer::U32(data, part.version);
    if (part.version > 5) {
        return;
    }
    Writer::Floats(data, part.colour);
    Writer::Float(data, part.range);
    if (part.version >= 2) {
        Writer::Float(data, part.brightness);
    }
    if (part.version >= 3) {
        Writer::Floats(data, part.photonBox);
    }
    if (part.version >= 4) {
        Writer::Float(data, part.coronaSize);
        Writer::U32(data, part.coronaTextureHash);
    }
    // The flags stay last in every version that has them: version 1 is version, colour, range,
    // flags (24 bytes), and later fields go in before them.
    if (part.version >= 1) {
        Writer::U32(data, part.lightFlags);
    }
}

void LightRecordWriter::AdvancedLight(std::vector<uint8_t>& data, const AdvancedLightPart& part) {
    Writer::U32(data, part.version);
    if (part.version < 2 || part.version > 4) {
        return;
    }
    Writer::Floats(data, std::array<float, 4>{part.offTimeMin, part.offTimeMax, part.onTimeMin, part.onTimeMax});
    Writer::Floats(data, part.firstColour);
    Writer::Floats(data, part.secondColour);
    Writer::Floats(data, part.colourFadeToFirst);
    Writer::Floats(data, part.colourFadeToSecond);
    Writer::Floats(data, part.colourHoldAtSecond);
    Writer::Floats(data, part.colourHoldAtFirst);
    Writer::Float(data, part.firstRange);
    Writer::Float(data, part.secondRange);
    // Unlike the colour times above, the fade to the second comes first here.
    Writer::Floats(data, part.rangeFadeToSecond);
    Writer::Floats(data, part.rangeFadeToFirst);
    Writer::Floats(data, part.rangeHoldAtFirst);
    Writer::Floats(data, part.rangeHoldAtSecond);
    Writer::U32(data, part.advancedFlags);
    Writer::U32(data, part.parentGuid);
    Writer::Floats(data, part.offset);
    if (part.version >= 4) {
        Writer::U32(data, part.parentMarkerHash);
    }
}

}  // namespace tools
