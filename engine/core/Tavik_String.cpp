#include "engine/core/Tavik_String.h"

#include <cstring>

Tavik_String& Tavik_String::operator=(const Tavik_String& xOther) {
    if (this != &xOther) {
        Set(xOther.m_pszText);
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
    auto* pszCopy = static_cast<char*>(Tavik_Malloc(static_cast<size_t>(uLength) + 1));
    if (pszCopy == nullptr) {
        Clear();
        return false;
    }
    std::memcpy(pszCopy, pszText, uLength);
    pszCopy[uLength] = '\0';
    Clear();
    m_pszText = pszCopy;
    m_uLength = uLength;
    return true;
}

void Tavik_String::Clear() {
    Tavik_Free(m_pszText);
    m_pszText = nullptr;
    m_uLength = 0;
}
