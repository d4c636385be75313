#include "engine/platform/Tavik_Wii_Bink.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/os.h"
#include "console/settings.h"
#include "console/video.h"
#include "engine/core/Tavik_CallTrace.h"
#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Input.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_PlatformFileAccessUtils.h"
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Render.h"
#include "engine/sound/Tavik_Sound_System.h"

namespace gfx = console::gfx;

Tavik_Wii_Bink_Open_Task Tavik_Wii_Bink::s_axOpenQueue[Tavik_Wii_Bink::OPEN_QUEUE_SIZE];
volatile uint32_t Tavik_Wii_Bink::s_uQueueHead = 0;
volatile uint32_t Tavik_Wii_Bink::s_uQueueTail = 0;
Tavik_Mutex Tavik_Wii_Bink::s_xQueueMutex;
bool Tavik_Wii_Bink::s_bInitialised = false;
void* Tavik_Wii_Bink::s_puRGBResizeBuffer = nullptr;

namespace {

constexpr uint32_t kDriveProbeBytes = 32;
constexpr int32_t kDriveProbePriority = 2;
constexpr float kOverlayHeight = 528.0f;
constexpr float kOverlayWidth = 640.0f;
constexpr uint8_t kVideoVertexFormat = 1;

console::os::Thread* g_pxOpenThread = nullptr;

// The worker sleeps while the ring is empty (on the host a spinning worker would hold a processor), and
// the main thread may wait for an open that is due on the virtual clock. The worker runs to the end of
// the program, so these are never destroyed: a condition destroyed at exit while the worker waits on it
// would never finish destroying.
struct Signals {
    std::mutex m_xMutex;
    std::condition_variable m_xWorkQueued;
    std::condition_variable m_xWorkDone;
    bool m_bWorkQueued = false;
};

// Made in storage of their own, so that they are there even when the heaps are exhausted.
alignas(Signals) unsigned char g_aucSignalsStorage[sizeof(Signals)];

Signals& GetSignals() {
    static Signals* s_pxSignals = new (g_aucSignalsStorage) Signals;
    return *s_pxSignals;
}

// Where the worker's drive probe lands; nobody reads it.
alignas(32) uint8_t g_auDriveProbe[kDriveProbeBytes];

void IgnoreReadResult(int32_t /*iResult*/, console::disc::FileInfo* /*pxInfo*/) {}

bool IsDriveErrorStatus(int32_t iStatus) {
    return iStatus == console::disc::kStatusFatalError || iStatus == console::disc::kStatusNoDisc ||
           iStatus == console::disc::kStatusWrongDisc || iStatus == console::disc::kStatusRetry;
}

console::video::Kit& Kit() { return console::video::GetKit(); }

uint32_t NextIndex(uint32_t uIndex) { return (uIndex + 1) % Tavik_Wii_Bink::OPEN_QUEUE_SIZE; }

void WakeWorker() {
    Signals& xSignals = GetSignals();
    {
        std::lock_guard<std::mutex> xGuard(xSignals.m_xMutex);
        xSignals.m_bWorkQueued = true;
    }
    xSignals.m_xWorkQueued.notify_one();
}

bool IsTaskDone(Tavik_Wii_Bink_Open_Task& xTask) {
    xTask.m_xMutex.Lock();
    const bool bDone = xTask.m_bDone != 0;
    xTask.m_xMutex.Unlock();
    return bDone;
}

// Blocks until the worker has finished the task (only while the worker runs).
void WaitForTask(Tavik_Wii_Bink_Open_Task& xTask) {
    if (g_pxOpenThread == nullptr) {
        return;
    }
    Signals& xSignals = GetSignals();
    std::unique_lock<std::mutex> xLock(xSignals.m_xMutex);
    xSignals.m_xWorkDone.wait(xLock, [&xTask]() { return IsTaskDone(xTask); });
}

int32_t VolumeOnKitScale(float fVolume) {
    const int32_t iVolume = static_cast<int32_t>(std::lround(32768.0f * fVolume));
    return iVolume < Tavik_Wii_Bink::MIN_VOLUME ? Tavik_Wii_Bink::MIN_VOLUME : iVolume;
}

float GroupVolume(int32_t iGroup) {
    return Tavik_Sound_System::GetSoundGroupVolume(iGroup == Tavik_Sound_System::SOUNDGROUP_MUSIC
                                                       ? Tavik_Sound_System::SOUNDGROUP_MUSIC
                                                       : Tavik_Sound_System::SOUNDGROUP_SFX);
}

// ---- The video's picture as a texture (the kit's texture routines on this host) -------------------------

struct Bink_Textures {
    uint8_t* m_puTexels = nullptr;
    uint32_t m_uSize = 0;
    uint16_t m_uWidth = 0;
    uint16_t m_uHeight = 0;
    gfx::TexObj m_xTexture;
};

bool Create_Bink_textures(Bink_Textures& xTextures, const BINK* pxVideo) {
    xTextures.m_uWidth = static_cast<uint16_t>(pxVideo->Width);
    xTextures.m_uHeight = static_cast<uint16_t>(pxVideo->Height);
    xTextures.m_uSize = gfx::GetTexelDataSize(gfx::TexelFormat::RGBA8, xTextures.m_uWidth, xTextures.m_uHeight);
    xTextures.m_puTexels = static_cast<uint8_t*>(Tavik_Wii_MEM2::Allocate(xTextures.m_uSize));
    if (xTextures.m_puTexels == nullptr) {
        return false;
    }
    std::memset(xTextures.m_puTexels, 0, xTextures.m_uSize);
    gfx::InitTexObj(&xTextures.m_xTexture, xTextures.m_puTexels, xTextures.m_uWidth, xTextures.m_uHeight,
                    gfx::TexelFormat::RGBA8, gfx::Wrap::Clamp, gfx::Wrap::Clamp, false);
    gfx::InitTexObjLod(&xTextures.m_xTexture, gfx::Filter::Linear, gfx::Filter::Linear, 0.0f);
    Tavik_Wii_Bink::s_puRGBResizeBuffer = xTextures.m_puTexels;
    return true;
}

void Free_Bink_textures(Bink_Textures& xTextures) {
    Tavik_Wii_MEM2::Free(xTextures.m_puTexels);
    xTextures.m_puTexels = nullptr;
    Tavik_Wii_Bink::s_puRGBResizeBuffer = nullptr;
}

// Copies the decoded picture into the texture: RGBA8 texels in 4 x 4 tiles, each tile 32 bytes of
// alpha-red pairs followed by 32 bytes of green-blue pairs.
void Sync_Bink_textures(Bink_Textures& xTextures, BINK* pxVideo) {
    console::video::Picture xPicture;
    if (xTextures.m_puTexels == nullptr || !Kit().GetPicture(pxVideo, &xPicture) ||
        xPicture.width != xTextures.m_uWidth || xPicture.height != xTextures.m_uHeight) {
        return;
    }
    const uint32_t uTilesAcross = (xPicture.width + 3) / 4;
    const uint32_t uTilesDown = (xPicture.height + 3) / 4;
    for (uint32_t uTileY = 0; uTileY < uTilesDown; ++uTileY) {
        for (uint32_t uTileX = 0; uTileX < uTilesAcross; ++uTileX) {
            uint8_t* puTile = xTextures.m_puTexels + (static_cast<size_t>(uTileY) * uTilesAcross + uTileX) * 64;
            for (uint32_t uTexel = 0; uTexel < 16; ++uTexel) {
                const uint32_t uX = uTileX * 4 + (uTexel & 3);
                const uint32_t uY = uTileY * 4 + (uTexel >> 2);
                uint8_t auRGBA[4] = {0, 0, 0, 0};
                if (uX < xPicture.width && uY < xPicture.height) {
                    std::memcpy(auRGBA, xPicture.pixels + static_cast<size_t>(uY) * xPicture.stride + uX * 4, 4);
                }
                puTile[uTexel * 2] = auRGBA[3];
                puTile[uTexel * 2 + 1] = auRGBA[0];
                puTile[32 + uTexel * 2] = auRGBA[1];
                puTile[32 + uTexel * 2 + 1] = auRGBA[2];
            }
        }
    }
    // The graphics processor reads the new texels, not a copy it kept of the old ones.
    gfx::FlushDataRange(xTextures.m_puTexels, xTextures.m_uSize);
}

void Draw_Bink_textures(Bink_Textures& xTextures, float fX, float fY, float fWidth, float fHeight, float fAlpha) {
    if (xTextures.m_puTexels == nullptr) {
        return;
    }
    // Forced, with the whole screen open: the video may start in the middle of a level's frame, whose
    // drawing left its own matrices and scissor behind.
    Tavik_GX::Set3DProjection(false, true);
    gfx::SetCurrentMatrix(0);
    gfx::SetScissor(0, 0, Tavik_GX::GetScreenWidth(), Tavik_GX::GetScreenHeight());
    gfx::SetAlphaCompare(gfx::CompareFn::Always, 0, gfx::AlphaOp::And, gfx::CompareFn::Always, 0);
    gfx::SetZCompareLocation(true);
    gfx::SetCullMode(gfx::CullMode::None);
    Tavik_GX::SetZBufferMode(false, TAVIK_ZBUFFERCMP_ALWAYS, false);
    gfx::SetBlendMode(gfx::BlendType::None, gfx::BlendFactor::One, gfx::BlendFactor::Zero, gfx::LogicOp::Copy);
    gfx::ClearVertexDescription();
    gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
    gfx::SetVertexDescription(gfx::Attribute::TexCoord0, gfx::InputType::Direct);
    gfx::SetVertexAttributeFormat(kVideoVertexFormat, gfx::Attribute::Position, gfx::ComponentCount::XY,
                                  gfx::ComponentType::F32, 0);
    gfx::SetVertexAttributeFormat(kVideoVertexFormat, gfx::Attribute::TexCoord0, gfx::ComponentCount::ST,
                                  gfx::ComponentType::F32, 0);
    gfx::SetNumChans(0);
    gfx::SetNumTexGens(1);
    gfx::SetTexCoordGen(0, gfx::TexGenSource::TexCoord0);
    gfx::SetNumIndStages(0);
    gfx::SetNumTevStages(1);
    gfx::SetTevDirect(0);
    gfx::SetTevOrder(0, 0, 0, gfx::kColourNull);
    gfx::SetTevSwapMode(0, 0, 0);
    gfx::SetTevOp(0, gfx::TevMode::Replace);
    gfx::LoadTexObj(&xTextures.m_xTexture, 0);
    (void)fAlpha;  // the video is opaque
    gfx::Begin(gfx::Primitive::Quads, kVideoVertexFormat, 4);
    gfx::Position2f(fX, fY);
    gfx::TexCoord2f(0.0f, 0.0f);
    gfx::Position2f(fX + fWidth, fY);
    gfx::TexCoord2f(1.0f, 0.0f);
    gfx::Position2f(fX + fWidth, fY + fHeight);
    gfx::TexCoord2f(1.0f, 1.0f);
    gfx::Position2f(fX, fY + fHeight);
    gfx::TexCoord2f(0.0f, 1.0f);
    gfx::End();
    // The render-state cache no longer knows what stage 0 holds.
    Tavik_Render::CurrentStates.m_aiTextureIndex[0] = Tavik_Render_States::kTextureIndexUnknown;
}

// Draws the frame at the frame rectangle scaled by frame size over screen size, then, when the
// destination rectangle differs, maps the whole screen into it. The console copies the drawn screen
// and redraws the copy; here the two mappings are composed and the picture drawn once, which shows the
// same (the rest of the screen is the clear colour either way).
void Show_frame(Bink_Textures& xTextures, const Tavik_Wii_Bink::Movie_Render_Params& xParams) {
    const float fScreenWidth = static_cast<float>(Tavik_GX::GetScreenWidth());
    const float fScreenHeight = static_cast<float>(Tavik_GX::GetScreenHeight());
    float fX = xParams.m_fFrameX;
    float fY = xParams.m_fFrameY;
    float fWidth = xParams.m_fMovieWidth * xParams.m_fFrameWidth / fScreenWidth;
    float fHeight = xParams.m_fMovieHeight * xParams.m_fFrameHeight / fScreenHeight;
    if (xParams.m_fDestWidth != xParams.m_fFrameWidth || xParams.m_fDestHeight != xParams.m_fFrameHeight) {
        const float fScaleX = xParams.m_fDestWidth / fScreenWidth;
        const float fScaleY = xParams.m_fDestHeight / fScreenHeight;
        fX = xParams.m_fDestX + fX * fScaleX;
        fY = xParams.m_fDestY + fY * fScaleY;
        fWidth *= fScaleX;
        fHeight *= fScaleY;
    }
    Draw_Bink_textures(xTextures, fX, fY, fWidth, fHeight, 1.0f);
}

bool IsPlayableVideo(const BINK* pxVideo) {
    return pxVideo->Frames != 0 && pxVideo->FrameRate != 0 && pxVideo->FrameRateDiv != 0 && pxVideo->Width != 0 &&
           pxVideo->Height != 0 && pxVideo->Width <= console::video::kMaxFrameWidth &&
           pxVideo->Height <= console::video::kMaxFrameHeight;
}

void SetVideoVolume(BINK* pxVideo) {
    Kit().SetVolume(pxVideo, 0, VolumeOnKitScale(GroupVolume(Tavik_Sound_System::SOUNDGROUP_SFX)));
}

// One pass of the video's own loop: the console's frame moves on (the clock, the mixer).
void EndPass() { Tavik_Core::Platform_MainLoopPassDone(); }

void DrawBlackFrame() {
    TAVIK_TRACED(Tavik_Render::BeginFrame());
    Tavik_Render::Overlay.m_uColour = 0;
    Tavik_Render::Overlay.m_iTextureIndex = -1;
    Tavik_Render::Overlay.m_eBlendMode = TAVIK_TRANSLUCENCY_OPAQUE;
    Tavik_Render::Overlay.SetRectXY(0.0f, 0.0f, kOverlayWidth, kOverlayHeight);
    Tavik_Render::Overlay.Render(true);
    TAVIK_TRACED(Tavik_Render::EndFrame());
    EndPass();
}

// The render-state cache put into a known state before the game's per-frame callback draws.
void ResetRenderStatesForCallback() {
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    if (xStates.m_aiTextureIndex[0] != -1) {
        xStates.SetTextureIndex(0, -1);
    }
    xStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ALPHA_BLEND);
    xStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_OPAQUE);
    xStates.SetCullMode(TAVIK_CULLMODE_BACK);
    xStates.SetCullMode(TAVIK_CULLMODE_NONE);
    xStates.SetAlphaTest(true);
    xStates.SetAlphaTest(false);
    for (uint8_t uStage = 0; uStage < 4; ++uStage) {
        gfx::SetTevDirect(uStage);
    }
    Tavik_GX::InitVertexFormats();
}

}  // namespace

