/*
 * Maps a front-end page id to a newly allocated page object with a single switch, and returns it
 * as the common layer type. Nothing is cached or looked up here, so two calls with one id make two
 * separate objects. Pages with a class of their own are built without arguments, while classes
 * that serve several ids or act as a general page are told their id. Creation order matters to the
 * caller: a page built on KX_MenuTab looks up its parent in the page table while it is being
 * constructed, so the parent must have been created first.
 */
#include "game/menus/KX_MenuPages.h"

#include <new>

#include "game/menus/KX_AudioMenu.h"
#include "game/menus/KX_CheatMenu.h"
#include "game/menus/KX_CinematicsMenu.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_ConsoleTextEntry.h"
#include "game/menus/KX_Credits_Menu.h"
#include "game/menus/KX_DebriefMenu.h"
#include "game/menus/KX_DebriefMenu_Base.h"
#include "game/menus/KX_DifficultyMenu.h"
#include "game/menus/KX_Digimap_Menu.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_ExtrasMenu.h"
#include "game/menus/KX_GameOverScreen.h"
#include "game/menus/KX_InitialMenu.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_Lobby_CharacterTab.h"
#include "game/menus/KX_Lobby_ChatTab.h"
#include "game/menus/KX_Lobby_MainTab.h"
#include "game/menus/KX_Lobby_OptionsTab.h"
#include "game/menus/KX_Lobby_PlayersTab.h"
#include "game/menus/KX_LogoLayer.h"
#include "game/menus/KX_MP_GameOverMenu.h"
#include "game/menus/KX_MP_SS_PlayersMenu.h"
#include "game/menus/KX_MP_ScoresMenu.h"
#include "game/menus/KX_ManufactureMenu.h"
#include "game/menus/KX_MenuBackLayer.h"
#include "game/menus/KX_MenuPageID.h"
#include "game/menus/KX_Menu_DbgSkipProfile.h"
#include "game/menus/KX_Menu_Main.h"
#include "game/menus/KX_Menu_PediaEntry_InfoTab.h"
#include "game/menus/KX_Menu_PediaEntry_Tab.h"
#include "game/menus/KX_Menu_PediaIndex.h"
#include "game/menus/KX_Menu_Pedia_IndexTab.h"
#include "game/menus/KX_Menu_Pedia_Sections.h"
#include "game/menus/KX_Menu_Pedia_SectionsTab.h"
#include "game/menus/KX_Menu_Wii_Error.h"
#include "game/menus/KX_MiniCredits_Menu.h"
#include "game/menus/KX_MultiplayerMenu.h"
#include "game/menus/KX_OptionsMenu.h"
#include "game/menus/KX_PauseMenu.h"
#include "game/menus/KX_PlayerSettingsMenu.h"
#include "game/menus/KX_ProfileMenu.h"
#include "game/menus/KX_ProfilePage.h"
#include "game/menus/KX_SP_LevelMenu.h"
#include "game/menus/KX_SinglePlayerMenu.h"
#include "game/menus/KX_StdMenu.h"
#include "game/menus/KX_TabbedMenu.h"
#include "game/menus/KX_UpgradeMenu.h"
#include "game/menus/KX_VideoSettingsMenu.h"
#include "game/menus/KX_WarningMenu.h"

namespace {

// Page 7: a list page with no options under title string 106, showing at most seven rows.
constexpr int32_t kLoadGameTitleString = 106;
constexpr uint32_t kLoadGameVisibleRows = 7;

}  // namespace

