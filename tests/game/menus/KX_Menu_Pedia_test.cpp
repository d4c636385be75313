// The encyclopaedia's pages: the section and index lists with their marks, the walk from a section to
// an entry and back (the text page loaded on the way in and freed on the way out, the lists' places
// kept), the tabs an entry gets, and the entry viewer's unlocking, reading and drawing.
#include "game/menus/KX_Menu_Pedia_Sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_Menu_PediaEntry_InfoTab.h"
#include "game/menus/KX_Menu_PediaEntry_Tab.h"
#include "game/menus/KX_Menu_PediaIndex.h"
#include "game/menus/KX_Menu_Pedia_IndexTab.h"
#include "game/menus/KX_Menu_Pedia_SectionsTab.h"
#include "game/menus/KX_PediaData.h"
#include "game/menus/KX_TabbedMenu.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/FrontEndExtrasWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace KX_Menu_Pedia_test_scope {

// Each mark is three private-use characters and a trailing space. The index joins the marks of an
// entry's records in one cell, so three unread records read as kUnread three times over.
constexpr char16_t kUnread[] = u"\uE8AA\uE852\uE8A6 ";
constexpr char16_t kRead[] = u"\uE8A6\uE853\uE8A6 ";
constexpr char16_t kLocked[] = u"\uE8A6\uE851\uE8A6 ";

// Records of the first section and of the people's section.
constexpr uint32_t kBG = 1;
// Pictures follow straight after the page they belong to: the campaign page is 1, its art 2 and
// its comic 3. ChooseEntryTabs finds an entry's pictures by this order.
constexpr uint32_t kArtBG = 2;
constexpr uint32_t kComicBG = 3;
constexpr uint32_t kWild = 4;
constexpr uint32_t kWild2 = 5;
constexpr uint32_t kPeopleHeading = 6;
constexpr uint32_t kKovert = 7;
constexpr uint32_t kComicKovert = 10;

// A null text pointer reads as an empty string, because building a std::u16string from null is
// undefined.
std::u16string Text(const Tavik_MenuElement_Text& element) {
    const auto* text = static_cast<const char16_t*>(element.m_pText);
    return text != nullptr ? text : u"";
}

class Pedia : public menus_test::MenusTest {
protected:
    // The language file has to be on the disc before Initialise reads it. The encyclopaedia's own
    // file is only written here; it is loaded when the sections page opens or when a test loads
    // it. The profile's level 0 and empty salvage decide which records are open at the start of a
    // test.
    void SetUp() override {
        MenusTest::SetUp();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        tools::ChunkWriter writer;
        tools::TextFileWriter::LocalText(writer, 4, TAVIK_LANGUAGE_AMERICAN,
                                         {{533, u"Locked"}, {538, u"Encyclopaedia"}, {594, u"Back to the index"}});
        writer.Terminator();
        m_xDisc.WriteFile("misc/american.tvkBE",
                          tools::ResourceFileWriter::Store(writer.Data(), tools::ResourceFileWriter::Storage::Plain));
        m_xDisc.WriteFile("Misc/Pedia.tvkBE", tools::FrontEndExtras::PediaFile());
        Tavik_LocalisedText::Initialise("misc\\american.tvkBE", TAVIK_LANGUAGE_AMERICAN);
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
        m_pxProfile = new KX_PlayerProfile(0, false);
        m_pxProfile->m_iHighestLevelCompleted = 0;
        m_pxProfile->m_uTotalSalvage = 0;
        KX_Settings::SetPlayerProfile(m_pxProfile, 0);
    }
    // The observer goes first, so nothing drawn later is recorded. The base tear-down runs before
    // the text is shut down because pages can hold pointers into it, as m_pwszTabTitle does. The
    // clock, language and reset group are statics that outlive the fixture, so they are put back
    // for the next test.
    void TearDown() override {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        Tavik_Timers::s_fGameTime = 0.0f;
        MenusTest::TearDown();
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
    }

