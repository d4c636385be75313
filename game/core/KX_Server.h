// The game's server message handler.
// Not built yet: a shell with its real name.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;

class KX_Server {
public:
    static bool MessageHandler(Tavik_Message* message);
};
