#include "engine/platform/Tavik_Wii_StrapReminder.h"

#include <new>

#include "console/disc.h"
#include "console/settings.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/input/Tavik_Input.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_PlatformFileAccessUtils.h"
#include "engine/platform/Tavik_Wii_Controller.h"

using Reminder = Tavik_Wii_StrapReminder;

const Tavik_Wii_StrapReminder::StateInfo Tavik_Wii_StrapReminder::s_axTimetable[kNumStates] = {
    {0, PICTURE_A, false},            // 0: loads picture A, draws nothing
    {500, PICTURE_A, false},          // 1: fades in from black
    {0, PICTURE_A, false},            // 2
    {0, PICTURE_A, false},            // 3: loads picture B
    {5000, PICTURE_A, true},          // 4
    {1000, PICTURE_B, true},          // 5
    {4000, PICTURE_B, true},          // 6
    {5000, PICTURE_A, true},          // 7
    {5000, PICTURE_B, true},          // 8
    {500, PICTURE_UNCHANGED, false},  // 9: fades out to black
    {0, PICTURE_UNCHANGED, true},     // 10: the end: frees both files
};

volatile uint32_t Tavik_Wii_StrapReminder::s_uWiiStrapState = 0;
uint64_t Tavik_Wii_StrapReminder::s_uStartTime = 0;
uint8_t* Tavik_Wii_StrapReminder::s_pTPLScreenA = nullptr;
uint8_t* Tavik_Wii_StrapReminder::s_pTPLScreenB = nullptr;
console::gfx::TexObj Tavik_Wii_StrapReminder::s_xTexObjA;
console::gfx::TexObj Tavik_Wii_StrapReminder::s_xTexObjB;
volatile bool Tavik_Wii_StrapReminder::s_bStrapReminderShown = false;
volatile bool Tavik_Wii_StrapReminder::s_bInsideStrapReminder = false;
volatile bool Tavik_Wii_StrapReminder::s_bCompletelyDoneStrap = false;
console::os::Thread* Tavik_Wii_StrapReminder::s_pxWiiStrapThread = nullptr;
void* Tavik_Wii_StrapReminder::s_pWiiStrapThreadStack = nullptr;
uint32_t Tavik_Wii_StrapReminder::s_uWiiStrapThreadStackSize = Tavik_Wii_StrapReminder::kThreadStackSize;
bool Tavik_Wii_StrapReminder::s_bSwap = false;
volatile bool Tavik_Wii_StrapReminder::s_bStopThread = false;

