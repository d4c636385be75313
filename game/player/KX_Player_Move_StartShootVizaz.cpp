/*
 * Starts the Vizaz shot when its key is released and turns the player on the spot to the camera's
 * heading. The start test goes from the key release through weapon type, launcher type and lock to
 * the launcher's readiness, and any failure ends it. Start then fixes the target orientation once,
 * while the target position is renewed on every update so that the base class has only a turn to
 * carry out.
 */
#include "game/player/KX_Player_Move_StartShootVizaz.h"

#include <cmath>

#include "engine/input/Tavik_UserInput.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

KX_Player_Move_StartShootVizaz::KX_Player_Move_StartShootVizaz(KX_Player_Movement_System* system)
    : KX_Player_Move_Position(system, "StartShootVizaz") {
    m_usProperties = kProperties;
}

// A release is seen by comparing two input snapshots, so it holds only for the frame in which the
// key goes from down to up; a poll that misses that frame misses the shot. Both the entry and the
// key are range-checked before they index their arrays.
bool KX_Player_Move_StartShootVizaz::IsEntryReleased(const KX_ClientActor_Player& player, uint32_t entry) {
    const KX_PlayerProfile* const profile = player.GetProfile();
    if (profile == nullptr || entry >= KX_PlayerKeyConfig::kNumSlots) {
        return false;
    }
    const uint32_t key = profile->GetKeyConfig().m_auKeys[entry];
    return key < TAVIK_KEYID_COUNT && Tavik_UserInput::CurrentInput[key] == 0 && Tavik_UserInput::PreviousInput[key] != 0;
}

Tavik_Quat KX_Player_Move_StartShootVizaz::HeadingOf(const Tavik_Quat& camera) {
    const float x = camera.x;
    const float y = camera.y;
    const float z = camera.z;
    const float w = camera.w;
    // Yaw and roll are taken from the quaternion and rebuilt with a pitch of 0. For a pure quarter
    // turn, y and w are both about 0.707, so yaw is atan2(1, 0), or 90 degrees, and roll is
    // atan2(0, 1), or 0.
    const float yaw = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    const float roll = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    return Tavik_Quat::FromRotationMatrix(KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, yaw, roll)));
}

bool KX_Player_Move_StartShootVizaz::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetProfile() == nullptr) {
        return false;
    }
    if ((player->GetHUD() != nullptr && player->GetHUD()->IsPullOutMenuActive()) ||
        player->TestPlayerFlag(kFlagFiringBlocked)) {
        return false;
    }
    // The shot's own key counts only while the override entry holds 0. The fire key is the second
    // way in, and only while the main barrel is not selected.
    const bool shotKey = IsEntryReleased(*player, kEntryShoot) &&
                         player->GetProfile()->GetKeyConfig().m_auKeys[kEntryShootOverride] == 0;
    const bool fireKey = !player->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected) &&
                         IsEntryReleased(*player, kEntryFire);
    if (!shotKey && !fireKey) {
        return false;
    }
    const KX_Weapon* const weapon = player->GetWeapon();
    if (weapon == nullptr || (weapon->GetType() != kRifleType && weapon->GetType() != kSniperRifleType)) {
        return false;
    }
    // The cast gives null for a weapon of another class, which leaves the launcher null as well;
    // the launcher test below therefore also guards the use of rifle.
    const auto* const rifle = dynamic_cast<const KX_Weapon_Dodeza*>(weapon);
    const KX_Weapon_Underslung* const launcher = rifle != nullptr ? rifle->GetUnderslungWeapon() : nullptr;
    if (launcher == nullptr || launcher->GetType() != kVizazLauncherType || !rifle->IsVizazLockedOn()) {
        return false;
    }
    if (!KX_Player_Move_Position::ShouldStart()) {
        return false;
    }
    return launcher->IsReadyToFire();
}

bool KX_Player_Move_StartShootVizaz::Start() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    const KX_GameCamera* const camera = player->GetCamera();
    // Without a camera the body's orientation stands in, so the player keeps his present heading.
    const Tavik_Matrix_3x3 cameraOrientation = camera != nullptr ? camera->GetOrientation() : player->GetBodyOrientation();
    if (player->IsSteppingOut()) {
        player->ResetAnimOrientation(cameraOrientation, 0.0f);
    }
    // The shot only turns the player: he stays where he stands.
    m_xTargetPosition = player->GetCurrentPosition();
    m_xTargetOrientation = HeadingOf(Tavik_Quat::FromRotationMatrix(cameraOrientation));
    return KX_Player_Move_Position::Start();
}

KX_Player_Move* KX_Player_Move_StartShootVizaz::Update() {
    if (const KX_ClientActor_Player* const player = Player()) {
        // Moving the target along with the player keeps the distance to it at zero, so he is not
        // pulled back if something shifts him during the turn.
        m_xTargetPosition = player->GetCurrentPosition();
    }
    return KX_Player_Move_Position::Update();
}
