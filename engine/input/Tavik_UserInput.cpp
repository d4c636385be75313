/*
 * Keeps a two-frame key snapshot and the axis values in static tables, answers queries from them,
 * and edits text buffers by key identifier. After Initialise, one Update per frame moves the
 * current keys into the previous table, empties the current one and runs the platform and game
 * hooks that refill it. The any-key queries scan those tables and cache their answer until the
 * next Update. HandleKeyInput works on the caller's buffer and cursor alone, and UpdateInputBuffer
 * feeds it a list of keys.
 */
#include "engine/input/Tavik_UserInput.h"

#include <cstring>

uint8_t Tavik_UserInput::CurrentInput[TAVIK_KEYID_COUNT] = {};
uint8_t Tavik_UserInput::PreviousInput[TAVIK_KEYID_COUNT] = {};
float Tavik_UserInput::AxisValue[TAVIK_AXIS_COUNT] = {};
bool Tavik_UserInput::AnyKeyPressedHasBeenEvaluated = false;
bool Tavik_UserInput::AnyKeyHasBeenPressed = false;
bool Tavik_UserInput::s_bDebouncedAnyKeyPressedHasBeenEvaluated = false;
bool Tavik_UserInput::s_bDebouncedAnyKeyHasBeenPressed = false;
bool Tavik_UserInput::s_bInitialised = false;

void Tavik_UserInput::Initialise() {
    // Clearing the two flags is enough to discard cached any-key answers, because both queries
    // recompute their result while its flag is false.
    AnyKeyPressedHasBeenEvaluated = false;
    s_bDebouncedAnyKeyPressedHasBeenEvaluated = false;
    std::memset(CurrentInput, 0, sizeof CurrentInput);
    std::memset(PreviousInput, 0, sizeof PreviousInput);
    for (float& fAxis : AxisValue) {
        fAxis = 0.0f;
    }
    // The hooks run after the tables are cleared, so anything they write there survives.
    Platform_Initialise();
    PlatformProject_Initialise();
    s_bInitialised = true;
}

void Tavik_UserInput::Shutdown() {
    Platform_Shutdown();
    PlatformProject_Shutdown();
    s_bInitialised = false;
}

void Tavik_UserInput::Update() {
    AnyKeyPressedHasBeenEvaluated = false;
    s_bDebouncedAnyKeyPressedHasBeenEvaluated = false;
    // The copy must come before the clear, or the previous frame would be lost. A key held at 255
    // for two frames has a previous value of 0 and then 255, so it counts as newly pressed in the
    // first frame only.
    std::memcpy(PreviousInput, CurrentInput, sizeof CurrentInput);
    std::memset(CurrentInput, 0, sizeof CurrentInput);
    for (float& fAxis : AxisValue) {
        fAxis = 0.0f;
    }
    Platform_Update();
    PlatformProject_Update();
    // Runs after both hooks, so a value left at index 0 can't make the any-key queries answer
    // true.
    CurrentInput[TAVIK_KEYID_NONE] = 0;
    PreviousInput[TAVIK_KEYID_NONE] = 0;
}

// Identifiers come from saved key configurations as well as from code, so they are checked against
// the tables rather than trusted.
uint8_t Tavik_UserInput::GetKeyValue(uint32_t uKey) { return uKey < TAVIK_KEYID_COUNT ? CurrentInput[uKey] : 0; }

float Tavik_UserInput::GetAxisValue(uint32_t uAxis) { return uAxis < TAVIK_AXIS_COUNT ? AxisValue[uAxis] : 0.0f; }

bool Tavik_UserInput::HasAnyKeyBeenPressed() {
    if (!AnyKeyPressedHasBeenEvaluated) {
        AnyKeyHasBeenPressed = false;
        for (uint32_t uKey = 0; uKey < TAVIK_KEYID_COUNT; ++uKey) {
            if (CurrentInput[uKey] != 0) {
                AnyKeyHasBeenPressed = true;
                break;
            }
        }
        // From here until the next Update the stored answer is returned, even if CurrentInput is
        // written in between.
        AnyKeyPressedHasBeenEvaluated = true;
    }
    return AnyKeyHasBeenPressed;
}

bool Tavik_UserInput::DebouncedHasAnyKeyBeenPressed() {
    if (!s_bDebouncedAnyKeyPressedHasBeenEvaluated) {
        s_bDebouncedAnyKeyHasBeenPressed = false;
        for (uint32_t uKey = 0; uKey < TAVIK_KEYID_COUNT; ++uKey) {
            if (CurrentInput[uKey] != 0 && PreviousInput[uKey] == 0) {
                s_bDebouncedAnyKeyHasBeenPressed = true;
                break;
            }
        }
        s_bDebouncedAnyKeyPressedHasBeenEvaluated = true;
    }
    return s_bDebouncedAnyKeyHasBeenPressed;
}

