/*
 * Emits, ages, lights and submits the particles of one emitter, and estimates the space they can
 * reach. Update drives the frame: it advances the source, settles gating, drops expired particles,
 * emits through EmitOwed and CreateParticle, then passes the array to the effect. Render later
 * draws or queues that same array. Live particles fill the front of one fixed-capacity array, so a
 * removal swaps and a birth appends without moving the memory. The offsets handed between the
 * emission methods are seconds before now, so a particle that fell due during a long frame is
 * placed and aged as if born on time.
 */
#include "engine/fx/Tavik_PFX_Source.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_SphericalHarmonics_Order2_RGB.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Curve.h"
#include "engine/fx/Tavik_PFX_Effect.h"
#include "engine/fx/Tavik_PFX_Particle.h"
#include "engine/fx/Tavik_PFX_Particle_Template.h"
#include "engine/fx/Tavik_PFX_Source_Template.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Lighting_Solution.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The low bit is dropped before CreateParticle takes a remainder of the value to pick a parent
// particle. This and Draw advance one shared generator, so adding or reordering draws changes what
// later callers get.
uint32_t RawDraw() { return Tavik_Random::s_xSharedGenerator.Step() >> 1; }
float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

// Turns about X, then Y, then Z, by angles in radians; rotations do not commute, so the order
// matters. With fX at half pi and the others zero, (0, 0, 5) becomes (0, -5, 0).
Tavik_Vector_3 RotateXYZ(const Tavik_Vector_3& xV, float fX, float fY, float fZ) {
    const float fCX = std::cos(fX);
    const float fSX = std::sin(fX);
    const Tavik_Vector_3 xA(xV.x, xV.y * fCX - xV.z * fSX, xV.y * fSX + xV.z * fCX);
    const float fCY = std::cos(fY);
    const float fSY = std::sin(fY);
    const Tavik_Vector_3 xB(xA.x * fCY + xA.z * fSY, xA.y, -xA.x * fSY + xA.z * fCY);
    const float fCZ = std::cos(fZ);
    const float fSZ = std::sin(fZ);
    return {xB.x * fCZ - xB.y * fSZ, xB.x * fSZ + xB.y * fCZ, xB.z};
}

// Grows the box by the reach box: minimum to minimum, maximum to maximum.
void AddReach(Tavik_Bounding_Box& xBox, const Tavik_Bounding_Box& xReach) {
    // Summing the edges covers a start anywhere in one box followed by a move anywhere in the
    // other: -1..1 with a reach of -2..5 gives -3..6.
    xBox.minX += xReach.minX;
    xBox.maxX += xReach.maxX;
    xBox.minY += xReach.minY;
    xBox.maxY += xReach.maxY;
    xBox.minZ += xReach.minZ;
    xBox.maxZ += xReach.maxZ;
}

// Pushes every face outwards by the same distance, for reaches whose direction is not known.
void Grow(Tavik_Bounding_Box& xBox, float fBy) {
    xBox.minX -= fBy;
    xBox.maxX += fBy;
    xBox.minY -= fBy;
    xBox.maxY += fBy;
    xBox.minZ -= fBy;
    xBox.maxZ += fBy;
}

}  // namespace

// ---- Lighting -------------------------------------------------------------------------------------------

Tavik_PFX_Lighting::Tavik_PFX_Lighting() : m_pxSolution(new (std::nothrow) Tavik_Lighting_Solution(true, false)) {}

Tavik_PFX_Lighting::~Tavik_PFX_Lighting() { delete m_pxSolution; }

