// Level entity type 0x8031: the side gun of a Virud dropship, carried by it through the physical
// object's parent link, so that its rest orientation follows the carrier. Its weapon is the Virud side
// cannon (21); it turns from 4/9 of a radian left to 55 degrees right and 45 degrees up or down unless
// its record says otherwise.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_VirudSideGunEmplacement : public KX_ServerEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8031;
    static constexpr uint32_t kWeaponType = 21;
    static constexpr float kMinYaw = -4.0f / 9.0f;
    static constexpr float kMaxYaw = 0.959931f;
    static constexpr float kPitchLimit = 0.785398f;

    explicit KX_ServerEntity_VirudSideGunEmplacement(uint32_t guid);
    // Constructs the gun and reads its level record; null (stream in error) when memory runs out or the
    // record is short or malformed.
    static KX_ServerEntity_VirudSideGunEmplacement* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    uint32_t GetWeaponType() const override { return kWeaponType; }
};
