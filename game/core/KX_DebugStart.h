// Starts a story game at once on a level named at boot, through the debug level select's own path, so
// that a run can play a level before the front end's menus exist.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_DebugStart {
public:
    // Called once per main-loop pass by the game's console half: on the first pass with a level named at
    // boot, forces that level and raises the menus' start flag. With a play length given at boot, it then
    // counts the passes of play, ends the game when they are done and, back at the front end, asks the
    // menus to quit, so the run ends through the program's own shutdown.
    static void Platform_Update();
    // Forgets that the start has happened (for a new run in the same process).
    static void Reset();
};
