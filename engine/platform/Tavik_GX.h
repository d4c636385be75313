// The console graphics back end of the renderer: chooses the video mode, owns the two display frame
// buffers and the GPU command FIFO, declares the engine's vertex formats, paces the CPU against the GPU
// and the display (draw-sync tokens, retrace callbacks, a FIFO breakpoint), brackets every frame under a
// recursive rendering lock, loads the current camera's projection and view, and turns the console's reset
// and power buttons into an orderly exit. The screens drawn over it (the start-up wrist-strap reminder,
// the HOME-button menu) are reached only through Tavik_GX_ScreenHooks.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/render/Tavik_Render_States.h"

// What the GPU does when it passes a draw-sync token.
enum GPU_CALLBACK_TOKEN : uint32_t {
    GPU_CALLBACK_END_OF_FRAME = 1,      // marks the end of a frame's commands
    GPU_CALLBACK_FRAME_RENDERED = 2,    // the frame's copy to a display buffer is done
    GPU_CALLBACK_SMOOTHSKIN_BUFFER = 4  // one skinned-vertex buffer may be reused
};

struct Tavik_GXColor {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

// FIFO write addresses at which the GPU must wait for the display (a ring of 1,024: full at 1,023).
struct Tavik_GX_FramePoints {
    static constexpr uint32_t kSize = 1024;
    void* m_apvPoints[kSize] = {};
    uint32_t m_uReadIndex = 0;
    uint32_t m_uWriteIndex = 0;

    bool IsEmpty() const { return m_uReadIndex == m_uWriteIndex; }
    bool IsFull() const { return (m_uWriteIndex + 1) % kSize == m_uReadIndex; }
};

// The screens that sit above the back end (the HOME-button menu and the start-up strap reminder) and that
// it must drive at fixed points of its start-up, shutdown and frame. The back end knows them only through
// these hooks, so it never calls up into them; Tavik_GX_Screens::Install fills them in before the back end
// starts. A hook left null does nothing: with no hooks the back end draws as soon as it is initialised.
struct Tavik_GX_ScreenHooks {
    // The end of Initialise, after the state cache and dimming: the reminder starts and the menu sets up
    // (the menu may draw while it loads).
    void (*pfnStart)() = nullptr;
    // The start of Shutdown, before the FIFO and the token ring are freed.
    void (*pfnShutdown)() = nullptr;
    // The start of each frame: true when the frame belongs to a screen and the back end draws nothing.
    bool (*pfnTakeFrameStart)() = nullptr;
    // The end of each drawn frame, before the copy to the display.
    void (*pfnEndOfFrame)() = nullptr;
    // Whether the screens let the rest of the program draw (ReadyToDraw's answer once initialised).
    bool (*pfnLetOthersDraw)() = nullptr;
};

class Tavik_GX {
public:
    // Each display buffer is sized for the 528-line mode, whatever mode is shown.
    static constexpr uint32_t kFrameBufferSize = ((640 + 15) & ~15u) * 528 * 2;
    static constexpr uint32_t kFifoSize = 0x180000;
    static constexpr uint32_t kDrawSyncTokenCount = 16384;
    static constexpr uint32_t kDrawSyncTokenMask = kDrawSyncTokenCount - 1;
    // Draw-sync tokens from here on belong to other users of draw sync.
    static constexpr uint16_t kFirstForeignToken = 0x4444;
    // Pending FIFO bytes above which the copy to the display waits for the GPU rather than the display.
    static constexpr uint32_t kBusyFifoBytes = 4096;

    // The display and GPU set-up; called once from Tavik_Render::Platform_Initialise.
    static void Initialise();
    // The screens above (through their hooks), then the FIFO and the token ring (the frame buffers stay).
    static void Shutdown();
    // Replaces the screen hooks; they stay installed across Shutdown and Initialise.
    static void SetScreenHooks(const Tavik_GX_ScreenHooks& xHooks);

