#include "game/menus/KX_LoadingScreen.h"

namespace {
bool g_bActive = false;
}  // namespace

void KX_LoadingScreen::Initialise(int32_t /*mode*/) { g_bActive = true; }
void KX_LoadingScreen::Shutdown() { g_bActive = false; }
bool KX_LoadingScreen::IsActive() { return g_bActive; }
void KX_LoadingScreen::Render() {}
bool KX_LoadingScreen::IsReadyToLoadLevel() { return true; }
bool KX_LoadingScreen::IsReadyToStartLevel() { return true; }
void KX_LoadingScreen::LoadCompleted() {}
