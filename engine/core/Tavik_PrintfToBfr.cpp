#include "engine/core/Tavik_PrintfToBfr.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace {

// One conversion directive (from its '%' to its conversion character), for either character width.
struct FmtSpecInfo {
    uint32_t uConversion = 0;
    int32_t iPrecision = -1;  // -1: none given
    int32_t iWidth = -1;      // -1: none given
    bool bAlternate = false;  // '#'
    bool bSpace = false;      // ' '
    bool bLeft = false;       // '-'
    bool bPlus = false;       // '+'
    bool bZero = false;       // '0'
    bool bLengthHH = false;
    bool bLengthH = false;
    bool bLengthL = false;
    bool bLengthLL = false;
    bool bLengthBigL = false;
    bool bLengthJ = false;
    bool bLengthZ = false;
    bool bLengthT = false;
};

// Fixed buffers of the numeric path: the narrow copy of the directive (at most 15 characters) and the
// C library's result (at most 63 characters).
constexpr size_t NARROW_FORMAT_SIZE = 16;
constexpr size_t NUMERIC_OUTPUT_SIZE = 64;

// Widths and precisions above this are cut before they reach the C library. Only the first 63
// characters of a numeric result are ever used, and beyond this size the padding, zeros or
// digits that would fill them are the same, so the result does not change; the C library is just
// spared from producing megabytes of padding for a corrupt width.
constexpr int32_t MAX_NUMERIC_FIELD = 1024;

// Digits of a width or precision saturate here rather than overflow.
constexpr int32_t MAX_FIELD = 0x7FFFFFFF;

template <typename Char>
struct Output {
    Char* pBuffer;
    uint32_t uCapacity;
    uint32_t uCount;

    bool IsFull() const { return uCount >= uCapacity; }
    void Put(Char cChar) {
        if (uCount < uCapacity) {
            pBuffer[uCount++] = cChar;
        }
    }
};

// Wraps the argument list so that it can be handed on by reference on every ABI.
struct ArgList {
    va_list xArgs;
};

// A character of either width as one of the buffer's width.
inline char ToOwnChar(char cChar, char*) { return cChar; }
inline char ToOwnChar(char16_t cChar, char*) { return cChar > 0xFF ? '?' : static_cast<char>(cChar); }
inline char16_t ToOwnChar(char cChar, char16_t*) { return static_cast<char16_t>(static_cast<unsigned char>(cChar)); }
inline char16_t ToOwnChar(char16_t cChar, char16_t*) { return cChar; }

template <typename Char>
const Char* NullText();
template <>
const char* NullText<char>() {
    return "[NULL]";
}
template <>
const char16_t* NullText<char16_t>() {
    return u"[NULL]";
}

// Writes the first uLength characters of pText with the padding the width asks for.
template <typename OwnChar, typename SrcChar>
void OutputStr(Output<OwnChar>& xOut, const SrcChar* pText, uint32_t uLength, const FmtSpecInfo& xInfo) {
    uint32_t uPadding = 0;
    if (xInfo.iWidth > 0 && static_cast<uint32_t>(xInfo.iWidth) > uLength) {
        uPadding = static_cast<uint32_t>(xInfo.iWidth) - uLength;
    }
    const bool bPadBefore = !xInfo.bLeft && !xInfo.bZero;
    if (bPadBefore) {
        for (uint32_t u = 0; u < uPadding && !xOut.IsFull(); ++u) {
            xOut.Put(static_cast<OwnChar>(' '));
        }
    }
    for (uint32_t u = 0; u < uLength && !xOut.IsFull(); ++u) {
        xOut.Put(ToOwnChar(pText[u], static_cast<OwnChar*>(nullptr)));
    }
    if (!bPadBefore) {
        const OwnChar cPad = static_cast<OwnChar>(xInfo.bZero ? '0' : ' ');
        for (uint32_t u = 0; u < uPadding && !xOut.IsFull(); ++u) {
            xOut.Put(cPad);
        }
    }
}

// A string argument: its characters up to the terminator, at most the precision when one is given.
template <typename OwnChar, typename SrcChar>
void OutputString(Output<OwnChar>& xOut, const SrcChar* pText, const FmtSpecInfo& xInfo) {
    if (pText == nullptr) {
        pText = NullText<SrcChar>();
    }
    uint32_t uLength = 0;
    const uint32_t uLimit = xInfo.iPrecision >= 0 ? static_cast<uint32_t>(xInfo.iPrecision) : UINT32_MAX;
    while (uLength < uLimit && pText[uLength] != 0) {
        ++uLength;
    }
    OutputStr(xOut, pText, uLength, xInfo);
}

