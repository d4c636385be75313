// The LTXT and PTXT readers, fed chunk streams made by the text writer.
#include "engine/text/Tavik_Chunk_LocalText.h"

#include <gtest/gtest.h>

#include "engine/text/Tavik_Chunk_LocalText_Page.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace Tavik_Chunk_LocalText_test_scope {

using text_test::ReadChunks;
using text_test::Text;
using tools::ChunkWriter;
using tools::TextFileWriter;

// Fixture that puts the static text tables, the current language and the reset group into a known
// state, and registers both readers by chunk id so that ReadChunks can reach them.
class LocalTextChunkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_LocalisedText::Shutdown();
        // The trailing parentheses set every slot to null, which marks it as free. Without them
        // the slots would hold indeterminate pointers.
        Tavik_LocalisedText::g_ppxPageStorage = new Tavik_LocalisedText_Page*[Tavik_LocalisedText::kNumPageSlots]();
        Tavik_LocalisedText::s_bLocalisedTextOperational = true;
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("LTXT"),
                                                  &Tavik_RunChunkReader<Tavik_Chunk_LocalText>);
        Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("PTXT"),
                                                  &Tavik_RunChunkReader<Tavik_Chunk_LocalText_Page>);
    }
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        // Language and reset group are static and would carry over into later tests, where the
        // language also changes how lines are split.
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    }
    // Takes a plain integer so that tests can loop over the languages or keep them in a table.
    static void SetLanguage(int32_t iLanguage) {
        Tavik_LocalisedText::g_eCurrentLanguage = static_cast<Tavik_LocalisedText_Language>(iLanguage);
    }
    // A table chunk written by hand: count, optional language word, then (length, units) as given.
    static ChunkWriter RawTable(uint32_t uCount, const std::vector<std::vector<uint32_t>>& aaEntries) {
        ChunkWriter xWriter;
        // Version 3 has no language word, so the entries follow the count directly.
        xWriter.Begin("LTXT", 3, 0, {uCount});
        for (const std::vector<uint32_t>& aEntry : aaEntries) {
            // The first element is the length as declared, written without regard to how many
            // units follow, which lets a test claim 1000 units and supply two. An entry must have
            // at least this element.
            xWriter.U32(aEntry[0]);
            for (size_t u = 1; u < aEntry.size(); ++u) {
                xWriter.Char16(static_cast<char16_t>(aEntry[u]));
            }
        }
        xWriter.End().Terminator();
        return xWriter;
    }
};

TEST_F(LocalTextChunkTest, VersionThreeTablesAreTakenInEveryLanguage) {
    // Version 3 tables name no language, so there is nothing to compare with the current one and
    // each language must accept them.
    for (int32_t iLanguage = 0; iLanguage < TAVIK_LANGUAGE_COUNT; ++iLanguage) {
        SetLanguage(iLanguage);
        ChunkWriter xWriter;
        TextFileWriter::LocalText(xWriter, 3, 0, {{0, u"zero"}, {2, u"two"}});
        xWriter.Terminator();
        EXPECT_EQ(ReadChunks(xWriter), std::vector<bool>{true}) << iLanguage;
        // The table is sized by the highest index, not by the number of strings: indices 0 and 2
        // make three entries, and the gap at 1 reads as null.
        EXPECT_EQ(Tavik_LocalisedText::GetMaxStrings(), 3u);
        EXPECT_EQ(Text(Tavik_LocalisedText::GetString(0)), u"zero");
        EXPECT_EQ(Text(Tavik_LocalisedText::GetString(1)), u"<null>");
        EXPECT_EQ(Text(Tavik_LocalisedText::GetString(2)), u"two");
    }
}

TEST_F(LocalTextChunkTest, VersionFourTablesMustBeOfTheCurrentLanguage) {
    SetLanguage(TAVIK_LANGUAGE_AMERICAN);
    ChunkWriter xWriter;
    TextFileWriter::LocalText(xWriter, 4, TAVIK_LANGUAGE_AMERICAN, {{0, u"color"}});
    TextFileWriter::LocalText(xWriter, 4, TAVIK_LANGUAGE_FRENCH, {{0, u"couleur"}});
    TextFileWriter::LocalText(xWriter, 2, TAVIK_LANGUAGE_AMERICAN, {{0, u"old"}});
    TextFileWriter::LocalText(xWriter, 5, TAVIK_LANGUAGE_AMERICAN, {{0, u"new"}});
    xWriter.Terminator();
    // One result per chunk: the matching language is taken, French is refused for its language,
    // and versions 2 and 5 are refused although their language matches.
    EXPECT_EQ(ReadChunks(xWriter), (std::vector<bool>{true, false, false, false}));
    // The three refused chunks came later and must not have disturbed the first table.
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(0)), u"color");
}

TEST_F(LocalTextChunkTest, StringsAreTerminatedInTheirLastUnitAndEmptyLengthsStayEmpty) {
    // "abc" stored without its terminator reads as "ab"; a length of 0 must not write in front of the
    // text; the string after it still reads.
    const ChunkWriter xWriter = RawTable(3, {{3, 'a', 'b', 'c'}, {0}, {2, 'x', 0}});
    EXPECT_EQ(ReadChunks(xWriter), std::vector<bool>{true});
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(0)), u"ab");
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(1)), u"<null>");
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(2)), u"x");
}

