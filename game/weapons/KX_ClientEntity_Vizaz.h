// The Vizaz, client half: it follows the server's updates, and once its slow launch is over it trails
// an effect and its flight sound until it is gone.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"

struct Tavik_Message;

class KX_ClientEntity_Vizaz : public KX_ClientEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x801C;
    static constexpr uint32_t kTrailEffect = 0x0A817A68u;
    static constexpr uint32_t kFlightSound = 1316;
    static constexpr float kTrailDelay = 0.25f;

    // Takes the classification the message carries (0x801C when it carries none) and keeps its data.
    explicit KX_ClientEntity_Vizaz(const Tavik_Message& message);
    // Stops the trail and the flight sound.
    ~KX_ClientEntity_Vizaz() override;
    // The client twin of the message's source entity, started from the message; null without a message
    // or memory.
    static KX_ClientEntity_Vizaz* Create(const Tavik_Message* message);

    // Replaces the projectile's update: the trail and the sound start after the slow launch and follow it.
    void Update() override;

    float GetTrailDelay() const { return m_fTrailDelay; }
    uint32_t GetTrailEffect() const { return m_uTrailEffect; }
    int32_t GetFlightSound() const { return m_iFlightSound; }

private:
    float m_fTrailDelay = kTrailDelay;
    uint32_t m_uTrailEffect = 0;
    int32_t m_iFlightSound = -1;
};
