// Host implementation of the display and drawing libraries.
#include "console/graphics.h"

#include <atomic>

namespace console::gfx {
namespace {
std::atomic<bool> g_black{true};
std::atomic<uint64_t> g_retraces{0};
uint32_t g_quantisation[8] = {};
}  // namespace

void SetBlack(bool black) { g_black = black; }
bool IsBlack() { return g_black.load(); }
void Flush() {}
// The simulated display always moves on, so no wait for a retrace can hang.
void WaitForRetrace() { g_retraces.fetch_add(1); }
uint64_t GetRetraceCount() { return g_retraces.load(); }

void SetQuantisationRegister(int index, uint32_t value) {
    if (index >= 0 && index < 8) {
        g_quantisation[index] = value;
    }
}

uint32_t GetQuantisationRegister(int index) { return index >= 0 && index < 8 ? g_quantisation[index] : 0; }

}  // namespace console::gfx
