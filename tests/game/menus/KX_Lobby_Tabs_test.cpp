// The lobby's character and options tabs over real profiles and score records, and the multiplayer
// scores and game-over pages: what each stores, loads, clamps and applies, and when.
#include "game/menus/KX_Lobby_CharacterTab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/os.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font_System.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/menus/KX_Lobby_OptionsTab.h"
#include "game/menus/KX_Lobby_PlayersTab.h"
#include "game/menus/KX_MenuElement_PlayerList.h"
#include "game/menus/KX_MP_GameOverMenu.h"
#include "game/menus/KX_MP_ScoresMenu.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/menus/LobbyTestSupport.h"

namespace {
namespace KX_Lobby_Tabs_test_scope {

using lobby_test::LobbyPages;

// Accepts each message without reading it. Tests install it as the project's server handler where
// the code they run sends messages to the server.
bool AnyServerMessage(Tavik_Message* /*message*/) { return true; }

// Two local players stand ready: Ann, id 1000, uses profile slot 0 and Bo, id 1001, slot 1. The
// rules and the level are statics shared with other tests, so they are saved on the way in and put
// back on the way out.
class LobbyTabs : public LobbyPages {
protected:
    void SetUp() override {
        LobbyPages::SetUp();
        m_uSavedLevel = KX_Settings::s_uLevel;
        m_uSavedLives = KX_GameRules::s_uTotalLives;
        m_uSavedLivesUsed = KX_GameRules::s_uLivesUsed;
        m_ucSavedProgressive = KX_GameRules::s_uProgressiveTimeLimit;
        m_ucSavedStronghold = KX_GameRules::s_uStrongholdTimeLimit;
        m_eSavedFriendlyFire = KX_GameRules::s_eFriendlyFire;
        for (uint32_t slot = 0; slot < 2; ++slot) {
            KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(slot);
            ASSERT_NE(profile, nullptr);
            // The changed flag starts cleared, so a flag found set later was set by the tab under
            // test.
            profile->SetIsChanged(false);
        }
        mp_test::AddPlayer(1000, u"Ann", 0);
        mp_test::AddPlayer(1001, u"Bo", 0);
        Lobby().m_eState = KX_Lobby::LOBBY_STATE_IN_LOBBY;
    }
    // Values saved in SetUp are written back, while the mirror world, the fail reason and the time
    // taken go to fixed values. The base fixture is taken down last, as it was set up first.
    void TearDown() override {
        KX_Settings::s_uLevel = m_uSavedLevel;
        KX_GameRules::s_uTotalLives = m_uSavedLives;
        KX_GameRules::s_uLivesUsed = m_uSavedLivesUsed;
        KX_GameRules::s_uProgressiveTimeLimit = m_ucSavedProgressive;
        KX_GameRules::s_uStrongholdTimeLimit = m_ucSavedStronghold;
        KX_GameRules::s_bMPMirrorWorld = false;
        KX_GameRules::s_eFriendlyFire = m_eSavedFriendlyFire;
        KX_GameRules::s_eGameFailReason = 0;
        KX_GameStats::s_fTimeTaken = 0.0f;
        Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
        LobbyPages::TearDown();
    }
    // Dereferences without a check, so the slot must hold a profile. A test that sets a slot to
    // null must not ask for that slot again afterwards.
    static KX_PlayerProfile& Profile(uint32_t slot) { return *KX_Settings::GetPlayerProfile(slot); }
    // The cast is unchecked and relies on the page id belonging to this type.
    static KX_Lobby_CharacterTab* CharacterTab() {
        return static_cast<KX_Lobby_CharacterTab*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY_CHARACTER_TAB));
    }
    static KX_Lobby_OptionsTab* OptionsTab() {
        return static_cast<KX_Lobby_OptionsTab*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY_OPTIONS_TAB));
    }

    uint32_t m_uSavedLevel = 0;
    uint32_t m_uSavedLives = 0;
    uint32_t m_uSavedLivesUsed = 0;
    uint8_t m_ucSavedProgressive = 0;
    uint8_t m_ucSavedStronghold = 0;
    int32_t m_eSavedFriendlyFire = 0;
};

// ---- Character tab ------------------------------------------------------------------------------------------

