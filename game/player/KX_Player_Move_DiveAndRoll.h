// The local player's evasive dive or roll on the action key: a roll along the stick (forwards,
// backwards or to either side of the camera while aiming, a dive along the stick otherwise), or a dodge
// in place with the stick at rest. Near a wall it must point away from the wall. A roll that ends under
// a low ceiling carries on as its crouched twin.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_DiveAndRoll : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0x6C90;
    static constexpr float kBlend = 0.1f;
    static constexpr uint32_t kAllowDive = 0x80;
    static constexpr uint32_t kSlotRollForward = 98;
    static constexpr uint32_t kSlotRollForwardCrouched = 148;
    static constexpr uint32_t kSlotRollBackward = 96;
    static constexpr uint32_t kSlotRollBackwardCrouched = 134;
    static constexpr uint32_t kSlotRollLeft = 94;
    static constexpr uint32_t kSlotRollLeftCrouched = 149;
    static constexpr uint32_t kSlotRollRight = 95;
    static constexpr uint32_t kSlotRollRightCrouched = 150;
    static constexpr uint32_t kSlotDiveCrouched = 46;
    static constexpr uint32_t kSlotDodge = 135;
    // While the roll tucks the player in, it is crouched.
    static constexpr float kTuckStart = 0.381f;
    static constexpr float kTuckEnd = 0.786f;
    static constexpr float kWeaponOffAfter = 0.5f;
    static constexpr float kCrouchedSwitchBlend = 0.2f;
    // Rifle states of loading and unloading an attachment.
    static constexpr uint32_t kRifleLoadingState = 7;
    static constexpr uint32_t kRifleUnloadingState = 8;

    explicit KX_Player_Move_DiveAndRoll(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool Start() override;
    KX_Player_Move* Update() override;

    // The crouched counterpart of a standing roll slot; the slot itself for any other.
    static uint32_t CrouchedTwin(uint32_t slot);

private:
    // The stick in the world (x strafe, z forward), normalised, and its length before.
    void ReadStick(Tavik_Vector_3& direction, float& magnitude) const;
};
