// The music player: streamed music tracks under "sounds\music\". Not built yet; the sound system
// starts, updates and stops it in its place.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Music_System {
public:
    static void Initialise();
    static void Shutdown();
    static void Update();
    // Stops and releases the second music track to free a streaming channel; true when it released one.
    static bool StopSecondary();
};
