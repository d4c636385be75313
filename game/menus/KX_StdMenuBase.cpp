#include "game/menus/KX_StdMenuBase.h"

bool KX_StdMenuBase::s_bChanged = false;

bool KX_StdMenuBase::RenderEnd() { return true; }
