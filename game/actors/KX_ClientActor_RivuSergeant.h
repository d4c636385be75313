// A Rivu sergeant (character types 9 and 34), client half.
// Its tank and its name follow the skin it wears; on flag 36 it plays layer 11 once, moving or not.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_Rivu.h"

class KX_ClientActor_RivuSergeant : public KX_ClientActor_Rivu {
public:
    KX_ClientActor_RivuSergeant();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientActor_RivuSergeant* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                               int32_t textureIndex);

    void SetupSound() override;
    void UpdateAnimation() override;

    static constexpr uint32_t kFlagOrder = 36;
    static constexpr uint32_t kLayerOrder = 11;

    uint32_t GetIntactAirTankSkinHash() const override;
    uint32_t GetExplodedAirTankSkinHash() const override;
    int32_t GetClassNameTextID() const override;

protected:
    explicit KX_ClientActor_RivuSergeant(uint16_t classification);
};