TEST_F(LobbyTabs, SwitchingPlayersStoresTheShownChoiceThenLoadsTheNextPlayers) {
    // The two profiles differ in both values, so a choice shown for the wrong player cannot pass
    // by chance.
    Profile(0).m_eMPCharacter = 2;
    Profile(0).m_eMPUnderslungType = 1;
    Profile(1).m_eMPCharacter = 3;
    Profile(1).m_eMPUnderslungType = 0;
    OpenLobby(false);
    ShowTab(2);
    KX_Lobby_CharacterTab* tab = CharacterTab();
    EXPECT_EQ(tab->m_uCharacter, 2u);
    EXPECT_EQ(tab->m_uUnderslungType, 1u);
    tab->m_uCharacter = 1;  // the player edits
    // The edit and the switch reach the tab in the same update. It must first store 1 and 1 under
    // Ann, whose choice was on show, and then load Bo's 3 and 0; in the other order Ann's edit
    // would be lost.
    tab->m_uPlayer = 1;
    Frame();
    const KX_PlayerInfo* ann = KX_MP_Scoring::GetPlayerInfo(1000);
    EXPECT_EQ(ann->m_eCharacter, 1);
    EXPECT_EQ(ann->m_eUnderslungType, 1);
    EXPECT_EQ(Profile(0).m_eMPCharacter, 1);
    EXPECT_TRUE(Profile(0).GetIsChanged());
    EXPECT_EQ(tab->m_uCharacter, 3u) << "Bo's choice shown";
    EXPECT_EQ(tab->m_uUnderslungType, 0u);
    // Loading Bo's choice to show it is not an edit, so his profile must stay unmarked.
    EXPECT_FALSE(Profile(1).GetIsChanged());
}

TEST_F(LobbyTabs, ReturningAfterEditingTheSecondPlayerStoresNothingForHim) {
    Profile(1).m_eMPCharacter = 3;
    OpenLobby(false);
    ShowTab(2);
    CharacterTab()->m_uPlayer = 1;
    // This frame loads Bo's choice. An edit made before it would count as Ann's and then be
    // replaced by the load.
    Frame();
    CharacterTab()->m_uUnderslungType = 2;
    ShowTab(0);  // leaving stores Bo's edit
    // The tab stays activated for some frames while it goes out, and Bo's edit is stored on
    // leaving, so the checks wait for the deactivation.
    ASSERT_TRUE(FramesUntil([] { return !CharacterTab()->GetIsActivated(); }));
    EXPECT_EQ(KX_MP_Scoring::GetPlayerInfo(1001)->m_eUnderslungType, 2);
    EXPECT_EQ(Profile(1).m_eMPCharacter, 3);
    // Clearing the flag after the wanted store lets the last check see whether the reopening alone
    // writes to Bo's profile.
    Profile(1).SetIsChanged(false);
    ShowTab(2);
    Frames(2);
    // The tab comes back on player 0 although it was left on player 1. That change of player is no
    // switch by the user and must not store anything under Bo.
    EXPECT_EQ(CharacterTab()->m_uPlayer, 0u);
    EXPECT_EQ(Profile(1).m_eMPCharacter, 3) << "Ann's choice not written over Bo's";
    EXPECT_EQ(Profile(1).m_eMPUnderslungType, 2);
    EXPECT_FALSE(Profile(1).GetIsChanged());
}

TEST_F(LobbyTabs, ChoicesLoadFromTheProfileElseTheRecordElseTheDefaultsWithinTheirRows) {
    // Both outputs start at 9, a value outside the rows, so a load that leaves one unwritten is
    // caught.
    uint32_t character = 9;
    uint32_t underslung = 9;
    Profile(0).m_eMPCharacter = 77;
    Profile(0).m_eMPUnderslungType = -4;
    // The profile comes first, and its values are brought into the row from either side: 77
    // becomes 3, the last entry, and -4 becomes 0 rather than wrapping to a huge unsigned number.
    KX_Lobby_CharacterTab::LoadChoice(0, character, underslung);
    EXPECT_EQ(character, 3u);
    EXPECT_EQ(underslung, 0u);

    // Without a profile the score record decides. Its 2 is kept as it lies within the row, and its
    // 200 is cut to 3.
    KX_Settings::SetPlayerProfile(nullptr, 1);
    KX_MP_Scoring::GetPlayerInfo(1001)->m_eCharacter = 2;
    KX_MP_Scoring::GetPlayerInfo(1001)->m_eUnderslungType = 200;
    KX_Lobby_CharacterTab::LoadChoice(1, character, underslung);
    EXPECT_EQ(character, 2u);
    EXPECT_EQ(underslung, 3u);

    // Slot 3 has neither a profile nor an added player, so the defaults apply: character 0 and
    // underslung type 3.
    KX_Settings::SetPlayerProfile(nullptr, 3);
    KX_Lobby_CharacterTab::LoadChoice(3, character, underslung);
    EXPECT_EQ(character, 0u);
    EXPECT_EQ(underslung, 3u);
    // Storing for a player with neither does nothing, and an unchanged choice leaves the flag alone.
    KX_Lobby_CharacterTab::StoreChoice(3, 1, 1);
    Profile(0).m_eMPCharacter = 1;
    Profile(0).m_eMPUnderslungType = 1;
    KX_Lobby_CharacterTab::StoreChoice(0, 1, 1);
    EXPECT_FALSE(Profile(0).GetIsChanged());
}

