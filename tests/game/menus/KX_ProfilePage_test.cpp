// The profile pages over the file-backed profile store in a scratch folder: the mode and phase machine
// run frame by frame (also against a store that answers busy for some frames), creation, loading,
// renaming and deleting, the store's failures, and the flash-memory error pages.
#include "game/menus/KX_ProfilePage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "console/flash.h"
#include "console/os.h"
#include "engine/platform/Tavik_Wii_NAND.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_Menu_Wii_Error.h"
#include "game/menus/KX_ProfileMenu.h"
#include "game/menus/KX_WarningMenu.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tools/lib/ScratchDisc.h"

namespace flash = console::flash;

namespace {
namespace KX_ProfilePage_test_scope {

using menus_test::MenusTest;

// StartMode receives the address of this action and the page runs it many frames later, so the
// object must outlive the call. Tests see that a mode has ended by the options page coming to the
// top.
const Tavik_MenuAction kReturnToOptions{.m_uType = KX_MENUACTION_GOTO_PAGE, .m_uParameter = KX_MENUPAGE_OPTIONS};

// Building a string from a null pointer is undefined, so null becomes a visible text that makes a
// comparison fail with a readable message.
std::u16string Text(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(u"(null)"); }

// Runs the real page and store over a scratch folder. Page, store, flash and warning state are all
// static and would carry over from one test to the next, so both SetUp and TearDown reset them.
// Tests start a mode, load the page and then advance frames until a phase or a top page is
// reached.
class ProfilePages : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        flash::ResetForTests();
        flash::SetFolder(m_xScratch.Path());
        Tavik_Wii_NAND::s_eState = Tavik_Wii_NAND::eNAND_STATE_IDLE;
        KX_ProfileSystem::Reset();
        // Loading and saving are switched on for these tests; TearDown switches them off again for
        // whatever runs afterwards.
        KX_ProfileSystem::s_bLoadSaveDisabled = false;
        KX_ProfilePage::ResetStatics();
        KX_WarningMenu::s_bActive = false;
        KX_Menus::RequestMenuGroups(3);
    }
    void TearDown() override {
        // The hook goes first, so a test that stopped early at an ASSERT cannot leave its own exit
        // handler installed.
        console::os::SetExitHook(nullptr);
        MenusTest::TearDown();
        KX_ProfilePage::ResetStatics();
        KX_ProfileSystem::Reset();
        KX_ProfileSystem::s_bLoadSaveDisabled = true;
        KX_WarningMenu::s_bActive = false;
        flash::ResetForTests();
    }

    static KX_ProfilePage* Page() { return static_cast<KX_ProfilePage*>(KX_Menus::GetPage(KX_MENUPAGE_PROFILE)); }
    bool FileExists() const { return std::filesystem::exists(m_xScratch.Path() + "/profiles.bin"); }

    // Stores profiles under the names through the store itself, as earlier runs of the game would have.
    static void StoreProfiles(std::initializer_list<const char16_t*> names) {
        KX_ProfileSystem::Platform_GetProfileList(true);
        for (const char16_t* name : names) {
            KX_PlayerProfile* profile = new KX_PlayerProfile(0, false);
            profile->SetName(name);
            KX_Settings::SetPlayerProfile(profile, 0);
            // A failing ASSERT returns from this helper only, not from the calling test, which
            // would then go on with fewer stored profiles.
            ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false));
            // Empties the slot, so the next name begins with a new profile and the caller ends
            // with none loaded.
            KX_Settings::DeleteAllPlayerProfiles();
        }
        // The next run reads the file afresh.
        KX_ProfileSystem::Reset();
    }
    // Fills slot 0 without saving. Unlike StoreProfiles it leaves the profile there, so the caller
    // decides whether to save or drop it.
    static void MakeMainProfile(const char16_t* name) {
        KX_PlayerProfile* profile = new KX_PlayerProfile(0, false);
        profile->SetName(name);
        KX_Settings::SetPlayerProfile(profile, 0);
    }

    // Opens the profile page in a mode and runs frames until its list is shown (or the limit).
    static bool OpenInMode(int32_t mode, int32_t title, const Tavik_MenuAction* returnAction) {
        // The mode is set before the page is loaded, because the page's frames act on it. The
        // result is false when the list does not appear within the frame limit.
        KX_ProfilePage::StartMode(mode, title, returnAction);
        KX_Menus::LoadPage(KX_MENUPAGE_PROFILE);
        return FramesUntil([] { return KX_ProfilePage::s_ePhase == KX_ProfilePage::PHASE_LIST_SHOWN; });
    }
    static bool PowerOn() { return OpenInMode(KX_ProfilePage::MODE_POWER_ON, 99, &kReturnToOptions); }

    // The typed name, as the keyboard leaves it, then the create entry's action as the keyboard sends it.
    static void TypeAndCreate(const char16_t* name) {
        // Clearing the whole buffer first keeps the tail of a longer earlier name out and leaves a
        // terminator behind the copy. The copy itself has no bound, so the name must be shorter
        // than the buffer.
        std::memset(KX_ProfilePage::s_wszTempName, 0, sizeof KX_ProfilePage::s_wszTempName);
        std::memcpy(KX_ProfilePage::s_wszTempName, name, std::char_traits<char16_t>::length(name) * sizeof(char16_t));
        KX_ProfilePage* page = Page();
        // The create entry is the last one, but only when there is an extra option. Without this
        // check, the index below could pick a stored profile, or wrap round on an empty list.
        ASSERT_EQ(KX_ProfilePage::s_uExtraMenuOptions, 1u);
        const KX_MenuOption& create = page->m_axEntries[page->m_uNumEntries - 1];
        ASSERT_EQ(create.m_xAction.m_uType, static_cast<uint32_t>(TAVIK_MENUACTION_CALL_LAYER_FUNCTION));
        // The action calls a function of a layer, so the page is passed along as the layer to call
        // it on.
        Tavik_MenuSystem::HandleMessage(&create.m_xAction, page);
    }

    static std::u16string EntryName(uint32_t entry) { return Text(Page()->m_axEntries[entry].m_pwszText); }

    // As a member it is destroyed after TearDown has run, so the folder still exists while the
    // store and flash are being reset.
    tools::ScratchDisc m_xScratch;
};

