// The module handler: which level modules are linked in around each player.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Module_Handler {
public:
    static void Project_UpdateLinkedInListForPlayers();
};
