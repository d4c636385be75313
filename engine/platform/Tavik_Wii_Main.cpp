#include "engine/platform/Tavik_Wii_Main.h"

#include "console/boot.h"
#include "console/os.h"
#include "engine/core/Tavik_BuildTimeAndDate.h"
#include "engine/core/Tavik_Core.h"

int Tavik_Main(int argc, char** argv) {
    int exitCode = 0;
    if (!console::ParseCommandLine(argc, argv, &exitCode)) {
        return exitCode;
    }
    // The time stamp is this executable's: the compiled-in one may come from an older cached object.
    char buildTime[32];
    if (console::os::GetExecutableTime(buildTime, sizeof buildTime)) {
        Tavik_SetBuildTimeAndDate(buildTime);
    }
    Tavik_Core::RunProgram();
    // Leaving the main loop is the program's ordinary end. The console stops here with its panic
    // output; the host says only that the program finished, so a clean end reads as one.
    console::os::Finish("Finished\n");
}
