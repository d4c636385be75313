/*
 * Runs a live effect made from a template: it builds and places the sources, then drives their
 * particles, lights and sound. Create constructs the effect, and OnStart sets it running unless it
 * was asked to begin dormant. Update moves the age through the cycle, restarts looping effects and
 * otherwise lets the effect stop, waiting for particles and sound to finish before it becomes
 * dormant or dead. Moves go through SetPosAndOri, which also widens the bounding box to cover
 * particles left behind. The source array runs parallel to the template's entries and may hold
 * null slots, so loops over it test each pointer.
 */
#include "engine/fx/Tavik_PFX_Entity_Effect.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Effect_Template.h"
#include "engine/fx/Tavik_PFX_Particle.h"
#include "engine/fx/Tavik_PFX_Particle_Template.h"
#include "engine/fx/Tavik_PFX_Record.h"
#include "engine/fx/Tavik_PFX_Source.h"
#include "engine/fx/Tavik_PFX_Source_Template.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "engine/sound/Tavik_Sound_System.h"

namespace {

// Draws from the shared generator, so each call shifts the sequence that its other users see.
float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

Tavik_Bounding_Box PointBox(const Tavik_Vector_3& xPoint) { return {xPoint, xPoint}; }

// The box grown by the extents: minimum to minimum, maximum to maximum.
Tavik_Bounding_Box GrowByExtents(const Tavik_Bounding_Box& xBox, const Tavik_Bounding_Box& xExtents) {
    return {xBox.minX + xExtents.minX, xBox.maxX + xExtents.maxX, xBox.minY + xExtents.minY,
            xBox.maxY + xExtents.maxY, xBox.minZ + xExtents.minZ, xBox.maxZ + xExtents.maxZ};
}

// Adding the two opposite corners of the second box is enough to cover all of it.
Tavik_Bounding_Box Union(const Tavik_Bounding_Box& xA, const Tavik_Bounding_Box& xB) {
    Tavik_Bounding_Box xBox = xA;
    xBox.AddPoint(xB.GetMin());
    xBox.AddPoint(xB.GetMax());
    return xBox;
}

// A pre-warm fills at most this many cycles, however long its particles live.
constexpr uint32_t kMaxPrewarmCycles = 4096;

}  // namespace

// Returns the new effect's ID, or 0 when creation is refused, memory runs out, no ID was given or
// the effect came out dead.
uint32_t Tavik_PFX_Entity_Effect::Create(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                         uint32_t templateHash, const Tavik_PFX_Volume* volume, uint16_t flags) {
    if (!Tavik_PFX_System::CanCreateEffect()) {
        return 0;
    }
    Tavik_PFX_Entity_Effect* const pxEffect =
        new (std::nothrow) Tavik_PFX_Entity_Effect(position, orientation, templateHash, volume, flags);
    if (pxEffect == nullptr) {
        return 0;
    }
    if (pxEffect->GetID() == 0) {
        // Not registered: nothing else owns it.
        delete pxEffect;
        return 0;
    }
    // A dead effect that has an ID is registered, so it is not deleted here; the caller just gets
    // 0.
    return pxEffect->m_uState == STATE_DEAD ? 0u : pxEffect->GetID();
}

uint32_t Tavik_PFX_Entity_Effect::Create(const Tavik_Vector_3& position, const Tavik_Vector_3& direction,
                                         uint32_t templateHash, const Tavik_PFX_Volume* volume, uint16_t flags) {
    // The request log keeps what callers asked for, whether or not an effect could be made.
    Tavik_PFX_Record::Entry xEntry;
    xEntry.eKind = Tavik_PFX_Record::Kind::Effect;
    xEntry.uTemplateHash = templateHash;
    xEntry.xPosition = position;
    xEntry.xDirection = direction;
    xEntry.uFlags = flags;
    Tavik_PFX_Record::Add(xEntry);
    Tavik_Matrix_3x3 xOrientation;
    // Only a direction is given, so the roll around it is whatever this helper picks.
    Tavik_Maths::OrientationFromDirection(xOrientation, direction);
    return Create(position, xOrientation, templateHash, volume, flags);
}

