/*
 * Carries out one use of a world object: Start fetches the object by the player's selected GUID,
 * uses it and plays the animation slot it answers with; Finish or Abort then reports back to it.
 * The object is never kept as a member. Start, HasFinished, Finish and Abort look it up again, so
 * one that disappears midway cannot hold the move open or be called through a stale pointer. The
 * only state carried from Start to Finish is whether a take-focus object was off beforehand.
 */
#include "game/player/KX_Player_Move_UseObject.h"

#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/machines/KX_ClientEntity_TakeFocusObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Move_StartUsingObject.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

KX_Player_Move_UseObject::KX_Player_Move_UseObject(KX_Player_Movement_System* system)
    : KX_Player_Move_Anim(system, "UseObject") {
    m_usProperties = kProperties;
    m_ucAnimProperties = 0;
    m_uAnimation = kDefaultSlot;
}

uint32_t KX_Player_Move_UseObject::CrouchedUseSlot(uint32_t slot) {
    switch (slot) {
        case 93: return 146;
        case 131: return 147;
        default: return slot;
    }
}

bool KX_Player_Move_UseObject::Start() {
    KX_ClientActor_Player* const player = Player();
    const uint32_t used = player != nullptr ? player->m_uSelectedUsableGUID : 999;
    KX_ClientEntity_UsableObject* const usable = KX_Player_Move_StartUsingObject::FindUsable(used);
    if (usable == nullptr) {
        return false;
    }
    SetProperty(kDisablesWeapon, true);
    // A rifle chip volume is the exception to the disabled weapon. If it is already on before this
    // use, the rifle is set up at once, with its silencer when the turret's static flag says so.
    if (KX_Player_Move_StartUsingObject::FindRifleChipVolume(used) != nullptr) {
        SetProperty(kDisablesWeapon, false);
        if (usable->IsOn()) {
            player->SetupWeapon(KX_ClientActor_Player::kRifleWeaponId);
            KX_Weapon* const weapon = player->GetWeapon();
            // The type is checked before the cast below, because the player may still hold another
            // weapon after SetupWeapon.
            if (weapon != nullptr && weapon->GetType() == KX_ClientActor_Player::kRifleWeaponId &&
                KX_ClientActor_DodezaTurret::s_bSilenced) {
                static_cast<KX_Weapon_Dodeza*>(weapon)->AttachSilencer();
            }
        }
    }
    // Must be read before Use, which may switch the object on; Finish needs the state from before.
    m_bFocusObjectWasOff = KX_Player_Move_StartUsingObject::FindTakeFocus(used) != nullptr && !usable->IsOn();
    // The use itself happens here: the object sends its messages and names the animation.
    uint32_t slot = usable->Use(player->GetGuid());
    // A crouched player gets the crouched form where there is one: slot 93 becomes 146, while slot
    // 5 stays 5.
    if (player->IsCrouched()) {
        slot = CrouchedUseSlot(slot);
    }
    m_uAnimation = slot;
    return KX_Player_Move_Anim::Start();
}

bool KX_Player_Move_UseObject::HasFinished() const {
    if (!KX_Player_Move_Anim::HasFinished()) {
        return false;
    }
    const KX_ClientActor_Player* const player = Player();
    const KX_ClientEntity_UsableObject* const usable =
        player != nullptr ? KX_Player_Move_StartUsingObject::FindUsable(player->m_uSelectedUsableGUID) : nullptr;
    // An object that can no longer be found counts as done, so the move ends with its animation.
    return usable == nullptr || usable->IsFinishedUsing();
}

void KX_Player_Move_UseObject::GetVelocity(Tavik_Vector_3& out) const {
    KX_Player_Move_Anim::GetVelocity(out);
    const KX_ClientActor_Player* const player = Player();
    if (player != nullptr && KX_Player_Move_StartUsingObject::FindZovadaz(player->m_uSelectedUsableGUID) != nullptr) {
        out = Tavik_Vector_3();  // the gun is used from where the player stands
    }
}

void KX_Player_Move_UseObject::Finish() {
    KX_Player_Move::Finish();
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return;
    }
    // The request is cleared before the object is looked up, so that it does not stay pending when
    // the object is gone.
    player->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, false);
    const uint32_t used = player->m_uSelectedUsableGUID;
    KX_ClientEntity_UsableObject* const usable = KX_Player_Move_StartUsingObject::FindUsable(used);
    if (usable == nullptr) {
        return;
    }
    usable->FinishUsing(player->GetGuid());
    // Focus is taken only when this use began with the object off; using one that was already on
    // sends no focus message.
    if (KX_ClientEntity_TakeFocusObject* const focus = KX_Player_Move_StartUsingObject::FindTakeFocus(used);
        focus != nullptr && m_bFocusObjectWasOff) {
        focus->SendTakeFocusMessage(player->GetGuid());
    }
}

void KX_Player_Move_UseObject::Abort() {
    KX_Player_Move::Abort();
    const KX_ClientActor_Player* const player = Player();
    KX_ClientEntity_UsableObject* const usable =
        player != nullptr ? KX_Player_Move_StartUsingObject::FindUsable(player->m_uSelectedUsableGUID) : nullptr;
    // An object that has already finished its own part is not told to abort.
    if (usable != nullptr && !usable->IsFinishedUsing()) {
        usable->AbortUse();
    }
}
