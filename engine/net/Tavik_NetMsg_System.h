// Descriptors of replicated update messages.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_NetMsg_System {
public:
    static void Reset();
    static void AllowLODUpdates(bool allow);
    static uint16_t s_usEntityClassificationPlayer;
};
