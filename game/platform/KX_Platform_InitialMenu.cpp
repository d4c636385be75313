/*
 * Gives the initial menu its continue key, which counts only on the frame it goes down, and its
 * server-full text.
 */
#include "engine/input/Tavik_UserInput.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_InitialMenu.h"

namespace {
constexpr int32_t kServerFullString = 329;
}  // namespace

bool KX_InitialMenu::Platform_CheckContinueKey(int32_t device) {
    // Must precede the cast below, which would turn -1 into 4294967295.
    if (device < 0) {
        return false;
    }
    const uint32_t key = Tavik_ControllerKeyID(static_cast<uint32_t>(device), TAVIK_CONTROLLER_KEY_A);
    if (key >= TAVIK_KEYID_COUNT) {
        return false;
    }
    return Tavik_UserInput::CurrentInput[key] != 0 && Tavik_UserInput::PreviousInput[key] == 0;
}

const char16_t* KX_InitialMenu::Platform_GetServerFullMessage() {
    const char16_t* text = Tavik_LocalisedText::GetString(kServerFullString);
    // A missing text becomes an empty string, never null.
    return text != nullptr ? text : u"";
}
