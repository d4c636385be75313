/*
 * Checks the text helpers that parse decimal numbers, replace part of a text, compare its start or
 * end and fold capitals. Parsing and replacing run through tables of cases, and a failing parse
 * row prints its text in quotes so that blanks show. Ownership differs between helpers: Replace
 * returns a block that the caller frees with Tavik_Free, while MakeLowercase changes the caller's
 * buffer in place.
 */
#include "engine/core/Tavik_StringUtil.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Tavik_MemoryManagement_System.h"

namespace {
namespace Tavik_StringUtil_test_scope {

TEST(Tavik_StringUtilTest, GetFloatValueAcceptsDecimalNumbers) {
    struct Case {
        const char* pszText;
        float fExpected;
    };
    // Blanks may stand on either side, one f may follow the digits, and digits may be missing on
    // one side of the point. After a blank the rest is ignored, so "1.5 x" gives 1.5. The "-0" row
    // does not check the sign, since EXPECT_FLOAT_EQ takes -0 and 0 as equal.
    const Case aCases[] = {
        {" -1.5f", -1.5f}, {"0.25", 0.25f}, {".5", 0.5f},   {"+3", 3.0f},      {"\t42.", 42.0f},
        {"7 ", 7.0f},      {"2.5\n", 2.5f}, {"1.5 x", 1.5f}, {"-0", -0.0f},    {"0.1", 0.1f},
        {"100f", 100.0f},  {"12.75f\t", 12.75f},
    };
    for (const Case& xCase : aCases) {
        float fValue = 99.0f;
        EXPECT_TRUE(Tavik_StringUtil::GetFloatValue(xCase.pszText, &fValue)) << '"' << xCase.pszText << '"';
        EXPECT_FLOAT_EQ(fValue, xCase.fExpected) << '"' << xCase.pszText << '"';
    }
}

TEST(Tavik_StringUtilTest, GetFloatValueRefusesOtherTextAndLeavesTheValue) {
    // At least one digit is required, and exponents, a second f or other text right after the
    // number are refused: "1.5x" fails where "1.5 x" passes.
    for (const char* pszText : {"1.5x", "abc", "1e3", "", "   ", "-", "+.", ".", "1.5ff", "--1", "1,5", "f"}) {
        float fValue = 99.0f;
        EXPECT_FALSE(Tavik_StringUtil::GetFloatValue(pszText, &fValue)) << '"' << pszText << '"';
        EXPECT_EQ(fValue, 99.0f) << '"' << pszText << '"';
    }
    float fValue = 99.0f;
    EXPECT_FALSE(Tavik_StringUtil::GetFloatValue(nullptr, &fValue));
    EXPECT_FALSE(Tavik_StringUtil::GetFloatValue("1", nullptr));
}

TEST(Tavik_StringUtilTest, Replace) {
    struct Case {
        const char* pszText;
        uint32_t uStart;
        uint32_t uCount;
        const char* pszInsert;
        const char* pszExpected;
    };
    // The first row keeps "ab", drops the two characters "cd", puts in "XY" and adds the rest,
    // "ef". A null insert only deletes.
    const Case aCases[] = {
        {"abcdef", 2, 2, "XY", "abXYef"},   {"abcdef", 0, 0, "XY", "XYabcdef"}, {"abcdef", 6, 0, "XY", "abcdefXY"},
        {"abcdef", 1, 4, nullptr, "af"},    {"abcdef", 0, 6, "", ""},           {"", 0, 0, "new", "new"},
        {"abcdef", 3, 1, "longer", "abclongeref"},
        // Past the end: cut back to the text rather than read beyond it.
        {"abc", 2, 10, "Z", "abZ"},         {"abc", 10, 1, "Z", "abcZ"},
    };
    for (const Case& xCase : aCases) {
        char* pszResult = Tavik_StringUtil::Replace(xCase.pszText, xCase.uStart, xCase.uCount, xCase.pszInsert);
        ASSERT_NE(pszResult, nullptr);
        EXPECT_STREQ(pszResult, xCase.pszExpected);
        // The result must be separate from the input, because it is freed next and the input is a
        // literal.
        EXPECT_NE(pszResult, xCase.pszText);
        Tavik_Free(pszResult);
    }
    EXPECT_EQ(Tavik_StringUtil::Replace(nullptr, 0, 0, "x"), nullptr);
}

TEST(Tavik_StringUtilTest, StartsWithAndEndsWith) {
    EXPECT_TRUE(Tavik_StringUtil::StartsWith("Sounds\\Music", "sounds", true));
    EXPECT_FALSE(Tavik_StringUtil::StartsWith("Sounds\\Music", "sounds", false));
    EXPECT_TRUE(Tavik_StringUtil::StartsWith("Sounds", "Sounds", false));
    EXPECT_TRUE(Tavik_StringUtil::StartsWith("abc", "", false));
    EXPECT_FALSE(Tavik_StringUtil::StartsWith("ab", "abc", true));
    EXPECT_FALSE(Tavik_StringUtil::StartsWith(nullptr, "a", true));
    EXPECT_FALSE(Tavik_StringUtil::StartsWith("a", nullptr, true));
    // Only A-Z fold; other bytes compare as they are.
    EXPECT_FALSE(Tavik_StringUtil::StartsWith("[x", "{x", true));

    EXPECT_TRUE(Tavik_StringUtil::EndsWith("wall.TVKBE", ".tvkBE", true));
    EXPECT_FALSE(Tavik_StringUtil::EndsWith("wall.TVKBE", ".tvkBE", false));
    EXPECT_TRUE(Tavik_StringUtil::EndsWith("abc", "", false));
    EXPECT_TRUE(Tavik_StringUtil::EndsWith("abc", "abc", false));
    // A suffix longer than the text cannot match, even though "bc" agrees with its end.
    EXPECT_FALSE(Tavik_StringUtil::EndsWith("bc", "abc", true));
    EXPECT_FALSE(Tavik_StringUtil::EndsWith(nullptr, "", true));
    EXPECT_FALSE(Tavik_StringUtil::EndsWith("abc", nullptr, true));
}

TEST(Tavik_StringUtilTest, MakeLowercaseFoldsOnlyCapitals) {
    // This is an array and not a pointer to a literal, because the folding writes into it. The
    // byte 0xC9 is a capital in Latin-1 but lies outside A-Z, so it stays.
    char acText[] = "Graphics\\HUD\\Radar_01.TGA \xC9";
    Tavik_StringUtil::MakeLowercase(acText);
    EXPECT_STREQ(acText, "graphics\\hud\\radar_01.tga \xC9");
    Tavik_StringUtil::MakeLowercase(nullptr);
}

}  // namespace Tavik_StringUtil_test_scope
}  // namespace
