// The engine's frame clock. The main loop calls HandlePrimaryTimer once per pass; it measures the
// real time the pass took from the console's tick counter and derives the frame rate (never below 5
// frames per second), the game's time step (scaled, or zero while the system is paused), a
// ten-frame average rate and running totals. Every system reads these statics rather than the
// hardware clock. All times are in seconds and rates in frames per second.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Timers {
public:
    static constexpr uint32_t FPS_TABLE_SIZE = 10;
    // A frame is never counted as longer than 1 / MINIMUM_FRAME_RATE seconds.
    static constexpr float MINIMUM_FRAME_RATE = 5.0f;
    // The fastest game time runs: ten times real time, two seconds of game time in the longest frame.
    // Slow motion and freezes live well inside it; beyond it no timer or fixed-step clock of the game
    // keeps meaning.
    static constexpr float MAXIMUM_GAME_TIME_SCALE = 10.0f;

    // Zeroes the frame number and the millisecond total, then Reset.
    static void Initialise();
    static void Shutdown();
    // Restarts the frame at the current tick and returns rates, times, the average ring and the time
    // scale to their defaults. The frame number, the millisecond total, the ring index and the
    // current game step carry on (also run by the engine's reset between levels).
    static void Reset();
    // The per-frame step: measures the frame that just ended. It neither sleeps nor waits.
    static void HandlePrimaryTimer();
    // Seconds since the current frame started; the frame start is not moved.
    static float GetTimeInFrame();
    // The game's time step of the current frame: finite and from 0 to 0.2 x MAXIMUM_GAME_TIME_SCALE.
    static float GetGameTimeSlice() { return s_fGameTime; }
    // A time scale as game time may run at: from 0 (stopped, as in a pause) to MAXIMUM_GAME_TIME_SCALE,
    // larger ones (infinity too) held to the maximum, negative ones to 0, and one that is not a number
    // taken as the normal 1.
    static float HoldGameTimeScale(float fScale);
    // The real time of the frame that just ended, unscaled and never paused (at most 0.2 seconds).
    static float GetFrameTime() { return s_fFrameTime; }
    // The frame counter, counting since start-up.
    static uint32_t GetFrameNumber() { return s_uFrameNumber; }

    // Server time synchronisation. With one machine there is nothing to synchronise: the first two do
    // nothing and the question is always answered no.
    static void UpdateServerAbsoluteTime(float fServerTime, float fCurrentTime, bool bFlag);
    static void NeedToResyncServerAbsoluteTime();
    static bool HasServerAbsoluteTimeBeenSynchronised();

    static float s_fTickFrequency;        // console ticks per second
    static float s_fTicksPerMilliSecond;  // s_fTickFrequency * 0.001
    static float s_fFrameRate;            // the last frame's rate, floored at 5
    static float s_fActualFrameRate;
    static float s_fFrameTime;  // 1 / s_fFrameRate
    static float s_fActualFrameTime;
    static float s_fPreviousFrameTime;  // s_fFrameTime before the last step
    static float s_fGameTime;           // the current frame's game step
    static float s_fGameTimeScale;      // multiplier of game time (slow motion, cutscenes), held when used
    static bool s_bSystemPause;         // while set the game step is 0 (menus, video, home button)
    static float s_fLocalUnscaledTime;  // sum of frame times since the last reset
    static float s_fLocalScaledTime;    // sum of game steps since the last reset
    static float s_fServerAbsoluteTime;  // sum of measured (unfloored) frame times since the last reset
    static uint32_t s_uFrameNumber;
    static uint32_t s_uMilliSecondsSinceStart;  // sum of each frame's rounded milliseconds
    static float s_fSmoothedFrameRate;          // mean of the ten ring entries

    // Console half.
    static void Platform_Initialise();
    static void Platform_Shutdown();
    // The frame starts now.
    static void Platform_Reset();
    // Ticks since the frame start; the frame start becomes now. A frame may hold a modal loop (a video,
    // the HOME menu, the disc-error screen) for any time, so it is counted in 64 bits.
    static uint64_t Platform_GetTicksThisFrame();
    // Ticks since the frame start, without moving it.
    static uint64_t Platform_GetTicksInFrame();
    static float Platform_GetTickFrequency();
    static float Platform_GetDefaultFrameRate();
    static void Platform_Update();
};

// Ticks per second and the length of one tick, fixed at static initialisation.
extern float g_fFrequency;
extern float g_fTickLength;
// The OS time (the console's whole 64-bit time, of which the tick is the low half) at which the current
// frame started.
extern uint64_t g_uLastTickCount;
// The last ten frame rates and the index of the next slot to fill.
extern float g_afFPSTable[Tavik_Timers::FPS_TABLE_SIZE];
extern uint32_t g_uCurFPSTableEntry;
