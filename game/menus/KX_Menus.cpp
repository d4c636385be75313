#include "game/menus/KX_Menus.h"

#include "engine/menu/Tavik_MenuSystem.h"

bool KX_Menus::s_bShouldStartGame{};
bool KX_Menus::s_bDisplayingLogoFMVs{};
bool KX_Menus::s_bShouldQuit{};
bool KX_Menus::s_bNoUnpauseOrObjectives{};
bool KX_Menus::s_bPlayingEndCutscene{};
int32_t KX_Menus::s_iLastPageLoaded = -1;
uint32_t KX_Menus::s_uPlayerInControl = 9999;
bool KX_Menus::s_bUnpauseRequested = false;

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
void KX_Menus::RenderTile(const void* /*tile*/, uint32_t /*colour*/, float /*opacity*/, float /*left*/, float /*top*/,
                          float /*right*/, float /*bottom*/, bool /*flagA*/, bool /*flagB*/, const void* /*clip*/) {}
