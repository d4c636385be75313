// A wave NPC's bolt at the flying dropship (entity type 0x8042): it truly homes at 10 units a second
// without gravity, moved by hand while held for its first second, towards the dropship or, when its
// firer shoots to miss, a point 10 to 20 units from it drawn at construction. It explodes on arrival
// (hurting the vehicle unless missing), on contact or when shot; one that meets nothing ends 20 s after
// its first update, as an arc bolt that hits nothing does.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/weapons/KX_ServerEntity_TrainSeekingZovadazBolt.h"

class KX_ServerEntity_VirudSeekingZovadazBolt : public KX_ServerEntity_TrainSeekingZovadazBolt {
public:
    static constexpr uint16_t kClassification = 0x8042;
    static constexpr float kSpeed = 10.0f;
    static constexpr float kSteeringGain = 6.0f;
    static constexpr float kArrivalSquared = 1.0f;
    // The lifetime of an arc bolt that meets nothing: the arc, then the free flight's timer.
    static constexpr float kLifetime = s_fFlightDuration + kFreeFlightTimer;

    explicit KX_ServerEntity_VirudSeekingZovadazBolt(uint32_t guid);
    ~KX_ServerEntity_VirudSeekingZovadazBolt() override;
    static KX_ServerEntity_VirudSeekingZovadazBolt* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
        return KeepIfRead(new (std::nothrow) KX_ServerEntity_VirudSeekingZovadazBolt(guid), data);
    }

    // The homing, the projectile's update, then the arrival.
    void Update() override;
    const Tavik_Vector_3& GetMissOffset() const { return m_xMissOffset; }

private:
    Tavik_Vector_3 m_xMissOffset;
};