Tavik_PFX_Entity_Effect::Tavik_PFX_Entity_Effect(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                                 uint32_t templateHash, const Tavik_PFX_Volume* volume, uint16_t flags)
    : Tavik_PFX_Effect(flags), m_xPosition(position), m_xOrientation(orientation) {
    // Both period boxes start as the single point of creation, and moves widen them later.
    m_xPeriodBox = PointBox(position);
    m_xPreviousPeriodBox = m_xPeriodBox;
    // A one-time permit: OnStart clears it after pre-warming, so later loops do not fill the
    // effect again.
    m_uStateFlags = STATE_PREWARM;
    if (volume != nullptr) {
        m_uStateFlags |= STATE_VOLUME;
        m_xVolume = *volume;
    }
    if ((flags & FLAG_KEEP) != 0) {
        m_uStateFlags |= STATE_KEEP;
    }
    SetFlag(FLAG_TEMPLATE_DRIVEN, true);
    // Without an ID, Create deletes the object, so it stops before taking a template reference.
    if (GetID() == 0) {
        return;
    }
    m_pxTemplate = Tavik_PFX_System::GetEffectTempByHash(templateHash);
    if (m_pxTemplate == nullptr) {
        m_uState = STATE_DEAD;
        return;
    }
    // Raised only once a template is found. The destructor lowers it under the same condition.
    ++const_cast<Tavik_PFX_Effect_Template*>(m_pxTemplate)->m_uUseCount;
    if ((m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_HUD) != 0) {
        SetFlag(FLAG_HUD | FLAG_NO_DEPTH_TEST, true);
    }
    bool bUsable = false;
    if (m_pxTemplate->m_uNumSources > 0) {
        m_ppxSources = new (std::nothrow) Tavik_PFX_Source*[m_pxTemplate->m_uNumSources]();
    }
    if (m_ppxSources != nullptr) {
        m_uNumSources = m_pxTemplate->m_uNumSources;
        for (uint32_t u = 0; u < m_uNumSources; ++u) {
            const Tavik_PFX_Effect_SourceProperties& xEntry = m_pxTemplate->m_pxSources[u];
            m_ppxSources[u] = new (std::nothrow) Tavik_PFX_Source(this, position, orientation, xEntry.m_uSourceTemplateHash,
                                                                  xEntry.m_xVolume);
            // A source that could not be allocated leaves a null slot, and the effect goes on with
            // the others.
            if (m_ppxSources[u] == nullptr) {
                continue;
            }
            PlaceSource(u, true);
            if (m_ppxSources[u]->IsUsable()) {
                bUsable = true;
                // The longest particle life among usable sources. Update uses it as the length of
                // a bounding box period.
                m_fMaxLife = std::fmax(m_fMaxLife, m_ppxSources[u]->m_pxParticleTemplate->GetMaximumLife());
            }
        }
    }
    // With no usable source there is nothing to show, so the effect is dead from the start and
    // Create reports 0.
    if (!bUsable) {
        m_uState = STATE_DEAD;
        return;
    }
    if ((flags & FLAG_CREATE_DORMANT) != 0) {
        // The pre-warm permit stays set, so the first Start can still pre-warm.
        m_uState = STATE_DORMANT;
    } else {
        OnStart();
    }
    // Starts inside out, with minimum above maximum, so that it adds no volume of its own to what
    // the sources contribute.
    Tavik_Bounding_Box xBox(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f);
    for (uint32_t u = 0; u < m_uNumSources; ++u) {
        if (m_ppxSources[u] != nullptr) {
            m_ppxSources[u]->ExpandBoundingBox(xBox);
        }
    }
    m_xExtents = xBox;
    // Kept relative to the effect so it can be added to any later position. At x = 10 a box from 8
    // to 13 gives extents -2 to 3, and at x = 20 these give 18 to 23.
    m_xExtents.Translate(-position);
    SetBoundingBox(xBox);
}

Tavik_PFX_Entity_Effect::~Tavik_PFX_Entity_Effect() {
    // The test for zero keeps the unsigned count from wrapping, since reading a template resets
    // it.
    if (m_pxTemplate != nullptr && m_pxTemplate->m_uUseCount > 0) {
        --const_cast<Tavik_PFX_Effect_Template*>(m_pxTemplate)->m_uUseCount;
    }
    for (uint32_t u = 0; u < m_uNumSources; ++u) {
        delete m_ppxSources[u];
    }
    delete[] m_ppxSources;
    DestroyLights();
    DestroySound();
}

