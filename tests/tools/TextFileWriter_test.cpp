// The demo disc's language files and fonts, loaded through the engine as the game loads them.
#include "tools/lib/TextFileWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/os.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Font.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "tools/lib/DemoPageStrings.h"
#include "tools/lib/DemoString.h"
#include "tools/lib/FrontEndExtrasWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace TextFileWriter_test_scope {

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
        Tavik_Texture_Management::Shutdown();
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
        EXPECT_EQ(Tavik_LocalisedText::GetString(1013), nullptr) << xCase.pszFile << " (an id without a text)";
        EXPECT_EQ(Tavik_LocalisedText::GetString(1021), nullptr) << xCase.pszFile;
    }
    // A file of another language than the one asked for loads, but its table is refused.
    ASSERT_TRUE(Tavik_LocalisedText::Initialise("misc\\french.tvkBE", TAVIK_LANGUAGE_SPANISH));
    EXPECT_EQ(Tavik_LocalisedText::GetString(1016), nullptr);
    EXPECT_EQ(Tavik_LocalisedText::GetCurrentLanguage(), TAVIK_LANGUAGE_SPANISH);
}

// The standard pages resolve their labels when shown: every language file carries every one of them,
// in its own language.
TEST_F(DemoTextFilesTest, EachLanguageFileCarriesTheMenuTexts) {
    const std::pair<const char*, Tavik_LocalisedText_Language> files[] = {
        {"misc\\american.tvkBE", TAVIK_LANGUAGE_AMERICAN},
        {"misc\\french.tvkBE", TAVIK_LANGUAGE_FRENCH},
        {"misc\\spanish.tvkBE", TAVIK_LANGUAGE_SPANISH},
    };
    for (const auto& [file, language] : files) {
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(file, language)) << file;
        for (const auto& [id, text] : tools::TextFileWriter::MenuStrings(language)) {
            EXPECT_EQ(Text(Tavik_LocalisedText::GetString(static_cast<int32_t>(id))), text) << file << " " << id;
        }
    }
    ASSERT_TRUE(Tavik_LocalisedText::Initialise("misc\\french.tvkBE", TAVIK_LANGUAGE_FRENCH));
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(72)), u"Volume des effets");
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(1016)), u"Chargement...") << "the start-up texts stay";
}

// The console's texts of each language carry the console's own text page: the flash-memory error pages'
// titles, messages and button labels and the confirmation of going on without saving are never blank.
TEST_F(DemoTextFilesTest, EachConsoleTextFileCarriesTheConsolesTextPage) {
    struct File {
        const char* console;
        const char* language;
        Tavik_LocalisedText_Language code;
    };
    const File files[] = {
        {"misc\\wii_american.tvkBE", "misc\\american.tvkBE", TAVIK_LANGUAGE_AMERICAN},
        {"misc\\wii_french.tvkBE", "misc\\french.tvkBE", TAVIK_LANGUAGE_FRENCH},
        {"misc\\wii_spanish.tvkBE", "misc\\spanish.tvkBE", TAVIK_LANGUAGE_SPANISH},
    };
    // Message, upper and lower button of each error page, the damaged-memory message, the save data's
    // title and subtitle, the go-on question and the missing-controller message.
    const int32_t used[] = {4, 5, 6, 7, 8, 11, 12, 13, 14, 16, 17, 18};
    for (const auto& [file, languageFile, language] : files) {
        // A text page is kept only in the language being played.
        ASSERT_TRUE(Tavik_LocalisedText::Initialise(languageFile, language));
        ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile(file, nullptr)) << file;
        const Tavik_LocalisedText_Page* page = Tavik_LocalisedText::GetPage(tools::TextFileWriter::kConsoleTextPage);
        ASSERT_NE(page, nullptr) << file;
        const std::vector<std::u16string> expected =
            tools::TextFileWriter::ConsoleStrings(static_cast<int32_t>(language));
        for (const int32_t number : used) {
            const std::u16string text = Text(page->GetString(number));
            EXPECT_EQ(text, expected[static_cast<size_t>(number)]) << file << " " << number;
            EXPECT_FALSE(text.empty() || text == u"<null>") << file << " " << number;
        }
        Tavik_LocalisedText::Shutdown();
    }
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