TEST_F(LobbyTabs, NothingIsStoredInLobbyStates0And8) {
    OpenLobby(false);
    ShowTab(2);
    for (uint32_t state : {0u, 8u}) {
        SCOPED_TRACE(state);
        Lobby().m_eState = state;
        CharacterTab()->m_uCharacter = 3;
        // The player is flipped on each pass because a switch is what makes the tab store its
        // choice in other states.
        CharacterTab()->m_uPlayer = CharacterTab()->m_uPlayer == 0 ? 1 : 0;
        // Calling the tab's own update keeps the lobby page out of it, which has a reaction of its
        // own to state 8.
        CharacterTab()->Update();
        EXPECT_NE(KX_MP_Scoring::GetPlayerInfo(1000)->m_eCharacter, 3);
        EXPECT_NE(KX_MP_Scoring::GetPlayerInfo(1001)->m_eCharacter, 3);
        EXPECT_FALSE(Profile(0).GetIsChanged());
        EXPECT_FALSE(Profile(1).GetIsChanged());
    }
}

// ---- Options tab -----------------------------------------------------------------------------------------------

TEST_F(LobbyTabs, OptionsAreCorrectedShownAndAppliedEveryUpdate) {
    // Both values lie beyond their rows and must be in the profile before the tab opens: 255 lives
    // are shown as 16 and step 200 as step 3.
    Profile(0).m_uMPTotalLives = 255;
    Profile(0).m_ucProgressiveTimeLimit = 200;
    KX_Settings::s_uLevel = 0;
    OpenLobby(false);
    ShowTab(3);
    KX_Lobby_OptionsTab* tab = OptionsTab();
    EXPECT_EQ(tab->m_uLives, 16u) << "a profile's lives beyond the row";
    EXPECT_EQ(tab->m_uTimeLimitStep, 3u) << "a profile's step beyond the row";
    // The map type follows from the chosen map, so its row shows a value but takes no selection.
    EXPECT_EQ(tab->m_axOptions[KX_Lobby_OptionsTab::ROW_MAP_TYPE].IsSelectable(), false);
    EXPECT_NE(tab->m_axOptions[KX_Lobby_OptionsTab::ROW_LIVES].m_uFlags & KX_MENUOPTION_FLAG_SLIDER, 0u);

    // One frame has to correct, show and apply the edits. The 0 lives are raised to 4, and the
    // text, the total and the client's remaining lives must agree on that 4, not on the 0.
    tab->m_uLives = 0;
    tab->m_uMirrorWorld = 1;
    tab->m_uFriendlyFire = 1;
    Frame();
    EXPECT_EQ(tab->m_uLives, 4u);
    EXPECT_EQ(std::u16string(tab->m_aawcTexts[KX_Lobby_OptionsTab::ROW_LIVES]), u"4");
    // The option is an index, not a percentage: 1 is shown as 50% and reaches the rules as 1.
    EXPECT_EQ(std::u16string(tab->m_aawcTexts[KX_Lobby_OptionsTab::ROW_FRIENDLY_FIRE]), u"50%");
    EXPECT_EQ(KX_GameRules::s_uTotalLives, 4u);
    EXPECT_EQ(KX_GameRules::s_uLivesRemaining_Client, 4u);
    EXPECT_TRUE(KX_GameRules::s_bMPMirrorWorld);
    EXPECT_EQ(KX_GameRules::s_eFriendlyFire, 1);
    EXPECT_EQ(KX_Settings::s_uMaxNetPlayers, 2u);

    // A stronghold map takes its own limit, and never none.
    KX_GameRules::s_uStrongholdTimeLimit = 0;
    // Map 3 changes the map type, so the step is taken anew from the stronghold limit. That limit
    // is 0, which is raised to 1 and written back to the rules.
    tab->m_uMap = 3;
    Frame();
    EXPECT_EQ(KX_Settings::s_uLevel, 3u);
    EXPECT_EQ(tab->m_uTimeLimitStep, 1u);
    EXPECT_EQ(std::u16string(tab->m_aawcTexts[KX_Lobby_OptionsTab::ROW_TIME_LIMIT]), u"5 min");
    EXPECT_EQ(KX_GameRules::s_uStrongholdTimeLimit, 1u);
    // The progressive limit is altered behind the tab's back. Going back to a progressive map must
    // pick up this 2 instead of carrying over the stronghold's step 1.
    KX_GameRules::s_uProgressiveTimeLimit = 2;
    tab->m_uMap = 1;
    Frame();
    EXPECT_EQ(tab->m_uTimeLimitStep, 2u) << "the type change takes the rules' limit";

    ShowTab(0);
    ASSERT_TRUE(FramesUntil([] { return !OptionsTab()->GetIsActivated(); }));
    EXPECT_EQ(Profile(0).m_uMPTotalLives, 4u) << "leaving saves the rules";
    EXPECT_EQ(Profile(0).m_ucProgressiveTimeLimit, 2u);
    EXPECT_TRUE(Profile(0).GetIsChanged());
}

