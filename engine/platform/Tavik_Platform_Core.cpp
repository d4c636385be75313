// The console half of the engine's core: the main thread record, the drive and flash memory, the reset
// and power buttons, the quantisation registers and the screen's aspect ratio.
#include "engine/core/Tavik_Core.h"

#include <cstdarg>
#include <cstdio>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/os.h"
#include "console/settings.h"
#include "engine/core/Tavik_CallTrace.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "engine/render/Tavik_Camera.h"

// The OS thread that ran the console half's start-up; invalid until then, so that no thread counts as
// the main thread before it.
console::os::ThreadId g_pxMainThread = console::os::kInvalidThreadId;

namespace {

// Called from the OS's button interrupts: they only raise a flag that the frame's end polls.
void ResetCallback() { Tavik_GX::s_bResetHasBeenPressed = 1; }
void PowerCallback() { Tavik_GX::s_bPowerHasBeenPressed = 1; }

}  // namespace

void Tavik_Core::PlatformInitialise() {
    g_pxMainThread = console::os::GetCurrentThreadId();
    TAVIK_TRACED(console::disc::Init());
    TAVIK_TRACED(Tavik_Wii_NAND::Initialise());
    console::os::SetResetCallback(ResetCallback);
    console::os::SetPowerCallback(PowerCallback);
    // Load and store type in both halves, scale 0: every fixed-point vertex or value conversion of the
    // engine relies on these four (unsigned 8-bit, unsigned 16-bit, signed 8-bit, signed 16-bit).
    console::gfx::SetQuantisationRegister(2, 0x00040004u);
    console::gfx::SetQuantisationRegister(3, 0x00050005u);
    console::gfx::SetQuantisationRegister(4, 0x00060006u);
    console::gfx::SetQuantisationRegister(5, 0x00070007u);
    if (console::settings::GetAspectRatio() == console::settings::kAspect16x9) {
        TAVIK_TRACED(Tavik_Camera::SetPhysicalScreenAspectRatio(16.0f / 9.0f));
    } else {
        TAVIK_TRACED(Tavik_Camera::SetPhysicalScreenAspectRatio(4.0f / 3.0f));
    }
}

void Tavik_Core::PlatformShutdown() { TAVIK_TRACED(Tavik_Wii_NAND::Shutdown()); }

void Tavik_Core::PlatformReset() {}

bool Tavik_Core::Platform_IsMainThread() { return console::os::GetCurrentThreadId() == g_pxMainThread; }

void Tavik_Core::Platform_MainLoopPassDone() { console::os::EndOfMainLoopPass(); }

void Tavik_Report(const char* format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    console::os::Report("%s", buffer);
}