// ---- Power-on --------------------------------------------------------------------------------------------

TEST_F(ProfilePages, WithoutAFileTheListOffersOnlyCreationAndNoWayBack) {
    ASSERT_TRUE(PowerOn());
    KX_ProfilePage* page = Page();
    ASSERT_EQ(page->m_uNumEntries, 1u);
    const KX_MenuOption& create = page->m_axEntries[0];
    EXPECT_EQ(create.m_iStringId, KX_ProfilePage::kCreateString);
    EXPECT_EQ(create.m_uKind, static_cast<uint32_t>(KX_MENUOPTION_TEXT_ENTRY));
    // The keyboard writes straight into the static buffer that the create function reads, which is
    // why TypeAndCreate can stand in for the keyboard by filling it.
    EXPECT_EQ(create.m_pValue, static_cast<void*>(KX_ProfilePage::s_wszTempName));
    EXPECT_EQ(create.m_uMaximum, KX_PlayerProfile::kNameLength);
    // Before any profile has been loaded the player cannot leave the list without choosing or
    // creating one.
    EXPECT_EQ(page->m_pxBackAction, nullptr);
    EXPECT_FALSE(page->HasExtraButtons());
    EXPECT_FALSE(FileExists());
    // The player slot holds a profile to fill before anything was chosen.
    ASSERT_NE(KX_Settings::GetPlayerProfile(0), nullptr);
}

// Covers the whole creation path: the action changes the mode at once, the save takes later
// frames, and only then does the return action bring up the options page.
TEST_F(ProfilePages, CreatingTrimsTheNameStoresTheProfileAndRunsTheReturnActionOnce) {
    ASSERT_TRUE(PowerOn());
    TypeAndCreate(u"  Ann ");
    EXPECT_EQ(KX_ProfilePage::s_eMode, KX_ProfilePage::MODE_SAVE_CREATED);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_OPTIONS; }));
    EXPECT_EQ(KX_ProfilePage::s_ePhase, KX_ProfilePage::PHASE_IDLE);
    EXPECT_TRUE(KX_ProfilePage::s_bFirstProfileLoaded);
    ASSERT_TRUE(FileExists());
    ASSERT_EQ(KX_ProfileSystem::s_uNumProfiles, 1u);
    // The spaces are gone from the stored header and from the loaded profile alike: "  Ann " gives
    // "Ann" in both.
    EXPECT_EQ(Text(KX_ProfileSystem::s_axProfiles[0].m_wszName), u"Ann");
    EXPECT_EQ(Text(KX_Settings::GetPlayerProfile(0)->GetName()), u"Ann");
    // A cleared flag means the save went through; after a failed write it stays set.
    EXPECT_FALSE(KX_Settings::GetPlayerProfile(0)->m_bChanged);
    // The return action ran once: the page stays idle and the options page stays up.
    Frames(4);
    EXPECT_EQ(TopPage(), KX_MENUPAGE_OPTIONS);
    EXPECT_EQ(KX_ProfilePage::s_ePhase, KX_ProfilePage::PHASE_IDLE);
}

TEST_F(ProfilePages, ANameOfSpacesCreatesNothing) {
    ASSERT_TRUE(PowerOn());
    // Trimming four spaces leaves an empty name, so the page stays in its mode with the list still
    // up and no file is written.
    TypeAndCreate(u"    ");
    Frames(3);
    EXPECT_EQ(KX_ProfilePage::s_eMode, KX_ProfilePage::MODE_POWER_ON);
    EXPECT_EQ(KX_ProfilePage::s_ePhase, KX_ProfilePage::PHASE_LIST_SHOWN);
    EXPECT_FALSE(FileExists());
}

