/*
 * Turns the HUD owner's newly pressed keys, or the stick when neither direction key was just
 * pressed, into menu movement and shoulder steps.
 */
#include "engine/input/Tavik_UserInput.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"

namespace {

// The menu keys of local player p are numbered from 453 + 16p; numbers of 533 or more name no key.
bool WasPressed(uint32_t key) {
    // The range test comes first, as it guards both array reads.
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] != 0 && Tavik_UserInput::PreviousInput[key] == 0;
}

uint32_t PlayerKeyBase(const KX_ClientActor_Player* owner) {
    return 453u + 16u * (owner != nullptr ? owner->GetLocalPlayerIndex() : 0u);
}

}  // namespace

float KX_HUD::Platform_CheckCurrentMenuMovementAxis(uint32_t axis) const {
    const uint32_t base = PlayerKeyBase(m_pxOwner);
    // For local player 1 the base is 469: axis 0 tests keys 471 and 472, any other axis 469 and
    // 470.
    const uint32_t minus = axis == 0 ? base + 2 : base;
    const uint32_t plus = axis == 0 ? base + 3 : base + 1;
    if (WasPressed(minus)) {
        return -1.0f;
    }
    if (WasPressed(plus)) {
        return 1.0f;
    }
    const uint32_t slot = axis == 0 ? 3u : 4u;
    if (slot >= TAVIK_AXIS_COUNT) {
        return 0.0f;
    }
    const float value = Tavik_UserInput::AxisValue[slot];
    if (value == 0.0f) {
        return 0.0f;
    }
    // The second axis changes sign, so a reading of 0.5 returns -0.5, the direction the minus key
    // gives.
    return axis == 0 ? value : -value;
}

bool KX_HUD::Platform_CheckCurrentShoulderStatus(uint32_t shoulder) const {
    const uint32_t base = PlayerKeyBase(m_pxOwner);
    return WasPressed(shoulder == 0 ? base + 5 : base + 4);
}
