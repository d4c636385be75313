/*
 * Checks Tavik_PrintfToBfr for char and char16_t: the text, the returned count, the terminator and
 * the memory behind the capacity. Run and RunList prepare the format and arguments, call the
 * variadic or the argument-list form, and hand the buffer to Collect. Collect turns it into a
 * Result, which Expect compares with an ASCII text widened to the tested type. Most tests are
 * written once and run for both widths; the last two use literals of a fixed width, because they
 * need characters that the widening cannot produce.
 */
#include "engine/core/Tavik_PrintfToBfr.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <deque>
#include <string>
#include <vector>

namespace {
namespace Tavik_PrintfToBfr_test_scope {

// Runs the formatter of one width with ASCII formats and own-width string arguments written as
// Own("..."), into a buffer with guard characters behind the capacity.
template <typename Char>
class Tavik_PrintfToBfrTest : public ::testing::Test {
protected:
    using String = std::basic_string<Char>;
    using Other = std::conditional_t<std::is_same_v<Char, char>, char16_t, char>;
    // Must not be zero: the whole buffer starts out filled with it, so a zero found later was
    // written by the formatter. It also must not occur in an expected text, or unwritten places
    // could pass for output.
    static constexpr Char GUARD = static_cast<Char>(0x7E);
    static constexpr uint32_t GUARD_COUNT = 8;

    // Marks a string for conversion to the tested width. A bare const char* would go through the
    // general Pass unchanged and reach the char16_t formatter in the wrong width.
    struct Own {
        const char* pszAscii;
    };
    // A string of the other width.
    struct OtherText {
        const char* pszAscii;
    };

    struct Result {
        String xText;       // up to the terminator, or the whole capacity when there is none
        uint32_t uCount;    // the formatter's return value
        bool bTerminated;   // a terminator lies within the capacity
        bool bGuardsIntact;  // nothing written behind the capacity
    };

    // The step through unsigned char keeps bytes above 0x7F in the range 0x80 to 0xFF. Where char
    // is signed, 0xE9 would otherwise become 0xFFE9 in a char16_t.
    static String Widen(const char* pszAscii) {
        String xResult;
        for (const char* p = pszAscii; *p != '\0'; ++p) {
            xResult.push_back(static_cast<Char>(static_cast<unsigned char>(*p)));
        }
        return xResult;
    }

    // Takes every argument that is not one of the two string markers. For those, the overloads
    // below win, since a plain function is preferred to a template when both match equally well.
    template <typename T>
    T Pass(T xValue) {
        return xValue;
    }
    // The returned pointer refers to a string held by the fixture, so it stays valid through the
    // formatter call and until the test ends.
    const Char* Pass(Own xOwn) {
        m_xStrings.push_back(Widen(xOwn.pszAscii));
        return m_xStrings.back().c_str();
    }
    const Other* Pass(OtherText xOther) {
        std::basic_string<Other> xText;
        for (const char* p = xOther.pszAscii; *p != '\0'; ++p) {
            xText.push_back(static_cast<Other>(static_cast<unsigned char>(*p)));
        }
        m_xOtherStrings.push_back(xText);
        return m_xOtherStrings.back().c_str();
    }

    template <typename... Args>
    Result Run(uint32_t uCapacity, bool bTerminate, const char* pszFormat, Args... xArgs) {
        // The extra guard places also mean that a capacity of 0 still comes with a real buffer
        // pointer, which keeps that case apart from the null buffer case.
        std::vector<Char> xBuffer(uCapacity + GUARD_COUNT, GUARD);
        const String xFormat = Widen(pszFormat);
        const uint32_t uCount =
            Tavik_PrintfToBfr(xBuffer.data(), xFormat.c_str(), uCapacity, bTerminate, Pass(xArgs)...);
        return Collect(xBuffer, uCapacity, uCount);
    }

    // The same through the argument-list form.
    template <typename... Args>
    Result RunList(uint32_t uCapacity, bool bTerminate, const char* pszFormat, Args... xArgs) {
        std::vector<Char> xBuffer(uCapacity + GUARD_COUNT, GUARD);
        const String xFormat = Widen(pszFormat);
        const uint32_t uCount =
            CallWithList(xBuffer.data(), xFormat.c_str(), uCapacity, bTerminate ? 1 : 0, Pass(xArgs)...);
        return Collect(xBuffer, uCapacity, uCount);
    }

