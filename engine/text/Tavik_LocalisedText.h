// The localised string table and its pages, in the current language.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_LocalisedText {
public:
    static void Shutdown();
    static void ResetPages(int32_t group);
    static const char16_t* GetString(int32_t id);
};
