// A player character (character type 3) as every machine sees it, client half.
// Not built yet: a shell that keeps what it is made from and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_GI.h"

class KX_ClientActor_Tolvo : public KX_ClientActor_GI {
public:
    static constexpr uint16_t kClassification = 0x8000;

    KX_ClientActor_Tolvo();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientActor_Tolvo* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                        int32_t textureIndex);

protected:
    explicit KX_ClientActor_Tolvo(uint16_t classification);
};