// The rules come from the profile when it is chosen; the tab must start from them, at its first opening
// and at every later one (a status from another console may have changed them in between).
TEST_F(LobbyTabs, OpeningAndLeavingTheOptionsTabChangesNoSetting) {
    struct Visit {
        const char* name;
        int32_t friendlyFire;
        bool mirrorWorld;
    };
    // Neighbouring visits differ in both settings, so a tab that kept its values from the visit
    // before would write them over the new rules and fail at the next row.
    const Visit visits[] = {
        {"OnAndMirrored", 2, true}, {"HalfAndPlain", 1, false}, {"OffAndMirrored", 0, true}, {"OnAndPlain", 2, false}};
    // Eight lives and step 2 already lie within their rows. Values needing correction would
    // rightly mark the profile as changed and spoil the last check.
    Profile(0).m_uMPTotalLives = 8;
    Profile(0).m_ucProgressiveTimeLimit = 2;
    KX_Settings::s_uLevel = 0;
    OpenLobby(false);
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.name);
        Profile(0).m_eMPFriendlyFire = visit.friendlyFire;
        KX_GameRules::LoadFromProfile(&Profile(0));
        // Mirror world is set after the profile is loaded into the rules, and the changed flag is
        // cleared last, so that neither preparation disturbs the visit.
        KX_GameRules::s_bMPMirrorWorld = visit.mirrorWorld;
        Profile(0).SetIsChanged(false);
        ShowTab(3);
        Frames(2);
        EXPECT_EQ(KX_GameRules::s_eFriendlyFire, visit.friendlyFire) << "while the tab is shown";
        EXPECT_EQ(KX_GameRules::s_bMPMirrorWorld, visit.mirrorWorld);
        ShowTab(0);
        ASSERT_TRUE(FramesUntil([] { return !OptionsTab()->GetIsActivated(); }));
        EXPECT_EQ(KX_GameRules::s_eFriendlyFire, visit.friendlyFire);
        EXPECT_EQ(KX_GameRules::s_bMPMirrorWorld, visit.mirrorWorld);
        EXPECT_EQ(Profile(0).m_eMPFriendlyFire, visit.friendlyFire);
        EXPECT_FALSE(Profile(0).GetIsChanged()) << "the profile was written by only looking";
    }
}

TEST_F(LobbyTabs, AFriendlyFireBeyondItsRowOpensAtTheRowsEnd) {
    // A lobby status carries friendly fire as a byte of any value.
    KX_GameRules::s_eFriendlyFire = 200;
    OpenLobby(false);
    ShowTab(3);
    // The correction shows in both places: the row stands at 2, its last entry, and the rules no
    // longer hold 200 once the tab has applied its value.
    EXPECT_EQ(OptionsTab()->m_uFriendlyFire, 2u);
    EXPECT_EQ(KX_GameRules::s_eFriendlyFire, 2);
}

TEST_F(LobbyTabs, TheMapTypeRowCanNeverBeSelectedAndThePlayersRowIsFixedInAGameFlow) {
    // The flow state is set before the tab opens, so it is in force when the rows get their click
    // actions. The map row is checked as well, to show that the nulls are not common to the whole
    // tab.
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_CONNECTED;
    OpenLobby(false);
    ShowTab(3);
    KX_Lobby_OptionsTab* tab = OptionsTab();
    EXPECT_EQ(tab->m_apxRows[KX_Lobby_OptionsTab::ROW_MAP_TYPE]->GetClickAction(), nullptr);
    EXPECT_EQ(tab->m_apxRows[KX_Lobby_OptionsTab::ROW_PLAYERS]->GetClickAction(), nullptr);
    EXPECT_NE(tab->m_apxRows[KX_Lobby_OptionsTab::ROW_MAP]->GetClickAction(), nullptr);
    // Moving down from the map row skips the type row.
    tab->SetSelectedItem(tab->m_apxRows[0], 0);
    // A positive y moves the focus down. The stick is centred after one frame so that the move
    // does not repeat.
    m_xDevice.m_xVector = {0.0f, 1.0f};
    Frame();
    m_xDevice.m_xVector = {};
    EXPECT_NE(tab->m_apxSelectedElement[0], tab->m_apxRows[KX_Lobby_OptionsTab::ROW_MAP_TYPE]);
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_IDLE;
}