    template <typename Page>
    static Page* GetPage(int32_t pageId) {
        return dynamic_cast<Page*>(KX_Menus::GetPage(pageId));
    }
    static bool PediaLoaded() { return Tavik_LocalisedText::GetPage(KX_PediaData::GetTextPageID()) != nullptr; }
    // A column of the list's rows.
    static std::vector<std::u16string> Column(const KX_MenuElement_ListBox& list, uint32_t column) {
        std::vector<std::u16string> texts;
        // The walk ends at the first row for which GetItem returns null, so an empty list gives an
        // empty vector.
        for (int32_t row = 0; KX_List_Item* item = list.GetItem(row); ++row) {
            texts.emplace_back(item->GetColumnText(column));
        }
        return texts;
    }
    // Waits until the page is on top and fully in.
    static bool ReachTop(int32_t pageId) {
        // The top layer is the tab, not the tabbed menu that was opened, so callers pass a tab's
        // id. Comparing the id first means GetLayer(0) is dereferenced only when that page is on
        // top.
        return FramesUntil([pageId] {
            return TopPage() == pageId && Tavik_MenuSystem::GetLayer(0)->m_ePhase == TAVIK_MENULAYER_ACTIVE;
        });
    }
    // The key is held for one frame and let go, so one press goes back one page. Callers then wait
    // for the page below to come in.
    void PressBack() {
        m_xDevice.m_bBack = true;
        Frame();
        m_xDevice.m_bBack = false;
    }

    tools::ScratchDisc m_xDisc;
    // Handed to KX_Settings in slot 0 and deleted with the other profiles there; a test that calls
    // DeleteAllPlayerProfiles must clear this pointer.
    KX_PlayerProfile* m_pxProfile = nullptr;
};

TEST_F(Pedia, SectionMarksSayWhetherUnlockedPagesWaitUnread) {
    struct Case {
        const char* name;
        // The records whose read flag is set; the other flags are 0. In the first case record 4
        // stays unread and the section still counts as read, because a locked page is left out of
        // the reckoning.
        std::vector<uint32_t> read;
        uint32_t heading;
        KX_PediaData::MARK mark;
    };
    // At level 0 without salvage the first section opens the campaign page, its art and comic and the
    // shore birds; the marsh page wants salvage, and the people's section wants later levels.
    const Case cases[] = {
        {"all read", {kBG, kArtBG, kComicBG, kWild2}, 0, KX_PediaData::MARK_READ},
        {"partly unread", {kBG, kArtBG}, 0, KX_PediaData::MARK_UNREAD},
        {"nothing read", {}, 0, KX_PediaData::MARK_UNREAD},
        {"all locked, a read flag notwithstanding", {kKovert}, kPeopleHeading, KX_PediaData::MARK_LOCKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t& flag : m_pxProfile->m_aucPediaPageRead) {
            flag = 0;
        }
        for (uint32_t record : c.read) {
            m_pxProfile->m_aucPediaPageRead[record] = 1;
        }
        EXPECT_EQ(KX_PediaData::GetSectionMark(c.heading, m_pxProfile), c.mark);
    }
    EXPECT_EQ(KX_PediaData::GetSectionMark(0, nullptr), KX_PediaData::MARK_LOCKED) << "no profile";

    auto* tab = GetPage<KX_Menu_Pedia_SectionsTab>(KX_MENUPAGE_PEDIA_SECTIONS_TAB);
    ASSERT_NE(tab, nullptr);
    // Called directly, without the layer stack: activation builds the rows from the current
    // profile, and its result says whether there are any.
    ASSERT_TRUE(tab->OnActivate());
    const std::vector<std::u16string> marks = Column(*tab->m_pxListBox, 2);
    ASSERT_EQ(marks.size(), 5u) << "one row per heading";
    EXPECT_EQ(marks[0], kUnread) << "the last case's flags: the first section's pages wait unread";
    EXPECT_EQ(marks[1], kLocked) << "the people's section is locked";
    tab->OnDeactivate();

    // The tab is deactivated before the profile is deleted. The next activation finds no profile
    // and must not show the rows of the last one.
    KX_Settings::DeleteAllPlayerProfiles();
    m_pxProfile = nullptr;
    EXPECT_FALSE(tab->OnActivate()) << "no profile: no rows";
    EXPECT_EQ(tab->m_pxListBox->GetNumberOfItems(), 0u);
    tab->OnDeactivate();
}

