// The numbered animation requests that server logic raises for a character and its client half plays:
// up to 70 flags in four 32-bit words. The word order w0..w3 is the order the actor update carries them.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_AnimFlag {
public:
    // The highest flag number that has a bit; higher numbers are ignored by every operation.
    static constexpr uint32_t kMaxFlag = 69;
    static constexpr uint32_t kNumWords = 4;

    void AddFlag(uint32_t flag);
    void ClearFlag(uint32_t flag);
    // False for a flag above kMaxFlag.
    bool CheckFlag(uint32_t flag) const;
    void ClearAll();
    // Word-wise OR: never clears a bit.
    void Merge(KX_AnimFlag other);

    // Words by carrying order (0 = w0); an index past 3 reads 0 and writes nothing.
    uint32_t GetWord(uint32_t index) const { return index < kNumWords ? m_auWords[index] : 0u; }
    void SetWord(uint32_t index, uint32_t value) {
        if (index < kNumWords) {
            m_auWords[index] = value;
        }
    }

    // The four words in carrying order, for the records that carry the flags.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_auWords);
    }

    bool operator==(const KX_AnimFlag& other) const;
    bool operator!=(const KX_AnimFlag& other) const { return !(*this == other); }

private:
    // Where a flag lives; false for flags above kMaxFlag.
    static bool Locate(uint32_t flag, uint32_t& word, uint32_t& bit);

    uint32_t m_auWords[kNumWords] = {0u, 0u, 0u, 0u};
};