// Builds the narrow copy of a numeric directive: '%', the flags, "*.*" (width and precision
// always travel as arguments) and the length modifier. At most 12 characters, so it always fits.
void GetNarrowCopyOfFmtSpec(const FmtSpecInfo& xInfo, bool bInteger, char (&acNarrow)[NARROW_FORMAT_SIZE]) {
    size_t uLength = 0;
    acNarrow[uLength++] = '%';
    if (xInfo.bAlternate) acNarrow[uLength++] = '#';
    if (xInfo.bSpace) acNarrow[uLength++] = ' ';
    if (xInfo.bPlus) acNarrow[uLength++] = '+';
    if (xInfo.bLeft) acNarrow[uLength++] = '-';
    if (xInfo.bZero) acNarrow[uLength++] = '0';
    acNarrow[uLength++] = '*';
    acNarrow[uLength++] = '.';
    acNarrow[uLength++] = '*';
    if (bInteger) {
        if (xInfo.bLengthLL || xInfo.bLengthBigL) {
            acNarrow[uLength++] = 'l';
            acNarrow[uLength++] = 'l';
        } else if (xInfo.bLengthL) {
            acNarrow[uLength++] = 'l';
        } else if (xInfo.bLengthJ) {
            acNarrow[uLength++] = 'j';
        } else if (xInfo.bLengthZ) {
            acNarrow[uLength++] = 'z';
        } else if (xInfo.bLengthT) {
            acNarrow[uLength++] = 't';
        } else if (xInfo.bLengthHH) {
            acNarrow[uLength++] = 'h';
            acNarrow[uLength++] = 'h';
        } else if (xInfo.bLengthH) {
            acNarrow[uLength++] = 'h';
        }
    } else if (xInfo.bLengthBigL && xInfo.uConversion != 'p') {
        acNarrow[uLength++] = 'L';
    }
    acNarrow[uLength++] = static_cast<char>(xInfo.uConversion);
    acNarrow[uLength] = '\0';
}

// Produces one numeric conversion with the C library into the fixed 64-byte buffer; returns the
// number of characters there (at most 63: longer results are cut).
uint32_t OutputUsingVsprintf(char (&acOutput)[NUMERIC_OUTPUT_SIZE], const char* pszNarrowFormat, ...) {
    va_list xArgs;
    va_start(xArgs, pszNarrowFormat);
    const int iResult = std::vsnprintf(acOutput, NUMERIC_OUTPUT_SIZE, pszNarrowFormat, xArgs);
    va_end(xArgs);
    if (iResult < 0) {
        acOutput[0] = '\0';
        return 0;
    }
    return static_cast<uint32_t>(iResult) < NUMERIC_OUTPUT_SIZE ? static_cast<uint32_t>(iResult)
                                                                 : static_cast<uint32_t>(NUMERIC_OUTPUT_SIZE - 1);
}

bool IsIntegerConversion(uint32_t uConversion) {
    switch (uConversion) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
            return true;
        default:
            return false;
    }
}

bool IsNumericConversion(uint32_t uConversion) {
    switch (uConversion) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'p':
        case 'e': case 'E': case 'f': case 'g': case 'G':
            return true;
        default:
            return false;
    }
}

