#include "game/menus/KX_Menus.h"

#include <cmath>

#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Render_States.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"

bool KX_Menus::s_bShouldStartGame{};
bool KX_Menus::s_bDisplayingLogoFMVs{};
bool KX_Menus::s_bShouldQuit{};
bool KX_Menus::s_bNoUnpauseOrObjectives{};
bool KX_Menus::s_bPlayingEndCutscene{};
int32_t KX_Menus::s_iLastPageLoaded = -1;
uint32_t KX_Menus::s_uPlayerInControl = 9999;
bool KX_Menus::s_bUnpauseRequested = false;
int32_t KX_Menus::s_auFontHandles[KX_Menus::kNumFonts] = {};
float KX_Menus::s_fFontScale = 1.0f;

void KX_Menus::Initialise() {}
void KX_Menus::Shutdown() {}
void KX_Menus::Update() {
    if (s_bUnpauseRequested) {
        s_bUnpauseRequested = false;
        Tavik_MenuSystem::ClearLayers();
    }
}
void KX_Menus::Render() {}
bool KX_Menus::ShouldQuit() { return s_bShouldQuit; }
void KX_Menus::RequestMenuGroups(int32_t groups) {
    // The in-game groups are asked for when a game starts: the start request has been taken, and the
    // front end must not start the game again when play returns to it.
    if (groups == kMenuGroupsInGame) {
        s_bShouldStartGame = false;
    }
}
void KX_Menus::HandleFrontendLoadSequence(int32_t /*pageId*/) {}
bool KX_Menus::Platform_AllowDebugMenus() { return false; }
void KX_Menus::LoadPage(int32_t pageId) {
    s_iLastPageLoaded = pageId;
    Tavik_MenuSystem::PushLayer();
}
void KX_Menus::RequestUnpause() { s_bUnpauseRequested = true; }
void KX_Menus::ClearAll() { Tavik_MenuSystem::ClearLayers(); }
void KX_Menus::Platform_GiveControlToPlayer(uint32_t localPlayer) { s_uPlayerInControl = localPlayer; }
void KX_Menus::RenderTile(const Tavik_TiledTextureInfo* tile, uint32_t colour, float opacity, float left, float top,
                          float right, float bottom, bool flipVertical, bool flipHorizontal,
                          const Tavik_Bounding_Rectangle* /*clip*/) {
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    quad.SetRectXY(left * width, top * height, (right - left) * width, (bottom - top) * height);
    if (tile != nullptr) {
        const float u0 = flipHorizontal ? tile->m_fRight : tile->m_fLeft;
        const float u1 = flipHorizontal ? tile->m_fLeft : tile->m_fRight;
        const float v0 = flipVertical ? tile->m_fBottom : tile->m_fTop;
        const float v1 = flipVertical ? tile->m_fTop : tile->m_fBottom;
        quad.SetRectUV(u0, v0, u1 - u0, v1 - v0);
        quad.m_iTextureIndex = tile->m_iTextureIndex;
    } else {
        quad.m_iTextureIndex = -1;
    }
    const float alpha = std::round(static_cast<float>(colour >> 24) * opacity);
    const uint32_t alphaByte = alpha <= 0.0f ? 0u : (alpha >= 255.0f ? 255u : static_cast<uint32_t>(alpha));
    quad.m_uColour = (colour & 0x00FFFFFFu) | (alphaByte << 24);
    quad.m_eBlendMode = TAVIK_TRANSLUCENCY_ALPHA_BLEND;
    quad.Render(true);
}

int32_t KX_Menus::GetFontHandle(uint32_t fontId) { return fontId < kNumFonts ? s_auFontHandles[fontId] : -1; }
