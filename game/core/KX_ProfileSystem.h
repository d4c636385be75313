// Storing player profiles in the console's flash memory. Not built yet: a shell with its real name.
// Until profiles are stored, loading and saving are off, so the front end starts with a default
// profile in slot 0.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_ProfileSystem {
public:
    static void Platform_SaveProfile(uint32_t player, bool afterGameSave);

    // When set, profiles are neither loaded nor saved.
    static bool s_bLoadSaveDisabled;
};