void Tavik_UserInput::HandleKeyInput(uint32_t uKey, char16_t* pwszBuffer, uint32_t uCapacity, int32_t& iCursor) {
    if (pwszBuffer == nullptr || uCapacity == 0) {
        return;
    }
    // The length never reaches the capacity: a buffer without a terminator is cut at its last
    // character, so every move below stays inside it.
    int32_t iLength = 0;
    while (static_cast<uint32_t>(iLength) < uCapacity && pwszBuffer[iLength] != 0) {
        ++iLength;
    }
    if (static_cast<uint32_t>(iLength) == uCapacity) {
        --iLength;
        pwszBuffer[iLength] = 0;
    }
    // A cursor before the buffer is as unusable as one beyond it: both reset the buffer.
    const bool bCursorOutside = iCursor < 0 || static_cast<uint32_t>(iCursor) >= uCapacity;

    switch (uKey) {
        case TAVIK_KEYID_HOME:
            iCursor = 0;
            return;
        case TAVIK_KEYID_END:
            iCursor = iLength;
            return;
        case TAVIK_KEYID_CURSOR_LEFT:
            if (bCursorOutside) {
                // The last character, or the start of an empty buffer (never before it).
                iCursor = iLength > 0 ? iLength - 1 : 0;
            } else if (iCursor > 0) {
                --iCursor;
            }
            return;
        case TAVIK_KEYID_CURSOR_RIGHT:
            if (iCursor < iLength) {
                ++iCursor;
            }
            return;
        case TAVIK_KEYID_BACKSPACE:
            if (bCursorOutside) {
                pwszBuffer[0] = 0;
                iCursor = 0;
            } else if (iCursor > 0) {
                // The shift includes the terminator: with "abc" and the cursor at 2, c and the
                // terminator move down one, giving "ac" with the cursor at 1. A cursor past the
                // terminator but inside the buffer just steps back.
                if (iCursor <= iLength) {
                    for (int32_t i = iCursor; i <= iLength; ++i) {
                        pwszBuffer[i - 1] = pwszBuffer[i];
                    }
                }
                --iCursor;
            }
            return;
        case TAVIK_KEYID_DELETE:
            if (bCursorOutside) {
                pwszBuffer[0] = 0;
                iCursor = 0;
            } else if (iLength > 0 && iCursor < iLength) {
                // The last pass copies the terminator down: "abc" with the cursor at 1 becomes
                // "ac" and the cursor stays.
                for (int32_t i = iCursor; i < iLength; ++i) {
                    pwszBuffer[i] = pwszBuffer[i + 1];
                }
            }
            return;
        default:
            break;
    }

    char16_t character = 0;
    if (uKey >= TAVIK_KEYID_FIRST_CHARACTER && uKey <= TAVIK_KEYID_LAST_CHARACTER) {
        character = static_cast<char16_t>(uKey);
    } else if (uKey >= TAVIK_KEYID_KEYPAD_0 && uKey <= TAVIK_KEYID_KEYPAD_9) {
        // Keypad identifiers become digit characters: 357 - 352 = 5 gives u'5'.
        character = static_cast<char16_t>(u'0' + (uKey - TAVIK_KEYID_KEYPAD_0));
    } else {
        return;
    }

    if (bCursorOutside) {
        // A one-character buffer holds only its terminator.
        if (uCapacity >= 2) {
            pwszBuffer[0] = character;
            pwszBuffer[1] = 0;
            iCursor = 1;
        } else {
            pwszBuffer[0] = 0;
            iCursor = 0;
        }
        return;
    }
    // Needs room for one more character and the terminator. With a capacity of 8, a length of 6
    // passes (8 > 8 is false) and 7 is refused, leaving the cursor where it was.
    if (static_cast<uint32_t>(iLength) + 2 > uCapacity) {
        return;
    }
    if (iCursor == iLength) {
        pwszBuffer[iLength] = character;
        pwszBuffer[iLength + 1] = 0;
    } else {
        // Runs from the terminator down so that no character is overwritten before it has moved.
        // Typing b into "ac" at cursor 1 moves the terminator and c up, then stores b, and the
        // cursor ends at 2.
        for (int32_t i = iLength; i >= iCursor; --i) {
            pwszBuffer[i + 1] = pwszBuffer[i];
        }
        pwszBuffer[iCursor] = character;
    }
    ++iCursor;
}

void Tavik_UserInput::UpdateInputBuffer(char16_t* pwszBuffer, uint32_t uCapacity, int32_t& iCursor,
                                        KeyFilter pfnFilter, const uint16_t* puKeys, uint32_t uKeyCount) {
    // The platform half goes first and runs even without a key list; the list then continues from
    // the text and cursor it left.
    Platform_UpdateInputBuffer(pwszBuffer, uCapacity, iCursor, pfnFilter, puKeys, uKeyCount);
    if (puKeys == nullptr) {
        return;
    }
    for (uint32_t uIndex = 0; uIndex < uKeyCount; ++uIndex) {
        const uint32_t uKey = puKeys[uIndex];
        if (pfnFilter != nullptr && pfnFilter(uKey)) {
            continue;
        }
        HandleKeyInput(uKey, pwszBuffer, uCapacity, iCursor);
    }
}