// ==== Stream objects ============================================================================================

Tavik_Wii_Bink::Tavik_Wii_Bink() = default;

Tavik_Wii_Bink::~Tavik_Wii_Bink() { Release(); }

void Tavik_Wii_Bink::Initialise() {
    if (s_bInitialised) {
        return;
    }
    // The kit's sound buffers and memory come from its own allocator on this host; its voices are the
    // console's PCM voices, whose output compressor stays off.
    g_pxOpenThread = new (std::nothrow) console::os::Thread;
    if (g_pxOpenThread != nullptr && !g_pxOpenThread->Create(OpenThreadFunc, nullptr)) {
        delete g_pxOpenThread;
        g_pxOpenThread = nullptr;
    }
    s_bInitialised = true;
}

uint32_t Tavik_Wii_Bink::GetOutstandingOpens() {
    s_xQueueMutex.Lock();
    const uint32_t uCount = (s_uQueueTail + OPEN_QUEUE_SIZE - s_uQueueHead) % OPEN_QUEUE_SIZE;
    s_xQueueMutex.Unlock();
    return uCount;
}

void* Tavik_Wii_Bink::OpenThreadFunc(void* /*pvArgument*/) {
    for (;;) {
        Tavik_Wii_Bink_Open_Task* pxTask = nullptr;
        s_xQueueMutex.Lock();
        if (s_uQueueHead != s_uQueueTail) {
            pxTask = &s_axOpenQueue[s_uQueueHead];
        }
        s_xQueueMutex.Unlock();
        if (pxTask == nullptr) {
            Signals& xSignals = GetSignals();
            std::unique_lock<std::mutex> xLock(xSignals.m_xMutex);
            xSignals.m_xWorkQueued.wait(xLock, [&xSignals]() { return xSignals.m_bWorkQueued; });
            xSignals.m_bWorkQueued = false;
            continue;
        }

        // The task's descriptor and region were written before it was queued and stay as they are.
        BINK* pxHandle = nullptr;
        for (;;) {
            // A stream is heard, never seen: its picture track is left undecoded.
            pxHandle = Kit().OpenRegion(pxTask->m_xFileInfo, pxTask->m_uOffset, pxTask->m_uSize,
                                        console::video::kOpenFromRegion | console::video::kOpenSoundOnly);
            if (pxHandle != nullptr) {
                break;
            }
            // A drive error is waited out and the open tried again; any other failure ends the attempt.
            console::disc::ReadAsyncPrio(&pxTask->m_xFileInfo, g_auDriveProbe, kDriveProbeBytes, 0, IgnoreReadResult,
                                         kDriveProbePriority);
            int32_t iStatus = console::disc::GetDriveStatus();
            if (!IsDriveErrorStatus(iStatus)) {
                Kit().GetError();
                break;
            }
            while (IsDriveErrorStatus(iStatus)) {
                iStatus = console::disc::GetDriveStatus();
            }
        }

        pxTask->m_xMutex.Lock();
        if (pxHandle != nullptr && pxTask->m_bCancelled == 0) {
            Kit().Pause(pxHandle, true);  // streams start paused
            pxTask->m_pxHandle = pxHandle;
        } else {
            // Cancelled, or failed: the file is closed here (a failed open no longer leaves it open) and
            // the owner, if it still has one, sees no handle.
            if (pxHandle != nullptr) {
                Kit().Close(pxHandle);
            }
            console::disc::Close(&pxTask->m_xFileInfo);
            pxTask->m_pxHandle = nullptr;
        }
        pxTask->m_bDone = 1;
        if (pxTask->m_bCancelled != 0) {
            pxTask->m_bHeld = 0;  // its owner let go of it
        }
        pxTask->m_xMutex.Unlock();

        s_xQueueMutex.Lock();
        s_uQueueHead = NextIndex(s_uQueueHead);
        s_xQueueMutex.Unlock();
        {
            std::lock_guard<std::mutex> xGuard(GetSignals().m_xMutex);
        }
        GetSignals().m_xWorkDone.notify_all();
        console::os::YieldThread();
    }
    return nullptr;
}

