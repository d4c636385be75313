// Sound occlusion by the level's geometry.
// Not built yet: a shell with its real name, so the loading step can switch it off around its sound update.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Phonon_System {
public:
    static bool s_bDisablePhonons;
};
