// What the player sees while the game blocks on loading: a full-screen picture with a filling bar (the
// front end and multiplayer levels), or for a story level a short sequence on the map: the cursor
// zooms in on the level's start, the local map opens, the route grows with the file loader's progress,
// and the cursor zooms out at the end. The game flow asks it when it may load and start the level.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_2.h"
#include "engine/render/Tavik_ProgressDisplay_BackgroundFiller.h"
#include "game/menus/KX_ProgressDisplay_MapRoute.h"

class KX_LoadingScreen {
public:
    enum KX_LOADSCREEN_TYPE : int32_t {
        KX_LOADSCREEN_FRONTEND = 0,
        KX_LOADSCREEN_LEVEL = 1,
        KX_LOADSCREEN_MULTIPLAYER = 2,
        KX_LOADSCREEN_LEGAL = 3,
    };

    enum KX_LOADSCREEN_PHASE : int32_t {
        KX_LOADSCREEN_PHASE_INACTIVE = 0,
        KX_LOADSCREEN_PHASE_ZOOM_IN = 1,
        KX_LOADSCREEN_PHASE_MAP_OPENS = 2,
        KX_LOADSCREEN_PHASE_LOADING = 3,
        KX_LOADSCREEN_PHASE_ZOOM_OUT = 4,
        KX_LOADSCREEN_PHASE_PICTURE = 5,
        KX_LOADSCREEN_PHASE_FINISHED = 6,
    };

    static constexpr float kZoomInTime = 2.0f;
    static constexpr float kMapOpenTime = 0.8f;
    static constexpr float kZoomOutTime = 2.0f;
    // What the loader is told to expect until the real size is known.
    static constexpr uint32_t kAssumedFileSize = 1000000000u;
    static constexpr uint32_t kReadoutCapacity = 8;

    // Starts a screen of a type; a type outside the table is shown as the front end's picture screen.
    static void Initialise(int32_t type);
    // Ends the screen: textures released, route freed, the loader's bar detached.
    static void Shutdown();
    static bool IsActive() { return s_bActive; }
    // One frame's content by phase; the caller brackets it with the renderer's frame start and end.
    static void Render();
    // Level screen: once the map has opened (phase 3); picture screens at once.
    static bool IsReadyToLoadLevel();
    static bool IsReadyToStartLevel();
    static void LoadCompleted();
    // The level did not load: the screen is finished at once, so the game flow ends the game rather
    // than waiting for (or retrying) a load that has failed.
    static void LoadFailed();

    static void RenderFullScreenGraphic(int32_t texture, bool blend);
    static void RenderCursorAndLines(Tavik_Vector_2 position);
    static void RenderBracketAndZoomLines(Tavik_Vector_2 position, float closeness);
    // The coordinate readout beside the cursor: the level number (index + 1) and a percentage of the
    // screen, "%02u.%02u". The position is clamped to 0..1 before it becomes a whole number, and the
    // text always ends within the buffer.
    static void FormatCoordinateReadout(char* buffer, uint32_t capacity, uint32_t level, float position);

    // Console half: whether the picture is drawn every frame (true here) or three times at the start.
    static bool Platform_NeedToRenderBackgroundEveryFrame();

    static bool s_bActive;
    static int32_t s_eLoadScreenType;
    static int32_t s_ePhase;
    static float s_fStateTimer;
    static uint32_t s_uUpdateCount;
    static char16_t s_szDotText[4];
    static char16_t s_szLoadingText[64];
    static int32_t s_iBackgroundTextureIndex;
    static int32_t s_iTechOverlayTextureIndex;
    static int32_t s_iLocalMapTextureIndex;
    static Tavik_ProgressDisplay_BackgroundFiller s_xFrontEndProgressDisplay;
    static KX_ProgressDisplay_MapRoute s_xRouteProgressDisplay;
};
