// Every menu page and dialog as a player meets it: opened as the game opens it (go-to-page actions
// through the front-end driver, the pause page's questions, the dialogs the pages ask for, the console's
// missing-controller box), over the demo disc's language files, front-end tiles and encyclopaedia texts,
// drawn with the test font on a 640 x 480 screen, in each of the disc's three languages. For each page:
// every element it shows draws something (a button its label's glyphs, a frame its tiles), lies on the
// screen and inside the page's frame; no footer or prompt the page prints lies under a button; and every
// text the page asks for is in the language's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/menu/Tavik_MenuElement_Text.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_DebriefMenu.h"
#include "game/menus/KX_GameOverScreen.h"
#include "game/menus/KX_LobbyMenu.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_InnerFrame.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_MenuTab.h"
#include "game/menus/KX_Menu_Pedia_IndexTab.h"
#include "game/menus/KX_Menu_Pedia_SectionsTab.h"
#include "game/menus/KX_MessageBoxMenu.h"
#include "game/menus/KX_OptionsMenu.h"
#include "game/menus/KX_PauseMenu.h"
#include "game/menus/KX_ProfilePage.h"
#include "game/menus/KX_SinglePlayerMenu.h"
#include "game/menus/KX_StdMenu.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"
#include "game/menus/KX_TabbedMenu.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tools/lib/FrontEndExtrasWriter.h"
#include "tools/lib/FrontEndTileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace KX_MenuPagesShown_test_scope {

using menus_test::MenusTest;

constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
// Half a pixel: quads are placed from fractions of the screen.
constexpr float kSlack = 0.5f;
// Glyphs of one printed text lie at most this far apart (a few blanks).
constexpr float kRunGap = 20.0f;

// The disc's languages: the name the report uses and the language the console's start-up asks for.
struct Language {
    const char* name;
    int32_t game;
};
constexpr Language kLanguages[] = {{"american", 6}, {"french", 1}, {"spanish", 4}};

// A box in pixels.
struct Box {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    bool Empty() const { return right < left; }
    void Add(const text_test::Quad& quad) {
        left = std::min({left, quad.m_fLeft, quad.m_fRight});
        right = std::max({right, quad.m_fLeft, quad.m_fRight});
        top = std::min({top, quad.m_fTop, quad.m_fBottom});
        bottom = std::max({bottom, quad.m_fTop, quad.m_fBottom});
    }
    bool Overlaps(const Box& other) const {
        return !Empty() && !other.Empty() && left < other.right - kSlack && other.left < right - kSlack &&
               top < other.bottom - kSlack && other.top < bottom - kSlack;
    }
    bool Inside(float l, float t, float r, float b) const {
        return left >= l - kSlack && top >= t - kSlack && right <= r + kSlack && bottom <= b + kSlack;
    }
    std::string Describe() const {
        std::ostringstream out;
        out << "(" << left / kScreenWidth << ", " << top / kScreenHeight << ")-(" << right / kScreenWidth << ", "
            << bottom / kScreenHeight << ")";
        return out.str();
    }
};

bool IsGlyph(const text_test::Quad& quad) {
    return quad.m_iTexture == text_test::kDenseTexture || quad.m_iTexture == text_test::kSparseTexture;
}
bool SameQuad(const text_test::Quad& a, const text_test::Quad& b) {
    return a.m_fLeft == b.m_fLeft && a.m_fTop == b.m_fTop && a.m_fRight == b.m_fRight && a.m_fBottom == b.m_fBottom &&
           a.m_iTexture == b.m_iTexture && a.m_fU0 == b.m_fU0 && a.m_fV0 == b.m_fV0;
}
// A button's or text's own text (UTF-16, or 8-bit for a few fixed texts), non-ASCII shown as '?'.
std::string TextOf(const Tavik_MenuElement_Text& text) {
    std::string out;
    if (text.m_pText == nullptr) {
        return out;
    }
    if (text.m_eTextKind == Tavik_MenuElement_Text::TEXT_LONG) {
        for (const char16_t* c = static_cast<const char16_t*>(text.m_pText); *c != 0; ++c) {
            out.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
        }
    } else {
        out = static_cast<const char*>(text.m_pText);
    }
    return out;
}
std::string Narrow(const char16_t* text) {
    std::string out;
    for (const char16_t* c = text; c != nullptr && *c != 0; ++c) {
        out.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    }
    return out;
}

// The texts asked for since the last step of the way to a page began: what the page asks for as it
// opens, runs and is drawn (the pages before it on the way are not counted). Each is the text page it
// was asked of (kTablePage: the language's table) and its id.
std::set<std::pair<uint32_t, int32_t>> g_aiAskedIds;
void RecordAskedId(int32_t id, uint32_t page) { g_aiAskedIds.insert({page, id}); }
void BeginStep() { g_aiAskedIds.clear(); }

// The disc: the language files, the front-end tiles and the encyclopaedia's texts, written once.
tools::ScratchDisc* g_pxDisc = nullptr;

