/*
 * Builds an attack dropship of the wave and then gives it a kind of its own.
 */
#include "game/vehicles/KX_ServerEntity_WaveNPC_TraitorGeneralVirud.h"

KX_ServerEntity_WaveNPC_TraitorGeneralVirud::KX_ServerEntity_WaveNPC_TraitorGeneralVirud(
    KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex, int32_t animationIndex, uint32_t animationMode,
    float animationStart, uint32_t guid, float missileLeadTime)
    : Tavik_Entity_Server(guid),
      KX_ServerEntity_WaveNPC_AttackVirud(actor, skinIndex, animationIndex, animationMode, animationStart, guid,
                                          missileLeadTime) {
    // Set after the base constructor has run, so this kind is the one that stays.
    m_iKind = kKind;
}
