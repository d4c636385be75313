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

    template <class Archive> void Fields(Archive& archive) {
        archive(m_uFlags, m_fExplosionRadius, m_fExplosionDamage, m_fFireDamage, m_auCarried);
    }
};