// ---- The focus when a tab opens -------------------------------------------------------------------------------

// The tabs over a started sound system with the selection sound loaded: a focus given with its sound
// would be heard.
class LobbyTabFocus : public LobbyTabs {
protected:
    // The recorder is on before the sound system starts, and the second clear drops whatever
    // starting up and loading the sample recorded.
    void SetUp() override {
        LobbyTabs::SetUp();
        Tavik_FileAccess::Initialise();
        sound_test::Recorder::Clear();
        sound_test::Recorder::Enable(true);
        Tavik_Sound_System::Initialise();
        ASSERT_TRUE(sound_test::LoadSample(KX_Menus::kSoundMove, "move.wav"));
        sound_test::Recorder::Clear();
    }
    // The pages go first, while the sound system they play through is still up. Sound and file
    // access then stop in the reverse of their starting order.
    void TearDown() override {
        LobbyTabs::TearDown();
        Tavik_Sound_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        sound_test::Recorder::Enable(false);
        sound_test::Recorder::Clear();
    }
};

// The expected element is given as a function because the table is built before any fixture has
// run, when there is no page to take a pointer from.
struct FocusCase {
    const char* name;
    uint32_t tab;
    uint32_t localPlayers;
    Tavik_MenuElement* (*expected)();
};

// GoogleTest finds this by argument lookup and prints the row's name in failures; without it the
// struct would be shown as raw bytes.
void PrintTo(const FocusCase& row, std::ostream* out) { *out << row.name; }

Tavik_MenuElement* CharacterRow(uint32_t row) {
    auto* tab = static_cast<KX_Lobby_CharacterTab*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY_CHARACTER_TAB));
    return tab->m_apxRows[row];
}

class LobbyTabOpens : public LobbyTabFocus, public testing::WithParamInterface<FocusCase> {};

TEST_P(LobbyTabOpens, WithARowFocusedSilently) {
    const FocusCase& row = GetParam();
    // The player count is set before the lobby opens, since it decides which row of the character
    // tab takes the focus.
    KX_Settings::SetNumberOfLocalPlayers(row.localPlayers);
    OpenLobby(false);
    // Opening the lobby is not under test, so its sounds are forgotten and the count covers the
    // tab alone.
    sound_test::Recorder::Clear();
    ShowTab(row.tab);
    // Layer 0 is the topmost, which is the tab itself rather than the lobby page that carries it.
    auto* tab = static_cast<KX_StdMenuBase*>(Tavik_MenuSystem::GetLayer(0));
    Tavik_MenuElement* const expected = row.expected();
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(tab->m_apxSelectedElement[0], expected);
    EXPECT_EQ(sound_test::Recorder::CountOf(sound_test::Call::PLAY_SOUND), 0u) << "the focus came with its sound";
    EXPECT_TRUE(KX_Menus::s_bMenuSoundsEnabled) << "the menu sounds are on again";
    // The selection sound is there to be heard once the tab is open.
    KX_Menus::PlayMenuSound(KX_Menus::kSoundMove, KX_Menus::s_fMenuSoundVolume, 1.0f);
    EXPECT_EQ(sound_test::Recorder::CountOf(sound_test::Call::PLAY_SOUND), 1u);
}

// The character tab appears twice because the number of local players decides its row: with one
// player there is nobody to switch to, so the focus goes to the character row. The lambdas capture
// nothing, as they must convert to plain function pointers.
INSTANTIATE_TEST_SUITE_P(
    Table, LobbyTabOpens,
    testing::Values(
        FocusCase{"PlayersTabFocusesItsList", 1, 2,
                  [] {
                      auto* tab = static_cast<KX_Lobby_PlayersTab*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY_PLAYERS_TAB));
                      return static_cast<Tavik_MenuElement*>(tab->m_pxPlayerList);
                  }},
        FocusCase{"CharacterTabWithTwoPlayersFocusesThePlayerRow", 2, 2,
                  [] { return CharacterRow(KX_Lobby_CharacterTab::ROW_PLAYER); }},
        FocusCase{"CharacterTabWithOnePlayerFocusesTheCharacterRow", 2, 1,
                  [] { return CharacterRow(KX_Lobby_CharacterTab::ROW_CHARACTER); }},
        FocusCase{"OptionsTabFocusesTheMapRow", 3, 2,
                  [] {
                      auto* tab = static_cast<KX_Lobby_OptionsTab*>(KX_Menus::GetPage(KX_MENUPAGE_LOBBY_OPTIONS_TAB));
                      return static_cast<Tavik_MenuElement*>(tab->m_apxRows[KX_Lobby_OptionsTab::ROW_MAP]);
                  }}),
    [](const testing::TestParamInfo<FocusCase>& info) { return info.param.name; });

