/*
 * Brings up the console's display and graphics processor, carries each frame from its start to the
 * copy into one of two frame buffers, and loads the 2D and 3D projections. Pacing rests on shared
 * counters: CopyBuffer queues a frame and puts tokens in the command stream, DrawSyncCallback
 * counts the frame as rendered when the GPU reaches its token, and the two retrace callbacks count
 * it as picked and then as visible. CopyBuffer waits on those counts so that the picture on screen
 * is not drawn over. Initialise has to come first, and BeginFrame takes the rendering mutex that
 * EndFrame gives back. Reset and power presses are acted on at the end of a frame.
 */
#include "engine/platform/Tavik_GX.h"

#include <cmath>
#include <cstring>
#include <new>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/os.h"
#include "console/settings.h"
#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_Mutex.h"
#include "engine/core/Tavik_Round.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/core/Tavik_Thread_System.h"
#include "engine/platform/Tavik_GX_ShadowRenderer.h"
#include "engine/platform/Tavik_GX_SmoothSkinRenderer.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_Viewport.h"

namespace gfx = console::gfx;

void* Tavik_GX::s_pvFrameBuffer[2] = {nullptr, nullptr};
void* Tavik_GX::s_pvDefaultFifo = nullptr;
void* Tavik_GX::s_pvFifoObject = nullptr;
float Tavik_GX::s_xViewMatrix[3][4] = {};
float Tavik_GX::s_xProjMatrix[4][4] = {};
bool Tavik_GX::s_bThreeD = false;
// Lowered by ClearZBuffer and put back to 0 by BeginFrame, so the steps add up only within one
// frame.
float Tavik_GX::s_fCurrentZOffset = 0.0f;
bool Tavik_GX::s_bFirstFrame = true;
volatile uint8_t Tavik_GX::s_bResetHasBeenPressed = 0;
volatile uint8_t Tavik_GX::s_bPowerHasBeenPressed = 0;
bool Tavik_GX::s_bDisableTranslucency = false;
int32_t Tavik_GX::s_iWhiteTextureIndex = -1;
void (*Tavik_GX::s_pfnVertexFormatSetupCB)() = nullptr;
// The four counts only rise between start-ups, each following the one before: queued, rendered,
// picked, visible. They are compared by equality or unsigned difference, so running past 32 bits
// does no harm. Frame n (from 0) lives in buffer n & 1, and every place that picks a buffer relies
// on this.
volatile uint32_t Tavik_GX::s_uFramesQueued = 0;
volatile uint32_t Tavik_GX::s_uFramesRendered = 0;
volatile uint32_t Tavik_GX::s_uFramesShown1 = 0;
volatile uint32_t Tavik_GX::s_uFramesShown = 0;
// Ring of callback kinds. The CPU count is the next slot to write, the GPU count the next to
// retire; equal counts mean that nothing is pending.
uint32_t* Tavik_GX::s_puDrawSyncTokenBuffer = nullptr;
volatile uint16_t Tavik_GX::s_uDrawSyncTokenCPUCnt = 0;
volatile uint16_t Tavik_GX::s_uDrawSyncTokenGPUCnt = 0;
Tavik_GX_FramePoints Tavik_GX::m_FramePoints;
// Owner and count make the plain mutex usable for nested locking. A count of 0 means unheld,
// whatever the owner says.
int64_t Tavik_GX::s_iRenderingMutexOwner = -1;
int32_t Tavik_GX::s_iRenderingMutexCount = 0;
Tavik_GX_ScreenHooks Tavik_GX::s_xScreenHooks;

namespace {

// Holds a preset from the start, so the size getters give usable numbers even before Initialise
// picks the real mode.
gfx::DisplayMode s_xRenderModeObj = gfx::GetModePreset(gfx::ModePreset::Interlaced480);
bool s_bInitialised = false;
// Stops the mutual calls of SetViewingArea and Set3DProjection from going round without end.
bool s_bInSetViewingArea = false;

// Built on first use, so a constructor of a static object in another file can lock it whatever the
// start-up order.
Tavik_Mutex& RenderingMutex() {
    static Tavik_Mutex s_xRenderingMutex;
    return s_xRenderingMutex;
}

// The flush hands the change to the video hardware and the wait lets a retrace pass, so the screen
// is already black when the caller restarts or leaves.
void BlackOutDisplay() {
    gfx::SetBlack(true);
    gfx::Flush();
    gfx::WaitForRetrace();
}

void EmptyDrawDoneCallback() {}
void EmptyBreakPointCallback() {}

// A viewing area narrower or lower than a tenth of the screen is taken as the whole screen.
Tavik_ViewingArea UsableViewingArea(const Tavik_CameraData& xCamera) {
    // Either side being too small replaces the whole area, position included: width 0.05 with
    // height 1 gives the default area, while 0.1 by 0.1 is kept. The lower limit on the height
    // also keeps Set3DProjection from dividing by zero.
    Tavik_ViewingArea xArea = xCamera.m_xViewingArea;
    if (xArea.m_fWidth < 0.1f || xArea.m_fHeight < 0.1f) {
        xArea = Tavik_ViewingArea();
    }
    return xArea;
}

}  // namespace

