/*
 * Fires bolts from alternate barrels of a gun emplacement, with the work divided between the
 * firing copy and the server. FireRound switches barrel, places the flash there and sends that
 * muzzle's position and direction in a weapon hit message. HandleHitMessage unpacks the two and
 * launches the bolt. The barrel index links the shot to its effects, so it has to change before
 * either position is looked up.
 */
#include "game/weapons/KX_Weapon_HellCannon.h"

#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Settings.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_WeaponID.h"

Tavik_Hashed_List<KX_ClientEntity_HittableObject> KX_Weapon_HellCannon::s_xHellCannonTargetList(8);
const KX_WeaponStatistics KX_Weapon_HellCannon::s_xStatistics = {
    1, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 750.0f, 1000.0f, 1, 1, 10.0f, 0, 1, 2, 0xD843C60Du};
// All zero, and the launch passes no damage to the projectile, so a bolt's damage does not come
// from this table.
const KX_DamageBlock KX_Weapon_HellCannon::s_xDamage(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_HellCannon::s_axWeaponSounds[NUM_BASE_STATES] = {};

KX_Weapon_HellCannon::KX_Weapon_HellCannon(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_HELL_CANNON, s_xStatistics, s_xDamage, s_axWeaponSounds) {}

int32_t KX_Weapon_HellCannon::GetNPCBurstLength() const {
    Tavik_Random::s_xSharedGenerator.Step();
    return 1;
}

void KX_Weapon_HellCannon::GetRecoilCameraParams(float& amplitude, float& frequency, float& duration,
                                                 bool /*reduced*/) const {
    amplitude = 0.05f;
    frequency = 25.0f;
    duration = 0.4f;
}

bool KX_Weapon_HellCannon::FireRound() {
    // The index flips between 0 and 1 before the shot. It starts at 0, so the first bolt leaves
    // from barrel 1, the second from barrel 0.
    m_ucBarrel = m_ucBarrel >= 1 ? 0 : static_cast<uint8_t>(m_ucBarrel + 1);
    // Has to follow the barrel switch, or the flash would show at the barrel that fired last time.
    UpdateMuzzleFlashPosition();
    m_uFlags |= FLAG_ROUND_FIRED;
    m_fMuzzleFlashTimer = GetMuzzleFlashDisplayTime();
    MakeGunshotSoundForAI();
    // Flag, flash and AI gunshot noise are done on whichever copy runs this; only a player's or
    // AI's copy off the server goes on to report a shot.
    if (IsServer() || (!IsAI() && !IsPlayer())) {
        return true;
    }
    // From the weapon's own place, or the chosen barrel's muzzle when a local player mans the gun.
    Tavik_Vector_3 launch = m_xPosition;
    Tavik_Matrix_3x3 orientation = m_xOrientation;
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
    // Finds the emplacement through the object the player has taken focus of. For an AI gunner
    // there is no such player, so the weapon's own position and orientation are sent.
    if (const KX_ClientEntity_GunEmplacement* const gun =
            player != nullptr ? KX_ClientEntity_GunEmplacement::FindEntity(player->GetTakeFocusObject()) : nullptr) {
        gun->GetMuzzleFlashPosition(launch, m_ucBarrel, &orientation);
    }
    // Column 2 is the forward axis, taken after the gun may have replaced the orientation, so the
    // bolt follows the barrel and not the gunner.
    const Tavik_Vector_3 direction = orientation.GetColumn(2);
    if (Tavik_Message* const message = KX_Msg_WeaponHit::CreateMsgAndFillInData(
            this, launch, direction, 0, 0, 0, -1, false, GetType(), KX_Msg_WeaponHit::kNoExtra)) {
        SendMessageFromOwner(message, m_uOwnerGuid);
    }
    // Shots are counted for players only, and only in game type 0.
    if (IsPlayer() && KX_Settings::s_eGameType == 0) {
        KX_GameStats::RegisterShotFired(m_uOwnerGuid, false);
    }
    AddRecoilFX(false);
    return true;
}

bool KX_Weapon_HellCannon::HandleHitMessage(const Tavik_Message* message) {
    KX_Msg_WeaponHit hit;
    // Only a whole report launches.
    if (message == nullptr || !Tavik_MessageData::Read(*message, hit)) {
        return true;
    }
    Tavik_Vector_3 direction;
    // The message's normal field carries the aim here, not a surface normal. It is packed into 16
    // bits, so the bolt's direction is a close approximation of the one sent.
    Tavik_NetMsg_Data_CompressedNormal::From16Bits(hit.m_usNormal, &direction);
    m_uFlags |= FLAG_ROUND_FIRED;
    // The direction is scaled to the bolt's speed, so an aim along +z becomes (0, 0, 300). The
    // true flag adds the firer's own velocity, as for a rider's grenade shell.
    KX_ServerEntity_Projectile::CreateAndLaunch(kBoltType, hit.m_xHitPoint, direction * kBoltSpeed, m_uOwnerGuid, true,
                                                Tavik_Vector_3());
    return true;
}

void KX_Weapon_HellCannon::UpdateMuzzleFlashPosition() {
    // Looks the owner up among all actors, not just players, so an AI gunner's flash is placed at
    // the barrel too. If the owner or the gun is not found, the effects stay where they are.
    const KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    if (const KX_ClientEntity_GunEmplacement* const gun =
            owner != nullptr ? KX_ClientEntity_GunEmplacement::FindEntity(owner->GetTakeFocusObject()) : nullptr) {
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        gun->GetMuzzleFlashPosition(position, m_ucBarrel, &orientation);
        PlaceMuzzleEffects(position, orientation);
    }
}
