// Host stand-in for the console's display and drawing libraries.
#pragma once

#include <cstdint>

namespace console::gfx {

// The display: blacked out or showing frames.
void SetBlack(bool black);
bool IsBlack();
void Flush();
void WaitForRetrace();
uint64_t GetRetraceCount();

// The paired-single quantisation registers that fixed-point conversions rely on.
void SetQuantisationRegister(int index, uint32_t value);
uint32_t GetQuantisationRegister(int index);

}  // namespace console::gfx
