/*
 * Brings the player back from a peek by reversing the lean-out animation. The current animation
 * slot drives everything: it decides which stick direction counts as pulling back, which lean is
 * reversed and at what time the reversal begins. Firing is held off while the lean runs.
 */
#include "game/player/KX_Player_Move_Unpeek.h"

#include <algorithm>

#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"

KX_Player_Move_Unpeek::KX_Player_Move_Unpeek(KX_Player_Movement_System* system)
    : KX_Player_Move_Hugging(system, "Unpeek") {
    m_usProperties = kProperties;
    m_ucAnimProperties = kAnimReversed;
}

// The slots form two sides with opposite lateral signs, and a stick at exactly 0 triggers neither.
// Slots 26 and 27 return on any lateral input or on positive depth. Any other slot is no peek and
// never starts the move.
bool KX_Player_Move_Unpeek::ShouldStart() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr) {
        return false;
    }
    WallInput input;
    GetWallRelativeInput(input);
    switch (player->GetPrimaryAnim()) {
        case 13: case 14: case 22: case 23: case 115: case 117:
            return input.m_fLateral > 0.0f;
        case 15: case 16: case 24: case 25: case 116: case 118:
            return input.m_fLateral < 0.0f;
        case 26: case 27:
            return input.m_fLateral != 0.0f || input.m_fDepth > 0.0f;
        default:
            return false;
    }
}

// Each group shares one lean: 14 and 115 both give 13, and 118 gives 24. The 0 for other slots
// makes Start refuse.
uint32_t KX_Player_Move_Unpeek::LeanSlotFor(uint32_t currentSlot) {
    switch (currentSlot) {
        case 13: case 14: case 115: return 13;
        case 15: case 16: case 116: return 15;
        case 22: case 23: case 117: return 22;
        case 24: case 25: case 118: return 24;
        case 26: case 27: return 26;
        default: return 0;
    }
}

// Slot 13 at 0.4 starts at 0.4, and at 0 it starts at 0.01, which keeps a lean barely begun apart
// from the 0 that slots such as 14 get.
float KX_Player_Move_Unpeek::StartTimeFor(uint32_t currentSlot, float currentTime) {
    switch (currentSlot) {
        case 13: case 15: case 22: case 24: case 26:
        case 115: case 116: case 117: case 118:
            // Still leaning out: the lean reverses from where it has got to.
            return std::clamp(currentTime, kMinStartTime, 1.0f);
        default:
            return 0.0f;
    }
}

bool KX_Player_Move_Unpeek::Start() {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    const uint32_t current = player->GetPrimaryAnim();
    const uint32_t lean = LeanSlotFor(current);
    if (lean == 0) {
        return false;
    }
    m_uAnimation = lean;
    m_fStartTime = StartTimeFor(current, GetPrimaryTime());
    return KX_Player_Move_Anim::Start();
}

KX_Player_Move* KX_Player_Move_Unpeek::Update() {
    const KX_ClientActor_Player* const player = Player();
    if (player != nullptr && player->GetWeapon() != nullptr) {
        // The short hold is renewed on every update, so it needs no clearing when the move ends or
        // is aborted.
        player->GetWeapon()->SetDisableFiringTimer(kFiringHold);
    }
    return KX_Player_Move_Hugging::Update();
}