// Recomputes a source's placement from the effect's current position and orientation, overwriting
// what the source had. aimVelocity also resets the velocity, though only for ballistic sources.
void Tavik_PFX_Entity_Effect::PlaceSource(uint32_t index, bool aimVelocity) {
    Tavik_PFX_Source* const pxSource = m_ppxSources[index];
    if (pxSource == nullptr) {
        return;
    }
    const Tavik_PFX_Effect_SourceProperties& xEntry = m_pxTemplate->m_pxSources[index];
    // A volume given by the caller replaces the template's layout: every source sits at the
    // effect's own position, and its entry's offset, orientation and volume are ignored.
    if ((m_uStateFlags & STATE_VOLUME) != 0) {
        pxSource->m_xPosition = m_xPosition;
        pxSource->m_xOrientation = m_xOrientation;
        pxSource->m_xVolume = m_xVolume;
    } else {
        // The offset is turned by the effect's orientation before it is added, so the layout
        // rotates as one piece.
        pxSource->m_xPosition = m_xPosition + m_xOrientation * xEntry.m_xOffset;
        pxSource->m_xOrientation = m_xOrientation * xEntry.m_xOrientation;
        pxSource->m_xVolume = xEntry.m_xVolume;
    }
    if (aimVelocity && pxSource->m_pxSourceTemplate != nullptr &&
        (pxSource->m_pxSourceTemplate->m_uFlags & Tavik_PFX_Source_Template::FLAG_BALLISTIC) != 0) {
        pxSource->m_xVelocity = m_xOrientation * xEntry.m_xVelocity;
    }
}

// Begins a cycle, both for callers and for Update when a loop wraps. Ages and placement are reset,
// but live particles are not cleared here.
void Tavik_PFX_Entity_Effect::Start() {
    if (m_pxTemplate == nullptr) {
        return;
    }
    m_fAge = 0.0f;
    for (uint32_t u = 0; u < m_uNumSources; ++u) {
        if (m_ppxSources[u] != nullptr) {
            m_ppxSources[u]->m_fAge = 0.0f;
            PlaceSource(u, true);
        }
    }
    OnStart();
}

bool Tavik_PFX_Entity_Effect::IsLitSource(uint32_t index) const {
    return m_pxTemplate->m_iLightSource == -1 || static_cast<int32_t>(index) == m_pxTemplate->m_iLightSource;
}

void Tavik_PFX_Entity_Effect::OnStart() {
    m_uState = STATE_RUNNING;
    const uint32_t uTemplateFlags = m_pxTemplate->m_uFlags;
    // Lights need the template's flag and can be refused for a single effect through its own
    // flags.
    if ((uTemplateFlags & Tavik_PFX_Effect_Template::FLAG_LIGHTS) != 0 && (m_usFlags & FLAG_NO_LIGHTS) == 0) {
        uint32_t uCount = 0;
        for (uint32_t u = 0; u < m_uNumSources; ++u) {
            if (m_ppxSources[u] != nullptr && m_ppxSources[u]->m_pxSourceTemplate != nullptr && IsLitSource(u)) {
                // The total a per-particle light array must hold, counting only sources that give
                // light.
                uCount += m_ppxSources[u]->GetMaxParticles();
            }
        }
        InitialisePhotons(uCount);
        UpdatePhotons();
    }
    if ((uTemplateFlags & Tavik_PFX_Effect_Template::FLAG_SOUND) != 0) {
        // A repeating sound that already exists plays on across the loop. Any other sound is cut
        // off and scheduled again with a new delay.
        if ((uTemplateFlags & Tavik_PFX_Effect_Template::FLAG_REPEAT_SOUND) != 0) {
            if (m_iSound == -1) {
                m_fSoundTimer = RandomSoundDelay();
            }
        } else {
            DestroySound();
            m_fSoundTimer = RandomSoundDelay();
        }
    }
    const uint32_t uPrewarm = Tavik_PFX_Effect_Template::FLAG_PREWARM | Tavik_PFX_Effect_Template::FLAG_LOOPING;
    // Pre-warming needs both the pre-warm and the looping flag, and the permit from construction.
    if ((uTemplateFlags & uPrewarm) == uPrewarm && (m_uStateFlags & STATE_PREWARM) != 0) {
        const float fCycle = m_pxTemplate->m_fDuration;
        for (uint32_t u = 0; u < m_uNumSources; ++u) {
            Tavik_PFX_Source* const pxSource = m_ppxSources[u];
            if (pxSource == nullptr || !pxSource->IsUsable() || !pxSource->IsEmitting()) {
                break;
            }
            const float fSourceDuration = pxSource->m_pxSourceTemplate->m_fDuration;
            const float fLife = pxSource->m_pxParticleTemplate->GetMaximumLife();
            // A source shorter than the cycle emits in bursts, so one call is made per past cycle
            // within a particle's life. With a 2 second cycle and a 5 second life, the calls start
            // at 0, 2 and 4. The test on fCycle guarantees that the loop advances.
            if (fSourceDuration < fCycle && fCycle > 0.0f) {
                uint32_t uCycles = 0;
                for (float fFrom = 0.0f; fFrom < fLife && uCycles < kMaxPrewarmCycles; fFrom += fCycle, ++uCycles) {
                    pxSource->Generate(fFrom, fSourceDuration);
                }
            } else {
                // A source that emits for the whole cycle has no gaps, so a single call spans the
                // particle life.
                pxSource->Generate(0.0f, fLife);
            }
        }
        m_uStateFlags &= ~STATE_PREWARM;
    }
}

