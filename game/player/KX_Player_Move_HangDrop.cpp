/*
 * Drops the player from the hang in one of two ways: played to its end onto near ground, or cut
 * short into a fall. ShouldStart decides which and keeps the answer in m_bGround, which
 * HasFinished relies on to know when to stop. Finish fixes the player at the place reached.
 */
#include "game/player/KX_Player_Move_HangDrop.h"

#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Movement_System.h"

KX_Player_Move_HangDrop::KX_Player_Move_HangDrop(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "HangDrop") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
    m_uAnimation = kSlot;
}

bool KX_Player_Move_HangDrop::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr || !IsKeyPressed(kKeyFire) ||
        (player->GetHUD() != nullptr && player->GetHUD()->IsPullOutMenuActive())) {
        return false;
    }
    const Tavik_Vector_3 position = player->GetCurrentPosition();
    Tavik_LOS_InputData probe;
    // Y grows downwards, so this direction looks for ground below.
    probe.Initialise(position, Tavik_Vector_3(0.0f, 1.0f, 0.0f), player->GetGuid(), kGroundReach);
    const Tavik_LOS_OutputData* const hit = player->LOSTestAgainstEnvironment(&probe);
    m_bGround = hit != nullptr && hit->m_bHitEnvironment && hit->m_fDistance <= kGroundReach;

    Tavik_Vector_3 end;
    // Room is tested where the move will really stop: at the animation's end with ground below, at
    // 0.4 without.
    m_pxSystem->GetAnimEndPosition(end, kSlot, position, player->GetBodyOrientation(), m_bGround ? 1.0f : kCutTime);
    bool crouchOnly = false;
    Tavik_Vector_3 standPlace;
    if (m_pxSystem->CanPlayerStandAtPosition(end, &crouchOnly, &standPlace)) {
        // How far the stand place lies above the drop's end. With an end at y 5.0, a place at 4.95
        // differs by 0.05 and keeps the ground; one at 4.8 differs by 0.2 and turns the drop into
        // a fall.
        m_bGround = m_bGround && end.y - standPlace.y < kGroundSlack;
        SetProperty(kKeepsSpeed, !m_bGround);
        if (crouchOnly) {
            player->SetCrouched(true);
        }
        return true;
    }
    // The full landing has no room, so the drop is tried again as a fall, measured at the cut.
    m_bGround = false;
    m_pxSystem->GetAnimEndPosition(end, kSlot, position, player->GetBodyOrientation(), kCutTime);
    crouchOnly = false;
    if (!m_pxSystem->CanPlayerStandAtPosition(end, &crouchOnly, nullptr)) {
        return false;
    }
    SetProperty(kKeepsSpeed, true);
    if (crouchOnly) {
        player->SetCrouched(true);
    }
    return true;
}

bool KX_Player_Move_HangDrop::HasFinished() const {
    if (!m_bGround) {
        // Nothing to land on close below: the player falls from here.
        return GetPrimaryTime() > kCutTime;
    }
    return KX_Player_Move_Anim::HasFinished();
}

void KX_Player_Move_HangDrop::Finish() {
    // Taken before the wall data is reset and the player is moved.
    Tavik_Vector_3 place;
    GetPosition(place);
    if (KX_ClientActor_Player* const player = Player()) {
        player->ResetWallDetection();
        m_pxSystem->FixPlayerPosition(place);
    }
    KX_Player_Move::Finish();
}