bool Tavik_Wii_Bink::Create(const char* pszPath) {
    const int32_t iEntry = console::disc::ConvertPathToEntryNum(pszPath);
    if (iEntry < 0) {
        return false;
    }
    return CreateFromResource(iEntry, 0);
}

bool Tavik_Wii_Bink::CreateFromResource(int32_t iEntryNum, uint32_t uOffset, uint32_t uSize) {
    // An object that still holds a video lets it go first rather than leaking it.
    if (m_pxTask != nullptr || m_pxHandle != nullptr) {
        Release();
    }
    console::disc::FileInfo xFile;
    if (!console::disc::FastOpen(iEntryNum, &xFile)) {
        return false;
    }

    s_xQueueMutex.Lock();
    const uint32_t uTail = s_uQueueTail;
    Tavik_Wii_Bink_Open_Task& xTask = s_axOpenQueue[uTail];
    // Full at 7 outstanding; and a task is not handed out again before its owner collected it.
    if (NextIndex(uTail) == s_uQueueHead || xTask.m_bHeld != 0) {
        console::disc::Close(&xFile);
        s_xQueueMutex.Unlock();
        return false;
    }
    xTask.m_xMutex.Lock();
    xTask.m_pxHandle = nullptr;
    xTask.m_xFileInfo = xFile;
    xTask.m_uOffset = uOffset;
    xTask.m_uSize = uSize;
    xTask.m_bCancelled = 0;
    xTask.m_bDone = 0;
    xTask.m_bHeld = 1;
    xTask.m_uQueuedTime = console::os::GetTime();
    xTask.m_xMutex.Unlock();
    m_xFileInfo = xFile;
    m_uUserData = uOffset;
    m_fLength = -1.0f;
    m_pxTask = &xTask;
    s_uQueueTail = NextIndex(uTail);
    s_xQueueMutex.Unlock();
    WakeWorker();
    return true;
}

