// The falling wreck of a troop dropship, client half: a vehicle wreck with the dropship's trail and its
// three engine sounds, whose pitches drift apart over the first two seconds of the fall.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ClientEntity_VehicleWreck.h"

struct Tavik_Message;

class KX_ClientEntity_VirudWreck : public KX_ClientEntity_VehicleWreck {
public:
    static constexpr uint16_t kClassification = 0x804B;
    static constexpr uint32_t kTrailTemplateHash = 0x7820A90B;
    static constexpr uint32_t kTrailMarkerHash = 0xD317D5F0;
    // Rising in pitch first, then the two that fall.
    static constexpr uint32_t kSounds[3] = {1751, 1750, 1754};
    static constexpr float kFallRate = 0.5f;   // of the full drift a second
    static constexpr float kPitchDrift = 0.1f;

    explicit KX_ClientEntity_VirudWreck(const Tavik_Message& message);
    // Destroys the three sounds.
    ~KX_ClientEntity_VirudWreck() override;
    // Made from a projectile update only (a whole one starts its motion); null otherwise or without memory.
    static KX_ClientEntity_VirudWreck* Create(const Tavik_Message* message);

    // The wreck's update, then the fall time and the sounds following the wreck.
    void Update() override;

    float GetFallTime() const { return m_fFallTime; }
    int32_t GetSoundHandle(uint32_t index) const { return index < 3 ? m_aiSounds[index] : -1; }

private:
    int32_t m_aiSounds[3] = {-1, -1, -1};
    float m_fFallTime = 0.0f;
};
