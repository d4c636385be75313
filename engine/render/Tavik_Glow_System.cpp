/*
 * Holds the glow's tint and level and runs the platform pass with them when the level is high
 * enough to show. The setters only store values, which the next Render hands on together as one
 * array.
 */
#include "engine/render/Tavik_Glow_System.h"

#include "engine/core/Tavik_Round.h"

float Tavik_Glow_System::s_afColorParams[4] = {0.5f, 0.5f, 0.5f, 0.605f};
float Tavik_Glow_System::s_afCameraLevel[NUM_CAMERAS] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace {

// Snaps to a whole 255th: 0.5 becomes 127.5, rounds to 128 and returns as about 0.502.
float Quantise(float fValue) { return static_cast<float>(Tavik_RoundHalfAwayFromZero(fValue * 255.0f)) / 255.0f; }

}  // namespace

void Tavik_Glow_System::Initialise() { Platform_Initialise(); }
void Tavik_Glow_System::Shutdown() { Platform_Shutdown(); }

void Tavik_Glow_System::Reset() {
    for (float& fLevel : s_afCameraLevel) {
        fLevel = 1.0f;
    }
}

void Tavik_Glow_System::Render() {
    // A level this faint would change no pixel; the pass costs four frame copies.
    if (!(s_afColorParams[3] >= kMinimumGlowLevel)) {
        // The negated test brings a NaN level here too.
        return;
    }
    Platform_Render(s_afColorParams);
}

void Tavik_Glow_System::SetGlowTint(const Tavik_RGBA& xTint) {
    s_afColorParams[0] = Quantise(xTint.r);
    s_afColorParams[1] = Quantise(xTint.g);
    s_afColorParams[2] = Quantise(xTint.b);
}

void Tavik_Glow_System::SetGlowLevel(float fLevel) { s_afColorParams[3] = fLevel; }