int32_t Tavik_Wii_Bink::GetStreamVolume() const { return VolumeOnKitScale(m_fVolume * GroupVolume(m_iSoundGroup)); }

void Tavik_Wii_Bink::ApplyStreamVolume() {
    if (m_pxHandle != nullptr) {
        Kit().SetVolume(m_pxHandle, 0, GetStreamVolume());
    }
}

void Tavik_Wii_Bink::CloseFile() {
    if (m_xFileInfo.slot >= 0) {
        console::disc::Close(&m_xFileInfo);
    }
    m_xFileInfo = console::disc::FileInfo{};
}

void Tavik_Wii_Bink::Update() {
    if (m_pxTask != nullptr) {
        Tavik_Wii_Bink_Open_Task& xTask = *m_pxTask;
        if (!console::os::IsRealTime()) {
            // On the virtual clock an open takes a fixed number of frames, however fast the host is.
            const uint64_t uElapsed = console::os::GetTime() - xTask.m_uQueuedTime;
            if (uElapsed < OPEN_LATENCY_FRAMES * console::os::kTicksPerFrame) {
                return;
            }
            WaitForTask(xTask);
        }
        xTask.m_xMutex.Lock();
        if (xTask.m_bDone == 0) {
            xTask.m_xMutex.Unlock();
            return;
        }
        m_pxHandle = xTask.m_pxHandle;
        xTask.m_pxHandle = nullptr;
        xTask.m_bHeld = 0;
        if (m_pxHandle != nullptr && !IsPlayableVideo(m_pxHandle)) {
            // No frames or no rate: it could never finish nor tell its length; it is refused like a
            // failed open.
            Kit().Close(m_pxHandle);
            m_pxHandle = nullptr;
            CloseFile();
        } else if (m_pxHandle == nullptr) {
            // The worker closed the file of the failed open.
            m_xFileInfo = console::disc::FileInfo{};
        } else {
            if (m_pxHandle->FrameRate != 0) {
                m_fLength = static_cast<float>(m_pxHandle->Frames) * static_cast<float>(m_pxHandle->FrameRateDiv) /
                            static_cast<float>(m_pxHandle->FrameRate);
            }
            ApplyStreamVolume();
            if ((m_uFlags & FLAG_PLAY_PENDING) != 0) {
                Kit().Pause(m_pxHandle, false);
                m_uFlags &= ~FLAG_FINISHED;
            }
            // The pending play has been carried out; a later re-open does not start by itself.
            m_uFlags &= ~FLAG_PLAY_PENDING;
        }
        xTask.m_xMutex.Unlock();
        m_pxTask = nullptr;
    }
    if (m_pxHandle == nullptr) {
        return;
    }
    Kit().SetVolume(m_pxHandle, 0, Tavik_Timers::s_bSystemPause ? 0 : GetStreamVolume());
    if (Kit().Wait(m_pxHandle)) {
        return;
    }
    Kit().DoFrame(m_pxHandle);
    if ((m_uFlags & FLAG_LOOP) != 0) {
        Kit().NextFrame(m_pxHandle);
    } else if (m_pxHandle->FrameNum == m_pxHandle->Frames) {
        m_uFlags |= FLAG_FINISHED;
        Kit().Pause(m_pxHandle, true);
        Kit().Goto(m_pxHandle, 1);
    } else {
        Kit().NextFrame(m_pxHandle);
    }
}

