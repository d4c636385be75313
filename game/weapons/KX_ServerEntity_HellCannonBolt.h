// The hell cannon's bolt (entity type 0x803A): it flies under gravity and explodes, in fire, on contact,
// after five seconds, when shot down, or once it has fallen more than 50 units below height 0.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/core/KX_DamageBlock.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_HellCannonBolt : public KX_ServerEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x803A;
    static constexpr uint32_t kExplosionEffect = 0xDDFEEEB7u;
    static constexpr uint32_t kWeaponID = 18;
    static constexpr int32_t kBox = 21;
    static constexpr float kLifetime = 5.0f;
    static constexpr float kBlastRadius = 10.0f;
    // How far below its reference height (y points down) a bolt may fall before it explodes.
    static constexpr float kFallLimit = 50.0f;
    static const KX_DamageBlock s_xDamage;

    explicit KX_ServerEntity_HellCannonBolt(uint32_t guid);
    ~KX_ServerEntity_HellCannonBolt() override;
    // A saved bolt: constructed, then its projectile block read.
    static KX_ServerEntity_HellCannonBolt* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_HellCannonBolt(guid), data);
    }

    // The explosion once past the fall limit, else the projectile's update.
    void Update() override;
    void ProcessImpact() override { TimerReachedZero(); }
    // The explosion; once, whatever ends the flight.
    void TimerReachedZero() override;
    virtual const KX_DamageBlock& GetDamage() const { return s_xDamage; }
    float GetReferenceHeight() const { return m_fReferenceHeight; }

private:
    // Taken while the bolt is built, before the factory places it: the height of a new body, 0. The
    // limit is therefore a plane 50 below height 0 for every bolt.
    float m_fReferenceHeight = 0.0f;
};