// Works out the tint that Render hands on with the particles. A null template or a failed
// allocation of the solution leaves the colour as it was, white at the start.
void Tavik_PFX_Lighting::UpdateLighting(const Tavik_PFX_Particle_Template* pxTemplate, const Tavik_Vector_3& xPosition) {
    if (pxTemplate == nullptr || m_pxSolution == nullptr) {
        return;
    }
    const float fAmount = pxTemplate->m_fLightingAmount;
    const bool bOnce = (pxTemplate->m_uFlags & Tavik_PFX_Particle_Template::FLAG_LIGHT_ONCE) != 0;
    // A light-once template keeps the position of its first valid result, so a moving source does
    // not ask for new light; other templates pass on the current position at each call.
    if (!(bOnce && m_pxSolution->IsStaticCacheValid())) {
        m_pxSolution->SetPosition(xPosition);
    }
    // A valid cache and an unchanged amount let the stored colour stand. The stored amount starts
    // at -1, so a first call with an amount of 0 or more does not stop here.
    if (m_pxSolution->IsStaticCacheValid() && fAmount == m_fLightingAmount) {
        return;
    }
    m_pxSolution->RecalculateLighting(true, false);
    // The coefficients come from a shared static, not from this solution, so the read has to
    // follow the recalculation directly, before another object's lighting can replace them.
    const Tavik_SphericalHarmonics_Order2_RGB& xSH = Tavik_GI_Solution::s_xSHForCurrentRender;
    float afChannels[3];
    for (int iChannel = 0; iChannel < 3; ++iChannel) {
        // Magnitudes are summed, so coefficients of opposite sign do not cancel: 0.5 and -0.25
        // give 0.75.
        float fSum = 0.0f;
        for (int i = 0; i < Tavik_SphericalHarmonics_Order2_RGB::COEFFICIENTS_PER_CHANNEL; ++i) {
            fSum += std::fabs(xSH.m_afCoefficients[iChannel * Tavik_SphericalHarmonics_Order2_RGB::COEFFICIENTS_PER_CHANNEL + i]);
        }
        // Below 1 the amount blends between plain white and the light. With 0.25 and a sum of 2,
        // the channel becomes 0.75 + 0.5 = 1.25; at 0 or less it is exactly 1, and from 1 upwards
        // the sum is used unscaled.
        if (fAmount < 1.0f) {
            fSum = fAmount <= 0.0f ? 1.0f : (1.0f - fAmount) + fAmount * fSum;
        }
        afChannels[iChannel] = fSum;
    }
    m_xColour = Tavik_RGBA(afChannels[0], afChannels[1], afChannels[2], 1.0f);
    m_fLightingAmount = fAmount;
}

// ---- Source ---------------------------------------------------------------------------------------------

Tavik_PFX_Source::Tavik_PFX_Source(Tavik_PFX_Effect* pxEffect, const Tavik_Vector_3& xPosition,
                                   const Tavik_Matrix_3x3& xOrientation, uint32_t uSourceTemplateHash,
                                   const Tavik_PFX_Volume& xVolume)
    : m_pxEffect(pxEffect), m_xPosition(xPosition), m_xOrientation(xOrientation), m_xVolume(xVolume) {
    m_pxSourceTemplate = Tavik_PFX_System::GetSourceTempByHash(uSourceTemplateHash);
    // Without a source template FLAG_EMITTING stays clear and Update does nothing. A missing
    // particle template alone still sets the flag, so callers have to test IsUsable and not just
    // IsEmitting.
    if (m_pxSourceTemplate == nullptr) {
        return;
    }
    // The timer starts full, so a gated source begins by emitting and has to be out of range for
    // the whole delay before it switches off.
    m_fGatingTimer = m_pxSourceTemplate->m_fGatingDelay;
    m_pxParticleTemplate = Tavik_PFX_System::GetParticleTempByHash(m_pxSourceTemplate->m_uParticleTemplateHash);
    if (m_pxParticleTemplate != nullptr && (m_pxParticleTemplate->m_uFlags & Tavik_PFX_Particle_Template::FLAG_LIT) != 0) {
        m_pxLighting = new (std::nothrow) Tavik_PFX_Lighting;
    }
    m_uFlags |= FLAG_EMITTING;
}

Tavik_PFX_Source::~Tavik_PFX_Source() {
    delete m_pxLighting;
    RemoveAllParticles();
}

uint32_t Tavik_PFX_Source::GetMaxParticles() const {
    return m_pxSourceTemplate != nullptr ? m_pxSourceTemplate->m_uMaxParticles : 0u;
}

// Gives the memory back as well as the particles; AllocateParticles makes a new array at the next
// birth.
void Tavik_PFX_Source::RemoveAllParticles() {
    delete[] m_pxParticles;
    m_pxParticles = nullptr;
    m_uNumParticles = 0;
}

// Allocates on the first birth, so a source that has not emitted costs no array. The capacity is
// fixed from then on. A maximum of zero or a failed allocation returns false, and CreateParticle
// then makes nothing.
bool Tavik_PFX_Source::AllocateParticles() {
    if (m_pxParticles == nullptr && GetMaxParticles() > 0) {
        m_pxParticles = new (std::nothrow) Tavik_PFX_Particle[GetMaxParticles()];
    }
    return m_pxParticles != nullptr;
}