class PagesShown : public MenusTest {
public:
    using MenusTest::Frames;
    using MenusTest::FramesUntil;
    using MenusTest::Stack;
    using MenusTest::TopPage;

    static void SetUpTestSuite() {
        g_pxDisc = new tools::ScratchDisc();
        tools::WriteDemoTextFiles(g_pxDisc->Path());
        ASSERT_TRUE(tools::WriteFrontEndTiles(g_pxDisc->Path()));
        ASSERT_TRUE(tools::FrontEndExtras::Write(g_pxDisc->Path()));
    }
    static void TearDownTestSuite() {
        delete g_pxDisc;
        g_pxDisc = nullptr;
    }

protected:
    void SetUp() override {
        MenusTest::SetUp();
        console::os::SetReportSink([](const char*) {});
        console::disc::SetFolder(g_pxDisc->Path());
        Tavik_FileAccess::Initialise();
        Tavik_Texture_Management::Initialise();
        Tavik_TiledTextureManagement::Initialise();
        Tavik_TiledTextureManagement::SetTextureHandlesFromNames();
        m_pxFont = std::make_unique<text_test::ScopedTestFont>();
        ASSERT_TRUE(m_pxFont->IsStored());
        m_iSavedFontHandle = KX_Menus::s_auFontHandles[KX_FONT_MAIN];
        KX_Menus::s_auFontHandles[KX_FONT_MAIN] = 0;
        m_fSavedFontScale = KX_Menus::s_fFontScale;
        KX_Menus::s_fFontScale = 1.0f;
        m_uSavedPauser = KX_Game_Core::s_uPauser;
        m_bSavedLoadSave = KX_ProfileSystem::s_bLoadSaveDisabled;
        m_bSavedCheckpointAtStart = KX_LoadAndSave::s_bCheckPointIsLevelStart;
        KX_WarningMenu::s_bActive = false;
        g_aiAskedIds.clear();
        Tavik_LocalisedText::s_pfnLookupObserver = RecordAskedId;
        s_pxRemote = m_pxRemote;
        s_pxDevice = &m_xDevice;
        m_bSavedNetworkServer = Tavik_Network::s_bServer;
        m_bSavedReady = Tavik_Network::s_bReadyForMessages;
        m_eSavedRequestedState = KX_Connection::s_eGameFlowRequestedState;
        m_eSavedConnectionState = KX_Connection::s_eConnectionState;
        m_bSavedIsServer = KX_Settings::s_bIsServer;
    }
    void TearDown() override {
        Tavik_LocalisedText::s_pfnLookupObserver = nullptr;
        menu_test::CloseEverything();
        Frames(2);
        KX_Lobby::Platform_GetLobby()->Shutdown();
        KX_LobbyMenu::s_xFlags = 0;
        KX_MP_Scoring::Shutdown();
        KX_Game_Core::s_bIsInitialised = false;
        Tavik_Network::s_bServer = m_bSavedNetworkServer;
        Tavik_Network::s_bReadyForMessages = m_bSavedReady;
        KX_Connection::s_eGameFlowRequestedState = m_eSavedRequestedState;
        KX_Connection::s_eConnectionState = m_eSavedConnectionState;
        KX_Settings::s_bIsServer = m_bSavedIsServer;
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        delete s_pxSecondRemote;
        s_pxSecondRemote = nullptr;
        KX_DebriefMenu::s_bJustCompletedGameForTheFirstTime = false;
        KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_FRONTEND;
        KX_LoadAndSave::s_bCheckPointIsLevelStart = m_bSavedCheckpointAtStart;
        KX_ProfileSystem::s_bLoadSaveDisabled = m_bSavedLoadSave;
        KX_WarningMenu::s_bActive = false;
        KX_Menus::s_auFontHandles[KX_FONT_MAIN] = m_iSavedFontHandle;
        KX_Menus::s_fFontScale = m_fSavedFontScale;
        KX_Game_Core::s_uPauser = m_uSavedPauser;
        MenusTest::TearDown();
        Tavik_Network::Shutdown();
        m_pxFont.reset();
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

    // The language's texts, loaded as the game's start-up loads them.
    static void LoadLanguage(const Language& language) {
        KX_OptionsMenu::ChangeLanguage(language.game);
        KX_OptionsMenu::LoadOtherLanguageFiles();
    }

public:
    // The first player's remote, which a row may disconnect.
    static inline Tavik_Wii_Controller* s_pxRemote = nullptr;
    // The menus' input device, whose keys a row may press.
    static inline menu_test::ScriptedDevice* s_pxDevice = nullptr;
    // A second player's remote, for the split-screen lobby.
    static inline Tavik_Wii_Controller* s_pxSecondRemote = nullptr;

protected:
    std::unique_ptr<text_test::ScopedTestFont> m_pxFont;
    int32_t m_iSavedFontHandle = 0;
    float m_fSavedFontScale = 1.0f;
    decltype(KX_Game_Core::s_uPauser) m_uSavedPauser{};
    bool m_bSavedLoadSave = true;
    bool m_bSavedCheckpointAtStart = true;
    bool m_bSavedNetworkServer = false;
    bool m_bSavedReady = false;
    decltype(KX_Connection::s_eGameFlowRequestedState) m_eSavedRequestedState{};
    decltype(KX_Connection::s_eConnectionState) m_eSavedConnectionState{};
    bool m_bSavedIsServer = false;
};

// ---- Opening the pages ------------------------------------------------------------------------------------

Tavik_MenuLayer* Top() { return Tavik_MenuSystem::GetLayer(0); }

// Runs the driver until the page is the top layer and fully in.
bool Settle(int32_t pageId) {
    const bool reached = PagesShown::FramesUntil([pageId] {
        return PagesShown::TopPage() == pageId && Top()->m_ePhase == TAVIK_MENULAYER_ACTIVE;
    });
    PagesShown::Frames(2);
    return reached && PagesShown::TopPage() == pageId;
}

// The page the player goes to from the top page, by the go-to-page action the pages send.
bool GoTo(int32_t pageId) {
    BeginStep();
    KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, Top(), nullptr, static_cast<uint32_t>(pageId));
    return Settle(pageId);
}

