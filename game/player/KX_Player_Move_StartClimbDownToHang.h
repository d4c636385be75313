// The local player's step to a cliff edge it pushes the stick over while standing on the ground: it
// finds the cliff face, checks that the climb down ends where the player fits, and on its first update
// snaps the player to the edge facing out, handing over to the climb down.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_StartClimbDownToHang : public KX_Player_Move_Position {
public:
    static constexpr uint16_t kProperties = 0x2CD0;
    static constexpr float kWalkSpeed = 1.28f;
    static constexpr float kOnGround = 0.01f;
    static constexpr float kFaceProbeOut = 0.5f;
    static constexpr float kFaceProbeDrop = 0.1f;
    static constexpr float kEdgeBack = 0.4f;
    static constexpr float kTopProbeRaise = 0.1f;
    static constexpr float kTopProbeLength = 0.5f;
    static constexpr uint32_t kSlotClimbDown = 78;

    explicit KX_Player_Move_StartClimbDownToHang(KX_Player_Movement_System* system);
    bool ShouldStart() override;
    bool HasFinished() const override { return true; }

protected:
    // The height of the player's animation above the ground below it.
    virtual float GetHeightAboveGround() const;
};
