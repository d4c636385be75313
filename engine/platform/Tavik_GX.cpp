#include "engine/platform/Tavik_GX.h"

#include "console/disc.h"
#include "console/graphics.h"
#include "console/os.h"
#include "engine/core/Tavik_Rumble_System.h"
#include "engine/platform/Tavik_Wii_NAND.h"

volatile uint8_t Tavik_GX::s_bResetHasBeenPressed = 0;
volatile uint8_t Tavik_GX::s_bPowerHasBeenPressed = 0;

namespace {

void BlackOutDisplay() {
    console::gfx::SetBlack(true);
    console::gfx::Flush();
    console::gfx::WaitForRetrace();
}

}  // namespace

void Tavik_GX::BeginFrame() {}

void Tavik_GX::EndFrame() { CheckForRestart(); }

void Tavik_GX::CheckForRestart() {
    // A save in progress is never cut off: the presses stay pending until flash memory is idle.
    if (Tavik_Wii_NAND::s_eState == 1 || Tavik_Wii_NAND::s_eState == 2) {
        return;
    }
    if (s_bResetHasBeenPressed) {
        const int32_t discResult = console::disc::CheckDisk();
        if (Tavik_Rumble_System::s_bInitialised) {
            Tavik_Rumble_System::StopAllRumbling();
        }
        BlackOutDisplay();
        if (discResult == 1) {
            console::os::Restart();
        } else {
            console::os::ReturnToMenu();
        }
        s_bResetHasBeenPressed = 0;
        return;
    }
    if (s_bPowerHasBeenPressed) {
        BlackOutDisplay();
        console::os::ShutdownSystem();
        s_bPowerHasBeenPressed = 0;
    }
}

bool Tavik_GX::ReadyToDraw() { return true; }
void Tavik_GX::LoadRequiredTextures() {}
void Tavik_GX::LockMutex() {}
void Tavik_GX::UnlockMutex() {}