// The main menu reached through the start-up sequence, with a profile that has played the first three
// levels, unlocked every cheat and collected some salvage.
bool FrontEnd() {
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    if (!Settle(KX_MENUPAGE_MAIN)) {
        return false;
    }
    KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        return false;
    }
    profile->m_iHighestLevelCompleted = 2;
    profile->m_iNextLevel = 3;
    profile->m_uTotalSalvage = 12000;
    for (bool& cheat : profile->m_abCheatAvailable) {
        cheat = true;
    }
    return true;
}

// The action of a list page's option, as its button sends it.
bool ChooseOption(uint32_t option) {
    auto* const page = dynamic_cast<KX_StdMenu*>(Top());
    if (page == nullptr || option >= page->m_uNumOptions) {
        return false;
    }
    BeginStep();
    return Tavik_MenuSystem::HandleMessage(&page->m_paxOptions[option].m_xAction, page);
}

// The action of a list box's row, as the list box sends it from the top page.
bool ChooseListRow(KX_MenuElement_ListBox* list, int32_t row) {
    KX_List_Item* const item = list != nullptr ? list->GetItem(row) : nullptr;
    if (item == nullptr) {
        return false;
    }
    BeginStep();
    Tavik_MenuSystem::HandleMessage(&item->m_xAction, Top());
    return true;
}
KX_MenuElement_ListBox* SectionList() {
    auto* const tab = dynamic_cast<KX_Menu_Pedia_SectionsTab*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_SECTIONS_TAB));
    return tab != nullptr ? tab->m_pxListBox : nullptr;
}
KX_MenuElement_ListBox* IndexList() {
    auto* const tab = dynamic_cast<KX_Menu_Pedia_IndexTab*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_INDEX_TAB));
    return tab != nullptr ? tab->m_pxListBox : nullptr;
}
// The extras page's third option, the encyclopaedia's sections; then the first section and its first entry.
bool OpenSections() {
    return FrontEnd() && GoTo(KX_MENUPAGE_EXTRAS) && ChooseOption(2) && Settle(KX_MENUPAGE_PEDIA_SECTIONS_TAB);
}
bool OpenIndex() { return OpenSections() && ChooseListRow(SectionList(), 0) && Settle(KX_MENUPAGE_PEDIA_INDEX_TAB); }
bool OpenEntry() {
    return OpenIndex() && ChooseListRow(IndexList(), 0) && Settle(KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB);
}

// An item action run on the top page, as the button of an option with that item sends it.
bool RunItem(uint32_t item) {
    BeginStep();
    Tavik_MenuAction action{};
    action.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    action.m_uParameter = item;
    return Tavik_MenuSystem::HandleMessage(&action, Top());
}

// A flash-memory error page, pushed as the profile store pushes it when the console's memory fails it.
bool FlashError(int32_t pageId) {
    BeginStep();
    KX_ProfileSystem::OpenErrorPage(pageId);
    return Settle(pageId);
}

// The back key's action on the top page.
bool Back() {
    BeginStep();
    return Tavik_MenuSystem::HandleMessage(&KX_Menus::s_xBackAction, Top());
}

// The digipad's tabs in its tab order.
constexpr int32_t kDigipadTabs[] = {KX_MENUPAGE_DIGIMAP, KX_MENUPAGE_MANUFACTURE, KX_MENUPAGE_UPGRADE};

