// Level entity type 0x801B: a place where the player is meant to lay micro mines. A usable static object
// that works as a one-way switch: a player's use switches it on (firing message set 0 into the level
// logic) and only a message 16 from the level switches it off again. A mine laid while using it lies
// exactly on the volume.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/entities/KX_ServerEntity_UsableStaticObject.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_MicroMinePlacementVolume : public KX_ServerEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x801B;

    // Classification 0x801B, nothing collides with it, a toggle; joins s_xList.
    explicit KX_ServerEntity_MicroMinePlacementVolume(uint32_t guid);
    ~KX_ServerEntity_MicroMinePlacementVolume() override;

    // Constructs the volume and fills it from its level record (the usable static object's); null when
    // memory runs out or the record cannot be read (the stream is then put in error).
    static KX_ServerEntity_MicroMinePlacementVolume* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // The usable object's test, and only while the volume is off: once on, nobody can use it again.
    bool CanUse(uint32_t userGuid) const override;
    // The usable object's use: an off toggle sends itself message 15.
    uint32_t Use(uint32_t userGuid) override;

    static Tavik_Hashed_List<KX_ServerEntity_MicroMinePlacementVolume> s_xList;
};
