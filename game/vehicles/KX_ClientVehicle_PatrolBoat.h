// The patrol boat, client half: the hull with its driver (a soldier figure holding a second model), one
// engine sound that idles while the boat waits, runs up over a second once it is under way and wanders
// in pitch, and three wakes on the water jets and the driver. A hit on the driver shows the human hit
// effect; at the boat's death the driver is hidden, the wakes stop and the engine winds down.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_NameIDs.h"
#include "game/vehicles/KX_ClientActor_Vehicle.h"

class KX_ClientVehicle_PatrolBoat : public KX_ClientActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x8025;
    static constexpr uint32_t kSkin = 0xD2B25F53u;  // "patrol_boat"
    static constexpr uint32_t kDriverAttachment = 0x065BA6B8u;
    static constexpr uint32_t kDriverSkin = KX_NameID::kRivu;
    static constexpr uint32_t kDriverAnimation = 0xCA3B6490u;
    static constexpr uint32_t kHeldSkin = 0xAD913FBBu;
    static constexpr uint32_t kHeldMarker = 0xC4E5F934u;
    static constexpr uint32_t kEngineSound = 1756;
    static constexpr float kIdleVolume = 0.5f;
    static constexpr float kInnerRadius = 1.0f;
    static constexpr float kIdleOuterRadius = 20.0f;
    static constexpr int32_t kBoundingBox = 8;
    static constexpr uint32_t kNumWakes = 3;
    // Hits by these two never show the driver's blood.
    static constexpr uint32_t kWeaponsWithoutDriverHit[2] = {79, 82};

    KX_ClientVehicle_PatrolBoat();
    // Destroys the engine sound and ends the wakes that still exist.
    ~KX_ClientVehicle_PatrolBoat() override;
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientVehicle_PatrolBoat* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                               int32_t textureIndex);

    // The actor's update, then the engine sound and the wakes.
    void Update() override;
    // The death message (0x804F) hides the driver and stops the wakes first; every message then goes
    // to the vehicle.
    bool HandleMessage(const Tavik_Message* message) override;
    // The box of bounding-box type 8, moved to where the boat is when asked; untouched without one.
    void GetBB(Tavik_Bounding_Box& box, bool world) const override;
    // The human hit effect on the driver (but for weapons 79 and 82), the surface's own elsewhere.
    void MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition, const Tavik_LOS_InputData& input,
                          const Tavik_LOS_OutputData& output, uint32_t value, bool flag) override;
    // Wakes at their markers while the boat is alive and active; stopped otherwise.
    void UpdateWakeEffects();

    int32_t GetEngineSound() const { return m_iEngineSound; }
    float GetEngineLevel() const { return m_fEngineLevel; }
    float GetEnginePitch() const { return m_fEnginePitch; }
    float GetWantedPitch() const { return m_fWantedPitch; }
    uint32_t GetWakeEffect(uint32_t index) const { return index < kNumWakes ? m_auWakes[index] : 0; }
    bool IsDriverHidden() const;

protected:
    explicit KX_ClientVehicle_PatrolBoat(uint16_t classification);

private:
    // Whether the engine runs: active, alive and crewed.
    bool EngineRuns() const;
    void StopLiveWakes();

    int32_t m_iEngineSound = -1;
    float m_fEngineLevel = 0.0f;
    float m_fEnginePitch = 1.0f;
    float m_fWantedPitch = 1.0f;
    float m_fPitchTimer = 0.0f;
    uint32_t m_auWakes[kNumWakes] = {0, 0, 0};
};
