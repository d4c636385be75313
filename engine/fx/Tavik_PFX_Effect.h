// The base of every live particle effect: it takes the next effect id and registers itself with the
// particle system, holds the flags, state, bounding box and scales the rest of the system reads, and
// answers once a frame from which cameras it may be seen (its box against the level modules each camera
// sees and against each camera's view). It also moves particles (the integrator its sources call).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_PFX_Entity_Effect;
class Tavik_PFX_Source;
class Tavik_PFX_Particle_Template;
class Tavik_PFX_Source_Template;
struct Tavik_PFX_Particle;

class Tavik_PFX_Effect {
public:
    static constexpr uint32_t STATE_RUNNING = 0;
    static constexpr uint32_t STATE_STOPPING = 1;  // no new particles; the live ones finish
    static constexpr uint32_t STATE_DORMANT = 2;   // kept registered, neither updated nor drawn
    static constexpr uint32_t STATE_DEAD = 3;      // removed by the next render pass of its type
    // Writing it ends the effect at the next render pass of its type.
    static constexpr uint32_t STATE_ENDING = STATE_DEAD;

    static constexpr uint16_t FLAG_CAMERA_MASK = 0x000F;
    static constexpr uint16_t FLAG_HUD = 0x0010;
    static constexpr uint16_t FLAG_IGNORE_MODULE_LINKING = 0x0020;
    static constexpr uint16_t FLAG_NO_LIGHTS = 0x0040;
    static constexpr uint16_t FLAG_LOCAL = 0x0080;
    static constexpr uint16_t FLAG_KEEP = 0x0100;
    static constexpr uint16_t FLAG_CREATE_DORMANT = 0x0200;
    static constexpr uint16_t FLAG_SKYBOX = 0x0400;
    static constexpr uint16_t FLAG_NO_DEPTH_TEST = 0x0800;
    static constexpr uint16_t FLAG_TEMPLATE_DRIVEN = 0x1000;

    static constexpr uint32_t kMaxModules = 16;
    static constexpr uint32_t kMaxCameras = 4;
    // Rebuilding the module list in this many consecutive frames gives module culling up for a while.
    static constexpr uint32_t kMaxRebuilds = 30;
    static constexpr uint32_t kRetryFrames = 1200;

    // Registers the effect under the next id. When the registry is full the effect is born dead with
    // id 0, so that a creator that did not ask first can still see the refusal.
    explicit Tavik_PFX_Effect(uint16_t usFlags);
    virtual ~Tavik_PFX_Effect() = default;
    Tavik_PFX_Effect(const Tavik_PFX_Effect&) = delete;
    Tavik_PFX_Effect& operator=(const Tavik_PFX_Effect&) = delete;

    virtual void Render() = 0;
    virtual void Update() = 0;
    virtual bool GetCollisionPlane(Tavik_Vector_3& /*xPoint*/, Tavik_Vector_3& /*xNormal*/) const { return false; }
    virtual bool GetGravityPosition(Tavik_Vector_3& /*xPosition*/) const { return false; }
    virtual const Tavik_Matrix_3x3* GetOrientation() const { return nullptr; }
    virtual Tavik_PFX_Source* GetSource(int32_t /*iIndex*/) { return nullptr; }
    // The effect as a template-driven effect, null for other kinds.
    virtual Tavik_PFX_Entity_Effect* AsEntityEffect() { return nullptr; }

    // A changed (or first) box forces a new camera answer.
    void SetBoundingBox(const Tavik_Bounding_Box& xBox);
    // The cameras (bit n for camera n) that may see the effect this frame: in view when inView is set,
    // else those whose visible level modules it overlaps. Computed at most once a frame.
    uint8_t GetCameraFlags(bool bInView);
    // Draws one batch, when any camera has the effect in view.
    void RenderParticles(const Tavik_PFX_Particle* pxParticles, uint32_t uCount,
                         const Tavik_PFX_Particle_Template* pxTemplate, const Tavik_RGBA& xColour);
    // The console half: the batch as quads for every camera that sees the effect.
    void Platform_RenderParticles(const Tavik_PFX_Particle* pxParticles, uint32_t uCount,
                                  const Tavik_PFX_Particle_Template* pxTemplate, const Tavik_RGBA& xColour) const;

