// A Rivu sniper (character type 13), client half; also the base of Divuro.
// Its tank is the sniper's own; its aim beams are not built yet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_Rivu.h"

class KX_ClientActor_RivuSniper : public KX_ClientActor_Rivu {
public:
    KX_ClientActor_RivuSniper();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientActor_RivuSniper* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                             int32_t textureIndex);

    void SetupSound() override;

    uint32_t GetIntactAirTankSkinHash() const override { return 0x298E57BE; }
    uint32_t GetExplodedAirTankSkinHash() const override { return 0x872D021C; }
    int32_t GetClassNameTextID() const override { return 384; }

protected:
    explicit KX_ClientActor_RivuSniper(uint16_t classification);
};
