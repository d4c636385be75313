/*
 * Returns the player from an aimed peek to cover once he stops firing. The start test waits for
 * the fire requests to end, plus a delay for the pistol; Start maps the aim slot to its return
 * animation, Update straightens the hips while it plays, and Finish restores the position and
 * orientation held before the peek.
 */
#include "game/player/KX_Player_Move_UnpeekFiring.h"

#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Move_PeekFiring.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Weapon.h"

namespace {

bool HasFireRequest(const KX_Weapon* weapon) {
    return weapon != nullptr && weapon->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE | KX_Weapon::FLAG_SECONDARY_FIRE);
}

// One angle towards 0 by the step, never past it.
float Straighten(float angle, float step) {
    // With a step of 0.02, an angle of 0.05 goes to 0.03, 0.01 and then 0; stopping at 0 keeps it
    // from swinging to and fro across it.
    if (angle > 0.0f) {
        return angle > step ? angle - step : 0.0f;
    }
    if (angle < 0.0f) {
        return angle < -step ? angle + step : 0.0f;
    }
    return 0.0f;
}

}  // namespace

KX_Player_Move_UnpeekFiring::KX_Player_Move_UnpeekFiring(KX_Player_Movement_System* system)
    : KX_Player_Move_Hugging(system, "UnpeekFiring") {
    m_usProperties = kProperties;
    // The returns are animations of their own and play forwards, so the reversed flag is not set.
    m_ucAnimProperties = 0;
}

uint32_t KX_Player_Move_UnpeekFiring::ReturnSlotFor(uint32_t aimSlot) {
    switch (aimSlot) {
        case 47: return 111;
        case 48: return 112;
        case 49: return 113;
        // The crouched left return is 54, which the held peek does not take: only aiming follows it.
        case 50: return 54;
        case 89: return 90;
        default: return 0;
    }
}

bool KX_Player_Move_UnpeekFiring::ShouldStart() {
    const KX_ClientActor_Player* const player = Player();
    const KX_Weapon* const weapon = player != nullptr ? player->GetWeapon() : nullptr;
    if (player == nullptr || player->GetProfile() == nullptr || weapon == nullptr) {
        return false;
    }
    const float delay = weapon->GetType() == kPistolType ? kPistolReleaseDelay : 0.0f;
    if (HasFireRequest(weapon) || HasFireRequest(player->GetUnderslungWeapon())) {
        m_fReleaseDelay = delay;
        return false;
    }
    if (m_fReleaseDelay <= 0.0f) {
        m_fReleaseDelay = delay;
        return true;
    }
    m_fReleaseDelay -= Tavik_Timers::GetGameTimeSlice();
    return false;
}

bool KX_Player_Move_UnpeekFiring::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    // The slot is read before ChangeAnimState below, because the return depends on the aim
    // animation that was playing.
    const uint32_t current = player->GetPrimaryAnim();
    const uint32_t slot = ReturnSlotFor(current);
    if (slot == 0) {
        return false;
    }
    if (current == 89) {
        player->SetCrouched(true);
    }
    m_uAnimation = slot;
    player->ChangeAnimState(player->GetWeaponState(false));
    return KX_Player_Move_Anim::Start();
}

KX_Player_Move* KX_Player_Move_UnpeekFiring::Update() {
    KX_ClientActor_Player* const player = Player();
    if (KX_Animation_Posable* const animation = player != nullptr ? player->GetPosableAnimation() : nullptr) {
        // The step scales with the frame's time slice, so the hips straighten at the same speed at
        // any frame rate.
        const float step = kHipStraightenRate * Tavik_Timers::GetGameTimeSlice();
        Tavik_Vector_3& hip = animation->GetHipOrient();
        hip.x = Straighten(hip.x, step);
        hip.y = Straighten(hip.y, step);
        hip.z = Straighten(hip.z, step);
    }
    return KX_Player_Move_Hugging::Update();
}

// The restore comes first, so that the animation is reset to the body orientation as it is
// afterwards.
void KX_Player_Move_UnpeekFiring::Finish() {
    m_pxSystem->RestorePeekStartPosAndOrient();
    if (KX_ClientActor_Player* const player = Player()) {
        player->ResetAnimPosability(player->GetBodyOrientation());
    }
    KX_Player_Move::Finish();
}

// An interrupted return is cleaned up by the same routine as the firing peek, so a change there
// affects both moves.
void KX_Player_Move_UnpeekFiring::Abort() { KX_Player_Move_PeekFiring::AbortAim(*this, Player()); }
