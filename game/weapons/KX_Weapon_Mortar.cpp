/*
 * Launches a mortar round in two steps: the bearer's copy sends a launch message from the muzzle,
 * and the server's copy creates the projectile from it. Unlike the hell cannon's hit message, this
 * one carries a target position as well as the launch point. PlaySound adjusts the firing sound's
 * radius after the base class has started it.
 */
#include "game/weapons/KX_Weapon_Mortar.h"

#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/weapons/KX_Msg_WeaponLaunch.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_Mortar::s_xStatistics = {
    1, 200.0f, 3.0f, 5.0f, 0.04f, 0.015f, 0.04f, 1, 1.0f, 75.0f, 200.0f, 1, 1, 1.5f, 0xC051FE95u, 1, 2, 0x14C0B138u};
const KX_Weapon::StateSoundData KX_Weapon_Mortar::s_axWeaponSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},    {KX_Weapon_Mortar::kFiringSound, false, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 0},
    {1303, false, 1.0f, 0.0f, 1}, {0, false, 1.0f, 0.0f, 0},                                {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};

KX_Weapon_Mortar::KX_Weapon_Mortar(uint32_t ownerGuid)
    : KX_Weapon_Zovadaz(ownerGuid, KX_WEAPON_MORTAR, s_xStatistics, s_axWeaponSounds) {}

bool KX_Weapon_Mortar::FireRound() {
    m_fMuzzleFlashTimer = 0.1f;
    m_uFlags |= FLAG_ROUND_FIRED;
    // The server's copy stops here; its projectile is created when the launch message arrives in
    // HandleHitMessage.
    if (IsServer() || (!IsAI() && !IsPlayer())) {
        return true;
    }
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    if (owner == nullptr) {
        return false;
    }
    // The weapon's own position is the starting value, and the bearer's muzzle marker is written
    // over it.
    Tavik_Vector_3 launch = m_xPosition;
    owner->GetMarkerPositionAndOrientation(kMuzzleMarker, &launch, nullptr, 0);
    SendLaunch(launch);
    return true;
}

bool KX_Weapon_Mortar::HandleHitMessage(const Tavik_Message* message) {
    KX_Msg_WeaponLaunch launch;
    // Only a completely read message launches a round; any other is still reported as handled.
    if (!KX_Msg_WeaponLaunch::ReadWhole(message, launch)) {
        return true;
    }
    // The round works out its own arc to the target.
    KX_ServerEntity_Projectile::CreateAndLaunch(kRound, launch.m_xLaunchPoint, Tavik_Vector_3(), m_uOwnerGuid, false,
                                                launch.m_xTargetPosition);
    m_uFlags |= FLAG_ROUND_FIRED;
    return true;
}

bool KX_Weapon_Mortar::PlaySound(const StateSoundData& record) {
    const bool started = KX_Weapon_Zovadaz::PlaySound(record);
    // The handle is valid only after a successful start, and other states play other sounds
    // through this method, so the sound's ID is checked before its radius is changed.
    if (!started || Tavik_Sound_System::GetSoundIDFromSoundHandle(m_iSoundHandle) != kFiringSound) {
        return started;
    }
    const float range = Tavik_Sound_System::IsPositionInRange(
        m_xPosition, Tavik_Sound_System::GetDefaultOuterRadius(kFiringSound), 1.0f);
    // A value of 0.3 is widened to the radius that gives half level at this position; 0.7 is loud
    // enough and 0 is out of hearing, so both keep the default radius.
    if (ShouldWidenSound(range)) {
        Tavik_Sound_System::SetSoundRadius(m_iSoundHandle, -1.0f,
                                           Tavik_Sound_System::GetRequiredOuterRadius(m_xPosition, 0.5f, 1.0f));
    }
    return started;
}
