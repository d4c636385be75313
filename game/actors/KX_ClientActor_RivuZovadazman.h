// A Rivu soldier with a Zovadaz gun (character type 17), client half.
// It carries the standard tank; its alarm (beeps and a rising tone) is not built yet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_Rivu.h"

class KX_ClientActor_RivuZovadazman : public KX_ClientActor_Rivu {
public:
    KX_ClientActor_RivuZovadazman();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientActor_RivuZovadazman* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                                 int32_t textureIndex);

    uint32_t GetIntactAirTankSkinHash() const override { return 0xAD913FBB; }
    uint32_t GetExplodedAirTankSkinHash() const override { return 0x39C8D3B7; }
    int32_t GetClassNameTextID() const override { return 385; }

protected:
    explicit KX_ClientActor_RivuZovadazman(uint16_t classification);
};
