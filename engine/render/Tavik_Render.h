// The platform-neutral face of the renderer: every picture (game frame, loading screen, menu, movie frame)
// is drawn between BeginFrame and EndFrame. It owns the shared render-state cache, the shared overlay
// quad, a 2D line primitive, the per-frame statistics, the reflectance map and the render-wide flags.
// Its console half (Platform_*) forwards to the graphics back end.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render_States.h"

class Tavik_Render {
public:
    static constexpr uint32_t kNumTriangleCounters = 11;
    // The default reflectance (sphere) map.
    static constexpr const char* kDefaultReflectanceMapName = "\\specialfx\\spheremap1.bmp";

    static void Initialise();
    static void EarlyShutdown();
    static void LateShutdown();
    // Between levels.
    static void Reset();
    static void BeginFrame();
    static void EndFrame();
    // Sends what has been drawn so far on to the GPU; 2D drawers call it between batches.
    static void FlushDisplay();
    static void Render2DLine(const Tavik_Vector_2& xFrom, const Tavik_Vector_2& xTo, uint32_t uARGB);
    // Keeps a copy of the name (null: empty, the default map) and registers the texture in the current
    // reset group.
    static void SetReflectanceMapName(const char* pszName);

    // Console half.
    static void Platform_Initialise();
    static void Platform_EarlyShutdown();
    static void Platform_LateShutdown();
    static void Platform_Reset();
    static void Platform_BeginFrame();
    static void Platform_EndFrame();
    static void Platform_FlushDisplay();
    static void Platform_Render2DLine(const Tavik_Vector_2& xFrom, const Tavik_Vector_2& xTo, uint32_t uARGB);
    // Viewport, scissor and projection of the current camera.
    static void Platform_ApplyCameraSettings();
    // Lets the following 2D drawing cover the whole screen, outside the game's viewing areas.
    static void Platform_AllowFullScreenRendering();
    static void Platform_ClearZBuffer();
    static void Platform_RenderDynamicShadowsOntoEnvironment();
    static void Platform_EndMRT();

    static Tavik_Render_States CurrentStates;
    static Tavik_Overlay_Quad Overlay;

    // Adds a draw's triangles to one of the triangle counters and to the pass count. The counts come
    // from mesh files, so the sums wrap round as the console's 32-bit adds do instead of overflowing;
    // a counter past the table is left alone.
    static void AddTrianglesRendered(uint32_t uCounter, uint32_t uTriangles);

    // Per-frame statistics the renderers add to; zeroed by BeginFrame.
    static int32_t s_aiNumberOfTrianglesRendered[kNumTriangleCounters];
    static int32_t s_iNumTriPassesRendered;
    static int32_t s_iNumberOfPatchesRendered;
    static uint32_t s_uNumParticlesRendered;
    static uint32_t s_uNumSmoothSkinsRendered;
    static uint32_t s_uNumHierarchiesRendered;
    static uint32_t s_uNumShapesRendered;

    static int32_t s_eRenderStyle;
    static bool s_bCurrentlyRendering;
    // Whether the copy to the display also clears the frame.
    static bool s_bEnableScreenClear;
    static bool s_bCutsceneHasCameraControl;
    // The 3D picture mirrored left to right; cull modes 1 and 2 swap.
    static bool s_bRenderMirrored;
    // 2D overlay quads and lines squeezed horizontally for a 16:9 display: by this, about the screen's middle.
    static bool s_bRenderForWidescreen;
    static constexpr float kWidescreenSqueeze = 0.75f;
    // Where x, a fraction of the screen's width, lands on the screen when the 2D drawing is squeezed.
    static float SqueezedScreenFraction(float fX) { return (fX - 0.5f) * kWidescreenSqueeze + 0.5f; }

    // While one lives, 2D drawing is not squeezed (what was drawn squeezed goes on to the GPU first); as it
    // ends, the squeeze comes back as it was.
    class UnsqueezedDrawing {
    public:
        UnsqueezedDrawing();
        ~UnsqueezedDrawing();
        UnsqueezedDrawing(const UnsqueezedDrawing&) = delete;
        UnsqueezedDrawing& operator=(const UnsqueezedDrawing&) = delete;
        // Whether the drawing was squeezed when this began.
        bool WasSqueezed() const { return m_bWasSqueezed; }

    private:
        bool m_bWasSqueezed;
    };
    // Added to every viewport origin.
    static Tavik_Vector_2 s_xSubPixelOffset;
    static Tavik_String s_xReflectanceMapTextureName;
    static int32_t s_iReflectanceMapTextureIndex;
};
