// A directional menu input device: the pad (or, with the pad centred, the stick) gives a direction that
// moves the selection once and then repeats after a delay while it is held.
#pragma once

#include "engine/menu/Tavik_MenuInputDevice.h"

// Which keys and axes a directional device reads, and its timing.
struct Tavik_MenuControllerKeys {
    uint32_t m_uLeftKey;
    uint32_t m_uRightKey;
    uint32_t m_uUpKey;
    uint32_t m_uDownKey;
    uint32_t m_uXAxis;
    uint32_t m_uYAxis;
    uint32_t m_uPrimaryKey;
    uint32_t m_uBackKey;
    float m_fDeadZone;  // squared stick length below which the stick counts as centred
    float m_fRepeatDelay;
    float m_fRepeatInterval;
    uint32_t m_uSecondPrimaryKey;
    uint32_t m_uStartKey;
};

// The first controller's pad, stick, A, B and the 2 button.
extern const Tavik_MenuControllerKeys g_xWII_CONTROLLER_KEYS;

class Tavik_MenuControllerInput : public Tavik_MenuInputDevice {
public:
    explicit Tavik_MenuControllerInput(const Tavik_MenuControllerKeys* pxKeys);

    Tavik_Vector_2 GetCurrentVector(PressType eType) override;
    bool IsPrimaryKeyDepressed(PressType eType) override;
    bool IsBackKeyDepressed(PressType eType) override;
    bool IsStartKeyDepressed(PressType eType) override;
    bool Update() override;

    Tavik_Vector_2 m_xDirection;
    const Tavik_MenuControllerKeys* m_pxKeys = nullptr;
    float m_fHeldTime = 0.0f;
    float m_fRepeatTime = 0.0f;
    bool m_bRepeatDue = false;
};
