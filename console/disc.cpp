// Host implementation of the disc drive library.
#include "console/disc.h"

namespace console::disc {
namespace {
bool g_initialised = false;
}  // namespace

void Init() { g_initialised = true; }
bool IsInitialised() { return g_initialised; }
int32_t CheckDisk() { return 1; }

}  // namespace console::disc