void Tavik_PFX_Source::MoveParticles(const Tavik_Vector_3& xOffset) {
    for (uint32_t u = 0; u < m_uNumParticles; ++u) {
        m_pxParticles[u].m_xPosition += xOffset;
    }
}

void Tavik_PFX_Source::Update(bool bVisible) {
    const Tavik_PFX_Source_Template* const pxSource = m_pxSourceTemplate;
    const Tavik_PFX_Particle_Template* const pxParticle = m_pxParticleTemplate;
    // A zero duration would divide by zero when the source age is advanced below.
    if (pxSource == nullptr || pxParticle == nullptr || pxSource->m_fDuration == 0.0f) {
        return;
    }
    // Has to be read before the age advances, since the burst further down depends on it.
    const bool bFirstUpdate = m_fAge == 0.0f;
    const float fDt = pxSource->ScaleTime(Tavik_Timers::s_fGameTime);
    // Source age is a fraction of the duration, not seconds: a step of 0.5 in a duration of 2 adds
    // 0.25. The curves are sampled with it.
    m_fAge += fDt / pxSource->m_fDuration;

    if ((pxSource->m_uFlags & Tavik_PFX_Source_Template::FLAG_BALLISTIC) != 0) {
        Tavik_Dynamics_System::MoveParticle(m_xPosition, m_xVelocity, pxSource->m_fSourceBounce);
        m_xVelocity.y += fDt * Tavik_Dynamics_System::s_fGravity;
    }

    if ((pxSource->m_uFlags & Tavik_PFX_Source_Template::FLAG_GATING) != 0) {
        bool bInRange = false;
        // One active camera strictly between the near and far distances is enough.
        for (int32_t iCamera = 0; iCamera < Tavik_Camera::s_iNumberOfCameras && iCamera < 4; ++iCamera) {
            const Tavik_CameraData& xCamera = Tavik_Camera::s_axCameraStorage[iCamera];
            if (!xCamera.m_bActive) {
                continue;
            }
            const float fDistance = xCamera.m_xPosition.DistanceTo(m_xPosition);
            if (fDistance > pxSource->m_fNearDistance && fDistance < pxSource->m_fFarDistance) {
                bInRange = true;
                break;
            }
        }
        // The timer counts real game time up in range and down out of range, without the
        // template's time scale. Switching at opposite ends keeps a camera hovering at the limit
        // from toggling emission every frame.
        m_fGatingTimer += bInRange ? Tavik_Timers::s_fGameTime : -Tavik_Timers::s_fGameTime;
        if (IsEmitting() && m_fGatingTimer <= 0.0f) {
            m_uFlags &= ~FLAG_EMITTING;
        } else if (!IsEmitting() && m_fGatingTimer > pxSource->m_fGatingDelay) {
            m_uFlags |= FLAG_EMITTING;
        }
        // Clamped after the tests, not before: resuming needs a timer above the delay, which a
        // timer clamped first could not reach.
        m_fGatingTimer = std::fmin(std::fmax(m_fGatingTimer, 0.0f), pxSource->m_fGatingDelay);
    }

    const uint32_t uCountBefore = m_uNumParticles;
    // Ageing runs before emission, so particles born this frame keep the age CreateParticle gave
    // them. An expired particle is overwritten by the last one and the index stays put, so that
    // the moved particle is aged too. Array order is therefore not stable.
    for (uint32_t u = 0; u < m_uNumParticles;) {
        Tavik_PFX_Particle& xParticle = m_pxParticles[u];
        xParticle.m_fAge += fDt / pxParticle->GetParticleLife(xParticle.m_fRandom);
        // The self-comparison catches NaN, which a zero step divided by a zero life gives and
        // which the first test would let through.
        if (xParticle.m_fAge > 1.0f || !(xParticle.m_fAge == xParticle.m_fAge)) {
            xParticle = m_pxParticles[--m_uNumParticles];
        } else {
            ++u;
        }
    }

    // A source past its duration, hidden or gated off makes nothing new, but its existing
    // particles have been aged above all the same.
    if (m_fAge < 1.0f && bVisible && IsEmitting()) {
        if ((pxSource->m_uFlags & Tavik_PFX_Source_Template::FLAG_BURST) != 0) {
            if (bFirstUpdate) {
                // A burst fills the remaining capacity once, with each particle born at the start
                // of the frame. Births can still fail on the chance curve, so fewer may appear. A
                // source hidden while its age leaves zero gets no burst later.
                const uint32_t uRoom = GetMaxParticles() - m_uNumParticles;
                for (uint32_t u = 0; u < uRoom; ++u) {
                    CreateParticle(fDt);
                }
            }
        } else {
            const float fRate = pxSource->m_xRateCurve.GetSampledValue(m_fAge) * m_pxEffect->m_fRateScale;
            if (fRate > 0.0f) {
                // The accumulator carries fractions of a particle between frames: at 10 per second
                // and steps of 0.04, one falls due about every third frame, not none at all.
                m_fAccumulator += fRate * fDt;
                EmitOwed(fRate, 0.0f);
            }
        }
    }

    if ((pxParticle->m_uFlags & Tavik_PFX_Particle_Template::FLAG_LIT) != 0 && m_uNumParticles > 0 && bVisible &&
        m_pxLighting != nullptr) {
        m_pxLighting->UpdateLighting(pxParticle, m_xPosition);
    }
    if (bVisible && m_uNumParticles > 0) {
        m_pxEffect->UpdateParticles(m_pxParticles, m_uNumParticles, pxSource, pxParticle);
    }
    // The array is freed only after an update that both began and ended empty, so a source whose
    // last particle has just died keeps its memory for one more update.
    if (m_pxParticles != nullptr && uCountBefore == 0 && m_uNumParticles == 0) {
        RemoveAllParticles();
    }
}