// Stopping now ends the effect here. Otherwise the effect only enters the stopping state, and
// Update ends it when its particles and sound are done.
void Tavik_PFX_Entity_Effect::Stop(bool now) {
    if (now) {
        // STATE_KEEP makes the effect dormant, so it can be started again, instead of dead.
        m_uState = (m_uStateFlags & STATE_KEEP) != 0 ? STATE_DORMANT : STATE_DEAD;
        DestroyLights();
        DestroySound();
    } else {
        m_uState = STATE_STOPPING;
    }
    for (uint32_t u = 0; u < m_uNumSources; ++u) {
        if (m_ppxSources[u] != nullptr) {
            m_ppxSources[u]->Stop(now);
        }
    }
}

void Tavik_PFX_Entity_Effect::SetBoxFromPeriods() {
    // Covers the positions of both periods, because particles born in the earlier one may still be
    // alive.
    SetBoundingBox(GrowByExtents(Union(m_xPeriodBox, m_xPreviousPeriodBox), m_xExtents));
}

void Tavik_PFX_Entity_Effect::Update() {
    // Written as a negated comparison so that NaN is refused too; the duration is a divisor below.
    if (m_uNumSources == 0 || m_pxTemplate == nullptr || !(m_pxTemplate->m_fDuration > 0.0f)) {
        return;
    }
    const float fStep = Tavik_Timers::s_fGameTime;
    if ((m_uStateFlags & STATE_MOVED) != 0) {
        m_fPeriodTimer += fStep;
        // Old positions are dropped a period at a time, once particles born there must have
        // expired. With a life of 3 seconds, a single move from A to B leaves A in the box when
        // the first period ends at 3 seconds; at 6 seconds both boxes are just B.
        if (m_fPeriodTimer >= m_fMaxLife) {
            m_xPreviousPeriodBox = m_xPeriodBox;
            m_xPeriodBox = PointBox(m_xPosition);
            m_fPeriodTimer = 0.0f;
            // Equal boxes mean the effect stood still for a whole period, so tracking ends until
            // the next move.
            if (m_xPreviousPeriodBox != m_xPeriodBox) {
                m_uStateFlags |= STATE_MOVED;
            } else {
                m_uStateFlags &= ~STATE_MOVED;
            }
            // The period just closed already contains the current position, since moves add to it,
            // so no union is needed.
            SetBoundingBox(GrowByExtents(m_xPreviousPeriodBox, m_xExtents));
        }
    }
    const bool bVisible = GetCameraFlags(false) != 0;
    const float fCycle = m_pxTemplate->m_fDuration;
    // Age is a fraction of the cycle: a 0.02 second step in a 4 second cycle adds 0.005.
    m_fAge += fStep / fCycle;
    if (m_fAge > 1.0f) {
        // Only a running effect loops. One that is stopping passes the end without restarting.
        if ((m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_LOOPING) != 0 && m_uState == STATE_RUNNING) {
            Start();
            // Start has zeroed the age, so this step is put back on it.
            m_fAge = fStep / fCycle;
        } else {
            m_uState = STATE_STOPPING;
        }
    }
    // Runs before the sources update, so per-particle lights use positions from the previous step.
    UpdatePhotons();
    const float fSeconds = m_fAge * fCycle;
    for (uint32_t u = 0; u < m_uNumSources; ++u) {
        // Compared in seconds. In a 4 second cycle, a source starting at 1.5 waits until the age
        // passes 0.375.
        if (m_ppxSources[u] != nullptr && m_pxTemplate->m_pxSources[u].m_fStartTime < fSeconds) {
            m_ppxSources[u]->Update(bVisible);
        }
    }
    UpdateSound(fStep);
    // From here on the code only decides whether a stopping effect has finished.
    if (m_uState != STATE_STOPPING) {
        return;
    }
    bool bSoundOver = m_iSound == -1;
    // A repeating sound may never end by itself, so it is destroyed; a sound that plays once is
    // allowed to finish.
    if (!bSoundOver && (m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_REPEAT_SOUND) != 0) {
        DestroySound();
        bSoundOver = true;
    } else if (!bSoundOver && !Tavik_Sound_System::SoundIsPlaying(m_iSound)) {
        bSoundOver = true;
    }
    if (!bSoundOver) {
        return;
    }
    for (uint32_t u = 0; u < m_uNumSources; ++u) {
        // One live particle keeps the effect going; the check is made again on the next update.
        if (m_ppxSources[u] != nullptr && m_ppxSources[u]->m_uNumParticles > 0) {
            return;
        }
    }
    m_uState = (m_uStateFlags & STATE_KEEP) != 0 ? STATE_DORMANT : STATE_DEAD;
    DestroyLights();
    DestroySound();
}

