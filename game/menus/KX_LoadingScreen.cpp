/*
 * Draws the load screens and steps the level screen through its timed phases. Initialise loads the
 * pictures, sets the first phase and passes Render to the chunk loader along with a progress
 * display. Each Render call adds the time slice to s_fStateTimer, draws the current phase and may
 * move to the next; the loading and picture phases have no time limit and end through
 * LoadCompleted or LoadFailed. Callers poll the two IsReady functions to know when to load and
 * when to start. All state is static, so only one screen exists at a time.
 */
#include "game/menus/KX_LoadingScreen.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"

bool KX_LoadingScreen::s_bActive = false;
int32_t KX_LoadingScreen::s_eLoadScreenType = KX_LoadingScreen::KX_LOADSCREEN_FRONTEND;
// Selects what Render draws and is what the IsReady functions test, so a change here also changes
// when a level may load or start.
int32_t KX_LoadingScreen::s_ePhase = KX_LoadingScreen::KX_LOADSCREEN_PHASE_INACTIVE;
// Seconds spent in the current phase. Every phase change sets it back to zero, because the drawing
// functions take it as time since their phase began.
float KX_LoadingScreen::s_fStateTimer = 0.0f;
// Counts Render calls since Initialise, not seconds; the dots of the loading phase are stepped
// from it.
uint32_t KX_LoadingScreen::s_uUpdateCount = 0;
// Holds three dots and the terminator, which is why SetDots takes its count modulo 4.
char16_t KX_LoadingScreen::s_szDotText[4] = {};
char16_t KX_LoadingScreen::s_szLoadingText[64] = {};
// For all three texture indices -1 means none held: RenderFullScreenGraphic then draws nothing and
// ReleaseTexture does nothing.
int32_t KX_LoadingScreen::s_iBackgroundTextureIndex = -1;
int32_t KX_LoadingScreen::s_iTechOverlayTextureIndex = -1;
int32_t KX_LoadingScreen::s_iLocalMapTextureIndex = -1;
Tavik_ProgressDisplay_BackgroundFiller KX_LoadingScreen::s_xFrontEndProgressDisplay;
KX_ProgressDisplay_MapRoute KX_LoadingScreen::s_xRouteProgressDisplay;

