// The fragmentation grenade (entity type 0x8002): a blast in component 4 that NPC throws make harder on
// the harder difficulty and upgrades make harder for players. Upgradeable (object type 7), owned by its
// thrower.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ServerEntity_Grenade.h"
#include "game/weapons/KX_Upgradeable_Object.h"

class KX_ServerEntity_FragGrenade : public KX_ServerEntity_Grenade,
                                    public KX_Upgradeable_Object {
public:
    static constexpr uint16_t kClassification = 0x8002;
    static constexpr uint32_t kModelHash = 0x3378B801;
    static constexpr uint32_t kUpgradeType = 7;

    KX_ServerEntity_FragGrenade(uint32_t ownerGuid, uint32_t guid);
    // For a level record: owned by nobody.
    explicit KX_ServerEntity_FragGrenade(uint32_t guid) : KX_ServerEntity_FragGrenade(999, guid) {}
    // A save or level record: owned by nobody until the record names the thrower; null (the stream in
    // error) when the record cannot be read.
    static KX_ServerEntity_FragGrenade* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_FragGrenade(guid), data);
    }

    // 6 below upgrade level 2, 8 from it.
    float GetBlastRadius() const override;
    // A live player's: 125 (150 from level 2); anyone else's: 50 on normal difficulty, else 75.
    KX_DamageBlock GetDamage() const override;

    // The upgrade levels' own save record (const) stays callable beside the entity's.
    using KX_Upgradeable_Object::GetChunkBufferSize;
    using KX_Upgradeable_Object::FillInChunkBuffer;
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

    static const KX_DamageBlock s_xNPCDamage_NormalDifficulty;
    static const KX_DamageBlock s_xNPCDamage_HardDifficulty;
    static const KX_DamageBlock s_xLowPlayerDamage;
    static const KX_DamageBlock s_xHighPlayerDamage;
};