    // The flag comes as an int: va_start after a parameter that is promoted (a bool) is undefined.
    static uint32_t CallWithList(Char* pBuffer, const Char* pFormat, uint32_t uCapacity, int terminate, ...) {
        va_list xArgs;
        va_start(xArgs, terminate);
        // After this call the list may only be ended, not read again, because the formatter has
        // advanced it by an unknown amount.
        const uint32_t uCount = Tavik_PrintfToBfr(pBuffer, pFormat, xArgs, uCapacity, terminate != 0);
        va_end(xArgs);
        return uCount;
    }

    // Reads the buffer without relying on a terminator. With capacity 4 and "hp=4" in the buffer,
    // the search stops at 4, the text counts as unterminated, and places 4 to 11 are checked as
    // guards.
    static Result Collect(const std::vector<Char>& xBuffer, uint32_t uCapacity, uint32_t uCount) {
        Result xResult{String(), uCount, false, true};
        uint32_t uLength = 0;
        // The capacity test comes first, so the search never runs into the guards and a capacity
        // of 0 reads nothing.
        while (uLength < uCapacity && xBuffer[uLength] != 0) {
            ++uLength;
        }
        xResult.bTerminated = uLength < uCapacity;
        xResult.xText.assign(xBuffer.data(), uLength);
        for (uint32_t u = uCapacity; u < uCapacity + GUARD_COUNT; ++u) {
            // Once one guard has changed, the flag stays false whatever the remaining guards hold.
            xResult.bGuardsIntact = xResult.bGuardsIntact && xBuffer[u] == GUARD;
        }
        return xResult;
    }

    // Checks text, count, termination and guards in one go.
    void Expect(const Result& xResult, const char* pszExpected, uint32_t uExpectedCount, bool bTerminated = true) {
        EXPECT_EQ(xResult.xText, Widen(pszExpected));
        EXPECT_EQ(xResult.uCount, uExpectedCount);
        EXPECT_EQ(xResult.bTerminated, bTerminated);
        EXPECT_TRUE(xResult.bGuardsIntact);
    }
    // For output that fits completely: the count must equal the length of the text, without the
    // terminator, and a terminator must be present.
    void Expect(const Result& xResult, const char* pszExpected) {
        const uint32_t uLength = static_cast<uint32_t>(std::char_traits<char>::length(pszExpected));
        Expect(xResult, pszExpected, uLength, true);
    }

