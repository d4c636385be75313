// An amount of harm split into five kinds. Component 1 is fire, component 3 falling, component 4 marks a
// hit that sets flag 8 of the damage message; components 0 and 2 carry the other kinds weapons define.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_DamageBlock {
public:
    static constexpr uint32_t kNumComponents = 5;
    enum COMPONENT : uint32_t {
        COMPONENT_A = 0,
        COMPONENT_FIRE = 1,
        COMPONENT_B = 2,
        COMPONENT_FALLING = 3,
        COMPONENT_FLAG8 = 4,
    };

    constexpr KX_DamageBlock() = default;
    // Every static damage table of the game is written in this argument order, which is not the order of
    // the components: the arguments land in components 0, 4, 1, 3 and 2.
    constexpr KX_DamageBlock(float first, float second, float third, float fourth, float fifth)
        : m_afComponents{first, third, fifth, fourth, second} {}

    KX_DamageBlock operator*(float factor) const;
    KX_DamageBlock& operator=(const KX_DamageBlock& other);
    KX_DamageBlock(const KX_DamageBlock& other) = default;

    float& operator[](uint32_t component) { return m_afComponents[component]; }
    float operator[](uint32_t component) const { return m_afComponents[component]; }

    // The sum of the five components.
    float GetTotal() const;
    // Whether any component is above 0.
    bool AnyAboveZero() const;

    float m_afComponents[kNumComponents] = {};

    static const KX_DamageBlock s_xZeroDamageBlock;
};
