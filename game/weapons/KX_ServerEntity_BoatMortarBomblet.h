// A bomblet of the patrol boat's shell (entity type 0x8040): it explodes on its first contact or when
// its fuse runs out (3 s for the boat's), with a fixed blast.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_Grenade.h"

class KX_ServerEntity_BoatMortarBomblet : public KX_ServerEntity_Grenade {
public:
    static constexpr uint16_t kClassification = 0x8040;
    static constexpr uint32_t kModelHash = 0x10ED0D4Eu;
    static constexpr float kFuse = 10.0f;
    static constexpr float s_fBlastRadius = 6.0f;
    static const KX_DamageBlock s_xDamage;

    explicit KX_ServerEntity_BoatMortarBomblet(uint32_t guid);
    ~KX_ServerEntity_BoatMortarBomblet() override;
    static KX_ServerEntity_BoatMortarBomblet* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_BoatMortarBomblet(guid), data);
    }

    void ProcessImpact() override { TimerReachedZero(); }
    KX_DamageBlock GetDamage() const override { return s_xDamage; }
    float GetBlastRadius() const override { return s_fBlastRadius; }
};
