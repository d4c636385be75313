// The Zovadaz's bolt (entity type 0x8027): held still for a second, it follows a scripted five-second
// arc that rises to half the distance above its start and dives onto the target's ground position, then
// flies freely under gravity with a 15-second timer. Only players can shoot it down; it explodes on
// contact, when shot, or by its timer.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_ZovadazBolt : public KX_ServerEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x8027;
    static constexpr uint32_t kExplosionEffect = 0x845304A9u;
    static constexpr uint32_t kWeaponID = 13;
    static constexpr int32_t kBox = 26;
    static constexpr float kFreeFlightTimer = 15.0f;
    static constexpr float kFrozenTime = 1.0f;
    static constexpr float kBlastRadius = 10.0f;
    static constexpr float kProbeBack = 2.0f;
    static constexpr float kProbeLength = 10.0f;
    static constexpr uint32_t kSaveVersion = 1;
    static constexpr uint32_t kOwnSaveBytes = 56;
    static const KX_DamageBlock s_xDamage;
    static constexpr float s_fFlightDuration = 5.0f;

    explicit KX_ServerEntity_ZovadazBolt(uint32_t guid);
    ~KX_ServerEntity_ZovadazBolt() override;
    static KX_ServerEntity_ZovadazBolt* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_ZovadazBolt(guid), data);
    }

    // Contact, the first frame's set-up, the frozen second, the arc, then free flight.
    void Update() override;
    // Only a live player's damage counts.
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    void ProcessImpact() override { TimerReachedZero(); }
    bool ShouldOrientToLaunchDir() const override { return true; }
    // The blast; once, whatever ends the flight.
    void TimerReachedZero() override;

    void SetTargetPosition(const Tavik_Vector_3& position) { m_xTargetPosition = position; }
    const Tavik_Vector_3& GetTargetPosition() const { return m_xTargetPosition; }
    // How high the arc rises over the distance flown (0.5 unless the launcher wants a flatter arc).
    void SetArcHeightFactor(float factor) { m_fArcHeightFactor = factor; }
    float GetArcHeightFactor() const { return m_fArcHeightFactor; }
    const Tavik_Vector_3& GetStartPosition() const { return m_xStartPosition; }
    const Tavik_Vector_3& GetDirection() const { return m_xDirection; }
    float GetElapsed() const { return m_fElapsed; }
    float GetDistance() const { return m_fDistance; }
    bool IsLaunched() const { return m_ucLaunched != 0; }

    // Where the arc puts the bolt at the fraction t of its five seconds.
    static Tavik_Vector_3 ArcPosition(const Tavik_Vector_3& start, const Tavik_Vector_3& direction, float distance,
                                      float heightFactor, float t);

    // Version 1: the projectile's block and the arc. Another version reads the projectile's block only.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

protected:
    // The arc's own block after the projectile's; `arcVersion` says which version word it carried.
    bool ReadArcBlock(Tavik_DataReader& reader, uint32_t& arcVersion);
    bool WriteArcBlock(Tavik_DataWriter& writer);
    void SetFrozen(bool frozen);

    Tavik_Vector_3 m_xTargetPosition{0.0f, 0.0f, 0.0f};
    Tavik_Vector_3 m_xStartPosition{0.0f, 0.0f, 0.0f};
    Tavik_Vector_3 m_xDirection{0.0f, 0.0f, 0.0f};
    float m_fElapsed = 0.0f;
    float m_fDistance = 0.0f;
    float m_fArcHeightFactor = 0.5f;
    uint8_t m_ucLaunched = 0;
};
