// Level entity type 0x8035: a Zovadaz rocket launcher set up at a fixed spot. The holder picks it up
// there and aims it 40 degrees either way and up or down unless the record says otherwise; its weapon is
// the Zovadaz (13), and its use animations are the launcher's pick-up, put-down and refusal.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

class Tavik_Chunk_Stream;
class Tavik_DataReader;

class KX_ServerEntity_ZovadazEmplacement : public KX_ServerEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8035;
    static constexpr uint32_t kWeaponType = 13;
    static constexpr float kLimit = 0.6981317f;
    static constexpr uint32_t kPickUpAnim = 122;
    static constexpr uint32_t kPutDownAnim = 119;
    static constexpr uint32_t kRefusedAnim = 104;

    explicit KX_ServerEntity_ZovadazEmplacement(uint32_t guid);
    // Constructs the launcher and reads its level record, whose reading gives every gun the machine gun's
    // use animations: the launcher's own are set again after it. Null (stream in error) when memory runs
    // out or the record is short or malformed.
    static KX_ServerEntity_ZovadazEmplacement* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    uint32_t GetWeaponType() const override { return kWeaponType; }
    // The gun emplacement's record, then the launcher's use animations again: a record read back from
    // a save keeps them too.
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;
    using KX_ServerEntity_GunEmplacement::InitialiseFromChunkBuffer;
};