// ==== Set-up and shutdown ======================================================================================

void Tavik_GX::Initialise() {
    s_bInitialised = true;

    // 1 and 2: every console gets one of the two 480-line modes, progressive only where the cable allows.
    const bool bProgressive = console::settings::GetProgressiveMode() == 1 && gfx::GetDtvStatus() != 0;
    // This call fills s_xRenderModeObj, which all later sizes are read from. The two zeros take no
    // border off the preset.
    gfx::AdjustForOverscan(
        gfx::GetModePreset(bProgressive ? gfx::ModePreset::Progressive480 : gfx::ModePreset::Interlaced480),
        &s_xRenderModeObj, 0, 0);

    // 3.
    gfx::InitDisplay();
    if (!bProgressive) {
        gfx::SetTrapFilter(true);
    }

    // 4: sized for the 528-line mode; kept across a second start-up.
    for (void*& pvBuffer : s_pvFrameBuffer) {
        // Shutdown does not release these buffers, so a later start finds them here and uses them
        // again.
        if (pvBuffer == nullptr) {
            pvBuffer = Tavik_Wii_MEM2::Allocate(kFrameBufferSize);
        }
    }

    // 5: both widths centre the picture in 720 video pixels.
    if (console::settings::GetAspectRatio() != 0) {
        // 17 + 686 + 17 = 720, and in the other case 25 + 670 + 25 = 720. Only the video width
        // changes; fbWidth stays, so the same number of drawn pixels is stretched to either width.
        s_xRenderModeObj.viWidth = 686;
        s_xRenderModeObj.viXOrigin = 17;
    } else {
        s_xRenderModeObj.viWidth = 670;
        s_xRenderModeObj.viXOrigin = 25;
    }

    // 6.
    Tavik_Viewport::Width = s_xRenderModeObj.fbWidth;
    // The height after the vertical scale of the display copy. GetScreenHeight gives the height
    // before it, and the two can differ from mode to mode.
    Tavik_Viewport::Height = s_xRenderModeObj.xfbHeight;
    // The halving is done in whole numbers before the conversion, so an odd width of 641 would
    // give 320, not 320.5.
    Tavik_Viewport::CentreX = static_cast<float>(Tavik_Viewport::Width / 2);
    Tavik_Viewport::CentreY = static_cast<float>(Tavik_Viewport::Height / 2);

    // 7.
    gfx::ConfigureDisplay(s_xRenderModeObj);

    // 8: the FIFO.
    Tavik_Free(s_pvDefaultFifo);
    Tavik_Free(s_pvFifoObject);
    s_pvDefaultFifo = Tavik_Memalign(32, kFifoSize);
    gfx::FlushDataRange(s_pvDefaultFifo, s_pvDefaultFifo != nullptr ? kFifoSize : 0);
    // InitGpu gets this 64 KB block to start on. Once the main FIFO and its object exist, both the
    // CPU and the GPU side are moved over to them before the block is freed.
    void* pvTemporary = Tavik_Memalign(32, 65536);
    gfx::InitGpu(pvTemporary, 65536);
    void* pvObjectMemory = Tavik_Malloc(sizeof(gfx::FifoObject));
    s_pvFifoObject = pvObjectMemory;
    if (pvObjectMemory != nullptr && s_pvDefaultFifo != nullptr) {
        // Constructed in place in memory from Tavik_Malloc, which is why Shutdown hands it to
        // Tavik_Free and does not use delete.
        auto* pxFifo = new (pvObjectMemory) gfx::FifoObject;
        gfx::InitFifoBase(pxFifo, s_pvDefaultFifo, kFifoSize);
        gfx::SetCpuFifo(pxFifo);
        gfx::SetGpuFifo(pxFifo);
    }
    Tavik_Free(pvTemporary);

    // 9.
    gfx::SetDrawSyncCallback(DrawSyncCallback);
    gfx::SetDrawDoneCallback(EmptyDrawDoneCallback);
    gfx::SetBreakPointCallback(EmptyBreakPointCallback);

    // 10.
    const uint16_t uWidth = s_xRenderModeObj.fbWidth;
    const uint16_t uHeight = s_xRenderModeObj.efbHeight;
    gfx::SetViewport(0.0f, 0.0f, uWidth, uHeight, 0.0f, 1.0f);
    gfx::SetScissor(0, 0, uWidth, uHeight);
    // The scale call returns the number of lines the copy produces, and that number, not
    // xfbHeight, sets the size of the destination.
    const uint32_t uLines = gfx::SetDispCopyYScale(gfx::GetYScaleFactor(uHeight, s_xRenderModeObj.xfbHeight));
    gfx::SetDispCopyDst(uWidth, static_cast<uint16_t>(uLines));
    gfx::SetDispCopySrc(0, 0, uWidth, uHeight);
    gfx::SetCopyFilter(s_xRenderModeObj.antiAliasing, s_xRenderModeObj.samplePattern, true,
                       s_xRenderModeObj.verticalFilter);
    // Antialiasing stores several samples per pixel, which leaves room for only 16 bits each of
    // colour and depth in place of 24 each.
    gfx::SetPixelFormat(s_xRenderModeObj.antiAliasing ? gfx::PixelFormat::Rgb565Z16 : gfx::PixelFormat::Rgb8Z24);

    // 11: both buffers cleared, buffer 1 shown, then black until the first picture.
    for (void* pvBuffer : s_pvFrameBuffer) {
        gfx::CopyDisp(pvBuffer, true);
    }
    gfx::SetDispCopyGamma(1.0f);
    // Buffer 1 is put on screen because the first frame, number 0, is copied into buffer 0.
    gfx::SetNextFrameBuffer(s_pvFrameBuffer[1]);
    gfx::Flush();
    gfx::WaitForRetrace();
    if (s_xRenderModeObj.progressive) {
        gfx::WaitForRetrace();
    }
    gfx::SetBlack(true);

    // 12.
    gfx::SetCopyClear(gfx::Colour{0, 0, 0, 0}, 0xFFFFFF);

    // 13.
    InitVertexFormats();
    gfx::Flush();
    gfx::SetPreRetraceCallback(RetraceCallback);
    gfx::SetPostRetraceCallback(RetraceCallback2);

    // 14: the token ring, and the pacing counters from zero.
    Tavik_Free(s_puDrawSyncTokenBuffer);
    s_puDrawSyncTokenBuffer = static_cast<uint32_t*>(Tavik_Malloc(kDrawSyncTokenCount * sizeof(uint32_t)));
    s_uDrawSyncTokenCPUCnt = 0;
    s_uDrawSyncTokenGPUCnt = 0;
    // The counters restart together, since pacing looks only at their differences: queued equal to
    // shown means that no frame is under way.
    s_uFramesQueued = 0;
    s_uFramesRendered = 0;
    s_uFramesShown1 = 0;
    s_uFramesShown = 0;
    m_FramePoints = Tavik_GX_FramePoints();
    // Makes the first EndFrame lift the black set above.
    s_bFirstFrame = true;
    s_bThreeD = false;

    // 15: the state cache's start state, through its setters.
    Tavik_Render::CurrentStates.SetToDefaults();

    // 16.
    gfx::EnableDimming(true);

    // 17 and 18: the strap reminder starts, then the HOME-button menu loads.
    if (s_xScreenHooks.pfnStart != nullptr) {
        s_xScreenHooks.pfnStart();
    }
}