void Tavik_PFX_Source::EmitOwed(float fRate, float fFrom) {
    const float fOwed = m_fAccumulator;
    // Written as a negation so that NaN also returns here; of the non-finite values only infinity
    // can go further.
    if (!(fOwed >= 1.0f)) {
        return;
    }
    const uint32_t uCapacity = GetMaxParticles();
    uint32_t uDue = uCapacity;
    if (std::isfinite(fOwed)) {
        const float fWhole = std::floor(fOwed);
        m_fAccumulator = fOwed - fWhole;
        // The conversion to an integer happens only below the capacity, because casting a float
        // too large for the type is undefined.
        if (fWhole < static_cast<float>(uCapacity)) {
            uDue = static_cast<uint32_t>(fWhole);
        }
    } else {
        m_fAccumulator = 0.0f;
    }
    // With a rate of 10 and 2.5 owed, two particles are made with offsets 0.15 and 0.05, and 0.5
    // stays in the accumulator. Non-finite values have no such spacing, so their particles get no
    // offset of their own.
    const bool bSpread = std::isfinite(fOwed) && std::isfinite(fRate);
    for (uint32_t u = 1; u <= uDue; ++u) {
        // The particle was due when the accumulator held u less than it owed.
        const float fOffset = bSpread ? (fOwed - static_cast<float>(u)) / fRate : 0.0f;
        CreateParticle(fFrom + fOffset);
    }
}

void Tavik_PFX_Source::Generate(float fFrom, float fSpan) {
    if (!IsUsable()) {
        return;
    }
    const float fRate = m_pxSourceTemplate->m_xRateCurve.GetSampledValue(m_fAge) * m_pxEffect->m_fRateScale;
    if (!(fRate > 0.0f)) {
        return;
    }
    // Anything born longer ago than the maximum life would be dead already, so the span is cut to
    // it. At 5 per second, a span of 10 and a longest life of 2, ten particles are made, aged 1.8
    // down to 0 beyond fFrom. The accumulator is overwritten, not added to, and the rate is
    // sampled once at the current age.
    m_fAccumulator = fRate * std::fmin(fSpan, m_pxParticleTemplate->GetMaximumLife());
    EmitOwed(fRate, fFrom);
}

