// The patrol boat's mortar shell (entity type 0x803F): it flies straight at its launch velocity, passes
// through other bodies for its first two seconds, and bursts into three boat bomblets on contact or
// within 10 units of its aim point.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_BoatMortarShell : public KX_ServerEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x803F;
    static constexpr uint16_t kBombletType = 0x8040;
    static constexpr uint32_t kModelHash = 0x3378B801u;
    static constexpr uint32_t kBurstEffect = 0x05613F08u;
    static constexpr uint32_t kNumBomblets = 3;
    static constexpr float kPassThroughTime = 2.0f;
    static constexpr float kFuse = 10.0f;
    static constexpr float kBurstSquaredDistance = 100.0f;
    static constexpr float kInheritedVelocity = 0.25f;

    explicit KX_ServerEntity_BoatMortarShell(uint32_t guid);
    ~KX_ServerEntity_BoatMortarShell() override;
    // Its save record is the projectile's: a loaded shell has no aim point and a fresh pass-through time.
    static KX_ServerEntity_BoatMortarShell* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_BoatMortarShell(guid), data);
    }

    void Update() override;
    void ProcessImpact() override { TimerReachedZero(); }
    // The burst into three bomblets and its effect; once.
    void TimerReachedZero() override;
    void SetTargetPosition(const Tavik_Vector_3& position) { m_xTargetPosition = position; }
    const Tavik_Vector_3& GetTargetPosition() const { return m_xTargetPosition; }
    float GetPassThroughTime() const { return m_fPassThroughTime; }

private:
    Tavik_Vector_3 m_xTargetPosition{0.0f, 0.0f, 0.0f};
    float m_fPassThroughTime = kPassThroughTime;
};