void Tavik_PFX_Entity_Effect::Render() {
    if (m_pxTemplate == nullptr) {
        return;
    }
    const bool bImmediate = (m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_IMMEDIATE) != 0;
    // Draws the last source first. Decrementing inside the test lets the unsigned index stop after
    // 0 and skips the loop when there are no sources.
    for (uint32_t u = m_uNumSources; u-- > 0;) {
        if (m_ppxSources[u] != nullptr) {
            m_ppxSources[u]->Render(bImmediate);
        }
    }
}

void Tavik_PFX_Entity_Effect::SetPosition(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                          bool teleport) {
    SetPosAndOri(position, &orientation, teleport);
}

void Tavik_PFX_Entity_Effect::SetPosition(const Tavik_Vector_3& position, bool teleport) {
    SetPosAndOri(position, nullptr, teleport);
}

// Both SetPosition overloads end here. A null orientation keeps the current one and leaves source
// velocities alone.
void Tavik_PFX_Entity_Effect::SetPosAndOri(const Tavik_Vector_3& position, const Tavik_Matrix_3x3* orientation,
                                           bool teleport) {
    if (m_pxTemplate == nullptr) {
        return;
    }
    // Saved before the member is overwritten, because both the box and the particle shift need the
    // old position.
    const Tavik_Vector_3 xOld = m_xPosition;
    const bool bLocal = (m_usFlags & FLAG_LOCAL) != 0;
    const bool bTemplateLocal = (m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_LOCAL) != 0;
    if (position != xOld) {
        if (!bLocal) {
            // The first move after standing still opens a new period at the old position, where
            // live particles may remain.
            if ((m_uStateFlags & STATE_MOVED) == 0) {
                m_uStateFlags |= STATE_MOVED;
                m_xPeriodBox = PointBox(xOld);
                m_xPreviousPeriodBox = m_xPeriodBox;
                m_fPeriodTimer = 0.0f;
            }
            m_xPeriodBox.AddPoint(position);
            SetBoxFromPeriods();
        } else {
            // Particles of a local effect travel with it, so the box simply follows and no trail
            // of positions is kept.
            SetBoundingBox(GrowByExtents(PointBox(position), m_xExtents));
        }
    }
    m_xPosition = position;
    if (orientation != nullptr) {
        m_xOrientation = *orientation;
    }
    const Tavik_Vector_3 xMove = position - xOld;
    for (uint32_t u = 0; u < m_uNumSources; ++u) {
        Tavik_PFX_Source* const pxSource = m_ppxSources[u];
        if (pxSource == nullptr) {
            continue;
        }
        const bool bAttached = pxSource->m_pxSourceTemplate != nullptr &&
                               (pxSource->m_pxSourceTemplate->m_uFlags & Tavik_PFX_Source_Template::FLAG_ATTACHED) != 0;
        // Velocity is re-aimed only when a new orientation is given, and never for attached
        // sources.
        PlaceSource(u, orientation != nullptr && !bAttached);
        // Each of these three cases carries existing particles along by the same distance as the
        // effect.
        if (bAttached || bLocal || bTemplateLocal) {
            pxSource->MoveParticles(xMove);
        }
    }
    // A teleport must not count as motion, so the recorded movement is cleared. For a local effect
    // that does not teleport it keeps its previous value.
    if (teleport) {
        m_xMovement = Tavik_Vector_3();
    } else if (!bLocal && !bTemplateLocal) {
        m_xMovement = xMove;
    }
}