// Keeps a copy. Initialise calls pfnStart as its last step, so hooks set after it miss their start
// call. Each hook may be null and is tested before use.
void Tavik_GX::SetScreenHooks(const Tavik_GX_ScreenHooks& xHooks) { s_xScreenHooks = xHooks; }

void Tavik_GX::Shutdown() {
    // Called first, while the callbacks, the FIFO and the token ring are all still in place.
    if (s_xScreenHooks.pfnShutdown != nullptr) {
        s_xScreenHooks.pfnShutdown();
    }
    // Nothing may reach the freed ring from the display's callbacks any more.
    gfx::SetPreRetraceCallback(nullptr);
    gfx::SetPostRetraceCallback(nullptr);
    gfx::SetDrawSyncCallback(nullptr);
    // Nor the graphics processor, which would otherwise keep reading the ring after it is freed.
    gfx::SetCpuFifo(nullptr);
    gfx::SetGpuFifo(nullptr);
    Tavik_Free(s_pvDefaultFifo);
    Tavik_Free(s_pvFifoObject);
    Tavik_Free(s_puDrawSyncTokenBuffer);
    // Cleared because Initialise frees these pointers again before it allocates, and because the
    // token functions take a null ring as a sign to do nothing.
    s_pvDefaultFifo = nullptr;
    s_pvFifoObject = nullptr;
    s_puDrawSyncTokenBuffer = nullptr;
    s_bInitialised = false;
}

// ==== The frame ==================================================================================================

bool Tavik_GX::ReadyToDraw() {
    // With no hook installed the answer depends on initialisation alone. FlushFrame and EndFrame
    // both ask, so the hook can run more than once in a frame.
    return s_bInitialised && (s_xScreenHooks.pfnLetOthersDraw == nullptr || s_xScreenHooks.pfnLetOthersDraw());
}

bool Tavik_GX::IsInitialised() { return s_bInitialised; }

// A nested call by the holder only raises the count; without that test the thread would wait for
// itself. After two locks the first unlock leaves the count at 1 and the mutex held, and the
// second releases it.
void Tavik_GX::LockMutex() {
    const Tavik_ThreadID iCaller = Tavik_Thread_System::Platform_GetCurrentThreadID();
    if (s_iRenderingMutexOwner == iCaller && s_iRenderingMutexCount > 0) {
        ++s_iRenderingMutexCount;
        return;
    }
    RenderingMutex().Platform_Lock();
    s_iRenderingMutexOwner = iCaller;
    s_iRenderingMutexCount = 1;
}

