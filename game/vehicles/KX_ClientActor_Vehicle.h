// The client half shared by the track-following vehicles (the dropships and the patrol boat): an actor
// that takes its full three-axis pose from the vehicle update (the actor record's yaw and pitch and the
// vehicle's roll) and draws its model with it, is hostile to everyone, cannot be meleed, shows a red
// blip and offers itself to the lock-on weapons.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Quat.h"
#include "game/actors/KX_ClientEntity_Actor.h"

class Tavik_Bounding_Box;

class KX_ClientActor_Vehicle : public KX_ClientEntity_Actor {
public:
    static constexpr uint32_t kBlipColour = 0xFFFF4040u;

    KX_ClientActor_Vehicle();
    ~KX_ClientActor_Vehicle() override;

    // The vehicle update builds the three-axis pose, then the actor handles it as usual.
    bool HandleMessage(const Tavik_Message* message) override;
    bool IsCurrentlySuitableForMelee(uint32_t /*attackerGuid*/) const override { return false; }
    bool IsInContactWithFloor() const override { return false; }
    void AllocateAnimation() override;
    // The actor's, then the model takes the interpolated orientation with its roll.
    void UpdateAnimation() override;
    // Vehicles have no actor sound set.
    void SetupSound() override {}
    uint32_t GetBlipColour() const override { return kBlipColour; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }

    // The orientation of pitch x, yaw y and roll z (the matrix Ry Rx Rz) as a quaternion.
    static Tavik_Quat QuaternionFromEuler(float pitch, float yaw, float roll);
    // The engine pitch for a radial speed v (twice the approach speed): 300 / (300 - v), 0.5 below -150
    // and 2.0 above 150.
    static float DopplerPitch(float v);

protected:
    explicit KX_ClientActor_Vehicle(uint16_t classification);
    // Feeds one pose sample to the interpolator.
    void ProcessPose(const Tavik_Vector_3& position, float pitch, float yaw, float roll, float time);
    // Starts (or stops) the shake this vehicle gives every player's camera.
    void ShakeCameras(bool start);
    // The predefined box of the index (unchanged when there is none), reaching the given length further
    // below the hull (y points down), in the world at the vehicle's place when asked.
    void GetPredefinedBB(uint32_t index, Tavik_Bounding_Box& box, bool world, float below = 0.0f) const;
};
