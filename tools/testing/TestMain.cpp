// The test programs' entry point. Some tests leave the graphics executor running for the ones after
// them; its thread and GL context must end while the driver is whole, and the driver registers its exit
// clean-up as it first needs each part, after any handler of ours. So the console's halt steps run once
// the last test is over, before main returns, as they do at the game's own end.
#include <gtest/gtest.h>

#include "console/os.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    console::os::RunHaltSteps();
    return status;
}
