// The Dovure, a Rivu soldier with a shield (character type 18), client half.
// It carries the standard tank; its shield is not built yet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_Rivu.h"

class KX_ClientActor_Dovure : public KX_ClientActor_Rivu {
public:
    KX_ClientActor_Dovure();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientActor_Dovure* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                         int32_t textureIndex);

    uint32_t GetIntactAirTankSkinHash() const override { return 0xAD913FBB; }
    uint32_t GetExplodedAirTankSkinHash() const override { return 0x39C8D3B7; }
    int32_t GetClassNameTextID() const override { return 377; }

protected:
    explicit KX_ClientActor_Dovure(uint16_t classification);
};