namespace {

constexpr uint32_t kTicksPerMillisecond = console::os::kTicksPerSecond / 1000;
constexpr uint32_t kPictureStateLoadsB = 3;
constexpr uint32_t kFadeInState = 1;
// Texture files are small; anything larger is not one.
constexpr uint32_t kMaxPictureFileSize = 16u << 20;

// On the virtual clock the reminder's thread and the main thread take turns: each frame start that the
// thread owns lets it run exactly one step. The console runs them side by side; on the host that would
// make the fade-in depend on how fast each thread happens to be, and runs would not repeat.
// The turn state lives for the whole process: the power button can end it on either thread.
struct Turns {
    console::os::Mutex xMutex;
    console::os::Cond xChanged;
    bool bGiven = false;
    bool bThreadRunning = false;
};

// Made in storage of its own (and never destroyed), so that it is there even when the heaps are exhausted.
alignas(Turns) unsigned char g_aucTurnsStorage[sizeof(Turns)];

Turns& GetTurns() {
    static Turns* s_pxTurns = new (g_aucTurnsStorage) Turns;
    return *s_pxTurns;
}

bool TakesTurns() { return !console::os::IsRealTime(); }

void WaitForTurn() {
    if (!TakesTurns()) {
        return;
    }
    Turns& xTurns = GetTurns();
    xTurns.xMutex.Lock();
    while (!xTurns.bGiven) {
        xTurns.xChanged.Wait(xTurns.xMutex);
    }
    xTurns.xMutex.Unlock();
}

void EndTurn(bool bLast) {
    Turns& xTurns = GetTurns();
    xTurns.xMutex.Lock();
    xTurns.bGiven = false;
    if (bLast) {
        xTurns.bThreadRunning = false;
    }
    xTurns.xChanged.Broadcast();
    xTurns.xMutex.Unlock();
}

// Lets the thread run one step and waits until it has.
void GiveTurn() {
    if (!TakesTurns()) {
        return;
    }
    Turns& xTurns = GetTurns();
    xTurns.xMutex.Lock();
    if (xTurns.bThreadRunning) {
        xTurns.bGiven = true;
        xTurns.xChanged.Broadcast();
        while (xTurns.bGiven && xTurns.bThreadRunning) {
            xTurns.xChanged.Wait(xTurns.xMutex);
        }
    }
    xTurns.xMutex.Unlock();
}

bool IsThreadRunning() {
    Turns& xTurns = GetTurns();
    xTurns.xMutex.Lock();
    const bool bRunning = xTurns.bThreadRunning;
    xTurns.xMutex.Unlock();
    return bRunning;
}

void StartTurns(bool bThreadRunning) {
    Turns& xTurns = GetTurns();
    xTurns.xMutex.Lock();
    xTurns.bGiven = false;
    xTurns.bThreadRunning = bThreadRunning;
    xTurns.xMutex.Unlock();
}

volatile bool s_bReadDone = false;
volatile int32_t s_iReadResult = 0;

void ReadCallback(int32_t iResult, console::disc::FileInfo* /*pxInfo*/) {
    s_iReadResult = iResult;
    s_bReadDone = true;
}

// Loads one picture with drawing and loading allowed for the services the load calls.
uint8_t* LoadPicture(bool bPictureB, console::gfx::TexObj& xTexture) {
    const char* pszName = Reminder::GetStrapFilename(Reminder::GetStrapLanguage(), false, bPictureB);
    const bool bWasInside = Reminder::s_bInsideStrapReminder;
    Reminder::s_bInsideStrapReminder = true;
    uint8_t* pFile = Reminder::LoadTPL(pszName, xTexture);
    Reminder::s_bInsideStrapReminder = bWasInside;
    return pFile;
}

}  // namespace

const char* Tavik_Wii_StrapReminder::GetStrapLanguage() {
    switch (console::settings::GetLanguage()) {
        case console::settings::kLanguageFrench:
            return "French";
        case console::settings::kLanguageSpanish:
            return "Spanish_US";
        default:
            return "English";
    }
}

const char* Tavik_Wii_StrapReminder::GetStrapFilename(const char* pszLanguage, bool bEU, bool bPictureB) {
    static char s_acFileName[kFileNameCapacity];
    Tavik_PrintfToBfr(s_acFileName, "StrapReminder/%s%s640x480_%s.tpl", kFileNameCapacity, true, bEU ? "eu/" : "us/",
                      bPictureB ? "strapB_" : "strapA_", pszLanguage != nullptr ? pszLanguage : "English");
    return s_acFileName;
}

uint8_t* Tavik_Wii_StrapReminder::LoadTPL(const char* pszName, console::gfx::TexObj& xTexture) {
    console::disc::FileInfo xInfo;
    if (!console::disc::Open(pszName, &xInfo)) {
        return nullptr;
    }
    const uint32_t uLength = xInfo.length;
    if (uLength == 0 || uLength > kMaxPictureFileSize) {
        console::disc::Close(&xInfo);
        return nullptr;
    }
    const uint32_t uRounded = (uLength + 31u) & ~31u;
    auto* pBuffer = static_cast<uint8_t*>(Tavik_Memalign(32, uRounded));
    if (pBuffer == nullptr) {
        console::disc::Close(&xInfo);
        return nullptr;
    }
    s_bReadDone = false;
    s_iReadResult = 0;
    if (!console::disc::ReadAsyncPrio(&xInfo, pBuffer, static_cast<int32_t>(uRounded), 0, ReadCallback, 2)) {
        s_bReadDone = true;
        s_iReadResult = console::disc::kErrorFatal;
    }
    while (!s_bReadDone) {
        // Shows the disc-error screen while the disc cannot be read; the read completes meanwhile.
        Tavik_PlatformFileAccessUtils::CheckDiscStatus(nullptr);
    }
    console::gfx::FlushDataRange(pBuffer, uRounded);
    if (s_iReadResult < 0) {
        Tavik_Free(pBuffer);
        console::disc::Close(&xInfo);
        return nullptr;
    }
    if (Tavik_BigEndian::ReadU32(pBuffer) != console::gfx::kTplVersion) {
        console::os::Panic("Tavik_Wii_StrapReminder", __LINE__, "invalid version number for texture palette");
    }
    // A file whose offsets or sizes do not fit it is not shown, as if it were missing.
    if (!console::gfx::TplBind(pBuffer, uLength) || !console::gfx::TplGetTexObj(pBuffer, uLength, 0, &xTexture)) {
        console::os::Report("Strap reminder: %s is not a readable texture file\n", pszName);
        Tavik_Free(pBuffer);
        console::disc::Close(&xInfo);
        return nullptr;
    }
    console::disc::Close(&xInfo);
    return pBuffer;
}