// Each font file brings its glyph texture with it: loaded as the game loads it (into the permanent
// reset group), the font's page names a texture that is loaded, and every glyph's cell of that texture
// holds the character's shape in alpha over white.
TEST_F(DemoTextFilesTest, EachFontFileCarriesItsLoadedGlyphTexture) {
    struct Case {
        const char* pszFile;
        const char* pszFontName;  // as the game asks for it
        const char* pszTexture;
    };
    const Case aCases[] = {
        {"graphics\\tools_fonts.tvkBE", "\\fonts\\startup", "fonts\\startup.tga"},
        {"Graphics\\PAL_13.tvkBE", "\\fonts\\XboxPC_13", "fonts\\XboxPC_13.tga"},
    };
    constexpr uint32_t kPermanentGroup = Tavik_Texture_Management::PERMANENT_RESET_GROUP;
    for (const Case& xCase : aCases) {
        SCOPED_TRACE(xCase.pszFile);
        // The font system has one slot, so each file starts from empty systems.
        Tavik_Texture_Management::Initialise();
        Tavik_Font_System::Initialise();
        ASSERT_TRUE(Tavik_Texture_Management::LoadTavikFileUsingResetGroup(xCase.pszFile, kPermanentGroup));
        ASSERT_EQ(Tavik_Font_System::GetFontHandle(xCase.pszFontName), 0);
        const Tavik_Font* pxFont = Tavik_Font_System::GetCurrentFont();
        ASSERT_NE(pxFont, nullptr);
        ASSERT_EQ(pxFont->m_uNumGlyphPages, 1u);
        const Tavik_Font_GlyphPage& xPage = pxFont->m_pxGlyphPages[0];

        const int32_t iTexture = xPage.m_iTextureIndex;
        ASSERT_GE(iTexture, 0);
        EXPECT_EQ(Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension(xCase.pszTexture)),
                  iTexture);
        EXPECT_EQ(Tavik_Texture_Management::Loaded[iTexture], static_cast<int32_t>(kPermanentGroup))
            << "kept between levels";
        const console::gfx::TexObj* pxTexture = Tavik_GX_Texture_Management::s_apxTextureStorage[iTexture];
        ASSERT_NE(pxTexture, nullptr) << "the texture was loaded from the file";
        ASSERT_EQ(pxTexture->width, xPage.m_uTextureWidth);
        ASSERT_EQ(pxTexture->height, xPage.m_uTextureHeight);
        std::vector<uint8_t> rgba(static_cast<size_t>(pxTexture->width) * pxTexture->height * 4);
        ASSERT_TRUE(console::gfx::DecodeTexels(pxTexture->format, pxTexture->width, pxTexture->height,
                                               pxTexture->image, pxTexture->imageSize, rgba.data()));

        // Every glyph's cell, as the renderer cuts it out: its coverage, and whether anything covered is
        // other than white (which would tint the text colour).
        std::set<std::vector<uint8_t>> xDistinctCells;
        for (uint32_t uGlyph = 0; uGlyph < xPage.m_uNumGlyphs; ++uGlyph) {
            const Tavik_Font_Glyph& xGlyph = xPage.m_pxGlyphs[uGlyph];
            const auto uLeft = static_cast<uint32_t>(xGlyph.m_fU * static_cast<float>(pxTexture->width) + 0.5f);
            const auto uTop = static_cast<uint32_t>(xGlyph.m_fV * static_cast<float>(pxTexture->height) + 0.5f);
            const auto uWidth = static_cast<uint32_t>(xGlyph.m_fAdvance);
            const auto uHeight = static_cast<uint32_t>(pxFont->m_fHeight);
            ASSERT_LE(uLeft + uWidth, pxTexture->width) << "character " << xGlyph.m_uCharacter;
            ASSERT_LE(uTop + uHeight, pxTexture->height) << "character " << xGlyph.m_uCharacter;
            std::vector<uint8_t> xCoverage;
            uint32_t uCovered = 0;
            uint32_t uTinted = 0;
            for (uint32_t y = uTop; y < uTop + uHeight; ++y) {
                for (uint32_t x = uLeft; x < uLeft + uWidth; ++x) {
                    const uint8_t* pTexel = &rgba[(static_cast<size_t>(y) * pxTexture->width + x) * 4];
                    xCoverage.push_back(pTexel[3]);
                    uCovered += pTexel[3] != 0 ? 1u : 0u;
                    uTinted += pTexel[3] != 0 && (pTexel[0] != 255 || pTexel[1] != 255 || pTexel[2] != 255) ? 1u : 0u;
                }
            }
            if (xGlyph.m_uCharacter == u' ') {
                EXPECT_EQ(uCovered, 0u) << "a space draws nothing";
            } else {
                EXPECT_GT(uCovered, 0u) << "character " << xGlyph.m_uCharacter << " has a shape";
                xDistinctCells.insert(xCoverage);
            }
            EXPECT_EQ(uTinted, 0u) << "character " << xGlyph.m_uCharacter;
        }
        EXPECT_EQ(xDistinctCells.size(), xPage.m_uNumGlyphs - 1) << "no two characters look alike";

        Tavik_Font_System::Shutdown();
        Tavik_Texture_Management::Shutdown();
    }
}

