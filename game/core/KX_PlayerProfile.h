// A player's profile: settings, key configuration and progress.
// Not built yet: a shell with its real name.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_PlayerProfile {
public:
    KX_PlayerProfile(uint32_t slot, bool loaded);
    void RestoreSettings(uint32_t slot, bool applyGlobalSettings);

    uint32_t m_uSlot;
};
