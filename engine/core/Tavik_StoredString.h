// How records store a string: its characters, a NUL and zeros up to a multiple of 4, at most 512 bytes;
// the word 0x00FFFF00 stands for no string at all.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"

namespace Tavik_StoredString {

constexpr uint32_t kMaxStoredBytes = 512;
constexpr uint32_t kNullMarker = 0x00FFFF00u;

// Bytes the string takes stored (4 for the null string).
inline uint32_t Size(const Tavik_String& string) {
    return string.IsNull() ? 4u : 4u * (string.GetLength() / 4u + 1u);
}

}  // namespace Tavik_StoredString
