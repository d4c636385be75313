// A Rivu infantryman (character types 4, 11, 12, 22 and 33), client half: the Rivu soldier with the
// standard tank, named by its character type and skin. Standing on flag 51 (and neither aiming nor
// staggered) it plays anim 32 once; otherwise the humanoid's standing anims.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_Rivu.h"

class KX_ClientActor_RivuInfantryman : public KX_ClientActor_Rivu {
public:
    KX_ClientActor_RivuInfantryman();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientActor_RivuInfantryman* Create(const Tavik_Vector_3& position, float yaw, float health,
                                                  uint32_t skin, int32_t textureIndex);

    static constexpr uint32_t kIntactTank = 0xAD913FBB;
    static constexpr uint32_t kBurstTank = 0x39C8D3B7;
    // The texture that makes a plain Rivu skin the kind with class text 373.
    static constexpr uint32_t kSecondKindTexture = 0x7C92C843;
    uint32_t GetIntactAirTankSkinHash() const override { return kIntactTank; }
    uint32_t GetExplodedAirTankSkinHash() const override { return kBurstTank; }
    int32_t GetClassNameTextID() const override;
    void UpdateAnimation() override;

    static constexpr uint32_t kFlagGesture = 51;
    static constexpr uint32_t kAnimGesture = 32;

protected:
    explicit KX_ClientActor_RivuInfantryman(uint16_t classification);
};
