// Small 8-bit string helpers: float parsing, splicing, prefix and suffix tests and lower-casing.
// Ignoring case means comparing after mapping A-Z onto a-z (no other letters are folded).
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_StringUtil {
public:
    // Parses a decimal number: leading white space, an optional sign, digits with an optional
    // fraction (at least one digit in all), an optional 'f', then the end of the text or white space
    // (what follows that white space is not looked at). No exponent form. On success stores the value
    // and returns true; otherwise returns false and leaves *pfValue unchanged.
    static bool GetFloatValue(const char* pszText, float* pfValue);

    // A new string from Tavik_Malloc (the caller frees it with Tavik_Free): the first uStart
    // characters of pszText, then pszInsert (nothing when null), then the rest of pszText after
    // uStart + uCount. A start or count reaching past the end of the text is cut back to it. Null when
    // pszText is null or the allocation fails.
    static char* Replace(const char* pszText, uint32_t uStart, uint32_t uCount, const char* pszInsert);

    // False when either argument is null; an empty prefix or suffix matches any text.
    static bool StartsWith(const char* pszText, const char* pszPrefix, bool bIgnoreCase);
    static bool EndsWith(const char* pszText, const char* pszSuffix, bool bIgnoreCase);

    // Turns A-Z into a-z in place (a null text is left alone).
    static void MakeLowercase(char* pszText);
};
