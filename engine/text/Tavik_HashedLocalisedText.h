// Localised texts found by the hash of their name.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_HashedLocalisedText {
public:
    static void Initialise();
    static void Shutdown();
};