// The store of another console takes frames for each request: every waiting phase holds until it
// reports ready, and the outcome is the same.
TEST_F(ProfilePages, ABusyStoreHoldsEachWaitingPhaseUntilItIsReady) {
    KX_ProfilePage::StartMode(KX_ProfilePage::MODE_POWER_ON, 99, &kReturnToOptions);
    KX_Menus::LoadPage(KX_MENUPAGE_PROFILE);
    ASSERT_TRUE(FramesUntil([] { return KX_ProfilePage::s_ePhase == KX_ProfilePage::PHASE_LIST_REQUESTED; }));
    // Set only once the request phase is reached, so the busy frames fall on this request. Three
    // frames hold the phase and the fourth moves it on.
    KX_ProfileSystem::s_uBusyFrames = 3;
    Frames(3);
    EXPECT_EQ(KX_ProfilePage::s_ePhase, KX_ProfilePage::PHASE_LIST_REQUESTED);
    Frame();
    EXPECT_EQ(KX_ProfilePage::s_ePhase, KX_ProfilePage::PHASE_LIST_SHOWN);

    TypeAndCreate(u"Ann");
    ASSERT_TRUE(FramesUntil([] { return KX_ProfilePage::s_ePhase == KX_ProfilePage::PHASE_SAVE_ISSUED; }));
    KX_ProfileSystem::s_uBusyFrames = 5;
    Frames(5);
    EXPECT_EQ(KX_ProfilePage::s_ePhase, KX_ProfilePage::PHASE_SAVE_ISSUED);
    // Leaving for the options page before the save has ended would hide an unfinished write from
    // the player.
    EXPECT_NE(TopPage(), KX_MENUPAGE_OPTIONS);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_OPTIONS; }));
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 1u);
}

TEST_F(ProfilePages, ChoosingAStoredProfileLoadsItIntoTheSlot) {
    // Entries follow the order of the store, so an entry's index is also the profile's index: item
    // 1 below is Bob.
    StoreProfiles({u"Ann", u"Bob"});
    ASSERT_TRUE(PowerOn());
    ASSERT_EQ(Page()->m_uNumEntries, 3u) << "two profiles and the create entry";
    EXPECT_EQ(EntryName(0), u"Ann");
    EXPECT_EQ(EntryName(1), u"Bob");
    EXPECT_EQ(Page()->m_axEntries[1].m_xAction.m_uType, static_cast<uint32_t>(TAVIK_MENUACTION_ITEM_ACTION));
    EXPECT_EQ(Page()->m_pxBackAction, nullptr) << "nothing loaded yet";

    Page()->DoItemAction(1);
    // With no entries left, a second choice cannot start another load while the first is running.
    EXPECT_EQ(Page()->m_uNumEntries, 0u) << "the list goes while the load runs";
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_OPTIONS; }));
    EXPECT_EQ(Text(KX_Settings::GetPlayerProfile(0)->GetName()), u"Bob");
    EXPECT_EQ(Text(KX_ProfilePage::s_wszTempName), u"Bob");
    EXPECT_EQ(KX_ProfilePage::s_uSelectedProfile, 1u);
    EXPECT_TRUE(KX_ProfilePage::s_bFirstProfileLoaded);
}

TEST_F(ProfilePages, ThirtyTwoProfilesLeaveNoRoomForACreateEntry) {
    std::u16string names[KX_ProfileSystem::kMaxProfiles];
    KX_ProfileSystem::Platform_GetProfileList(true);
    for (uint32_t i = 0; i < KX_ProfileSystem::kMaxProfiles; ++i) {
        // Each name must be different, since saving under a stored name overwrites that profile.
        // The letters count in base 26: record 0 is "PAa", record 25 is "PZa" and record 31 is
        // "PFb".
        names[i] = u"P" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26));
        MakeMainProfile(names[i].c_str());
        ASSERT_TRUE(KX_ProfileSystem::Platform_SaveProfile(0, false)) << i;
        KX_Settings::DeleteAllPlayerProfiles();
    }
    // Forgets the tables in memory, so the list shown next has to come from the file.
    KX_ProfileSystem::Reset();
    ASSERT_TRUE(PowerOn());
    EXPECT_EQ(Page()->m_uNumEntries, KX_ProfileSystem::kMaxProfiles);
    // The table is full, so a created profile would have no record to go to.
    EXPECT_EQ(KX_ProfilePage::s_uExtraMenuOptions, 0u);
    EXPECT_EQ(EntryName(31), names[31]);
}

// ---- What the list copies from the store ------------------------------------------------------------------

