#include "tools/lib/HashNameFinder.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tools {
namespace {

constexpr uint32_t kMultiplier = 31;
constexpr uint32_t kLetters = 26;
constexpr uint32_t kMostLetters = 8;

uint32_t Power(uint32_t exponent) {
    uint32_t result = 1;
    for (uint32_t step = 0; step < exponent; ++step) {
        result *= kMultiplier;
    }
    return result;
}

// 31 is odd, so it has an inverse modulo 2^32 (Newton's iteration doubles the correct bits each step).
uint32_t Inverse(uint32_t odd) {
    uint32_t inverse = odd;
    for (int step = 0; step < 5; ++step) {
        inverse *= 2u - odd * inverse;
    }
    return inverse;
}

// The hash contribution of `count` letters given by `index` (base 26, first letter most significant)
// and the letters themselves.
uint32_t LettersHash(uint32_t index, uint32_t count, std::string* letters) {
    std::string text(count, 'a');
    for (uint32_t position = count; position > 0; --position) {
        text[position - 1] = static_cast<char>('a' + index % kLetters);
        index /= kLetters;
    }
    uint32_t hash = 0;
    for (const char letter : text) {
        hash = hash * kMultiplier + static_cast<uint8_t>(letter);
    }
    if (letters != nullptr) {
        *letters = text;
    }
    return hash;
}

uint32_t Combinations(uint32_t count) {
    uint32_t result = 1;
    for (uint32_t step = 0; step < count; ++step) {
        result *= kLetters;
    }
    return result;
}

using TailTable = std::vector<std::pair<uint32_t, uint32_t>>;

// Every run of `count` letters as (hash, index), sorted; equal hashes keep the smaller (alphabetically
// first) index first.
TailTable BuildTailTable(uint32_t count) {
    TailTable table;
    const uint32_t total = Combinations(count);
    table.reserve(total);
    for (uint32_t index = 0; index < total; ++index) {
        table.emplace_back(LettersHash(index, count, nullptr), index);
    }
    std::sort(table.begin(), table.end());
    return table;
}

// The tables do not depend on the wanted hash: built once per process (thread-safe static start-up).
const TailTable& GetTailTable(uint32_t count) {
    static const std::array<TailTable, kMostLetters / 2 + 1> tables = [] {
        std::array<TailTable, kMostLetters / 2 + 1> built;
        for (uint32_t length = 0; length < built.size(); ++length) {
            built[length] = BuildTailTable(length);
        }
        return built;
    }();
    return tables[count];
}

// Letters of exactly `count` whose own hash is `wanted`; the alphabetically first, or empty.
std::string LettersWithHash(uint32_t wanted, uint32_t count) {
    const uint32_t tail = (count + 1) / 2;
    const uint32_t head = count - tail;
    const TailTable& tails = GetTailTable(tail);
    const uint32_t shift = Power(tail);
    const uint32_t headCount = Combinations(head);
    // The first letters are tried in order, so the first match is the alphabetically first name.
    for (uint32_t index = 0; index < headCount; ++index) {
        std::string headLetters;
        const uint32_t headHash = LettersHash(index, head, &headLetters);
        const uint32_t tailHash = wanted - headHash * shift;
        const auto found = std::lower_bound(tails.begin(), tails.end(), std::make_pair(tailHash, 0u));
        if (found != tails.end() && found->first == tailHash) {
            std::string tailLetters;
            LettersHash(found->second, tail, &tailLetters);
            return headLetters + tailLetters;
        }
    }
    return {};
}

}  // namespace

uint32_t HashOfName(const std::string& name) {
    uint32_t hash = 0;
    for (const char byte : name) {
        int32_t character = static_cast<int8_t>(byte);
        if (character >= 'A' && character <= 'Z') {
            character += 'a' - 'A';
        } else if (character == '\\') {
            character = '/';
        }
        hash = hash * kMultiplier + static_cast<uint32_t>(character);
    }
    return hash;
}

std::string NameForHash(uint32_t hash, const std::string& prefix, const std::string& suffix, uint32_t maxLetters) {
    maxLetters = std::min(maxLetters, kMostLetters);
    const uint32_t prefixHash = HashOfName(prefix);
    const uint32_t suffixHash = HashOfName(suffix);
    const uint32_t suffixShift = Power(static_cast<uint32_t>(suffix.size()));
    const uint32_t inverseShift = Inverse(suffixShift);
    for (uint32_t count = 0; count <= maxLetters; ++count) {
        // hash = prefix * 31^(count + |suffix|) + letters * 31^|suffix| + suffix
        const uint32_t prefixPart = prefixHash * Power(count) * suffixShift;
        const uint32_t wanted = (hash - prefixPart - suffixHash) * inverseShift;
        if (count == 0) {
            if (wanted == 0) {
                return prefix + suffix;
            }
            continue;
        }
        const std::string letters = LettersWithHash(wanted, count);
        if (!letters.empty()) {
            return prefix + letters + suffix;
        }
    }
    return {};
}

}  // namespace tools
