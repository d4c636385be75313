// The per-frame user-input snapshot: one byte per engine key identifier for the current and the
// previous frame, and the signed axis values, filled from the controllers once per Update. Also the
// text-entry routines that apply key identifiers to a 16-bit text buffer.
#pragma once

#include "engine/core/Tavik_Base.h"

// Engine key identifiers: indices of the snapshot. Identifiers not named here have no meaning on this
// console and stay 0.
enum TAVIK_KEYID : uint32_t {
    TAVIK_KEYID_NONE = 0,  // forced to released after every update
    TAVIK_KEYID_BACKSPACE = 8,
    TAVIK_KEYID_FIRST_CHARACTER = 32,  // 32 to 255: the character with that code
    TAVIK_KEYID_LAST_CHARACTER = 255,
    TAVIK_KEYID_END = 291,
    TAVIK_KEYID_HOME = 292,  // line start (not the controller's HOME button)
    TAVIK_KEYID_CURSOR_LEFT = 293,
    TAVIK_KEYID_CURSOR_RIGHT = 295,
    TAVIK_KEYID_DELETE = 302,
    TAVIK_KEYID_KEYPAD_0 = 352,  // 352 to 361: keypad digits 0 to 9
    TAVIK_KEYID_KEYPAD_9 = 361,
    TAVIK_KEYID_CONTROLLER_BASE = 449,  // 16 identifiers per controller, TAVIK_CONTROLLER_KEY below
    TAVIK_KEYID_COUNT = 533,
};

// The sixteen identifiers of one controller's block.
enum TAVIK_CONTROLLER_KEY : uint32_t {
    TAVIK_CONTROLLER_KEY_A = 0,
    TAVIK_CONTROLLER_KEY_B = 1,
    TAVIK_CONTROLLER_KEY_C = 2,
    TAVIK_CONTROLLER_KEY_Z = 3,
    TAVIK_CONTROLLER_KEY_UP = 4,
    TAVIK_CONTROLLER_KEY_DOWN = 5,
    TAVIK_CONTROLLER_KEY_LEFT = 6,
    TAVIK_CONTROLLER_KEY_RIGHT = 7,
    TAVIK_CONTROLLER_KEY_PLUS = 8,
    TAVIK_CONTROLLER_KEY_MINUS = 9,
    TAVIK_CONTROLLER_KEY_1 = 10,
    TAVIK_CONTROLLER_KEY_2 = 11,
    TAVIK_CONTROLLER_KEY_HARD_SHAKE = 12,  // 255 in the frame a Nunchuk hard shake is recognised
    TAVIK_CONTROLLER_KEY_TILT_NEGATIVE_Z = 13,  // Nunchuk tilt, 0 to 255
    TAVIK_CONTROLLER_KEY_TILT_NEGATIVE_X = 14,  // Nunchuk tilt, 0 to 255
    TAVIK_CONTROLLER_KEY_RESERVED = 15,
    TAVIK_CONTROLLER_KEY_COUNT = 16,
};

// The four axes of one controller, -1.0 to 1.0.
enum TAVIK_CONTROLLER_AXIS : uint32_t {
    TAVIK_CONTROLLER_AXIS_STICK_X = 0,  // right positive
    TAVIK_CONTROLLER_AXIS_STICK_Y = 1,  // up positive
    TAVIK_CONTROLLER_AXIS_TWIST = 2,
    TAVIK_CONTROLLER_AXIS_POINTER_Y = 3,  // down positive
    TAVIK_CONTROLLER_AXIS_COUNT = 4,
};

constexpr uint32_t TAVIK_AXIS_CONTROLLER_BASE = 3;
constexpr uint32_t TAVIK_AXIS_COUNT = 39;

constexpr uint32_t Tavik_ControllerKeyID(uint32_t uController, uint32_t uKey) {
    return TAVIK_KEYID_CONTROLLER_BASE + TAVIK_CONTROLLER_KEY_COUNT * uController + uKey;
}
constexpr uint32_t Tavik_ControllerAxisID(uint32_t uController, uint32_t uAxis) {
    return TAVIK_AXIS_CONTROLLER_BASE + TAVIK_CONTROLLER_AXIS_COUNT * uController + uAxis;
}

class Tavik_UserInput {
public:
    // Returns true when the key is to be skipped by UpdateInputBuffer.
    using KeyFilter = bool (*)(uint32_t uKey);

    static void Initialise();
    static void Shutdown();
    // Moves the frame: the current snapshot becomes the previous one and the controllers fill a new one.
    static void Update();

    // The snapshot's byte for a key identifier, 0 to 255; 0 for an identifier outside the snapshot.
    static uint8_t GetKeyValue(uint32_t uKey);
    // The axis value; 0.0 for an identifier outside the table.
    static float GetAxisValue(uint32_t uAxis);
    // Any identifier nonzero this frame; computed once per frame.
    static bool HasAnyKeyBeenPressed();
    // Any identifier nonzero this frame that was zero in the previous one; computed once per frame.
    static bool DebouncedHasAnyKeyBeenPressed();

    // Applies one key identifier to a zero-terminated buffer of uCapacity characters with the cursor
    // at iCursor (moved as the key says). A cursor outside the buffer resets it.
    static void HandleKeyInput(uint32_t uKey, char16_t* pwszBuffer, uint32_t uCapacity, int32_t& iCursor);
    // Applies each key of the list in order, skipping those the filter (when given) refuses.
    static void UpdateInputBuffer(char16_t* pwszBuffer, uint32_t uCapacity, int32_t& iCursor, KeyFilter pfnFilter,
                                  const uint16_t* puKeys, uint32_t uKeyCount);

    // Console half.
    static void Platform_Initialise();
    static void Platform_Shutdown();
    static void Platform_Update();
    static void Platform_UpdateInputBuffer(char16_t* pwszBuffer, uint32_t uCapacity, int32_t& iCursor,
                                           KeyFilter pfnFilter, const uint16_t* puKeys, uint32_t uKeyCount);
    // Active controllers counted from slot 0 up to the first inactive slot; the flag is not used.
    static uint32_t Platform_GetNumberOfActiveControllers(bool bFlag);
    // The slot holds a connected controller with a Nunchuk attached.
    static bool Platform_IsControllerActive(uint32_t uSlot);

    // Game hooks.
    static void PlatformProject_Initialise();
    static void PlatformProject_Update();
    static void PlatformProject_Shutdown();

    static uint8_t CurrentInput[TAVIK_KEYID_COUNT];
    static uint8_t PreviousInput[TAVIK_KEYID_COUNT];
    static float AxisValue[TAVIK_AXIS_COUNT];
    static bool AnyKeyPressedHasBeenEvaluated;
    static bool AnyKeyHasBeenPressed;
    static bool s_bDebouncedAnyKeyPressedHasBeenEvaluated;
    static bool s_bDebouncedAnyKeyHasBeenPressed;
    static bool s_bInitialised;
};