TEST_F(ProfilePages, StoredTextsAreCopiedBoundedAndACountPastTheTableIsCut) {
    // The list is opened first, because reading it fills the tables. The damage is done afterwards
    // and the menu is rebuilt directly, with no new request that could replace it.
    ASSERT_TRUE(PowerOn());
    // Tables as a damaged store could leave them: names and dates without their terminators, and a count
    // beyond the table.
    for (KX_ProfileHeader& header : KX_ProfileSystem::s_axProfiles) {
        for (char16_t& c : header.m_wszName) c = u'N';
        for (char16_t& c : header.m_wszDate) c = u'D';
        for (char16_t& c : header.m_wszTime) c = u'T';
    }
    // Record 1 is the well-formed contrast: a terminated name of three letters and an empty time.
    KX_ProfileSystem::s_axProfiles[1].m_wszName[3] = 0;
    KX_ProfileSystem::s_axProfiles[1].m_wszTime[0] = 0;
    // Used as a format, this name would make the formatter look for an argument that is not there.
    KX_ProfileSystem::s_axProfiles[2].m_wszName[0] = u'%';
    KX_ProfileSystem::s_axProfiles[2].m_wszName[1] = u's';
    // Larger than the 32 records, so a loop trusting the count would run off the table and the
    // entry array.
    KX_ProfileSystem::s_uNumProfiles = 40;
    Page()->SetUpProfileListMenu();

    EXPECT_EQ(Page()->m_uNumEntries, KX_ProfileSystem::kMaxProfiles) << "at most 32 entries and no create entry";
    EXPECT_EQ(EntryName(0), std::u16string(15, u'N')) << "15 characters and the terminator";
    EXPECT_EQ(EntryName(1), u"NNN");
    EXPECT_EQ(EntryName(2).substr(0, 2), u"%s") << "a name is shown as it stands";
    const std::u16string dateTime = Text(Page()->m_axEntries[0].m_pwszValueText);
    // The date gives 11 characters and the separator 3, which is 14; the 9 left of 23 go to the
    // time. With the terminator that makes 24.
    EXPECT_EQ(dateTime, std::u16string(11, u'D') + u" - " + std::u16string(9, u'T').substr(0, 23 - 14));
    EXPECT_LE(dateTime.size(), KX_ProfilePage::kDateTimeLength - 1);
    EXPECT_EQ(Text(Page()->m_axEntries[1].m_pwszValueText), std::u16string(11, u'D')) << "no separator without a time";
}

// ---- Failures of the store ----------------------------------------------------------------------------------

TEST_F(ProfilePages, AWriteThatFailsKeepsTheProfileMarkedChangedAndTheFileAbsent) {
    ASSERT_TRUE(PowerOn());
    // The fault is set after the list is shown, so reading the list is not affected and the
    // failure falls on the save.
    flash::InjectFault(flash::Operation::Write, -1, 100);
    TypeAndCreate(u"Ann");
    // A failed save still ends the mode: the player goes on with a profile that exists only in
    // memory.
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_OPTIONS; }));
    EXPECT_FALSE(FileExists());
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 0u);
    ASSERT_NE(KX_Settings::GetPlayerProfile(0), nullptr);
    EXPECT_TRUE(KX_Settings::GetPlayerProfile(0)->m_bChanged) << "a later save tries again";
    flash::ClearFaults();
}

TEST_F(ProfilePages, WithoutRoomTheCreateEntryReportsItAndTheListComesBack) {
    flash::Capacity full;
    // No free files at all, so a new save file cannot be created.
    full.homeFiles = 0;
    full.systemFiles = 0;
    flash::SetCapacity(full);
    KX_ProfilePage::StartMode(KX_ProfilePage::MODE_POWER_ON, 99, &kReturnToOptions);
    KX_Menus::LoadPage(KX_MENUPAGE_PROFILE);
    ASSERT_TRUE(FramesUntil([] { return KX_ProfilePage::s_ePhase == KX_ProfilePage::PHASE_LIST_SHOWN; }));
    // The store opened its no-room page over the list and switched saving off.
    EXPECT_EQ(KX_ProfileSystem::s_iLastErrorPage, KX_ProfileSystem::kPageNoRoomFiles);
    ASSERT_EQ(Page()->m_uNumEntries, 1u);
    // A copy, not a reference: handling the action below clears the page's entries, and the action
    // must stay intact while it runs.
    const KX_MenuOption create = Page()->m_axEntries[0];
    // A plain button in place of the text entry, so the player is not asked to type a name that
    // could not be stored.
    EXPECT_EQ(create.m_uKind, static_cast<uint32_t>(KX_MENUOPTION_BUTTON));
    ASSERT_EQ(create.m_xAction.m_uType, static_cast<uint32_t>(TAVIK_MENUACTION_CALL_FUNCTION));

    // The player has seen the error page; the list is below it.
    RunAction(KX_MENUACTION_CLOSE_LAYER, KX_Menus::GetPage(KX_ProfileSystem::kPageNoRoomFiles));
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_PROFILE; }));
    Tavik_MenuSystem::HandleMessage(&create.m_xAction, Page());
    // The list is taken down while the lack of space is reported, and later frames build it again
    // with its single entry.
    EXPECT_EQ(KX_ProfilePage::s_ePhase, KX_ProfilePage::PHASE_NO_SPACE);
    EXPECT_EQ(Page()->m_uNumEntries, 0u);
    ASSERT_TRUE(FramesUntil([] { return KX_ProfilePage::s_ePhase == KX_ProfilePage::PHASE_LIST_SHOWN; }));
    EXPECT_EQ(Page()->m_uNumEntries, 1u);
}

