/*
 * Walks the player to the object he has asked to use, and gets his weapon into the state that
 * object needs on the way. The start test latches the object's GUID and targets, and also issues
 * the weapon requests and the network message. Update looks the object up again by that GUID,
 * keeps the target position current and holds the timers while the rifle settles. HasFinished
 * keeps the move open until the weapon is ready as well as the walk done. The weapon checks after
 * the start go by the player's current selection, not the latched GUID.
 */
#include "game/player/KX_Player_Move_StartUsingObject.h"

#include <cmath>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/machines/KX_ClientEntity_TakeFocusObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"

namespace {

// The GUID that stands for no object; the lookups for usables, chip volumes and emplacements
// answer null for it without searching.
constexpr uint32_t kGuidNone = 999;

uint32_t WeaponType(const KX_Weapon* weapon) { return weapon != nullptr ? weapon->GetType() : 0; }

// The rifle is not ready while it changes state or carries an underslung weapon.
bool IsRifleSettling(const KX_ClientActor_Player& player) {
    const KX_Weapon* const weapon = player.GetWeapon();
    if (player.GetUnderslungWeaponType() != 0) {
        return true;
    }
    if (weapon == nullptr) {
        return false;
    }
    // Out of ammo and holstered both count as settled. Such a rifle may never report ready, and
    // Update would otherwise keep renewing the time limits.
    return weapon->IsHolstering() || !(weapon->IsReadyToFire() || weapon->IsOutOfAmmo() || weapon->IsHolstered());
}

}  // namespace

KX_Player_Move_StartUsingObject::KX_Player_Move_StartUsingObject(KX_Player_Movement_System* system)
    : KX_Player_Move_Position(system, "StartUsingObject") {
    m_usProperties = kProperties;
}

KX_ClientEntity_UsableObject* KX_Player_Move_StartUsingObject::FindUsable(uint32_t guid) {
    return guid == kGuidNone ? nullptr : KX_ClientEntity_UsableObject::s_xList.FindObject(guid);
}

KX_ClientEntity_BiochipPlacementVolume* KX_Player_Move_StartUsingObject::FindRifleChipVolume(uint32_t guid) {
    KX_ClientEntity_BiochipPlacementVolume* const volume =
        guid == kGuidNone ? nullptr : KX_ClientEntity_BiochipPlacementVolume::s_xList.FindObject(guid);
    return volume != nullptr && volume->GetChipType() == kRifleChip ? volume : nullptr;
}

KX_ClientEntity_GunEmplacement* KX_Player_Move_StartUsingObject::FindZovadaz(uint32_t guid) {
    KX_ClientEntity_GunEmplacement* const gun = guid == kGuidNone ? nullptr : KX_ClientEntity_GunEmplacement::FindEntity(guid);
    return gun != nullptr && gun->GetClassification() == kClassZovadaz ? gun : nullptr;
}

KX_ClientEntity_TakeFocusObject* KX_Player_Move_StartUsingObject::FindTakeFocus(uint32_t guid) {
    return KX_ClientEntity_TakeFocusObject::FindEntity(guid);
}