// A call from a thread that does not hold the mutex is ignored, so EndFrame may call this even
// when a hook took over the frame's start and BeginFrame did not lock.
void Tavik_GX::UnlockMutex() {
    if (s_iRenderingMutexCount <= 0 ||
        s_iRenderingMutexOwner != Tavik_Thread_System::Platform_GetCurrentThreadID()) {
        return;
    }
    if (--s_iRenderingMutexCount == 0) {
        // The owner is reset before the release. Done afterwards, it could wipe out the ID of a
        // thread that had just taken the mutex.
        s_iRenderingMutexOwner = Tavik_Thread_System::Platform_GetInvalidThreadID();
        RenderingMutex().Platform_Unlock();
    }
}

void Tavik_GX::BeginFrame() {
    if (!s_bInitialised || (s_xScreenHooks.pfnTakeFrameStart != nullptr && s_xScreenHooks.pfnTakeFrameStart())) {
        return;
    }
    LockMutex();
    s_fCurrentZOffset = 0.0f;
    gfx::SetZScaleOffset(1.0f, 0.0f);
    gfx::SetViewport(Tavik_Render::s_xSubPixelOffset.x, Tavik_Render::s_xSubPixelOffset.y, s_xRenderModeObj.fbWidth,
                     s_xRenderModeObj.efbHeight, 0.0f, 1.0f);
    gfx::InvalidateVertexCache();
    gfx::SetNumChans(1);
    // Forced because s_bThreeD is already false on the first frame: without it the call would
    // return early and no matrix would be loaded. It also picks up a changed sub-pixel offset.
    Set3DProjection(false, true);
    gfx::Flush();
    gfx::FlushCommands();
}

void Tavik_GX::FlushFrame() {
    if (ReadyToDraw()) {
        gfx::FlushCommands();
    }
}

// The hook comes before the copy, so anything it draws is part of this frame. A pending reset or
// power press is handled before the copy, and the mutex is given up last.
void Tavik_GX::EndFrame() {
    if (!ReadyToDraw()) {
        return;
    }
    if (s_xScreenHooks.pfnEndOfFrame != nullptr) {
        s_xScreenHooks.pfnEndOfFrame();
    }
    if (s_bFirstFrame) {
        gfx::SetBlack(false);
        s_bFirstFrame = false;
    }
    CheckForRestart();
    CopyBuffer();
    UnlockMutex();
}

void Tavik_GX::CopyBuffer() {
    // 1: the copy's clear resets colour and depth only with depth test and writes on.
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    xStates.EnsureDepthTestAndWrites();
    gfx::SetZMode(true, gfx::CompareFn::LessEqual, true);
    gfx::SetColourUpdate(true);
    gfx::FlushCommands();

    // 2: the FIFO bytes the GPU has still to read.
    void* pvRead = nullptr;
    void* pvWrite = nullptr;
    void* pvIgnored = nullptr;
    // The GPU's read position and the CPU's write position come from separate FIFO queries, and
    // the unwanted half of each goes to pvIgnored. The write position also marks the end of this
    // frame's drawing, just before its copy.
    gfx::GetFifoPointers(gfx::GetGpuFifo(), &pvRead, &pvIgnored);
    gfx::GetFifoPointers(gfx::GetCpuFifo(), &pvIgnored, &pvWrite);
    const auto* pcRead = static_cast<const uint8_t*>(pvRead);
    const auto* pcWrite = static_cast<const uint8_t*>(pvWrite);
    const auto* pcStart = static_cast<const uint8_t*>(s_pvDefaultFifo);
    uint32_t uPending = 0;
    if (pcWrite > pcRead) {
        uPending = static_cast<uint32_t>(pcWrite - pcRead);
    } else if (pcWrite < pcRead) {
        // The writer has wrapped round to the start of the ring. In a ring of 1000 bytes, reading
        // at 900 and writing at 100 leaves 100 + 1000 - 900 = 200 bytes. Equal pointers count as
        // nothing pending.
        uPending = static_cast<uint32_t>((pcWrite - pcStart + kFifoSize) - (pcRead - pcStart));
    }

    // 3: never more than one finished frame ahead of the display.
    if ((uPending >= kBusyFifoBytes && Tavik_Core::Platform_IsMainThread()) || s_uFramesQueued == s_uFramesShown) {
        // A retrace between reading the count and arming the breakpoint could show the previous
        // frame first. The release in RetraceCallback2 would then have run before there was a
        // breakpoint to lift.
        const bool bInterrupts = gfx::DisableInterrupts();
        const uint32_t uAhead = s_uFramesQueued - s_uFramesShown;
        // With 5 frames queued and 4 shown, frame 3 is on screen from buffer 1, and frame 5 is
        // about to be copied into buffer 1 too. With 5 shown, frame 4 is on screen from buffer 0
        // and no stop is needed.
        if (uAhead == 1) {
            // The GPU stops before this frame's copy until the previous frame has become visible.
            gfx::EnableBreakPoint(pvWrite);
        } else if (uAhead >= 2) {
            while (m_FramePoints.IsFull()) {
                gfx::Idle();
            }
            // With two frames outstanding the single breakpoint belongs to the earlier one, so
            // this frame's stop waits in the ring until RetraceCallback2 arms it.
            m_FramePoints.m_apvPoints[m_FramePoints.m_uWriteIndex] = pvWrite;
            m_FramePoints.m_uWriteIndex = (m_FramePoints.m_uWriteIndex + 1) % Tavik_GX_FramePoints::kSize;
        }
        gfx::RestoreInterrupts(bInterrupts);
        // Interrupts are on again here, as they must be: the count moves only when
        // DrawSyncCallback runs.
        while (s_uFramesRendered != s_uFramesQueued) {
            gfx::Idle();
        }
    } else {
        // Reached with a frame still outstanding and either little left for the GPU or a caller
        // off the main thread. Once every queued frame is visible the target buffer is off screen,
        // and no breakpoint is needed.
        while (s_uFramesQueued != s_uFramesShown) {
            gfx::Idle();
        }
    }

    // 4: other passes change the copy filter.
    gfx::SetCopyFilter(s_xRenderModeObj.antiAliasing, s_xRenderModeObj.samplePattern, true,
                       s_xRenderModeObj.verticalFilter);
    // 5 and 6.
    gfx::CopyDisp(s_pvFrameBuffer[s_uFramesQueued & 1], Tavik_Render::s_bEnableScreenClear);
    // Raised after the buffer has been chosen from it and before the token is sent, so the
    // rendered count cannot overtake it.
    s_uFramesQueued = s_uFramesQueued + 1;
    // The token follows the copy in the command stream, so the frame counts as rendered only when
    // the GPU has got past its copy.
    AddDrawSyncCallback(GPU_CALLBACK_FRAME_RENDERED);
    AddDrawSyncCallback(GPU_CALLBACK_END_OF_FRAME);
}