// ---- The profile menu: load another, rename, delete --------------------------------------------------------

class ProfileMenuPages : public ProfilePages {
protected:
    void SetUp() override {
        ProfilePages::SetUp();
        // StoreProfiles ends by resetting the store, which is why the list is requested again
        // below before profile 0 can be loaded from it.
        StoreProfiles({u"Ann", u"Bob"});
        // Ann was chosen at power-on.
        KX_ProfileSystem::Platform_GetProfileList(true);
        KX_ProfilePage::s_bFirstListRequest = false;
        ASSERT_TRUE(KX_ProfileSystem::Platform_LoadProfile(0, 0));
        // The profile was loaded through the store and not through the page, so the page's own
        // record of the choice has to be set by hand.
        KX_ProfilePage::s_uSelectedProfile = 0;
        KX_ProfilePage::s_bFirstProfileLoaded = true;
        KX_Menus::LoadPage(KX_MENUPAGE_PROFILES);
        // Waits for the opening transition to end, so that items are used on an active layer.
        ASSERT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
    }
    static KX_ProfileMenu* Menu() { return static_cast<KX_ProfileMenu*>(KX_Menus::GetPage(KX_MENUPAGE_PROFILES)); }
    // Stands in for the keyboard: it fills the menu's buffer and then sends the rename item. The
    // name must be shorter than the buffer, as the copy is not bounded.
    static void Rename(const char16_t* name) {
        std::memset(KX_ProfileMenu::s_wszTempPlayerName, 0, sizeof KX_ProfileMenu::s_wszTempPlayerName);
        std::memcpy(KX_ProfileMenu::s_wszTempPlayerName, name,
                    std::char_traits<char16_t>::length(name) * sizeof(char16_t));
        Menu()->DoItemAction(KX_ProfileMenu::ITEM_RENAME);
    }
};

TEST_F(ProfileMenuPages, TheTitleNamesTheProfileAndTheRenameStartsFromIt) {
    EXPECT_EQ(Text(KX_ProfileMenu::s_wszTempPlayerName), u"Ann");
    // Only the last six characters are compared, so the text before the separator does not matter.
    // A title shorter than six would wrap the start position and make substr throw.
    EXPECT_EQ(Text(Menu()->m_wszTitle).substr(Text(Menu()->m_wszTitle).size() - 6), u" : Ann");
    EXPECT_EQ(KX_ProfileMenu::s_axProfileMenuOptions[1].m_uKind, static_cast<uint32_t>(KX_MENUOPTION_TEXT_ENTRY));
    EXPECT_EQ(KX_ProfileMenu::s_axProfileMenuOptions[1].m_xAction.m_uParameter, KX_ProfileMenu::ITEM_RENAME);
    EXPECT_EQ(KX_ProfileMenu::s_axProfileMenuOptions[2].m_xAction.m_uParameter, KX_ProfileMenu::ITEM_DELETE);
}

TEST_F(ProfileMenuPages, RenamingToAnotherProfilesNameIsRefused) {
    Rename(u"Bob");
    // A dialog with only OK tells the player and offers no overwrite, unlike creating a profile
    // under a name in use.
    EXPECT_EQ(KX_WarningMenu::s_eDialogType, KX_DIALOG_OK);
    EXPECT_EQ(KX_WarningMenu::s_pxCallingMenu, Menu());
    EXPECT_EQ(Text(KX_Settings::GetPlayerProfile(0)->GetName()), u"Ann");
    EXPECT_FALSE(KX_Settings::GetPlayerProfile(0)->m_bChanged);
}

TEST_F(ProfileMenuPages, RenamingKeepsTheFileSlotThroughTheOldName) {
    // The rename changes the profile in memory and marks it changed; the file follows in the
    // menu's update. The store must match the record by the old name, or Cleo would be added as a
    // third profile.
    Rename(u"Cleo");
    Frames(2);  // the menu saves the changed profile in its update
    EXPECT_FALSE(KX_Settings::GetPlayerProfile(0)->m_bChanged);
    ASSERT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u) << "renamed in place, not added";
    EXPECT_EQ(Text(KX_ProfileSystem::s_axProfiles[0].m_wszName), u"Cleo");
    EXPECT_EQ(Text(KX_ProfileSystem::s_axProfiles[1].m_wszName), u"Bob");
    EXPECT_EQ(Text(Menu()->m_wszTitle).substr(Text(Menu()->m_wszTitle).size() - 7), u" : Cleo");
}

