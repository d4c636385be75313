#include "game/menus/KX_LoadingScreen.h"

// This console keeps no picture between frames, so every frame draws the background again.
bool KX_LoadingScreen::Platform_NeedToRenderBackgroundEveryFrame() { return true; }
