// The game's client message handler.
// Not built yet: a shell with its real name.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Message;

class KX_Client {
public:
    static bool MessageHandler(Tavik_Message* message);
};
