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

struct CountsCase {
    const char* label;
    std::vector<int32_t> counts;
    bool accepted;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const CountsCase& row, std::ostream* out) { *out << row.label; }

class HuffmanDecoderCounts : public testing::TestWithParam<CountsCase> {};

TEST_P(HuffmanDecoderCounts, HeadersAreCheckedBeforeTheTableIsBuilt) {
    const std::vector<uint8_t> stream = HandMadeStream(GetParam().counts, "", {});
    auto decoder = std::make_unique<Tavik_Huffman_Decoder>();
    EXPECT_EQ(decoder->BuildTable(stream.data()), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, HuffmanDecoderCounts,
    testing::Values(CountsCase{"NoCodes", {}, true}, CountsCase{"FullAtLengthOne", {2}, true},
                    CountsCase{"OverFullAtLengthOne", {3}, false},
                    CountsCase{"FullAtEleven", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 256}, true},
                    CountsCase{"PartlyFilled", {1, 1, 1}, true},
                    CountsCase{"ExactlyFullMixed", {1, 1, 2}, true},
                    CountsCase{"OverFullMixed", {1, 1, 3}, false},
                    CountsCase{"Negative", {0, -1, 4}, false},
                    CountsCase{"MoreCodesThanSymbols", {0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 57}, false}),
    [](const testing::TestParamInfo<CountsCase>& info) { return info.param.label; });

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
