/*
 * Checks that no thread counts as the main one until PlatformInitialise runs, and that afterwards
 * only the calling thread does, not a freshly started one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "engine/core/Tavik_Core.h"

namespace {
namespace Tavik_MainThread_test_scope {

bool IsMainThreadOnAnotherThread() {
    bool result = true;
    // Joining before the return makes the write to the captured local finish before it is read.
    std::thread([&] { result = Tavik_Core::Platform_IsMainThread(); }).join();
    return result;
}

}  // namespace Tavik_MainThread_test_scope
}  // namespace

namespace {
namespace Tavik_MainThread_test_scope {
TEST(TavikCoreMainThread, NoThreadIsTheMainThreadBeforeItIsRecorded) {
    // A re-executed child process starts from fresh statics, whatever other tests did here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs only in the child, so the parent test process's recorded thread stays
    // untouched.
    EXPECT_EXIT(
        {
            const bool before = Tavik_Core::Platform_IsMainThread() || IsMainThreadOnAnotherThread();
            Tavik_Core::PlatformInitialise();
            const bool after = Tavik_Core::Platform_IsMainThread() && !IsMainThreadOnAnotherThread();
            std::exit(!before && after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
}  // namespace Tavik_MainThread_test_scope
}  // namespace
