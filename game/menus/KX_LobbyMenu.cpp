#include "game/menus/KX_LobbyMenu.h"

uint32_t KX_LobbyMenu::s_xFlags = 0;
