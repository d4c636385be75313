// Level entity type 0x8026: the heavy machine gun mounted on the train. It is the heavy machine gun (weapon
// 2, the same limits), but the dynamics system neither moves its body nor treats it as an obstacle: the
// train carries it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ServerEntity_HeavyMachineGunEmplacement.h"

class Tavik_Chunk_Stream;

class KX_ServerEntity_TrainMachineGunEmplacement : public KX_ServerEntity_HeavyMachineGunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8026;

    explicit KX_ServerEntity_TrainMachineGunEmplacement(uint32_t guid);
    // Constructs the gun and reads its level record; null (stream in error) when memory runs out or the
    // record is short or malformed.
    static KX_ServerEntity_TrainMachineGunEmplacement* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

private:
    void LeaveToTheTrain();
};
