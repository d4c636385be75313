/*
 * Defines three constant menu actions: the first calls a function, the other two carry only an
 * action type.
 */
#include "game/menus/KX_InGameMenus_System.h"

#include "game/menus/KX_Menus.h"

const Tavik_MenuAction g_xReturnToGame{.m_uType = TAVIK_MENUACTION_CALL_FUNCTION,
                                       .m_pfnFunction = &KX_Menus::RequestUnpause};
const Tavik_MenuAction g_xDefinitelyReturnToGame{.m_uType = KX_MENUACTION_RESUME};
const Tavik_MenuAction g_xQuitGame{.m_uType = KX_MENUACTION_QUIT_TO_FRONTEND};
