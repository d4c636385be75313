// The settings pages on the front-end driver: the audio, video and controls pages read the profile's
// values as slider steps and flags, show them as texts, write them back on accept (marking the profile
// changed only when a value differs) and put them back on reject; the confirm page answers for the page
// below it; the options page hands the controls page its player.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/boot.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/menus/KX_AudioMenu.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_DebugMenuPage.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_OptionsMenu.h"
#include "game/menus/KX_PlayerSettingsMenu.h"
#include "game/menus/KX_VideoSettingsMenu.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tests/game/menus/StdMenuTestSupport.h"

namespace {
namespace KX_SettingsMenus_test_scope {

using menus_test::MenusTest;
using SS = Tavik_Sound_System;

// Copies a text so that comparisons go by content and not by address. Null becomes the empty
// string, so a null text and an empty one compare as equal here.
std::u16string Text(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// Looks a page up by its number and checks its real type. The result is null both when no such
// page is registered and when the registered page is of another class, so callers test it before
// use, or first assert that the page exists.
template <typename Page>
Page* GetPage(KX_MenuPageID id) {
    return dynamic_cast<Page*>(KX_Menus::GetPage(id));
}

// Gives each settings test the front-end pages and a fresh profile for player 0. The helpers drive
// pages through menu actions and frames, so a page reads the profile in its own activation and a
// test must set profile values before it opens the page.
class SettingsMenusTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        // A static that outlives a test; the options test leaves other numbers in it, so it goes
        // back to player 0 before a page can read it.
        KX_PlayerSettingsMenu::s_uCurrentPlayerNumber = 0;
        ASSERT_TRUE(KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd));
        m_pxProfile = new KX_PlayerProfile(0, false);
        KX_Settings::SetPlayerProfile(m_pxProfile, 0);
        // Cleared last, once the profile is in place, so that a set flag found later comes from
        // what the test did and not from the setup.
        m_pxProfile->SetIsChanged(false);
    }