// ==== Pacing ======================================================================================================

void Tavik_GX::AddDrawSyncCallback(GPU_CALLBACK_TOKEN eKind) {
    if (s_puDrawSyncTokenBuffer == nullptr) {
        return;
    }
    // The entry is stored before its token is sent, and the token is the index after it. An entry
    // in slot 5 sends token 6, and DrawSyncCallback then retires up to and including slot 5.
    s_puDrawSyncTokenBuffer[s_uDrawSyncTokenCPUCnt] = eKind;
    s_uDrawSyncTokenCPUCnt = static_cast<uint16_t>((s_uDrawSyncTokenCPUCnt + 1) & kDrawSyncTokenMask);
    gfx::SetDrawSync(s_uDrawSyncTokenCPUCnt);
}

void Tavik_GX::DrawSyncCallback(uint16_t uToken) {
    // Tokens from kFirstForeignToken up do not belong to this ring. Walking towards one would
    // retire entries the GPU has not reached.
    if (uToken >= kFirstForeignToken || s_puDrawSyncTokenBuffer == nullptr) {
        return;
    }
    // Entries retire strictly in the order they were written, up to the one whose token was reached.
    while (s_uDrawSyncTokenGPUCnt != uToken) {
        // One callback may cover several entries: if token 7 arrives while slot 5 is still
        // pending, slots 5 and 6 are both handled. GPU_CALLBACK_END_OF_FRAME has no case of its
        // own and only frees its slot.
        switch (s_puDrawSyncTokenBuffer[s_uDrawSyncTokenGPUCnt]) {
            case GPU_CALLBACK_FRAME_RENDERED:
                s_uFramesRendered = s_uFramesRendered + 1;
                break;
            case GPU_CALLBACK_SMOOTHSKIN_BUFFER:
                Tavik_GX_SmoothSkin_RenderBuffer::IncrementGPUPtr();
                break;
            default:
                break;
        }
        s_uDrawSyncTokenGPUCnt = static_cast<uint16_t>((s_uDrawSyncTokenGPUCnt + 1) & kDrawSyncTokenMask);
    }
}

void Tavik_GX::RetraceCallback(uint32_t uRetraceCount) {
    // A new picture at most every second retrace, and only on even ones: 30 a second at 60 Hz.
    if (s_uFramesRendered != s_uFramesShown1 && uRetraceCount % 2 == 0) {
        // The same odd or even rule as in CopyBuffer, so this is the buffer the oldest unshown
        // frame was copied into.
        gfx::SetNextFrameBuffer(s_pvFrameBuffer[s_uFramesShown1 & 1]);
        gfx::Flush();
        s_uFramesShown1 = s_uFramesShown1 + 1;
    }
}

// Runs after the retrace, when the buffer picked by RetraceCallback is really on screen. Only then
// is the buffer shown before it free to be overwritten.
void Tavik_GX::RetraceCallback2(uint32_t /*uRetraceCount*/) {
    if (s_uFramesShown1 == s_uFramesShown) {
        return;
    }
    s_uFramesShown = s_uFramesShown + 1;
    // The frame that has just appeared lets the waiting copy go ahead. The breakpoint moves on to
    // the oldest stop in the ring or, with none waiting, is switched off so that the GPU runs
    // freely.
    if (!m_FramePoints.IsEmpty()) {
        gfx::EnableBreakPoint(m_FramePoints.m_apvPoints[m_FramePoints.m_uReadIndex]);
        m_FramePoints.m_uReadIndex = (m_FramePoints.m_uReadIndex + 1) % Tavik_GX_FramePoints::kSize;
    } else {
        gfx::DisableBreakPoint();
    }
}

