/*
 * Turns a page id into a newly built menu page. KX_CreateMenuPage first tries the ids that have a
 * class of their own, then looks in a small table of names for pages that need no more than a
 * title and a back button. Those are KX_MenuPage_Shell objects, which register themselves under
 * their id when built, own their text buttons and unregister when destroyed. Page creation reports
 * failure by a null pointer and does not throw on a failed allocation, so callers have to check
 * the result.
 */
#include "game/menus/KX_MenuPage_Shells.h"

#include <cstdio>
#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_AudioMenu.h"
#include "game/menus/KX_CheatMenu.h"
#include "game/menus/KX_Digimap_Menu.h"
#include "game/menus/KX_CinematicsMenu.h"
#include "game/menus/KX_Credits_Menu.h"
#include "game/menus/KX_DebriefMenu.h"
#include "game/menus/KX_DebriefMenu_Base.h"
#include "game/menus/KX_Digipad_Menu.h"
#include "game/menus/KX_ExtrasMenu.h"
#include "game/menus/KX_MiniCredits_Menu.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_Lobby_CharacterTab.h"
#include "game/menus/KX_Lobby_ChatTab.h"
#include "game/menus/KX_Lobby_MainTab.h"
#include "game/menus/KX_Lobby_OptionsTab.h"
#include "game/menus/KX_Lobby_PlayersTab.h"
#include "game/menus/KX_MP_GameOverMenu.h"
#include "game/menus/KX_MP_ScoresMenu.h"
#include "game/menus/KX_MP_SS_PlayersMenu.h"
#include "game/menus/KX_MultiplayerMenu.h"
#include "game/menus/KX_ManufactureMenu.h"
#include "game/menus/KX_UpgradeMenu.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_ConsoleTextEntry.h"
#include "game/menus/KX_DifficultyMenu.h"
#include "game/menus/KX_Menu_PediaEntry_InfoTab.h"
#include "game/menus/KX_Menu_PediaEntry_Tab.h"
#include "game/menus/KX_Menu_PediaIndex.h"
#include "game/menus/KX_Menu_Pedia_IndexTab.h"
#include "game/menus/KX_Menu_Pedia_Sections.h"
#include "game/menus/KX_Menu_Pedia_SectionsTab.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_OptionsMenu.h"
#include "game/menus/KX_TabbedMenu.h"
#include "game/menus/KX_PlayerSettingsMenu.h"
#include "game/menus/KX_ProfileMenu.h"
#include "game/menus/KX_SP_LevelMenu.h"
#include "game/menus/KX_StdMenu.h"
#include "game/menus/KX_VideoSettingsMenu.h"
#include "game/menus/KX_WarningMenu.h"

namespace {

constexpr uint32_t kTitleColour = 0xFFFFFFFFu;
constexpr uint32_t kTextColour = 0xFFCCCCCCu;
// Screen fractions, centred on x.
constexpr uint32_t kCentredFormat = Tavik_Font_System::FORMAT_SCREEN_FRACTIONS | Tavik_Font_System::FORMAT_CENTRE_X;
// Heights are fractions of the screen. Buttons start at 0.35 and go down by 0.08, so index 5
// stands at 0.75, still more than a step above the back button at 0.85.
constexpr float kTitleY = 0.12f;
constexpr float kFirstButtonY = 0.35f;
constexpr float kButtonStep = 0.08f;
constexpr float kBackButtonY = 0.85f;

// Scales the colour's alpha by the layer's, so text drawn by the page itself fades along with the
// page.
uint32_t WithLayerAlpha(uint32_t colour, float alpha) { return Tavik_MultiplyAlphaValue(colour, alpha); }

// Pages' own titles (narrow) and localised texts (wide) alike, in the menu font.
template <typename Character>
void PrintCentred(const Character* text, float y, uint32_t colour) {
    // A missing text draws nothing and leaves the current font alone.
    if (text == nullptr) {
        return;
    }
    // Printing uses whichever font was set last, so it is chosen anew for each text.
    Tavik_Font_System::SetFont(KX_Menus::GetFontHandle(KX_FONT_MAIN));
    // Localised texts are printed as they stand, never as formats.
    Tavik_Font_System::Print(0.5f, y, KX_Menus::GetFontScale(), colour, kCentredFormat, text);
}

}  // namespace

