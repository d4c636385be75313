// The extras page's console half: the secret sequences, read from the first controller only.
#include "engine/input/Tavik_UserInput.h"
#include "game/menus/KX_ExtrasMenu.h"

namespace {

// The sum is made in 32 bits and then cut to 16 without a check, so a key number must stay within
// 32767.
constexpr int16_t Key(TAVIK_CONTROLLER_KEY button) {
    return static_cast<int16_t>(static_cast<int32_t>(TAVIK_KEYID_CONTROLLER_BASE) + static_cast<int32_t>(button));
}

constexpr int16_t kUp = Key(TAVIK_CONTROLLER_KEY_UP);
constexpr int16_t kDown = Key(TAVIK_CONTROLLER_KEY_DOWN);
constexpr int16_t kLeft = Key(TAVIK_CONTROLLER_KEY_LEFT);
constexpr int16_t kRight = Key(TAVIK_CONTROLLER_KEY_RIGHT);
constexpr int16_t kOne = Key(TAVIK_CONTROLLER_KEY_1);
constexpr int16_t kTwo = Key(TAVIK_CONTROLLER_KEY_2);

// Each row ends with its count, which has to match the buttons listed. A row left out would be
// zero-filled, with a count of 0.
const KX_CheatKeySequence kSequences[KX_ExtrasMenu::kNumSequences] = {
    {{kUp, kUp, kDown, kDown, kOne, kTwo}, 6},     {{kLeft, kRight, kLeft, kRight, kTwo, kOne}, 6},
    {{kOne, kOne, kTwo, kTwo, kUp, kDown}, 6},     {{kDown, kLeft, kUp, kRight, kOne, kOne}, 6},
    {{kTwo, kUp, kTwo, kDown, kTwo, kLeft}, 6},    {{kRight, kRight, kOne, kLeft, kLeft, kTwo}, 6},
};

}  // namespace

const KX_CheatKeySequence* KX_ExtrasMenu::Platform_GetCheatKeySequenceInfo(int32_t device) {
    // Devices other than 0 get null, so a caller tests the result before reading from it.
    return device == 0 ? kSequences : nullptr;
}
