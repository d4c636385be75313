/*
 * Routes the pad library's memory to the MEM2 heap and starts the library, then gives each channel
 * the same tuning, a controller object and a connect callback.
 */
#include "engine/platform/Tavik_Wii_Input.h"

#include <new>

#include "console/pad.h"
#include "engine/input/Tavik_Input.h"
#include "engine/platform/Tavik_Wii_Controller.h"
#include "engine/platform/Tavik_Wii_MEM2.h"

bool Tavik_Wii_Input::s_bInitialised = false;
// Starts at the full channel count, so the limit excludes no channel until it is lowered.
uint32_t Tavik_Wii_Input::s_uMaxAllowedControllers = Tavik_Input::MAX_CONTROLLERS;

float dbg_fCursorClampX = 1.0f;
float dbg_fCursorClampY = 1.0f;

namespace {

constexpr uint8_t kAutoSleepMinutes = 15;

}  // namespace

void* Tavik_Wii_Input::WPAD_Alloc(uint32_t uSize) { return Tavik_Wii_MEM2::Allocate(uSize, true); }

// Reports success even for null, which the MEM2 heap ignores without changing its block count.
bool Tavik_Wii_Input::WPAD_Free(void* pBlock) {
    Tavik_Wii_MEM2::Free(pBlock);
    return true;
}

void Tavik_Wii_Input::Initialise() {
    // Registered before Init, so blocks requested during start-up already come from MEM2.
    console::pad::RegisterAllocator(&WPAD_Alloc, &WPAD_Free);
    console::pad::SetAutoSleepTime(kAutoSleepMinutes);
    console::pad::Init();
    console::pad::Reset();
    // Set before the loop, so the controller constructors already see it as true.
    s_bInitialised = true;

    for (uint32_t uChannel = 0; uChannel < Tavik_Input::MAX_CONTROLLERS; ++uChannel) {
        const int32_t iChannel = static_cast<int32_t>(uChannel);
        console::pad::SetPosParam(iChannel, 0.15f, 0.75f);
        console::pad::SetHoriParam(iChannel, 0.0f, 1.0f);
        console::pad::SetDistParam(iChannel, 0.0f, 1.0f);
        console::pad::SetAccParam(iChannel, 0.1f, 1.0f);
        console::pad::SetBtnRepeat(iChannel, 0.75f, 0.25f);
        console::pad::EnableAimingMode(iChannel);
        // Registers itself in its slot; without memory the channel simply has no controller.
        Tavik_Wii_Controller* const pxController = new (std::nothrow) Tavik_Wii_Controller(uChannel);
        (void)pxController;
        // Installed even if the allocation failed, so it may run for a channel without a
        // controller.
        console::pad::SetConnectCallback(iChannel, &Tavik_Wii_Controller::ConnectCallback);
    }
}