namespace {

constexpr uint32_t kPermanentResetGroup = 1;
// The last valid row of the route tables; LevelRow sends higher level numbers to row 0.
constexpr uint32_t kLastLevel = 12;

constexpr const char* kWorldMapPicture = "\\frontend\\worldmap.tga";
constexpr const char* kFirstLevelMapPicture = "\\frontend\\map_00.tga";
// Filled with the level plus one, so level 0 uses map_01 and level 12 uses map_13; map_00 is the
// separate opening picture of level 0.
constexpr const char* kLocalMapFormat = "\\frontend\\map_%02u.tga";
constexpr const char* kOverlayPicture = "\\frontend\\overlay.tga";
// The picture of each picture screen, by type; the level screen has none.
constexpr const char* kTypePictures[] = {"\\frontend\\loading.tga", nullptr, "\\frontend\\mp_load.tga",
                                         "\\frontend\\legal.tga"};

constexpr const char* kTileCursor = "loading_cursor.tga";
constexpr const char* kTileLineDetail = "loading_linedetail.tga";
constexpr const char* kTileLineDetailR = "loading_linedetail_r.tga";
constexpr const char* kTileLine = "loading_line.tga";
constexpr const char* kTileLineR = "loading_line_r.tga";
constexpr const char* kTileBracket = "loading_bracket.tga";
constexpr const char* kTileZoomLine = "loading_zoomline.tga";
constexpr const char* kTileZoomLineR = "loading_zoomline_r.tga";

constexpr int32_t kStringPictureCaption = 1016;
constexpr int32_t kStringMapOpening = 112;
constexpr int32_t kStringLoading = 1001;
constexpr int32_t kStringLoaded = 1002;

constexpr uint32_t kCaptionColour = 0xFFCCCCCCu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kCaptionX = 0.18f;
constexpr float kCaptionY = 0.8f;
constexpr uint32_t kCaptionFormat = 0x2003u;
constexpr float kPictureCaptionX = 0.8f;
constexpr float kPictureCaptionY = 0.925f;
constexpr uint32_t kPictureCaptionFormat = 0x29u;
constexpr uint32_t kReadoutRightFormat = 9;
constexpr uint32_t kReadoutLeftFormat = 3;
// Readout size as a fraction of the screen width (0.6 at 640 pixels).
constexpr float kReadoutScalePerWidth = 0.0009375f;

// The bar of the picture screens: it fills upwards from the bottom-right corner.
constexpr Tavik_Vector_2 kBarExtents(0.197265625f, -0.15625f);
// With the extents above, the bar covers x from 0.8027 to 1.0 and y from 0.9258 up to 0.7695, as
// fractions of the screen.
constexpr Tavik_Vector_2 kBarOrigin(0.802734375f, 0.92578125f);
constexpr uint32_t kBarColour = 0xFF2F56A2u;
// Where the background is not redrawn every frame, Initialise draws it this many times and then
// releases its texture.
constexpr uint32_t kFramesWithoutBackground = 3;

// Cursor and its tile quads, in screen fractions.
constexpr float kCursorHalfWidth = 0.02f;
constexpr float kCursorHalfHeight = 0.03f;
constexpr float kDetailLength = 0.04f;
constexpr float kDetailHeight = 0.06f;
constexpr float kBracketSpreadX = 0.1f;
constexpr float kBracketSpreadY = 0.15f;

constexpr int32_t kTranslucencyOpaque = 0;
constexpr int32_t kTranslucencyBlend = 1;

// One dot more every five Render calls, so the cycle from no dots to three repeats every 20 calls.
constexpr uint32_t kDotsEveryRenders = 5;
// At 1.6 seconds this gives 3.04, so three dots. It stays below 4 until about 2.1 seconds, so the
// dots do not start over within the first two seconds.
constexpr float kDotsPerSecondAtEnd = 1.9f;

float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

const Tavik_TiledTextureInfo* FindTile(const char* name) {
    return Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID(name));
}

void DrawTile(const char* name, float left, float top, float right, float bottom, bool flipVertical = false,
              bool flipHorizontal = false) {
    KX_Menus::RenderTile(FindTile(name), kWhite, 1.0f, left, top, right, bottom, flipVertical, flipHorizontal, nullptr);
}

// Places a tile of fixed detail size around a centre point, for the brackets and zoom lines that
// move as the cursor is approached or left.
void DrawTileCentred(const char* name, float centreX, float centreY, bool flipVertical, bool flipHorizontal) {
    DrawTile(name, centreX - kDetailLength * 0.5f, centreY - kDetailHeight * 0.5f, centreX + kDetailLength * 0.5f,
             centreY + kDetailHeight * 0.5f, flipVertical, flipHorizontal);
}

int32_t AddPicture(const char* name) {
    return Tavik_Texture_Management::AddTextureWithResetGroup(name, kPermanentResetGroup, nullptr);
}

// Takes the index by reference and resets it to -1, so that releasing the same slot again is
// harmless. RenderLoading relies on this, as it releases the background on every call.
void ReleaseTexture(int32_t& index) {
    if (index != -1) {
        Tavik_Texture_Management::DestroyTexture(index);
        index = -1;
    }
}

void ReleaseTextures() {
    ReleaseTexture(KX_LoadingScreen::s_iBackgroundTextureIndex);
    ReleaseTexture(KX_LoadingScreen::s_iLocalMapTextureIndex);
    ReleaseTexture(KX_LoadingScreen::s_iTechOverlayTextureIndex);
}

// Gives a row that is valid for the per-level tables and map names: level 12 stays 12, level 13
// becomes 0.
uint32_t LevelRow() {
    return KX_Settings::s_uLevel > kLastLevel ? 0u : KX_Settings::s_uLevel;
}

// Copies text into a buffer of capacity characters, from `at`; returns where the text ends. The buffer
// always ends within its capacity.
uint32_t AppendText(char16_t* buffer, uint32_t capacity, uint32_t at, const char16_t* text) {
    // A null text adds nothing, but the buffer is still terminated at its current end.
    if (text != nullptr) {
        // Stopping at at + 1 keeps a place for the terminator: with a capacity of 64, at most 63
        // characters are stored and the zero goes to index 63.
        for (; at + 1 < capacity && *text != 0; ++at, ++text) {
            buffer[at] = *text;
        }
    }
    if (at < capacity) {
        buffer[at] = 0;
    }
    return at;
}