void Tavik_Wii_Bink::Play(bool bLoop) {
    if (m_pxTask != nullptr) {
        m_uFlags |= FLAG_PLAY_PENDING;
    } else if (m_pxHandle != nullptr) {
        Kit().Pause(m_pxHandle, false);
    } else {
        return;
    }
    m_uFlags = bLoop ? (m_uFlags | FLAG_LOOP) : (m_uFlags & ~FLAG_LOOP);
    m_uFlags &= ~FLAG_FINISHED;
}

void Tavik_Wii_Bink::Stop() {
    if (m_pxTask != nullptr) {
        m_uFlags &= ~FLAG_PLAY_PENDING;
    } else if (m_pxHandle != nullptr) {
        Kit().Pause(m_pxHandle, true);
        Kit().Goto(m_pxHandle, 1);
    }
}

void Tavik_Wii_Bink::Pause() {
    if (m_pxTask != nullptr) {
        m_uFlags &= ~FLAG_PLAY_PENDING;
    } else if (m_pxHandle != nullptr) {
        Kit().Pause(m_pxHandle, true);
    }
}

void Tavik_Wii_Bink::Resume() {
    if (m_pxTask != nullptr) {
        m_uFlags |= FLAG_PLAY_PENDING;
    } else if (m_pxHandle != nullptr) {
        Kit().Pause(m_pxHandle, false);
    }
}

