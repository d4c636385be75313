// The train-seeking bomb (entity type 0x803C): at launch it works out the fall time and the sideways
// velocity that bring it onto the point where the train's bomb aim point will be, bursts when that time
// is up and deals the train 200 directly. It passes through the train's body, so only its timer meets
// it. Shot down, it bursts harmlessly.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ServerEntity_SunLegionBomb.h"

class KX_ServerEntity_TrainSeekingSunLegionBomb : public KX_ServerEntity_SunLegionBomb {
public:
    static constexpr uint16_t kClassification = 0x803C;
    static constexpr float kTrainDamage = 200.0f;
    static constexpr uint32_t kWeaponID = 82;

    explicit KX_ServerEntity_TrainSeekingSunLegionBomb(uint32_t guid);
    ~KX_ServerEntity_TrainSeekingSunLegionBomb() override;
    static KX_ServerEntity_TrainSeekingSunLegionBomb* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_TrainSeekingSunLegionBomb(guid), data);
    }

    // The fall onto the train's aim point; nothing without the train.
    void OnLaunch() override;
    // A bomb launched level with or below its aim point bursts here; otherwise the bomb's update.
    void Update() override;
    // The base burst, then the train's damage; without the train the base burst alone.
    void TimerReachedZero() override;
    // Shot down: the base burst, no damage to the train.
    void MakeDeadByMessage(const KX_Msg_Damage* message) override;

    // The seconds a bomb takes to fall the drop height (y down) accelerating by `acceleration` up to
    // `maxSpeed`; 0 when there is nothing to fall.
    static float FallTime(float dropHeight, float acceleration, float maxSpeed);

private:
    bool m_bBurstNextUpdate = false;
};