// Turns one group of sources about the effect's position, leaving velocities as they are. For a
// group other than 0 the turn lasts only until PlaceSource next runs, on a move or restart,
// because that works from the effect's own orientation.
void Tavik_PFX_Entity_Effect::SetOrientation(const Tavik_Matrix_3x3& orientation, int32_t group) {
    if (m_pxTemplate == nullptr) {
        return;
    }
    for (uint32_t u = 0; u < m_uNumSources; ++u) {
        Tavik_PFX_Source* const pxSource = m_ppxSources[u];
        const Tavik_PFX_Effect_SourceProperties& xEntry = m_pxTemplate->m_pxSources[u];
        if (pxSource == nullptr || xEntry.m_iGroup != group) {
            continue;
        }
        // Sources sharing the caller's volume all sit at the effect's position, so only their
        // orientation changes.
        if ((m_uStateFlags & STATE_VOLUME) != 0) {
            pxSource->m_xOrientation = orientation;
        } else {
            pxSource->m_xPosition = m_xPosition + orientation * xEntry.m_xOffset;
            pxSource->m_xOrientation = orientation * xEntry.m_xOrientation;
        }
    }
    if (group == 0) {
        m_xOrientation = orientation;
    }
}

// Takes a fraction of the effect's cycle. Particles and state are left untouched.
void Tavik_PFX_Entity_Effect::SetAge(float age) {
    m_fAge = age;
    if (m_pxTemplate == nullptr) {
        return;
    }
    for (uint32_t u = 0; u < m_uNumSources; ++u) {
        Tavik_PFX_Source* const pxSource = m_ppxSources[u];
        if (pxSource == nullptr || pxSource->m_pxSourceTemplate == nullptr) {
            continue;
        }
        const float fSourceDuration = pxSource->m_pxSourceTemplate->m_fDuration;
        // Converts to each source's own time scale: age 0.5 of a 4 second cycle is 2 seconds,
        // which is 2.0 for a source lasting 1 second. A source without a positive duration is put
        // at its end.
        pxSource->m_fAge = fSourceDuration > 0.0f ? age * m_pxTemplate->m_fDuration / fSourceDuration : 1.0f;
    }
}

void Tavik_PFX_Entity_Effect::SetCollisionPlane(const Tavik_Vector_3& point, const Tavik_Vector_3& normal) {
    m_xPlanePoint = point;
    m_xPlaneNormal = normal;
    m_uStateFlags |= STATE_PLANE;
}

// Leaves both outputs unchanged and returns false until a plane has been set.
bool Tavik_PFX_Entity_Effect::GetCollisionPlane(Tavik_Vector_3& point, Tavik_Vector_3& normal) const {
    if ((m_uStateFlags & STATE_PLANE) == 0) {
        return false;
    }
    point = m_xPlanePoint;
    normal = m_xPlaneNormal;
    return true;
}

bool Tavik_PFX_Entity_Effect::GetGravityPosition(Tavik_Vector_3& position) const {
    // The effect's own position serves as the gravity centre, so there is always an answer.
    position = m_xPosition;
    return true;
}

// Returns null for an index out of range, and also for a slot whose source could not be allocated.
Tavik_PFX_Source* Tavik_PFX_Entity_Effect::GetSource(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= m_uNumSources) {
        return nullptr;
    }
    return m_ppxSources[index];
}

// ---- Sound ----------------------------------------------------------------------------------------------