void Tavik_Wii_Bink::SetVolume(float fVolume) {
    m_fVolume = fVolume;
    if (m_pxTask == nullptr) {
        ApplyStreamVolume();
    }
}

void Tavik_Wii_Bink::UpdateVolume() {
    if (m_pxTask == nullptr) {
        ApplyStreamVolume();
    }
}

void Tavik_Wii_Bink::Release() {
    if (m_pxTask != nullptr) {
        Tavik_Wii_Bink_Open_Task& xTask = *m_pxTask;
        xTask.m_xMutex.Lock();
        if (xTask.m_bDone != 0) {
            // A failed open has no handle to close, and the worker closed its file already.
            if (xTask.m_pxHandle != nullptr) {
                Kit().Close(xTask.m_pxHandle);
                xTask.m_pxHandle = nullptr;
                CloseFile();
            }
            xTask.m_bHeld = 0;
        } else {
            // The worker closes whatever the open brings, and the file with it.
            xTask.m_bCancelled = 1;
        }
        xTask.m_xMutex.Unlock();
        m_pxTask = nullptr;
        m_xFileInfo = console::disc::FileInfo{};
        return;
    }
    if (m_pxHandle != nullptr) {
        Kit().Close(m_pxHandle);
        m_pxHandle = nullptr;
        CloseFile();
    }
}

