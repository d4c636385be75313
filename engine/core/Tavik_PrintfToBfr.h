// The engine's printf-style formatter, into 8-bit buffers from 8-bit formats and into UTF-16
// buffers from UTF-16 formats. It never writes past the capacity it is given.
//
// Conversions: %s and %c take a string or character of the buffer's own width, %S and %C one of the
// other width (UTF-16 characters above U+00FF become '?' in an 8-bit buffer; 8-bit characters become
// U+0000 to U+00FF in a UTF-16 buffer); a null string prints "[NULL]". The numeric conversions d i o
// u x X p e E f g G (with the flags # space + - 0, a width and a precision given as digits or '*',
// and the length modifiers hh h l ll L j z t) are made by the C library, at most 63 characters
// each. %% writes a percent sign. %n is passed over on purpose: its pointer argument is taken, so that
// the arguments after it still line up, and nothing is written through it, since no format, however
// it was made, may write memory. Any other conversion is copied as written.
//
// Strings and characters are padded to the width with spaces in front; with the '-' or '0' flag
// the padding goes behind them instead, made of '0' when the '0' flag is set.
//
// Termination: when room is left a terminator follows the text. When the text filled the whole
// capacity, bTerminate replaces its last character by the terminator (which is not counted);
// without it the buffer is left full and unterminated. The result is the number of characters
// written, the terminator not counted. A null buffer or format writes nothing and returns 0.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <cstdarg>

// The va_list forms are the core.
uint32_t Tavik_PrintfToBfr(char* pBuffer, const char* pFormat, va_list xArgs, uint32_t uCapacity, bool bTerminate);
uint32_t Tavik_PrintfToBfr(char16_t* pBuffer, const char16_t* pFormat, va_list xArgs, uint32_t uCapacity,
                           bool bTerminate);

// The argument-list entry points behind the forms below. Their last named parameter is the format:
// va_start after a parameter that default promotion widens (the bool) is undefined behaviour.
uint32_t Tavik_PrintfToBfrArgs(char* pBuffer, uint32_t uCapacity, bool bTerminate, const char* pFormat, ...);
uint32_t Tavik_PrintfToBfrArgs(char16_t* pBuffer, uint32_t uCapacity, bool bTerminate, const char16_t* pFormat,
                               ...);

// The printf-style forms: the arguments follow the termination flag and are passed on as a C
// argument list, with the usual promotions.
template <typename... Arguments>
inline uint32_t Tavik_PrintfToBfr(char* pBuffer, const char* pFormat, uint32_t uCapacity, bool bTerminate,
                                  Arguments... arguments) {
    return Tavik_PrintfToBfrArgs(pBuffer, uCapacity, bTerminate, pFormat, arguments...);
}
template <typename... Arguments>
inline uint32_t Tavik_PrintfToBfr(char16_t* pBuffer, const char16_t* pFormat, uint32_t uCapacity, bool bTerminate,
                                  Arguments... arguments) {
    return Tavik_PrintfToBfrArgs(pBuffer, uCapacity, bTerminate, pFormat, arguments...);
}
