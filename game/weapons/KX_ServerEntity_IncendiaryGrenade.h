// The incendiary grenade (entity type 0x802E): fire damage (component 1), the same for every thrower,
// stronger once upgraded. Upgradeable (object type 10), owned by its thrower.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ServerEntity_Grenade.h"
#include "game/weapons/KX_Upgradeable_Object.h"

class KX_ServerEntity_IncendiaryGrenade : public KX_ServerEntity_Grenade,
                                          public KX_Upgradeable_Object {
public:
    static constexpr uint16_t kClassification = 0x802E;
    static constexpr uint32_t kModelHash = 0x0C0AD751;
    static constexpr uint32_t kUpgradeType = 10;
    static constexpr uint32_t kExplosionEffect = 0x89007547;

    KX_ServerEntity_IncendiaryGrenade(uint32_t ownerGuid, uint32_t guid);
    explicit KX_ServerEntity_IncendiaryGrenade(uint32_t guid) : KX_ServerEntity_IncendiaryGrenade(999, guid) {}
    // A save or level record: owned by nobody until the record names the thrower; null (the stream in
    // error) when the record cannot be read.
    static KX_ServerEntity_IncendiaryGrenade* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_IncendiaryGrenade(guid), data);
    }

    uint32_t GetExplosionEffectHashID() const override { return kExplosionEffect; }
    // 5 below upgrade level 2, 7 from it.
    float GetBlastRadius() const override;
    // Fire 20 below upgrade level 2, 30 from it.
    KX_DamageBlock GetDamage() const override;

    // The upgrade levels' own save record (const) stays callable beside the entity's.
    using KX_Upgradeable_Object::GetChunkBufferSize;
    using KX_Upgradeable_Object::FillInChunkBuffer;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    static const KX_DamageBlock s_xLowDamage;
    static const KX_DamageBlock s_xHighDamage;
};
