#include "game/menus/KX_Digipad_Menu.h"

bool KX_Digipad_Menu::s_bNewItems = false;
bool KX_Digipad_Menu::s_bNewUpgrade = false;
