#include "game/menus/KX_Menus.h"

bool KX_Menus::s_bShouldStartGame{};
bool KX_Menus::s_bDisplayingLogoFMVs{};
bool KX_Menus::s_bShouldQuit{};

void KX_Menus::Initialise() {}
void KX_Menus::Shutdown() {}
void KX_Menus::Update() {}
void KX_Menus::Render() {}
bool KX_Menus::ShouldQuit() { return s_bShouldQuit; }
void KX_Menus::RequestMenuGroups(int32_t /*groups*/) {}
void KX_Menus::HandleFrontendLoadSequence(int32_t /*pageId*/) {}
bool KX_Menus::Platform_AllowDebugMenus() { return false; }