template <typename OwnChar>
void OutputNumeric(Output<OwnChar>& xOut, const FmtSpecInfo& xInfo, ArgList& xArgs) {
    const uint32_t uConversion = xInfo.uConversion;
    const bool bInteger = IsIntegerConversion(uConversion);
    char acNarrow[NARROW_FORMAT_SIZE];
    GetNarrowCopyOfFmtSpec(xInfo, bInteger, acNarrow);

    const int iWidth = xInfo.iWidth < 0 ? 0 : (xInfo.iWidth > MAX_NUMERIC_FIELD ? MAX_NUMERIC_FIELD : xInfo.iWidth);
    const int iPrecision = xInfo.iPrecision > MAX_NUMERIC_FIELD ? MAX_NUMERIC_FIELD : xInfo.iPrecision;

    using SignedSize = std::make_signed_t<size_t>;
    using UnsignedPtrdiff = std::make_unsigned_t<ptrdiff_t>;
    char acOutput[NUMERIC_OUTPUT_SIZE];
    uint32_t uLength = 0;
    // Each argument is fetched with the type the narrow directive tells the C library to expect.
    if (uConversion == 'd' || uConversion == 'i') {
        if (xInfo.bLengthLL || xInfo.bLengthBigL) {
            uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, long long));
        } else if (xInfo.bLengthL) {
            uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, long));
        } else if (xInfo.bLengthJ) {
            uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, intmax_t));
        } else if (xInfo.bLengthZ) {
            uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, SignedSize));
        } else if (xInfo.bLengthT) {
            uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, ptrdiff_t));
        } else {
            uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, int));
        }
    } else if (bInteger) {
        if (xInfo.bLengthLL || xInfo.bLengthBigL) {
            uLength =
                OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, unsigned long long));
        } else if (xInfo.bLengthL) {
            uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, unsigned long));
        } else if (xInfo.bLengthJ) {
            uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, uintmax_t));
        } else if (xInfo.bLengthZ) {
            uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, size_t));
        } else if (xInfo.bLengthT) {
            uLength =
                OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, UnsignedPtrdiff));
        } else {
            uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, unsigned int));
        }
    } else if (uConversion == 'p') {
        uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, void*));
    } else if (xInfo.bLengthBigL) {
        uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, long double));
    } else {
        uLength = OutputUsingVsprintf(acOutput, acNarrow, iWidth, iPrecision, va_arg(xArgs.xArgs, double));
    }

    for (uint32_t u = 0; u < uLength && !xOut.IsFull(); ++u) {
        xOut.Put(ToOwnChar(acOutput[u], static_cast<OwnChar*>(nullptr)));
    }
}

// %n would let a format write through an argument pointer, and no format may write memory: its argument
// is taken (so the arguments after it still line up) and nothing is written.
void SkipCountArgument(ArgList& xArgs) { (void)va_arg(xArgs.xArgs, void*); }

template <typename Char>
bool IsDigit(Char cChar) {
    return cChar >= static_cast<Char>('0') && cChar <= static_cast<Char>('9');
}

// Reads digits into a non-negative value that saturates instead of overflowing.
template <typename Char>
int32_t ParseDigits(const Char*& pFormat) {
    int64_t iValue = 0;
    while (IsDigit(*pFormat)) {
        iValue = iValue * 10 + (*pFormat - static_cast<Char>('0'));
        if (iValue > MAX_FIELD) {
            iValue = MAX_FIELD;
        }
        ++pFormat;
    }
    return static_cast<int32_t>(iValue);
}