TEST_F(ProfileMenuPages, ARenameIsCutToItsRoomAndTheTitleShowsItAsItStands) {
    // The keyboard's buffer full to its last character, with format directives in it.
    for (char16_t& c : KX_ProfileMenu::s_wszTempPlayerName) {
        c = u'%';
    }
    KX_ProfileMenu::s_wszTempPlayerName[1] = u's';
    Menu()->DoItemAction(KX_ProfileMenu::ITEM_RENAME);
    // Two characters and thirteen more make 15, the same limit the profile list shows for a name
    // without its terminator.
    const std::u16string expected = u"%s" + std::u16string(13, u'%');
    EXPECT_EQ(Text(KX_Settings::GetPlayerProfile(0)->GetName()), expected);
    const std::u16string title = Text(Menu()->m_wszTitle);
    ASSERT_GE(title.size(), expected.size());
    EXPECT_EQ(title.substr(title.size() - expected.size()), expected);
    // Strictly less, which leaves room for the terminator in the title buffer.
    EXPECT_LT(title.size(), KX_ProfileMenu::kTitleLength);
}

TEST_F(ProfileMenuPages, AnEmptyRenameChangesNothing) {
    // An empty name is ignored without marking the profile changed, so no needless save follows.
    Rename(u"");
    EXPECT_EQ(Text(KX_Settings::GetPlayerProfile(0)->GetName()), u"Ann");
    EXPECT_FALSE(KX_Settings::GetPlayerProfile(0)->m_bChanged);
}

TEST_F(ProfileMenuPages, LoadingAnotherProfileOffersTheListWithAWayBack) {
    Menu()->DoItemAction(KX_ProfileMenu::ITEM_LOAD);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_PROFILE && KX_ProfilePage::s_ePhase == 6; }));
    EXPECT_EQ(KX_ProfilePage::s_eMode, KX_ProfilePage::MODE_LOAD);
    EXPECT_EQ(KX_ProfilePage::s_iNextTitle, KX_ProfilePage::kLoadTitleString);
    // A profile is already loaded, so the player may go back and keep it, which the power-on list
    // does not allow.
    EXPECT_EQ(Page()->m_pxBackAction, &KX_Menus::s_xBackAction);
    EXPECT_TRUE(Page()->HasExtraButtons());
    Page()->DoItemAction(1);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_PROFILES; }));
    EXPECT_EQ(Text(KX_Settings::GetPlayerProfile(0)->GetName()), u"Bob");
}

// Deleting the profile in slot 0 would leave the running game using one with no record in the
// store, so the page warns and proposes nothing.
TEST_F(ProfileMenuPages, TheProfileInUseCannotBeDeleted) {
    Menu()->DoItemAction(KX_ProfileMenu::ITEM_DELETE);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_PROFILE && KX_ProfilePage::s_ePhase == 6; }));
    EXPECT_EQ(KX_ProfilePage::s_uExtraMenuOptions, 0u) << "choosing what to delete offers no creation";
    Page()->DoItemAction(0);  // Ann, the main profile
    EXPECT_EQ(KX_WarningMenu::s_pxCallingMenu, Page());
    EXPECT_EQ(KX_ProfilePage::s_eProposedMode, KX_ProfilePage::MODE_NONE);
    // A deletion would take several frames, so the count is checked after enough of them for a
    // wrongly started one to show.
    Frames(8);
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u);
}

TEST_F(ProfileMenuPages, DeletingAnotherProfileAsksThenDeletesAndShowsTheListAgain) {
    Menu()->DoItemAction(KX_ProfileMenu::ITEM_DELETE);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_PROFILE && KX_ProfilePage::s_ePhase == 6; }));
    Page()->DoItemAction(1);  // Bob
    // Deleting takes two steps: the choice is only proposed here, and becomes the page's mode when
    // the confirmation page is answered with yes.
    EXPECT_EQ(KX_ProfilePage::s_eProposedMode, KX_ProfilePage::MODE_DELETE);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_CONFIRM; }));

    // No: nothing happens.
    Page()->RejectSettings();
    EXPECT_EQ(KX_ProfilePage::s_eProposedMode, KX_ProfilePage::MODE_NONE);
    EXPECT_EQ(KX_ProfilePage::s_eMode, KX_ProfilePage::MODE_CHOOSE_DELETE);

    // Yes, as the confirmation page answers it.
    KX_ProfilePage::s_eProposedMode = KX_ProfilePage::MODE_DELETE;
    ASSERT_TRUE(KX_Menus::GetPage(KX_MENUPAGE_CONFIRM)->DoItemAction(KX_ConfirmMenu::ITEM_YES));
    EXPECT_EQ(KX_ProfilePage::s_eMode, KX_ProfilePage::MODE_DELETE);
    ASSERT_TRUE(FramesUntil([] {
        return TopPage() == KX_MENUPAGE_PROFILE && KX_ProfilePage::s_ePhase == KX_ProfilePage::PHASE_LIST_SHOWN;
    }));
    // After the deletion the mode returns to choosing, so another profile can be deleted without
    // going through the menu again.
    EXPECT_EQ(KX_ProfilePage::s_eMode, KX_ProfilePage::MODE_CHOOSE_DELETE);
    ASSERT_EQ(KX_ProfileSystem::s_uNumProfiles, 1u);
    EXPECT_EQ(Text(KX_ProfileSystem::s_axProfiles[0].m_wszName), u"Ann");
    // One entry is Ann alone: this mode adds no create entry.
    EXPECT_EQ(Page()->m_uNumEntries, 1u);
}