    static void BeginFrame();
    static void EndFrame();
    static void FlushFrame();
    static void CopyBuffer();
    // True once the reminder screen has completely finished, or while the reminder lets a service that
    // it calls draw or load. Drawing entry points skip their GPU work while it is false.
    static bool ReadyToDraw();
    // Whether the back end has started (and not yet shut down).
    static bool IsInitialised();
    // One level of the recursive rendering lock.
    static void LockMutex();
    static void UnlockMutex();

    static void AddDrawSyncCallback(GPU_CALLBACK_TOKEN eKind);
    static void DrawSyncCallback(uint16_t uToken);
    static void RetraceCallback(uint32_t uRetraceCount);
    static void RetraceCallback2(uint32_t uRetraceCount);
    static void InitVertexFormats();

    // Loads the projection and view of the current camera (3D) or of the 2D screen; nothing when the
    // kind is already loaded and force is false.
    static void Set3DProjection(bool bThreeD, bool bForce);
    static void SetViewingArea();
    // Everything drawn afterwards in this frame passes the depth test against what was drawn before.
    static void ClearZBuffer();
    // The only path by which depth state reaches the GPU.
    static void SetZBufferMode(bool bEnable, TAVIK_ZBUFFERCMP_ID eCompare, bool bWrite);
    static void ARGBToGXColor(uint32_t uARGB, Tavik_GXColor& xOut);
    static uint16_t GetScreenWidth();
    static uint16_t GetScreenHeight();

    // Answers a pending reset or power press, unless flash memory is being read or written.
    static void CheckForRestart();
    static void ReturnToDataManager();
    // Registers and loads the textures the back end itself needs.
    static void LoadRequiredTextures();

    // ---- Material and light set-up (Tavik_GX_Material.cpp) -------------------------------------------
    // Texture bindings, texture coordinates from uFirstTexCoord on, combiner stages uFirstStage to at most
    // uFirstStage + 2, blend mode, depth write and alpha test for one material. iTextureOverride replaces
    // the material's first texture unless it is -1; fAlpha below 1.0 fades the material.
    static void SetupMaterial(int32_t iMaterialId, uint32_t uFirstStage, uint32_t uFirstTexCoord,
                              int32_t iTextureOverride, float fAlpha);
    // Hardware lights 0-2 and lighting channel 0 from the current lighting, for an object at xPosition.
    static void SetUpEntityLights(const Tavik_Vector_3& xPosition, bool bVertexAlpha);
    // Hardware light 3 and lighting channel 1 for the material's specular highlight.
    static void SetUpEntitySpecular(const Tavik_Vector_3& xPosition, int32_t iMaterialId);
    // State for drawing depth without changing colour.
    static void SetupDepthOnly();
    // ---- End of material and light set-up ------------------------------------------------------------

    // ---- State ----------------------------------------------------------------------------------------
    static void* s_pvFrameBuffer[2];
    static void* s_pvDefaultFifo;
    static void* s_pvFifoObject;
    static float s_xViewMatrix[3][4];
    static float s_xProjMatrix[4][4];
    static bool s_bThreeD;
    static float s_fCurrentZOffset;
    static bool s_bFirstFrame;
    // Set to 1 by the console's reset and power callbacks.
    static volatile uint8_t s_bResetHasBeenPressed;
    static volatile uint8_t s_bPowerHasBeenPressed;
    static bool s_bDisableTranslucency;
    static int32_t s_iWhiteTextureIndex;
    static void (*s_pfnVertexFormatSetupCB)();

    // Frame pacing: Shown <= Shown1 <= Rendered <= Queued at all times.
    static volatile uint32_t s_uFramesQueued;
    static volatile uint32_t s_uFramesRendered;
    static volatile uint32_t s_uFramesShown1;
    static volatile uint32_t s_uFramesShown;

    static uint32_t* s_puDrawSyncTokenBuffer;
    static volatile uint16_t s_uDrawSyncTokenCPUCnt;
    static volatile uint16_t s_uDrawSyncTokenGPUCnt;
    static Tavik_GX_FramePoints m_FramePoints;

    // The rendering lock's owner (the invalid thread id when free) and recursion count.
    static int64_t s_iRenderingMutexOwner;
    static int32_t s_iRenderingMutexCount;

    static Tavik_GX_ScreenHooks s_xScreenHooks;
};
