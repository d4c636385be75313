#include "engine/platform/Tavik_Wii_Main.h"

#include "console/boot.h"
#include "console/os.h"
#include "engine/core/Tavik_Core.h"

int Tavik_Main(int argc, char** argv) {
    int exitCode = 0;
    if (!console::ParseCommandLine(argc, argv, &exitCode)) {
        return exitCode;
    }
    Tavik_Core::RunProgram();
    // The console stops here with its panic output; on the host the same message ends the process
    // cleanly, since leaving the main loop is the program's ordinary end.
    console::os::Halt("Tavik_Wii_Main", 194, "Finished\n");
}