// ---- KX_MenuPage_Shell ---------------------------------------------------------------------------------

KX_MenuPage_Shell::KX_MenuPage_Shell(int32_t pageId, const char* name) : m_iPageID(pageId), m_pszName(name) {
    // The title is put together once, here, and not on every frame. The name "Extras" with id 9
    // would read "Extras (page 9)"; a name too long for the buffer is cut short but still
    // terminated.
    std::snprintf(m_szTitle, sizeof m_szTitle, "%s (page %d)", name, static_cast<int>(pageId));
    // Puts the page on record under its id. The destructor has to undo this, or the menus would
    // keep a pointer to a dead page.
    KX_Menus::RegisterPage(pageId, this);
}

KX_MenuPage_Shell::~KX_MenuPage_Shell() {
    // The loop covers the whole array and not just the used part, which relies on unused slots
    // being null. It takes the slots by reference so that it can clear them. The buttons were
    // built with this page as their layer, and they go while the base layer still exists, since
    // its destructor runs after this one.
    for (Tavik_MenuElement_Text*& button : m_apxButtons) {
        delete button;
        button = nullptr;
    }
    KX_Menus::UnregisterPage(this);
}

bool KX_MenuPage_Shell::Render() {
    // The title is no menu element, so the page prints it itself. It comes before the base class
    // draws the layer, so anything drawn there lies over it.
    PrintCentred(m_szTitle, kTitleY, WithLayerAlpha(kTitleColour, m_fAlpha));
    return Tavik_MenuLayer::Render();
}

// Adds a button in the next free row and sends the given action when it is clicked. A full array
// or a failed allocation returns false and leaves the count as it was, so callers that go on to
// use the new button must check the result first.
bool KX_MenuPage_Shell::AddButton(const char* label, const Tavik_MenuAction* action) {
    if (m_uNumButtons >= kMaxButtons) {
        return false;
    }
    Tavik_MenuElement_Text* button = new (std::nothrow) Tavik_MenuElement_Text(this);
    if (button == nullptr) {
        return false;
    }
    button->SetText(label);
    // The count before this button is its row: the first stands at 0.35 and the third at 0.35 + 2
    // * 0.08 = 0.51.
    button->SetCentrePos(Tavik_Vector_2(0.5f, kFirstButtonY + kButtonStep * static_cast<float>(m_uNumButtons)));
    button->SetClickAction(action);
    // The count goes up only once the button is complete, so the slots below it hold valid
    // buttons.
    m_apxButtons[m_uNumButtons++] = button;
    return true;
}

// Takes an ordinary slot and then moves the button to the foot of the page. Add it last: a button
// added after it still counts its row, so with Back as the first button the next one would stand
// at 0.43 and leave the top row empty.
void KX_MenuPage_Shell::AddBackButton() {
    // Only on success is the last slot the new button. After a failure it could be some other
    // button, which would be moved by mistake, or there might be none at all.
    if (AddButton("Back", &KX_Menus::s_xBackAction)) {
        m_apxButtons[m_uNumButtons - 1]->SetCentrePos(Tavik_Vector_2(0.5f, kBackButtonY));
    }
}

// An index past the last button gives null. The page keeps ownership, so callers must not delete
// what they get.
Tavik_MenuElement_Text* KX_MenuPage_Shell::GetButton(uint32_t index) {
    return index < m_uNumButtons ? m_apxButtons[index] : nullptr;
}

// ---- The page table's classes ---------------------------------------------------------------------------------------