void Tavik_Wii_StrapReminder::FreeFiles() {
    Tavik_Free(s_pTPLScreenA);
    // Picture B may share picture A's texture but never its file.
    Tavik_Free(s_pTPLScreenB);
    s_pTPLScreenA = nullptr;
    s_pTPLScreenB = nullptr;
}

bool Tavik_Wii_StrapReminder::IsSkipButtonHeld() {
    const auto* pxController = dynamic_cast<const Tavik_Wii_Controller*>(Tavik_Input::GetController(0));
    return pxController != nullptr && pxController->IsConnected() &&
           (pxController->GetNewestSample().hold & kSkipButtons) != 0;
}

void Tavik_Wii_StrapReminder::WiiStrapReminderUpdate() {
    if (s_uWiiStrapState >= kFinalState) {
        return;
    }
    Tavik_GX::CheckForRestart();
    s_bInsideStrapReminder = true;
    Tavik_PlatformFileAccessUtils::CheckDiscStatus(nullptr);
    s_bInsideStrapReminder = false;

    uint32_t uState = s_uWiiStrapState;
    const uint64_t uNow = console::os::GetTime();
    const uint64_t uElapsedMilliseconds = uNow > s_uStartTime ? (uNow - s_uStartTime) / kTicksPerMillisecond : 0;
    const uint32_t uDuration = s_axTimetable[uState].uDurationMilliseconds;
    uint32_t uElapsed = uElapsedMilliseconds > uDuration ? uDuration : static_cast<uint32_t>(uElapsedMilliseconds);

    if (uState == 0) {
        s_pTPLScreenA = LoadPicture(false, s_xTexObjA);
        console::gfx::SetBlack(false);
        if (s_pTPLScreenA == nullptr) {
            s_bStrapReminderShown = true;
            s_uWiiStrapState = kFinalState;
            return;
        }
        s_uStartTime = console::os::GetTime();
    } else {
        if (uState == kPictureStateLoadsB) {
            s_pTPLScreenB = LoadPicture(true, s_xTexObjB);
            if (s_pTPLScreenB == nullptr) {
                s_xTexObjB = s_xTexObjA;
            }
        }

        // Everything set directly on the GPU: the state cache does not know the reminder's drawing.
        Tavik_GX::Set3DProjection(false, true);
        console::gfx::SetAlphaCompare(console::gfx::CompareFn::Always, 0, console::gfx::AlphaOp::And,
                                      console::gfx::CompareFn::Always, 0);
        console::gfx::SetZCompareLocation(true);
        console::gfx::SetCullMode(console::gfx::CullMode::None);
        console::gfx::SetZMode(false, console::gfx::CompareFn::Always, false);
        console::gfx::SetBlendMode(console::gfx::BlendType::None, console::gfx::BlendFactor::One,
                                   console::gfx::BlendFactor::Zero, console::gfx::LogicOp::Copy);
        console::gfx::SetNumTexGens(1);
        console::gfx::SetTexCoordGen(0, console::gfx::TexGenSource::TexCoord0);
        console::gfx::SetNumChans(0);
        console::gfx::SetNumTevStages(1);
        console::gfx::SetTevOrder(0, 0, 0, console::gfx::kColourNull);
        console::gfx::SetTevKColourSel(0, console::gfx::KonstSel::K0Rgb);
        console::gfx::SetTevKAlphaSel(0, console::gfx::KonstSel::One);
        console::gfx::SetTevColourIn(0, console::gfx::TevColourArg::Zero, console::gfx::TevColourArg::TexColour,
                                     console::gfx::TevColourArg::Konst, console::gfx::TevColourArg::Zero);
        console::gfx::SetTevAlphaIn(0, console::gfx::TevAlphaArg::Zero, console::gfx::TevAlphaArg::Zero,
                                    console::gfx::TevAlphaArg::Zero, console::gfx::TevAlphaArg::Konst);
        console::gfx::SetTevColourOp(0, console::gfx::TevOp::Add, console::gfx::TevBias::Zero,
                                     console::gfx::TevScale::One, true, console::gfx::TevRegister::Prev);
        console::gfx::SetTevAlphaOp(0, console::gfx::TevOp::Add, console::gfx::TevBias::Zero,
                                    console::gfx::TevScale::One, true, console::gfx::TevRegister::Prev);
        console::gfx::ClearVertexDescription();
        console::gfx::SetVertexDescription(console::gfx::Attribute::Position, console::gfx::InputType::Direct);
        console::gfx::SetVertexDescription(console::gfx::Attribute::TexCoord0, console::gfx::InputType::Direct);
        const PICTURE ePicture = s_axTimetable[uState].ePicture;
        if (ePicture == PICTURE_A) {
            console::gfx::LoadTexObj(&s_xTexObjA, 0);
        } else if (ePicture == PICTURE_B) {
            console::gfx::LoadTexObj(&s_xTexObjB, 0);
        }
        uint8_t uLevel = 255;
        if (uState == kFadeInState) {
            uLevel = static_cast<uint8_t>(uElapsed * 255u / 500u);
        } else if (uState == kFadeOutState) {
            uLevel = static_cast<uint8_t>(255u - uElapsed * 255u / 500u);
        }
        console::gfx::SetTevKColour(0, console::gfx::Colour{uLevel, uLevel, uLevel, 255});
        RenderAndDisplayWiiStrap(console::settings::GetAspectRatio() == console::settings::kAspect16x9);
    }

    if (s_axTimetable[uState].bSkippable && IsSkipButtonHeld()) {
        s_uStartTime = console::os::GetTime();
        uState = kFadeOutState;
    }
    // A zero-length state passes on at once without restarting the clock, so state 4's time runs from
    // the end of the fade-in.
    if (uElapsed == s_axTimetable[uState].uDurationMilliseconds) {
        if (s_axTimetable[uState].uDurationMilliseconds != 0) {
            s_uStartTime = console::os::GetTime();
        }
        ++uState;
    }
    s_uWiiStrapState = uState;
    if (uState == kFinalState && !s_bStrapReminderShown) {
        s_bStrapReminderShown = true;
        FreeFiles();
    }
}

