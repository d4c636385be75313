// The flak cannon of a wave: it only puts on a show. Its update's firing byte carries whether the cutscene
// lets it fire, from which the clients play the firing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

class KX_ServerEntity_WaveNPC_FlakCannon : public KX_ServerEntity_WaveNPC {
public:
    static constexpr int32_t kKind = KX_WAVENPC_FLAK_CANNON;

    KX_ServerEntity_WaveNPC_FlakCannon(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                       int32_t animationIndex, uint32_t animationMode, float animationStart,
                                       uint32_t guid);

    void FillWaveNPCMembers(KX_Msg_WaveNPC_ClientUpdateStandard& update) override;
};
