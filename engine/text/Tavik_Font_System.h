// Bitmap fonts: glyph pages, kerning, and printing text as overlay quads.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Font_System {
public:
    static void Initialise();
    static void Shutdown();
    static bool Print(float x, float y, uint32_t colour, uint32_t format, const char16_t* text, ...);
    static bool s_bUsePlatformYScaleFactor;
};