void Tavik_Wii_StrapReminder::RenderAndDisplayWiiStrap(bool bWide) {
    const float fWidth = static_cast<float>(Tavik_GX::GetScreenWidth());
    const float fHeight = static_cast<float>(Tavik_GX::GetScreenHeight());
    auto quad = [](float fLeft, float fRight, float fBottom, float fU, float fV) {
        console::gfx::Begin(console::gfx::Primitive::Quads, 2, 4);
        console::gfx::Position2f(fLeft, 0.0f);
        console::gfx::TexCoord2f(0.0f, 0.0f);
        console::gfx::Position2f(fRight, 0.0f);
        console::gfx::TexCoord2f(fU, 0.0f);
        console::gfx::Position2f(fRight, fBottom);
        console::gfx::TexCoord2f(fU, fV);
        console::gfx::Position2f(fLeft, fBottom);
        console::gfx::TexCoord2f(0.0f, fV);
        console::gfx::End();
    };
    if (bWide) {
        // The 4:3 picture keeps its shape in the middle; the bars take the colour of its top-left texel.
        quad(fWidth / 8.0f, fWidth * 7.0f / 8.0f, fHeight, 1.0f, 1.0f);
        quad(0.0f, fWidth / 8.0f, fHeight, 0.0f, 0.0f);
        quad(fWidth * 7.0f / 8.0f, fWidth, fHeight, 0.0f, 0.0f);
    } else {
        quad(0.0f, fWidth, fHeight, 1.0f, 1.0f);
    }
    s_bSwap = !s_bSwap;
    void* pvBuffer = Tavik_GX::s_pvFrameBuffer[s_bSwap ? 1 : 0];
    console::gfx::CopyDisp(pvBuffer, false);
    console::gfx::DrawDone();
    console::gfx::WaitForRetrace();
    console::gfx::SetNextFrameBuffer(pvBuffer);
    console::gfx::Flush();
}