// A page over play (the pause page, a game-over page), in a story game past its first checkpoint.
bool OverPlay(int32_t pageId) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
    KX_LoadAndSave::s_bCheckPointIsLevelStart = false;
    KX_Game_Core::s_uPauser = 999;
    // A story player who has unlocked every cheat.
    auto* profile = new KX_PlayerProfile(0, false);
    profile->SetName(u"Ann");
    for (bool& cheat : profile->m_abCheatAvailable) {
        cheat = true;
    }
    KX_Settings::SetPlayerProfile(profile, 0);
    KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsInGame);
    // As the game core opens its pages over play: the dark background, then the page.
    KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
    BeginStep();
    KX_Menus::LoadPage(pageId);
    return Settle(pageId);
}
bool Paused() { return OverPlay(KX_MENUPAGE_PAUSE); }

// The digipad over play, on the tab it opens on, then on the tab asked for.
bool Digipad(uint32_t tab) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
    KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsInGame);
    KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
    BeginStep();
    KX_Menus::LoadPage(KX_MENUPAGE_DIGIPAD);
    auto* const digipad = dynamic_cast<KX_TabbedMenu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIPAD));
    if (digipad == nullptr || !PagesShown::FramesUntil([] {
            const int32_t top = PagesShown::TopPage();
            return top >= KX_MENUPAGE_MANUFACTURE && top <= KX_MENUPAGE_DIGIMAP &&
                   Top()->m_ePhase == TAVIK_MENULAYER_ACTIVE;
        })) {
        return false;
    }
    BeginStep();
    digipad->JumpToTab(tab);
    return Settle(kDigipadTabs[tab]);
}

// The lobby of a split-screen game this console hosts for two players, reached from the player count.
bool Lobby() {
    if (!FrontEnd()) {
        return false;
    }
    KX_Settings::s_bIsServer = true;
    Tavik_Network::s_bServer = true;
    KX_Lobby::Platform_GetLobby()->Shutdown();
    PagesShown::s_pxSecondRemote = new Tavik_Wii_Controller(1);
    PagesShown::s_pxSecondRemote->m_uStatus =
        Tavik_Wii_Controller::STATUS_CONNECTED | Tavik_Wii_Controller::STATUS_NUNCHUK;
    KX_Settings::SetNumberOfLocalPlayers(2);
    KX_Settings::s_eGameType = 1;
    if (!GoTo(KX_MENUPAGE_MULTIPLAYER) || !GoTo(KX_MENUPAGE_MP_SS_PLAYERS)) {
        return false;
    }
    // The lobby opens on its first tab.
    BeginStep();
    KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, Top(), nullptr, KX_MENUPAGE_LOBBY);
    return Settle(KX_MENUPAGE_LOBBY_MAIN_TAB);
}
bool LobbyTab(uint32_t tab) {
    if (!Lobby()) {
        return false;
    }
    auto* const lobby = dynamic_cast<KX_LobbyMenu*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY));
    if (lobby == nullptr) {
        return false;
    }
    BeginStep();
    lobby->JumpToTab(tab);
    return Settle(KX_MENUPAGE_LOBBY_MAIN_TAB + static_cast<int32_t>(tab));
}

// The pause page's option labelled with the string, chosen.
bool ChoosePauseOption(int32_t label) {
    auto* const page = dynamic_cast<KX_PauseMenu*>(KX_Menus::GetPage(KX_MENUPAGE_PAUSE));
    if (page == nullptr) {
        return false;
    }
    BeginStep();
    for (uint32_t i = 0; i < page->m_uNumOptions; ++i) {
        if (page->m_paxOptions[i].m_iStringId == label) {
            return Tavik_MenuSystem::HandleMessage(&page->m_paxOptions[i].m_xAction, page);
        }
    }
    return false;
}

struct PageCase {
    const char* name;
    int32_t page;  // the page on top once opened
    std::function<bool()> open;
};