// Every letter of every text the disc holds, in each of its languages, has a cell in the menu font: the
// accented letters of the French and Spanish texts too, which the console's own bitmap lacks. The button
// marks of the private-use range are drawn by the game from tiles, not from the font.
TEST_F(DemoTextFilesTest, TheMenuFontHoldsEveryLetterOfTheDiscsTexts) {
    Tavik_Texture_Management::Initialise();
    Tavik_Font_System::Initialise();
    ASSERT_TRUE(Tavik_Texture_Management::LoadTavikFileUsingResetGroup(
        "Graphics\\PAL_13.tvkBE", Tavik_Texture_Management::PERMANENT_RESET_GROUP));
    ASSERT_EQ(Tavik_Font_System::GetFontHandle("\\fonts\\XboxPC_13"), 0);
    const Tavik_Font* const font = Tavik_Font_System::GetCurrentFont();
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->m_uNumGlyphPages, 1u);
    const Tavik_Font_GlyphPage& page = font->m_pxGlyphPages[0];
    for (const int32_t language : {tools::DemoString::kAmerican, tools::DemoString::kFrench,
                                   tools::DemoString::kSpanish}) {
        std::vector<std::u16string> texts;
        for (const auto& [id, text] : tools::TextFileWriter::DemoStrings(language)) {
            texts.push_back(text);
        }
        for (const std::vector<std::u16string>& strings :
             {tools::TextFileWriter::ConsoleStrings(language), tools::DemoPageStrings::ObjectiveStrings(language),
              tools::FrontEndExtras::PediaStrings(language), tools::FrontEndExtras::CreditStrings(language)}) {
            texts.insert(texts.end(), strings.begin(), strings.end());
        }
        std::set<char16_t> missing;
        for (const std::u16string& text : texts) {
            for (const char16_t character : text) {
                const bool drawnByTheGame = character < u' ' || (character >= 0xE000 && character <= 0xF8FF);
                if (!drawnByTheGame && page.FindGlyph(character) == nullptr) {
                    missing.insert(character);
                }
            }
        }
        EXPECT_TRUE(missing.empty()) << "language " << language << ": " << missing.size()
                                     << " characters without a cell, the first " << std::hex
                                     << static_cast<uint32_t>(missing.empty() ? 0 : *missing.begin());
    }
    // An accented letter is not its base letter: the cell of e with an acute accent differs from e's.
    const Tavik_Font_Glyph* const plain = page.FindGlyph(u'e');
    const Tavik_Font_Glyph* const accented = page.FindGlyph(u'\u00E9');
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(accented, nullptr);
    EXPECT_TRUE(plain->m_fU != accented->m_fU || plain->m_fV != accented->m_fV);
    Tavik_Font_System::Shutdown();
    Tavik_Texture_Management::Shutdown();
}

}  // namespace TextFileWriter_test_scope
}  // namespace