TEST_F(LocalTextChunkTest, LengthsAndCountsBeyondTheChunkAreRefused) {
    ChunkWriter xGood;
    TextFileWriter::LocalText(xGood, 3, 0, {{0, u"kept"}});
    xGood.Terminator();
    ASSERT_EQ(ReadChunks(xGood), std::vector<bool>{true});

    // A count the chunk cannot hold is refused before anything changes.
    EXPECT_EQ(ReadChunks(RawTable(0x40000000u, {{2, 'x', 0}})), std::vector<bool>{false});
    // Each entry needs at least its 4-byte length, so 0x40000000 entries need 4 GiB. In 32 bits
    // that product wraps to 0, so a size check that multiplies in 32 bits would wrongly pass.
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(0)), u"kept");

    // A length reaching past the chunk refuses the whole table: the one before it stays.
    EXPECT_EQ(ReadChunks(RawTable(2, {{2, 'a', 0}, {1000, 'b', 0}})), std::vector<bool>{false});
    // Entry 0 of the refused table, "a", was valid and still must not replace "kept". The size
    // also stays at 1 and does not become 2.
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(0)), u"kept");
    EXPECT_EQ(Tavik_LocalisedText::GetMaxStrings(), 1u);
}

TEST_F(LocalTextChunkTest, PagesOfOlderVersionsCountAsEnglish) {
    struct Case {
        const char* pszName;
        uint32_t uVersion;
        int32_t iChunkLanguage;
        int32_t iCurrentLanguage;
        bool bTaken;
    };
    // Versions 3 and 4 have no language of their own and count as English, so they are refused
    // while French is current. Version 5 names its language and must match; version 6 is not known
    // to the reader.
    const Case aCases[] = {
        {"v3 in English", 3, 0, TAVIK_LANGUAGE_ENGLISH, true},
        {"v3 in French", 3, 0, TAVIK_LANGUAGE_FRENCH, false},
        {"v4 with a name", 4, 0, TAVIK_LANGUAGE_ENGLISH, true},
        {"v5 of the language", 5, TAVIK_LANGUAGE_FRENCH, TAVIK_LANGUAGE_FRENCH, true},
        {"v5 of another language", 5, TAVIK_LANGUAGE_SPANISH, TAVIK_LANGUAGE_FRENCH, false},
        {"v6", 6, 0, TAVIK_LANGUAGE_ENGLISH, false},
    };
    for (const Case& xCase : aCases) {
        // A page that is already loaded keeps its first strings, so page 40 must be removed before
        // the next row or the old text would answer for it.
        Tavik_LocalisedText::ResetPages(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
        SetLanguage(xCase.iCurrentLanguage);
        ChunkWriter xWriter;
        TextFileWriter::LocalTextPage(xWriter, xCase.uVersion, 40, xCase.iChunkLanguage, "credits page",
                                      {u"first", u"second"});
        xWriter.Terminator();
        EXPECT_EQ(ReadChunks(xWriter), std::vector<bool>{xCase.bTaken}) << xCase.pszName;
        // A page that was not loaded answers with an empty string, unlike a missing string on a
        // loaded page, which is a null pointer.
        EXPECT_EQ(Text(Tavik_LocalisedText::GetString(1, 40)), xCase.bTaken ? u"second" : u"") << xCase.pszName;
    }
}

TEST_F(LocalTextChunkTest, APageLoadedTwiceKeepsItsFirstStrings) {
    ChunkWriter xWriter;
    TextFileWriter::LocalTextPage(xWriter, 3, 9, 0, "", {u"a", u"b"});
    // The second version differs in text, in length and in its number of strings, so replacing,
    // overwriting in place or extending the page would each be noticed.
    TextFileWriter::LocalTextPage(xWriter, 3, 9, 0, "", {u"a much longer replacement", u"c", u"d"});
    xWriter.Terminator();
    // The repeated page is reported as read although nothing of it is stored.
    EXPECT_EQ(ReadChunks(xWriter), (std::vector<bool>{true, true}));
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(0, 9)), u"a");
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(1, 9)), u"b");
    EXPECT_EQ(Tavik_LocalisedText::GetString(2, 9), nullptr);
}

TEST_F(LocalTextChunkTest, PagesTakeTheCurrentResetGroupAndAThirtySecondIsRefused) {
    ChunkWriter xWriter;
    // A page takes the group that is current while it is read, so the group has to be set before
    // ReadChunks and not merely before the chunk is written.
    Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LANGUAGE);
    TextFileWriter::LocalTextPage(xWriter, 3, 0, 0, "", {u"language page"});
    xWriter.Terminator();
    ASSERT_EQ(ReadChunks(xWriter), std::vector<bool>{true});
    Tavik_LocalisedText::SetPageResetGroup(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);

    ChunkWriter xMore;
    // Page 0 already holds one slot, so these kNumPageSlots pages are one more than fit and only
    // the last finds no room.
    for (uint32_t uPage = 1; uPage <= Tavik_LocalisedText::kNumPageSlots; ++uPage) {
        TextFileWriter::LocalTextPage(xMore, 3, uPage, 0, "", {u"level page"});
    }
    xMore.Terminator();
    const std::vector<bool> aResults = ReadChunks(xMore);
    ASSERT_EQ(aResults.size(), Tavik_LocalisedText::kNumPageSlots);
    EXPECT_FALSE(aResults.back());
    // Page 30 is the last that fitted; the refusal after it leaves the loaded pages usable.
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(0, 30)), u"level page");

    // Resetting one group frees its pages only: the language page survives, and page 30 is gone.
    Tavik_LocalisedText::ResetPages(Tavik_LocalisedText::PAGERESETGROUP_LEVEL);
    EXPECT_EQ(Text(Tavik_LocalisedText::GetString(0, 0)), u"language page");
    EXPECT_EQ(Tavik_LocalisedText::GetPage(30), nullptr);
}

}  // namespace Tavik_Chunk_LocalText_test_scope
}  // namespace
