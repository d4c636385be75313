/*
 * Keeps copies of draw calls in a fixed array while recording is on; once it is full the first
 * records stay and later ones are only counted.
 */
#include "engine/platform/Tavik_GX_RecordedDraws.h"

bool Tavik_GX_RecordedDraws::s_bEnabled = false;
uint32_t Tavik_GX_RecordedDraws::s_uCount = 0;
uint32_t Tavik_GX_RecordedDraws::s_uDropped = 0;
Tavik_GX_RecordedDraw Tavik_GX_RecordedDraws::s_axDraws[kCapacity];

void Tavik_GX_RecordedDraws::Enable(bool enable) { s_bEnabled = enable; }

void Tavik_GX_RecordedDraws::Clear() {
    // Old entries stay in the array, but Get checks against the count and no longer returns them.
    s_uCount = 0;
    s_uDropped = 0;
}

void Tavik_GX_RecordedDraws::Record(const Tavik_GX_RecordedDraw& draw) {
    if (!s_bEnabled) {
        return;
    }
    if (s_uCount >= kCapacity) {
        ++s_uDropped;
        return;
    }
    s_axDraws[s_uCount++] = draw;
}

const Tavik_GX_RecordedDraw& Tavik_GX_RecordedDraws::Get(uint32_t index) {
    static const Tavik_GX_RecordedDraw kNone;
    return index < s_uCount ? s_axDraws[index] : kNone;
}
