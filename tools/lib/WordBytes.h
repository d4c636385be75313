// Record fields written by hand in tests: 32-bit words as the big-endian bytes a reader takes them in,
// and a float as the word that carries its bits.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tools {

inline std::vector<uint8_t> WordBytes(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 4);
    for (uint32_t word : words) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<uint8_t>(word >> shift));
        }
    }
    return bytes;
}

inline uint32_t FloatWord(float value) { return std::bit_cast<uint32_t>(value); }

}  // namespace tools
