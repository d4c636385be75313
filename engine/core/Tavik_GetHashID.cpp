/*
 * Turns a name into a 32-bit id: both entry points only settle how many bytes count and share one
 * loop, so a dotless name gets the same id from either.
 */
#include "engine/core/Tavik_GetHashID.h"

#include <cstring>

namespace {
uint32_t HashBytes(const char* pszName, size_t uLength) {
    uint32_t uHash = 0;
    for (size_t uIndex = 0; uIndex < uLength; ++uIndex) {
        // Sign extension keeps ids equal whether plain char is signed or not: byte 0xE9 enters as
        // -23.
        int32_t iChar = static_cast<int8_t>(pszName[uIndex]);
        if (iChar >= 'A' && iChar <= 'Z') {
            iChar += 'a' - 'A';
        } else if (iChar == '\\') {
            iChar = '/';
        }
        // Kept unsigned so the sum wraps modulo 2^32 without signed overflow.
        uHash = uHash * 31u + static_cast<uint32_t>(iChar);
    }
    return uHash;
}
}  // namespace

uint32_t Tavik_GetHashID(const char* pszName) {
    if (pszName == nullptr) {
        return 0;
    }
    return HashBytes(pszName, std::strlen(pszName));
}

uint32_t Tavik_GetHashID_IgnoreExtension(const char* pszName) {
    if (pszName == nullptr) {
        return 0;
    }
    const char* pszDot = std::strrchr(pszName, '.');
    // "a/b.c" hashes 3 bytes, "a/b"; ".x" hashes none and gives 0, the same as null.
    const size_t uLength = pszDot != nullptr ? static_cast<size_t>(pszDot - pszName) : std::strlen(pszName);
    return HashBytes(pszName, uLength);
}
