// The console half of rumble: the standard effects, and the remote's motor, which can only be switched
// on or off. Each player's strength is collected in an accumulator every frame, and the motor runs for
// one frame whenever the accumulator passes 1.
#include "engine/input/Tavik_Rumble_System.h"

#include <initializer_list>

#include "console/pad.h"

float g_fRumbleAccumulators[Tavik_Rumble_System::MAX_PLAYERS] = {};
bool g_bWasPaused = false;

namespace {

struct StepValues {
    RUMBLE_BASE_EFFECT eBaseEffect;
    uint32_t uAdjust;
    float fEndLevel;
    float fStartLevel;
    float fRate;
    int32_t iRepeats;
};

Tavik_Platform_Rumble* CreateEffect(std::initializer_list<StepValues> xSteps) {
    int32_t iHandle = -1;
    bool bFirst = true;
    for (const StepValues& xStep : xSteps) {
        if (bFirst) {
            iHandle = Tavik_Rumble::CreateTavikRumble(xStep.eBaseEffect, xStep.uAdjust, xStep.fEndLevel,
                                                      xStep.fStartLevel, xStep.fRate, xStep.iRepeats);
            bFirst = false;
        } else {
            Tavik_Rumble::AddRumbleStep(iHandle, xStep.eBaseEffect, xStep.uAdjust, xStep.fEndLevel, xStep.fStartLevel,
                                        xStep.fRate, xStep.iRepeats);
        }
    }
    if (Tavik_Rumble_System::s_pxDynamicPlatformRumbleList == nullptr) {
        return nullptr;
    }
    int32_t iPlatformHandle = -1;
    Tavik_Platform_Rumble* const pxEffect = Tavik_Rumble_System::s_pxDynamicPlatformRumbleList->Allocate(&iPlatformHandle);
    if (pxEffect != nullptr) {
        pxEffect->m_pxRumble = Tavik_Rumble::GetRumblePointer(iHandle);
    }
    return pxEffect;
}

void AllMotorsOff() {
    for (int32_t iChannel = 0; iChannel < static_cast<int32_t>(Tavik_Rumble_System::MAX_PLAYERS); ++iChannel) {
        console::pad::ControlMotor(iChannel, false);
    }
}

constexpr RUMBLE_BASE_EFFECT kFlat = RUMBLE_BASE_EFFECT_FLAT;
constexpr RUMBLE_BASE_EFFECT kLinear = RUMBLE_BASE_EFFECT_LINEAR;
constexpr uint32_t kNone = RUMBLE_ADJUST_NONE;
constexpr uint32_t kReversed = RUMBLE_ADJUST_REVERSE_INPUT;

}  // namespace

void Tavik_Rumble_System::Platform_Initialise() {
    for (float& fAccumulator : g_fRumbleAccumulators) {
        fAccumulator = 0.0f;
    }
    // 0.2 s off, 1/3 s full, 1 s off.
    TAVIK_STANDARD_RUMBLE_HEARTBEAT =
        CreateEffect({{kFlat, kNone, 0.0f, 0.0f, 5.0f, 1}, {kFlat, kNone, 1.0f, 0.0f, 3.0f, 1},
                      {kFlat, kNone, 0.0f, 0.0f, 1.0f, 1}});
    // Falls from full to nothing over 1 s.
    TAVIK_STANDARD_RUMBLE_HIT = CreateEffect({{kLinear, kReversed, 1.0f, 0.0f, 1.0f, 1}});
    // 0.4 s full, falls over 1 s, falls again over 2 s.
    TAVIK_STANDARD_RUMBLE_EXPLOSION =
        CreateEffect({{kFlat, kNone, 1.0f, 0.0f, 2.5f, 1}, {kLinear, kReversed, 1.0f, 0.0f, 1.0f, 1},
                      {kLinear, kReversed, 1.0f, 0.0f, 0.5f, 1}});
    // 0.4 s full.
    TAVIK_STANDARD_RUMBLE_SINGLESHOT = CreateEffect({{kFlat, kNone, 1.0f, 0.0f, 2.5f, 1}});
}

void Tavik_Rumble_System::Platform_Shutdown() { AllMotorsOff(); }

void Tavik_Rumble_System::Platform_StopAllRumbles() { AllMotorsOff(); }

void Tavik_Rumble_System::Platform_PlayCurrentRumbles() {
    if (s_bPaused) {
        if (!g_bWasPaused) {
            AllMotorsOff();
            g_bWasPaused = true;
        }
        return;
    }
    g_bWasPaused = false;
    for (uint32_t uChannel = 0; uChannel < MAX_PLAYERS; ++uChannel) {
        float& fAccumulator = g_fRumbleAccumulators[uChannel];
        fAccumulator += s_fCurrentMotorMagnitudes[uChannel];
        // Strictly above 1: at full strength the motor runs every second frame; the excess is dropped.
        if (fAccumulator > 1.0f) {
            console::pad::ControlMotor(static_cast<int32_t>(uChannel), true);
            fAccumulator = 0.0f;
        } else {
            console::pad::ControlMotor(static_cast<int32_t>(uChannel), false);
        }
    }
}