    // A deque keeps its elements in place when more are added at the end. In a vector, growth
    // could move short strings together with their characters and leave the pointers of earlier
    // arguments dangling.
    std::deque<String> m_xStrings;
    std::deque<std::basic_string<Other>> m_xOtherStrings;
};

using CharTypes = ::testing::Types<char, char16_t>;
// Each typed test is compiled once per character type. The fixture is then a dependent base class,
// which is why the tests reach its members through this-> or TestFixture.
TYPED_TEST_SUITE(Tavik_PrintfToBfrTest, CharTypes);

// With termination on, one place is kept for the zero: capacity 4 holds "hp=" and returns 3. With
// it off, the text may use every place, yet a zero still follows if there is room, as with five
// characters in a capacity of 6.
TYPED_TEST(Tavik_PrintfToBfrTest, CapacityAndTermination) {
    using Own = typename TestFixture::Own;
    this->Expect(this->Run(16, true, "%s=%d", Own{"hp"}, 42), "hp=42");
    this->Expect(this->Run(4, true, "%s=%d", Own{"hp"}, 42), "hp=", 3);
    // Without termination the buffer is left full and unterminated.
    this->Expect(this->Run(4, false, "%s=%d", Own{"hp"}, 42), "hp=4", 4, false);
    // Exactly fitting text with room for the terminator.
    this->Expect(this->Run(6, false, "%s=%d", Own{"hp"}, 42), "hp=42");
    // Exactly filling the capacity.
    this->Expect(this->Run(5, true, "%s=%d", Own{"hp"}, 42), "hp=4", 4);
    this->Expect(this->Run(5, false, "%s=%d", Own{"hp"}, 42), "hp=42", 5, false);
    // The only place goes to the terminator, so no character is written and the count is 0.
    this->Expect(this->Run(1, true, "x"), "", 0);
    this->Expect(this->Run(1, false, "x"), "x", 1, false);
    this->Expect(this->Run(8, true, ""), "");
}

TYPED_TEST(Tavik_PrintfToBfrTest, ZeroCapacityAndNullArgumentsWriteNothing) {
    // With no capacity the guards begin at the first place, so even a lone terminator would be
    // noticed.
    auto xResult = this->Run(0, true, "abc");
    EXPECT_EQ(xResult.uCount, 0u);
    EXPECT_TRUE(xResult.bGuardsIntact);
    xResult = this->Run(0, false, "%s", typename TestFixture::Own{"abc"});
    EXPECT_EQ(xResult.uCount, 0u);
    EXPECT_TRUE(xResult.bGuardsIntact);

    // Filled with ones so that any write to the first place shows, a terminating zero included.
    TypeParam acBuffer[4] = {1, 1, 1, 1};
    const auto xFormat = TestFixture::Widen("abc");
    EXPECT_EQ(Tavik_PrintfToBfr(static_cast<TypeParam*>(nullptr), xFormat.c_str(), 4u, true), 0u);
    EXPECT_EQ(Tavik_PrintfToBfr(acBuffer, static_cast<const TypeParam*>(nullptr), 4u, true), 0u);
    EXPECT_EQ(acBuffer[0], 1);
}

TYPED_TEST(Tavik_PrintfToBfrTest, StringsAndPadding) {
    using Own = typename TestFixture::Own;
    this->Expect(this->Run(32, true, "%-6s|", Own{"ab"}), "ab    |");
    this->Expect(this->Run(32, true, "%6s|", Own{"ab"}), "    ab|");
    // For strings the zero flag pads behind the text, and so it gives the same result with or
    // without the minus sign. Numbers differ: %05d puts its zeros in front.
    this->Expect(this->Run(32, true, "%06s|", Own{"ab"}), "ab0000|");
    this->Expect(this->Run(32, true, "%-06s|", Own{"ab"}), "ab0000|");
    this->Expect(this->Run(32, true, "%1s|", Own{"abc"}), "abc|");
    this->Expect(this->Run(32, true, "%.2s", Own{"abcdef"}), "ab");
    this->Expect(this->Run(32, true, "%.0s|", Own{"abcdef"}), "|");
    // Precision cuts first and width pads what is left: "abcdef" becomes "ab", then three spaces
    // bring it to 5.
    this->Expect(this->Run(32, true, "%5.2s|", Own{"abcdef"}), "   ab|");
    this->Expect(this->Run(32, true, "%s", static_cast<const TypeParam*>(nullptr)), "[NULL]");
    // The replacement for a null string is padded like ordinary text, so its six characters get
    // two spaces.
    this->Expect(this->Run(32, true, "%8s|", static_cast<const TypeParam*>(nullptr)), "  [NULL]|");
    // Width and precision from the arguments, before the value.
    this->Expect(this->Run(32, true, "%*s|%.*s|", 4, Own{"ab"}, 3, Own{"abcdef"}), "  ab|abc|");
    // A negative width from the arguments left-justifies; a negative precision counts as none.
    this->Expect(this->Run(32, true, "%*s|%.*s|", -4, Own{"ab"}, -1, Own{"abcdef"}), "ab  |abcdef|");
    // Padding stops at the capacity too.
    this->Expect(this->Run(6, true, "%100s", Own{"ab"}), "     ", 5);
}

TYPED_TEST(Tavik_PrintfToBfrTest, CharactersOfBothWidths) {
    // %c takes a character of the formatter's own width and %C one of the other width.
    this->Expect(this->Run(32, true, "[%c%C]", static_cast<TypeParam>('x'), static_cast<typename TestFixture::Other>('y')),
                 "[xy]");
    // A plain char works for both formatters, because char and char16_t are both promoted to int
    // when passed through the ellipsis.
    this->Expect(this->Run(32, true, "[%3c]", 'z'), "[  z]");
    this->Expect(this->Run(32, true, "[%-3c]", 'z'), "[z  ]");
}

TYPED_TEST(Tavik_PrintfToBfrTest, NumericConversions) {
    this->Expect(this->Run(64, true, "%*d", 5, 42), "   42");
    this->Expect(this->Run(64, true, "%d|%i|%+d|% d|%05d|%-4d|", -7, 8, 9, 10, -11, 12), "-7|8|+9| 10|-0011|12  |");
    this->Expect(this->Run(64, true, "%u|%x|%X|%#x|%o|%#o", 4294967295u, 255u, 255u, 255u, 8u, 8u),
                 "4294967295|ff|FF|0xff|10|010");
    // Precision on an integer is a minimum number of digits, so 7 becomes 07, while 987 with .4
    // becomes 0987.
    this->Expect(this->Run(64, true, "%.2d:%.2d|%.4d", 7, 5, 987), "07:05|0987");
    // The length modifiers cut the value to their type: 70000 less 65536 leaves 4464 for %hd, and
    // 513 less 512 leaves 1 for %hhu. The %ld argument needs a long of 64 bits.
    this->Expect(this->Run(64, true, "%hd|%hhu|%ld|%lld|%llx", 70000, 513, -5000000000L, -9000000000LL,
                           0x123456789ABCull),
                 "4464|1|-5000000000|-9000000000|123456789abc");
    this->Expect(this->Run(64, true, "%zu|%jd|%td", static_cast<size_t>(123), static_cast<intmax_t>(-4),
                           static_cast<ptrdiff_t>(5)),
                 "123|-4|5");
    // -2.25 lies exactly between two results with one decimal and is rounded to the even digit,
    // giving -2.2.
    this->Expect(this->Run(64, true, "%.3f|%6.1f|%e|%g|%G|%Lf", 3.14159, -2.25, 1500.0, 0.0001, 1e20, 1.5L),
                 "3.142|  -2.2|1.500000e+03|0.0001|1E+20|1.500000");
    this->Expect(this->Run(64, true, "%*.*f", 8, 2, 3.14159), "    3.14");
    // A numeric conversion yields at most 63 characters.
    this->Expect(this->Run(200, true, "%100d|", 1), "                                                               |");
    // Left-justified, the digit comes first and 62 spaces follow before the limit of 63. In the
    // right-justified case above, 99 spaces would precede the digit, so only spaces survive the
    // cut. The bar is ordinary text and follows in both.
    this->Expect(this->Run(200, true, "%-2000000000d|", 1), "1                                                              |");
    // Cut at the capacity like any other text.
    this->Expect(this->Run(4, true, "%d", 123456), "123", 3);
}

TYPED_TEST(Tavik_PrintfToBfrTest, PercentCountsAndUnknownConversions) {
    this->Expect(this->Run(32, true, "100%%"), "100%");
    // A width before the second percent sign is read but has no effect: one percent sign comes out
    // without padding.
    this->Expect(this->Run(32, true, "%5%|"), "%|");
    this->Expect(this->Run(32, true, "a%yb"), "a%yb");
    // An unknown conversion is copied with its flags, width and precision and takes no argument,
    // so the 3 is still there for %d.
    this->Expect(this->Run(32, true, "%-5.2y|%d", 3), "%-5.2y|3");
    // A format that ends inside a directive copies what there is and stops.
    this->Expect(this->Run(32, true, "abc%"), "abc%");
    this->Expect(this->Run(32, true, "abc%-0"), "abc%-0");

    // %n is not supported: its pointer argument is passed over and nothing is written through it.
    int iCount = -1;
    short hCount = -1;
    long long llCount = -1;
    // The 7 comes out right only if %n and %hn each step over their pointer. Otherwise %d would
    // read one of the addresses.
    this->Expect(this->Run(32, true, "ab%ncd%hn%d%lln", &iCount, &hCount, 7, &llCount), "abcd7");
    EXPECT_EQ(iCount, -1);
    EXPECT_EQ(hCount, -1);
    EXPECT_EQ(llCount, -1);
    // As the pointer is not written through, a null one is accepted as well.
    this->Expect(this->Run(32, true, "a%nb", static_cast<int*>(nullptr)), "ab");
    iCount = -1;
    this->Expect(this->Run(3, false, "abcdef%n", &iCount), "abc", 3, false);
    EXPECT_EQ(iCount, -1);  // never reached: writing stopped when the room was used up
}

TYPED_TEST(Tavik_PrintfToBfrTest, ArgumentListFormMatchesTheVariadicForm) {
    using Own = typename TestFixture::Own;
    this->Expect(this->RunList(16, true, "%s=%d", Own{"hp"}, 42), "hp=42");
    this->Expect(this->RunList(4, false, "%s=%d", Own{"hp"}, 42), "hp=4", 4, false);
    // Mixes an int for the width, a string pointer and a double, so the list has to be read in
    // order and with the right types.
    this->Expect(this->RunList(32, true, "%*s|%.1f", 3, Own{"a"}, 2.25), "  a|2.2");
}

TYPED_TEST(Tavik_PrintfToBfrTest, NeverWritesPastTheCapacity) {
    using Own = typename TestFixture::Own;
    using OtherText = typename TestFixture::OtherText;
    // The text for an unlimited buffer, 28 characters long. %n adds nothing, so the bar directly
    // follows the space after [NULL].
    const char* pszFull = "[ab] 12345 xyz 3.50 [NULL] |";
    const uint32_t uFullLength = static_cast<uint32_t>(std::char_traits<char>::length(pszFull));
    // Runs from 0 to 30, so the cut falls once at every position, inside each conversion and
    // between them, and the last steps leave room to spare.
    for (uint32_t uCapacity = 0; uCapacity <= uFullLength + 2; ++uCapacity) {
        for (bool bTerminate : {true, false}) {
            const auto xResult = this->Run(uCapacity, bTerminate, "[%s] %d %S %4.2f %s %n|", Own{"ab"}, 12345,
                                           OtherText{"xyz"}, 3.5, static_cast<const TypeParam*>(nullptr),
                                           static_cast<int*>(nullptr));
            SCOPED_TRACE(testing::Message() << "capacity " << uCapacity << ", terminate " << bTerminate);
            EXPECT_TRUE(xResult.bGuardsIntact);
            EXPECT_LE(xResult.uCount, uCapacity);
            const auto xFull = TestFixture::Widen(pszFull);
            // Strictly greater, because a complete text with its terminator needs 29 places. From
            // there on, both settings of the flag give the same result.
            if (uCapacity > uFullLength) {
                EXPECT_EQ(xResult.xText, xFull);
                EXPECT_EQ(xResult.uCount, uFullLength);
            } else if (uCapacity > 0 && bTerminate) {
                EXPECT_TRUE(xResult.bTerminated);
                // At a capacity of 28 the terminator displaces the last character, leaving 27.
                EXPECT_EQ(xResult.xText, xFull.substr(0, uCapacity - 1));
                EXPECT_EQ(xResult.uCount, uCapacity - 1);
            } else {
                // Covers runs without termination and also capacity 0, where even a requested
                // terminator has no place. The text is then empty and the count 0.
                EXPECT_FALSE(xResult.bTerminated);
                EXPECT_EQ(xResult.xText, xFull.substr(0, uCapacity));
                EXPECT_EQ(xResult.uCount, uCapacity);
            }
        }
    }
}

// ---- Mixing widths --------------------------------------------------------------------------------

TEST(Tavik_PrintfToBfrWidthTest, Utf16FormatterTakesNarrowStringsWithCapitalS) {
    char16_t awszBuffer[32];
    // The count is in characters, not bytes: four for "file", one for the slash and two for the
    // UTF-16 text make 7.
    EXPECT_EQ(Tavik_PrintfToBfr(awszBuffer, u"%S/%s", 32u, true, "file", u"\u65E5\u672C"), 7u);
    EXPECT_EQ(std::u16string(awszBuffer), u"file/\u65E5\u672C");
    // 8-bit characters above 0x7F become U+0080 .. U+00FF.
    EXPECT_EQ(Tavik_PrintfToBfr(awszBuffer, u"%S%C", 32u, true, "caf\xE9", '\xFF'), 5u);
    // Where char is signed, '\xFF' arrives as the int -1. It has to be reduced to one byte before
    // it is stored, or the result would be U+FFFF.
    EXPECT_EQ(std::u16string(awszBuffer), u"caf\u00E9\u00FF");
    // %c keeps all 16 bits of a character of the formatter's own width.
    EXPECT_EQ(Tavik_PrintfToBfr(awszBuffer, u"%c", 32u, true, u'\u20AC'), 1u);
    EXPECT_EQ(awszBuffer[0], u'\u20AC');
    EXPECT_EQ(Tavik_PrintfToBfr(awszBuffer, u"%S", 32u, true, static_cast<const char*>(nullptr)), 6u);
    EXPECT_EQ(std::u16string(awszBuffer), u"[NULL]");
}

TEST(Tavik_PrintfToBfrWidthTest, NarrowFormatterTakesUtf16StringsWithCapitalS) {
    char acBuffer[32];
    EXPECT_EQ(Tavik_PrintfToBfr(acBuffer, "%s/%S", 32u, true, "file", u"name"), 9u);
    EXPECT_STREQ(acBuffer, "file/name");
    // Characters above U+00FF have no 8-bit form; Latin-1 ones keep their code.
    EXPECT_EQ(Tavik_PrintfToBfr(acBuffer, "%S|%C|%C", 32u, true, u"\u00E9\u20AC!", u'\u4E00', u'\u00FC'), 7u);
    // A character without an 8-bit form becomes one question mark, so the count still matches the
    // source: three characters, a bar, one, a bar and one make 7.
    EXPECT_STREQ(acBuffer, "\xE9?!|?|\xFC");
    // Precision counts characters of the source. The first one is taken and replaced, and "xyz" is
    // left out.
    EXPECT_EQ(Tavik_PrintfToBfr(acBuffer, "%.1S", 32u, true, u"\u20ACxyz"), 1u);
    EXPECT_STREQ(acBuffer, "?");
    EXPECT_EQ(Tavik_PrintfToBfr(acBuffer, "%S", 32u, true, static_cast<const char16_t*>(nullptr)), 6u);
    EXPECT_STREQ(acBuffer, "[NULL]");
}

}  // namespace Tavik_PrintfToBfr_test_scope
}  // namespace