void Tavik_PFX_Source::CreateParticle(float fOffset) {
    const Tavik_PFX_Source_Template* const pxSource = m_pxSourceTemplate;
    const Tavik_PFX_Particle_Template* const pxParticle = m_pxParticleTemplate;
    // An effect that is stopping keeps its live particles but gains no new ones, because this test
    // refuses any state but running.
    if (pxSource == nullptr || pxParticle == nullptr || m_pxEffect->m_uState != Tavik_PFX_Effect::STATE_RUNNING) {
        return;
    }
    // The chance is sampled at the current source age: at 0.25 a draw of 0.6 makes nothing. The
    // draw is spent even when the array proves full just below.
    if (Draw() > pxSource->m_xChanceCurve.GetSampledValue(m_fAge)) {
        return;
    }
    if (m_uNumParticles >= GetMaxParticles()) {
        return;
    }
    const uint32_t uFlags = pxSource->m_uFlags;
    const float fDt = pxSource->ScaleTime(Tavik_Timers::s_fGameTime);
    // The effect's movement this frame is turned into a velocity, so that a part of it can be
    // undone for a birth within the frame. A zero step gives no velocity instead of a division by
    // zero.
    const Tavik_Vector_3 xEffectVelocity = fDt > 0.0f ? m_pxEffect->m_xMovement / fDt : Tavik_Vector_3();

    const Tavik_PFX_Particle* pxParent = nullptr;
    // A source with a parent starts its particles at a random live particle of that parent, and
    // makes none while the parent has none.
    if (pxSource->m_iParentSource != -1) {
        Tavik_PFX_Source* const pxParentSource = m_pxEffect->GetSource(pxSource->m_iParentSource);
        if (pxParentSource == nullptr || pxParentSource->m_uNumParticles == 0 || pxParentSource->m_pxParticles == nullptr) {
            return;
        }
        pxParent = &pxParentSource->m_pxParticles[RawDraw() % pxParentSource->m_uNumParticles];
    }
    // The launch curves are read at the moment of birth, not now: with a duration of 2, an age of
    // 0.5 and an offset of 0.5 seconds, they are sampled at 0.25.
    const float fBirthAge = std::fmin(std::fmax(m_fAge - fOffset / pxSource->m_fDuration, 0.0f), 1.0f);
    if (!AllocateParticles()) {
        return;
    }
    // The count goes up only here, after the last test that can refuse, so no half-made particle
    // is left among the live ones.
    Tavik_PFX_Particle& xNew = m_pxParticles[m_uNumParticles++];

    // From here the origin is wound back to where it was at birth: the parent along its own
    // velocity, then a ballistic source's flight, then the effect's movement unless the source is
    // attached.
    Tavik_Vector_3 xPosition =
        pxParent != nullptr ? pxParent->m_xPosition - pxParent->m_xVelocity * fOffset : m_xPosition;
    if ((uFlags & Tavik_PFX_Source_Template::FLAG_BALLISTIC) != 0) {
        xPosition -= m_xVelocity * fOffset;
    }
    if ((uFlags & Tavik_PFX_Source_Template::FLAG_ATTACHED) == 0) {
        xPosition -= xEffectVelocity * fOffset;
    }
    Tavik_Vector_3 xPoint = m_xVolume.GeneratePointInVolume(Tavik_Random::s_xSharedGenerator);
    if ((m_xVolume.m_uFlags & Tavik_PFX_Volume::FLAG_ROTATE) != 0) {
        xPoint = m_xOrientation * xPoint;
    }
    xPosition += xPoint;

    // Variance takes speed away: 10 with a variance of 0.2 and a draw of 0.5 gives 9.
    float fSpeed = pxSource->m_xSpeedCurve.GetSampledValue(fBirthAge) *
                   (1.0f - pxSource->m_xSpeedVarianceCurve.GetSampledValue(fBirthAge) * Draw());
    if ((uFlags & Tavik_PFX_Source_Template::FLAG_VELOCITY_SCALE) != 0) {
        fSpeed *= m_pxEffect->m_fVelocityScale;
    }
    // Each angle is drawn in a statement of its own, because C++ leaves the order of evaluation of
    // function arguments open and the draws would otherwise not be repeatable.
    const float fA1 = -kPi + 2.0f * kPi * Draw();
    const float fA2 = -kPi + 2.0f * kPi * Draw();
    const float fA3 = -kPi + 2.0f * kPi * Draw();
    const Tavik_Vector_3 xDirection = pxSource->m_xDirectionCurve.GetSampledValue(fBirthAge);
    const Tavik_Vector_3 xSpread = pxSource->m_xSpreadCurve.GetSampledValue(fBirthAge);
    // The launch runs along local +Z before turning. Directions count in half turns, so 0.5 means
    // 90 degrees, while the spread scales a random angle of up to half a turn either way.
    const Tavik_Vector_3 xLocal = RotateXYZ(Tavik_Vector_3(0.0f, 0.0f, fSpeed), kPi * xDirection.x + xSpread.x * fA1,
                                            kPi * xDirection.y + xSpread.y * fA2, kPi * xDirection.z + xSpread.z * fA3);
    Tavik_Vector_3 xVelocity = m_xOrientation * xLocal;
    if ((uFlags & Tavik_PFX_Source_Template::FLAG_INHERIT) != 0) {
        xVelocity += xEffectVelocity * pxSource->m_fInheritVelocity;
    }

    // Kept in the particle because Update passes it to GetParticleLife again; the life used here
    // and the life used for ageing then agree.
    xNew.m_fRandom = Draw();
    const float fLife = pxParticle->GetParticleLife(xNew.m_fRandom);
    // A particle due 0.5 seconds ago with a life of 2 starts at age 0.25. One without a life
    // starts at 1 and goes at the next ageing.
    xNew.m_fAge = fLife > 0.0f ? std::fmin(1.0f, fOffset / fLife) : 1.0f;
    // Carries the particle from its birth place to where it should be now: at speed 5 and an
    // offset of 0.1 it starts 0.5 along its path.
    xPosition += xVelocity * fOffset;
    if ((uFlags & Tavik_PFX_Source_Template::FLAG_FORCE) != 0) {
        xPosition += pxSource->m_xForceVector * (fOffset * fOffset * 0.5f);
    }
    xNew.m_xPosition = xPosition;
    xNew.m_xVelocity = xVelocity;
}