// ---- Scores and game over ------------------------------------------------------------------------------------

TEST_F(LobbyTabs, ScoresOfferOnlyAnotherConsolesPlayerAndRemoveHimOnYes) {
    auto* scores = static_cast<KX_MP_ScoresMenu*>(KX_Menus::GetPage(KX_MENUPAGE_MP_SCORES));
    ASSERT_NE(scores, nullptr);
    mp_test::AddPlayer(2000, u"Cy", 0);
    KX_Game_Core::s_eLevelStatus = 0;
    scores->DoItemAction(1001);
    EXPECT_FALSE(KX_WarningMenu::s_bActive) << "a local player is never offered";
    scores->DoItemAction(2000);
    EXPECT_EQ(KX_WarningMenu::s_eDialogType, KX_DIALOG_YES_NO);
    // The dialog carries the player's id as its own, which is how DialogReturn learns whom the
    // answer concerns.
    EXPECT_EQ(KX_WarningMenu::s_uDialogID, 2000u);
    EXPECT_EQ(KX_WarningMenu::s_wszMessage, String(323));
    // The dialog's traces are wiped here. Otherwise the id 2000 left by the first offer would be
    // taken for a new one after the level has ended.
    KX_WarningMenu::s_bActive = false;
    KX_WarningMenu::s_uDialogID = 0;
    KX_Game_Core::s_eLevelStatus = 1;
    scores->DoItemAction(2000);
    EXPECT_EQ(KX_WarningMenu::s_uDialogID, 0u) << "not once the level has ended";
    // Yes removes the player; no, or a player who has already gone, removes nobody.
    static std::vector<std::string> reports;
    reports.clear();
    console::os::SetReportSink([](const char* line) { reports.emplace_back(line); });
    // The answer counts as handled even when nothing is done: 2500 matches no player, and 0 is the
    // answer no.
    EXPECT_TRUE(scores->DialogReturn(2500, 1));
    EXPECT_TRUE(scores->DialogReturn(2000, 0));
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(scores->DialogReturn(2000, 1));
    console::os::SetReportSink(nullptr);
    EXPECT_EQ(reports, std::vector<std::string>{"Kicking player 2000\n"});
    KX_Game_Core::s_eLevelStatus = 0;
}

