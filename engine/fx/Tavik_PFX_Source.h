// One emitter of an effect: a fixed-capacity array of particles that it creates by its source template
// (rate or burst, chance, speed, direction and spread, volume, parent source), ages and removes, hands
// to its effect's integrator, lights and submits for drawing. It also estimates the box its particles
// can reach, from which the effect's bounding box is built.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/fx/Tavik_PFX_Volume.h"

class Tavik_PFX_Effect;
class Tavik_PFX_Particle_Template;
class Tavik_PFX_Source_Template;
class Tavik_Lighting_Solution;
struct Tavik_PFX_Particle;

// The light a lit particle template's particles take from the level's probes at the source.
class Tavik_PFX_Lighting {
public:
    Tavik_PFX_Lighting();
    ~Tavik_PFX_Lighting();
    Tavik_PFX_Lighting(const Tavik_PFX_Lighting&) = delete;
    Tavik_PFX_Lighting& operator=(const Tavik_PFX_Lighting&) = delete;

    void UpdateLighting(const Tavik_PFX_Particle_Template* pxTemplate, const Tavik_Vector_3& xPosition);

    float m_fLightingAmount = -1.0f;
    Tavik_RGBA m_xColour{1.0f, 1.0f, 1.0f, 1.0f};
    Tavik_Lighting_Solution* m_pxSolution = nullptr;
};

class Tavik_PFX_Source {
public:
    static constexpr uint32_t FLAG_EMITTING = 0x80000000u;

    Tavik_PFX_Source(Tavik_PFX_Effect* pxEffect, const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                     uint32_t uSourceTemplateHash, const Tavik_PFX_Volume& xVolume);
    ~Tavik_PFX_Source();
    Tavik_PFX_Source(const Tavik_PFX_Source&) = delete;
    Tavik_PFX_Source& operator=(const Tavik_PFX_Source&) = delete;

    // One frame: age, gating, ageing and removal of particles, emission (when visible), lighting, motion.
    void Update(bool bVisible);
    // Creates at most one particle that was due offset seconds ago.
    void CreateParticle(float fOffset);
    // Fills in the particles a rate source would have emitted over span seconds before from.
    void Generate(float fFrom, float fSpan);
    // Draws the live particles now, or queues them for the pass's flush.
    void Render(bool bImmediate);
    // Removes every live particle when asked or when the template says so.
    void Stop(bool bImmediate);
    // Grows the box by everything this source's particles can reach.
    void ExpandBoundingBox(Tavik_Bounding_Box& xBox) const;
    // Moves every live particle (particles that travel with their source or effect).
    void MoveParticles(const Tavik_Vector_3& xOffset);
    void RemoveAllParticles();

    bool IsUsable() const { return m_pxSourceTemplate != nullptr && m_pxParticleTemplate != nullptr; }
    bool IsEmitting() const { return (m_uFlags & FLAG_EMITTING) != 0; }
    uint32_t GetMaxParticles() const;

    Tavik_PFX_Effect* m_pxEffect = nullptr;
    Tavik_Vector_3 m_xPosition;
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Vector_3 m_xVelocity;
    Tavik_PFX_Volume m_xVolume;
    Tavik_PFX_Particle* m_pxParticles = nullptr;
    uint32_t m_uNumParticles = 0;
    const Tavik_PFX_Source_Template* m_pxSourceTemplate = nullptr;
    const Tavik_PFX_Particle_Template* m_pxParticleTemplate = nullptr;
    float m_fAccumulator = 0.0f;
    float m_fAge = 0.0f;
    float m_fGatingTimer = 0.0f;
    Tavik_PFX_Lighting* m_pxLighting = nullptr;
    uint32_t m_uFlags = 0;

private:
    // The due particles owed by the rate, emitted with their offsets: the whole count is taken at once
    // and only the fraction kept, and at most the array's capacity is made, so that an endless rate or
    // an accumulator too large to change by 1 cannot hold the frame.
    void EmitOwed(float fRate, float fFrom);
    bool AllocateParticles();
};
