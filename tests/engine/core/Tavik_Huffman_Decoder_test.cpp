#include "engine/core/Tavik_Huffman_Decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tools/lib/HuffmanEncoder.h"

namespace {
namespace Tavik_Huffman_Decoder_test_scope {

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

// A header with the given counts per code length and the last entries of the symbol list, followed by
// coded words.
std::vector<uint8_t> HandMadeStream(const std::vector<int32_t>& counts, const std::string& lastSymbols,
                                    const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes(Tavik_Huffman_Decoder::HEADER_SIZE + 4 * words.size(), 0);
    PutU32(bytes, 0, static_cast<uint32_t>(4 * words.size()));
    for (size_t i = 0; i < counts.size(); ++i) {
        PutU32(bytes, 8 + 4 * i, static_cast<uint32_t>(counts[i]));
    }
    // The list is used from its last entry backwards: lastSymbols[0] is entry 255.
    for (size_t i = 0; i < lastSymbols.size(); ++i) {
        bytes[52 + 255 - i] = static_cast<uint8_t>(lastSymbols[i]);
    }
    for (size_t i = 0; i < words.size(); ++i) {
        PutU32(bytes, Tavik_Huffman_Decoder::HEADER_SIZE + 4 * i, words[i]);
    }
    return bytes;
}

std::string Decode(Tavik_Huffman_Decoder& decoder, uint32_t count) {
    std::string out(count, '\0');
    out.resize(decoder.Decompress(out.data(), count));
    return out;
}

TEST(HuffmanDecoder, TwoOneBitCodesDecodeBitZeroToTheLastSymbolAndBitOneToTheOneBefore) {
    // Stream bits from the lowest of the word up: 0, 1, 1, 0, 1.
    const uint32_t word = 0b10110u;
    const std::vector<uint8_t> stream = HandMadeStream({2}, "AB", {word});
    auto decoder = std::make_unique<Tavik_Huffman_Decoder>();
    ASSERT_TRUE(decoder->BeginFromMemory(stream.data(), static_cast<uint32_t>(stream.size())));
    EXPECT_EQ(Decode(*decoder, 5), "ABBAB");
    for (uint32_t index : {0u, 2u, 2046u}) {
        EXPECT_EQ(decoder->GetEntryLength(index), 1u);
        EXPECT_EQ(decoder->GetEntrySymbol(index), 'A');
    }
    EXPECT_EQ(decoder->GetEntrySymbol(1), 'B');
}

TEST(HuffmanDecoder, CodesAreCanonicalShortestFirst) {
    // Lengths 1, 2, 2: codes 0, 10, 11 for 'a', 'b', 'c'. "a c b a" as code bits 0 11 10 0.
    const uint32_t bits = 0b0'01'11'0u;  // read order from the lowest bit: 0,1,1,1,0,0
    const std::vector<uint8_t> stream = HandMadeStream({1, 2}, "abc", {bits});
    auto decoder = std::make_unique<Tavik_Huffman_Decoder>();
    ASSERT_TRUE(decoder->BeginFromMemory(stream.data(), static_cast<uint32_t>(stream.size())));
    EXPECT_EQ(Decode(*decoder, 4), "acba");
}

TEST(HuffmanDecoder, AnEmptyTableEntryIsADecodeErrorNotALoop) {
    // One 1-bit code only: a 1 bit leads nowhere.
    const std::vector<uint8_t> stream = HandMadeStream({1}, "z", {0b100u});
    auto decoder = std::make_unique<Tavik_Huffman_Decoder>();
    ASSERT_TRUE(decoder->BeginFromMemory(stream.data(), static_cast<uint32_t>(stream.size())));
    EXPECT_EQ(Decode(*decoder, 10), "zz");
    EXPECT_TRUE(decoder->HasFailed());
    EXPECT_EQ(Decode(*decoder, 1), "");
}

TEST(HuffmanDecoder, TheCodedStreamsEndIsTheEndOfTheData) {
    // 32 one-bit codes fill the only word; the 33rd symbol has no bits left.
    const std::vector<uint8_t> stream = HandMadeStream({2}, "01", {0xFFFF0000u});
    auto decoder = std::make_unique<Tavik_Huffman_Decoder>();
    ASSERT_TRUE(decoder->BeginFromMemory(stream.data(), static_cast<uint32_t>(stream.size())));
    EXPECT_EQ(Decode(*decoder, 40), std::string(16, '0') + std::string(16, '1'));
    EXPECT_TRUE(decoder->HasFailed());
}

TEST(HuffmanDecoder, AStreamShorterThanItsHeaderSaysFails) {
    std::vector<uint8_t> stream = HandMadeStream({2}, "01", {0u, 0u});
    stream.resize(stream.size() - 4);
    auto decoder = std::make_unique<Tavik_Huffman_Decoder>();
    ASSERT_TRUE(decoder->BeginFromMemory(stream.data(), static_cast<uint32_t>(stream.size())));
    EXPECT_LT(Decode(*decoder, 64).size(), 64u);
    EXPECT_TRUE(decoder->HasFailed());
}

// ---- Headers the encoder never writes ------------------------------------------------------------------
// The table is built the way the coder's own tables are: nothing is refused. The symbol list here is
// entry i = i ^ 0x5A, so the k-th code (k < 256) stands for (255 - k) ^ 0x5A and a listed 0 is told
// apart from the 0 of a code that has no symbol.

constexpr uint8_t ListedSymbolOfCode(uint32_t code) { return static_cast<uint8_t>((255u - code) ^ 0x5Au); }

struct EntryProbe {
    uint32_t index;  // the next 11 stream bits, the first one lowest
    uint8_t length;
    uint8_t symbol;
};

struct TableCase {
    const char* label;
    std::vector<int32_t> counts;
    std::vector<EntryProbe> probes;
    uint32_t emptyEntries;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const TableCase& row, std::ostream* out) { *out << row.label; }

std::vector<uint8_t> HeaderWithListedSymbols(const std::vector<int32_t>& counts) {
    std::vector<uint8_t> header = HandMadeStream(counts, "", {});
    for (uint32_t entry = 0; entry < 256; ++entry) {
        header[52 + entry] = static_cast<uint8_t>(entry ^ 0x5Au);
    }
    return header;
}

class HuffmanDecoderTable : public testing::TestWithParam<TableCase> {};

TEST_P(HuffmanDecoderTable, EveryHeaderBuildsTheTableTheCoderWould) {
    const TableCase& row = GetParam();
    const std::vector<uint8_t> header = HeaderWithListedSymbols(row.counts);
    auto decoder = std::make_unique<Tavik_Huffman_Decoder>();
    ASSERT_TRUE(decoder->BuildTable(header.data()));
    for (const EntryProbe& probe : row.probes) {
        EXPECT_EQ(decoder->GetEntryLength(probe.index), probe.length) << "entry " << probe.index;
        EXPECT_EQ(decoder->GetEntrySymbol(probe.index), probe.symbol) << "entry " << probe.index;
    }
    uint32_t empty = 0;
    for (uint32_t index = 0; index < Tavik_Huffman_Decoder::TABLE_SIZE; ++index) {
        empty += decoder->GetEntryLength(index) == 0 ? 1u : 0u;
    }
    EXPECT_EQ(empty, row.emptyEntries);
    // The same header opens as a stream too.
    EXPECT_TRUE(decoder->BeginFromMemory(header.data(), static_cast<uint32_t>(header.size())));
}

constexpr uint8_t kNoSymbol = Tavik_Huffman_Decoder::UNDECODABLE_LENGTH;

INSTANTIATE_TEST_SUITE_P(
    Headers, HuffmanDecoderTable,
    testing::Values(
        TableCase{"NoCodes", {}, {{0, 0, 0}, {2047, 0, 0}}, 2048},
        // The first two codes fill the space; the third would repeat code 0 and is dropped.
        TableCase{"OverFullAtLengthOne", {3}, {{0, 1, ListedSymbolOfCode(0)}, {1, 1, ListedSymbolOfCode(1)}}, 0},
        // Codes 0, 10, 110, 111 fill the space; the fifth is dropped.
        TableCase{"OverFullMixed",
                  {1, 1, 3},
                  {{0, 1, ListedSymbolOfCode(0)},
                   {1, 2, ListedSymbolOfCode(1)},
                   {3, 3, ListedSymbolOfCode(2)},
                   {7, 3, ListedSymbolOfCode(3)}},
                  0},
        // A full space ignores the longer counts behind it.
        TableCase{"FullThenLongerCodes", {2, 5, 0, 9}, {{0, 1, ListedSymbolOfCode(0)}, {5, 1, ListedSymbolOfCode(1)}}, 0},
        // A negative count places no code: the 3-bit codes start at 000.
        TableCase{"NegativeCount",
                  {0, -1, 4},
                  {{0, 3, ListedSymbolOfCode(0)},
                   {4, 3, ListedSymbolOfCode(1)},
                   {2, 3, ListedSymbolOfCode(2)},
                   {6, 3, ListedSymbolOfCode(3)},
                   {1, 0, 0}},
                  1024},
        // 200 ten-bit and 57 eleven-bit codes: the 257th (code 456) has no symbol left.
        TableCase{"MoreCodesThanSymbols",
                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 57},
                  {{0, 10, ListedSymbolOfCode(0)}, {1820, 11, ListedSymbolOfCode(255)}, {156, kNoSymbol, 0}},
                  2048 - 400 - 57},
        // A count far beyond the space stops at its 2048 codes.
        TableCase{"HugeCountFillsTheSpace",
                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7FFFFFFF},
                  {{0, 11, ListedSymbolOfCode(0)}, {4, kNoSymbol, 0}, {2047, kNoSymbol, 0}},
                  0}),
    [](const testing::TestParamInfo<TableCase>& info) { return info.param.label; });

