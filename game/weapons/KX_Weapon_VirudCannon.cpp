/*
 * Supplies the dropship cannon's fixed tables and lengthens its bursts when the owning vehicle's
 * flags ask for it. Burst length and delay put the same question to the owner at each call, so
 * they switch together.
 */
#include "game/weapons/KX_Weapon_VirudCannon.h"

#include "engine/entity/Tavik_Entity_Server.h"
#include "game/vehicles/KX_ServerVehicle_Virud.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_VirudCannon::s_xStatistics = {
    12, 200.0f, 2.3f, 0.03f, 0.1f, 0.1f, 0.04f, 36, 1.0f, 17.0f, 25.0f, -1, -1, 1.5f,
    0, 0, 0, 0xdc4a13ecu};
const KX_DamageBlock KX_Weapon_VirudCannon::s_xDamage(0.0f, 0.0f, 0.0f, 0.0f, 25.0f);
const KX_Weapon::StateSoundData KX_Weapon_VirudCannon::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},
    {1395, true, 1.0f, 0.01f, 1},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};

KX_Weapon_VirudCannon::KX_Weapon_VirudCannon(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_VIRUD_CANNON, s_xStatistics, s_xDamage, s_axSounds) {}

bool KX_Weapon_VirudCannon::HasLongBursts() const {
    // The search is in the server's entity list. An owner that is not found there, or is not a
    // Virud, gives null and so the table's ordinary bursts.
    const auto* const virud = dynamic_cast<const KX_ServerVehicle_Virud*>(Tavik_Entity_Server::s_xList.FindObject(m_uOwnerGuid));
    return virud != nullptr && (virud->GetVehicleFlags() & kLongBurstFlag) != 0;
}

uint32_t KX_Weapon_VirudCannon::GetBurstFireRounds() const {
    // With the flag set this is 136 rounds, paired with the 0.7 delay below.
    return HasLongBursts() ? kLongBurstRounds : KX_Weapon_Tabled::GetBurstFireRounds();
}

float KX_Weapon_VirudCannon::GetBurstFireDelay() const {
    return HasLongBursts() ? kLongBurstDelay : KX_Weapon_Tabled::GetBurstFireDelay();
}