const PageCase kPages[] = {
    {"MainMenu", KX_MENUPAGE_MAIN,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_OPTIONS) && Back() && Settle(KX_MENUPAGE_MAIN); }},
    {"SinglePlayer", KX_MENUPAGE_SINGLE_PLAYER, [] { return FrontEnd() && GoTo(KX_MENUPAGE_SINGLE_PLAYER); }},
    {"NewGameOverACampaign", KX_MENUPAGE_WARNING,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_SINGLE_PLAYER) && ChooseOption(0) && Settle(KX_MENUPAGE_WARNING); }},
    {"Difficulty", KX_MENUPAGE_DIFFICULTY,
     [] {
         // A profile without a campaign under way goes straight on to the difficulty.
         if (!FrontEnd()) {
             return false;
         }
         KX_Settings::GetPlayerProfile(0)->m_iHighestLevelCompleted = -1;
         return GoTo(KX_MENUPAGE_SINGLE_PLAYER) && ChooseOption(0) && Settle(KX_MENUPAGE_DIFFICULTY);
     }},
    {"Cheats", KX_MENUPAGE_CHEATS,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_SINGLE_PLAYER) && ChooseOption(2) && Settle(KX_MENUPAGE_CHEATS); }},
    {"LevelSelect", KX_MENUPAGE_SP_LEVEL,
     [] {
         return FrontEnd() && GoTo(KX_MENUPAGE_SINGLE_PLAYER) && ChooseOption(2) && Settle(KX_MENUPAGE_CHEATS) &&
                ChooseOption(0) && Settle(KX_MENUPAGE_SP_LEVEL);
     }},
    {"Multiplayer", KX_MENUPAGE_MULTIPLAYER, [] { return FrontEnd() && GoTo(KX_MENUPAGE_MULTIPLAYER); }},
    {"SplitScreenPlayers", KX_MENUPAGE_MP_SS_PLAYERS,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_MULTIPLAYER) && GoTo(KX_MENUPAGE_MP_SS_PLAYERS); }},
    {"Options", KX_MENUPAGE_OPTIONS, [] { return FrontEnd() && GoTo(KX_MENUPAGE_OPTIONS); }},
    {"Audio", KX_MENUPAGE_AUDIO,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_OPTIONS) && ChooseOption(1) && Settle(KX_MENUPAGE_AUDIO); }},
    {"Video", KX_MENUPAGE_VIDEO_SETTINGS,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_OPTIONS) && ChooseOption(2) && Settle(KX_MENUPAGE_VIDEO_SETTINGS); }},
    {"Controls", KX_MENUPAGE_PLAYER_SETTINGS,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_OPTIONS) && ChooseOption(0) && Settle(KX_MENUPAGE_PLAYER_SETTINGS); }},
    {"KeepChangedSettings", KX_MENUPAGE_CONFIRM,
     [] {
         if (!FrontEnd() || !GoTo(KX_MENUPAGE_OPTIONS)) {
             return false;
         }
         // Leaving a page whose settings changed asks first.
         BeginStep();
         KX_StdMenuBase::s_bChanged = true;
         KX_StdMenuBase::Finished(Top(), KX_StdMenuBase::FINISHED_CONFIRM_CHANGES);
         return Settle(KX_MENUPAGE_CONFIRM);
     }},
    {"Profiles", KX_MENUPAGE_PROFILES, [] { return FrontEnd() && GoTo(KX_MENUPAGE_PROFILES); }},
    {"ChooseAProfileToDelete", KX_MENUPAGE_PROFILE,
     [] {
         if (!FrontEnd()) {
             return false;
         }
         KX_ProfilePage::s_eMode = KX_ProfilePage::MODE_CHOOSE_DELETE;
         return GoTo(KX_MENUPAGE_PROFILE);
     }},
    {"Extras", KX_MENUPAGE_EXTRAS, [] { return FrontEnd() && GoTo(KX_MENUPAGE_EXTRAS); }},
    {"Cinematics", KX_MENUPAGE_CINEMATICS,
     [] { return FrontEnd() && GoTo(KX_MENUPAGE_EXTRAS) && ChooseOption(1) && Settle(KX_MENUPAGE_CINEMATICS); }},
    {"EncyclopaediaSections", KX_MENUPAGE_PEDIA_SECTIONS_TAB, [] { return OpenSections(); }},
    {"EncyclopaediaIndex", KX_MENUPAGE_PEDIA_INDEX_TAB, [] { return OpenIndex(); }},
    {"EncyclopaediaEntry", KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, [] { return OpenEntry(); }},
    {"EncyclopaediaEntryText", KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB,
     [] {
         if (!OpenEntry()) {
             return false;
         }
         auto* const entry = dynamic_cast<KX_TabbedMenu*>(KX_Menus::GetPage(KX_MENUPAGE_PEDIA_ENTRY));
         BeginStep();
         return entry != nullptr && entry->NextTab() && Settle(KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB);
     }},
    {"Debriefing", KX_MENUPAGE_DEBRIEF,
     [] {
         if (!FrontEnd()) {
             return false;
         }
         KX_Settings::s_uLevel = 2;
         BeginStep();
         KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, Top(), nullptr, KX_MENUPAGE_DEBRIEF_BASE);
         return Settle(KX_MENUPAGE_DEBRIEF);
     }},
    {"DamagedProfileFile", KX_MENUPAGE_WII_ERROR_A, [] { return FrontEnd() && FlashError(KX_MENUPAGE_WII_ERROR_A); }},
    {"NoRoomToSave", KX_MENUPAGE_WII_ERROR_B, [] { return FrontEnd() && FlashError(KX_MENUPAGE_WII_ERROR_B); }},
    {"TooManyFiles", KX_MENUPAGE_WII_ERROR_C, [] { return FrontEnd() && FlashError(KX_MENUPAGE_WII_ERROR_C); }},
    {"MissingController", KX_MENUPAGE_MESSAGE_BOX,
     [] {
         if (!FrontEnd()) {
             return false;
         }
         // The remote drops out: the driver's check puts up the console's message.
         BeginStep();
         PagesShown::s_pxRemote->m_uStatus = 0;
         return Settle(KX_MENUPAGE_MESSAGE_BOX);
     }},
    {"Lobby", KX_MENUPAGE_LOBBY_MAIN_TAB, [] { return Lobby(); }},
    {"LobbyPlayers", KX_MENUPAGE_LOBBY_PLAYERS_TAB, [] { return LobbyTab(1); }},
    {"LobbyCharacter", KX_MENUPAGE_LOBBY_CHARACTER_TAB, [] { return LobbyTab(2); }},
    {"LobbyOptions", KX_MENUPAGE_LOBBY_OPTIONS_TAB, [] { return LobbyTab(3); }},
    {"PressStart", KX_MENUPAGE_INITIAL,
     [] {
         // It leaves at the first key, so it is looked at as soon as it is in.
         KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
         return PagesShown::FramesUntil([] {
             return PagesShown::TopPage() == KX_MENUPAGE_INITIAL && Top()->m_ePhase == TAVIK_MENULAYER_ACTIVE;
         });
     }},
    {"Keyboard", KX_MENUPAGE_TEXT_ENTRY,
     [] {
         if (!FrontEnd() || !GoTo(KX_MENUPAGE_PROFILES)) {
             return false;
         }
         // The rename row is a text entry: pressing A on it opens the keyboard.
         auto* const page = dynamic_cast<KX_StdMenu*>(Top());
         for (uint32_t row = 0; page != nullptr && row < page->GetNumVisibleRows(); ++row) {
             KX_StdMenuElement_TextButton* const button = page->GetRowButton(row);
             if (button->GetOption() != nullptr && button->GetOption()->m_uKind == KX_MENUOPTION_TEXT_ENTRY) {
                 BeginStep();
                 PagesShown::s_pxDevice->m_bPrimary = true;
                 button->HandleInput(0);
                 PagesShown::s_pxDevice->m_bPrimary = false;
                 return Settle(KX_MENUPAGE_TEXT_ENTRY);
             }
         }
         return false;
     }},
    {"DebriefingAfterTheLastLevel", KX_MENUPAGE_WARNING,
     [] {
         if (!FrontEnd()) {
             return false;
         }
         // The first time the campaign is finished, the debriefing says so.
         KX_Settings::s_uLevel = 12;
         KX_DebriefMenu::s_bJustCompletedGameForTheFirstTime = true;
         BeginStep();
         KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, Top(), nullptr, KX_MENUPAGE_DEBRIEF_BASE);
         return Settle(KX_MENUPAGE_WARNING);
     }},
    {"Pause", KX_MENUPAGE_PAUSE, [] { return Paused(); }},
    {"Scores", KX_MENUPAGE_MP_SCORES,
     [] {
         KX_Settings::s_eGameType = 1;
         return OverPlay(KX_MENUPAGE_MP_SCORES);
     }},
    {"MultiplayerGameOver", KX_MENUPAGE_MP_GAME_OVER,
     [] {
         KX_Settings::s_eGameType = 1;
         return OverPlay(KX_MENUPAGE_MP_GAME_OVER);
     }},
    {"DigipadMap", KX_MENUPAGE_DIGIMAP, [] { return Digipad(0); }},
    {"DigipadManufacture", KX_MENUPAGE_MANUFACTURE, [] { return Digipad(1); }},
    {"DigipadUpgrades", KX_MENUPAGE_UPGRADE, [] { return Digipad(2); }},
    {"Killed", KX_MENUPAGE_CAMPAIGN_DEATH, [] { return OverPlay(KX_MENUPAGE_CAMPAIGN_DEATH); }},
    {"LevelFailed", KX_MENUPAGE_CAMPAIGN_FAILED, [] { return OverPlay(KX_MENUPAGE_CAMPAIGN_FAILED); }},
    {"KilledRestartTheLevel", KX_MENUPAGE_CONFIRM,
     [] {
         return OverPlay(KX_MENUPAGE_CAMPAIGN_DEATH) && RunItem(KX_GameOverScreen::ITEM_RESTART_LEVEL) &&
                Settle(KX_MENUPAGE_CONFIRM);
     }},
    {"QuitTheLevel", KX_MENUPAGE_CONFIRM,
     [] { return Paused() && ChoosePauseOption(KX_PauseMenu::kQuitString) && Settle(KX_MENUPAGE_CONFIRM); }},
    {"RestartTheLevel", KX_MENUPAGE_CONFIRM,
     [] { return Paused() && ChoosePauseOption(KX_PauseMenu::kRestartLevelString) && Settle(KX_MENUPAGE_CONFIRM); }},
    {"RestartFromTheCheckpoint", KX_MENUPAGE_CONFIRM,
     [] {
         return Paused() && ChoosePauseOption(KX_PauseMenu::kRestartCheckpointString) && Settle(KX_MENUPAGE_CONFIRM);
     }},
    {"PauseCheats", KX_MENUPAGE_CHEATS,
     [] { return Paused() && ChoosePauseOption(KX_PauseMenu::kCheatsString) && Settle(KX_MENUPAGE_CHEATS); }},
    {"PauseOptions", KX_MENUPAGE_OPTIONS,
     [] { return Paused() && ChoosePauseOption(KX_PauseMenu::kOptionsString) && Settle(KX_MENUPAGE_OPTIONS); }},
};