TEST_F(ProfilePages, DeleteModeWithNothingStoredFinishesAtOnce) {
    KX_ProfilePage::s_bFirstProfileLoaded = true;
    KX_ProfilePage::StartMode(KX_ProfilePage::MODE_CHOOSE_DELETE, 96, &kReturnToOptions);
    KX_Menus::LoadPage(KX_MENUPAGE_PROFILE);
    // An empty list would leave nothing to choose, so the page goes straight to the return action
    // and is never left waiting at the list.
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_OPTIONS; }));
    EXPECT_EQ(KX_ProfilePage::s_ePhase, KX_ProfilePage::PHASE_IDLE);
}

// ---- Creating over an existing name ------------------------------------------------------------------------

TEST_F(ProfilePages, ADuplicateNameAsksAndYesOverwritesTheStoredProfile) {
    StoreProfiles({u"Ann", u"Bob"});
    ASSERT_TRUE(PowerOn());
    TypeAndCreate(u"Bob");
    EXPECT_EQ(KX_WarningMenu::s_uDialogID, KX_ProfilePage::kDialogOverwrite);
    EXPECT_EQ(KX_WarningMenu::s_eDialogType, KX_DIALOG_YES_NO);
    EXPECT_EQ(KX_ProfilePage::s_eMode, KX_ProfilePage::MODE_POWER_ON) << "nothing made before the answer";

    Page()->DialogReturn(KX_ProfilePage::kDialogOverwrite, KX_WarningMenu::kAnswerCancel);
    EXPECT_EQ(KX_ProfilePage::s_eMode, KX_ProfilePage::MODE_POWER_ON);

    // The typed name is still in the buffer after the cancel, so the same question can be answered
    // again with yes.
    Page()->DialogReturn(KX_ProfilePage::kDialogOverwrite, KX_WarningMenu::kAnswerAccept);
    EXPECT_EQ(KX_ProfilePage::s_eMode, KX_ProfilePage::MODE_SAVE_CREATED);
    // The answers were sent without using the dialog, which is therefore still open. It is closed
    // by hand and the page loaded again, so that its frames can carry out the save.
    KX_WarningMenu::s_bActive = false;
    menu_test::CloseEverything();
    KX_Menus::LoadPage(KX_MENUPAGE_PROFILE);
    ASSERT_TRUE(FramesUntil([] { return TopPage() == KX_MENUPAGE_OPTIONS; }));
    EXPECT_EQ(KX_ProfileSystem::s_uNumProfiles, 2u) << "overwritten, not added";
    EXPECT_EQ(Text(KX_Settings::GetPlayerProfile(0)->GetName()), u"Bob");
}

// ---- Games stored with the profile ----------------------------------------------------------------------------

TEST_F(ProfilePages, ACheckpointBlockLargerThanAStoredGameIsRefusedNotCopied) {
    MakeMainProfile(u"Ann");
    KX_PlayerProfile* main = KX_Settings::GetPlayerProfile(0);
    // The profile claims to hold a game at level 4, so the refusal has something to clear.
    main->m_bLevelInProgressFlag = true;
    main->m_iSavedGameLevel = 4;
    Tavik_StaticSaveBlock oversized(KX_LoadAndSave::kCheckpointBlockSize + 64);
    // 32 bytes more than a stored game's block holds, yet still within the oversized one, which
    // has 64 to spare.
    std::string filler(KX_LoadAndSave::kCheckpointBlockSize + 32, 'x');
    ASSERT_TRUE(oversized.AddData(filler.data(), static_cast<int32_t>(filler.size())));
    const int32_t usedBefore = oversized.GetBytesUsed();
    // The swapped-in block lives on this function's stack, so the old pointer must be back before
    // the test returns. The last ASSERT comes before the swap; an early return after it would
    // leave a dangling pointer.
    Tavik_StaticSaveBlock* const saved = KX_LoadAndSave::s_pxCheckpointSaveBlock;
    KX_LoadAndSave::s_pxCheckpointSaveBlock = &oversized;

    KX_ProfilePage::IssueSaveGame();

    KX_LoadAndSave::s_pxCheckpointSaveBlock = saved;
    EXPECT_EQ(oversized.GetBytesUsed(), usedBefore) << "the block is left as it was";
    EXPECT_FALSE(KX_ProfileSystem::s_bSavedGameSuccessfully);
    // Refusing also drops the claim to a stored game. Flag and level are cleared together, and the
    // changed mark makes the next save write that to the file.
    EXPECT_FALSE(main->m_bLevelInProgressFlag);
    EXPECT_EQ(main->m_iSavedGameLevel, -1);
    EXPECT_TRUE(main->m_bChanged);
}

// ---- The flash-memory error pages ----------------------------------------------------------------------------

console::os::ExitKind g_eLastExit = console::os::ExitKind::Restart;
// Counts exits so that a case can prove there was exactly one, or none; each case sets it back to
// 0.
int g_iExits = 0;
// Takes the place of a real exit: it notes the kind and returns, so the test goes on running.
void RecordExit(console::os::ExitKind kind) {
    g_eLastExit = kind;
    ++g_iExits;
}