void SetDots(uint32_t count) {
    // A count of 7 gives three dots and a count of 8 gives none, so callers can pass a number that
    // keeps growing.
    const uint32_t dots = count % 4;
    uint32_t index = 0;
    for (; index < dots; ++index) {
        KX_LoadingScreen::s_szDotText[index] = u'.';
    }
    KX_LoadingScreen::s_szDotText[index] = 0;
}

// The caption and the dots after it, printed as they stand (a localised text is never a format).
void PrintCaptionWithDots(int32_t stringId, uint32_t colour) {
    // Counted in characters, not bytes, as AppendText expects.
    constexpr uint32_t capacity = sizeof KX_LoadingScreen::s_szLoadingText / sizeof(char16_t);
    const uint32_t end = AppendText(KX_LoadingScreen::s_szLoadingText, capacity, 0,
                                    Tavik_LocalisedText::GetString(stringId));
    // Appends whatever SetDots stored last, so SetDots has to run before this function in the same
    // frame.
    AppendText(KX_LoadingScreen::s_szLoadingText, capacity, end, KX_LoadingScreen::s_szDotText);
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    Tavik_Font_System::PrintLongString(KX_LoadingScreen::s_szLoadingText, nullptr, kCaptionX, kCaptionY, 1.0f,
                                       KX_Menus::GetFontScale(), colour, kCaptionFormat);
}

// How far the brackets and zoom lines have closed on the cursor for a sequence fraction.
float ClosenessFor(float fraction) {
    // Callers pass half the phase time as the fraction, so nothing moves for the first 0.2 seconds
    // and closing takes the next 0.8. A fraction of 0.3, at 0.6 seconds, gives 0.5.
    if (fraction < 0.1f) {
        return 0.0f;
    }
    if (fraction < 0.5f) {
        return (fraction - 0.1f) / 0.4f;
    }
    return 1.0f;
}

Tavik_Vector_2 RouteHead(float at) {
    // Without a route (it could not be allocated) the cursor stays on the level's start point.
    Tavik_Vector_2 head = KX_ProgressDisplay_MapRoute::s_axGraphPoints[LevelRow()][0];
    // Callers pass 0 for the start of the route, 1 for its end and -1 while loading is under way.
    KX_LoadingScreen::s_xRouteProgressDisplay.GetCurrentPosition(head, at);
    return head;
}

void RenderMapsAndRoute() {
    // The order matters: the opaque map covers the screen, the overlay is blended onto it, and the
    // route goes on top of both.
    KX_LoadingScreen::RenderFullScreenGraphic(KX_LoadingScreen::s_iLocalMapTextureIndex, false);
    KX_LoadingScreen::RenderFullScreenGraphic(KX_LoadingScreen::s_iTechOverlayTextureIndex, true);
    KX_LoadingScreen::s_xRouteProgressDisplay.RenderCurve();
}

void RenderZoomIn(float timer) {
    // Reaches 1 after two seconds and is held there, so a long frame cannot carry the flash below
    // past its last step.
    const float fraction = Clamp01(timer * 0.5f);
    KX_LoadingScreen::RenderFullScreenGraphic(KX_LoadingScreen::s_iBackgroundTextureIndex, false);
    KX_LoadingScreen::RenderFullScreenGraphic(KX_LoadingScreen::s_iTechOverlayTextureIndex, true);
    const Tavik_Vector_2 start = RouteHead(0.0f);
    KX_LoadingScreen::RenderCursorAndLines(start);
    const float closeness = ClosenessFor(fraction);
    if (fraction >= 0.5f) {
        // The cursor flashes once the brackets have closed on it.
        constexpr float kTwoPi = 6.2831853f;
        // One full sine period with its sign removed gives two flashes: the strength peaks at
        // fractions 0.625 and 0.875, which are 1.25 and 1.75 seconds, and is zero at 0.5, 0.75 and
        // 1.
        const float flash = std::fabs(std::sin(kTwoPi * (1.0f - (fraction - 0.5f) / 0.5f)));
        KX_Menus::RenderTile(nullptr, KX_ProgressDisplay_MapRoute::kRouteColour, flash, start.x - kCursorHalfWidth,
                             start.y - kCursorHalfHeight, start.x + kCursorHalfWidth, start.y + kCursorHalfHeight,
                             false, false, nullptr);
    }
    KX_LoadingScreen::RenderBracketAndZoomLines(start, closeness);
}