void Tavik_PFX_Source::Render(bool bImmediate) {
    if (!IsUsable() || m_uNumParticles == 0 || m_pxParticles == nullptr) {
        return;
    }
    const bool bHeatHaze = m_pxParticleTemplate->IsHeatHaze();
    // True means the heat haze list has dealt with this source, even if it is not drawn. False
    // comes only while that list is being drawn, and the particles then go out directly below.
    if (bHeatHaze && Tavik_PFX_System::AddHeatHazeSource(this)) {
        return;
    }
    const Tavik_RGBA xColour = m_pxLighting != nullptr ? m_pxLighting->m_xColour : Tavik_RGBA(1.0f, 1.0f, 1.0f, 1.0f);
    if (bImmediate || bHeatHaze) {
        m_pxEffect->RenderParticles(m_pxParticles, m_uNumParticles, m_pxParticleTemplate, xColour);
    } else {
        // The queue keeps a pointer into this array, so the array has to stay allocated until the
        // flush.
        Tavik_PFX_System::QueueParticles(m_pxParticleTemplate, m_pxParticles, m_uNumParticles, xColour, m_pxEffect);
    }
}

// Without removal the live particles play on. FLAG_EMITTING is left alone; it is the effect's
// state that keeps CreateParticle from making more.
void Tavik_PFX_Source::Stop(bool bImmediate) {
    if (bImmediate ||
        (m_pxSourceTemplate != nullptr && (m_pxSourceTemplate->m_uFlags & Tavik_PFX_Source_Template::FLAG_STOP_REMOVES) != 0)) {
        RemoveAllParticles();
    }
}

