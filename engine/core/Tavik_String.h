// An owned 8-bit string that may also hold no text at all (the null string, distinct from "").
// Its text lives on the engine's heap; an allocation that fails leaves the null string.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_String {
public:
    Tavik_String() = default;
    explicit Tavik_String(const char* pszText) { Set(pszText); }
    Tavik_String(const Tavik_String& xOther) { Set(xOther.m_pszText); }
    Tavik_String& operator=(const Tavik_String& xOther);
    ~Tavik_String() { Clear(); }

    // Copies the text (null makes the null string). False when the copy could not be allocated.
    bool Set(const char* pszText);
    // Copies the first uLength characters of pszText.
    bool Set(const char* pszText, uint32_t uLength);
    // Back to the null string.
    void Clear();

    bool IsNull() const { return m_pszText == nullptr; }
    // The text, or null for the null string.
    const char* GetText() const { return m_pszText; }
    // The text, or "" for the null string.
    const char* GetTextOrEmpty() const { return m_pszText != nullptr ? m_pszText : ""; }
    uint32_t GetLength() const { return m_uLength; }

private:
    char* m_pszText = nullptr;
    uint32_t m_uLength = 0;
};
