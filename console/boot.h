// The host's boot options: the command line of the console stand-in. Every console service reads the
// options it needs from here; the entry point parses them once before start-up.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// The program's exit statuses, one scheme for every way it ends.
constexpr int kExitDone = 0;            // did what was asked (or showed the help)
constexpr int kExitFailed = 1;          // could not do it: a level that does not load, play that never started
constexpr int kExitBadCommandLine = 2;  // a usage error: a bad option, value or named file or folder

struct BootOptions {
    uint32_t frames = 0;            // press the power button after this many main-loop passes (0: never)
    bool realTime = false;          // host steady clock instead of the one-frame-per-pass virtual clock
    uint32_t mem1Megabytes = 256;   // main arena
    uint32_t mem2Megabytes = 128;   // second memory bank
    std::string discFolder;         // host folder holding the disc's files
    std::string saveFolder;         // host folder standing in for flash memory (empty: the user's data folder)
    std::string inputScript;        // scripted controller input, one line per frame (empty: idle controllers)
    std::string framesOutFolder;    // where displayed frames are written as PNG (empty: none)
    uint32_t frameEvery = 1;        // write every Nth displayed frame (the others are not drawn)
    bool headlessNull = false;      // record frames without drawing them (fastest)
    uint32_t playFrames = 0;        // end the game after this many passes of play, then quit
    std::string startLevel;         // level file the game starts at once, as the debug level select does (empty: none)
    bool showcase = false;          // place the demo disc's showcase character and props in each level
    int32_t menuPage = -1;          // front-end page opened once the main menu is reached (-1: none)
    bool checkOnly = false;         // check the command line and what it names, then end without starting
};

// Parses the command line into the boot options and the console settings, and checks the files it
// names: the disc folder must exist and hold the game's start-up files, an input script must be a
// file that parses, the save folder must be one that can be made and written (one that is merely full
// passes: the game tells the player, or saves in place into its profile file). Returns false when the
// program should end at once (help shown, or a bad option or file with its message on standard error
// and kExitBadCommandLine), with the status in exitCode.
bool ParseCommandLine(int argc, char** argv, int* exitCode);
const BootOptions& GetBootOptions();
BootOptions& MutableBootOptions();

// Arena sizes are needed before main runs (the memory manager starts during static initialisation),
// so they are also read straight from the process's command line.
uint32_t EarlyArenaMegabytes(const char* optionName, uint32_t defaultMegabytes);

}  // namespace console