float Tavik_PFX_Entity_Effect::RandomSoundDelay() const {
    const Tavik_PFX_Effect_SoundSettings* const pxSound = m_pxTemplate->m_pxSound;
    if (pxSound == nullptr) {
        return 0.0f;
    }
    // Interpolates between the bounds: with 2 and 6 seconds, a draw of 0.25 gives 3.
    return pxSound->m_fMinDelay + Draw() * (pxSound->m_fMaxDelay - pxSound->m_fMinDelay);
}

void Tavik_PFX_Entity_Effect::CreateSound() {
    const Tavik_PFX_Effect_SoundSettings* const pxSound = m_pxTemplate->m_pxSound;
    if (pxSound == nullptr || pxSound->m_uNumSounds == 0) {
        return;
    }
    // Picks one of the sounds at random, and a single sound costs no draw. With three sounds, a
    // step value of 15 is halved to 7 and gives index 1.
    const uint32_t uIndex =
        pxSound->m_uNumSounds >= 2 ? (Tavik_Random::s_xSharedGenerator.Step() >> 1) % pxSound->m_uNumSounds : 0u;
    const Tavik_Sound_ID uID = Tavik_Sound_System::GetSoundIDFromHash(pxSound->m_puSoundHashes[uIndex]);
    // No sound is known for the hash, so the timer keeps its expired value and UpdateSound decides
    // what follows.
    if (uID == 0) {
        return;
    }
    m_iSound = Tavik_Sound_System::Create3dSound(uID, &m_xPosition, -1.0f, -1.0f);
    if (m_iSound != -1) {
        // Pitch is varied for every sound, whereas volume and radius need their own flag.
        Tavik_Sound_System::SetSoundPitch(m_iSound, pxSound->m_fMinPitch + Draw() * (pxSound->m_fMaxPitch - pxSound->m_fMinPitch));
        if ((m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_SOUND_SETTINGS) != 0) {
            Tavik_Sound_System::SetSoundVolume(m_iSound, pxSound->m_fVolume);
            Tavik_Sound_System::SetSoundRadius(m_iSound, pxSound->m_fInnerRadius, pxSound->m_fOuterRadius);
        }
        // Only a repeating sound with no delay is looped by the sound system. With a delay it
        // plays once, and UpdateSound schedules the next one.
        const bool bLoop =
            (m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_REPEAT_SOUND) != 0 && pxSound->m_fMaxDelay == 0.0f;
        Tavik_Sound_System::PlaySound(m_iSound, bLoop);
    }
    // A negative timer means that nothing is scheduled.
    m_fSoundTimer = -1.0f;
}

void Tavik_PFX_Entity_Effect::UpdateSound(float step) {
    if ((m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_SOUND) == 0) {
        return;
    }
    // An existing sound takes priority over the timer. When it has ended its handle is released,
    // and a repeat is scheduled only on the next update.
    if (m_iSound != -1) {
        if (Tavik_Sound_System::SoundIsPlaying(m_iSound)) {
            Tavik_Sound_System::SetSoundPosition(m_iSound, m_xPosition, Tavik_Sound_System::s_b3dSoundEQDefault);
        } else {
            DestroySound();
        }
        return;
    }
    // Zero counts as scheduled, so with no delay the sound starts on the first update.
    if (m_fSoundTimer >= 0.0f) {
        m_fSoundTimer -= step;
        if (m_fSoundTimer <= 0.0f) {
            CreateSound();
        }
    } else if ((m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_REPEAT_SOUND) != 0 &&
               m_uState != STATE_STOPPING) {
        // Draws the wait before the next repeat. A stopping effect never gets here, or its sound
        // would keep it alive.
        m_fSoundTimer = RandomSoundDelay();
    }
}

void Tavik_PFX_Entity_Effect::DestroySound() {
    // Resetting the handle to -1 makes a second call harmless.
    if (m_iSound != -1) {
        Tavik_Sound_System::DestroySound(m_iSound);
        m_iSound = -1;
    }
}

// ---- Lights ---------------------------------------------------------------------------------------------

