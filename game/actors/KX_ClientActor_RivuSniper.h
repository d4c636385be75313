// A Rivu sniper (character type 13), client half; also the base of Divuro.
// Not built yet: a shell that keeps what it is made from and draws nothing.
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

protected:
    explicit KX_ClientActor_RivuSniper(uint16_t classification);
};