template <typename OwnChar, typename OtherChar>
uint32_t InternalPrintfToBfr(OwnChar* pBuffer, const OwnChar* pFormat, ArgList& xArgs, uint32_t uCapacity,
                             bool bTerminate) {
    if (pBuffer == nullptr || pFormat == nullptr) {
        return 0;
    }
    Output<OwnChar> xOut{pBuffer, uCapacity, 0};

    const OwnChar* p = pFormat;
    while (*p != 0 && !xOut.IsFull()) {
        if (*p != static_cast<OwnChar>('%')) {
            xOut.Put(*p++);
            continue;
        }
        const OwnChar* pDirectiveStart = p++;
        FmtSpecInfo xInfo;

        // Flags, in any order and number.
        for (bool bMore = true; bMore;) {
            switch (*p) {
                case '#': xInfo.bAlternate = true; ++p; break;
                case ' ': xInfo.bSpace = true; ++p; break;
                case '+': xInfo.bPlus = true; ++p; break;
                case '-': xInfo.bLeft = true; ++p; break;
                case '0': xInfo.bZero = true; ++p; break;
                default: bMore = false; break;
            }
        }

        // Width: digits or '*' from the arguments (a negative one left-justifies, as in C).
        if (*p == static_cast<OwnChar>('*')) {
            ++p;
            const int iWidth = va_arg(xArgs.xArgs, int);
            if (iWidth < 0) {
                xInfo.bLeft = true;
                xInfo.iWidth = iWidth == INT32_MIN ? MAX_FIELD : -iWidth;
            } else {
                xInfo.iWidth = iWidth;
            }
        } else if (IsDigit(*p)) {
            xInfo.iWidth = ParseDigits(p);
        }

        // Precision: '.', then digits (none means 0) or '*' (a negative one counts as none).
        if (*p == static_cast<OwnChar>('.')) {
            ++p;
            if (*p == static_cast<OwnChar>('*')) {
                ++p;
                const int iPrecision = va_arg(xArgs.xArgs, int);
                xInfo.iPrecision = iPrecision < 0 ? -1 : iPrecision;
            } else {
                xInfo.iPrecision = ParseDigits(p);
            }
        }

        // Length modifiers.
        switch (*p) {
            case 'h':
                ++p;
                if (*p == static_cast<OwnChar>('h')) {
                    ++p;
                    xInfo.bLengthHH = true;
                } else {
                    xInfo.bLengthH = true;
                }
                break;
            case 'l':
                ++p;
                if (*p == static_cast<OwnChar>('l')) {
                    ++p;
                    xInfo.bLengthLL = true;
                } else {
                    xInfo.bLengthL = true;
                }
                break;
            case 'L': ++p; xInfo.bLengthBigL = true; break;
            case 'j': ++p; xInfo.bLengthJ = true; break;
            case 'z': ++p; xInfo.bLengthZ = true; break;
            case 't': ++p; xInfo.bLengthT = true; break;
            default: break;
        }

        if (*p == 0) {
            // The format ends inside the directive: copy what there is and stop at the end.
            while (pDirectiveStart < p && !xOut.IsFull()) {
                xOut.Put(*pDirectiveStart++);
            }
            break;
        }
        xInfo.uConversion = static_cast<uint32_t>(*p++);

        switch (xInfo.uConversion) {
            case '%':
                xOut.Put(static_cast<OwnChar>('%'));
                break;
            case 's':
                OutputString(xOut, va_arg(xArgs.xArgs, const OwnChar*), xInfo);
                break;
            case 'S':
                OutputString(xOut, va_arg(xArgs.xArgs, const OtherChar*), xInfo);
                break;
            case 'c': {
                // Passed as a whole argument word.
                const OwnChar cChar = static_cast<OwnChar>(va_arg(xArgs.xArgs, int));
                OutputStr(xOut, &cChar, 1, xInfo);
                break;
            }
            case 'C': {
                const OtherChar cChar = static_cast<OtherChar>(va_arg(xArgs.xArgs, int));
                OutputStr(xOut, &cChar, 1, xInfo);
                break;
            }
            case 'n':
                SkipCountArgument(xArgs);
                break;
            default:
                if (IsNumericConversion(xInfo.uConversion)) {
                    OutputNumeric(xOut, xInfo, xArgs);
                } else {
                    // Not a conversion this formatter knows: the directive is text.
                    while (pDirectiveStart < p && !xOut.IsFull()) {
                        xOut.Put(*pDirectiveStart++);
                    }
                }
                break;
        }
    }

    if (xOut.uCount < uCapacity) {
        pBuffer[xOut.uCount] = 0;
    } else if (uCapacity > 0 && bTerminate) {
        pBuffer[uCapacity - 1] = 0;
        xOut.uCount = uCapacity - 1;
    }
    return xOut.uCount;
}

}  // namespace

uint32_t Tavik_PrintfToBfrArgs(char* pBuffer, uint32_t uCapacity, bool bTerminate, const char* pFormat, ...) {
    ArgList xArgs;
    va_start(xArgs.xArgs, pFormat);
    const uint32_t uResult = InternalPrintfToBfr<char, char16_t>(pBuffer, pFormat, xArgs, uCapacity, bTerminate);
    va_end(xArgs.xArgs);
    return uResult;
}

uint32_t Tavik_PrintfToBfr(char* pBuffer, const char* pFormat, va_list xArgList, uint32_t uCapacity,
                           bool bTerminate) {
    ArgList xArgs;
    va_copy(xArgs.xArgs, xArgList);
    const uint32_t uResult = InternalPrintfToBfr<char, char16_t>(pBuffer, pFormat, xArgs, uCapacity, bTerminate);
    va_end(xArgs.xArgs);
    return uResult;
}

uint32_t Tavik_PrintfToBfrArgs(char16_t* pBuffer, uint32_t uCapacity, bool bTerminate, const char16_t* pFormat,
                               ...) {
    ArgList xArgs;
    va_start(xArgs.xArgs, pFormat);
    const uint32_t uResult = InternalPrintfToBfr<char16_t, char>(pBuffer, pFormat, xArgs, uCapacity, bTerminate);
    va_end(xArgs.xArgs);
    return uResult;
}

uint32_t Tavik_PrintfToBfr(char16_t* pBuffer, const char16_t* pFormat, va_list xArgList, uint32_t uCapacity,
                           bool bTerminate) {
    ArgList xArgs;
    va_copy(xArgs.xArgs, xArgList);
    const uint32_t uResult = InternalPrintfToBfr<char16_t, char>(pBuffer, pFormat, xArgs, uCapacity, bTerminate);
    va_end(xArgs.xArgs);
    return uResult;
}
