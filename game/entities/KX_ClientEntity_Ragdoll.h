// The game's dead body on the client: the engine ragdoll, pushed only by limited impulses (so repeated
// hits cannot launch a body), thrown about by explosions, set on fire, lit by the beam rifle's body
// effect, with a clatter when it lands and the Rivu soldier's air tank that can burst on it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entities/Tavik_ClientEntity_Ragdoll.h"

class Tavik_Animation;
struct Tavik_LOS_InputData;
struct Tavik_LOS_OutputData;
struct KX_Msg_ClientExplosion;

class KX_ClientEntity_Ragdoll : public Tavik_ClientEntity_Ragdoll {
public:
    // What the engine ragdoll's animation update is told: the body is a ragdoll.
    static constexpr uint32_t kRagdollAnimationUpdateFlags = 0x20000000u;
    // Game impulses put at most this much into a body per frame, and never take it above this speed.
    static constexpr float kMaxImpulsePerFrame = 5.0f;
    static constexpr float kMaxSpeed = 4.0f;
    static constexpr float kFireTime = 5.0f;
    static constexpr float kBeamTime = 5.0f;
    // Air tank (the Rivu soldier's), the attachment unlinked with it, and the burst's particle template.
    static constexpr uint32_t kAirTankAttachmentHash = 0xC4E5F934u;
    static constexpr uint32_t kTankFittingAttachmentHash = 0xA0927BB4u;
    static constexpr uint32_t kAirTankBurstTemplateHash = 0x365A14CEu;
    static constexpr uint16_t kAirTankBurstFlags = 0x2F;
    static constexpr int32_t kAirTankBone = 4;
    static constexpr uint32_t kLandingClatterSound = 0x3F8;
    // Cheat 6: bodies fly (impulses unlimited, stronger and lifted).
    static constexpr uint32_t kRagdollCheat = 6;

    // Null when allocation fails. velocity goes to the whole body (never through the cheat), impulse to
    // the bone (out of range: to every node). guid is the GUID of the actor the body replaces.
    static KX_ClientEntity_Ragdoll* Create(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                           const Tavik_Vector_3& velocity, const Tavik_Vector_3& impulse,
                                           int32_t bone, const Tavik_Animation* animation, uint32_t guid);

    KX_ClientEntity_Ragdoll(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                            const Tavik_Animation* animation, uint32_t guid);
    ~KX_ClientEntity_Ragdoll() override;

    void Update() override;
    void Render() override;
    // Bodies never block lines of sight nor take shots.
    bool LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) override;
    // Bone in [0, bone count): half to the nearest node, all of it to that node's neighbours and a fifth
    // to every node; any other bone (-1 included): every node.
    void ApplyImpulse(int32_t bone, const Tavik_Vector_3& impulse) override;
    void ApplyImpulse(const Tavik_Vector_3& impulse) override;

    // The impulse that may still be added this frame: total per frame at most kMaxImpulsePerFrame, speed
    // at most kMaxSpeed. A non-finite impulse is no impulse.
    static Tavik_Vector_3 CalculateAllowedImpulse(const Tavik_Vector_3& impulse,
                                                  const Tavik_Vector_3& impulseThisFrame,
                                                  const Tavik_Vector_3& velocity);
    Tavik_Vector_3 CalculateAllowedImpulse(const Tavik_Vector_3& impulse) const;

    // The simulated body's rendering position; false without a simulated body.
    bool GetPosition(Tavik_Vector_3& position) const;
    // Starts the beam rifle's glow unless it runs; in any case it runs kBeamTime more.
    void TriggerBeamRifleEffect();
    // The air tank bursts: a push down on bone 4, the tank takes the burst skin, the burst effect plays.
    void MakeAirtankExplosion(uint32_t skinHash);
    // The push (and, for a burning blast, fire) that a client explosion gives every simulated body in range.
    // A non-finite centre or radius pushes nothing.
    static void CreateExplosionForRagdolls(const KX_Msg_ClientExplosion* message);

    uint32_t GetFireEffect() const { return m_uFireEffect; }
    void SetFireEffect(uint32_t effect) { m_uFireEffect = effect; }
    float GetFireTime() const { return m_fFireTime; }
    void SetFireTime(float time) { m_fFireTime = time; }
    uint32_t GetBeamEffect() const { return m_uBeamEffect; }
    void SetBeamEffect(uint32_t effect) { m_uBeamEffect = effect; }
    float GetBeamTime() const { return m_fBeamTime; }
    bool IsBurning() const { return m_uFireEffect != 0; }

    // The body's velocity is measured from its own move each frame; any entity's velocity query answers it.
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    const Tavik_Vector_3& GetVelocity() const { return m_xVelocity; }
    const Tavik_Vector_3& GetPreviousVelocity() const { return m_xPreviousVelocity; }
    const Tavik_Vector_3& GetImpulseThisFrame() const { return m_xImpulseThisFrame; }

protected:
    // The unlimited path (game type 2 or the cheat); with the cheat on, stronger and lifted.
    void ApplyCheatImpulse(int32_t bone, const Tavik_Vector_3& impulse, bool cheatOn);
    void EndEffects();
    void UnlinkTankFitting();

    Tavik_Vector_3 m_xPreviousPosition;
    Tavik_Vector_3 m_xVelocity;
    Tavik_Vector_3 m_xPreviousVelocity;
    Tavik_Vector_3 m_xImpulseThisFrame;
    float m_fFireTime = kFireTime;
    uint32_t m_uFireEffect = 0;
    float m_fBeamTime = kBeamTime;
    uint32_t m_uBeamEffect = 0;
};