// ---- What a page shows ------------------------------------------------------------------------------------

struct Drawn {
    std::vector<text_test::Quad> quads;
    Box box;
    bool glyphs = false;
};

Drawn Draw(const std::function<void()>& render) {
    text_test::QuadRecorder recorder;
    render();
    Drawn drawn;
    drawn.quads = recorder.m_axQuads;
    for (const text_test::Quad& quad : drawn.quads) {
        drawn.box.Add(quad);
        drawn.glyphs = drawn.glyphs || IsGlyph(quad);
    }
    return drawn;
}

// The page whose frame a page's elements lie in: a tab page's is its tabbed page's.
KX_StdMenuBase* FramedPage(KX_StdMenuBase* page) {
    if (auto* tab = dynamic_cast<KX_MenuTab*>(page); tab != nullptr && tab->m_pxParent != nullptr) {
        return tab->m_pxParent;
    }
    return page;
}

// The problems of one page (and, for a tab page, of its tabbed page), each on a line.
std::string Problems(const char* pageName, KX_StdMenuBase* page) {
    std::ostringstream problems;
    KX_StdMenuBase* const framed = FramedPage(page);
    const KX_MenuElement_Frame* const frame = framed->GetFrame();
    const bool hasFrame = frame != nullptr && frame->IsVisible();
    const float frameLeft = hasFrame ? frame->GetLeft() * kScreenWidth : 0.0f;
    const float frameTop = hasFrame ? frame->GetTop() * kScreenHeight : 0.0f;
    const float frameRight = hasFrame ? frame->GetRight() * kScreenWidth : kScreenWidth;
    const float frameBottom = hasFrame ? frame->GetBottom() * kScreenHeight : kScreenHeight;

    std::vector<KX_StdMenuBase*> layers = {page};
    if (framed != page) {
        layers.push_back(framed);
    }
    std::vector<Box> buttons;
    std::vector<text_test::Quad> elementQuads;
    for (KX_StdMenuBase* layer : layers) {
        int index = 0;
        for (auto* node = layer->m_xElements.GetHead(); node != nullptr; node = node->m_pxNext, ++index) {
            Tavik_MenuElement* const element = node->m_xData;
            const Drawn drawn = Draw([element] { element->Render(); });
            elementQuads.insert(elementQuads.end(), drawn.quads.begin(), drawn.quads.end());
            std::string name = "element " + std::to_string(index);
            bool mustDraw = false;
            bool mustShowGlyphs = false;
            if (auto* button = dynamic_cast<KX_StdMenuElement_TextButton*>(element)) {
                const std::string label = TextOf(*button);
                name = "button '" + label + "'";
                mustShowGlyphs = !label.empty();
                if (!drawn.box.Empty()) {
                    buttons.push_back(drawn.box);
                }
            } else if (dynamic_cast<KX_MenuElement_Frame*>(element) != nullptr) {
                name = "frame";
                mustDraw = static_cast<KX_MenuElement_Frame*>(element)->IsVisible();
            } else if (auto* inner = dynamic_cast<KX_MenuElement_InnerFrame*>(element)) {
                name = "inner frame";
                mustDraw = inner->IsVisible();
            } else if (auto* list = dynamic_cast<KX_MenuElement_ListBox*>(element)) {
                name = "list of " + std::to_string(list->GetNumberOfItems()) + " rows";
                mustShowGlyphs = list->GetNumberOfItems() != 0;
            } else if (auto* text = dynamic_cast<Tavik_MenuElement_Text*>(element)) {
                const std::string shown = TextOf(*text);
                name = "text '" + shown + "'";
                mustShowGlyphs = !shown.empty();
            }
            if (mustShowGlyphs && !drawn.glyphs) {
                problems << pageName << ": " << name << " draws no glyph\n";
            }
            if (mustDraw && drawn.quads.empty()) {
                problems << pageName << ": " << name << " draws nothing\n";
            }
            if (drawn.box.Empty()) {
                continue;
            }
            if (!drawn.box.Inside(0.0f, 0.0f, kScreenWidth, kScreenHeight)) {
                problems << pageName << ": " << name << " leaves the screen: " << drawn.box.Describe() << "\n";
            }
            // The frame's own side pieces lie outside its rectangle.
            if (hasFrame && element != frame && !drawn.box.Inside(frameLeft, frameTop, frameRight, frameBottom)) {
                problems << pageName << ": " << name << " leaves the frame: " << drawn.box.Describe() << "\n";
            }
        }
    }

    // What the pages print themselves (footers, prompts, captions): the glyphs of their drawing that no
    // element drew, in runs: a run goes on while each glyph follows the last on its line, so two texts
    // printed at one height (a prompt at each corner) are two runs.
    std::vector<text_test::Quad> printed;
    for (KX_StdMenuBase* layer : layers) {
        const Drawn whole = Draw([layer] { layer->Render(); });
        printed.insert(printed.end(), whole.quads.begin(), whole.quads.end());
    }
    std::vector<Box> lines;
    const text_test::Quad* last = nullptr;
    for (const text_test::Quad& quad : printed) {
        if (!IsGlyph(quad)) {
            continue;
        }
        const auto same = std::find_if(elementQuads.begin(), elementQuads.end(),
                                       [&quad](const text_test::Quad& other) { return SameQuad(quad, other); });
        if (same != elementQuads.end()) {
            elementQuads.erase(same);
            continue;
        }
        const bool follows = last != nullptr && std::fabs(last->m_fTop - quad.m_fTop) <= 1.0f &&
                             quad.m_fLeft >= last->m_fLeft && quad.m_fLeft - last->m_fRight <= kRunGap;
        if (!follows) {
            lines.emplace_back();
        }
        lines.back().Add(quad);
        last = &quad;
    }
    for (const Box& line : lines) {
        if (!line.Inside(0.0f, 0.0f, kScreenWidth, kScreenHeight)) {
            problems << pageName << ": a printed line leaves the screen: " << line.Describe() << "\n";
        }
        if (hasFrame && !line.Inside(frameLeft, frameTop, frameRight, frameBottom)) {
            problems << pageName << ": a printed line leaves the frame: " << line.Describe() << "\n";
        }
        for (const Box& button : buttons) {
            if (line.Overlaps(button)) {
                problems << pageName << ": a printed line " << line.Describe() << " lies under the button at "
                         << button.Describe() << "\n";
            }
        }
    }
    return problems.str();
}

