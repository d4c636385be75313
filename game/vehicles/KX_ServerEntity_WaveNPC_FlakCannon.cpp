/*
 * Marks the cannon as a large target and passes the cutscene's firing permission to the clients in
 * each update; no gun is created here.
 */
#include "game/vehicles/KX_ServerEntity_WaveNPC_FlakCannon.h"

#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"

KX_ServerEntity_WaveNPC_FlakCannon::KX_ServerEntity_WaveNPC_FlakCannon(KX_ServerCutscene_Actor_WaveNPC* actor,
                                                                       int32_t skinIndex, int32_t animationIndex,
                                                                       uint32_t animationMode, float animationStart,
                                                                       uint32_t guid)
    : Tavik_Entity_Server(guid),
      KX_ServerEntity_WaveNPC(actor, skinIndex, animationIndex, animationMode, animationStart, guid) {
    m_iKind = kKind;
    SetFlags(GetFlags() | FLAG_LARGE);
}

void KX_ServerEntity_WaveNPC_FlakCannon::FillWaveNPCMembers(KX_Msg_WaveNPC_ClientUpdateStandard& update) {
    // The base class fills its members first, so the firing byte set below stands whatever it
    // wrote there.
    KX_ServerEntity_WaveNPC::FillWaveNPCMembers(update);
    update.m_ucWeaponFiring = m_bFiringEnabled ? 1 : 0;
}