TEST_F(ProfilePages, TheLowerButtonDeletesTheOldFileOrLeavesForTheDataScreen) {
    struct Case {
        const char* name;
        int32_t page;
        bool deletes;
    };
    // Only the damaged-file page deletes the file, and it stays in the game. The two pages about
    // lack of room keep the file and leave once for the data screen.
    const Case cases[] = {
        {"damaged file", KX_MENUPAGE_WII_ERROR_A, true},
        {"no blocks", KX_MENUPAGE_WII_ERROR_B, false},
        {"no files", KX_MENUPAGE_WII_ERROR_C, false},
    };
    console::os::SetExitHook(&RecordExit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreProfiles({u"Ann"});
        ASSERT_TRUE(FileExists());
        g_iExits = 0;
        KX_Menus::LoadPage(c.page);
        ASSERT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        auto* page = static_cast<KX_Menu_Wii_Error*>(KX_Menus::GetPage(c.page));
        // Checked before the item is used, since the buttons exist only while the page is shown.
        ASSERT_EQ(page->GetNumExtraButtons(), 2u);
        page->DoItemAction(KX_Menu_Wii_Error::ITEM_LOWER);
        EXPECT_EQ(FileExists(), !c.deletes);
        EXPECT_EQ(g_iExits, c.deletes ? 0 : 1);
        if (!c.deletes) {
            EXPECT_EQ(g_eLastExit, console::os::ExitKind::ReturnToDataManager);
        }
        // The wait is short and its result is ignored, because CloseEverything removes whatever
        // layers are left.
        FramesUntil([] { return Tavik_MenuSystem::GetNumCurrentLayers() == 0; }, 10);
        menu_test::CloseEverything();
        // The two exit cases keep their file, which would otherwise be found by the next case.
        // After the deleting case there is none, and remove then just returns false.
        std::filesystem::remove(m_xScratch.Path() + "/profiles.bin");
    }
}

TEST_F(ProfilePages, GoingOnWithoutSavingIsConfirmedOrTheSamePageComesBack) {
    for (int32_t pageId : {KX_MENUPAGE_WII_ERROR_A, KX_MENUPAGE_WII_ERROR_B, KX_MENUPAGE_WII_ERROR_C}) {
        SCOPED_TRACE(pageId);
        // Accepting at the end of each round switches saving off and finishes the phase, so both
        // are put back for the next page; otherwise the later checks could pass without any
        // change.
        KX_ProfileSystem::s_bLoadSaveDisabled = false;
        KX_ProfilePage::s_ePhase = KX_ProfilePage::PHASE_LIST_SHOWN;
        auto* page = static_cast<KX_Menu_Wii_Error*>(KX_Menus::GetPage(pageId));
        KX_Menus::LoadPage(pageId);
        ASSERT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));

        page->DoItemAction(KX_Menu_Wii_Error::ITEM_UPPER);
        EXPECT_EQ(KX_WarningMenu::s_pxCallingMenu, page);
        EXPECT_EQ(KX_WarningMenu::s_eDialogType, KX_DIALOG_YES_NO);
        // The console's texts are not loaded: the question is empty, not missing.
        ASSERT_NE(KX_WarningMenu::s_wszMessage, nullptr);
        EXPECT_EQ(Text(KX_WarningMenu::s_wszMessage), u"");
        // The dialog takes the page's place.
        ASSERT_TRUE(FramesUntil([page] { return !Tavik_MenuSystem::IsCurrentLayer(page); }));
        EXPECT_EQ(TopPage(), KX_MENUPAGE_WARNING);

        // No: the same page is back, with both buttons.
        page->DialogReturn(0, KX_WarningMenu::kAnswerCancel);
        KX_WarningMenu::s_bActive = false;
        EXPECT_TRUE(Tavik_MenuSystem::IsCurrentLayer(page));
        ASSERT_TRUE(FramesUntil([page] { return page->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        // Hiding the page destroyed its buttons, so two here means that coming back built them
        // again.
        EXPECT_EQ(page->GetNumExtraButtons(), 2u);
        EXPECT_FALSE(KX_ProfileSystem::s_bLoadSaveDisabled);

        // Yes: saving stays off and the profile page finishes its mode.
        page->DialogReturn(0, KX_WarningMenu::kAnswerAccept);
        EXPECT_TRUE(KX_ProfileSystem::s_bLoadSaveDisabled);
        // The list phase set by hand at the start of the round makes this change visible. A
        // finished phase lets the profile page go on to its return action instead of waiting at
        // the list.
        EXPECT_EQ(KX_ProfilePage::s_ePhase, KX_ProfilePage::PHASE_FINISHED);
        menu_test::CloseEverything();
        EXPECT_EQ(page->GetNumExtraButtons(), 0u) << "hiding the page destroys its buttons";
    }
}

}  // namespace KX_ProfilePage_test_scope
}  // namespace