void Tavik_PFX_Source::ExpandBoundingBox(Tavik_Bounding_Box& xBox) const {
    if (!IsUsable()) {
        return;
    }
    const Tavik_PFX_Source_Template& xSource = *m_pxSourceTemplate;
    const Tavik_PFX_Particle_Template& xParticle = *m_pxParticleTemplate;
    const bool bRotate = (m_xVolume.m_uFlags & Tavik_PFX_Volume::FLAG_ROTATE) != 0;
    Tavik_Bounding_Box xReachBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    switch (m_xVolume.m_uKind) {
        case Tavik_PFX_Volume::KIND_BOX:
            xReachBox = m_xVolume.m_xBox;
            if (bRotate) {
                // The volume is turned about the source's own origin, so this has to come before
                // the translation below. A sphere needs no turn.
                xReachBox.FromOBB(xReachBox, m_xOrientation, false);
            }
            break;
        case Tavik_PFX_Volume::KIND_SPHERE: {
            const float fR = m_xVolume.GetRadius();
            xReachBox = Tavik_Bounding_Box(-fR, fR, -fR, fR, -fR, fR);
            break;
        }
        case Tavik_PFX_Volume::KIND_ELLIPSOID: {
            const Tavik_Vector_3 xR = m_xVolume.GetRadii();
            xReachBox = Tavik_Bounding_Box(-xR.x, xR.x, -xR.y, xR.y, -xR.z, xR.z);
            if (bRotate) {
                xReachBox.FromOBB(xReachBox, m_xOrientation, false);
            }
            break;
        }
        default:
            break;
    }
    xReachBox.Translate(m_xPosition);

    const float fMaxSpeed = std::fmax(0.0f, Tavik_PFX_Curve::MaxSample(xSource.m_xSpeedCurve));
    float fSpreadTilt = 0.0f;
    for (uint32_t u = 0; u < xSource.m_xSpreadCurve.GetSampleCount(); ++u) {
        fSpreadTilt = std::fmax(fSpreadTilt, std::fmax(xSource.m_xSpreadCurve.GetSample(u).x, xSource.m_xSpreadCurve.GetSample(u).y));
    }
    float fDirectionTilt = 0.0f;
    for (uint32_t u = 0; u < xSource.m_xDirectionCurve.GetSampleCount(); ++u) {
        fDirectionTilt = std::fmax(fDirectionTilt, std::fmax(xSource.m_xDirectionCurve.GetSample(u).x,
                                                             xSource.m_xDirectionCurve.GetSample(u).y));
    }
    const float fTilt = std::fmin(1.0f, fSpreadTilt + fDirectionTilt);
    const float fLife = xParticle.GetMaximumLife();
    // Taken from the speed curve's peak and the longest life: 4 units per second for 3 seconds
    // reach 12.
    const float fReach = fMaxSpeed * fLife;
    const float fSide = fReach * std::sin(kPi * fTilt);
    const float fBack = fTilt > 0.5f ? fReach * std::cos(kPi * fTilt) : 0.0f;
    Tavik_Bounding_Box xMotion(-fSide, fSide, -fSide, fSide, fBack, fReach);
    // The motion box has the launch along local Z, as in CreateParticle, so it needs the source
    // orientation even when the volume itself is not rotated.
    xMotion.FromOBB(xMotion, m_xOrientation, false);
    AddReach(xReachBox, xMotion);

    // Distance under a constant push is half the push times time squared: a force of 3 over a life
    // of 2 gives 6.
    const float fLifeSquaredHalf = fLife * fLife * 0.5f;
    if ((xSource.m_uFlags & (Tavik_PFX_Source_Template::FLAG_FORCE | Tavik_PFX_Source_Template::FLAG_ATTRACT)) != 0) {
        const float fMaxForce = std::fmax(0.0f, Tavik_PFX_Curve::MaxSample(xSource.m_xForceCurve));
        const float fMinForce = std::fmin(0.0f, Tavik_PFX_Curve::MinSample(xSource.m_xForceCurve));
        if ((xSource.m_uFlags & Tavik_PFX_Source_Template::FLAG_FORCE) != 0) {
            // Both extremes are applied because a force curve that dips below zero pushes the
            // other way. On each axis a push extends only the side it points to.
            for (const float fForce : {fMinForce, fMaxForce}) {
                const Tavik_Vector_3 xPush = xSource.m_xForceVector * (fForce * fLifeSquaredHalf);
                (xPush.x > 0.0f ? xReachBox.maxX : xReachBox.minX) += xPush.x;
                (xPush.y > 0.0f ? xReachBox.maxY : xReachBox.minY) += xPush.y;
                (xPush.z > 0.0f ? xReachBox.maxZ : xReachBox.minZ) += xPush.z;
            }
        } else {
            // An attracting force can point anywhere, so the larger magnitude is added on all
            // sides.
            Grow(xReachBox, std::fmax(fMaxForce, -fMinForce) * fLifeSquaredHalf);
        }
    }
    if ((xSource.m_uFlags & Tavik_PFX_Source_Template::FLAG_BALLISTIC) != 0) {
        Grow(xReachBox, xSource.m_fDuration * m_xVelocity.Length());
        xReachBox.maxY += Tavik_Dynamics_System::s_fGravity * 0.5f * xSource.m_fDuration * xSource.m_fDuration;
    }
    // Particles have extent around their position, so the size curve's peak is added last, on all
    // sides.
    Grow(xReachBox, std::fmax(0.0f, Tavik_PFX_Curve::MaxSample(xParticle.m_xSizeCurve)));
    xBox.AddPoint(xReachBox.GetMin());
    xBox.AddPoint(xReachBox.GetMax());
}
