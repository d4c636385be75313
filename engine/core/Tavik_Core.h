// The engine's static core: brings every engine system up in a fixed order, takes them down in a fixed
// order of its own, and resets them between levels.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Core {
public:
    static void EarlyInitialise();
    static void LateInitialise();
    static void Shutdown();
    static void Reset();

    // Steps 1 to 9 of the program: build stamp, start-up, the main loop and shutdown. The caller ends the
    // program afterwards (the console's final halt).
    static void RunProgram();

    // Console half.
    static void PlatformInitialise();
    static void PlatformShutdown();
    static void PlatformReset();
    static bool Platform_IsMainThread();
    // Host addition: called after every main-loop pass (the virtual clock and the pass limit).
    static void Platform_MainLoopPassDone();

    // Defined by the game: its own start-up, one pass of its main loop (false once the program is to
    // end) and its shutdown, each run around the engine's.
    static void Project_EarlyInitialise();
    static void Project_LateInitialise();
    static bool Project_MainLoop();
    static void Project_Shutdown();

    // Defined by the game's console half.
    static void PlatformProject_EarlyInitialise();
    static void PlatformProject_LateInitialise();
};

// "hh:mm:ss, Mmm dd yyyy" of the build.
extern const char Tavik_BuildTimeAndDate[];

// Report output (the console's report channel).
void Tavik_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
