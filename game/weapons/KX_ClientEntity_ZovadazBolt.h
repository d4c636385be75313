// The Zovadaz bolts, client half, for all three kinds (each keeps its own classification): a trail and
// a looping hum whose pitch rises with the bolt's vertical speed.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"

struct Tavik_Message;

class KX_ClientEntity_ZovadazBolt : public KX_ClientEntity_Projectile {
public:
    static constexpr int32_t kRayTestBox = 6;
    static constexpr uint16_t kClassification = 0x8027;
    static constexpr uint32_t kTrailEffect = 0x7B2E3A77u;
    static constexpr uint16_t kTrailFlags = 47;
    static constexpr uint32_t kFlightSound = 1365;
    static constexpr float kLowPitch = 0.85f;
    static constexpr float kHighPitch = 1.25f;
    static constexpr float kPitchPerSpeed = 0.0075f;

    explicit KX_ClientEntity_ZovadazBolt(const Tavik_Message& message);
    // Stops the trail and destroys the hum.
    ~KX_ClientEntity_ZovadazBolt() override;
    // The client twin of the message's source entity, started from a whole projectile update; null for
    // anything else or without memory.
    static KX_ClientEntity_ZovadazBolt* Create(const Tavik_Message* message);

    // Replaces the projectile's update: the trail and the hum follow the bolt.
    void Update() override;
    // Rays meet the predefined box 6 where the projectile is.
    const Tavik_Collision_Object* GetLOSTestBBOverride() const override;

    // The hum's pitch at a vertical speed: 0.85 flat, rising to 1.25 at about 53 units a second.
    static float PitchForVerticalSpeed(float verticalSpeed);

    uint32_t GetTrailEffect() const { return m_uTrailEffect; }
    int32_t GetFlightSound() const { return m_iFlightSound; }

private:
    uint32_t m_uTrailEffect = 0;
    int32_t m_iFlightSound = -1;
};