void RenderMapOpening(float timer) {
    // Clamped because Render draws first and tests the time afterwards, so the last call of this
    // phase can come with a timer beyond kMapOpenTime.
    const float opened = Clamp01(timer / KX_LoadingScreen::kMapOpenTime);
    const Tavik_Vector_2 start = RouteHead(0.0f);
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    KX_LoadingScreen::RenderFullScreenGraphic(KX_LoadingScreen::s_iBackgroundTextureIndex, false);

    // The local map grows out of the start point.
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    // Squaring makes the map fade in late: half open, it has only a quarter of its opacity.
    quad.m_uColour = Tavik_MultiplyAlphaValue(kWhite, opened * opened);
    auto clampTo = [](float value, float limit) { return value < 0.0f ? 0.0f : (value > limit ? limit : value); };
    // Both corners move towards the screen's own corners. With start.x at 0.4 on a screen 640
    // pixels wide, the left edge is at 128 and the right at 320 when half open; fully open, the
    // quad covers 0 to 640.
    quad.SetRectXY(clampTo((1.0f - opened) * start.x * width, width), clampTo((1.0f - opened) * start.y * height, height),
                   clampTo(opened * width, width), clampTo(opened * height, height));
    quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
    quad.m_iTextureIndex = KX_LoadingScreen::s_iLocalMapTextureIndex;
    quad.m_eBlendMode = kTranslucencyBlend;
    quad.Render(true);

    KX_LoadingScreen::RenderFullScreenGraphic(KX_LoadingScreen::s_iTechOverlayTextureIndex, true);
    KX_LoadingScreen::RenderCursorAndLines(start);
    const char16_t* caption = Tavik_LocalisedText::GetString(kStringMapOpening);
    if (caption != nullptr) {
        Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
        Tavik_Font_System::PrintLongString(caption, nullptr, kCaptionX, kCaptionY, 1.0f, KX_Menus::GetFontScale(),
                                           Tavik_MultiplyAlphaValue(kCaptionColour, opened), kCaptionFormat);
    }
}

void RenderLoading() {
    // The world map is not shown again once the local map covers it.
    ReleaseTexture(KX_LoadingScreen::s_iBackgroundTextureIndex);
    RenderMapsAndRoute();
    KX_LoadingScreen::RenderCursorAndLines(RouteHead(-1.0f));
    SetDots(KX_LoadingScreen::s_uUpdateCount / kDotsEveryRenders);
    PrintCaptionWithDots(kStringLoading, kCaptionColour);
}

void RenderZoomOut(float timer) {
    // Needs no clamp, as ClosenessFor already returns 1 for fractions of 0.5 and above.
    const float fraction = timer * 0.5f;
    RenderMapsAndRoute();
    const Tavik_Vector_2 end = RouteHead(1.0f);
    KX_LoadingScreen::RenderCursorAndLines(end);
    // Runs the zoom in backwards: the brackets start closed on the end of the route and are fully
    // apart after one second.
    KX_LoadingScreen::RenderBracketAndZoomLines(end, 1.0f - ClosenessFor(fraction));
    SetDots(static_cast<uint32_t>(kDotsPerSecondAtEnd * timer));
    PrintCaptionWithDots(kStringLoaded, kCaptionColour);
}

