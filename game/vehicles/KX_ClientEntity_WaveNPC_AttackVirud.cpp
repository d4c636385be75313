/*
 * Keeps an attack dropship entered, for as long as it exists, in three lists: the class's own, the
 * radar's flak cannon list and the Vizaz launcher's target list.
 */
#include "game/vehicles/KX_ClientEntity_WaveNPC_AttackVirud.h"

#include "game/hud/KX_HUD_Radar.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

Tavik_Hashed_List<KX_ClientEntity_WaveNPC_AttackVirud> KX_ClientEntity_WaveNPC_AttackVirud::s_xList(2);

KX_ClientEntity_WaveNPC_AttackVirud::KX_ClientEntity_WaveNPC_AttackVirud(
    const KX_Msg_WaveNPC_ClientUpdateStandard& update)
    : KX_ClientEntity_WaveNPC(update) {
    s_xList.AddToList(this);
    KX_HUD_Radar::s_xFlakCannonRadarList.AddToList(this);
    KX_Weapon_VizazLauncher::AddToVizazTargetList(this);
}

// Undoes the constructor's three additions. A list joined there needs its removal here, or it
// would keep a pointer to a destroyed dropship.
KX_ClientEntity_WaveNPC_AttackVirud::~KX_ClientEntity_WaveNPC_AttackVirud() {
    s_xList.Remove(this);
    KX_HUD_Radar::RemoveFromFlakCannonRadarList(this);
    KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(this);
}

uint32_t KX_ClientEntity_WaveNPC_AttackVirud::GetHitEffectHashID(KX_WEAPON_ID /*weapon*/,
                                                                 int32_t /*hitLocation*/) const {
    return kHitEffect;
}