void* Tavik_Wii_StrapReminder::WiiStrapThread(void* /*pArgument*/) {
    while (s_uWiiStrapState < kFirstMainThreadState && !s_bStopThread) {
        WaitForTurn();
        WiiStrapReminderUpdate();
        EndTurn(s_uWiiStrapState >= kFirstMainThreadState);
    }
    EndTurn(true);
    return nullptr;
}

void Tavik_Wii_StrapReminder::Start() {
    // The reminder runs once per power-on.
    if (s_bStrapReminderShown || s_pxWiiStrapThread != nullptr) {
        return;
    }
    WiiStrapReminderUpdate();
    s_pWiiStrapThreadStack = Tavik_Malloc(s_uWiiStrapThreadStackSize);
    StartTurns(s_uWiiStrapState < kFirstMainThreadState);
    s_pxWiiStrapThread = new (std::nothrow) console::os::Thread;
    if (s_pxWiiStrapThread == nullptr || !s_pxWiiStrapThread->Create(WiiStrapThread, nullptr)) {
        // Without a thread the main thread's frame starts carry the reminder on from where it is.
        delete s_pxWiiStrapThread;
        s_pxWiiStrapThread = nullptr;
        EndTurn(true);
        while (s_uWiiStrapState < kFirstMainThreadState) {
            WiiStrapReminderUpdate();
        }
    }
}

void Tavik_Wii_StrapReminder::JoinThread() {
    if (s_pxWiiStrapThread != nullptr) {
        // A thread still waiting for its turns is given them until its states are done.
        while (TakesTurns() && IsThreadRunning()) {
            GiveTurn();
        }
        s_pxWiiStrapThread->Join();
        delete s_pxWiiStrapThread;
        s_pxWiiStrapThread = nullptr;
        Tavik_Free(s_pWiiStrapThreadStack);
        s_pWiiStrapThreadStack = nullptr;
        console::gfx::SetCurrentThread();
    }
}

bool Tavik_Wii_StrapReminder::TakeFrameStart() {
    if (s_bCompletelyDoneStrap || s_bInsideStrapReminder) {
        return false;
    }
    if (!s_bStrapReminderShown) {
        if (s_uWiiStrapState < kFirstMainThreadState) {
            GiveTurn();
            return true;
        }
        JoinThread();
        WiiStrapReminderUpdate();
        return true;
    }
    // A reminder that ended at once (no picture) never reached the main thread: its thread is joined here.
    JoinThread();
    s_bCompletelyDoneStrap = true;
    return false;
}

void Tavik_Wii_StrapReminder::Shutdown() {
    // On the virtual clock the thread's remaining steps cost nothing and keep runs repeatable; in real
    // time they would hold shutdown for their retraces.
    if (!TakesTurns()) {
        s_bStopThread = true;
    }
    JoinThread();
    s_bStopThread = false;
    FreeFiles();
}

void Tavik_Wii_StrapReminder::RestartForTests() {
    Shutdown();
    s_uWiiStrapState = 0;
    s_uStartTime = 0;
    s_xTexObjA = console::gfx::TexObj();
    s_xTexObjB = console::gfx::TexObj();
    s_bStrapReminderShown = false;
    s_bInsideStrapReminder = false;
    s_bCompletelyDoneStrap = false;
    s_bSwap = false;
}