bool KX_Player_Move_StartUsingObject::ShouldStart() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    // An earlier poll may have cleared this property for a chip volume or an emplacement, so each
    // poll sets it again before deciding.
    SetProperty(kDisablesWeapon, true);
    if (!player->TestPlayerFlag(KX_ClientActor_Player::kFlagUseRequested)) {
        return false;
    }
    m_uObjectGUID = player->m_uSelectedUsableGUID;
    KX_ClientEntity_UsableObject* const usable = FindUsable(m_uObjectGUID);
    if (usable == nullptr) {
        return false;
    }
    const uint32_t playerGuid = player->GetGuid();
    usable->GetUsePosition(m_xTargetPosition, playerGuid);
    const float yaw = usable->GetUseOrientation(playerGuid);
    // A rotation about the y axis alone, built from half the yaw: a yaw of 90 degrees gives y and
    // w of about 0.707 each.
    m_xTargetOrientation = Tavik_Quat(0.0f, std::sin(0.5f * yaw), 0.0f, std::cos(0.5f * yaw));

    // These act on every poll with the request set, whether or not the walk then starts.
    if (KX_ClientEntity_BiochipPlacementVolume* const volume = FindRifleChipVolume(m_uObjectGUID)) {
        KX_Weapon* const weapon = player->GetWeapon();
        // The change to the rifle is spread over polls. While another weapon is in hand only its
        // holstering is requested, and the rifle is set up on a later poll that finds no weapon.
        if (WeaponType(weapon) != KX_ClientActor_Player::kRifleWeaponId) {
            if (weapon != nullptr) {
                weapon->RequestHolster();
            } else {
                player->SetupWeapon(KX_ClientActor_Player::kRifleWeaponId);
            }
        }
        if (volume->IsOn()) {
            // Creating the message can yield null, in which case nothing is sent on this poll; the
            // next poll with the request set tries again.
            if (Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageRifleChipUser, 0, 0, nullptr)) {
                message->m_uDestination = volume->GetGuid();
                message->m_uSource = playerGuid;
                message->m_uFlags |= Tavik_Message::kFlagReliable;
                Tavik_Network::Send(message, true, true);
            }
        }
        SetProperty(kDisablesWeapon, false);
    }
    // Only an emplacement that is not on needs the weapon away. With no weapon in hand nothing is
    // requested and the property stays set.
    if (const KX_ClientEntity_GunEmplacement* const gun = FindZovadaz(m_uObjectGUID);
        gun != nullptr && !gun->IsOn() && player->GetWeapon() != nullptr) {
        player->GetWeapon()->RequestHolster();
        SetProperty(kDisablesWeapon, false);
    }
    return KX_Player_Move_Position::ShouldStart();
}

KX_Player_Move* KX_Player_Move_StartUsingObject::Update() {
    // The object is looked up afresh on every update because it can vanish during the walk; no
    // pointer to it is kept between frames.
    KX_ClientEntity_UsableObject* const usable = FindUsable(m_uObjectGUID);
    if (usable == nullptr) {
        return nullptr;  // the object has gone: nothing to abort
    }
    const KX_ClientActor_Player* const player = Player();
    if (player != nullptr && FindRifleChipVolume(player->m_uSelectedUsableGUID) != nullptr && IsRifleSettling(*player)) {
        // The walk waits for the rifle.
        m_fTimeLeft = kTimeLimit;
        m_fStuckTimeLeft = kStuckTime;
    }
    // Fetched again so that the walk follows an object that moves; the target orientation stays as
    // the start test set it.
    usable->GetUsePosition(m_xTargetPosition, kGuidNone);
    return KX_Player_Move_Position::Update();
}

// The weapon conditions come first and can only hold the move open. The focus test follows, so a
// player who already holds the object's focus skips the walk but not the wait for his weapon.
bool KX_Player_Move_StartUsingObject::HasFinished() const {
    const KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return false;
    }
    const uint32_t used = player->m_uSelectedUsableGUID;
    const KX_Weapon* const weapon = player->GetWeapon();
    if (FindRifleChipVolume(used) != nullptr && weapon != nullptr &&
        (weapon->IsHolstering() || !(weapon->IsReadyToFire() || weapon->IsHolstered() || weapon->IsOutOfAmmo()))) {
        return false;
    }
    // A requested holster is not enough here: the weapon must be fully away before the emplacement
    // is used.
    if (const KX_ClientEntity_GunEmplacement* const gun = FindZovadaz(used);
        gun != nullptr && !gun->IsOn() && weapon != nullptr && !weapon->IsHolstered()) {
        return false;
    }
    if (const KX_ClientEntity_TakeFocusObject* const focus = FindTakeFocus(used);
        focus != nullptr && focus->GetHolderGUID() == player->GetGuid()) {
        return true;  // already his: used where he stands
    }
    return KX_Player_Move_Position::HasFinished();
}

void KX_Player_Move_StartUsingObject::Abort() {
    KX_ClientActor_Player* const player = Player();
    if (player == nullptr) {
        return;
    }
    // With the request left set, the next poll of ShouldStart would begin the same walk again.
    player->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, false);
    if (FindRifleChipVolume(player->m_uSelectedUsableGUID) != nullptr && player->GetWeapon() != nullptr) {
        // Asks for the weapon back, since the start test may have had it holstered for the chip
        // volume.
        player->GetWeapon()->RequestDraw();
    }
}
