#include "tools/lib/HuffmanEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <queue>
#include <string>
#include <vector>

namespace {
namespace HuffmanEncoder_test_scope {

using tools::HuffmanEncoder;

uint64_t Cost(const std::array<uint64_t, 256>& counts, const std::array<uint8_t, 256>& lengths) {
    uint64_t cost = 0;
    for (size_t i = 0; i < 256; ++i) {
        cost += counts[i] * lengths[i];
    }
    return cost;
}

// Sum of 2^(11 - length) over the codes: at most 2048 for a prefix code.
uint64_t KraftUnits(const std::array<uint8_t, 256>& lengths) {
    uint64_t units = 0;
    for (uint8_t length : lengths) {
        if (length > 0) {
            units += uint64_t{1} << (11 - length);
        }
    }
    return units;
}

// The cost of an unrestricted Huffman code, for comparison.
uint64_t HuffmanCost(const std::array<uint64_t, 256>& counts) {
    std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> queue;
    for (uint64_t count : counts) {
        if (count > 0) {
            queue.push(count);
        }
    }
    uint64_t cost = 0;
    while (queue.size() > 1) {
        const uint64_t a = queue.top();
        queue.pop();
        const uint64_t b = queue.top();
        queue.pop();
        cost += a + b;
        queue.push(a + b);
    }
    return cost;
}

struct Distribution {
    const char* label;
    std::array<uint64_t, 256> counts;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const Distribution& row, std::ostream* out) { *out << row.label; }

std::array<uint64_t, 256> Fibonacci(size_t symbols) {
    std::array<uint64_t, 256> counts{};
    uint64_t a = 1;
    uint64_t b = 1;
    for (size_t i = 0; i < symbols; ++i) {
        counts[i] = a;
        const uint64_t next = a + b;
        a = b;
        b = next;
    }
    return counts;
}

std::array<uint64_t, 256> Uniform(size_t symbols) {
    std::array<uint64_t, 256> counts{};
    for (size_t i = 0; i < symbols; ++i) {
        counts[i] = 10;
    }
    return counts;
}

std::array<uint64_t, 256> Text() {
    std::array<uint64_t, 256> counts{};
    const std::string sample = "the quick brown fox jumps over the lazy dog and keeps on running, 1234567890!";
    for (char c : sample) {
        ++counts[static_cast<uint8_t>(c)];
    }
    return counts;
}

class HuffmanCodeLengths : public testing::TestWithParam<Distribution> {};

TEST_P(HuffmanCodeLengths, FormAPrefixCodeOfAtMostElevenBits) {
    const auto& counts = GetParam().counts;
    const std::array<uint8_t, 256> lengths = HuffmanEncoder::CodeLengths(counts);
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(lengths[i] > 0, counts[i] > 0) << "symbol " << i;
        EXPECT_LE(lengths[i], 11) << "symbol " << i;
    }
    EXPECT_LE(KraftUnits(lengths), 2048u);
    const bool fitsUnlimited = *std::max_element(lengths.begin(), lengths.end()) < 11;
    if (fitsUnlimited && std::count_if(counts.begin(), counts.end(), [](uint64_t c) { return c > 0; }) > 1) {
        // When the limit does not bind the code is as good as a plain Huffman code.
        EXPECT_EQ(Cost(counts, lengths), HuffmanCost(counts));
    }
}

INSTANTIATE_TEST_SUITE_P(Distributions, HuffmanCodeLengths,
                         testing::Values(Distribution{"SingleSymbol", Uniform(1)}, Distribution{"TwoSymbols", Uniform(2)},
                                         Distribution{"AllBytes", Uniform(256)}, Distribution{"Text", Text()},
                                         Distribution{"FibonacciDeeperThanEleven", Fibonacci(30)}),
                         [](const testing::TestParamInfo<Distribution>& info) { return info.param.label; });

TEST(HuffmanEncoder, TheHeaderListsSymbolsBackwardsInCanonicalOrder) {
    std::vector<uint8_t> data = {'b', 'b', 'b', 'b', 'a', 'a', 'c'};
    const std::vector<uint8_t> stream = HuffmanEncoder::Encode(data, 0x1234);
    ASSERT_GE(stream.size(), HuffmanEncoder::kHeaderSize + 4);
    // b gets 1 bit, a and c 2 bits: 'b' first (entry 255), then 'a', then 'c'.
    EXPECT_EQ(stream[52 + 255], 'b');
    EXPECT_EQ(stream[52 + 254], 'a');
    EXPECT_EQ(stream[52 + 253], 'c');
    EXPECT_EQ(stream[4 * 2 + 3], 1) << "one code of length 1";
    EXPECT_EQ(stream[4 * 3 + 3], 2) << "two codes of length 2";
    EXPECT_EQ(stream[7], 0x34) << "the spare word";
    // Codes b=0, a=10, c=11; bits in order 0 0 0 0 1 0 1 0 1 1 from the lowest bit of the first word.
    EXPECT_EQ(stream[0 + 3], 4) << "one coded word";
    const uint32_t word = (uint32_t{stream[308]} << 24) | (uint32_t{stream[309]} << 16) | (uint32_t{stream[310]} << 8) |
                          stream[311];
    EXPECT_EQ(word, 0b11'01'01'0000u);
}

}  // namespace HuffmanEncoder_test_scope
}  // namespace
