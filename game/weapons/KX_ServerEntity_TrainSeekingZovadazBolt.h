// A wave NPC's bolt at the level's train (entity type 0x8030): the Zovadaz bolt's arc, and on exploding
// 500 to the train unless it was shot down or its firer shoots to miss.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ServerEntity_ZovadazBolt.h"

class KX_ServerEntity_TrainSeekingZovadazBolt : public KX_ServerEntity_ZovadazBolt {
public:
    static constexpr uint16_t kClassification = 0x8030;
    static constexpr float kVehicleDamage = 500.0f;
    static constexpr uint32_t kSeekingSaveVersion = 0;
    static constexpr uint32_t kSeekingSaveBytes = 8;

    explicit KX_ServerEntity_TrainSeekingZovadazBolt(uint32_t guid);
    ~KX_ServerEntity_TrainSeekingZovadazBolt() override;
    static KX_ServerEntity_TrainSeekingZovadazBolt* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_TrainSeekingZovadazBolt(guid), data);
    }

    // Before the first frame, the firing wave NPC's shoot-to-miss flag; then the bolt's update.
    void Update() override;
    // The vehicle's damage when it applies, then the blast; once.
    void TimerReachedZero() override;

    bool GetShootToMiss() const { return m_ucShootToMiss != 0; }
    void SetShootToMiss(bool shootToMiss) { m_ucShootToMiss = shootToMiss ? 1 : 0; }

    // The bolt's block, then a version word 0 and the flag as a word. A bolt block of another version
    // leaves the reader short of this block's place, so such a record is refused.
    uint32_t GetChunkBufferSize() override;
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override;
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override;

protected:
    KX_ServerEntity_TrainSeekingZovadazBolt(uint32_t guid, uint16_t classification);
    void CopyFirersShootToMiss();

    uint8_t m_ucShootToMiss = 0;
};
