// The support armour's homing rocket (entity type 0x803E): it flies straight for half a second, then
// steers at a constant 20 units a second towards its target point, which follows a live target's head,
// and explodes on contact, when shot down or after a minute. A rocket fired at an entity hits harder.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_SupportArmourRocket : public KX_ServerEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x803E;
    static constexpr uint32_t kSkin = 0x06824DCBu;
    static constexpr uint32_t kExplosionEffect = 0xDD7B873Eu;
    static constexpr uint32_t kWeaponID = 87;
    static constexpr int32_t kBox = 4;
    static constexpr float kLifetime = 60.0f;
    // Steering starts once the timer is below this: half a second after launch.
    static constexpr float kSteeringStartTimer = 59.5f;
    static constexpr float kSteeringGain = 6.0f;
    static constexpr float kRollRate = 10.0f;
    static constexpr float kBlastRadius = 6.0f;
    static constexpr float kProbeBack = 2.0f;
    static constexpr float kProbeLength = 10.0f;
    static constexpr uint32_t kSaveVersion = 0;

    // The speed a rocket leaves its tube at, and the speed its steering keeps.
    static constexpr float s_fLaunchVelocity = 20.0f;
    static const KX_DamageBlock s_xNormalDamage;
    static const KX_DamageBlock s_xWaveNPCDamage;

    explicit KX_ServerEntity_SupportArmourRocket(uint32_t guid);
    ~KX_ServerEntity_SupportArmourRocket() override;
    static KX_ServerEntity_SupportArmourRocket* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_SupportArmourRocket(guid), data);
    }

    // The projectile's update, the target's head, the steering from half a second on, then the facing.
    void Update() override;
    void ProcessImpact() override { TimerReachedZero(); }
    bool ShouldOrientToLaunchDir() const override { return true; }
    // The blast; once, whatever ends the flight.
    void TimerReachedZero() override;
    virtual void SetTargetPosition(const Tavik_Vector_3& position) { m_xTargetPosition = position; }
    // The entity whose head the rocket follows (999 none).
    virtual void SetTargetGuid(uint32_t guid) { m_uTargetGuid = guid; }
    const Tavik_Vector_3& GetTargetPosition() const { return m_xTargetPosition; }
    uint32_t GetTargetGuid() const { return m_uTargetGuid; }
    const KX_DamageBlock& GetDamage() const { return m_uTargetGuid == 999 ? s_xNormalDamage : s_xWaveNPCDamage; }

    // One frame's steering: the unit heading pulled towards the unit direction to the target by gain x
    // step, at the launch speed. Zero vectors stay zero.
    static Tavik_Vector_3 Steer(const Tavik_Vector_3& heading, const Tavik_Vector_3& toTarget, float step);

    // Version 0: the projectile's block, the target position and the target. Another version reads the
    // projectile's block only.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

private:
    Tavik_Vector_3 m_xTargetPosition{0.0f, 0.0f, 0.0f};
    uint32_t m_uTargetGuid = 999;
};