TEST(HuffmanDecoder, ACodeWithoutASymbolEndsTheData) {
    // 257 eleven-bit codes: code 0 stands for the list's last entry, code 256 (read order 00100000000)
    // has no symbol.
    const std::vector<uint8_t> stream =
        HandMadeStream({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 257}, "q", {0u | (4u << 11)});
    auto decoder = std::make_unique<Tavik_Huffman_Decoder>();
    ASSERT_TRUE(decoder->BeginFromMemory(stream.data(), static_cast<uint32_t>(stream.size())));
    EXPECT_EQ(Decode(*decoder, 3), "q");
    EXPECT_TRUE(decoder->HasFailed());
}

TEST(HuffmanDecoder, ACodedLengthBetweenWordsReadsToTheEndOfItsWord) {
    std::vector<uint8_t> stream = HandMadeStream({2}, "01", {0u, 0xFFFFFFFFu});
    PutU32(stream, 0, 5);  // one word and a byte: the second word is still read whole
    auto decoder = std::make_unique<Tavik_Huffman_Decoder>();
    ASSERT_TRUE(decoder->BeginFromMemory(stream.data(), static_cast<uint32_t>(stream.size())));
    EXPECT_EQ(Decode(*decoder, 70), std::string(32, '0') + std::string(32, '1'));
}

TEST(HuffmanDecoder, DecodesWhatTheWriterCodes) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 5000; ++i) {
        data.push_back(static_cast<uint8_t>((i * i) % 251));
        data.push_back(static_cast<uint8_t>(i % 3));
    }
    const std::vector<uint8_t> stream = tools::HuffmanEncoder::Encode(data);
    auto decoder = std::make_unique<Tavik_Huffman_Decoder>();
    ASSERT_TRUE(decoder->BeginFromMemory(stream.data(), static_cast<uint32_t>(stream.size())));
    std::vector<uint8_t> out(data.size());
    ASSERT_EQ(decoder->Decompress(out.data(), static_cast<uint32_t>(out.size())), data.size());
    EXPECT_EQ(out, data);
}

}  // namespace Tavik_Huffman_Decoder_test_scope
}  // namespace
