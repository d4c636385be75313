// Level entity type 0x8039: the hell cannon, a heavy two-barrelled gun that a player or an NPC mans. It
// fires the hell cannon weapon (18) and turns all the way round, from a little below level up to 30
// degrees, unless its record sets other limits.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_HellCannonEmplacement : public KX_ServerEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8039;
    static constexpr uint32_t kWeaponType = 18;
    static constexpr float kMinPitch = -0.1f;
    static constexpr float kMaxPitch = 0.5235988f;

    explicit KX_ServerEntity_HellCannonEmplacement(uint32_t guid);
    // Constructs the cannon and reads its level record; null (stream in error) when memory runs out or the
    // record is short or malformed.
    static KX_ServerEntity_HellCannonEmplacement* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    uint32_t GetWeaponType() const override { return kWeaponType; }
};
