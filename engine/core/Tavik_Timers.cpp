/*
 * Turns the ticks of each main loop pass into a frame rate, time steps and running totals held in
 * statics. Initialise or Reset has to run before HandlePrimaryTimer and GetTimeInFrame, because
 * both divide by the tick frequency that Reset reads. Within a step the measurement splits in two:
 * the floored rate feeds the frame time, game step and average, while the raw ticks feed the
 * millisecond total and the server clock.
 */
#include "engine/core/Tavik_Timers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Tavik_Round.h"

float Tavik_Timers::s_fTickFrequency = 0.0f;
float Tavik_Timers::s_fTicksPerMilliSecond = 0.0f;
float Tavik_Timers::s_fFrameRate = 60.0f;
float Tavik_Timers::s_fActualFrameRate = 60.0f;
float Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
float Tavik_Timers::s_fActualFrameTime = 1.0f / 60.0f;
float Tavik_Timers::s_fPreviousFrameTime = 1.0f / 60.0f;
float Tavik_Timers::s_fGameTime = 0.0f;
float Tavik_Timers::s_fGameTimeScale = 1.0f;
bool Tavik_Timers::s_bSystemPause = false;
float Tavik_Timers::s_fLocalUnscaledTime = 0.0f;
float Tavik_Timers::s_fLocalScaledTime = 0.0f;
float Tavik_Timers::s_fServerAbsoluteTime = 0.0f;
uint32_t Tavik_Timers::s_uFrameNumber = 0;
uint32_t Tavik_Timers::s_uMilliSecondsSinceStart = 0;
float Tavik_Timers::s_fSmoothedFrameRate = 60.0f;

float g_afFPSTable[Tavik_Timers::FPS_TABLE_SIZE] = {60.0f, 60.0f, 60.0f, 60.0f, 60.0f,
                                                    60.0f, 60.0f, 60.0f, 60.0f, 60.0f};
uint32_t g_uCurFPSTableEntry = 0;

void Tavik_Timers::Initialise() {
    Platform_Initialise();
    s_uFrameNumber = 0;
    s_uMilliSecondsSinceStart = 0;
    Reset();
}

void Tavik_Timers::Shutdown() { Platform_Shutdown(); }

void Tavik_Timers::Reset() {
    Platform_Reset();
    s_fTickFrequency = Platform_GetTickFrequency();
    s_fTicksPerMilliSecond = s_fTickFrequency * 0.001f;

    // Must not be zero, as the frame time is its reciprocal.
    const float fDefaultRate = Platform_GetDefaultFrameRate();
    s_fFrameRate = fDefaultRate;
    s_fLocalUnscaledTime = 0.0f;
    s_fLocalScaledTime = 0.0f;
    s_fServerAbsoluteTime = 0.0f;
    s_fFrameTime = 1.0f / fDefaultRate;
    s_fPreviousFrameTime = s_fFrameTime;
    s_fActualFrameTime = s_fFrameTime;
    s_fSmoothedFrameRate = fDefaultRate;
    s_fActualFrameRate = fDefaultRate;
    // With every slot equal, the average starts at the default wherever the ring index stands.
    for (float& fEntry : g_afFPSTable) {
        fEntry = fDefaultRate;
    }
    // The pause flag is left alone, so a reset during a pause does not end it.
    s_fGameTimeScale = 1.0f;
}

void Tavik_Timers::HandlePrimaryTimer() {
    // This also moves the frame start, so a second call in the same pass would measure only the
    // time since this one.
    const uint64_t uTicks = Platform_GetTicksThisFrame();
    const float fTicks = static_cast<float>(uTicks);

    // Uses the raw ticks: a one-second frame adds 1000 here, though its frame time below is only
    // 0.2.
    s_uMilliSecondsSinceStart += static_cast<uint32_t>(Tavik_RoundHalfAwayFromZero(fTicks / s_fTicksPerMilliSecond));
    const float fRealSeconds = fTicks / s_fTickFrequency;

    // Has to be saved before the new frame time replaces it.
    s_fPreviousFrameTime = s_fFrameTime;

    // No ticks would mean dividing by zero, so the default rate stands in.
    float fRate = uTicks == 0 ? Platform_GetDefaultFrameRate() : s_fTickFrequency / fTicks;
    // A half-second frame has rate 2, raised to 5, so the game sees a step of 0.2 seconds.
    if (fRate < MINIMUM_FRAME_RATE) {
        fRate = MINIMUM_FRAME_RATE;
    }
    s_fFrameRate = fRate;
    s_fActualFrameRate = fRate;
    s_fFrameTime = 1.0f / fRate;
    s_fActualFrameTime = s_fFrameTime;
    s_fLocalUnscaledTime += s_fFrameTime;

    // The scale is held here as well as where cutscene files give it: any writer may set it, and a step
    // that is not finite or runs backwards would reach every timer of the game.
    s_fGameTime = s_fFrameTime * (s_bSystemPause ? 0.0f : HoldGameTimeScale(s_fGameTimeScale));
    s_fLocalScaledTime += s_fGameTime;

    ++s_uFrameNumber;

    g_afFPSTable[g_uCurFPSTableEntry] = fRate;
    if (++g_uCurFPSTableEntry >= FPS_TABLE_SIZE) {
        g_uCurFPSTableEntry = 0;
    }

    // The messaging layer's clock follows real time, however long the frame was.
    s_fServerAbsoluteTime += fRealSeconds;

    // Summed afresh each frame, so no rounding error builds up as it would in a running total.
    float fSum = 0.0f;
    for (float fEntry : g_afFPSTable) {
        fSum += fEntry;
    }
    // 0.1 is one over FPS_TABLE_SIZE and must change with it.
    s_fSmoothedFrameRate = 0.1f * fSum;

    Platform_Update();
}

float Tavik_Timers::HoldGameTimeScale(float fScale) {
    // Tested first because comparisons with NaN are false, so the clamp would let it through.
    if (std::isnan(fScale)) {
        return 1.0f;
    }
    return std::clamp(fScale, 0.0f, MAXIMUM_GAME_TIME_SCALE);
}

float Tavik_Timers::GetTimeInFrame() {
    return static_cast<float>(Platform_GetTicksInFrame()) / s_fTickFrequency;
}

void Tavik_Timers::UpdateServerAbsoluteTime(float /*fServerTime*/, float /*fCurrentTime*/, bool /*bFlag*/) {}

void Tavik_Timers::NeedToResyncServerAbsoluteTime() {}

bool Tavik_Timers::HasServerAbsoluteTimeBeenSynchronised() { return false; }
