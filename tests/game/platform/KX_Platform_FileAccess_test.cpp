/*
 * Looks up the platform's disc error text for pairs of console language and error number and
 * compares it with the expected wording. Rows of a parameter table carry the language, the error
 * and the text; one test body sets the language, asks for the string, compares it and puts the
 * language back. In the English rows errors 1 and 2 share the insert text, 3 has the unreadable
 * text and 0 gives an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/settings.h"
#include "engine/platform/Tavik_PlatformFileAccessUtils.h"

namespace {
namespace KX_Platform_FileAccess_test_scope {

namespace settings = console::settings;

const std::string kEnglishInsert = "Please insert the Tolvo Skirmer disc.";
const std::string kEnglishUnreadable = "The disc could not be read.\nRefer to the Wii Operations Manual\nfor details.";
// Accented letters are single Latin-1 bytes written as hex escapes. Such an escape swallows all
// hex digits after it, so \xE9 ends here because r is not one; before a letter from a to f the
// literal would have to be split.
const std::string kFrenchInsert = "Veuillez ins\xE9rer le disque\nTolvo Skirmer.";
const std::string kSpanishUnreadable =
    "No se puede leer el disco.\nConsulta el manual de operaciones\nde la consola Wii para obtener\nm\xE1s "
    "informaci\xF3n.";

struct TextCase {
    const char* label;
    uint8_t language;
    int32_t error;
    std::string expected;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const TextCase& row, std::ostream* out) { *out << row.label; }

class DiscErrorTexts : public testing::TestWithParam<TextCase> {};

// EXPECT, unlike ASSERT, goes on after a mismatch, so the saved language is put back for the next
// row.
TEST_P(DiscErrorTexts, FollowTheConsolesLanguage) {
    const uint8_t saved = settings::GetLanguage();
    settings::SetLanguage(GetParam().language);
    EXPECT_EQ(std::string(PlatformProject_GetDiscErrorString(GetParam().error)), GetParam().expected);
    settings::SetLanguage(saved);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DiscErrorTexts,
    testing::Values(TextCase{"EnglishNoDisc", settings::kLanguageEnglish, 1, kEnglishInsert},
                    TextCase{"EnglishWrongDiscSharesTheText", settings::kLanguageEnglish, 2, kEnglishInsert},
                    TextCase{"EnglishUnreadable", settings::kLanguageEnglish, 3, kEnglishUnreadable},
                    TextCase{"French", settings::kLanguageFrench, 2, kFrenchInsert},
                    TextCase{"Spanish", settings::kLanguageSpanish, 3, kSpanishUnreadable},
                    // The German and Italian texts were never written: those consoles show a blank screen.
                    TextCase{"GermanIsBlank", settings::kLanguageGerman, 1, ""},
                    TextCase{"ItalianIsBlank", settings::kLanguageItalian, 3, ""},
                    TextCase{"JapaneseUsesEnglish", settings::kLanguageJapanese, 3, kEnglishUnreadable},
                    TextCase{"DutchUsesEnglish", settings::kLanguageDutch, 1, kEnglishInsert},
                    TextCase{"NoError", settings::kLanguageEnglish, 0, ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.label; });

}  // namespace KX_Platform_FileAccess_test_scope
}  // namespace
