/*
 * Turns flag numbers into a word and a bit through Locate, shared by the single-flag methods,
 * while clearing, merging and comparing work on whole words.
 */
#include "game/actors/KX_AnimFlag.h"

// Flags 0 to 20 live in word 3, 21 to 29 in word 0, 30 to 37 in word 1 and 38 to 69 in word 2.
// Flag 47 is therefore word 2, bit 47 - 38 = 9. A refused flag leaves word and bit unwritten.
bool KX_AnimFlag::Locate(uint32_t flag, uint32_t& word, uint32_t& bit) {
    // Flags past the last bit are dropped here, so no shift ever reaches 32.
    if (flag > kMaxFlag) {
        return false;
    }
    if (flag <= 20) {
        word = 3;
        bit = flag;
    } else if (flag <= 29) {
        word = 0;
        bit = flag - 21;
    } else if (flag <= 37) {
        word = 1;
        bit = flag - 30;
    } else {
        word = 2;
        bit = flag - 38;
    }
    return true;
}

void KX_AnimFlag::AddFlag(uint32_t flag) {
    uint32_t word = 0;
    uint32_t bit = 0;
    if (Locate(flag, word, bit)) {
        m_auWords[word] |= 1u << bit;
    }
}

void KX_AnimFlag::ClearFlag(uint32_t flag) {
    uint32_t word = 0;
    uint32_t bit = 0;
    if (Locate(flag, word, bit)) {
        m_auWords[word] &= ~(1u << bit);
    }
}

bool KX_AnimFlag::CheckFlag(uint32_t flag) const {
    uint32_t word = 0;
    uint32_t bit = 0;
    return Locate(flag, word, bit) && (m_auWords[word] & (1u << bit)) != 0;
}

void KX_AnimFlag::ClearAll() {
    for (uint32_t& word : m_auWords) {
        word = 0;
    }
}

void KX_AnimFlag::Merge(KX_AnimFlag other) {
    for (uint32_t index = 0; index < kNumWords; ++index) {
        m_auWords[index] |= other.m_auWords[index];
    }
}

bool KX_AnimFlag::operator==(const KX_AnimFlag& other) const {
    for (uint32_t index = 0; index < kNumWords; ++index) {
        if (m_auWords[index] != other.m_auWords[index]) {
            return false;
        }
    }
    return true;
}
