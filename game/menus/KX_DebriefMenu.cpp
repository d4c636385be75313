#include "game/menus/KX_DebriefMenu.h"

uint32_t KX_DebriefMenu::s_uPreviousTotalSalvageInProfile = 0;
bool KX_DebriefMenu::s_bGameCompletedForFirstTime = false;

void KX_DebriefMenu::RecordDataFromPlayerInfo(const KX_PlayerInfo* /*info*/) {}