// ChooseEntryTabs does two things: it fills the array with the tabs' page ids and returns their
// number, and it writes into each of those pages the record to show. Picture and information come
// first; portrait, art and comic are added only where such a record follows the page.
TEST_F(Pedia, AnEntryGetsTheTabsOfThePicturesThatFollowIt) {
    struct Case {
        const char* page;
        std::vector<KX_MenuPageID> tabs;
    };
    const Case cases[] = {
        {"I_Kovert", {KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB,
                      KX_MENUPAGE_PEDIA_ENTRY_PORTRAIT_TAB, KX_MENUPAGE_PEDIA_ENTRY_ART_TAB,
                      KX_MENUPAGE_PEDIA_ENTRY_COMIC_TAB}},
        {"I_Hoffa", {KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB,
                     KX_MENUPAGE_PEDIA_ENTRY_PORTRAIT_TAB, KX_MENUPAGE_PEDIA_ENTRY_COMIC_TAB}},
        {"I_Babies", {KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB,
                      KX_MENUPAGE_PEDIA_ENTRY_COMIC_TAB}},
        {"I_Sun", {KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB,
                   KX_MENUPAGE_PEDIA_ENTRY_ART_TAB, KX_MENUPAGE_PEDIA_ENTRY_COMIC_TAB}},
        {"I_Wild", {KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB, KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        uint32_t record = 0;
        // A name that is not in the table leaves record at kNumEntries, for which ChooseEntryTabs
        // returns 0, so the comparison of the tabs fails without reading past the table.
        while (record < KX_PediaData::kNumEntries &&
               std::string(KX_PediaData::s_axPediaEntries[record].m_szPicture) != c.page) {
            ++record;
        }
        KX_MenuPageID tabs[5] = {};
        const uint32_t count = KX_Menu_Pedia_IndexTab::ChooseEntryTabs(record, tabs);
        EXPECT_EQ(std::vector<KX_MenuPageID>(tabs, tabs + count), c.tabs);
        // Each tab shows its own record: the page, then the pictures in order.
        for (uint32_t tab = 0; tab < count; ++tab) {
            const auto* page = GetPage<KX_Menu_PediaEntry_Tab>(tabs[tab]);
            ASSERT_NE(page, nullptr);
            // The first two tabs share the page's record r, and tab n from 2 on shows r + n - 1.
            // With r = 7 the five tabs show 7, 7, 8, 9 and 10.
            EXPECT_EQ(page->m_iRecord, static_cast<int32_t>(record + (tab < 2 ? 0 : tab - 1)));
        }
    }
    // Only an information page opens; the last record's look-ahead stays inside the table.
    KX_MenuPageID tabs[5] = {};
    // 0 is a heading, kArtBG a picture, 102 the last record and 103 the first past it. The largest
    // value would wrap to 0 if 1 were added before the range check.
    for (uint32_t item : {0u, kArtBG, 102u, 103u, 0xFFFFFFFFu}) {
        EXPECT_EQ(KX_Menu_Pedia_IndexTab::ChooseEntryTabs(item, tabs), 0u) << item;
    }
    auto* index = GetPage<KX_Menu_Pedia_IndexTab>(KX_MENUPAGE_PEDIA_INDEX_TAB);
    auto* entry = GetPage<KX_TabbedMenu>(KX_MENUPAGE_PEDIA_ENTRY);
    const uint32_t tabsBefore = entry->m_uNumTabs;
    // DoItemAction also returns false when it opens an entry, so the unchanged tab count is what
    // shows that nothing happened.
    EXPECT_FALSE(index->DoItemAction(103));
    EXPECT_EQ(entry->m_uNumTabs, tabsBefore) << "an item past the table changes nothing";
}

TEST_F(Pedia, FromASectionToAnEntryAndBackFreesTheTextOnlyOnLeaving) {
    m_pxProfile->m_aucPediaPageRead[kWild2] = 1;
    ASSERT_TRUE(RunAction(KX_MENUACTION_GOTO_PAGE, nullptr, KX_MENUPAGE_PEDIA_SECTIONS));
    ASSERT_TRUE(ReachTop(KX_MENUPAGE_PEDIA_SECTIONS_TAB));
    ASSERT_TRUE(PediaLoaded());
    auto* sectionsTab = GetPage<KX_Menu_Pedia_SectionsTab>(KX_MENUPAGE_PEDIA_SECTIONS_TAB);
    EXPECT_EQ(std::u16string(sectionsTab->m_pwszTabTitle), u"Encyclopaedia");
    EXPECT_EQ(std::u16string(GetPage<KX_MenuTab>(KX_MENUPAGE_PEDIA_ENTRY_ART_TAB)->m_pwszTabTitle), u"Art");
    EXPECT_EQ(Column(*sectionsTab->m_pxListBox, 1),
              (std::vector<std::u16string>{u"The campaign", u"People", u"Places", u"Machines", u"Troops"}));
    EXPECT_EQ(Column(*sectionsTab->m_pxListBox, 2)[0], kUnread);

    EXPECT_FALSE(sectionsTab->DoItemAction(0));
    ASSERT_TRUE(ReachTop(KX_MENUPAGE_PEDIA_INDEX_TAB));
    EXPECT_TRUE(PediaLoaded()) << "going into a section keeps the text";
    auto* indexTab = GetPage<KX_Menu_Pedia_IndexTab>(KX_MENUPAGE_PEDIA_INDEX_TAB);
    KX_MenuElement_ListBox& list = *indexTab->m_pxListBox;
    // Only pages get a row, here records 1, 4 and 5; the art and comic at 2 and 3 appear as
    // further marks in the first row. A locked page shows the word Locked in place of its title.
    EXPECT_EQ(Column(list, 1), (std::vector<std::u16string>{u"The campaign", u"Locked", u"Shore birds"}));
    EXPECT_TRUE(list.GetItem(1)->m_bHasColour);
    EXPECT_EQ(list.GetItem(1)->m_uColour, KX_Menu_Pedia_IndexTab::kLockedRowColour);
    EXPECT_EQ(Column(list, 2), (std::vector<std::u16string>{std::u16string(kUnread) + kUnread + kUnread,
                                                             kLocked, kRead}));

    // DoItemAction takes a record, not a row: row 2 is record 5. It is called directly here, so
    // the row is selected by hand to give the list a place to keep.
    list.SetSelectedItem(2);
    EXPECT_FALSE(indexTab->DoItemAction(kWild2));
    ASSERT_TRUE(ReachTop(KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB));
    PressBack();
    ASSERT_TRUE(ReachTop(KX_MENUPAGE_PEDIA_INDEX_TAB));
    EXPECT_EQ(indexTab->m_pxListBox->GetSelectedItemIndex(), 2) << "back from an entry, the row is kept";

    PressBack();
    ASSERT_TRUE(ReachTop(KX_MENUPAGE_PEDIA_SECTIONS_TAB));
    // -1 stands for no remembered row; a row number from one section means nothing in the next.
    EXPECT_EQ(indexTab->m_iSelectedRow, -1) << "leaving the index forgets its row";
    PressBack();
    ASSERT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetNumCurrentLayers() == 0; }));
    EXPECT_FALSE(PediaLoaded()) << "backing out of the encyclopaedia frees its text";
    // The page object outlives its layer, so its title can still be read. It has to point at an
    // empty string, not null, for this construction to be valid.
    EXPECT_EQ(std::u16string(sectionsTab->m_pwszTabTitle), u"") << "no title points into the freed text";

    ASSERT_TRUE(RunAction(KX_MENUACTION_GOTO_PAGE, nullptr, KX_MENUPAGE_PEDIA_SECTIONS));
    ASSERT_TRUE(ReachTop(KX_MENUPAGE_PEDIA_SECTIONS_TAB));
    EXPECT_TRUE(PediaLoaded()) << "loaded again on the next visit";
}

