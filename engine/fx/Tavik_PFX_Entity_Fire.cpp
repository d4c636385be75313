/*
 * Keeps a pool of flame particles burning along a skeleton's bones and queues them for drawing.
 * UpdatePosition copies the bones' positions and directions into the point arrays and works out
 * the drift; Update adds that drift to the live particles and then emits new ones from those
 * points. Until a pose has been taken there are no points, so Update emits nothing. The light
 * follows the body in UpdatePosition and flickers with the particle count in Update.
 */
#include "engine/fx/Tavik_PFX_Entity_Fire.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Record.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/render/Tavik_Photon_System.h"

namespace {

float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

constexpr float kLightRed = 1.5f;
constexpr float kLightGreen = 0.75f;
constexpr float kLightBlue = 0.375f;

}  // namespace

// The request is logged before the first check, so refused fires are noted as well.
uint32_t Tavik_PFX_Entity_Fire::Create(const Tavik_Vector_3& position, uint32_t guid) {
    Tavik_PFX_Record::Add(Tavik_PFX_Record::Kind::Fire, position, guid);
    if (!Tavik_PFX_System::CanCreateEffect()) {
        return CREATE_REFUSED;
    }
    Tavik_PFX_Entity_Fire* const fire = new (std::nothrow) Tavik_PFX_Entity_Fire(position);
    if (fire == nullptr) {
        return CREATE_REFUSED;
    }
    if (fire->GetID() == 0) {
        // Not registered: nothing else owns it.
        delete fire;
        return CREATE_REFUSED;
    }
    return fire->GetID();
}

Tavik_PFX_Entity_Fire::Tavik_PFX_Entity_Fire(const Tavik_Vector_3& position)
    : Tavik_PFX_Effect(FLAG_CAMERA_MASK), m_xBodyPosition(position) {
    // The photon may be null: the fire then burns without a light, and each later use of the
    // pointer checks for that.
    m_pxLight = Tavik_Photon_System::CreatePhoton();
    if (m_pxLight != nullptr) {
        m_pxLight->m_xPosition = position;
        m_pxLight->m_fRange = kInitialLightRange;
        m_pxLight->m_fRed = kLightRed;
        m_pxLight->m_fGreen = kLightGreen;
        m_pxLight->m_fBlue = kLightBlue;
    }
}

Tavik_PFX_Entity_Fire::~Tavik_PFX_Entity_Fire() {
    if (m_pxLight != nullptr) {
        Tavik_Photon_System::DestroyPhoton(m_pxLight);
    }
    delete[] m_pxPoints;
    delete[] m_pxNormals;
}

// The animation supplies just the bone count. Positions and directions come from the hierarchy
// system, so call this while that system holds this body's pose.
void Tavik_PFX_Entity_Fire::UpdatePosition(const Tavik_Animation* animation, const Tavik_Vector_3& bodyPosition) {
    if (animation == nullptr || animation->GetSkin() == nullptr) {
        return;
    }
    int32_t boneCount = animation->GetSkin()->GetNumBones();
    // The hierarchy system holds the pose of at most kMaxBones bones.
    if (boneCount > Tavik_Hierarchy_System::kMaxBones) {
        boneCount = Tavik_Hierarchy_System::kMaxBones;
    }
    if (boneCount < 0) {
        boneCount = 0;
    }
    const uint32_t count = static_cast<uint32_t>(boneCount);
    if (m_pxPoints == nullptr || m_uPointCapacity < count) {
        // The arrays only grow: a smaller skeleton reuses them.
        Tavik_Vector_3* const points = new (std::nothrow) Tavik_Vector_3[count];
        Tavik_Vector_3* const normals = new (std::nothrow) Tavik_Vector_3[count];
        // Both arrays are obtained before the old ones are freed, so a failed allocation leaves
        // the previous points, count and capacity in use.
        if (points == nullptr || normals == nullptr) {
            delete[] points;
            delete[] normals;
            return;
        }
        delete[] m_pxPoints;
        delete[] m_pxNormals;
        m_pxPoints = points;
        m_pxNormals = normals;
        m_uPointCapacity = count;
    }
    m_uNumPoints = count;
    if (m_uNextPoint >= m_uNumPoints) {
        m_uNextPoint = 0;
    }
    for (int32_t bone = 0; bone < boneCount; ++bone) {
        m_pxPoints[bone] = Tavik_Hierarchy_System::GetWorldspaceBonePos(bone);
        m_pxNormals[bone] = Tavik_Hierarchy_System::GetWorldspaceBoneOri(bone) * Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    }

    const uint32_t frame = Tavik_Timers::s_uFrameNumber;
    // A pose taken in frame 41 still counts as continuous in frame 42; a next pose in frame 43
    // clears the drift.
    if (m_bPosed && (m_uLastPoseFrame == frame || m_uLastPoseFrame + 1u == frame)) {
        m_xDrift = (bodyPosition - m_xBodyPosition) * kDriftFactor;
    } else {
        // The first pose, or the body was not drawn for a while: its flames start afresh where it is.
        m_xDrift = Tavik_Vector_3();
        Update();
    }
    // Stored after the drift was taken from the old position; stored earlier, the difference would
    // be zero.
    m_xBodyPosition = bodyPosition;
    m_uLastPoseFrame = frame;
    m_bPosed = true;

    if (m_pxLight != nullptr) {
        // y points down: the light sits above the body.
        m_pxLight->m_xPosition = Tavik_Vector_3(bodyPosition.x, bodyPosition.y - kLightHeight, bodyPosition.z);
    }
}