namespace {

// One row of the table of plain pages. A row with a null name is passed over by the search.
struct ShellName {
    int32_t m_iPageID;
    const char* m_pszName;
};

// The pages that are plain shells: a name and a back button (every page of the table is built now).
constexpr ShellName kShellNames[] = {
    {KX_MENUPAGE_NONE, nullptr},
};

// Page 7: a list page titled "load game" showing at most seven rows.
constexpr int32_t kLoadGameTitleString = 106;
constexpr uint32_t kLoadGameVisibleRows = 7;

}  // namespace

// Makes a new object on every call and keeps no pointer to it. Null can mean either an id that
// nothing here builds or a lack of memory, and the caller cannot tell which. A page with a class
// of its own needs a case in this switch; a plain one needs only a row in the table of names.
Tavik_MenuLayer* KX_CreateMenuPage(int32_t pageId) {
    switch (pageId) {
        case KX_MENUPAGE_LOGO:
            return new (std::nothrow) KX_LogoLayer();
        case KX_MENUPAGE_MENU_BACK:
            return new (std::nothrow) KX_MenuBackLayer();
        case KX_MENUPAGE_MAIN:
            return new (std::nothrow) KX_Menu_Main();
        case KX_MENUPAGE_DBG_SKIP_PROFILE:
            return new (std::nothrow) KX_Menu_DbgSkipProfile();
        case KX_MENUPAGE_SINGLE_PLAYER:
            return new (std::nothrow) KX_SinglePlayerMenu();
        case KX_MENUPAGE_DIFFICULTY:
            return new (std::nothrow) KX_DifficultyMenu();
        case KX_MENUPAGE_SP_LEVEL:
            return new (std::nothrow) KX_SP_LevelMenu();
        case KX_MENUPAGE_PROFILES:
            return new (std::nothrow) KX_ProfileMenu();
        case KX_MENUPAGE_PROFILE:
            return new (std::nothrow) KX_ProfilePage();
        // The general list page is enough here: it gets a null option array with a count of 0,
        // string 106 as its title and a limit of seven rows.
        case KX_MENUPAGE_LOAD_GAME:
            // A list page without options of its own yet.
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
        case KX_MENUPAGE_PEDIA_ENTRY:
            // The entry viewer is a plain tabbed page; the index gives it the entry's tabs.
            return new (std::nothrow) KX_TabbedMenu(KX_MENUPAGE_PEDIA_ENTRY);
        // Tabs are pages too, with ids and classes of their own, so a new kind of tab needs its
        // own case besides the one for the page that holds it.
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
        // Dying and failing share one class; the id and the title string passed in are what set
        // the two pages apart.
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
        // As with the entry viewer, the lobby and its tabs are built separately, each on request
        // for its own id. Creating the lobby page here does not go through the cases below.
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
        // Three ids lead to the same class. The id is passed on because it is the only thing that
        // tells the object which of the three it stands for.
        case KX_MENUPAGE_WII_ERROR_A:
        case KX_MENUPAGE_WII_ERROR_B:
        case KX_MENUPAGE_WII_ERROR_C:
            return new (std::nothrow) KX_Menu_Wii_Error(pageId);
        // An id without a case has not failed yet: leaving the switch leads to the table of plain
        // pages.
        default:
            break;
    }
    for (const ShellName& shell : kShellNames) {
        // The name is checked as well as the id, so asking for KX_MENUPAGE_NONE matches no row and
        // ends in the null at the bottom.
        if (shell.m_pszName != nullptr && shell.m_iPageID == pageId) {
            KX_MenuPage_Shell* page = new (std::nothrow) KX_MenuPage_Shell(pageId, shell.m_pszName);
            if (page != nullptr) {
                // The button is added once the page exists. If that fails, the page is still
                // returned, just without a way back of its own.
                page->AddBackButton();
            }
            // The first matching row settles the answer, even when the allocation failed and the
            // result is null.
            return page;
        }
    }
    return nullptr;
}