    // Moves a source's particles by one frame with this effect's plane, gravity position and size scale.
    void UpdateParticles(Tavik_PFX_Particle* pxParticles, uint32_t uCount, const Tavik_PFX_Source_Template* pxSource,
                         const Tavik_PFX_Particle_Template* pxParticle);
    // The integrator: move, collide, attract or push, turbulence, drag, each over all particles in turn.
    static void UpdateParticles(Tavik_PFX_Particle* pxParticles, uint32_t uCount, const Tavik_PFX_Source_Template* pxSource,
                                bool bCollide, const Tavik_Vector_3& xPlanePoint, const Tavik_Vector_3& xPlaneNormal,
                                bool bAttract, const Tavik_Vector_3& xGravityPosition, float fSizeScale, float fStep,
                                float fTime, const Tavik_PFX_Particle_Template* pxParticle);

    void SetDesiredCameraFlags(uint32_t uMask) {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~FLAG_CAMERA_MASK) | (uMask & FLAG_CAMERA_MASK));
    }
    void SetIgnoreModuleLinking(bool bIgnore) { SetFlag(FLAG_IGNORE_MODULE_LINKING, bIgnore); }
    void SetSkyboxEffect(bool bSkybox) { SetFlag(FLAG_SKYBOX, bSkybox); }
    // 1 for HUD effects, else 2 for sky-box effects, else 0 (the world).
    int32_t GetRenderType() const {
        return (m_usFlags & FLAG_HUD) != 0 ? 1 : ((m_usFlags & FLAG_SKYBOX) != 0 ? 2 : 0);
    }

    uint32_t GetID() const { return m_uID; }
    uint16_t GetFlags() const { return m_usFlags; }
    const Tavik_Bounding_Box& GetBoundingBox() const { return m_xBoundingBox; }
    float GetRadius() const { return m_fRadius; }
    bool IsModuleListValid() const { return (m_uCullingFlags & CULL_LIST) != 0; }
    bool IsModuleCullingAbandoned() const { return (m_uCullingFlags & CULL_ABANDONED) != 0; }

    // 0 running, 1 stopping, 2 dormant, 3 dead.
    uint32_t m_uState = STATE_RUNNING;
    Tavik_Vector_3 m_xMovement;
    uint16_t m_usFlags = 0;
    uint8_t m_ucInViewCameras = 0xFF;
    uint8_t m_ucModuleVisibleCameras = 0xFF;
    uint32_t m_uID = 0;
    Tavik_Bounding_Box m_xBoundingBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
    float m_fVelocityScale = 1.0f;
    float m_fSizeScale = 1.0f;
    float m_fRateScale = 1.0f;

protected:
    void SetFlag(uint16_t usFlag, bool bOn) {
        m_usFlags = static_cast<uint16_t>(bOn ? (m_usFlags | usFlag) : (m_usFlags & ~usFlag));
    }

private:
    static constexpr uint32_t CULL_BOX = 0x80000000u;
    static constexpr uint32_t CULL_ABANDONED = 0x40000000u;
    static constexpr uint32_t CULL_LIST = 0x20000000u;
    // The masks hold the answer of the last frame (frame numbers alone cannot tell frame 0 from "never").
    static constexpr uint32_t CULL_CACHED = 0x10000000u;

    int32_t m_aiModuleHints[kMaxCameras] = {-1, -1, -1, -1};
    int16_t m_asModuleList[kMaxModules] = {};
    uint32_t m_uLastFrame = 0;
    uint32_t m_uRetryFrame = 0;
    uint32_t m_uLastListFrame = 0;
    uint32_t m_uRebuildCount = 0;
    uint32_t m_uCullingFlags = 0;
};
