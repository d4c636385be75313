// The console half of user input: the Wii controllers fill the snapshot, the registry starts and ends
// them, and each poll disconnects channels beyond the allowed number and lets the home-button menu
// look at the controllers.
#include "engine/input/Tavik_UserInput.h"

#include "console/pad.h"
#include "engine/input/Tavik_Controller.h"
#include "engine/input/Tavik_Input.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_Wii_Controller.h"
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"
#include "engine/platform/Tavik_Wii_Input.h"

namespace {

// Controllers that connect during the first seconds are left alone, whatever the allowed number.
constexpr uint32_t kDisconnectGraceMilliseconds = 5000;

// Controller keys of the snapshot's axes: positive key, negative key.
struct AxisKeys {
    uint32_t uPositive;
    uint32_t uNegative;
};
constexpr AxisKeys kAxisKeys[TAVIK_CONTROLLER_AXIS_COUNT] = {
    {TAVIK_WII_KEY_STICK_RIGHT, TAVIK_WII_KEY_STICK_LEFT},
    {TAVIK_WII_KEY_STICK_UP, TAVIK_WII_KEY_STICK_DOWN},
    {TAVIK_WII_KEY_TWIST_POSITIVE, TAVIK_WII_KEY_TWIST_NEGATIVE},
    {TAVIK_WII_KEY_POINTER_DOWN, TAVIK_WII_KEY_POINTER_UP},
};

uint8_t Analogue(float fValue) { return static_cast<uint8_t>(static_cast<int32_t>(fValue * 255.0f)); }

}  // namespace

void Tavik_UserInput::Platform_Initialise() { Tavik_Input::Initialise(); }

void Tavik_UserInput::Platform_Shutdown() { Tavik_Input::Shutdown(); }

void Tavik_UserInput::Platform_Update() {
    Tavik_Input::Update();
    for (uint32_t uSlot = 0; uSlot < Tavik_Input::MAX_CONTROLLERS; ++uSlot) {
        uint8_t* const puBlock = CurrentInput + Tavik_ControllerKeyID(uSlot, 0);
        for (uint32_t uKey = TAVIK_WII_KEY_A; uKey <= TAVIK_WII_KEY_2; ++uKey) {
            puBlock[uKey] = Tavik_Input::GetKeyValue(uSlot, uKey) != 0.0f ? 255 : 0;
        }
        // The snapshot's shake is the Nunchuk's, the key the controls configuration names; the remote's
        // own hard shake is read from the controller when wanted.
        puBlock[TAVIK_CONTROLLER_KEY_HARD_SHAKE] =
            Tavik_Input::GetKeyValue(uSlot, TAVIK_WII_KEY_NUNCHUK_HARD_SHAKE) != 0.0f ? 255 : 0;
        puBlock[TAVIK_CONTROLLER_KEY_TILT_NEGATIVE_Z] =
            Analogue(Tavik_Input::GetKeyValue(uSlot, TAVIK_WII_KEY_NUNCHUK_TILT_NEG_Z));
        puBlock[TAVIK_CONTROLLER_KEY_TILT_NEGATIVE_X] =
            Analogue(Tavik_Input::GetKeyValue(uSlot, TAVIK_WII_KEY_NUNCHUK_TILT_NEG_X));
        puBlock[TAVIK_CONTROLLER_KEY_RESERVED] = 0;

        for (uint32_t uAxis = 0; uAxis < TAVIK_CONTROLLER_AXIS_COUNT; ++uAxis) {
            AxisValue[Tavik_ControllerAxisID(uSlot, uAxis)] =
                Tavik_Input::GetAxisValue(uSlot, kAxisKeys[uAxis].uPositive, kAxisKeys[uAxis].uNegative);
        }
    }
}

void Tavik_UserInput::Platform_UpdateInputBuffer(char16_t* /*pwszBuffer*/, uint32_t /*uCapacity*/,
                                                 int32_t& /*iCursor*/, KeyFilter /*pfnFilter*/,
                                                 const uint16_t* /*puKeys*/, uint32_t /*uKeyCount*/) {}

bool Tavik_UserInput::Platform_IsControllerActive(uint32_t uSlot) {
    const Tavik_Wii_Controller* const pxController =
        dynamic_cast<const Tavik_Wii_Controller*>(Tavik_Input::GetController(uSlot));
    return pxController != nullptr && pxController->IsConnected() && pxController->HasNunchuk();
}

uint32_t Tavik_UserInput::Platform_GetNumberOfActiveControllers(bool /*bFlag*/) {
    uint32_t uCount = 0;
    while (uCount < Tavik_Input::MAX_CONTROLLERS && Platform_IsControllerActive(uCount)) {
        ++uCount;
    }
    return uCount;
}

void Tavik_Input::Platform_Initialise() { Tavik_Wii_Input::Initialise(); }

void Tavik_Input::Platform_Shutdown() {
    for (uint32_t uSlot = 0; uSlot < MAX_CONTROLLERS; ++uSlot) {
        delete m_apxControllers[uSlot];  // the destructor clears the slot
        m_apxControllers[uSlot] = nullptr;
    }
    Tavik_Wii_Input::s_bInitialised = false;
}

void Tavik_Input::Platform_Update() {
    // The host's stand-in moves its scripted input on here; on the console the library samples alone.
    console::pad::EndOfPoll();
    if (!Tavik_Wii_HomeButtonMenu::IsActive() && Tavik_Timers::s_uMilliSecondsSinceStart > kDisconnectGraceMilliseconds) {
        for (uint32_t uChannel = Tavik_Wii_Input::s_uMaxAllowedControllers; uChannel < MAX_CONTROLLERS; ++uChannel) {
            console::pad::Disconnect(static_cast<int32_t>(uChannel));
        }
    }
    if (Tavik_GX::ReadyToDraw()) {
        Tavik_Wii_HomeButtonMenu::ProcessController();
    }
}
