/*
 * Copies text into the object itself or, past 14 characters, into a heap block whose pointer and
 * length then occupy the same bytes. Assignment and the one-argument Set both hand over to the
 * two-argument Set, which does the copying and records in the kind byte where the text went.
 */
#include "engine/core/Tavik_String.h"

#include <cstring>

#include "engine/core/Tavik_CopySmall.h"

Tavik_String& Tavik_String::operator=(const Tavik_String& xOther) {
    if (this != &xOther) {
        Set(xOther.GetText(), xOther.GetLength());
    }
    return *this;
}

bool Tavik_String::Set(const char* pszText) {
    if (pszText == nullptr) {
        Clear();
        return true;
    }
    return Set(pszText, static_cast<uint32_t>(std::strlen(pszText)));
}

bool Tavik_String::Set(const char* pszText, uint32_t uLength) {
    if (pszText == nullptr) {
        Clear();
        return true;
    }
    if (uLength <= kInlineCapacity) {
        // The text may lie in this string's own storage: inside its bytes it is moved, and a heap text
        // it came from is freed only once it has been copied.
        char* const pszOldHeapText = m_ucKind == kKindHeap ? HeapText() : nullptr;
        const auto uText = reinterpret_cast<uintptr_t>(pszText);
        const auto uOwnBytes = reinterpret_cast<uintptr_t>(m_acBytes);
        if (uText >= uOwnBytes && uText < uOwnBytes + sizeof(m_acBytes)) {
            std::memmove(m_acBytes, pszText, uLength);
        } else if (uLength > 0) {
            Tavik_CopySmall(reinterpret_cast<uint8_t*>(m_acBytes), reinterpret_cast<const uint8_t*>(pszText), uLength);
        }
        // At the full 14 characters the terminator takes the last of the 15 bytes, leaving the
        // kind byte untouched.
        m_acBytes[uLength] = '\0';
        // Length 5 gives 0x45, and an empty text gives 0x40, which keeps it distinct from the null
        // string's 0.
        m_ucKind = static_cast<uint8_t>(kKindInline | uLength);
        if (pszOldHeapText != nullptr) {
            Tavik_Free(pszOldHeapText);
        }
        return true;
    }
    auto* pszCopy = static_cast<char*>(Tavik_Malloc(static_cast<size_t>(uLength) + 1));
    if (pszCopy == nullptr) {
        Clear();
        return false;
    }
    std::memcpy(pszCopy, pszText, uLength);
    pszCopy[uLength] = '\0';
    // Clear comes after the copy, as pszText may point into the old text, and before the writes
    // below, as it reads the old heap pointer from those bytes.
    Clear();
    std::memcpy(m_acBytes, &pszCopy, sizeof(pszCopy));
    std::memcpy(m_acBytes + sizeof(pszCopy), &uLength, sizeof(uLength));
    m_ucKind = kKindHeap;
    return true;
}

void Tavik_String::FreeHeapText() {
    Tavik_Free(HeapText());
}
