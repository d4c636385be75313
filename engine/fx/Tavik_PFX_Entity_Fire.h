// The flames a burning body carries: a code-driven particle effect whose particles rise from every bone
// of the body's skeleton, drift with the body's movement and light the surroundings with one flickering
// orange point light. Only the particles' look comes from a particle template; emission and motion are
// fixed here. The owner feeds it the pose each frame it is drawn and ends it with SetStop.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/fx/Tavik_PFX_Effect.h"
#include "engine/fx/Tavik_PFX_Particle.h"

class Tavik_Animation;
struct Tavik_Photon;

class Tavik_PFX_Entity_Fire : public Tavik_PFX_Effect {
public:
    static constexpr uint32_t kMaxParticles = 200;
    static constexpr float kEmissionInterval = 0.004f;
    static constexpr float kAgeRate = 2.0f;  // a life of 0.5 s
    static constexpr float kDriftFactor = 0.9f;
    static constexpr float kLightHeight = 1.0f;
    static constexpr float kInitialLightRange = 2.0f;
    static constexpr uint32_t kParticleTemplateHash = 0x48E6F853u;
    // What Create answers when no fire could be made.
    static constexpr uint32_t CREATE_REFUSED = 0xFFFFFFFFu;

    // Starts a fire at the position. Its id, or CREATE_REFUSED when the effect registry is full; the
    // unsigned value (the burning entity's GUID) is only noted in the request log.
    static uint32_t Create(const Tavik_Vector_3& position, uint32_t guid);

    explicit Tavik_PFX_Entity_Fire(const Tavik_Vector_3& position);
    ~Tavik_PFX_Entity_Fire() override;

    // Takes the bones of the animation's current pose (the hierarchy system's world-space bones) as the
    // emission points, and the body's movement since the last frame as the flames' drift. After a gap
    // of a frame or more the drift is cleared, so a body that jumped does not drag its flames along.
    void UpdatePosition(const Tavik_Animation* animation, const Tavik_Vector_3& bodyPosition);
    // No more particles; the effect dies when the last one has died.
    void SetStop() { m_bStop = true; }
    bool IsStopped() const { return m_bStop; }

    void Update() override;
    void Render() override;

    uint32_t GetNumParticles() const { return m_uNumParticles; }
    const Tavik_PFX_Particle* GetParticles() const { return m_axParticles; }
    uint32_t GetNumPoints() const { return m_uNumPoints; }
    const Tavik_Vector_3* GetPoints() const { return m_pxPoints; }
    const Tavik_Vector_3& GetDrift() const { return m_xDrift; }
    const Tavik_Photon* GetLight() const { return m_pxLight; }

private:
    void EmitParticle();

    Tavik_PFX_Particle m_axParticles[kMaxParticles];
    uint32_t m_uNumParticles = 0;
    float m_fEmissionTimer = 0.0f;
    Tavik_Vector_3 m_xBodyPosition;
    Tavik_Vector_3 m_xDrift;
    bool m_bStop = false;
    Tavik_Photon* m_pxLight = nullptr;
    uint32_t m_uNextPoint = 0;
    uint32_t m_uNumPoints = 0;
    uint32_t m_uPointCapacity = 0;
    Tavik_Vector_3* m_pxPoints = nullptr;
    Tavik_Vector_3* m_pxNormals = nullptr;
    uint32_t m_uLastPoseFrame = 0;
    bool m_bPosed = false;
};
