// The demo disc's language files and start-up font, loaded through the engine as the game loads them.
#include "tools/lib/TextFileWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "tools/lib/ScratchDisc.h"

namespace {

void QuietReport(const char* /*text*/) {}

std::u16string Text(const char16_t* pwsz) { return pwsz == nullptr ? u"<null>" : std::u16string(pwsz); }

class DemoTextFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        tools::WriteDemoTextFiles(m_xDisc.Path());
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
    }
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_Font_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }
    tools::ScratchDisc m_xDisc;
};

TEST_F(DemoTextFilesTest, EachLanguageFileLoadsItsStartUpStrings) {
    struct Case {
        const char* pszFile;
        Tavik_LocalisedText_Language eLanguage;
        const char16_t* pwszLoading;
    };
    const Case aCases[] = {
        {"misc\\american.tvkBE", TAVIK_LANGUAGE_AMERICAN, u"Loading..."},
        {"misc\\french.tvkBE", TAVIK_LANGUAGE_FRENCH, u"Chargement..."},
        {"misc\\spanish.tvkBE", TAVIK_LANGUAGE_SPANISH, u"Cargando..."},
    };
    for (const Case& xCase : aCases) {
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(xCase.pszFile, xCase.eLanguage)) << xCase.pszFile;
        EXPECT_EQ(Text(Tavik_LocalisedText::GetString(1016)), xCase.pwszLoading) << xCase.pszFile;
        EXPECT_NE(Tavik_LocalisedText::GetString(1001), nullptr) << xCase.pszFile;
        EXPECT_EQ(Tavik_LocalisedText::GetString(1015), nullptr) << xCase.pszFile;
        EXPECT_EQ(Tavik_LocalisedText::GetString(1017), nullptr) << xCase.pszFile;
    }
    // A file of another language than the one asked for loads, but its table is refused.
    ASSERT_TRUE(Tavik_LocalisedText::Initialise("misc\\french.tvkBE", TAVIK_LANGUAGE_SPANISH));
    EXPECT_EQ(Tavik_LocalisedText::GetString(1016), nullptr);
    EXPECT_EQ(Tavik_LocalisedText::GetCurrentLanguage(), TAVIK_LANGUAGE_SPANISH);
}

TEST_F(DemoTextFilesTest, TheStartUpFontLoadsWithItsKerning) {
    Tavik_Font_System::Initialise();
    Tavik_Font_System::s_fPixelSpacing = 0.0f;
    ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile("graphics\\tools_fonts.tvkBE", nullptr));
    EXPECT_EQ(Tavik_Font_System::GetFontHandle("\\fonts\\startup"), 0);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetFontHeight(), 16.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"Loading...", 1.0f), 80.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"AV", 1.0f), 15.0f);
}

}  // namespace