TEST_F(LobbyTabs, GameOverRunsItsStatesOnTimeAndStopsTheGameOnce) {
    struct Case {
        const char* name;
        int32_t levelStatus;
        std::vector<float> stateTimes;  // when states 1, 2, 3, 4 begin (-1: never)
        float lobbyTime;
    };
    // A win passes through all four states, while a loss goes from state 1 directly to state 4. In
    // both the round ends two seconds after state 4 begins: 6 to 8 and 2 to 4.
    const Case cases[] = {
        {"won", 1, {0.0f, 2.0f, 5.0f, 6.0f}, 8.0f},
        {"lost", -1, {0.0f, -1.0f, -1.0f, 2.0f}, 4.0f},
    };
    Tavik_Network::s_pfnProject_ServerMessageHandler = &AnyServerMessage;
    // A win's bonus counts the lives left: three, none used (the fixture puts the rules back).
    KX_GameRules::s_uTotalLives = 3;
    KX_GameRules::s_uLivesUsed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KX_Game_Core::s_eLevelStatus = c.levelStatus;
        // The bonus is cleared for each case, or the points of the win would still be there when
        // the loss is checked for none.
        KX_MP_Scoring::GetPlayerInfo(1000)->m_uBonusPoints = 0;
        Lobby().m_eState = KX_Lobby::LOBBY_STATE_STARTED;
        KX_Menus::LoadPage(KX_MENUPAGE_MP_GAME_OVER);
        auto* page = static_cast<KX_MP_GameOverMenu*>(KX_Menus::GetPage(KX_MENUPAGE_MP_GAME_OVER));
        // The page's clock stands until it is in.
        ASSERT_TRUE(FramesUntil([page] { return page->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        EXPECT_EQ(page->m_eState, 0);
        EXPECT_TRUE(KX_Menus::s_bNoUnpauseOrObjectives);
        std::vector<float> seen(4, -1.0f);
        float lobbyAt = -1.0f;
        float elapsed = 0.0f;
        // The cap of 60 frames ends the loop when the page never reports the round as over;
        // lobbyAt then stays at -1 and the check on it fails.
        for (int i = 0; i < 60 && lobbyAt < 0.0f; ++i) {
            Frame();
            // States 1 to 4 fill entries 0 to 3, and just the first frame of each state counts.
            // State 0 has no entry.
            if (page->m_eState >= 1 && page->m_eState <= 4 && seen[page->m_eState - 1] < 0.0f) {
                seen[page->m_eState - 1] = elapsed;
            }
            if (Lobby().GetState() == KX_Lobby::LOBBY_STATE_ROUND_OVER) {
                lobbyAt = elapsed;
            }
            // The clock advances after the checks, so the first frame is read as 0.0, which is why
            // state 1 is expected at exactly 0.0.
            elapsed += menus_test::kFrameTime;
        }
        // The times are compared exactly, so the test's frame time has to add up to whole seconds
        // without rounding.
        EXPECT_EQ(seen, c.stateTimes);
        EXPECT_FLOAT_EQ(lobbyAt, c.lobbyTime);
        EXPECT_EQ(KX_MP_Scoring::GetPlayerInfo(1000)->m_uBonusPoints > 0, c.levelStatus == 1) << "bonus on a win";
        // The bonus is kept and the lobby put back to started. A second stop would show itself by
        // moving the lobby on to round over or by adding to the bonus.
        const uint32_t bonus = KX_MP_Scoring::GetPlayerInfo(1000)->m_uBonusPoints;
        // Fading out, the page is still updated: the game is not stopped again.
        Lobby().m_eState = KX_Lobby::LOBBY_STATE_STARTED;
        Frames(6);
        EXPECT_EQ(Lobby().GetState(), KX_Lobby::LOBBY_STATE_STARTED);
        EXPECT_EQ(KX_MP_Scoring::GetPlayerInfo(1000)->m_uBonusPoints, bonus);
        menu_test::CloseEverything();
        Frames(2);
    }
    KX_Game_Core::s_eLevelStatus = 0;
}

TEST_F(LobbyTabs, GameOverTextsByStateAndReason) {
    KX_Game_Core::s_eLevelStatus = -1;
    // Indexed by the fail reason. Reasons 0 and 5 lie on either side of the known ones and give
    // -1, no reason line; note that 1 and 2 map to 956 and 955, not in rising order.
    const int32_t expected[] = {-1, 956, 955, 957, 958, -1};
    for (int32_t reason = 0; reason <= 5; ++reason) {
        SCOPED_TRACE(reason);
        KX_GameRules::s_eGameFailReason = reason;
        const KX_MP_GameOverMenu::Lines lines = KX_MP_GameOverMenu::GetLines(KX_MP_GameOverMenu::STATE_RESULT);
        EXPECT_EQ(lines.m_iHeadline, 636);
        EXPECT_EQ(lines.m_iReason, expected[reason]);
    }
    KX_Game_Core::s_eLevelStatus = 1;
    EXPECT_EQ(KX_MP_GameOverMenu::GetLines(KX_MP_GameOverMenu::STATE_RESULT).m_iHeadline, 635);

    // The time line needs a whole second left on the clock.
    KX_Settings::s_uLevel = 0;
    KX_GameRules::s_uProgressiveTimeLimit = 1;
    KX_GameRules::s_uTotalLives = 5;
    KX_GameRules::s_uLivesUsed = 2;
    Tavik_Network::s_pfnProject_ServerMessageHandler = &AnyServerMessage;
    // Step 1 is five minutes, so 300 - 299.5 leaves half a second and no time line. At 279 there
    // are 21 seconds left, worth 210. The lives line counts 5 - 2 = 3.
    KX_GameStats::s_fTimeTaken = 299.5f;
    KX_MP_GameOverMenu::Lines lines = KX_MP_GameOverMenu::GetLines(KX_MP_GameOverMenu::STATE_BONUS);
    EXPECT_EQ(lines.m_iHeadline, 637);
    EXPECT_EQ(std::u16string(lines.m_awcLives), u"Lives 3x100 = 300");
    EXPECT_EQ(std::u16string(lines.m_awcTime), u"");
    KX_GameStats::s_fTimeTaken = 279.0f;
    lines = KX_MP_GameOverMenu::GetLines(KX_MP_GameOverMenu::STATE_BONUS);
    EXPECT_EQ(std::u16string(lines.m_awcTime), u"Time 21x10 = 210");
    // A clock past any integer still gives a line whose bonus an int holds.
    KX_GameStats::s_fTimeTaken = -1.0e30f;
    lines = KX_MP_GameOverMenu::GetLines(KX_MP_GameOverMenu::STATE_BONUS);
    EXPECT_EQ(std::u16string(lines.m_awcTime), u"Time 214748364x10 = 2147483640");
    KX_GameStats::s_fTimeTaken = 0.0f;
    KX_GameRules::s_uLivesUsed = 0;
    // The fixture's own TearDown does not reset the level status, so the test does.
    KX_Game_Core::s_eLevelStatus = 0;
}

// ---- Texts kept in their boxes ------------------------------------------------------------------------------

TEST_F(LobbyTabs, SummariesAndResultsAreCutAtTheirBoxes) {
    // The small test font on a 640 x 480 screen: an 80-letter text is 800 pixels wide, wider than any box.
    const text_test::ScopedTestFont font;
    ASSERT_TRUE(font.IsStored());
    // A destructor resets the level status on each way out, including the early return of a failed
    // ASSERT.
    struct RestoreLevelStatus {
        ~RestoreLevelStatus() { KX_Game_Core::s_eLevelStatus = 0; }
    } const restoreLevelStatus;
    // Static, because the text table is given a bare pointer to it below, which must not dangle
    // once the test has returned.
    static const char16_t kLong[] = u"ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ";
    KX_Settings::s_uLevel = 0;
    ASSERT_TRUE(Tavik_LocalisedText::AddString(618, kLong));                                // the map's label
    ASSERT_TRUE(Tavik_LocalisedText::AddString(619, kLong));                                // the first map's name
    ASSERT_TRUE(Tavik_LocalisedText::AddString(KX_GameRules::GetCharacterName(0), kLong));  // a character's name
    Tavik_LocalisedText::g_pwszLocalisedText[635] = kLong;                                // the won round's headline
    // Both players take character 0, whose name has just been replaced by the long text, so the
    // details of either one overflow the box.
    KX_MP_Scoring::GetPlayerInfo(1000)->m_eCharacter = 0;
    KX_MP_Scoring::GetPlayerInfo(1001)->m_eCharacter = 0;

    struct Case {
        const char* name;
        float left, right;  // the box's edges, screen fractions
    };
    // Edges are given as fractions of the 640 pixel width, with half a pixel of tolerance: 0.13 to
    // 0.87 is 83.2 to 556.8, so glyphs may lie between 82.7 and 557.3.
    auto check = [](const Case& c, const std::vector<text_test::Quad>& drawn) {
        SCOPED_TRACE(c.name);
        uint32_t glyphs = 0;
        bool longTextDrawn = false;
        for (const text_test::Quad& quad : drawn) {
            // Quads with other textures are not text in the test font and may well lie outside the
            // box.
            if (quad.m_iTexture != text_test::kDenseTexture && quad.m_iTexture != text_test::kSparseTexture) {
                continue;
            }
            ++glyphs;
            EXPECT_GE(quad.m_fLeft, c.left * 640.0f - 0.5f);
            EXPECT_LE(quad.m_fRight, c.right * 640.0f + 0.5f);
            // The long text reaches an edge of the box: it is cut there, not moved inside.
            longTextDrawn = longTextDrawn || quad.m_fLeft <= c.left * 640.0f + 10.0f ||
                            quad.m_fRight >= c.right * 640.0f - 10.0f;
        }
        // With no glyph drawn the bounds above would hold trivially.
        EXPECT_GT(glyphs, 0u);
        EXPECT_TRUE(longTextDrawn);
    };

    OpenLobby(false);
    {
        // Each recorder lives in its own block, so the quads of one page's render are not mixed
        // with those of the next.
        text_test::QuadRecorder drawn;
        KX_Menus::GetPage(KX_MENUPAGE_LOBBY_MAIN_TAB)->Render();
        check({"main tab summary", 0.13f, 0.87f}, drawn.m_axQuads);
    }
    ShowTab(1);
    {
        text_test::QuadRecorder drawn;
        KX_Menus::GetPage(KX_MENUPAGE_LOBBY_PLAYERS_TAB)->Render();
        check({"players tab details", 0.13f, 0.87f}, drawn.m_axQuads);
    }
    menu_test::CloseEverything();
    Frames(2);

    // A won level selects headline 635, the one replaced by the long text; it has to be set before
    // the page reaches its result state.
    KX_Game_Core::s_eLevelStatus = 1;
    KX_Menus::LoadPage(KX_MENUPAGE_MP_GAME_OVER);
    auto* page = static_cast<KX_MP_GameOverMenu*>(KX_Menus::GetPage(KX_MENUPAGE_MP_GAME_OVER));
    ASSERT_TRUE(FramesUntil([page] { return page->m_eState == KX_MP_GameOverMenu::STATE_RESULT; }));
    {
        text_test::QuadRecorder drawn;
        page->Render();
        // Only the headline's glyphs: the list above it keeps to its own rectangle.
        std::vector<text_test::Quad> headline;
        for (const text_test::Quad& quad : drawn.m_axQuads) {
            // Glyphs are kept if they start in the lower half of the 480 pixel screen, at 240 or
            // below. The box checked for them runs from 192 to 448 pixels across.
            if (quad.m_fTop >= 0.5f * 480.0f) {
                headline.push_back(quad);
            }
        }
        check({"game-over result", 0.3f, 0.7f}, headline);
    }
}

}  // namespace KX_Lobby_Tabs_test_scope
}  // namespace
