/*
 * Checks the static text store through its two ways of finding text: by number in one string
 * array, and by string number within a numbered page. The store is static state shared by the
 * tests, so the fixture shuts it down and installs an empty page table around each one instead of
 * loading a file. Tests then fill the store through its own add calls and read it back. One test
 * goes through the real load with an unreadable file and checks the captured log.
 */
#include "engine/text/Tavik_LocalisedText.h"

#include <gtest/gtest.h>

#include <string>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"

namespace {
namespace Tavik_LocalisedText_test_scope {

// A fresh, operational text store with an empty page table, as after loading a file with no text.
class LocalisedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_LocalisedText::Shutdown();
        // The trailing () makes each slot null, which marks it as free; without it the slots would
        // hold indeterminate pointers.
        Tavik_LocalisedText::g_ppxPageStorage = new Tavik_LocalisedText_Page*[Tavik_LocalisedText::kNumPageSlots]();
        Tavik_LocalisedText::s_bLocalisedTextOperational = true;
        Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    }
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        // Two tests leave another language selected, so English is put back for whatever runs
        // next.
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    }
    // Finds a page by address, so pass a real page: null would match the first free slot.
    static int32_t SlotOf(const Tavik_LocalisedText_Page* pxPage) {
        for (uint32_t u = 0; u < Tavik_LocalisedText::kNumPageSlots; ++u) {
            if (Tavik_LocalisedText::g_ppxPageStorage[u] == pxPage) {
                return static_cast<int32_t>(u);
            }
        }
        return -1;
    }
};

// The sink is a free function with no state of its own, so reports gather here, appended because a
// message may come in pieces.
std::string g_strReport;
void CaptureReport(const char* text) { g_strReport += text; }

TEST_F(LocalisedTextTest, ALanguageFileThatCannotBeReadIsNamedInTheLogAndLeavesNoTexts) {
    console::disc::SetFolder("");  // no disc: nothing can be opened
    Tavik_FileAccess::Initialise();
    g_strReport.clear();
    console::os::SetReportSink(CaptureReport);
    const bool loaded = Tavik_LocalisedText::Initialise("misc\\french.tvkBE", TAVIK_LANGUAGE_FRENCH);
    // Detached before the checks, so that later reports no longer reach the captured text.
    console::os::SetReportSink(nullptr);
    Tavik_FileAccess::Shutdown();
    EXPECT_FALSE(loaded);
    EXPECT_NE(g_strReport.find("Warning: cannot read the language file misc\\french.tvkBE; its texts are missing\n"),
              std::string::npos)
        << g_strReport;
    // The run goes on: the store works, with no strings in it.
    EXPECT_EQ(Tavik_LocalisedText::GetString(0), nullptr);
    // The requested language takes effect even though its file failed to load.
    EXPECT_EQ(Tavik_LocalisedText::GetCurrentLanguage(), TAVIK_LANGUAGE_FRENCH);
}

TEST_F(LocalisedTextTest, LanguagesHaveTheirCodesAndNames) {
    // Both arrays are indexed by language value, so their order must follow the enum, and a new
    // language needs an entry in each or the loop reads past the end.
    const char* const aszCodes[] = {"en", "fr", "ge", "it", "sp", "ru", "am", "jp"};
    const char* const aszNames[] = {"english", "french", "german",   "italian",
                                    "spanish", "russian", "american", "japanese"};
    for (int32_t i = 0; i < TAVIK_LANGUAGE_COUNT; ++i) {
        Tavik_LocalisedText::g_eCurrentLanguage = static_cast<Tavik_LocalisedText_Language>(i);
        EXPECT_STREQ(Tavik_LocalisedText::GetTwoCharCodeForCurLang(), aszCodes[i]);
        EXPECT_STREQ(Tavik_LocalisedText::GetNameForCurLang(), aszNames[i]);
    }
    // Both tables end in a null entry just past the last language.
    EXPECT_EQ(g_aszTwoCharCodes[TAVIK_LANGUAGE_COUNT], nullptr);
    EXPECT_EQ(g_aszLangNames[TAVIK_LANGUAGE_COUNT], nullptr);
}

