/*
 * Supplies the tables that set this gun apart and leaves firing, ammunition and reloading to the
 * tabled base class. The constructor passes statistics, damage and sounds up and then sets the
 * owner animation table itself; the two overrides add the model's glow and choose the tracer.
 */
#include "game/weapons/KX_Weapon_GalaRifle.h"

#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_GalaRifle::s_xStatistics = {
    40, 40.0f, 2.0f, 0.1f, 0.1f, 0.05f, 0.04f, 4, 2.0f, 12.5f, 20.0f, 3, 5, 0.75f,
    0x5bad02d1u, 1, 5, 0x4d29c1c7u};
const KX_DamageBlock KX_Weapon_GalaRifle::s_xDamage(4.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_GalaRifle::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},
    {1369, false, 1.0f, 0.01f, 3},
    {0, false, 1.0f, 0.0f, 0},
    {1303, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};
const uint32_t KX_Weapon_GalaRifle::s_auOwnerAnims[NUM_BASE_STATES] = {0, 1, 0, 0, 0, 0, 0};

KX_Weapon_GalaRifle::KX_Weapon_GalaRifle(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_GALA_RIFLE, s_xStatistics, s_xDamage, s_axSounds) {
    // Only the pointer is stored, so the table must outlive the weapon, which a static array does.
    m_puOwnerAnims = s_auOwnerAnims;
}

void KX_Weapon_GalaRifle::SetupAttachment() {
    KX_Weapon_Tabled::SetupAttachment();
    static const uint32_t kMarkers[] = {0x9c15bd4du};
    AddModelCoronas(kMarkers, 1, "\\SpecialFX\\corona_SMG.bmp");
}

void KX_Weapon_GalaRifle::GetTracerFireParams(float /*distance*/, uint32_t& beamTemplate, float& /*speed*/,
                                              float& streak) const {
    // The speed argument is left as the caller set it; only the beam template and the streak are
    // filled in.
    SetTracer(1, 2.0f, beamTemplate, streak);
}
