// The start-up wrist-strap reminder: two full-screen pictures (A and B) read from texture files on the
// disc, faded in, alternated on a fixed timetable, skippable with any button but HOME, then faded out.
// The first states run on a thread of their own while start-up loading goes on; from state 3 on, the
// main thread's frame start runs one step per frame. Until it has finished, Tavik_GX::ReadyToDraw keeps
// every other drawing path idle.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "console/graphics.h"
#include "console/os.h"

class Tavik_Wii_StrapReminder {
public:
    static constexpr uint32_t kNumStates = 11;
    static constexpr uint32_t kFadeOutState = 9;
    static constexpr uint32_t kFinalState = 10;
    // The states from here on run on the main thread.
    static constexpr uint32_t kFirstMainThreadState = 3;
    static constexpr uint32_t kThreadStackSize = 65536;
    static constexpr int32_t kThreadPriority = 15;
    // Every button but HOME skips.
    static constexpr uint32_t kSkipButtons = 0x7FFF;
    static constexpr uint32_t kFileNameCapacity = 512;

    enum PICTURE : int8_t { PICTURE_UNCHANGED = -1, PICTURE_A = 0, PICTURE_B = 1 };
    struct StateInfo {
        uint32_t uDurationMilliseconds;
        PICTURE ePicture;
        bool bSkippable;
    };
    static const StateInfo s_axTimetable[kNumStates];

    // The back end's start: one step on the calling thread, then the reminder thread.
    static void Start();
    // The back end's frame start while the reminder owns the display: true when the call belongs to the
    // reminder (the frame is not drawn). Marks the reminder completely done on the first call after it
    // has ended.
    static bool TakeFrameStart();
    // Joins the thread if it still exists and frees the pictures.
    static void Shutdown();

    static void WiiStrapReminderUpdate();
    static void* WiiStrapThread(void* pArgument);
    static void RenderAndDisplayWiiStrap(bool bWide);
    static const char* GetStrapLanguage();
    // Points at a static buffer holding the file name; the reminder always passes bEU = false.
    static const char* GetStrapFilename(const char* pszLanguage, bool bEU, bool bPictureB);
    // The whole file, bound, with image 0 in the texture object; null when the file is missing or is not
    // a texture file the console can read. A file of another version stops the program.
    static uint8_t* LoadTPL(const char* pszName, console::gfx::TexObj& xTexture);

    // Back to the power-on state (tests only: on the console the reminder runs once).
    static void RestartForTests();

    static volatile uint32_t s_uWiiStrapState;
    // OS time at the start of the current timed stretch: the whole time, as the disc-error screen that
    // each step may open can hold a stretch for longer than the 32-bit tick's wrap.
    static uint64_t s_uStartTime;
    static uint8_t* s_pTPLScreenA;
    static uint8_t* s_pTPLScreenB;
    static console::gfx::TexObj s_xTexObjA;
    static console::gfx::TexObj s_xTexObjB;
    static volatile bool s_bStrapReminderShown;
    static volatile bool s_bInsideStrapReminder;
    static volatile bool s_bCompletelyDoneStrap;
    static console::os::Thread* s_pxWiiStrapThread;
    static void* s_pWiiStrapThreadStack;
    static uint32_t s_uWiiStrapThreadStackSize;
    static bool s_bSwap;
    // Set by Shutdown in real time: the thread stops after its current step instead of playing its
    // states out (each step waits for a retrace, and the fade alone takes half a second).
    static volatile bool s_bStopThread;

private:
    static void FreeFiles();
    static bool IsSkipButtonHeld();
    static void JoinThread();
};
