// The traitor general's dropship in a wave: the attack dropship under a kind of its own, whose clients
// carry the armour plates that the level knocks off.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_AttackVirud.h"

class KX_ServerEntity_WaveNPC_TraitorGeneralVirud : public KX_ServerEntity_WaveNPC_AttackVirud {
public:
    static constexpr int32_t kKind = KX_WAVENPC_TRAITOR_GENERAL_VIRUD;

    KX_ServerEntity_WaveNPC_TraitorGeneralVirud(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                                int32_t animationIndex, uint32_t animationMode,
                                                float animationStart, uint32_t guid, float missileLeadTime);
};