// ==== Vertex formats and projections ============================================================================

void Tavik_GX::InitVertexFormats() {
    using gfx::Attribute;
    using gfx::ComponentCount;
    using gfx::ComponentType;
    // uFraction is the number of fraction bits in a fixed-point component. With 10 bits a stored
    // 1024 means 1.0 and a 16-bit value reaches from -32 to just under 32; with 14 bits 16384
    // means 1.0. It is 0 for floats and colours.
    struct Declaration {
        uint8_t uFormat;
        Attribute eAttribute;
        ComponentCount eCount;
        ComponentType eType;
        uint8_t uFraction;
    };
    // Vertex data must be laid out to match the format number it is drawn with. Format 2 is the
    // one with two-component positions and format 4 the one with a second colour; there is no
    // entry for format 5.
    static const Declaration s_axFormats[] = {
        {0, Attribute::Position, ComponentCount::XYZ, ComponentType::F32, 0},
        {0, Attribute::Normal, ComponentCount::Nrm, ComponentType::F32, 0},
        {0, Attribute::Colour0, ComponentCount::Rgb, ComponentType::Rgba6, 0},
        {0, Attribute::TexCoord0, ComponentCount::ST, ComponentType::S16, 10},
        {0, Attribute::TexCoord1, ComponentCount::ST, ComponentType::S16, 10},
        {1, Attribute::Position, ComponentCount::XYZ, ComponentType::S16, 10},
        {1, Attribute::Normal, ComponentCount::Nrm, ComponentType::S16, 14},
        {1, Attribute::Colour0, ComponentCount::Rgba, ComponentType::Rgba8, 0},
        {1, Attribute::TexCoord0, ComponentCount::ST, ComponentType::S16, 10},
        {2, Attribute::Position, ComponentCount::XY, ComponentType::F32, 0},
        {2, Attribute::Colour0, ComponentCount::Rgba, ComponentType::Rgba8, 0},
        {2, Attribute::TexCoord0, ComponentCount::ST, ComponentType::F32, 0},
        {3, Attribute::Position, ComponentCount::XYZ, ComponentType::F32, 0},
        {3, Attribute::Normal, ComponentCount::Nrm, ComponentType::F32, 0},
        {3, Attribute::Colour0, ComponentCount::Rgba, ComponentType::Rgba8, 0},
        {3, Attribute::TexCoord0, ComponentCount::ST, ComponentType::F32, 0},
        {4, Attribute::Position, ComponentCount::XYZ, ComponentType::F32, 0},
        {4, Attribute::Normal, ComponentCount::Nrm, ComponentType::F32, 0},
        {4, Attribute::Colour0, ComponentCount::Rgba, ComponentType::Rgba8, 0},
        {4, Attribute::Colour1, ComponentCount::Rgba, ComponentType::Rgba8, 0},
        {4, Attribute::TexCoord0, ComponentCount::ST, ComponentType::S16, 10},
        {4, Attribute::TexCoord1, ComponentCount::ST, ComponentType::F32, 0},
        {6, Attribute::Position, ComponentCount::XYZ, ComponentType::S16, 10},
        {6, Attribute::Colour0, ComponentCount::Rgba, ComponentType::Rgba8, 0},
        {6, Attribute::TexCoord0, ComponentCount::ST, ComponentType::S16, 10},
    };
    for (const Declaration& xDeclaration : s_axFormats) {
        gfx::SetVertexAttributeFormat(xDeclaration.uFormat, xDeclaration.eAttribute, xDeclaration.eCount,
                                      xDeclaration.eType, xDeclaration.uFraction);
    }
    // Comes after the table, so it can add formats or replace those above. Initialise calls this
    // function, so the pointer has to be set earlier to count at start-up.
    if (s_pfnVertexFormatSetupCB != nullptr) {
        s_pfnVertexFormatSetupCB();
    }
}