TEST_F(LocalisedTextTest, StringsByNumberAreNullOutsideTheTableAndWhereEmpty) {
    EXPECT_EQ(Tavik_LocalisedText::GetString(0), nullptr);  // no table
    // Three entries make 0 to 2 valid, so 3 is the first number refused below.
    ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(3));
    EXPECT_TRUE(Tavik_LocalisedText::AddString(1, u"one"));
    EXPECT_FALSE(Tavik_LocalisedText::AddString(1, u"again"));  // the first string stays
    EXPECT_FALSE(Tavik_LocalisedText::AddString(3, u"three"));
    EXPECT_EQ(std::u16string(Tavik_LocalisedText::GetString(1)), u"one");
    EXPECT_EQ(Tavik_LocalisedText::GetString(0), nullptr);
    EXPECT_EQ(Tavik_LocalisedText::GetString(-1), nullptr);
    EXPECT_EQ(Tavik_LocalisedText::GetString(3), nullptr);
}

TEST_F(LocalisedTextTest, PagesProbePastTakenSlotsAndStayReachableAfterAReset) {
    // 0, 31 and 62 all leave remainder 0 when divided by 31, so they compete for slot 0 and settle
    // in 0, 1 and 2 by order of adding.
    Tavik_LocalisedText_Page* pxPage0 = Tavik_LocalisedText::AddPage(0, 1, 8);
    Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    Tavik_LocalisedText_Page* pxPage31 = Tavik_LocalisedText::AddPage(31, 1, 8);
    // A page keeps the group in force when it is added, so only page 62 survives the level reset.
    Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LANGUAGE);
    Tavik_LocalisedText_Page* pxPage62 = Tavik_LocalisedText::AddPage(62, 1, 8);
    Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    ASSERT_NE(pxPage62, nullptr);
    EXPECT_EQ(SlotOf(pxPage0), 0);
    EXPECT_EQ(SlotOf(pxPage31), 1);
    EXPECT_EQ(SlotOf(pxPage62), 2);
    EXPECT_EQ(Tavik_LocalisedText::GetPage(62), pxPage62);
    EXPECT_EQ(Tavik_LocalisedText::AddPage(31, 5, 100), pxPage31);  // returned unchanged
    EXPECT_EQ(pxPage31->GetNumStrings(), 1u);
    EXPECT_EQ(pxPage62->GetResetGroup(), Tavik_LocalisedText::PAGERESETGROUP_LANGUAGE);

    // This frees slots 0 and 1 ahead of page 62, so a lookup that stopped at the first free slot
    // would miss it.
    Tavik_LocalisedText::ResetPages(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    EXPECT_EQ(Tavik_LocalisedText::GetPage(0), nullptr);
    EXPECT_EQ(Tavik_LocalisedText::GetPage(31), nullptr);
    EXPECT_EQ(Tavik_LocalisedText::GetPage(62), pxPage62);
}

TEST_F(LocalisedTextTest, ThePageTableHoldsThirtyOnePages) {
    for (uint32_t u = 0; u < Tavik_LocalisedText::kNumPageSlots; ++u) {
        ASSERT_NE(Tavik_LocalisedText::AddPage(100 + u, 1, 2), nullptr) << u;
    }
    // With no free slot left to end the probe, the search must still finish and give null.
    EXPECT_EQ(Tavik_LocalisedText::AddPage(500, 1, 2), nullptr);
    EXPECT_NE(Tavik_LocalisedText::GetPage(130), nullptr);
}

TEST_F(LocalisedTextTest, PageStringsAreEmptyForAMissingPageAndNullOutOfRange) {
    // The arguments are string number, then page number. A missing page gives an empty string,
    // while an unfilled or out-of-range string in an existing page gives null.
    EXPECT_EQ(std::u16string(Tavik_LocalisedText::GetString(5, 7)), u"");
    Tavik_LocalisedText_Page* pxPage = Tavik_LocalisedText::AddPage(7, 2, 8);
    ASSERT_NE(pxPage, nullptr);
    EXPECT_TRUE(pxPage->AddString(1, u"b"));
    EXPECT_FALSE(pxPage->AddString(1, u"c"));
    EXPECT_FALSE(pxPage->AddString(2, u"c"));
    EXPECT_FALSE(pxPage->AddString(-1, u"c"));
    EXPECT_EQ(std::u16string(Tavik_LocalisedText::GetString(1, 7)), u"b");
    EXPECT_EQ(Tavik_LocalisedText::GetString(0, 7), nullptr);
    EXPECT_EQ(Tavik_LocalisedText::GetString(2, 7), nullptr);
    EXPECT_EQ(Tavik_LocalisedText::GetString(-1, 7), nullptr);
}

}  // namespace Tavik_LocalisedText_test_scope
}  // namespace
