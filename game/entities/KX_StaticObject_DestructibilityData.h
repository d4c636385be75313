// The settings that make a prop explode when it dies: whether it does, the blast's radius and its
// damage and fire damage. Six more words ride along in level and save data untouched.
#pragma once

#include "engine/core/Tavik_Base.h"

struct KX_StaticObject_DestructibilityData {
    static constexpr uint32_t FLAG_EXPLODES = 0x80000000u;
    static constexpr uint32_t kCarriedWords = 6;
    // Ten words on file.
    static constexpr uint32_t kDataSize = 40;

    uint32_t m_uFlags = 0;
    float m_fExplosionRadius = 0.0f;
    float m_fExplosionDamage = 0.0f;  // damage component 4
    float m_fFireDamage = 0.0f;       // damage component 1
    uint32_t m_auCarried[kCarriedWords] = {};

    bool Explodes() const { return (m_uFlags & FLAG_EXPLODES) != 0; }

    // Ten words through a bounded cursor (a data reader or a chunk stream). False when short; the data
    // is then partly read and must be dropped.
    template <class Cursor>
    bool Read(Cursor& cursor) {
        bool read = cursor.ReadU32(m_uFlags) && cursor.ReadFloat(m_fExplosionRadius) &&
                    cursor.ReadFloat(m_fExplosionDamage) && cursor.ReadFloat(m_fFireDamage);
        for (uint32_t index = 0; index < kCarriedWords && read; ++index) {
            read = cursor.ReadU32(m_auCarried[index]);
        }
        return read;
    }
    template <class Cursor>
    bool Write(Cursor& cursor) const {
        bool written = cursor.WriteU32(m_uFlags) && cursor.WriteFloat(m_fExplosionRadius) &&
                       cursor.WriteFloat(m_fExplosionDamage) && cursor.WriteFloat(m_fFireDamage);
        for (uint32_t index = 0; index < kCarriedWords && written; ++index) {
            written = cursor.WriteU32(m_auCarried[index]);
        }
        return written;
    }
};
