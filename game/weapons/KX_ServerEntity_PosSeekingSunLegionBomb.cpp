/*
 * Sets up the falling bomb's numbers and turns its expiry into a damaging blast aimed straight
 * down and credited to the firer.
 */
#include "game/weapons/KX_ServerEntity_PosSeekingSunLegionBomb.h"

#include "game/core/KX_Damage_System.h"

const KX_DamageBlock KX_ServerEntity_PosSeekingSunLegionBomb::xDAMAGE(10.0f, 20.0f, 0.0f, 0.0f, 5.0f);

KX_ServerEntity_PosSeekingSunLegionBomb::KX_ServerEntity_PosSeekingSunLegionBomb(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1),
      KX_ServerEntity_SunLegionBomb(guid, kClassification, 20.0f, 30.0f) {}

KX_ServerEntity_PosSeekingSunLegionBomb::~KX_ServerEntity_PosSeekingSunLegionBomb() = default;

void KX_ServerEntity_PosSeekingSunLegionBomb::TimerReachedZero() {
    // Burst() gates the blast: when it returns false the call ends here, so no damage is dealt
    // without a successful burst.
    if (!Burst()) {
        return;
    }
    KX_Damage_System::CreateExplosion(GetPosition(), Tavik_Vector_3(0.0f, -1.0f, 0.0f), kBlastRadius, xDAMAGE, 999,
                                      GetFirerGuid(), static_cast<KX_WEAPON_ID>(kWeaponID), GetGuid());
}