void RenderPictureScreen() {
    // If this is false, the picture drawn by Initialise is left alone and only the caption is
    // printed here.
    if (KX_LoadingScreen::Platform_NeedToRenderBackgroundEveryFrame()) {
        KX_LoadingScreen::RenderFullScreenGraphic(KX_LoadingScreen::s_iBackgroundTextureIndex, false);
    }
    const char16_t* caption = Tavik_LocalisedText::GetString(kStringPictureCaption);
    if (caption != nullptr) {
        Tavik_Font_System::PrintLongString(caption, nullptr, kPictureCaptionX, kPictureCaptionY, 1.0f,
                                           KX_Menus::GetFontScale(), kCaptionColour, kPictureCaptionFormat);
    }
}

}  // namespace

void KX_LoadingScreen::Initialise(int32_t type) {
    // An unknown type becomes the front-end screen, which also keeps the later index into
    // kTypePictures within the table.
    if (type < KX_LOADSCREEN_FRONTEND || type > KX_LOADSCREEN_LEGAL) {
        type = KX_LOADSCREEN_FRONTEND;
    }
    // A screen started over another (connecting, then loading) must not leak the first one's pictures.
    ReleaseTextures();
    s_eLoadScreenType = type;
    s_bActive = true;
    s_uUpdateCount = 0;
    s_fStateTimer = 0.0f;
    SetDots(1);

    s_xRouteProgressDisplay.Reset();
    s_xFrontEndProgressDisplay.Reset();
    Tavik_ChunkLoading_System::SetFileSize(kAssumedFileSize);

    if (type == KX_LOADSCREEN_LEVEL) {
        s_ePhase = KX_LOADSCREEN_PHASE_ZOOM_IN;
        const uint32_t level = LevelRow();
        // Level 0 opens from its own picture, as do level numbers beyond the last, since LevelRow
        // has already turned those into 0.
        s_iBackgroundTextureIndex = AddPicture(level == 0 ? kFirstLevelMapPicture : kWorldMapPicture);
        s_iTechOverlayTextureIndex = AddPicture(kOverlayPicture);
        char localMap[32];
        // The level is at most 12 here, so the longest name is 20 characters and fits the buffer
        // with its terminator.
        std::snprintf(localMap, sizeof localMap, kLocalMapFormat, level + 1);
        s_iLocalMapTextureIndex = AddPicture(localMap);
        // Called once after all three pictures have been added, so that one pass loads them
        // together.
        Tavik_Texture_Management::LoadTextures();
        if (!s_xRouteProgressDisplay.HasRoute()) {
            s_xRouteProgressDisplay.BuildRoute(level);
        }
        Tavik_ChunkLoading_System::UseLoadingBar(&s_xRouteProgressDisplay, 1.0f, Render);
        return;
    }

    s_ePhase = KX_LOADSCREEN_PHASE_PICTURE;
    s_xFrontEndProgressDisplay.SetExtents(kBarExtents);
    s_xFrontEndProgressDisplay.SetFillColour(kBarColour);
    s_xFrontEndProgressDisplay.SetFillDir(false);
    s_xFrontEndProgressDisplay.SetOrigin(kBarOrigin);
    Tavik_ChunkLoading_System::UseLoadingBar(&s_xFrontEndProgressDisplay, 1.0f, Render);
    s_iBackgroundTextureIndex = AddPicture(kTypePictures[type]);
    Tavik_Texture_Management::LoadTextures();
    if (!Platform_NeedToRenderBackgroundEveryFrame()) {
        // The bar is drawn in these frames too, so each is a complete picture screen. The texture
        // can then go, because RenderPictureScreen does not use it in this mode.
        for (uint32_t frame = 0; frame < kFramesWithoutBackground; ++frame) {
            Tavik_Render::BeginFrame();
            RenderFullScreenGraphic(s_iBackgroundTextureIndex, false);
            RenderPictureScreen();
            s_xFrontEndProgressDisplay.Render();
            Tavik_Render::EndFrame();
        }
        ReleaseTexture(s_iBackgroundTextureIndex);
    }
}

// Can be called in any phase: textures already released are at -1 and are skipped.
void KX_LoadingScreen::Shutdown() {
    s_bActive = false;
    s_ePhase = KX_LOADSCREEN_PHASE_INACTIVE;
    ReleaseTextures();
    s_xRouteProgressDisplay.Reset();
    Tavik_ChunkLoading_System::KillLoadingBar();
    Tavik_Render::s_bEnableScreenClear = true;
}

