// The falling wreck of an attack dropship, client half: a vehicle wreck trailing smoke from two markers
// of its model, with the dropship's engine and damage sounds bent in pitch over the first two seconds
// of the fall.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ClientEntity_VehicleWreck.h"

struct Tavik_Message;

class KX_ClientEntity_AttackVirudWreck : public KX_ClientEntity_VehicleWreck {
public:
    static constexpr uint32_t kTrailTemplateHash = 0x7820A90B;
    static constexpr uint32_t kTrailMarkerHash = 0x3016C1B3;
    static constexpr uint32_t kSecondTrailMarkerHash = 0xD317D5F0;
    // The two engines, whose pitch sinks, and the damage loop, whose pitch rises.
    static constexpr uint32_t kSounds[3] = {1752, 1753, 1754};
    static constexpr float kRampRate = 0.5f;  // of the full bend a second
    static constexpr float kPitchBend = 0.1f;

    explicit KX_ClientEntity_AttackVirudWreck(const Tavik_Message& message);
    // Stops the second trail if it still exists and destroys the three sounds.
    ~KX_ClientEntity_AttackVirudWreck() override;
    // Made from a projectile update only (a whole one starts its motion); null otherwise or without memory.
    static KX_ClientEntity_AttackVirudWreck* Create(const Tavik_Message* message);

    // The wreck's update (first trail), the pitch ramp, the second trail and the sounds.
    void Update() override;

    float GetPitchRamp() const { return m_fPitchRamp; }
    uint32_t GetSecondTrailEffect() const { return m_uSecondTrail; }
    int32_t GetSoundHandle(uint32_t index) const { return index < 3 ? m_aiSounds[index] : -1; }

private:
    uint32_t m_uSecondTrail = 0;
    int32_t m_aiSounds[3] = {-1, -1, -1};
    float m_fPitchRamp = 0.0f;
};
