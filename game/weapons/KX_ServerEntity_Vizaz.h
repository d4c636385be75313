// The Vizaz (entity type 0x801C), a small creature fired from the rifle's launcher: it leaves slowly
// and falling, boosts to full speed along its facing after a quarter of a second, homes on its target's
// auto-aim point from half a second on and explodes on contact, near a target that cannot meet it, or
// after a minute.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_Vizaz : public KX_ServerEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x801C;
    static constexpr uint32_t kSkin = 0x06824DCBu;
    static constexpr uint32_t uHASHID_ANIM_VIZAZ_INFLIGHT = 0x7FBDADC8u;
    static constexpr uint32_t kExplosionEffect = 0xE9C0C564u;
    static constexpr uint32_t kWeaponID = 83;
    static constexpr int32_t kBox = 22;
    static constexpr float kLifetime = 60.0f;
    static constexpr float s_fSlowLaunchDuration = 0.25f;
    static constexpr float kHomingStart = 0.5f;
    static constexpr float kSpeed = 40.0f;
    static constexpr float kSteeringGain = 6.0f;
    static constexpr float kRollRate = 10.0f;
    static constexpr float kProximity = 2.0f;
    static constexpr float kBlastRadius = 6.0f;
    // The contact probe before the blast starts this far behind and reaches this far along the facing.
    static constexpr float kProbeBack = 2.0f;
    static constexpr float kProbeLength = 10.0f;
    static constexpr uint32_t kSaveVersion = 1;
    static const KX_DamageBlock s_xStandardDamage;

    explicit KX_ServerEntity_Vizaz(uint32_t guid);
    ~KX_ServerEntity_Vizaz() override;
    static KX_ServerEntity_Vizaz* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_Vizaz(guid), data);
    }

    // The projectile's update, then the boost, the facing and the homing by the time since launch.
    void Update() override;
    void ProcessImpact() override { TimerReachedZero(); }
    bool ShouldOrientToLaunchDir() const override { return true; }
    // The blast; once, whatever ends the flight.
    void TimerReachedZero() override;
    virtual KX_DamageBlock GetDamage() const { return m_xDamage; }
    void SetDamage(const KX_DamageBlock& damage) { m_xDamage = damage; }
    // The entity and which of its auto-aim points to home on.
    void SetTarget(uint32_t guid, uint32_t pointIndex) {
        m_uTarget = guid;
        m_uTargetPointIndex = pointIndex;
    }
    uint32_t GetTarget() const { return m_uTarget; }
    uint32_t GetTargetPointIndex() const { return m_uTargetPointIndex; }
    bool IsLaunching() const { return m_ucLaunching != 0; }

    // One frame's steering: the unit heading pulled towards the unit direction to the target by gain x
    // step, at full speed. A heading of zero length points straight at the target.
    static Tavik_Vector_3 Steer(const Tavik_Vector_3& heading, const Tavik_Vector_3& toTarget, float step);

    // Version 1: the projectile's block, the launching flag, the target point, the target and the damage.
    // Another version keeps the defaults.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

private:
    // Where the target's chosen auto-aim point is; false when the target has no client half (or is none).
    bool FindTargetPoint(Tavik_Vector_3& point) const;
    // A target that cannot be touched: gone, without a body, or frozen.
    bool IsTargetUntouchable() const;

    uint8_t m_ucLaunching = 1;
    uint32_t m_uTarget = 999;
    uint32_t m_uTargetPointIndex = 0;
    KX_DamageBlock m_xDamage = s_xStandardDamage;
};