// The pointer has no back key on this console: the Back button leaves through the tab's back item, and
// that leaves the encyclopaedia as fully as the key does.
TEST_F(Pedia, TheBackButtonFreesTheTextToo) {
    ASSERT_TRUE(RunAction(KX_MENUACTION_GOTO_PAGE, nullptr, KX_MENUPAGE_PEDIA_SECTIONS));
    ASSERT_TRUE(ReachTop(KX_MENUPAGE_PEDIA_SECTIONS_TAB));
    auto* sectionsTab = GetPage<KX_Menu_Pedia_SectionsTab>(KX_MENUPAGE_PEDIA_SECTIONS_TAB);
    // Row 3 is selected but item 0 is entered, so finding row 3 again later shows that the list's
    // own place was kept, not worked out from the section visited.
    sectionsTab->m_pxListBox->SetSelectedItem(3);
    EXPECT_FALSE(sectionsTab->DoItemAction(0));
    ASSERT_TRUE(ReachTop(KX_MENUPAGE_PEDIA_INDEX_TAB));
    EXPECT_TRUE(GetPage<KX_Menu_Pedia_IndexTab>(KX_MENUPAGE_PEDIA_INDEX_TAB)->DoItemAction(KX_MenuTab::kBackItem));
    ASSERT_TRUE(ReachTop(KX_MENUPAGE_PEDIA_SECTIONS_TAB));
    EXPECT_EQ(sectionsTab->m_pxListBox->GetSelectedItemIndex(), 3) << "the section list kept its row";
    EXPECT_TRUE(PediaLoaded());
    // From the sections the same back item closes the whole encyclopaedia, where from the index it
    // went up one page and kept the text.
    EXPECT_TRUE(sectionsTab->DoItemAction(KX_MenuTab::kBackItem));
    ASSERT_TRUE(FramesUntil([] { return Tavik_MenuSystem::GetNumCurrentLayers() == 0; }));
    EXPECT_FALSE(PediaLoaded());
    EXPECT_EQ(sectionsTab->m_iSelectedRow, -1);
}

