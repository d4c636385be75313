#include "engine/core/Tavik_String.h"

#include <cstring>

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
        // The text may lie in this string's own storage: it is copied out before that storage changes.
        char acText[kInlineCapacity + 1];
        std::memcpy(acText, pszText, uLength);
        Clear();
        std::memcpy(m_acBytes, acText, uLength);
        m_acBytes[uLength] = '\0';
        m_ucKind = static_cast<uint8_t>(kKindInline | uLength);
        return true;
    }
    auto* pszCopy = static_cast<char*>(Tavik_Malloc(static_cast<size_t>(uLength) + 1));
    if (pszCopy == nullptr) {
        Clear();
        return false;
    }
    std::memcpy(pszCopy, pszText, uLength);
    pszCopy[uLength] = '\0';
    Clear();
    std::memcpy(m_acBytes, &pszCopy, sizeof(pszCopy));
    std::memcpy(m_acBytes + sizeof(pszCopy), &uLength, sizeof(uLength));
    m_ucKind = kKindHeap;
    return true;
}

void Tavik_String::FreeHeapText() {
    Tavik_Free(HeapText());
}
