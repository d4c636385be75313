// The round of the NPC mortar men's mortar (entity type 0x8048): at launch it solves its own lob onto
// the aim point it was given, then falls under gravity until it strikes something or a minute passes.
// Rounds are not kept in save data.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_NPCMortar : public KX_ServerEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x8048;
    static constexpr uint32_t kModel = 0x3378B801u;
    static constexpr uint32_t kExplosionEffect = 0xFECABCCAu;
    static constexpr uint32_t kWeaponID = 24;
    static constexpr int32_t kBox = 4;
    static constexpr float kLifetime = 60.0f;
    static constexpr float kMaxLaunchSpeed = 50.0f;
    static constexpr float kSpeedStep = 2.5f;
    static constexpr float kBlastRadius = 5.0f;
    static constexpr float kProbeBack = 2.0f;
    static constexpr float kProbeLength = 10.0f;
    static const KX_DamageBlock s_xDamage;

    explicit KX_ServerEntity_NPCMortar(uint32_t guid);
    ~KX_ServerEntity_NPCMortar() override;

    void ProcessImpact() override { TimerReachedZero(); }
    // Replaces the launch velocity by the lob that reaches the target position.
    void OnLaunch() override;
    // The blast; once, whatever ends the flight.
    void TimerReachedZero() override;
    void SetTargetPosition(const Tavik_Vector_3& position) { m_xTargetPosition = position; }
    const Tavik_Vector_3& GetTargetPosition() const { return m_xTargetPosition; }

    // The lob from `from` to `to`: speed from half the distance, raised in steps up to the ceiling while no
    // elevation reaches; 45 degrees at the last speed tried when none does.
    static Tavik_Vector_3 SolveLob(const Tavik_Vector_3& from, const Tavik_Vector_3& to);

private:
    Tavik_Vector_3 m_xTargetPosition{0.0f, 0.0f, 0.0f};
};