TEST_F(Pedia, TheViewerReadsUnlockedEntriesOnceAndSaysWhatUnlocksTheOthers) {
    auto* picture = GetPage<KX_Menu_PediaEntry_PictureTab>(KX_MENUPAGE_PEDIA_ENTRY_PICTURE_TAB);
    ASSERT_NE(picture, nullptr);
    picture->m_iRecord = static_cast<int32_t>(kWild);
    picture->OnActivate();
    EXPECT_FALSE(picture->m_bUnlocked);
    EXPECT_EQ(m_pxProfile->m_aucPediaPageRead[kWild], 0) << "a locked entry is not read";
    EXPECT_FALSE(m_pxProfile->GetIsChanged());
    EXPECT_EQ(Text(picture->m_xTitle), u"Locked");
    picture->OnDeactivate();

    // The sections page, which loads this text on a real visit, is not opened here, so the test
    // loads the file itself; the entry's title below comes from it.
    Tavik_LocalisedText::ResetPages(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    m_xDisc.WriteFile("Misc/Pedia.tvkBE", tools::FrontEndExtras::PediaFile());
    Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    Tavik_ChunkLoading_System::LoadTavikFile(KX_PediaData::kTextFile, nullptr);
    picture->m_iRecord = static_cast<int32_t>(kBG);
    picture->OnActivate();
    EXPECT_TRUE(picture->m_bUnlocked);
    EXPECT_EQ(m_pxProfile->m_aucPediaPageRead[kBG], 1);
    EXPECT_TRUE(m_pxProfile->GetIsChanged());
    EXPECT_EQ(Text(picture->m_xTitle), u"The campaign");
    picture->OnDeactivate();
    // Cleared so that only the second activation could raise it again. The read flag of record 1
    // is set by now, so it stays down.
    m_pxProfile->SetIsChanged(false);
    picture->OnActivate();
    EXPECT_FALSE(m_pxProfile->GetIsChanged()) << "read already: nothing changes";

    // On 640 x 480 the picture is 496 x 248, centred.
    static std::vector<Tavik_Overlay_Quad> s_axQuads;
    // The observer is a plain function pointer, so its lambda can capture nothing and writes to a
    // static vector. That vector outlives the test, hence the clear before use.
    s_axQuads.clear();
    Tavik_Overlay_Quad::s_pfnRenderObserver = [](const Tavik_Overlay_Quad& quad, bool) { s_axQuads.push_back(quad); };
    picture->m_fAlpha = 1.0f;
    picture->Render();
    ASSERT_FALSE(s_axQuads.empty());
    // Left is (640 - 496) / 2 = 72 and right 72 + 496 = 568; top is (480 - 248) / 2 = 116 and
    // bottom 116 + 248 = 364. Corner 2 lies opposite corner 0.
    EXPECT_FLOAT_EQ(s_axQuads[0].m_afX[0], 72.0f);
    EXPECT_FLOAT_EQ(s_axQuads[0].m_afY[0], 116.0f);
    EXPECT_FLOAT_EQ(s_axQuads[0].m_afX[2], 568.0f);
    EXPECT_FLOAT_EQ(s_axQuads[0].m_afY[2], 364.0f);
    EXPECT_EQ(s_axQuads[0].m_uColour, 0xFFFFFFFFu);
    picture->OnDeactivate();

    struct Case {
        const char* name;
        uint32_t record;
        bool profile;
        std::u16string text;
    };
    m_pxProfile->m_uTotalSalvage = 1234;
    // The text has a line for each requirement the record sets, and the salvage held appears only
    // beside a salvage requirement. A null profile counts as holding 0.
    const Case cases[] = {
        {"level and salvage", kComicKovert, true, u"Reach level 9\nCollect salvage 50000\n(Salvage held 1234)"},
        {"a level only", kKovert, true, u"Reach level 4"},
        {"salvage only, no profile", kWild, false, u"Collect salvage 10000\n(Salvage held 0)"},
        {"past the table", 103, true, u""},
    };
    for (const Case& c : cases) {
        char16_t text[KX_Menu_PediaEntry_Tab::kRequirementLength + 1] = {};
        KX_Menu_PediaEntry_Tab::BuildRequirementText(c.record, c.profile ? m_pxProfile : nullptr, text,
                                                     KX_Menu_PediaEntry_Tab::kRequirementLength + 1);
        EXPECT_EQ(std::u16string(text), c.text) << c.name;
    }
}

TEST_F(Pedia, AShortTextCannotScroll) {
    auto* info = GetPage<KX_Menu_PediaEntry_InfoTab>(KX_MENUPAGE_PEDIA_ENTRY_INFO_TAB);
    ASSERT_NE(info, nullptr);
    info->m_iRecord = static_cast<int32_t>(kWild2);
    info->OnActivate();
    ASSERT_TRUE(info->ShowsText());
    Tavik_Timers::s_fGameTime = 1.0f;
    m_xDevice.m_xVector = {0.0f, 1.0f};
    // Vertical input and ScrollMenu are two ways to move the text. Both must leave the offset at
    // 0, because the whole text fits and the visible proportion is 1.
    info->HandleControllerInput(0);
    EXPECT_FLOAT_EQ(info->m_fScrollOffset, 0.0f);
    info->ScrollMenu(false, false);
    EXPECT_FLOAT_EQ(info->m_fScrollOffset, 0.0f);
    EXPECT_FLOAT_EQ(info->GetVisibleSectionProportion(), 1.0f);
    info->OnDeactivate();

    // A tab without a record can still be activated, but it takes no input and its offset reads 0.
    info->m_iRecord = KX_Menu_PediaEntry_Tab::kNoRecord;
    info->OnActivate();
    EXPECT_FALSE(info->HandleControllerInput(0)) << "no record: no input";
    EXPECT_FLOAT_EQ(info->GetVisibleSectionOffset(), 0.0f);
    info->OnDeactivate();
}

}  // namespace KX_Menu_Pedia_test_scope
}  // namespace