class EveryPage : public PagesShown, public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {};

TEST_P(EveryPage, ShowsEveryElementWholeAndItsTextsInTheLanguage) {
    const PageCase& row = kPages[std::get<0>(GetParam())];
    const Language& language = kLanguages[std::get<1>(GetParam())];
    LoadLanguage(language);
    ASSERT_TRUE(row.open()) << row.name << ": the page did not come up; the stack is "
                            << ::testing::PrintToString(Stack());
    auto* const page = dynamic_cast<KX_StdMenuBase*>(Top());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(TopPage(), row.page);

    EXPECT_EQ(Problems(row.name, page), "");

    std::ostringstream missing;
    Tavik_LocalisedText::s_pfnLookupObserver = nullptr;
    for (const auto& [pageId, id] : g_aiAskedIds) {
        const bool table = pageId == Tavik_LocalisedText::kTablePage;
        const char16_t* const text =
            table ? Tavik_LocalisedText::GetString(id) : Tavik_LocalisedText::GetString(id, pageId);
        if (text == nullptr || text[0] == 0) {
            missing << "(" << row.name << ", " << id;
            if (!table) {
                missing << " of text page " << pageId;
            }
            missing << ", " << language.name << ")\n";
        }
    }
    EXPECT_EQ(missing.str(), "") << "texts the page asks for that the language's file lacks";
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
    return std::string(kPages[std::get<0>(info.param)].name) + "_" + kLanguages[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryPage,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kPages)),
                                            ::testing::Range<size_t>(0, std::size(kLanguages))),
                         RowName);

