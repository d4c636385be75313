// The game's menu system and front end.
// Not built yet: a shell with its real name, so start-up, reset, shutdown and the frame order run.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_Bounding_Rectangle;
struct Tavik_TiledTextureInfo;

class KX_Menus {
public:
    // The menu groups of a game being played.
    static constexpr int32_t kMenuGroupsInGame = 5;

    static void Initialise();
    static void Shutdown();
    static void Update();
    static void Render();
    static bool ShouldQuit();
    static void RequestMenuGroups(int32_t groups);
    static void HandleFrontendLoadSequence(int32_t pageId);
    static bool Platform_AllowDebugMenus();
    // Opens a page as a new layer (the shell counts it as one current layer of the menu system).
    static void LoadPage(int32_t pageId);
    // Asks the open pause menus to close and unpause (the shell closes every layer at its next update).
    static void RequestUnpause();
    static void ClearAll();
    // Which local player's controller drives the menus; 9999 for any player.
    static void Platform_GiveControlToPlayer(uint32_t localPlayer);
    // Draws a tile of a tiled texture (or, without one, a plain quad) on the shared overlay quad between
    // two corners given as fractions of the screen, in the colour with its alpha scaled by opacity. The
    // flips swap the tile's texture coordinates top to bottom and left to right. No caller clips yet:
    // the clip rectangle is not applied.
    static void RenderTile(const Tavik_TiledTextureInfo* tile, uint32_t colour, float opacity, float left, float top,
                           float right, float bottom, bool flipVertical, bool flipHorizontal,
                           const Tavik_Bounding_Rectangle* clip);
    // The menu fonts (one on this console) and their scale.
    static int32_t GetFontHandle(uint32_t fontId);
    static float GetFontScale() { return s_fFontScale; }
    static constexpr uint32_t kNumFonts = 1;
    static int32_t s_auFontHandles[kNumFonts];
    static float s_fFontScale;
    static bool s_bNoUnpauseOrObjectives;
    static bool s_bPlayingEndCutscene;
    static int32_t s_iLastPageLoaded;
    static uint32_t s_uPlayerInControl;
    static bool s_bUnpauseRequested;
    static bool s_bShouldStartGame;
    static bool s_bDisplayingLogoFMVs;
    // What ShouldQuit answers until the menus exist.
    static bool s_bShouldQuit;
};
