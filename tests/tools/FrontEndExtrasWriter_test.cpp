// The demo disc's extras: the encyclopaedia's and the credits' text pages load through the engine with
// every string the pages ask for, and the pictures carry the names the encyclopaedia's records give.
#include "tools/lib/FrontEndExtrasWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_Credits_Menu.h"
#include "game/menus/KX_PediaData.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace FrontEndExtrasWriter_test_scope {

void QuietReport(const char* /*text*/) {}

class DemoExtrasTest : public ::testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        tools::WriteDemoTextFiles(m_xDisc.Path());
        ASSERT_TRUE(tools::FrontEndExtras::Write(m_xDisc.Path()));
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        ASSERT_TRUE(Tavik_LocalisedText::Initialise("misc\\american.tvkBE", TAVIK_LANGUAGE_AMERICAN));
    }
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }
    static bool Present(const char* pageName, int32_t id) {
        const char16_t* const text = Tavik_LocalisedText::GetString(id, Tavik_GetHashID(pageName));
        return text != nullptr && text[0] != u'\0';
    }
    tools::ScratchDisc m_xDisc;
};

TEST_F(DemoExtrasTest, TheEncyclopaediaPageHoldsEveryTitleTextAndLabel) {
    ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile(KX_PediaData::kTextFile, nullptr));
    for (const KX_PediaEntry& entry : KX_PediaData::s_axPediaEntries) {
        EXPECT_TRUE(Present(KX_PediaData::kTextPageName, entry.m_iTitle)) << entry.m_szPicture;
        if (entry.m_eKind == KX_PediaData::KIND_INFORMATION) {
            EXPECT_TRUE(Present(KX_PediaData::kTextPageName, entry.m_iText)) << entry.m_szPicture;
        }
    }
    for (int32_t label = 77; label <= 89; ++label) {
        EXPECT_TRUE(Present(KX_PediaData::kTextPageName, label)) << label;
    }
}

TEST_F(DemoExtrasTest, TheCreditsPageHoldsEveryRecordsStrings) {
    ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile(KX_Credits_Menu::kTextFile, nullptr));
    for (const KX_CreditRecord& record : g_axCredits) {
        EXPECT_TRUE(Present(KX_Credits_Menu::kTextPageName, record.m_iFirstString)) << record.m_iFirstString;
        if (record.m_iSecondString >= 0) {
            EXPECT_TRUE(Present(KX_Credits_Menu::kTextPageName, record.m_iSecondString)) << record.m_iSecondString;
        }
    }
}

TEST_F(DemoExtrasTest, PicturesAreNamedAfterTheFirstSectionsRecords) {
    for (const tools::FrontEndExtras::Picture& picture : tools::FrontEndExtras::Pictures()) {
        bool named = false;
        for (const KX_PediaEntry& entry : KX_PediaData::s_axPediaEntries) {
            named = named || picture.discName == "graphics/pedia/" + std::string(entry.m_szPicture) + ".tpl";
        }
        EXPECT_TRUE(named) << picture.discName;
    }
    EXPECT_EQ(tools::FrontEndExtras::StatsBackground().discName, "graphics/frontend/stats.tpl");
}

}  // namespace FrontEndExtrasWriter_test_scope
}  // namespace