// Null has two meanings for the caller: the id has no case, or the allocation failed, since the
// nothrow form of new returns null instead of throwing. The nothrow form covers only the memory of
// the page object itself; whatever its constructor allocates follows its own rules. The object is
// on the heap and no pointer to it is kept in this function. The layer type has a virtual
// destructor, so the page can be deleted through the returned base pointer. A new page needs a
// case here and its full class definition included above, because both new and the conversion to
// the base need the complete type.
Tavik_MenuLayer* KX_CreateMenuPage(int32_t pageId) {
    switch (pageId) {
        case KX_MENUPAGE_LOGO:
            return new (std::nothrow) KX_LogoLayer();
        case KX_MENUPAGE_MENU_BACK:
            return new (std::nothrow) KX_MenuBackLayer();
        case KX_MENUPAGE_MAIN:
            return new (std::nothrow) KX_Menu_Main();
        // The class passes this same id to its base constructor, so the label here and the
        // constant there have to change together. If they differed, the caller would ask for one
        // id and get a page that carries another.
        case KX_MENUPAGE_DBG_SKIP_PROFILE:
            return new (std::nothrow) KX_Menu_DbgSkipProfile();
        case KX_MENUPAGE_SINGLE_PLAYER:
            return new (std::nothrow) KX_SinglePlayerMenu();
        case KX_MENUPAGE_DIFFICULTY:
            return new (std::nothrow) KX_DifficultyMenu();
        case KX_MENUPAGE_SP_LEVEL:
            return new (std::nothrow) KX_SP_LevelMenu();
        // The plural and the singular id are two pages with different classes, KX_ProfileMenu here
        // and KX_ProfilePage below.
        case KX_MENUPAGE_PROFILES:
            return new (std::nothrow) KX_ProfileMenu();
        case KX_MENUPAGE_PROFILE:
            return new (std::nothrow) KX_ProfilePage();
        // This page has no class of its own: the general list page is built directly, so its id,
        // title string and row limit are passed in. The null pointer with a count of 0 is what
        // leaves the list without options.
        case KX_MENUPAGE_LOAD_GAME:
            return new (std::nothrow) KX_StdMenu(KX_MENUPAGE_LOAD_GAME, nullptr, 0, kLoadGameTitleString, 0,
                                                 kLoadGameVisibleRows);
        case KX_MENUPAGE_OPTIONS:
            return new (std::nothrow) KX_OptionsMenu();
        case KX_MENUPAGE_AUDIO:
            return new (std::nothrow) KX_AudioMenu();
        case KX_MENUPAGE_VIDEO_SETTINGS:
            return new (std::nothrow) KX_VideoSettingsMenu();
        case KX_MENUPAGE_CONFIRM:
            return new (std::nothrow) KX_ConfirmMenu();
        case KX_MENUPAGE_PLAYER_SETTINGS:
            return new (std::nothrow) KX_PlayerSettingsMenu();
        case KX_MENUPAGE_TEXT_ENTRY:
            return new (std::nothrow) KX_ConsoleTextEntry();
        case KX_MENUPAGE_WARNING:
            return new (std::nothrow) KX_WarningMenu();
        case KX_MENUPAGE_CHEATS:
            return new (std::nothrow) KX_CheatMenu();
        case KX_MENUPAGE_MINI_CREDITS:
            return new (std::nothrow) KX_MiniCredits_Menu();
        case KX_MENUPAGE_CREDITS:
            return new (std::nothrow) KX_Credits_Menu();
        case KX_MENUPAGE_EXTRAS:
            return new (std::nothrow) KX_ExtrasMenu();
        case KX_MENUPAGE_CINEMATICS:
            return new (std::nothrow) KX_CinematicsMenu();
        case KX_MENUPAGE_PEDIA_SECTIONS:
            return new (std::nothrow) KX_Menu_Pedia_Sections();
        case KX_MENUPAGE_PEDIA_SECTIONS_TAB:
            return new (std::nothrow) KX_Menu_Pedia_SectionsTab();
        case KX_MENUPAGE_PEDIA_INDEX:
            return new (std::nothrow) KX_Menu_PediaIndex();
        case KX_MENUPAGE_PEDIA_INDEX_TAB:
            return new (std::nothrow) KX_Menu_Pedia_IndexTab();
        // KX_MenuTab finds its parent with a dynamic_cast to KX_TabbedMenu, so this id must go on
        // producing that class, or one derived from it, for a tab that names it as parent. With
        // another class the tab's parent would be null and its back item would do nothing.
        case KX_MENUPAGE_PEDIA_ENTRY:
            // The entry viewer is a plain tabbed page; the index gives it the entry's tabs.
            return new (std::nothrow) KX_TabbedMenu(KX_MENUPAGE_PEDIA_ENTRY);
        case KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB:
            return new (std::nothrow) KX_Menu_PediaEntry_PictureTab();
        case KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB:
            return new (std::nothrow) KX_Menu_PediaEntry_InfoTab();
        case KX_MENUPAGE_PEDIA_ENTRY_PORTRAIT_TAB:
            return new (std::nothrow) KX_Menu_PediaEntry_PortraitTab();
        case KX_MENUPAGE_PEDIA_ENTRY_ART_TAB:
            return new (std::nothrow) KX_Menu_PediaEntry_ArtTab();
        case KX_MENUPAGE_PEDIA_ENTRY_COMIC_TAB:
            return new (std::nothrow) KX_Menu_PediaEntry_ComicTab();
        // An object of the base class itself is created for this id, so KX_DebriefMenu_Base has to
        // stay concrete: a pure virtual method added to it would stop this line from compiling.
        case KX_MENUPAGE_DEBRIEF_BASE:
            return new (std::nothrow) KX_DebriefMenu_Base();
        case KX_MENUPAGE_DEBRIEF:
            return new (std::nothrow) KX_DebriefMenu();
        case KX_MENUPAGE_DIGIPAD:
            return new (std::nothrow) KX_Digipad_Menu();
        case KX_MENUPAGE_MANUFACTURE:
            return new (std::nothrow) KX_ManufactureMenu();
        case KX_MENUPAGE_UPGRADE:
            return new (std::nothrow) KX_UpgradeMenu();
        case KX_MENUPAGE_DIGIMAP:
            return new (std::nothrow) KX_Digimap_Menu();
        case KX_MENUPAGE_PAUSE:
            return new (std::nothrow) KX_PauseMenu();
        // Death and failure share one class and differ only in the page id and the title string
        // given to the constructor.
        case KX_MENUPAGE_CAMPAIGN_DEATH:
            return new (std::nothrow) KX_GameOverScreen(KX_MENUPAGE_CAMPAIGN_DEATH, KX_GameOverScreen::kDeathTitleString);
        case KX_MENUPAGE_CAMPAIGN_FAILED:
            return new (std::nothrow)
                KX_GameOverScreen(KX_MENUPAGE_CAMPAIGN_FAILED, KX_GameOverScreen::kFailedTitleString);
        case KX_MENUPAGE_INITIAL:
            return new (std::nothrow) KX_InitialMenu();
        case KX_MENUPAGE_MULTIPLAYER:
            return new (std::nothrow) KX_MultiplayerMenu();
        case KX_MENUPAGE_MP_SS_PLAYERS:
            return new (std::nothrow) KX_MP_SS_PlayersMenu();
        case KX_MENUPAGE_MP_SCORES:
            return new (std::nothrow) KX_MP_ScoresMenu(KX_MENUPAGE_MP_SCORES);
        case KX_MENUPAGE_MP_GAME_OVER:
            return new (std::nothrow) KX_MP_GameOverMenu();
        case KX_MENUPAGE_LOBBY:
            return new (std::nothrow) KX_LobbyMenu();
        case KX_MENUPAGE_LOBBY_MAIN_TAB:
            return new (std::nothrow) KX_Lobby_MainTab();
        case KX_MENUPAGE_LOBBY_PLAYERS_TAB:
            return new (std::nothrow) KX_Lobby_PlayersTab();
        case KX_MENUPAGE_LOBBY_CHARACTER_TAB:
            return new (std::nothrow) KX_Lobby_CharacterTab();
        case KX_MENUPAGE_LOBBY_OPTIONS_TAB:
            return new (std::nothrow) KX_Lobby_OptionsTab();
        case KX_MENUPAGE_LOBBY_CHAT_TAB:
            return new (std::nothrow) KX_Lobby_ChatTab();
        // Three ids share one class. The constructor gets pageId and not a constant, so that each
        // of the three objects carries the id it was asked for.
        case KX_MENUPAGE_WII_ERROR_A:
        case KX_MENUPAGE_WII_ERROR_B:
        case KX_MENUPAGE_WII_ERROR_C:
            return new (std::nothrow) KX_Menu_Wii_Error(pageId);
        // KX_MENUPAGE_DBG_LEVEL_SELECT has no case above and ends here as well: that page is the
        // global g_xDbgLevelSelectMenu, which registers itself, and is not made on request.
        default:
            return nullptr;
    }
}
