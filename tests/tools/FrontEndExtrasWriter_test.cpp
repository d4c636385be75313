// The demo disc's extras: the encyclopaedia's and the credits' text pages load through the engine, in
// each of the disc's languages, with every string the pages ask for in that language, and the pictures
// carry the names the encyclopaedia's records give.
#include "tools/lib/FrontEndExtrasWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_Credits_Menu.h"
#include "game/menus/KX_MiniCredits_Menu.h"
#include "game/menus/KX_PediaData.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace FrontEndExtrasWriter_test_scope {

void QuietReport(const char* /*text*/) {}

// A language of the disc: the console's language and its language file.
struct DiscLanguage {
    const char* name;
    Tavik_LocalisedText_Language language;
    const char* file;
};
constexpr DiscLanguage kDiscLanguages[] = {
    {"american", TAVIK_LANGUAGE_AMERICAN, "misc\\american.tvkBE"},
    {"french", TAVIK_LANGUAGE_FRENCH, "misc\\french.tvkBE"},
    {"spanish", TAVIK_LANGUAGE_SPANISH, "misc\\spanish.tvkBE"},
};

class DemoExtrasTest : public ::testing::TestWithParam<DiscLanguage> {
protected:
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        tools::WriteDemoTextFiles(m_xDisc.Path());
        ASSERT_TRUE(tools::FrontEndExtras::Write(m_xDisc.Path(), tools::FrontEndExtras::Videos::LeftOut));
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(GetParam().file, GetParam().language));
    }
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }
    // The page's string has words and is the one written for the console's language.
    static bool Present(const char* pageName, int32_t id, const std::vector<std::u16string>& written) {
        const char16_t* const text = Tavik_LocalisedText::GetString(id, Tavik_GetHashID(pageName));
        return text != nullptr && text[0] != u'\0' && id >= 0 && static_cast<size_t>(id) < written.size() &&
               written[static_cast<size_t>(id)] == text;
    }
    tools::ScratchDisc m_xDisc;
};

TEST_P(DemoExtrasTest, TheEncyclopaediaPageHoldsEveryTitleTextAndLabel) {
    ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile(KX_PediaData::kTextFile, nullptr));
    const std::vector<std::u16string> written = tools::FrontEndExtras::PediaStrings(GetParam().language);
    for (const KX_PediaEntry& entry : KX_PediaData::s_axPediaEntries) {
        EXPECT_TRUE(Present(KX_PediaData::kTextPageName, entry.m_iTitle, written)) << entry.m_szPicture;
        if (entry.m_eKind == KX_PediaData::KIND_INFORMATION) {
            EXPECT_TRUE(Present(KX_PediaData::kTextPageName, entry.m_iText, written)) << entry.m_szPicture;
        }
    }
    for (int32_t label = 77; label <= 89; ++label) {
        EXPECT_TRUE(Present(KX_PediaData::kTextPageName, label, written)) << label;
    }
}

TEST_P(DemoExtrasTest, TheCreditsPageHoldsEveryRecordsStrings) {
    ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile(KX_Credits_Menu::kTextFile, nullptr));
    const std::vector<std::u16string> written = tools::FrontEndExtras::CreditStrings(GetParam().language);
    for (const KX_CreditRecord& record : g_axCredits) {
        EXPECT_TRUE(Present(KX_Credits_Menu::kTextPageName, record.m_iFirstString, written)) << record.m_iFirstString;
        if (record.m_iSecondString >= 0) {
            EXPECT_TRUE(Present(KX_Credits_Menu::kTextPageName, record.m_iSecondString, written))
                << record.m_iSecondString;
        }
    }
}

