/*
 * Turns pad keys or the stick into a menu direction with first-press and repeat timing, and
 * answers button queries through the base device's key states. Update must run once per frame
 * before the queries: it reads the input snapshot, which Tavik_UserInput::Update has to refresh
 * first, and stores the direction and timers that GetCurrentVector reads.
 */
#include "engine/menu/Tavik_MenuControllerInput.h"

#include "engine/core/Tavik_Timers.h"

const Tavik_MenuControllerKeys g_xWII_CONTROLLER_KEYS = {
    Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_LEFT),
    Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_RIGHT),
    Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_UP),
    Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_DOWN),
    3,  // stick x of the first controller
    4,  // stick y
    Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_A),
    Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_B),
    0.05f,
    0.5f,
    0.1f,
    TAVIK_KEYID_NONE,
    Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_2),
};

Tavik_MenuControllerInput::Tavik_MenuControllerInput(const Tavik_MenuControllerKeys* pxKeys)
    : Tavik_MenuInputDevice(false), m_pxKeys(pxKeys) {}

namespace {

float KeyHeld(uint32_t uKey) { return Tavik_UserInput::GetKeyValue(uKey) != 0 ? 1.0f : 0.0f; }

}  // namespace

bool Tavik_MenuControllerInput::Update() {
    if (m_pxKeys == nullptr) {
        return true;
    }
    const float fFrameTime = Tavik_Timers::s_fFrameTime;
    // Tests the direction left by the previous call, so the held time is still 0 in the frame a
    // direction appears; GetCurrentVector takes that as the first press. A centred frame restarts
    // the timing, a change of direction does not.
    if (m_xDirection.x == 0.0f && m_xDirection.y == 0.0f) {
        m_fHeldTime = 0.0f;
        m_fRepeatTime = 0.0f;
    } else {
        m_fHeldTime += fFrameTime;
    }

    // y grows downwards, as on the screen.
    float x = KeyHeld(m_pxKeys->m_uRightKey) - KeyHeld(m_pxKeys->m_uLeftKey);
    float y = KeyHeld(m_pxKeys->m_uDownKey) - KeyHeld(m_pxKeys->m_uUpKey);
    if (x == 0.0f && y == 0.0f) {
        x = Tavik_UserInput::GetAxisValue(m_pxKeys->m_uXAxis);
        y = -Tavik_UserInput::GetAxisValue(m_pxKeys->m_uYAxis);
        // The dead zone is compared with the squared length: at 0.05, a deflection of 0.2 gives
        // 0.04 and counts as centred, while 0.3 gives 0.09 and moves.
        if (x * x + y * y < m_pxKeys->m_fDeadZone) {
            x = 0.0f;
            y = 0.0f;
        }
    }
    m_xDirection.Set(x, y);

    m_bRepeatDue = false;
    // The repeat timer already runs during the delay, so with an interval shorter than the delay
    // the first repeat comes as soon as the delay has passed. With an interval of 0.1 and frames
    // of 0.04, later ones come every fourth frame.
    if (m_fHeldTime > m_pxKeys->m_fRepeatDelay && m_fRepeatTime > m_pxKeys->m_fRepeatInterval) {
        m_fRepeatTime = 0.0f;
        m_bRepeatDue = true;
    } else {
        m_fRepeatTime += fFrameTime;
    }

    UpdateKeyState(m_pxKeys->m_uPrimaryKey);
    UpdateKeyState(m_pxKeys->m_uBackKey);
    return true;
}

Tavik_Vector_2 Tavik_MenuControllerInput::GetCurrentVector(PressType eType) {
    const bool bFirstFrame = m_fHeldTime == 0.0f;
    switch (eType) {
        case PRESS_HELD: return m_xDirection;
        case PRESS_PRESSED: return bFirstFrame ? m_xDirection : Tavik_Vector_2{};
        case PRESS_REPEAT: return bFirstFrame || m_bRepeatDue ? m_xDirection : Tavik_Vector_2{};
        default: return {};
    }
}

bool Tavik_MenuControllerInput::IsPrimaryKeyDepressed(PressType eType) {
    if (m_pxKeys == nullptr) {
        return false;
    }
    return GetKeyState(m_pxKeys->m_uPrimaryKey, eType, m_pxKeys->m_fRepeatDelay, m_pxKeys->m_fRepeatInterval) ||
           GetKeyState(m_pxKeys->m_uSecondPrimaryKey, eType, m_pxKeys->m_fRepeatDelay, m_pxKeys->m_fRepeatInterval);
}

bool Tavik_MenuControllerInput::IsBackKeyDepressed(PressType eType) {
    return m_pxKeys != nullptr &&
           GetKeyState(m_pxKeys->m_uBackKey, eType, m_pxKeys->m_fRepeatDelay, m_pxKeys->m_fRepeatInterval);
}

bool Tavik_MenuControllerInput::IsStartKeyDepressed(PressType eType) {
    return m_pxKeys != nullptr &&
           GetKeyState(m_pxKeys->m_uStartKey, eType, m_pxKeys->m_fRepeatDelay, m_pxKeys->m_fRepeatInterval);
}
