/*
 * Plays the launch animation and fires the underslung launcher on the frame that the animation
 * marks. Start ends any wall hug, and Update watches the flags of the last frame until the launch
 * flag shows up, or aborts when the main barrel is selected.
 */
#include "game/player/KX_Player_Move_ShootVizaz.h"

#include "game/actors/KX_Animation_Posable.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

KX_Player_Move_ShootVizaz::KX_Player_Move_ShootVizaz(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "ShootVizaz") {
    m_usProperties = kProperties;
    m_uAnimation = kSlotShootVizaz;
    m_ucAnimProperties = kAnimLevelled;
    m_fBlendTime = 0.0f;
}

bool KX_Player_Move_ShootVizaz::Start() {
    // The launch puts the weapon away each time it plays.
    m_usProperties = kProperties;
    if (KX_ClientActor_Player* const player = Player()) {
        player->StopHugging();
    }
    return KX_Player_Move_Anim::Start();
}

uint32_t KX_Player_Move_ShootVizaz::GetLastFrameFlags() const {
    const KX_ClientActor_Player* const player = Player();
    const KX_Animation_Posable* const animation = player != nullptr ? player->GetPosableAnimation() : nullptr;
    // Without an animation no flags are reported, so nothing is launched.
    return animation != nullptr ? animation->GetFlagsForAllAnimsLastFrame(true) : 0u;
}

KX_Player_Move* KX_Player_Move_ShootVizaz::Update() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr || player->GetPosableAnimation() == nullptr) {
        return KX_Player_Move_Anim::Update();
    }
    KX_Weapon* const weapon = player->GetWeapon();
    // Switching back to the main barrel cancels the launch: the weapon returns to idle, and
    // nullptr is returned without running the base Update.
    if (player->TestPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected)) {
        Abort();
        if (weapon != nullptr) {
            weapon->ResetToIdle();
        }
        return nullptr;
    }
    const bool launchFrame = (GetLastFrameFlags() & kLaunchFrameFlag) != 0;
    if (launchFrame && player->GetUnderslungWeaponType() == kVizazLauncherType && weapon != nullptr) {
        // The property and the weapon's own state change together, so the weapon is usable again
        // before the launcher is asked to fire.
        SetProperty(kDisablesWeapon, false);
        weapon->SetDisabled(false);
        if (KX_Weapon* const launcher = player->GetUnderslungWeapon()) {
            launcher->RequestPrimaryFire();
        }
    }
    return KX_Player_Move_Anim::Update();
}
