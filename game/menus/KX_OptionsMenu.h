// The options pages.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_OptionsMenu {
public:
    static void ChangeLanguage(int32_t language);
    static void LoadOtherLanguageFiles();
};
