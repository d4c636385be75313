// The local player's use of the object it has walked to: the object is used (it answers the animation
// to play), the animation plays until both it and the object are done, and the object is told when the
// player has finished; an object whose focus was off then takes the player's focus.
#pragma once

#include "game/player/KX_Player_Move.h"

class KX_Player_Move_UseObject : public KX_Player_Move_Anim {
public:
    static constexpr uint16_t kProperties = 0x2C90;
    static constexpr uint32_t kDefaultSlot = 5;

    explicit KX_Player_Move_UseObject(KX_Player_Movement_System* system);
    // It always follows the walk.
    bool ShouldStart() override { return true; }
    bool Start() override;
    bool HasFinished() const override;
    void GetVelocity(Tavik_Vector_3& out) const override;
    void Finish() override;
    void Abort() override;

    // The crouched form of a use slot (93 and 131 have one); the slot itself otherwise.
    static uint32_t CrouchedUseSlot(uint32_t slot);
    bool FocusObjectWasOff() const { return m_bFocusObjectWasOff; }

private:
    bool m_bFocusObjectWasOff = false;
};
