#include "engine/render/Tavik_Msg_TextureAnimation.h"

#include <cmath>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"

int16_t Tavik_Msg_TextureAnimation::EncodeSpeed(float speed) {
    const float scaled = std::round(speed * 100.0f);
    // A speed beyond the field must not wrap into a different one; no number at all stands still.
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled < -32768.0f) {
        return INT16_MIN;
    }
    if (scaled > 32767.0f) {
        return INT16_MAX;
    }
    return static_cast<int16_t>(scaled);
}

