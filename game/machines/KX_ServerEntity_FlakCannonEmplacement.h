// Level entity type 0x800B: the flak cannon, an anti-aircraft gun with two barrels that a player or an NPC
// mans. It fires the flak cannon weapon (12), turns all the way round and points from 13 to 81 degrees
// up unless its record sets other limits, and casts a shadow unless a newer record says otherwise.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_FlakCannonEmplacement : public KX_ServerEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x800B;
    static constexpr uint32_t kWeaponType = 12;
    static constexpr float kMinPitch = 0.2268928f;
    static constexpr float kMaxPitch = 1.4137167f;
    // Bit 0x1 of the physical-object flags: the parts are drawn without a shadow.
    static constexpr uint32_t kNoShadowFlag = 0x1;
    // Records older than this carry no shadow choice of their own: the gun casts one.
    static constexpr uint32_t kFirstVersionWithShadowChoice = 2;

    explicit KX_ServerEntity_FlakCannonEmplacement(uint32_t guid);
    // Constructs the cannon and reads its level record; null (stream in error) when memory runs out or the
    // record is short or malformed.
    static KX_ServerEntity_FlakCannonEmplacement* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    uint32_t GetWeaponType() const override { return kWeaponType; }
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_GunEmplacement::InitialiseFromChunkBuffer;
};