// Switching the console's language drops the pages; reading the files again finds the new language's.
TEST_P(DemoExtrasTest, ALanguageSwitchFindsTheNewLanguagesPages) {
    ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile(KX_PediaData::kTextFile, nullptr));
    ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile(KX_Credits_Menu::kTextFile, nullptr));
    for (const DiscLanguage& next : kDiscLanguages) {
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(next.file, next.language)) << next.name;
        ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile(KX_PediaData::kTextFile, nullptr));
        ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile(KX_Credits_Menu::kTextFile, nullptr));
        // The campaign's heading and the credits' first heading differ between the three languages.
        EXPECT_TRUE(Present(KX_PediaData::kTextPageName, 1, tools::FrontEndExtras::PediaStrings(next.language)))
            << next.name;
        EXPECT_TRUE(Present(KX_Credits_Menu::kTextPageName, 1, tools::FrontEndExtras::CreditStrings(next.language)))
            << next.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoExtrasTest, ::testing::ValuesIn(kDiscLanguages),
                         [](const ::testing::TestParamInfo<DiscLanguage>& info) {
                             return std::string(info.param.name);
                         });

TEST(DemoExtras, TheLanguagesPagesAreTranslated) {
    const std::vector<std::u16string> american = tools::FrontEndExtras::PediaStrings(TAVIK_LANGUAGE_AMERICAN);
    const std::vector<std::u16string> americanCredits = tools::FrontEndExtras::CreditStrings(TAVIK_LANGUAGE_AMERICAN);
    for (const int32_t language : {TAVIK_LANGUAGE_FRENCH, TAVIK_LANGUAGE_SPANISH}) {
        const std::vector<std::u16string> pedia = tools::FrontEndExtras::PediaStrings(language);
        ASSERT_EQ(pedia.size(), american.size());
        for (const KX_PediaEntry& entry : KX_PediaData::s_axPediaEntries) {
            if (entry.m_eKind == KX_PediaData::KIND_INFORMATION) {
                EXPECT_NE(pedia[static_cast<size_t>(entry.m_iText)], american[static_cast<size_t>(entry.m_iText)])
                    << language << " " << entry.m_szPicture;
            }
        }
        // The credits keep their names and translate the headings and roles.
        const std::vector<std::u16string> credits = tools::FrontEndExtras::CreditStrings(language);
        ASSERT_EQ(credits.size(), americanCredits.size());
        EXPECT_NE(credits[1], americanCredits[1]) << language;
        EXPECT_NE(credits[4], americanCredits[4]) << language << " a role";
        EXPECT_EQ(credits[5], americanCredits[5]) << language << " a name";
    }
}

TEST(DemoExtras, PicturesAreNamedAfterTheFirstSectionsRecords) {
    for (const tools::FrontEndExtras::Picture& picture : tools::FrontEndExtras::Pictures()) {
        bool named = false;
        for (const KX_PediaEntry& entry : KX_PediaData::s_axPediaEntries) {
            named = named || picture.discName == "graphics/pedia/" + std::string(entry.m_szPicture) + ".tpl";
        }
        EXPECT_TRUE(named) << picture.discName;
    }
    EXPECT_EQ(tools::FrontEndExtras::StatsBackground().discName, "graphics/frontend/stats.tpl");
}

// The mini-credits page prints the game's thanks over the closing video's last seconds, with each picture
// the video shows: the disc's video still plays when they fade out, so the whole caption is seen (a short
// slate ended before it began), and it shows at least two pictures in each fade.
TEST(DemoExtras, TheClosingVideoPlaysOnUntilItsThanksHaveFadedOut) {
    const tools::VideoDescription video = tools::FrontEndExtras::ClosingVideo();
    ASSERT_GT(video.frameRate, 0u);
    const float secondsPerPicture = static_cast<float>(video.frameRateDiv) / static_cast<float>(video.frameRate);
    EXPECT_GT(static_cast<float>(video.frames) * secondsPerPicture, g_axCaptions[0].m_fEnd);
    EXPECT_LT(tools::VideoFrameAt(video, g_axCaptions[0].m_fEnd), video.frames);
    EXPECT_GE(KX_MiniCredits_Menu::kCaptionFade / secondsPerPicture, 2.0f);
}

}  // namespace FrontEndExtrasWriter_test_scope
}  // namespace