// Without bForce a call for the mode already in use does nothing, so a moved camera or a new
// viewing area needs bForce to take effect.
void Tavik_GX::Set3DProjection(bool bThreeD, bool bForce) {
    if (bThreeD == s_bThreeD && !bForce) {
        return;
    }
    s_bThreeD = bThreeD;
    const Tavik_Vector_2& xSubPixel = Tavik_Render::s_xSubPixelOffset;
    if (!bThreeD) {
        // One unit is one pixel, with the origin at the top left and y running down. The camera
        // stands at z 800 looking down -z, so the depth range 500 to 1000 covers z from 300 down
        // to -200, and flat drawing at z 0 lies inside it.
        gfx::MakeOrtho(s_xProjMatrix, 0.0f, static_cast<float>(Tavik_Viewport::Height), 0.0f,
                       static_cast<float>(Tavik_Viewport::Width), 500.0f, 1000.0f);
        gfx::LoadProjection(s_xProjMatrix, gfx::ProjectionType::Orthographic);
        const float afCamera[3] = {0.0f, 0.0f, 800.0f};
        const float afUp[3] = {0.0f, 1.0f, 0.0f};
        const float afTarget[3] = {0.0f, 0.0f, -100.0f};
        gfx::MakeLookAt(s_xViewMatrix, afCamera, afUp, afTarget);
        gfx::LoadPositionMatrix(s_xViewMatrix, 0);
        gfx::SetViewport(xSubPixel.x, xSubPixel.y, s_xRenderModeObj.fbWidth, s_xRenderModeObj.efbHeight, 0.0f, 1.0f);
        return;
    }

    const Tavik_CameraData& xCamera = *Tavik_Camera::s_pxCurrentCamera;
    const float fVerticalFOV = 2.0f * xCamera.m_fHalfVerticalFOV;
    // The range test is written as a negation so that a field of view that is not a number also
    // takes the plain 75-degree projection.
    if (xCamera.m_fAspectRatio == 0.0f || !(fVerticalFOV > 0.0f && fVerticalFOV <= 3.14159265f)) {
        gfx::MakePerspective(s_xProjMatrix, 75.0f, 1.3333334f, 0.1f, 2000.0f);
    } else {
        const Tavik_ViewingArea xArea = UsableViewingArea(xCamera);
        const float fScale = xCamera.m_fOneOverTanHalfHorizontalFOV;
        std::memset(s_xProjMatrix, 0, sizeof s_xProjMatrix);
        // The horizontal scale comes from the camera, and the vertical one follows from the shape
        // of the area. Halving the height of a full-screen area doubles the vertical scale, so
        // less is seen from top to bottom and nothing looks squashed.
        s_xProjMatrix[0][0] = fScale;
        s_xProjMatrix[1][1] =
            fScale * Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio * xArea.m_fWidth / xArea.m_fHeight;
        // Near 0.1, far 3000.
        s_xProjMatrix[2][2] = -3.3334447e-05f;
        s_xProjMatrix[2][3] = -0.1f;
        // Makes w equal to -z. A point at z -0.1 then gets a depth close to -1 and one at z -3000
        // a depth close to 0, the range the GPU clips to.
        s_xProjMatrix[3][2] = -1.0f;
    }
    if (Tavik_Render::s_bRenderMirrored) {
        // Flips the picture left to right for the fallback projection as well. It also reverses
        // the winding of triangles on screen. 2D drawing has returned above and is not mirrored.
        s_xProjMatrix[0][0] = -s_xProjMatrix[0][0];
    }
    gfx::LoadProjection(s_xProjMatrix, gfx::ProjectionType::Perspective);

    // The world's y points down: negating the down and forward axes gives the GPU's y-up camera space
    // looking down -z.
    const Tavik_Matrix_3x3& xAxes = xCamera.m_xOrientation;
    // Negating two axes and not one keeps the matrix a pure rotation, with no mirroring.
    const Tavik_Vector_3 axRows[3] = {xAxes.GetColumn(0), -xAxes.GetColumn(1), -xAxes.GetColumn(2)};
    for (int iRow = 0; iRow < 3; ++iRow) {
        s_xViewMatrix[iRow][0] = axRows[iRow].x;
        s_xViewMatrix[iRow][1] = axRows[iRow].y;
        s_xViewMatrix[iRow][2] = axRows[iRow].z;
        // Moves the camera's position to the origin. With no rotation and the camera at (1, 2, 3)
        // the last column is -1, 2, 3, so the point (1, 2, 13), ten units ahead, lands on (0, 0,
        // -10).
        s_xViewMatrix[iRow][3] = -axRows[iRow].Dot(xCamera.m_xPosition);
    }
    gfx::LoadPositionMatrix(s_xViewMatrix, 0);
    float afInverse[3][4];
    float afNormal34[3][4];
    // Normals need the transpose of the inverse, which for a pure rotation is the rotation itself.
    // If the view matrix cannot be inverted, normals go through unturned.
    if (!gfx::Inverse34(s_xViewMatrix, afInverse)) {
        gfx::MakeIdentity34(afInverse);
    }
    gfx::Transpose34(afInverse, afNormal34);
    float afNormal[3][3];
    for (int iRow = 0; iRow < 3; ++iRow) {
        for (int iColumn = 0; iColumn < 3; ++iColumn) {
            afNormal[iRow][iColumn] = afNormal34[iRow][iColumn];
        }
    }
    gfx::LoadNormalMatrix(afNormal, 0);
    // Sets the viewport and calls back into this function once with bForce. That inner call
    // reaches this line again and returns at once through s_bInSetViewingArea.
    SetViewingArea();
}

