// The multiplayer lobby's menu page.
// Not built yet: a shell with its real name, so the game flow can leave its flags.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_LobbyMenu {
public:
    static uint32_t s_xFlags;
};
