// The console half of the button glyphs: which glyph stands for a Wii Remote or Nunchuk control, and
// the localised verbs of the control phrases.
#include "engine/input/Tavik_UserInput.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_SpecialCharSystem.h"

namespace {

constexpr char16_t kNunchukStickGlyph = 0xE80D;

// The glyph of each key within a controller's block of 16 key ids; 0 for keys without one.
constexpr char16_t kControllerKeyGlyphs[TAVIK_CONTROLLER_KEY_COUNT] = {
    0xE801,  // A
    0xE804,  // B
    0xE803,  // C
    0xE802,  // Z
    0xE805,  // pad up
    0xE807,  // pad down
    0xE808,  // pad left
    0xE806,  // pad right
    0xE80B,  // plus
    0xE80E,  // minus
    0xE80A,  // the 1 button
    0xE809,  // the 2 button
    0, 0, 0, 0,
};

constexpr uint32_t kNumControllers = 4;

char16_t GlyphForKey(uint32_t key, bool isAxis) {
    if (isAxis) {
        // The Nunchuk stick's two axes of each of the four controllers.
        for (uint32_t controller = 0; controller < kNumControllers; ++controller) {
            if (key == 3 + 4 * controller || key == 4 + 4 * controller) {
                return kNunchukStickGlyph;
            }
        }
        return 0;
    }
    const uint32_t first = TAVIK_KEYID_CONTROLLER_BASE;
    const uint32_t last = first + kNumControllers * TAVIK_CONTROLLER_KEY_COUNT;
    if (key < first || key >= last) {
        return 0;
    }
    return kControllerKeyGlyphs[(key - first) % TAVIK_CONTROLLER_KEY_COUNT];
}

}  // namespace

void KX_SpecialCharSystem::Platform_GetTextForKey(char16_t* out, int32_t capacity, uint32_t key, bool isAxis,
                                                  bool /*unused*/) {
    if (out == nullptr || capacity <= 0) {
        return;
    }
    const char16_t glyph = GlyphForKey(key, isAxis);
    int32_t written = 0;
    if (glyph != 0 && capacity > 1) {
        out[written++] = glyph;
    }
    out[written] = 0;
}

const char16_t* KX_SpecialCharSystem::Platform_GetVerbForKey(uint32_t /*key*/, bool isAxis, bool alternative) {
    if (isAxis) {
        return Tavik_LocalisedText::GetString(kAxisVerbString);
    }
    return Tavik_LocalisedText::GetString(alternative ? kAlternativeVerbString : kVerbString);
}
