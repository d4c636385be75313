/*
 * Sets up a titled page and adds no behaviour beyond it.
 */
#include "game/menus/KX_Lobby_ChatTab.h"

KX_Lobby_ChatTab::KX_Lobby_ChatTab() : KX_LobbyTab(KX_MENUPAGE_LOBBY_CHAT_TAB, kTitleString) {}

KX_Lobby_ChatTab::~KX_Lobby_ChatTab() = default;
