/*
 * Parses, splices, compares and lower-cases NUL-terminated text, dealing with a null text before
 * anything is read. The prefix and suffix tests check lengths and then share one bounded
 * comparison, which folds case with the same helper as the in-place lower-casing. No state is kept
 * between calls, and the only allocation is the spliced copy handed to the caller.
 */
#include "engine/core/Tavik_StringUtil.h"

#include <cstring>

#include "engine/core/Tavik_MemoryManagement_System.h"

namespace {
// A fixed ASCII set, so parsing does not vary with the C locale as isspace can.
bool IsWhiteSpace(char cChar) {
    return cChar == ' ' || cChar == '\t' || cChar == '\n' || cChar == '\r' || cChar == '\v' || cChar == '\f';
}

bool IsDigit(char cChar) { return cChar >= '0' && cChar <= '9'; }

char FoldCase(char cChar) { return (cChar >= 'A' && cChar <= 'Z') ? static_cast<char>(cChar + ('a' - 'A')) : cChar; }

// Reads uLength characters from both sides without looking for a NUL, so callers must first make
// sure that both texts are at least that long.
bool SameChars(const char* pA, const char* pB, size_t uLength, bool bIgnoreCase) {
    for (size_t u = 0; u < uLength; ++u) {
        const char cA = bIgnoreCase ? FoldCase(pA[u]) : pA[u];
        const char cB = bIgnoreCase ? FoldCase(pB[u]) : pB[u];
        if (cA != cB) {
            return false;
        }
    }
    return true;
}
}  // namespace

bool Tavik_StringUtil::GetFloatValue(const char* pszText, float* pfValue) {
    if (pszText == nullptr || pfValue == nullptr) {
        return false;
    }
    const char* p = pszText;
    while (IsWhiteSpace(*p)) {
        ++p;
    }
    bool bNegative = false;
    if (*p == '+' || *p == '-') {
        bNegative = *p == '-';
        ++p;
    }
    if (!IsDigit(*p) && *p != '.') {
        return false;
    }

    // Single precision throughout, digit by digit.
    float fValue = 0.0f;
    bool bAnyDigit = false;
    while (IsDigit(*p)) {
        // For "12.5" this builds 1, then 12; the fraction loop below adds 5 * 0.1 to reach 12.5.
        fValue = fValue * 10.0f + static_cast<float>(*p - '0');
        bAnyDigit = true;
        ++p;
    }
    if (*p == '.') {
        ++p;
        float fPower = 0.1f;
        while (IsDigit(*p)) {
            fValue += static_cast<float>(*p - '0') * fPower;
            fPower *= 0.1f;
            bAnyDigit = true;
            ++p;
        }
    }
    // A lone "." (or "-.") holds no number at all.
    if (!bAnyDigit) {
        return false;
    }
    if (*p == 'f') {
        ++p;
    }
    // The number must end the text or a word of it (the rest of a white-space separated text is
    // not looked at).
    if (*p != '\0' && !IsWhiteSpace(*p)) {
        return false;
    }
    *pfValue = bNegative ? -fValue : fValue;
    return true;
}

char* Tavik_StringUtil::Replace(const char* pszText, uint32_t uStart, uint32_t uCount, const char* pszInsert) {
    if (pszText == nullptr) {
        return nullptr;
    }
    const size_t uTextLength = std::strlen(pszText);
    const size_t uInsertLength = pszInsert != nullptr ? std::strlen(pszInsert) : 0;
    // Cut a start or count that reaches past the end back to it, so nothing outside the text is read.
    const size_t uHead = uStart < uTextLength ? uStart : uTextLength;
    // Comparing the count with what is left avoids the sum uStart + uCount, which could wrap. For
    // "hello" with start 3 and count 10, the head is 3, 2 characters are removed and the tail is
    // 0.
    const size_t uRemoved = uCount < uTextLength - uHead ? uCount : uTextLength - uHead;
    const size_t uTail = uTextLength - uHead - uRemoved;

    char* pszResult = static_cast<char*>(Tavik_Malloc(uHead + uInsertLength + uTail + 1));
    if (pszResult == nullptr) {
        return nullptr;
    }
    std::memcpy(pszResult, pszText, uHead);
    // Keeps a null pszInsert away from memcpy, which needs valid pointers even for zero bytes.
    if (uInsertLength > 0) {
        std::memcpy(pszResult + uHead, pszInsert, uInsertLength);
    }
    std::memcpy(pszResult + uHead + uInsertLength, pszText + uHead + uRemoved, uTail);
    pszResult[uHead + uInsertLength + uTail] = '\0';
    return pszResult;
}

bool Tavik_StringUtil::StartsWith(const char* pszText, const char* pszPrefix, bool bIgnoreCase) {
    if (pszText == nullptr || pszPrefix == nullptr) {
        return false;
    }
    const size_t uPrefixLength = std::strlen(pszPrefix);
    // This check is what keeps SameChars from reading past the end of a shorter text.
    if (std::strlen(pszText) < uPrefixLength) {
        return false;
    }
    return SameChars(pszText, pszPrefix, uPrefixLength, bIgnoreCase);
}

bool Tavik_StringUtil::EndsWith(const char* pszText, const char* pszSuffix, bool bIgnoreCase) {
    if (pszText == nullptr || pszSuffix == nullptr) {
        return false;
    }
    const size_t uTextLength = std::strlen(pszText);
    const size_t uSuffixLength = std::strlen(pszSuffix);
    // A longer suffix would make the unsigned subtraction below wrap and point outside the text.
    if (uSuffixLength > uTextLength) {
        return false;
    }
    // Lines the suffix up with the end: "level.txt" (9) against ".txt" (4) compares from offset 5.
    return SameChars(pszText + uTextLength - uSuffixLength, pszSuffix, uSuffixLength, bIgnoreCase);
}

void Tavik_StringUtil::MakeLowercase(char* pszText) {
    if (pszText == nullptr) {
        return;
    }
    // Each character is replaced one for one, so the length stays the same; the buffer must be
    // writable.
    for (char* p = pszText; *p != '\0'; ++p) {
        *p = FoldCase(*p);
    }
}
