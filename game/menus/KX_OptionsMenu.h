// The options pages. Built so far: choosing the game language, which loads its language file; the
// pages themselves come with the game menus.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_OptionsMenu {
public:
    // Sets the game language (the engine's text language numbering) and loads its language file.
    static void ChangeLanguage(int32_t language);
    static void LoadOtherLanguageFiles();
    static const char* GetLanguageFileName(int32_t language);

    static int32_t s_eLanguage;
};
