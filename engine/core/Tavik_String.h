// An owned 8-bit string that may also hold no text at all (the null string, distinct from "").
// A text of up to kInlineCapacity characters is kept inside the object; a longer one lives on the
// engine's heap, and an allocation that fails leaves the null string. Most of the engine's strings
// (actor, bone, skin and animation names) are short, so most of them cost no heap block.
#pragma once

#include <cstring>

#include "engine/core/Tavik_Base.h"

class Tavik_String {
public:
    static constexpr uint32_t kInlineCapacity = 14;

    Tavik_String() = default;
    explicit Tavik_String(const char* pszText) { Set(pszText); }
    Tavik_String(const Tavik_String& xOther) { Set(xOther.GetText(), xOther.GetLength()); }
    Tavik_String& operator=(const Tavik_String& xOther);
    ~Tavik_String() { Clear(); }

    // Copies the text (null makes the null string). False when the copy could not be allocated.
    bool Set(const char* pszText);
    // Copies the first uLength characters of pszText.
    bool Set(const char* pszText, uint32_t uLength);
    // Back to the null string.
    void Clear() {
        if (m_ucKind == kKindHeap) {
            FreeHeapText();
        }
        m_ucKind = kKindNull;
    }

    bool IsNull() const { return m_ucKind == kKindNull; }
    // The text, or null for the null string.
    const char* GetText() const {
        return m_ucKind == kKindNull ? nullptr : m_ucKind == kKindHeap ? HeapText() : m_acBytes;
    }
    // The text, or "" for the null string.
    const char* GetTextOrEmpty() const {
        return m_ucKind == kKindNull ? "" : m_ucKind == kKindHeap ? HeapText() : m_acBytes;
    }
    uint32_t GetLength() const {
        if (m_ucKind == kKindHeap) {
            uint32_t uLength = 0;
            std::memcpy(&uLength, m_acBytes + sizeof(char*), sizeof(uLength));
            return uLength;
        }
        return m_ucKind == kKindNull ? 0 : m_ucKind & kInlineLengthMask;
    }

private:
    // The last byte says where the text is: nowhere (the null string, all bytes zero), on the heap
    // (its pointer and length at the start of the bytes) or inside them (its length in the low bits).
    // The pointer and the length are copied in and out, so an object moved as bytes stays whole.
    static constexpr uint8_t kKindNull = 0;
    static constexpr uint8_t kKindInline = 0x40;
    static constexpr uint8_t kKindHeap = 0x80;
    static constexpr uint8_t kInlineLengthMask = 0x3F;

    char* HeapText() const {
        char* pszText = nullptr;
        std::memcpy(&pszText, m_acBytes, sizeof(pszText));
        return pszText;
    }
    void FreeHeapText();

    alignas(8) char m_acBytes[kInlineCapacity + 1] = {};
    uint8_t m_ucKind = kKindNull;
};

static_assert(sizeof(Tavik_String) == 16, "a string's text pointer and length share the inline room");