// Needs at least one point and a free slot, which Update checks: the modulo would otherwise divide
// by zero, or the write would run past the array. Bones are used in turn, so the flames spread
// evenly over the body.
void Tavik_PFX_Entity_Fire::EmitParticle() {
    // Separate statements fix the order of the draws, which C++ leaves open among function
    // arguments.
    const float u1 = Draw();
    const float u2 = Draw();
    const float u3 = Draw();
    const float u4 = Draw();
    const float u5 = Draw();
    m_uNextPoint = (m_uNextPoint + 1u) % m_uNumPoints;
    Tavik_PFX_Particle& particle = m_axParticles[m_uNumParticles++];
    // About one unit a second upwards (y points down) with a small random spread.
    particle.m_xVelocity = Tavik_Vector_3(0.5f * (u3 - 0.5f), -1.0f + 0.5f * (u2 - 0.5f), 0.5f * (u1 - 0.5f));
    // Offset along the bone's z axis: a draw of 0 gives -0.1, a draw of 1 gives 0.25.
    particle.m_xPosition = m_pxPoints[m_uNextPoint] + m_pxNormals[m_uNextPoint] * (-0.1f + 0.35f * u4);
    particle.m_fAge = 0.0f;
    particle.m_fRandom = u5;
}

void Tavik_PFX_Entity_Fire::Update() {
    const float step = Tavik_Timers::s_fGameTime;
    Tavik_Bounding_Box box;
    box.SetEmpty();
    uint32_t index = 0;
    while (index < m_uNumParticles) {
        Tavik_PFX_Particle& particle = m_axParticles[index];
        // The drift is already a distance per frame, so unlike the velocity it is not scaled by
        // the step.
        particle.m_xPosition = particle.m_xPosition + m_xDrift + particle.m_xVelocity * step;
        particle.m_fAge += kAgeRate * step;
        if (particle.m_fAge > 1.0f) {
            // The last particle fills the gap, and the index stays put so that this one is moved
            // and aged too. Order in the array is therefore not kept.
            particle = m_axParticles[--m_uNumParticles];
            continue;
        }
        box.AddPoint(particle.m_xPosition);
        ++index;
    }
    if (m_uNumParticles > 0) {
        SetBoundingBox(box);
    }

    if (m_uNumPoints > 0) {
        // A full array does not run the timer down, so a long frame owes nothing afterwards.
        if (m_uNumParticles < kMaxParticles) {
            m_fEmissionTimer -= step;
        }
        // From a timer of 0, a step of 0.008 brings it to -0.008: particles leave at -0.008,
        // -0.004 and 0, and the timer ends at 0.004, rounding aside.
        while (m_uNumParticles < kMaxParticles && m_fEmissionTimer <= 0.0f && !m_bStop) {
            EmitParticle();
            m_fEmissionTimer += kEmissionInterval;
        }
    }

    if (m_pxLight != nullptr) {
        // With 100 particles and a draw of 0.5 the range is 100 * 10 / 200 = 5; it shrinks to 0 as
        // the flames die out.
        m_pxLight->m_fRange = static_cast<float>(m_uNumParticles) * (4.0f * Draw() + 8.0f) / static_cast<float>(kMaxParticles);
    }

    if (m_bStop && m_uNumParticles == 0) {
        m_uState = STATE_DEAD;
    }
}

void Tavik_PFX_Entity_Fire::Render() {
    const Tavik_PFX_Particle_Template* const particleTemplate =
        Tavik_PFX_System::GetParticleTempByHash(kParticleTemplateHash);
    if (particleTemplate == nullptr || m_uNumParticles == 0) {
        return;
    }
    Tavik_PFX_System::QueueParticles(particleTemplate, m_axParticles, m_uNumParticles, Tavik_RGBA(1.0f, 1.0f, 1.0f, 1.0f),
                                     this);
}
