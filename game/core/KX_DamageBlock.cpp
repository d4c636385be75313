/*
 * Does the arithmetic on five-part damage: scaling, copying, summing and testing for harm, with
 * negative components allowed throughout.
 */
#include "game/core/KX_DamageBlock.h"

const KX_DamageBlock KX_DamageBlock::s_xZeroDamageBlock;

KX_DamageBlock KX_DamageBlock::operator*(float factor) const {
    KX_DamageBlock scaled;
    for (uint32_t component = 0; component < kNumComponents; ++component) {
        scaled.m_afComponents[component] = m_afComponents[component] * factor;
    }
    return scaled;
}

KX_DamageBlock& KX_DamageBlock::operator=(const KX_DamageBlock& other) {
    if (this != &other) {
        for (uint32_t component = 0; component < kNumComponents; ++component) {
            m_afComponents[component] = other.m_afComponents[component];
        }
    }
    return *this;
}

// Negative components lower the sum, so components 5 and -5 total 0 although AnyAboveZero is true
// for the same block.
float KX_DamageBlock::GetTotal() const {
    float total = 0.0f;
    for (const float component : m_afComponents) {
        total += component;
    }
    return total;
}

// Tests each component by itself, so a negative one cannot hide a positive one.
bool KX_DamageBlock::AnyAboveZero() const {
    for (const float component : m_afComponents) {
        if (component > 0.0f) {
            return true;
        }
    }
    return false;
}