void Tavik_PFX_Entity_Effect::InitialisePhotons(uint32_t count) {
    const bool bPerParticle = (m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_LIGHT_PER_PARTICLE) != 0;
    // The array is made once and kept across loops until DestroyLights removes it.
    if (m_ppxLights == nullptr) {
        const uint32_t uCapacity = bPerParticle ? count : 1u;
        if (uCapacity == 0) {
            return;
        }
        // Slots start null, which means no photon yet. Per-particle slots are filled later by
        // UpdatePhotons.
        m_ppxLights = new (std::nothrow) Tavik_Photon*[uCapacity]();
        if (m_ppxLights == nullptr) {
            return;
        }
        m_uLightCapacity = uCapacity;
        m_uNumLights = 0;
    }
    if (!bPerParticle) {
        // Also tries again on a restart if the photon could not be created before.
        if (m_uNumLights == 0) {
            m_ppxLights[0] = Tavik_Photon_System::CreatePhoton();
            m_uNumLights = m_ppxLights[0] != nullptr ? 1u : 0u;
        }
        for (uint32_t u = 1; u < m_uNumLights; ++u) {
            Tavik_Photon_System::DestroyPhoton(m_ppxLights[u]);
            m_ppxLights[u] = nullptr;
        }
        if (m_uNumLights > 1) {
            m_uNumLights = 1;
        }
    }
}

void Tavik_PFX_Entity_Effect::UpdatePhotons() {
    if (m_ppxLights == nullptr) {
        return;
    }
    // The age passed in picks the point on both curves, so one routine serves the effect and its
    // particles.
    auto set = [this](Tavik_Photon* pxLight, float fAge, const Tavik_Vector_3& xPosition) {
        const Tavik_RGBA xColour = m_pxTemplate->m_xLightColourCurve.GetSampledValue(fAge);
        pxLight->m_xPosition = xPosition;
        pxLight->m_fRange = m_pxTemplate->m_xLightRangeCurve.GetSampledValue(fAge);
        pxLight->m_fRed = xColour.r;
        pxLight->m_fGreen = xColour.g;
        pxLight->m_fBlue = xColour.b;
    };
    if ((m_pxTemplate->m_uFlags & Tavik_PFX_Effect_Template::FLAG_LIGHT_PER_PARTICLE) == 0) {
        if (m_uNumLights > 0 && m_ppxLights[0] != nullptr) {
            set(m_ppxLights[0], m_fAge, m_xPosition);
        }
        return;
    }
    // Lights are packed from slot 0 in source and particle order, so a given slot may serve a
    // different particle on the next step.
    uint32_t uLit = 0;
    for (uint32_t u = 0; u < m_uNumSources && uLit < m_uLightCapacity; ++u) {
        const Tavik_PFX_Source* const pxSource = m_ppxSources[u];
        if (pxSource == nullptr || !IsLitSource(u)) {
            continue;
        }
        for (uint32_t uParticle = 0; uParticle < pxSource->m_uNumParticles && uLit < m_uLightCapacity; ++uParticle) {
            if (m_ppxLights[uLit] == nullptr) {
                m_ppxLights[uLit] = Tavik_Photon_System::CreatePhoton();
                // No photon was available: this particle stays unlit, and the same slot is tried
                // for the next one.
                if (m_ppxLights[uLit] == nullptr) {
                    continue;
                }
            }
            const Tavik_PFX_Particle& xParticle = pxSource->m_pxParticles[uParticle];
            set(m_ppxLights[uLit], xParticle.m_fAge, xParticle.m_xPosition);
            ++uLit;
        }
    }
    // Releases the slots no longer needed. If 5 were lit before and 3 are now, slots 3 and 4 are
    // destroyed and set to null for later reuse.
    for (uint32_t u = uLit; u < m_uLightCapacity; ++u) {
        if (m_ppxLights[u] != nullptr) {
            Tavik_Photon_System::DestroyPhoton(m_ppxLights[u]);
            m_ppxLights[u] = nullptr;
        }
    }
    m_uNumLights = uLit;
}

void Tavik_PFX_Entity_Effect::DestroyLights() {
    if (m_ppxLights == nullptr) {
        return;
    }
    // Goes by capacity and not by the lit count, so any slot still holding a photon is released.
    for (uint32_t u = 0; u < m_uLightCapacity; ++u) {
        if (m_ppxLights[u] != nullptr) {
            Tavik_Photon_System::DestroyPhoton(m_ppxLights[u]);
        }
    }
    delete[] m_ppxLights;
    // Null lets a later start allocate the array again and makes repeated calls do nothing.
    m_ppxLights = nullptr;
    m_uLightCapacity = 0;
    m_uNumLights = 0;
}