// The confirm page's second text wraps inside the frame: a long one stays left of the frame's right edge.
TEST_F(PagesShown, TheConfirmPagesSecondTextStaysInsideTheFrame) {
    LoadLanguage(kLanguages[0]);
    ASSERT_TRUE(Paused() && ChoosePauseOption(KX_PauseMenu::kQuitString) && Settle(KX_MENUPAGE_CONFIRM));
    auto* const page = static_cast<KX_ConfirmMenu*>(Top());
    const std::u16string words = u"A question whose second text runs on and on, far past the width of the frame "
                                 u"around it, so that it has to wrap over several lines";
    page->m_pwszSecondText = nullptr;
    const Drawn without = Draw([page] { page->Render(); });
    for (const std::u16string& text : {words}) {
        page->m_pwszSecondText = text.c_str();
        const Drawn with = Draw([page] { page->Render(); });
        // The second text: the glyphs drawn only with it.
        Box second;
        for (const text_test::Quad& quad : with.quads) {
            const bool before = std::any_of(without.quads.begin(), without.quads.end(),
                                            [&quad](const text_test::Quad& other) { return SameQuad(quad, other); });
            if (IsGlyph(quad) && !before) {
                second.Add(quad);
            }
        }
        ASSERT_FALSE(second.Empty()) << Narrow(text.c_str());
        EXPECT_GE(second.left, page->GetFrame()->GetLeft() * kScreenWidth - kSlack) << Narrow(text.c_str());
        EXPECT_LE(second.right, page->GetFrame()->GetRight() * kScreenWidth + kSlack) << Narrow(text.c_str());
        EXPECT_LE(second.right, 0.78f * kScreenWidth + kSlack) << "the box ends at x 0.78";
    }
    page->m_pwszSecondText = nullptr;
}

}  // namespace KX_MenuPagesShown_test_scope
}  // namespace
