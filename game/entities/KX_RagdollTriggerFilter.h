// The part both halves of the ragdoll trigger (level type 0x8046) add to the engine's volume trigger
// record: a version word and, in version 0, the filter that says which bodies count.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;
class Tavik_DataWriter;

struct KX_RagdollTriggerFilter {
    static constexpr uint32_t kVersion = 0;
    static constexpr uint32_t kPartBytes = 8;
    // Burning bodies count; bodies that are not burning count. Neither bit: every body counts.
    static constexpr uint32_t kBurning = 0x80000000u;
    static constexpr uint32_t kNotBurning = 0x40000000u;

    uint32_t m_uFilter = 0;

    // Version, then (version 0 only) the filter; another version leaves the filter 0. A short record
    // puts the stream in error and leaves the filter 0.
    bool Read(Tavik_Chunk_Stream& data);
    bool Write(Tavik_DataWriter& writer) const;
    // Whether a body, burning or not, counts under this filter.
    bool Counts(bool burning) const;
};
