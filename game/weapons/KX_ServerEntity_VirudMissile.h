// The Virud dropships' missile (entity type 0x8038): it flies straight and spinning, without gravity,
// and explodes on contact, after ten seconds, or when shot down by anyone but its firer. An attack
// dropship's missile hits for 150, anyone else's for 250.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_VirudMissile : public KX_ServerEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x8038;
    static constexpr uint32_t kSkin = 0x06824DCBu;
    static constexpr uint32_t kAnimation = 0x7FBDADC8u;
    static constexpr uint32_t kExplosionEffect = 0xDD7B873Eu;
    static constexpr uint32_t kWeaponID = 86;
    static constexpr int32_t kBox = 4;
    static constexpr float kLifetime = 10.0f;
    static constexpr float kRollRate = 10.0f;
    static constexpr float kBlastRadius = 6.0f;
    static constexpr float kProbeBack = 2.0f;
    static constexpr float kProbeLength = 10.0f;
    static const KX_DamageBlock xNORMAL_DAMAGE;
    static const KX_DamageBlock xWAVENPC_DAMAGE;

    explicit KX_ServerEntity_VirudMissile(uint32_t guid);
    ~KX_ServerEntity_VirudMissile() override;
    static KX_ServerEntity_VirudMissile* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_VirudMissile(guid), data);
    }

    // Its own firer's damage is ignored.
    void TakeDamageByMessage(const KX_Msg_Damage* message) override;
    void ProcessImpact() override { TimerReachedZero(); }
    bool ShouldOrientToLaunchDir() const override { return true; }
    // The blast; once, whatever ends the flight.
    void TimerReachedZero() override;
    // 150 when its firer is a live attack dropship vehicle, else 250.
    const KX_DamageBlock& GetDamage() const;
};