// The area is given in fractions of the screen: on a screen 640 wide, x 0.25 and width 0.5 become
// 160 and 320. It also switches to the 3D projection, whichever mode was in use before.
void Tavik_GX::SetViewingArea() {
    if (s_bInSetViewingArea) {
        return;
    }
    s_bInSetViewingArea = true;
    const Tavik_ViewingArea xArea = UsableViewingArea(*Tavik_Camera::s_pxCurrentCamera);
    const float fScreenWidth = static_cast<float>(Tavik_Viewport::Width);
    const float fScreenHeight = static_cast<float>(Tavik_Viewport::Height);
    const int32_t iWidth = Tavik_RoundHalfAwayFromZero(xArea.m_fWidth * fScreenWidth);
    const int32_t iHeight = Tavik_RoundHalfAwayFromZero(xArea.m_fHeight * fScreenHeight);
    const int32_t iX = Tavik_RoundHalfAwayFromZero(xArea.m_fX * fScreenWidth);
    const int32_t iY = Tavik_RoundHalfAwayFromZero(xArea.m_fY * fScreenHeight);
    const Tavik_Vector_2& xSubPixel = Tavik_Render::s_xSubPixelOffset;
    gfx::SetViewport(static_cast<float>(iX) + xSubPixel.x, static_cast<float>(iY) + xSubPixel.y,
                     static_cast<float>(iWidth), static_cast<float>(iHeight), 0.0f, 1.0f);
    // Takes the whole pixels without the sub-pixel offset, so the clipped edge stays put while the
    // picture inside shifts.
    gfx::SetScissor(static_cast<uint32_t>(iX), static_cast<uint32_t>(iY), static_cast<uint32_t>(iWidth),
                    static_cast<uint32_t>(iHeight));
    Set3DProjection(true, true);
    s_bInSetViewingArea = false;
}

// No stored depth is touched. The offset drops by 0.5 per call, to -0.5 and then -1, so that later
// drawing comes out nearer than what is already there.
void Tavik_GX::ClearZBuffer() {
    s_fCurrentZOffset -= 0.5f;
    gfx::SetZScaleOffset(1.0f, s_fCurrentZOffset);
}

void Tavik_GX::SetZBufferMode(bool bEnable, TAVIK_ZBUFFERCMP_ID eCompare, bool bWrite) {
    gfx::CompareFn eFunction;
    switch (eCompare) {
        case TAVIK_ZBUFFERCMP_LESSEQUAL:
            eFunction = gfx::CompareFn::LessEqual;
            break;
        case TAVIK_ZBUFFERCMP_ALWAYS:
            eFunction = gfx::CompareFn::Always;
            break;
        case TAVIK_ZBUFFERCMP_EQUAL:
            eFunction = gfx::CompareFn::Equal;
            break;
        default:
            // A comparison outside the three handled leaves the GPU's depth mode wholly unchanged,
            // the enable and write settings included.
            return;
    }
    gfx::SetZMode(bEnable, eFunction, bWrite);
}

// Each cast keeps the low 8 bits after the shift: 0x80FF4020 gives r 0xFF, g 0x40, b 0x20 and a
// 0x80.
void Tavik_GX::ARGBToGXColor(uint32_t uARGB, Tavik_GXColor& xOut) {
    xOut.r = static_cast<uint8_t>(uARGB >> 16);
    xOut.g = static_cast<uint8_t>(uARGB >> 8);
    xOut.b = static_cast<uint8_t>(uARGB);
    xOut.a = static_cast<uint8_t>(uARGB >> 24);
}

uint16_t Tavik_GX::GetScreenWidth() { return s_xRenderModeObj.fbWidth; }
// The height that is drawn, before the display copy scales it to Tavik_Viewport::Height.
uint16_t Tavik_GX::GetScreenHeight() { return s_xRenderModeObj.efbHeight; }

// ==== Console exits =============================================================================================

void Tavik_GX::CheckForRestart() {
    // A save in progress is never cut off: the presses stay pending until flash memory is idle.
    if (Tavik_Wii_NAND::s_eState == 1 || Tavik_Wii_NAND::s_eState == 2) {
        return;
    }
    // Reset goes before power. If both are pending and the reset calls return, the power press is
    // kept for the next frame's check.
    if (s_bResetHasBeenPressed) {
        const int32_t discResult = console::disc::CheckDisk();
        if (Tavik_Rumble_System::s_bInitialised) {
            Tavik_Rumble_System::StopAllRumbling();
        }
        BlackOutDisplay();
        // Only a result of 1 restarts the game; any other answer from the disc check goes back to
        // the console's menu.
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

void Tavik_GX::ReturnToDataManager() {
    BlackOutDisplay();
    console::os::ReturnToDataManager();
}

void Tavik_GX::LoadRequiredTextures() {
    // Only this index is kept, in s_iWhiteTextureIndex; the results for the other two textures are
    // dropped. LoadTextures is called once, after all three have been added.
    s_iWhiteTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup("white_pixel.tpl", 1, nullptr);
    Tavik_Texture_Management::AddTextureWithResetGroup("\\sphereshade.tpl", 1, nullptr);
    // The characters' painted shadows; kept for the whole run like the textures above.
    Tavik_Texture_Management::AddTextureWithResetGroup(Tavik_GX_ShadowRenderer::kShadowTextureName, 1, nullptr);
    Tavik_Texture_Management::LoadTextures();
}