    // Pushes the page and runs frames until it is active; its activation has read the profile.
    template <typename Page>
    Page* Open(KX_MenuPageID id) {
        // The gtest ASSERT macros return without a value and so cannot be used in a function that
        // returns a pointer. A missing page is therefore reported with EXPECT and handed back as
        // null, which callers assert on.
        Page* page = GetPage<Page>(id);
        EXPECT_NE(page, nullptr) << "page " << id << " is not made by the front-end group";
        if (page == nullptr) {
            return nullptr;
        }
        RunAction(TAVIK_MENUACTION_PUSH, nullptr, 0, page);
        // A page that never becomes active fails the test here but is still returned, so the
        // caller's own checks run as well.
        EXPECT_TRUE(FramesUntil([page] { return page->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        return page;
    }

    // Closes every layer and lets the menu system carry the closing out.
    static void CloseAll() {
        // The action is followed by one frame. Tests that push the same page twice call this in
        // between, so that the second push activates the page anew.
        RunAction(TAVIK_MENUACTION_CLOSE_ALL_NOW);
        Frame();
    }

    // The profile handed to the settings for player 0. The fixture never deletes it, and tests
    // that take the profile out of the settings set this pointer to null as well, so that nothing
    // reaches the profile through it afterwards.
    KX_PlayerProfile* m_pxProfile = nullptr;
};

// ---- From the profile to the page ------------------------------------------------------------------------

struct ConversionCase {
    // Also serves as the test's name suffix, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    KX_MenuPageID page;
    // Writes the value under test into the profile; it has to run before the page is pushed,
    // because activation is what reads it.
    void (*store)(KX_PlayerProfile& profile);
    // The table is built before any fixture has made the pages, so rows hold functions that look
    // the page up when called, and not pointers to its members.
    uint32_t (*step)();
    uint32_t expectedStep;
    const char16_t* (*text)();  // null: the row checks no text
    // Ignored when the row has no text function.
    const char16_t* expectedText;
};

// Found by gtest through the type's namespace; a failing row is then printed by name and not as a
// dump of its bytes.
void PrintTo(const ConversionCase& row, std::ostream* out) { *out << row.name; }

// The result is not checked by the rows that use it, so the test asserts that the page exists
// before it calls them.
KX_AudioMenu* Audio() { return GetPage<KX_AudioMenu>(KX_MENUPAGE_AUDIO); }
KX_VideoSettingsMenu* Video() { return GetPage<KX_VideoSettingsMenu>(KX_MENUPAGE_VIDEO_SETTINGS); }

const ConversionCase kConversions[] = {
    {"EffectsVolume055", KX_MENUPAGE_AUDIO, [](KX_PlayerProfile& p) { p.m_fSoundGroup0Volume = 0.55f; },
     [] { return Audio()->m_uSoundGroup0Step; }, 11, []() -> const char16_t* { return Audio()->m_awszVolumeText[0]; },
     u"55%"},
    {"MusicVolumeFull", KX_MENUPAGE_AUDIO, [](KX_PlayerProfile& p) { p.m_fSoundGroup1Volume = 1.0f; },
     [] { return Audio()->m_uSoundGroup1Step; }, 20, []() -> const char16_t* { return Audio()->m_awszVolumeText[1]; },
     u"100%"},
    {"VolumeAboveOneStopsAtTheTop", KX_MENUPAGE_AUDIO, [](KX_PlayerProfile& p) { p.m_fSoundGroup0Volume = 7.5f; },
     [] { return Audio()->m_uSoundGroup0Step; }, 20, []() -> const char16_t* { return Audio()->m_awszVolumeText[0]; },
     u"100%"},
    {"NegativeVolumeStopsAtZero", KX_MENUPAGE_AUDIO, [](KX_PlayerProfile& p) { p.m_fSoundGroup1Volume = -0.4f; },
     [] { return Audio()->m_uSoundGroup1Step; }, 0, []() -> const char16_t* { return Audio()->m_awszVolumeText[1]; },
     u"0%"},
    {"VolumeNotANumber", KX_MENUPAGE_AUDIO,
     [](KX_PlayerProfile& p) { p.m_fSoundGroup0Volume = std::numeric_limits<float>::quiet_NaN(); },
     [] { return Audio()->m_uSoundGroup0Step; }, 0, nullptr, nullptr},
    {"ChatterLevelTwoIsOn", KX_MENUPAGE_AUDIO, [](KX_PlayerProfile& p) { p.m_iChipChatterLevel = 2; },
     [] { return Audio()->m_uChatter; }, 1, nullptr, nullptr},
    {"VideoLevelLowest", KX_MENUPAGE_VIDEO_SETTINGS, [](KX_PlayerProfile& p) { p.m_fHUDBrightness = 0.3f; },
     [] { return Video()->m_uLevel; }, 0, []() -> const char16_t* { return Video()->m_wszLevelText; }, u"30%"},
    {"VideoLevelHighest", KX_MENUPAGE_VIDEO_SETTINGS, [](KX_PlayerProfile& p) { p.m_fHUDBrightness = 1.0f; },
     [] { return Video()->m_uLevel; }, 7, []() -> const char16_t* { return Video()->m_wszLevelText; }, u"100%"},
    {"VideoLevelBelowRangeStopsAtZero", KX_MENUPAGE_VIDEO_SETTINGS,
     [](KX_PlayerProfile& p) { p.m_fHUDBrightness = 0.1f; }, [] { return Video()->m_uLevel; }, 0,
     []() -> const char16_t* { return Video()->m_wszLevelText; }, u"30%"},
    {"SplitLayoutTwoIsSet", KX_MENUPAGE_VIDEO_SETTINGS, [](KX_PlayerProfile& p) { p.m_ucSplitScreenLayout = 2; },
     [] { return Video()->m_uSplit; }, 1, nullptr, nullptr},
    {"HintsSettingOne", KX_MENUPAGE_VIDEO_SETTINGS, [](KX_PlayerProfile& p) { p.m_iHintsShown = 1; },
     [] { return Video()->m_uHints; }, 1, nullptr, nullptr},
    {"SensitivityOne", KX_MENUPAGE_PLAYER_SETTINGS, [](KX_PlayerProfile& p) { p.m_fHorizontalSensitivity = 1.0f; },
     [] { return KX_PlayerSettingsMenu::s_uHorizSensitivity; }, 15,
     []() -> const char16_t* { return g_wszSensitivityString[0]; }, u"100%"},
    {"SensitivityLowest", KX_MENUPAGE_PLAYER_SETTINGS, [](KX_PlayerProfile& p) { p.m_fVerticalSensitivity = 0.25f; },
     [] { return KX_PlayerSettingsMenu::s_uVertSensitivity; }, 0,
     []() -> const char16_t* { return g_wszSensitivityString[1]; }, u"25%"},
    // Below the first step: a negative step must not wrap round to 4294967293.
    {"SensitivityBelowRangeStopsAtZero", KX_MENUPAGE_PLAYER_SETTINGS,
     [](KX_PlayerProfile& p) { p.m_fHorizontalSensitivity = 0.1f; },
     [] { return KX_PlayerSettingsMenu::s_uHorizSensitivity; }, 0,
     []() -> const char16_t* { return g_wszSensitivityString[0]; }, u"25%"},
    {"SensitivityAboveRangeStopsAtTheTop", KX_MENUPAGE_PLAYER_SETTINGS,
     [](KX_PlayerProfile& p) { p.m_fVerticalSensitivity = 9.0f; },
     [] { return KX_PlayerSettingsMenu::s_uVertSensitivity; }, 55,
     []() -> const char16_t* { return g_wszSensitivityString[1]; }, u"300%"},
    {"DeadZoneLowest", KX_MENUPAGE_PLAYER_SETTINGS, [](KX_PlayerProfile& p) { p.m_fHorizontalDeadZone = 0.2f; },
     [] { return KX_PlayerSettingsMenu::s_uHorizDeadZone; }, 0,
     []() -> const char16_t* { return g_wszDeadZoneString[0]; }, u"20%"},
    {"DeadZoneDefault", KX_MENUPAGE_PLAYER_SETTINGS, [](KX_PlayerProfile& p) { p.m_fVerticalDeadZone = 0.6f; },
     [] { return KX_PlayerSettingsMenu::s_uVertDeadZone; }, 8,
     []() -> const char16_t* { return g_wszDeadZoneString[1]; }, u"60%"},
    {"DeadZoneBelowRangeStopsAtZero", KX_MENUPAGE_PLAYER_SETTINGS,
     [](KX_PlayerProfile& p) { p.m_fHorizontalDeadZone = -3.0f; },
     [] { return KX_PlayerSettingsMenu::s_uHorizDeadZone; }, 0, nullptr, nullptr},
    {"DeadZoneAboveRangeStopsAtTheTop", KX_MENUPAGE_PLAYER_SETTINGS,
     [](KX_PlayerProfile& p) { p.m_fVerticalDeadZone = 2.0f; }, [] { return KX_PlayerSettingsMenu::s_uVertDeadZone; },
     12, []() -> const char16_t* { return g_wszDeadZoneString[1]; }, u"80%"},
};

// Joins the page fixture with the table, so each row gets new pages and a new profile and no row
// sees another's values.
class SettingsConversion : public SettingsMenusTest, public testing::WithParamInterface<ConversionCase> {};

// Stores the row's value, pushes the page and reads the step back. No frame is run in between, so
// the step and text must be ready as soon as the push action returns.
TEST_P(SettingsConversion, ProfileValueBecomesStepAndText) {
    const ConversionCase& row = GetParam();
    row.store(*m_pxProfile);
    // Guards the push and also the row functions, which use the page without a null check.
    ASSERT_NE(KX_Menus::GetPage(row.page), nullptr);
    RunAction(TAVIK_MENUACTION_PUSH, nullptr, 0, KX_Menus::GetPage(row.page));
    EXPECT_EQ(row.step(), row.expectedStep);
    if (row.text != nullptr) {
        EXPECT_EQ(Text(row.text()), Text(row.expectedText));
    }
}

// The generator turns the row name into the test name, so adding a row needs a name that no other
// row has.
INSTANTIATE_TEST_SUITE_P(Table, SettingsConversion, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

// ---- Accepting and rejecting ------------------------------------------------------------------------------

struct AcceptCase {
    const char* name;
    KX_MenuPageID page;
};

void PrintTo(const AcceptCase& row, std::ostream* out) { *out << row.name; }

// Runs one accept check on three different pages through their common base class, so it can
// compare the profile but not page members.
class AcceptUnchanged : public SettingsMenusTest, public testing::WithParamInterface<AcceptCase> {};

// Values off the pages' grids would be rounded on accept and so differ; these lie on the grids.
TEST_P(AcceptUnchanged, KeepsTheChangedFlagClear) {
    // Each value is a whole number of steps on its page: 0.55 is step 11, 0.35 is step 7, the
    // brightness 0.6 is step 3, the sensitivity 1.35 is step 22 and the dead zone 0.45 is step 5.
    m_pxProfile->m_fSoundGroup0Volume = 0.55f;
    m_pxProfile->m_fSoundGroup1Volume = 0.35f;
    m_pxProfile->m_fHUDBrightness = 0.6f;
    m_pxProfile->m_fHorizontalSensitivity = 1.35f;
    m_pxProfile->m_fVerticalDeadZone = 0.45f;
    // A full copy, taken before the page opens, to compare with once the page has accepted.
    const KX_PlayerProfile before = *m_pxProfile;
    auto* page = Open<KX_StdMenuBase>(GetParam().page);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->AcceptSettings());
    EXPECT_FALSE(m_pxProfile->GetIsChanged());
    // Compared exactly, without a tolerance: a value rebuilt from its step that is off by a single
    // bit would count as a change.
    EXPECT_EQ(m_pxProfile->m_fSoundGroup0Volume, before.m_fSoundGroup0Volume);
    EXPECT_EQ(m_pxProfile->m_fHUDBrightness, before.m_fHUDBrightness);
    EXPECT_EQ(m_pxProfile->m_fHorizontalSensitivity, before.m_fHorizontalSensitivity);
    EXPECT_EQ(m_pxProfile->m_fVerticalDeadZone, before.m_fVerticalDeadZone);
}

// One row for each page that writes the profile; all five values are set whichever page is opened,
// so a page must also leave the other pages' values alone.
INSTANTIATE_TEST_SUITE_P(Pages, AcceptUnchanged,
                         testing::Values(AcceptCase{"Audio", KX_MENUPAGE_AUDIO},
                                         AcceptCase{"Video", KX_MENUPAGE_VIDEO_SETTINGS},
                                         AcceptCase{"Controls", KX_MENUPAGE_PLAYER_SETTINGS}),
                         [](const testing::TestParamInfo<AcceptCase>& info) { return info.param.name; });

// Accepting may set the changed flag but must not clear it, or an earlier change that still waits
// to be saved would be forgotten.
TEST_F(SettingsMenusTest, ControlsAcceptWithoutChangeLeavesASetChangedFlagSet) {
    m_pxProfile->SetIsChanged(true);
    auto* page = Open<KX_PlayerSettingsMenu>(KX_MENUPAGE_PLAYER_SETTINGS);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->AcceptSettings());
    EXPECT_TRUE(m_pxProfile->GetIsChanged());
}

TEST_F(SettingsMenusTest, BackingOutOfTheAudioPageAcceptsTheEdits) {
    m_pxProfile->m_fSoundGroup0Volume = 0.55f;
    m_pxProfile->m_bSubtitles = true;
    auto* page = Open<KX_AudioMenu>(KX_MENUPAGE_AUDIO);
    ASSERT_NE(page, nullptr);
    // The test plays the slider's part: it writes the step and then runs the item's action, which
    // has to bring the text up to date. Step 6 is 6 x 0.05 = 0.3, shown as 30%.
    page->m_uSoundGroup0Step = 6;
    page->DoItemAction(KX_AudioMenu::ITEM_EFFECTS_VOLUME);
    page->m_uSubtitles = 0;
    page->DoItemAction(KX_AudioMenu::ITEM_SUBTITLES);
    EXPECT_EQ(Text(page->m_awszVolumeText[0]), u"30%");
    // The edits must have been noted before the page is left, or the back action below would have
    // nothing to accept.
    ASSERT_TRUE(KX_StdMenuBase::s_bChanged);

    // Sends the page's own back action. AcceptSettings is not called by the test, so the values
    // below reach the profile through backing out alone.
    Tavik_MenuSystem::HandleMessage(page->m_pxBackAction, page);
    EXPECT_FLOAT_EQ(m_pxProfile->m_fSoundGroup0Volume, 0.3f);
    EXPECT_FALSE(m_pxProfile->m_bSubtitles);
    EXPECT_TRUE(m_pxProfile->GetIsChanged());
}

TEST_F(SettingsMenusTest, RejectingTheAudioPagePutsTheLiveVolumesBack) {
    m_pxProfile->m_fSoundGroup0Volume = 0.55f;
    m_pxProfile->m_fSoundGroup1Volume = 0.8f;
    m_pxProfile->RestoreSettings(0, false);
    auto* page = Open<KX_AudioMenu>(KX_MENUPAGE_AUDIO);
    ASSERT_NE(page, nullptr);
    // Step 2 is a volume of 0.1 and step 19 is 0.95, both well away from the stored 0.55 and 0.8,
    // so a volume that is not put back shows up.
    page->m_uSoundGroup0Step = 2;
    page->DoItemAction(KX_AudioMenu::ITEM_EFFECTS_VOLUME);
    page->m_uSoundGroup1Step = 19;
    page->DoItemAction(KX_AudioMenu::ITEM_MUSIC_VOLUME);
    // The volumes change while the page is open.
    EXPECT_FLOAT_EQ(SS::GetSoundGroupVolume(SS::SOUNDGROUP_SFX), 0.1f);
    EXPECT_FLOAT_EQ(SS::GetSoundGroupVolume(SS::SOUNDGROUP_MUSIC), 0.95f);

    // Rejecting has to undo what was already audible. The profile needs no undoing: the edits went
    // to the sound system and must not have touched the stored values or the changed flag.
    EXPECT_TRUE(page->RejectSettings());
    EXPECT_FLOAT_EQ(SS::GetSoundGroupVolume(SS::SOUNDGROUP_SFX), 0.55f);
    EXPECT_FLOAT_EQ(SS::GetSoundGroupVolume(SS::SOUNDGROUP_MUSIC), 0.8f);
    EXPECT_FLOAT_EQ(m_pxProfile->m_fSoundGroup0Volume, 0.55f);
    EXPECT_FALSE(m_pxProfile->GetIsChanged());
}

TEST_F(SettingsMenusTest, VideoAcceptStoresTheLevelAndFlagsAndFollowsBlood) {
    auto* page = Open<KX_VideoSettingsMenu>(KX_MENUPAGE_VIDEO_SETTINGS);
    ASSERT_NE(page, nullptr);
    // The lowest step, which must come back as 0.3 and not as 0: the grid's offset has to be added
    // again on accept.
    page->m_uLevel = 0;
    page->m_uBlood = 0;
    page->m_uHints = 0;
    page->m_uSplit = 1;
    page->DoItemAction(0);
    EXPECT_TRUE(page->AcceptSettings());
    EXPECT_FLOAT_EQ(m_pxProfile->m_fHUDBrightness, 0.3f);
    EXPECT_FALSE(m_pxProfile->m_bBloodEnabled);
    // The game reads this switch apart from the profile's field, so accepting must set both.
    EXPECT_FALSE(KX_Settings::s_bBloodEnabled);
    EXPECT_EQ(m_pxProfile->m_iHintsShown, 0);
    EXPECT_EQ(m_pxProfile->m_ucSplitScreenLayout, 1);
    EXPECT_TRUE(m_pxProfile->GetIsChanged());
}

TEST_F(SettingsMenusTest, WithoutAProfileAcceptReportsFailureAndTheValuesStay) {
    auto* audio = Open<KX_AudioMenu>(KX_MENUPAGE_AUDIO);
    ASSERT_NE(audio, nullptr);
    // Stands for an edit that is not stored yet; it must survive both the failed accept and the
    // later activation.
    audio->m_uSoundGroup0Step = 3;
    // From here on the pages find no profile for player 0. Accepting must report that with false
    // and not use a null profile.
    KX_Settings::SetPlayerProfile(nullptr, 0);
    m_pxProfile = nullptr;
    EXPECT_FALSE(audio->AcceptSettings());
    EXPECT_FALSE(GetPage<KX_VideoSettingsMenu>(KX_MENUPAGE_VIDEO_SETTINGS)->AcceptSettings());
    // The page is still open, so it is closed first; the push that follows then makes it activate
    // again, this time without a profile.
    CloseAll();
    RunAction(TAVIK_MENUACTION_PUSH, nullptr, 0, audio);
    EXPECT_EQ(audio->m_uSoundGroup0Step, 3u) << "activation without a profile keeps the old values";
}

TEST_F(SettingsMenusTest, ControlsAcceptStoresTheStepsAndSetsTheRumble) {
    m_pxProfile->m_bVibration = false;
    m_pxProfile->m_bLookspring = false;
    auto* page = Open<KX_PlayerSettingsMenu>(KX_MENUPAGE_PLAYER_SETTINGS);
    ASSERT_NE(page, nullptr);
    // Set to full strength first, so that the 0 checked at the end can only come from accepting a
    // profile with vibration off.
    Tavik_Rumble_System::SetPlayerRumbleMultiplier(0, 1.0f);
    // The controls page keeps its edits in static members, so they are set on the class. Step 55
    // is 0.25 + 55 x 0.05 = 3.0, and dead zone step 0 is 0.2.
    KX_PlayerSettingsMenu::s_uHorizSensitivity = 55;
    KX_PlayerSettingsMenu::s_uVertDeadZone = 0;
    KX_PlayerSettingsMenu::s_iUpDownInverted = 1;
    EXPECT_TRUE(page->AcceptSettings());
    EXPECT_FLOAT_EQ(m_pxProfile->m_fHorizontalSensitivity, 3.0f);
    EXPECT_FLOAT_EQ(m_pxProfile->m_fVerticalDeadZone, 0.2f);
    EXPECT_TRUE(m_pxProfile->m_bUpDownInverted);
    EXPECT_FALSE(m_pxProfile->m_bLookspring) << "settings without an item go back unchanged";
    EXPECT_TRUE(m_pxProfile->GetIsChanged());
    EXPECT_EQ(Tavik_Rumble_System::s_axCurrentUsers[0].m_fMultiplier, 0.0f);
}

// Nine rows at the standard pitch, starting where a seven-row settings list starts.
TEST_F(SettingsMenusTest, ControlsListKeepsTheStandardTopAndPitch) {
    auto* page = Open<KX_PlayerSettingsMenu>(KX_MENUPAGE_PLAYER_SETTINGS);
    ASSERT_NE(page, nullptr);
    Frame();
    // The pitch is the default list height shared among seven rows, and seven such rows centred on
    // 0.4 begin 3.5 pitches above it. The ninth row's centre then lies at 0.4 + 4.5 pitches: the
    // longer list grows downwards and its rows are not squeezed.
    constexpr float kPitch = KX_StdMenu::kDefaultListHeight / 7.0f;
    const float standardTop = 0.4f - 3.5f * kPitch;
    ASSERT_EQ(page->GetNumVisibleRows(), 9u);
    EXPECT_NEAR(page->GetRowButton(0)->m_xCentre.y, standardTop, 1e-5f);
    EXPECT_NEAR(page->GetRowButton(8)->m_xCentre.y - page->GetRowButton(0)->m_xCentre.y, 8.0f * kPitch, 1e-5f);
}

// ---- The confirm page --------------------------------------------------------------------------------------

// A settings page that counts the answers it gets.
class CountingPage : public stdmenu_test::CountingAnswers<KX_StdMenuBase> {
public:
    // Above the page table: not registered.
    CountingPage() : CountingAnswers(static_cast<KX_MenuPageID>(95), nullptr, false) {}
};

// The functions given to the menu capture nothing, so they count in these globals; the test sets
// both to zero for each row.
int g_iYesCalls = 0;
int g_iActionCalls = 0;

// One answer on the confirm page with the calls it must cause: accepts and rejects on the page
// below, and calls of the yes function.
struct ConfirmCase {
    const char* name;
    // Whether SetData is given a yes function or null.
    bool yesFunction;
    uint32_t answer;
    int accepts;
    int rejects;
    int yesCalls;
};

void PrintTo(const ConfirmCase& row, std::ostream* out) { *out << row.name; }

class ConfirmAnswer : public SettingsMenusTest, public testing::WithParamInterface<ConfirmCase> {};

// Puts the confirm page on top of a counting page, gives one answer and checks who was told. The
// order matters: the page below is pushed first, then the data is set, then the confirm page is
// opened.
TEST_P(ConfirmAnswer, AnswersThePageBelow) {
    const ConfirmCase& row = GetParam();
    g_iYesCalls = 0;
    g_iActionCalls = 0;
    // Lives on the test's stack while the menu system has it as a layer, so the layers must be
    // closed before the test returns.
    CountingPage below;
    RunAction(TAVIK_MENUACTION_PUSH, nullptr, 0, &below);
    Tavik_MenuAction after{};
    after.m_uType = TAVIK_MENUACTION_CALL_FUNCTION;
    after.m_pfnFunction = [] {
        ++g_iActionCalls;
        return true;
    };
    const KX_ConfirmMenu::YesFunction yes = [] { ++g_iYesCalls; };
    ASSERT_TRUE(KX_ConfirmMenu::SetData(u"Keep the changes?", &after, true, nullptr, row.yesFunction ? yes : nullptr));
    RunAction(KX_MENUACTION_GOTO_PAGE, &below, KX_MENUPAGE_CONFIRM);
    auto* confirm = GetPage<KX_ConfirmMenu>(KX_MENUPAGE_CONFIRM);
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(FramesUntil([confirm] { return confirm->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
    // The answer goes to the layer underneath, so the counts below mean something only if that
    // layer is the counting page.
    ASSERT_EQ(confirm->m_pxPrevLayer, &below);
    EXPECT_TRUE(KX_ConfirmMenu::s_bActive);

    EXPECT_TRUE(confirm->DoItemAction(row.answer));
    EXPECT_EQ(below.m_iAccepts, row.accepts);
    EXPECT_EQ(below.m_iRejects, row.rejects);
    EXPECT_EQ(g_iYesCalls, row.yesCalls);
    EXPECT_EQ(g_iActionCalls, 1) << "the stored action runs after every answer";
    CloseAll();
    // Read after CloseAll has run its frame, as the flag has to fall when the page is closed and
    // not merely when an answer is given.
    EXPECT_FALSE(KX_ConfirmMenu::s_bActive);
}

// Both answers, each with and without a yes function. The function takes the place of the accept
// on yes; on no it is not called and the page below is still rejected.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfirmAnswer,
    testing::Values(ConfirmCase{"YesAccepts", false, KX_ConfirmMenu::ITEM_YES, 1, 0, 0},
                    ConfirmCase{"NoRejects", false, KX_ConfirmMenu::ITEM_NO, 0, 1, 0},
                    ConfirmCase{"YesFunctionReplacesAccept", true, KX_ConfirmMenu::ITEM_YES, 0, 0, 1},
                    ConfirmCase{"NoWithYesFunctionStillRejects", true, KX_ConfirmMenu::ITEM_NO, 0, 1, 0}),
    [](const testing::TestParamInfo<ConfirmCase>& info) { return info.param.name; });

// Opens the same page twice with opposite defaults, so a focus left over from the first round
// fails the second.
TEST_F(SettingsMenusTest, ConfirmFocusFollowsTheDefaultAnswer) {
    auto* confirm = GetPage<KX_ConfirmMenu>(KX_MENUPAGE_CONFIRM);
    ASSERT_NE(confirm, nullptr);
    for (const bool defaultYes : {true, false}) {
        // Set before the push, because the focus is chosen during activation. The action, second
        // text and yes function may all be null.
        ASSERT_TRUE(KX_ConfirmMenu::SetData(u"?", nullptr, defaultYes, nullptr, nullptr));
        RunAction(TAVIK_MENUACTION_PUSH, nullptr, 0, confirm);
        ASSERT_TRUE(confirm->GetIsActivated());
        EXPECT_EQ(confirm->m_apxSelectedElement[0],
                  &confirm->m_axButtons[defaultYes ? KX_ConfirmMenu::ITEM_YES : KX_ConfirmMenu::ITEM_NO])
            << "default yes: " << defaultYes;
        CloseAll();
    }
}

// The second text as the page draws it: its first line starts 0.1 under the frame's top and its last
// ends inside the frame, whether the text fits the smallest frame or makes the frame grow.
TEST_F(SettingsMenusTest, ConfirmSecondTextIsDrawnInsideTheFrame) {
    // The test font on a 640 x 480 screen, at the menus' size: a letter is 10 pixels wide and a line 16
    // pixels high, so the box from x 0.22 to 0.78 holds 35 letters a line.
    const text_test::ScopedTestFont font;
    ASSERT_TRUE(font.IsStored());

    auto* confirm = GetPage<KX_ConfirmMenu>(KX_MENUPAGE_CONFIRM);
    ASSERT_NE(confirm, nullptr);
    // Has 51 characters with its closing space, more than a line of 35 holds, and the space gives
    // the wrapping a place to break between repeats.
    const std::u16string sentence = u"Everything since the last checkpoint will be lost. ";
    struct Case {
        const char* name;
        int sentences;
        bool frameGrows;
    };
    // Without added sentences the text is 22 letters and fits one line. With twelve it is 22 + 12
    // x 51 = 634 characters, which need at least 19 lines.
    const Case cases[] = {{"a line in the smallest frame", 0, false}, {"many lines in a taller frame", 12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text = u"Progress will be lost.";
        for (int i = 0; i < c.sentences; ++i) {
            text += sentence;
        }
        // No question: the title would be drawn in the same grey.
        ASSERT_TRUE(KX_ConfirmMenu::SetData(u"", nullptr, true, text.c_str(), nullptr));
        RunAction(TAVIK_MENUACTION_PUSH, nullptr, 0, confirm);
        ASSERT_TRUE(FramesUntil([confirm] { return confirm->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        const KX_MenuElement_Frame* frame = confirm->GetFrame();
        ASSERT_NE(frame, nullptr);
        // The small margin keeps float rounding of the smallest height, 0.35, from counting as
        // growth.
        EXPECT_EQ(frame->m_xExtent.y > 0.35f + 1e-4f, c.frameGrows);

        // Made just before the one Render call that is measured, after the frames that opened the
        // page.
        text_test::QuadRecorder drawn;
        ASSERT_TRUE(confirm->Render());
        // Start values far outside the screen. If no glyph matches, the top stays at 1e9 and the
        // check of the first line fails, so an undrawn text cannot pass.
        float firstTop = 1e9f;
        float lastBottom = -1e9f;
        std::vector<float> lineTops;
        for (const text_test::Quad& quad : drawn.m_axQuads) {
            // The second text's glyphs: the font's letters in the text's grey.
            if (quad.m_iTexture != text_test::kDenseTexture || (quad.m_uColour & 0xFFFFFFu) != 0xCCCCCCu) {
                continue;
            }
            EXPECT_FLOAT_EQ(quad.m_fBottom - quad.m_fTop, text_test::kHeight) << "drawn at the menus' size";
            firstTop = std::min(firstTop, quad.m_fTop);
            lastBottom = std::max(lastBottom, quad.m_fBottom);
            // Glyphs of one line share the same top, so the number of different tops is the number
            // of lines.
            if (std::find(lineTops.begin(), lineTops.end(), quad.m_fTop) == lineTops.end()) {
                lineTops.push_back(quad.m_fTop);
            }
        }
        ASSERT_EQ(lineTops.size() >= 2u, c.frameGrows) << "a long text wraps in its box";
        // Frame positions are fractions of the screen, so 0.1 is 48 pixels at a height of 480.
        EXPECT_NEAR(firstTop, (frame->GetTop() + 0.1f) * 480.0f, 1.0f);
        EXPECT_LT(lastBottom, frame->GetBottom() * 480.0f);
        // Closes the page so that the next case's push activates it with the new text.
        CloseAll();
    }
}

TEST_F(SettingsMenusTest, ConfirmSetDataNeedsThePage) {
    // Asking for no groups takes the confirm page away; SetData must then return false and not
    // write to a page that is gone.
    KX_Menus::RequestMenuGroups(0);
    EXPECT_FALSE(KX_ConfirmMenu::SetData(u"?", nullptr, true, nullptr, nullptr));
}

// ---- The options page ----------------------------------------------------------------------------------------

TEST_F(SettingsMenusTest, OptionsControlsItemEditsPlayerZeroInTheFrontEnd) {
    // Both numbers differ from 0 and from each other, so the 0 expected below can be neither a
    // leftover nor the player in control.
    KX_PlayerSettingsMenu::s_uCurrentPlayerNumber = 3;
    KX_Menus::s_uPlayerInControl = 2;
    auto* options = Open<KX_OptionsMenu>(KX_MENUPAGE_OPTIONS);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->DoItemAction(0));
    // The player is checked before any frame runs: it must be set by the time the controls page
    // activates and reads that player's profile.
    EXPECT_EQ(KX_PlayerSettingsMenu::s_uCurrentPlayerNumber, 0u);
    EXPECT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_PLAYER_SETTINGS; }));
}

TEST_F(SettingsMenusTest, OptionsPauserWithoutAPlayerActorEditsPlayerZero) {
    // In the game the player comes from whoever paused; with no player actor for that number the
    // answer must fall back to 0.
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    for (const uint32_t pauser : {999u, 123456u}) {
        KX_Game_Core::s_uPauser = pauser;
        EXPECT_EQ(KX_OptionsMenu::GetPlayerForControls(), 0u) << pauser;
    }
    // The static outlives the test, so the loop's last number is not left in it.
    KX_Game_Core::s_uPauser = 999;
}

// ---- The boot option that opens a page -----------------------------------------------------------------

class DebugMenuPageTest : public SettingsMenusTest {
protected:
    // Starts without a profile, unlike the base fixture, so a test can tell that opening a page by
    // boot option supplies one. The reset forgets that a page was already opened, which would
    // otherwise carry over between tests.
    void SetUp() override {
        SettingsMenusTest::SetUp();
        KX_Settings::SetPlayerProfile(nullptr, 0);
        m_pxProfile = nullptr;
        KX_DebugMenuPage::Reset();
    }
    void TearDown() override {
        // The boot options are shared by the whole test program; -1 asks for no page, and a number
        // left here would open a page in later tests.
        console::MutableBootOptions().menuPage = -1;
        KX_DebugMenuPage::Reset();
        SettingsMenusTest::TearDown();
    }
};

TEST_F(DebugMenuPageTest, OpensThePageOnceTheMainMenuIsUpAndOnlyOnce) {
    // Set before the load sequence starts, as the main menu's arrival is what triggers the
    // opening.
    console::MutableBootOptions().menuPage = KX_MENUPAGE_OPTIONS;
    KX_Menus::HandleFrontendLoadSequence(KX_MENUPAGE_NONE);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_OPTIONS; }));
    EXPECT_NE(KX_Settings::GetPlayerProfile(0), nullptr) << "the page edits the main profile";
    // Back on the main menu it stays there.
    auto* options = GetPage<KX_OptionsMenu>(KX_MENUPAGE_OPTIONS);
    ASSERT_TRUE(FramesUntil([options] { return options->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
    Tavik_MenuSystem::HandleMessage(options->m_pxBackAction, options);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_MAIN; }));
    // The option is still set here, so these extra frames give a second opening the chance to
    // happen.
    Frames(20);
    EXPECT_EQ(TopPage(), KX_MENUPAGE_MAIN);
}

TEST_F(DebugMenuPageTest, WithoutTheOptionTheMainMenuStays) {
    ReachMainMenu();
    Frames(20);
    EXPECT_EQ(TopPage(), KX_MENUPAGE_MAIN);
    EXPECT_FALSE(KX_DebugMenuPage::s_bOpened);
}

// ---- The effects sample ------------------------------------------------------------------------------------

class AudioSampleTest : public SettingsMenusTest {
protected:
    // The recorder is switched on before the sound system starts, and file access is up before the
    // sample is loaded. The second clear drops what starting and loading recorded, so tests count
    // only their own calls.
    void SetUp() override {
        SettingsMenusTest::SetUp();
        Tavik_FileAccess::Initialise();
        sound_test::Recorder::Clear();
        sound_test::Recorder::Enable(true);
        SS::Initialise();
        ASSERT_TRUE(sound_test::LoadSample(KX_AudioMenu::kEffectsSampleSound, "sample.wav"));
        sound_test::Recorder::Clear();
    }
    // Undoes the setup in reverse: the sound system stops while file access and the recorder are
    // still there.
    void TearDown() override {
        SS::Shutdown();
        Tavik_FileAccess::Shutdown();
        sound_test::Recorder::Enable(false);
        sound_test::Recorder::Clear();
        SettingsMenusTest::TearDown();
    }
};

TEST_F(AudioSampleTest, DraggingTheEffectsSliderPlaysTheSampleAtMostEveryTenthOfASecond) {
    auto* page = Open<KX_AudioMenu>(KX_MENUPAGE_AUDIO);
    ASSERT_NE(page, nullptr);
    // The page's activation restarts the sample timer; the drag starts at once.
    CloseAll();
    RunAction(TAVIK_MENUACTION_PUSH, nullptr, 0, page);
    ASSERT_TRUE(page->GetIsActivated());
    sound_test::Recorder::Clear();
    constexpr float kDragFrame = 0.04f;
    constexpr int kFrames = 10;
    for (int frame = 0; frame < kFrames; ++frame) {
        // The steps alternate between volumes 0.25 and 0.3, so the timer and not an unchanged
        // volume decides when the sample plays.
        page->m_uSoundGroup0Step = frame % 2 == 0 ? 5 : 6;  // a new volume every frame
        page->DoItemAction(KX_AudioMenu::ITEM_EFFECTS_VOLUME);
        // The action runs before the update adds this frame's time, so in frame n it sees n x 0.04
        // s on the clock. Frame 2 is at 0.08 s, too early, and frame 3 at 0.12 s plays and
        // restarts the timer.
        Tavik_Timers::s_fFrameTime = kDragFrame;
        page->Update();
    }
    // Changes at 0, 0.04, ... 0.36 s: the sample plays once the timer has passed 0.1 s, at 0.12, 0.24
    // and 0.36 s.
    EXPECT_EQ(sound_test::Recorder::CountOf(sound_test::Call::PLAY_SOUND), 3u);

    // A step that leaves the volume as it is plays nothing, however long after.
    sound_test::Recorder::Clear();
    // A full second takes the timer well past 0.1 s. The step is still 6 from the last frame, so
    // the unchanged volume alone must keep the sample silent.
    Tavik_Timers::s_fFrameTime = 1.0f;
    page->Update();
    page->DoItemAction(KX_AudioMenu::ITEM_EFFECTS_VOLUME);
    EXPECT_EQ(sound_test::Recorder::CountOf(sound_test::Call::PLAY_SOUND), 0u);
}

}  // namespace KX_SettingsMenus_test_scope
}  // namespace