// The level screen has to play its zoom in and map opening first. Those phases advance only inside
// Render, so Render must keep being called while this returns false. The picture types are ready
// at once.
bool KX_LoadingScreen::IsReadyToLoadLevel() {
    return s_eLoadScreenType != KX_LOADSCREEN_LEVEL || s_ePhase == KX_LOADSCREEN_PHASE_LOADING;
}

// Also turns true after LoadFailed, so it says that the screen has finished, not that the level
// was loaded.
bool KX_LoadingScreen::IsReadyToStartLevel() { return s_ePhase == KX_LOADSCREEN_PHASE_FINISHED; }

void KX_LoadingScreen::LoadCompleted() {
    // A level still has its zoom out to play, so IsReadyToStartLevel stays false until that time
    // has passed; the picture types finish immediately.
    s_ePhase = s_eLoadScreenType == KX_LOADSCREEN_LEVEL ? KX_LOADSCREEN_PHASE_ZOOM_OUT : KX_LOADSCREEN_PHASE_FINISHED;
    s_fStateTimer = 0.0f;
}

void KX_LoadingScreen::LoadFailed() {
    // Skips the zoom out for every type, so a failed load does not show the caption for a finished
    // one.
    s_ePhase = KX_LOADSCREEN_PHASE_FINISHED;
    s_fStateTimer = 0.0f;
}

void KX_LoadingScreen::Render() {
    // Render is the function handed to the chunk loader, so input is updated from here as well
    // during a load.
    Tavik_UserInput::Update();
    s_fStateTimer += Tavik_Timers::GetGameTimeSlice();
    ++s_uUpdateCount;
    switch (s_ePhase) {
        case KX_LOADSCREEN_PHASE_ZOOM_IN:
            RenderZoomIn(s_fStateTimer);
            // The test comes after drawing, and the new phase starts from zero, so any time beyond
            // the limit is dropped rather than carried over. The other timed phases work in the
            // same way.
            if (s_fStateTimer > kZoomInTime) {
                s_ePhase = KX_LOADSCREEN_PHASE_MAP_OPENS;
                s_fStateTimer = 0.0f;
            }
            break;
        case KX_LOADSCREEN_PHASE_MAP_OPENS:
            RenderMapOpening(s_fStateTimer);
            if (s_fStateTimer > kMapOpenTime) {
                s_ePhase = KX_LOADSCREEN_PHASE_LOADING;
                s_fStateTimer = 0.0f;
            }
            break;
        case KX_LOADSCREEN_PHASE_LOADING:
            RenderLoading();
            break;
        case KX_LOADSCREEN_PHASE_ZOOM_OUT:
            RenderZoomOut(s_fStateTimer);
            if (s_fStateTimer > kZoomOutTime) {
                s_ePhase = KX_LOADSCREEN_PHASE_FINISHED;
                s_fStateTimer = 0.0f;
            }
            break;
        case KX_LOADSCREEN_PHASE_PICTURE:
            RenderPictureScreen();
            break;
        // Finished and inactive phases draw nothing, though the timer and the call count above
        // still advance.
        default:
            break;
    }
}

void KX_LoadingScreen::RenderFullScreenGraphic(int32_t texture, bool blend) {
    if (texture == -1) {
        return;
    }
    // The overlay quad is shared with other drawing, so its texture, colour, rectangles and blend
    // mode are all set again before each use.
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_iTextureIndex = texture;
    quad.m_uColour = kWhite;
    quad.SetRectXY(0.0f, 0.0f, static_cast<float>(Tavik_Viewport::Width), static_cast<float>(Tavik_Viewport::Height));
    quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
    quad.m_eBlendMode = blend ? kTranslucencyBlend : kTranslucencyOpaque;
    quad.Render(true);
    Tavik_Render::Platform_FlushDisplay();
}

