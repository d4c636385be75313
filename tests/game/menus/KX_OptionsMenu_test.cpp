// The language's further text files, loaded at start-up after its main file: each one that is on the
// disc brings its pages into the language's reset group (so a level reset keeps them), a missing one is
// passed over with a log line, and the caller's reset group comes back afterwards.
#include "game/menus/KX_OptionsMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace KX_OptionsMenu_test_scope {

std::string g_sReports;
void RecordReport(const char* text) { g_sReports += text; }

class LanguageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sReports.clear();
        console::os::SetReportSink(RecordReport);
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
    }
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }

    // A file holding one page of one string, in the given language.
    void WritePage(const std::string& path, uint32_t pageId, int32_t language, const std::u16string& text) {
        tools::ChunkWriter writer;
        tools::TextFileWriter::LocalTextPage(writer, 5, pageId, language, "page", {text});
        writer.Terminator();
        m_xDisc.WriteFile(path,
                          tools::ResourceFileWriter::Store(writer.Data(), tools::ResourceFileWriter::Storage::Plain));
    }

    tools::ScratchDisc m_xDisc;
};

TEST_F(LanguageFilesTest, LoadsTheLanguagesFilesAndPassesOverAMissingOne) {
    struct File {
        const char* path;
        uint32_t pageId;
        const char16_t* text;
    };
    // The French texts; the tannoy file is not on the disc.
    const File files[] = {
        {"misc/cstext/cs_fr.tvkBE", 501, u"cin\u00E9matique"},
        {"misc/obj.tvkBE", 503, u"objectif"},
        {"misc/wii_french.tvkBE", 504, u"console"},
    };
    for (const File& file : files) {
        WritePage(file.path, file.pageId, TAVIK_LANGUAGE_FRENCH, file.text);
    }
    // Another language's file under this language's name is not taken.
    WritePage("misc/cstext/cs_am.tvkBE", 505, TAVIK_LANGUAGE_AMERICAN, u"cutscene");
    KX_OptionsMenu::ChangeLanguage(TAVIK_LANGUAGE_FRENCH);  // its main file is missing too: logged
    Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);

    KX_OptionsMenu::LoadOtherLanguageFiles();

    EXPECT_EQ(Tavik_LocalisedText::GetCurPageResetGroup(), Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    // A level reset frees the level's pages only.
    Tavik_LocalisedText::ResetPages(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    for (const File& file : files) {
        const Tavik_LocalisedText_Page* page = Tavik_LocalisedText::GetPage(file.pageId);
        ASSERT_NE(page, nullptr) << file.path;
        EXPECT_EQ(page->GetResetGroup(), Tavik_LocalisedText::PAGERESETGROUP_LANGUAGE) << file.path;
        EXPECT_EQ(std::u16string(page->GetString(0)), file.text) << file.path;
    }
    EXPECT_EQ(Tavik_LocalisedText::GetPage(505), nullptr);
    EXPECT_NE(g_sReports.find("misc\\l_text\\tannoy\\t_fr.tvkBE"), std::string::npos) << g_sReports;
}

}  // namespace KX_OptionsMenu_test_scope
}  // namespace
