// Level entity type 0x8019: a heavy machine gun that a player or an NPC mans. Its gun is the sentry
// cannon (weapon 2); it turns a quarter turn either way and an eighth up or down from its rest
// orientation unless its record says otherwise, and stays where it was left when its holder lets go.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_HeavyMachineGunEmplacement : public KX_ServerEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8019;
    static constexpr uint32_t kWeaponType = 2;
    static constexpr float kYawLimit = 0.785398f;
    static constexpr float kPitchLimit = 0.392699f;

    explicit KX_ServerEntity_HeavyMachineGunEmplacement(uint32_t guid);
    // Constructs the gun and reads its level record; null (stream in error) when memory runs out or the
    // record is short or malformed.
    static KX_ServerEntity_HeavyMachineGunEmplacement* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    uint32_t GetWeaponType() const override { return kWeaponType; }
    // The gun is not turned back to rest.
    void ResetOrientation() override {}

protected:
    KX_ServerEntity_HeavyMachineGunEmplacement(uint32_t guid, uint16_t classification);
};