void KX_LoadingScreen::RenderCursorAndLines(Tavik_Vector_2 position) {
    const float x = position.x;
    const float y = position.y;
    const float w = kCursorHalfWidth;
    const float h = kCursorHalfHeight;
    // Builds a cross hair from the middle outwards: the cursor, a detail tile on each side, then
    // plain lines to the screen edges. With x at 0.5 the cursor spans 0.48 to 0.52, the right
    // detail ends at 0.56 and the line runs from there to 1.0.
    DrawTile(kTileCursor, x - w, y - h, x + w, y + h);
    DrawTile(kTileLineDetail, x + w, y - h, x + w + kDetailLength, y + h);
    DrawTile(kTileLineDetail, x - w - kDetailLength, y - h, x - w, y + h);
    DrawTile(kTileLineDetailR, x - w, y - h - kDetailHeight, x + w, y - h);
    DrawTile(kTileLineDetailR, x - w, y + h, x + w, y + h + kDetailHeight);
    DrawTile(kTileLine, x + w + kDetailLength, y - h, 1.0f, y + h);
    DrawTile(kTileLine, 0.0f, y - h, x - w - kDetailLength, y + h);
    DrawTile(kTileLineR, x - w, 0.0f, x + w, y - h - kDetailHeight);
    DrawTile(kTileLineR, x - w, y + h + kDetailHeight, x + w, 1.0f);

    const float width = static_cast<float>(Tavik_Viewport::Width);
    Tavik_Font_System::SetFont(KX_Menus::s_auFontHandles[KX_FONT_MAIN]);
    char readout[kReadoutCapacity];
    // The first readout shows y and sits by the horizontal line near the right edge; the second
    // shows x and sits by the vertical line near the top. Each moves with its line.
    FormatCoordinateReadout(readout, sizeof readout, KX_Settings::s_uLevel, y);
    Tavik_Font_System::PrintShortString(readout, nullptr, 0.95f, y + 0.01f, 1.0f, kReadoutScalePerWidth * width,
                                        kCaptionColour, kReadoutRightFormat);
    FormatCoordinateReadout(readout, sizeof readout, KX_Settings::s_uLevel, x);
    Tavik_Font_System::PrintShortString(readout, nullptr, x + 0.01f, 0.05f, 1.0f, kReadoutScalePerWidth * width,
                                        kCaptionColour, kReadoutLeftFormat);
}

void KX_LoadingScreen::RenderBracketAndZoomLines(Tavik_Vector_2 position, float closeness) {
    // At closeness 0 the brackets stand 0.1 across and 0.15 down from the position and the zoom
    // lines a whole screen away; at 0.5 these are 0.05, 0.075 and 0.5; at 1 all of them meet on
    // the position. One bracket tile is flipped to make the four corners.
    const float spread = 1.0f - closeness;
    const float x = position.x;
    const float y = position.y;
    const float bracketX = kBracketSpreadX * spread;
    const float bracketY = kBracketSpreadY * spread;
    DrawTileCentred(kTileBracket, x - bracketX, y - bracketY, false, false);
    DrawTileCentred(kTileBracket, x + bracketX, y - bracketY, false, true);
    DrawTileCentred(kTileBracket, x + bracketX, y + bracketY, true, true);
    DrawTileCentred(kTileBracket, x - bracketX, y + bracketY, true, false);
    DrawTileCentred(kTileZoomLine, x - spread, y, false, false);
    DrawTileCentred(kTileZoomLine, x + spread, y, false, true);
    DrawTileCentred(kTileZoomLineR, x, y - spread, false, false);
    DrawTileCentred(kTileZoomLineR, x, y + spread, true, false);
}

// Writes the level plus one and the position in hundredths: level 2 at 0.25 gives 03.25. A null or
// empty buffer is left untouched, and a text too long for the capacity is cut but still
// terminated.
void KX_LoadingScreen::FormatCoordinateReadout(char* buffer, uint32_t capacity, uint32_t level, float position) {
    if (buffer == nullptr || capacity == 0) {
        return;
    }
    // A position off the map (or no number at all) must not turn into a huge or undefined whole number.
    const float clamped = position >= 0.0f ? (position <= 1.0f ? position : 1.0f) : 0.0f;
    // The fraction is dropped, not rounded, so 0.256 gives 25. A position of 1 gives 100, which
    // takes three digits, since the format sets only a minimum width.
    const uint32_t percent = static_cast<uint32_t>(clamped * 100.0f);
    std::snprintf(buffer, capacity, "%02u.%02u", level + 1u, percent);
}
