// The Dovure, a Rivu soldier with a shield (character type 18), client half.
// It carries the standard tank and a shield on its "shield" marker. Crouching plants the shield, which then
// stops shots (it takes part in line-of-sight tests); standing lifts it again, and at rest or on the move it
// is carried and shots pass it by.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_Rivu.h"

class Tavik_AnimationAttachment;

class KX_ClientActor_Dovure : public KX_ClientActor_Rivu {
public:
    static constexpr uint32_t kShieldHash = 0xCA281F69;      // "shield": skin, attachment id and marker
    static constexpr uint32_t kShieldRestAnim = 0xEDB02EEA;  // "shield_rest"
    static constexpr uint32_t kShieldPlantAnim = 0x2C23BB20;
    static constexpr uint32_t kShieldLiftAnim = 0xA823DFE2;
    static constexpr uint32_t kAnimPlant = 25;
    static constexpr uint32_t kAnimLift = 26;
    static constexpr uint32_t kFlagHoldShield = 58;

    KX_ClientActor_Dovure();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientActor_Dovure* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                         int32_t textureIndex);

    // The client actor's, then the shield hangs on its marker, at rest and out of line-of-sight tests.
    void Initialise(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin) override;
    void UpdateAnimation() override;
    // A death lowers the shield to rest (and out of the way of shots) first.
    bool HandleMessage(const Tavik_Message* message) override;

    uint32_t GetIntactAirTankSkinHash() const override { return 0xAD913FBB; }
    uint32_t GetExplodedAirTankSkinHash() const override { return 0x39C8D3B7; }
    int32_t GetClassNameTextID() const override { return 377; }

    // The shield's model, null when it could not be attached.
    Tavik_Animation* GetShieldAnimation() const;
    // Whether line-of-sight tests meet the shield.
    bool IsShieldBlocking() const;

protected:
    explicit KX_ClientActor_Dovure(uint16_t classification);

private:
    Tavik_AnimationAttachment* FindShieldLink() const;
    // The shield plays the clip (looped or once) and stops shots or lets them by.
    void PlayShield(uint32_t clip, bool looped, bool blocking);
};