float Tavik_Wii_Bink::GetPosition() const {
    if (m_pxHandle == nullptr || m_pxHandle->Frames == 0) {
        return 0.0f;
    }
    return m_fLength * static_cast<float>(m_pxHandle->FrameNum) / static_cast<float>(m_pxHandle->Frames);
}

void Tavik_Wii_Bink::WaitUntilOpensDone() {
    if (g_pxOpenThread == nullptr) {
        return;
    }
    Signals& xSignals = GetSignals();
    std::unique_lock<std::mutex> xLock(xSignals.m_xMutex);
    xSignals.m_xWorkDone.wait(xLock, []() { return GetOutstandingOpens() == 0; });
}

// ==== Full-motion video ===========================================================================================

int32_t Tavik_Wii_Bink::PlayFMV(const char* pszName, int32_t iSoundTrack, bool bSkippable, SizeCallback pfnSize,
                                TimeCallback pfnTime) {
    // The display stays alive until the game may draw.
    while (Tavik_GX::IsInitialised() && !Tavik_GX::ReadyToDraw()) {
        TAVIK_TRACED(Tavik_Input::Update());
        TAVIK_TRACED(Tavik_Render::BeginFrame());
        TAVIK_TRACED(Tavik_Render::EndFrame());
        EndPass();
    }
    Initialise();

    // The name comes from level data too: a long one fails (never overflows), and the path resolves
    // only inside the disc's folder.
    if (pszName == nullptr || std::strlen(pszName) > MAX_FMV_NAME_LENGTH) {
        return -1;
    }
    char acPath[FMV_PATH_SIZE] = {};
    Tavik_PrintfToBfrArgs(acPath, FMV_PATH_SIZE, true, "FMV/%s.bik", pszName);
    if (!Tavik_FileAccess::Platform_FileExists(acPath)) {
        return -1;
    }

    TAVIK_TRACED(Tavik_Sound_System::PauseAllSystems(false));
    Tavik_Wii_HomeButtonMenu::Allow(false);

    const bool bScreenClearWas = Tavik_Render::s_bEnableScreenClear;
    Tavik_Render::s_bEnableScreenClear = true;
    DrawBlackFrame();
    DrawBlackFrame();

    const uint32_t uTrack = iSoundTrack < 0 ? 0u : static_cast<uint32_t>(iSoundTrack);
    Kit().SetSoundTrack(1, &uTrack);

    // A disc error is dealt with before the video opens.
    const int32_t iProbe = Tavik_FileAccess::Open(acPath);
    Tavik_PlatformFileAccessUtils::CheckDiscStatus(nullptr);
    if (iProbe >= 0) {
        Tavik_FileAccess::Close(iProbe);
    }

    BINK* pxVideo = Kit().Open(acPath, console::video::kOpenFmv);
    if (pxVideo == nullptr) {
        Kit().GetError();
    } else if (!IsPlayableVideo(pxVideo)) {
        // Times are divided by the rate and the end is found at the frame count: a rate or count of 0,
        // or a frame larger than the texture can take, is refused rather than played.
        Kit().Close(pxVideo);
    } else {
        SetVideoVolume(pxVideo);

        Movie_Render_Params xParams;
        const float fScreenWidth = static_cast<float>(Tavik_GX::GetScreenWidth());
        const float fScreenHeight = static_cast<float>(Tavik_GX::GetScreenHeight());
        xParams.m_bWidescreen = console::settings::GetAspectRatio() == console::settings::kAspect16x9;
        xParams.m_fMovieWidth = static_cast<float>(pxVideo->Width);
        xParams.m_fMovieHeight = static_cast<float>(pxVideo->Height);
        xParams.m_fFrameX = (fScreenWidth - xParams.m_fMovieWidth) / 2.0f;
        xParams.m_fFrameY = (fScreenHeight - xParams.m_fMovieHeight) / 2.0f;
        xParams.m_fFrameWidth = fScreenWidth;
        xParams.m_fFrameHeight = fScreenHeight;
        xParams.m_fDestX = 0.0f;
        xParams.m_fDestY = 0.0f;
        xParams.m_fDestWidth = fScreenWidth;
        xParams.m_fDestHeight = fScreenHeight;
        if (pfnSize != nullptr) {
            pfnSize(xParams);
        }

        Bink_Textures xTextures;
        if (!Create_Bink_textures(xTextures, pxVideo)) {
            Kit().Close(pxVideo);
        } else {
            for (;;) {
                if (!Kit().Wait(pxVideo)) {
                    Kit().DoFrame(pxVideo);
                    while (Kit().ShouldSkip(pxVideo)) {
                        Kit().NextFrame(pxVideo);
                        Kit().DoFrame(pxVideo);
                    }
                    Sync_Bink_textures(xTextures, pxVideo);
                    TAVIK_TRACED(Tavik_Input::Update());
                    TAVIK_TRACED(Tavik_GX::BeginFrame());
                    Show_frame(xTextures, xParams);
                    if (pfnTime != nullptr) {
                        ResetRenderStatesForCallback();
                        pfnTime(static_cast<float>(pxVideo->FrameNum) * static_cast<float>(pxVideo->FrameRateDiv) /
                                static_cast<float>(pxVideo->FrameRate));
                    }
                    TAVIK_TRACED(Tavik_Wii_HomeButtonMenu::Render());
                    TAVIK_TRACED(Tavik_GX::EndFrame());
                    if (pxVideo->FrameNum == pxVideo->Frames) {
                        EndPass();
                        break;  // the video has ended
                    }
                    Kit().NextFrame(pxVideo);
                }
                if (bSkippable && Tavik_Input::IsDebouncedKeyPressed(0, 0)) {
                    EndPass();
                    break;
                }
                if (Tavik_PlatformFileAccessUtils::CheckDiscStatus(pxVideo)) {
                    // The disc came back: the video starts again from its first frame.
                    Kit().Close(pxVideo);
                    Kit().SetSoundTrack(1, &uTrack);
                    pxVideo = Kit().Open(acPath, console::video::kReopenFmv);
                    if (pxVideo == nullptr) {
                        break;  // it will not open again: the video ends rather than loop without one
                    }
                    SetVideoVolume(pxVideo);
                    if (!IsPlayableVideo(pxVideo) || pxVideo->Width != xTextures.m_uWidth ||
                        pxVideo->Height != xTextures.m_uHeight) {
                        break;  // not the video that was playing
                    }
                }
                EndPass();
            }
            Free_Bink_textures(xTextures);
            if (pxVideo != nullptr) {
                Kit().Close(pxVideo);
            }
        }
    }

    Tavik_Render::s_bEnableScreenClear = bScreenClearWas;
    TAVIK_TRACED(Tavik_Sound_System::UnpauseAllSystems());
    Tavik_Wii_HomeButtonMenu::Allow(true);
    for (uint8_t uStage = 0; uStage < 4; ++uStage) {
        gfx::SetTevDirect(uStage);
    }
    Tavik_GX::InitVertexFormats();
    return 0;
}
