// The writer side of the engine's Huffman storage ("TavikCmp"): canonical codes of at most 11 bits
// built from the data's byte counts, the 308-byte header that describes them (coded length, a spare
// word, eleven counts per code length, a 256-entry symbol list read from its last entry backwards) and
// the coded stream as big-endian 32-bit words filled from their least significant bit upwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

class HuffmanEncoder {
public:
    static constexpr unsigned kMaxCodeLength = 11;
    static constexpr size_t kHeaderSize = 308;

    // Code lengths (0 for a symbol that does not occur) that minimise the coded size with no code
    // longer than maxLength bits (package-merge). A single occurring symbol gets length 1.
    static std::array<uint8_t, 256> CodeLengths(const std::array<uint64_t, 256>& counts,
                                                unsigned maxLength = kMaxCodeLength);

    // The header and the coded stream for data. spareWord goes into the header word the decoder does
    // not use (the file writer puts the data's length there).
    static std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, uint32_t spareWord = 0);

    // The header alone, for given code lengths (the symbol list in canonical order).
    static std::vector<uint8_t> MakeHeader(const std::array<uint8_t, 256>& lengths, uint32_t codedLength,
                                           uint32_t spareWord);
};

}  // namespace tools
