/*
 * Compresses a byte buffer with a length-limited canonical Huffman code and puts in front of it
 * the header that describes the code. Encode counts the bytes, gets a code length per symbol from
 * CodeLengths, assigns code values from the lengths alone, and packs the bits into 32-bit words.
 * MakeHeader stores only the number of codes of each length and the symbol list, so its order and
 * the code assignment in Encode must stay in step. Header fields and data words are written
 * big-endian.
 */
#include "tools/lib/HuffmanEncoder.h"

#include <algorithm>
#include <stdexcept>

namespace tools {
namespace {

struct Item {
    uint64_t weight;
    std::vector<uint16_t> leaves;  // leaf indices, with repetition
};

// The caller must have sized the buffer already, as nothing is appended here.
void PutU32(std::vector<uint8_t>& out, size_t offset, uint32_t value) {
    out[offset] = static_cast<uint8_t>(value >> 24);
    out[offset + 1] = static_cast<uint8_t>(value >> 16);
    out[offset + 2] = static_cast<uint8_t>(value >> 8);
    out[offset + 3] = static_cast<uint8_t>(value);
}

// Symbols in canonical order: by code length, then by value.
std::vector<uint8_t> CanonicalOrder(const std::array<uint8_t, 256>& lengths) {
    // Symbols of length 0 do not occur in the data and are left out.
    std::vector<uint8_t> order;
    for (unsigned length = 1; length <= HuffmanEncoder::kMaxCodeLength; ++length) {
        for (unsigned symbol = 0; symbol < 256; ++symbol) {
            if (lengths[symbol] == length) {
                order.push_back(static_cast<uint8_t>(symbol));
            }
        }
    }
    return order;
}

}  // namespace

std::array<uint8_t, 256> HuffmanEncoder::CodeLengths(const std::array<uint64_t, 256>& counts, unsigned maxLength) {
    std::array<uint8_t, 256> lengths{};
    std::vector<Item> leaves;
    std::vector<uint8_t> leafSymbols;
    for (unsigned symbol = 0; symbol < 256; ++symbol) {
        if (counts[symbol] > 0) {
            leafSymbols.push_back(static_cast<uint8_t>(symbol));
        }
    }
    const size_t n = leafSymbols.size();
    if (n == 0) {
        return lengths;
    }
    if (n == 1) {
        // A lone symbol still needs one bit, or its repetitions would leave no trace in the
        // stream.
        lengths[leafSymbols[0]] = 1;
        return lengths;
    }
    if (maxLength == 0 || maxLength > 16 || (size_t{1} << maxLength) < n) {
        throw std::invalid_argument("no prefix code of that length limit covers the symbols");
    }
    for (size_t i = 0; i < n; ++i) {
        leaves.push_back(Item{counts[leafSymbols[i]], {static_cast<uint16_t>(i)}});
    }
    // std::merge below needs sorted leaves; the stable sort keeps equal weights in symbol order,
    // so the result is repeatable.
    std::stable_sort(leaves.begin(), leaves.end(), [](const Item& a, const Item& b) { return a.weight < b.weight; });

    // Package-merge: at each of the maxLength levels the cheapest pairs of the level below are
    // packaged and merged with the leaves; the 2n - 2 cheapest items of the top level decide the lengths.
    std::vector<Item> current = leaves;
    for (unsigned level = 1; level < maxLength; ++level) {
        std::vector<Item> packages;
        // With an odd number of items the last, heaviest one finds no partner and is dropped from
        // this level.
        for (size_t i = 0; i + 1 < current.size(); i += 2) {
            Item package{current[i].weight + current[i + 1].weight, current[i].leaves};
            package.leaves.insert(package.leaves.end(), current[i + 1].leaves.begin(), current[i + 1].leaves.end());
            packages.push_back(std::move(package));
        }
        std::vector<Item> merged;
        merged.reserve(leaves.size() + packages.size());
        std::merge(leaves.begin(), leaves.end(), packages.begin(), packages.end(), std::back_inserter(merged),
                   [](const Item& a, const Item& b) { return a.weight < b.weight; });
        current = std::move(merged);
    }
    std::vector<unsigned> depth(n, 0);
    // A leaf's code length is how often it occurs in the chosen items. Weights 1, 1, 2 with limit
    // 2 give the top level 1, 1, 2, (1+1); all four are taken, so the lengths are 2, 2, 1.
    for (size_t i = 0; i < 2 * n - 2 && i < current.size(); ++i) {
        for (uint16_t leaf : current[i].leaves) {
            ++depth[leaf];
        }
    }
    for (size_t i = 0; i < n; ++i) {
        lengths[leafSymbols[i]] = static_cast<uint8_t>(depth[i]);
    }
    return lengths;
}

std::vector<uint8_t> HuffmanEncoder::MakeHeader(const std::array<uint8_t, 256>& lengths, uint32_t codedLength,
                                                uint32_t spareWord) {
    std::vector<uint8_t> header(kHeaderSize, 0);
    PutU32(header, 0, codedLength);
    PutU32(header, 4, spareWord);
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        const auto count = std::count(lengths.begin(), lengths.end(), static_cast<uint8_t>(length));
        PutU32(header, 8 + 4 * (length - 1), static_cast<uint32_t>(count));
    }
    // The first code stands for the list's last entry, the next for the one before it, and so on.
    const std::vector<uint8_t> order = CanonicalOrder(lengths);
    for (size_t k = 0; k < order.size(); ++k) {
        // The list fills bytes 52 to 307 from the end backwards; with fewer than 256 symbols its
        // front stays zero.
        header[52 + 255 - k] = order[k];
    }
    return header;
}

std::vector<uint8_t> HuffmanEncoder::Encode(const std::vector<uint8_t>& data, uint32_t spareWord) {
    std::array<uint64_t, 256> counts{};
    for (uint8_t byte : data) {
        ++counts[byte];
    }
    const std::array<uint8_t, 256> lengths = CodeLengths(counts);

    // Canonical code values, exactly as the decoder assigns them.
    std::array<uint32_t, 256> codes{};
    uint32_t code = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        for (unsigned symbol = 0; symbol < 256; ++symbol) {
            if (lengths[symbol] == length) {
                codes[symbol] = code++;
            }
        }
        // The shift happens even for lengths without symbols. Lengths 2, 2, 1 for a, b, c give c =
        // 0, then a = 10 and b = 11 in binary.
        code <<= 1;
    }

    // Each code goes out most significant bit first; stream bits fill each word from its lowest bit.
    std::vector<uint32_t> words;
    uint64_t bitCount = 0;
    for (uint8_t byte : data) {
        const unsigned length = lengths[byte];
        for (int bit = static_cast<int>(length) - 1; bit >= 0; --bit) {
            if (bitCount % 32 == 0) {
                words.push_back(0);
            }
            if ((codes[byte] >> bit) & 1u) {
                // Code 10 at the start of a word sets bit 0 and leaves bit 1 clear, giving the
                // word 1, stored as 00 00 00 01.
                words.back() |= 1u << (bitCount % 32);
            }
            ++bitCount;
        }
    }

    // The coded length is in bytes and includes the zero padding of the last word; empty input
    // yields the header alone.
    std::vector<uint8_t> out = MakeHeader(lengths, static_cast<uint32_t>(words.size() * 4), spareWord);
    const size_t codedStart = out.size();
    out.resize(codedStart + words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) {
        PutU32(out, codedStart + 4 * i, words[i]);
    }
    return out;
}

}  // namespace tools
