// The traitor dropship (character type 37), client half: the hull in its hover animation with three
// attached models, one a gun turret it swings towards the server's gun target at 2 radians a second,
// two fans, two engine sounds pitched by its approach to the single local player, and a light camera
// shake renewed every 10 seconds. Hiding stops its sounds, fans and shake; showing it again restarts
// them and sets the turret in line with the hull.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/core/KX_NameIDs.h"
#include "game/vehicles/KX_ClientActor_Vehicle.h"

class KX_ClientVehicle_TraitorVirud : public KX_ClientActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x804E;
    static constexpr uint32_t kSkin = KX_NameID::kTraitorVirud;
    static constexpr uint32_t kHoverAnimation = 0x6C7B7CB7u;
    static constexpr uint32_t kGunMarker = 0x00019140u;
    static constexpr uint32_t kFanTemplate = 0x901F1CACu;
    static constexpr uint32_t kFanMarkers[2] = {0x3016C1B3u, 0xD317D5F0u};
    static constexpr uint32_t kEngineSounds[2] = {1750, 1751};
    static constexpr float kTurretTurnRate = 2.0f;
    static constexpr float kShakeInterval = 10.0f;

    KX_ClientVehicle_TraitorVirud();
    // Destroys its sounds and ends its fans.
    ~KX_ClientVehicle_TraitorVirud() override;
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientVehicle_TraitorVirud* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                                 int32_t textureIndex);

    void Update() override;
    // The 72-byte update (a shorter one counts as none); the rest go to the vehicle.
    bool HandleMessage(const Tavik_Message* message) override;
    void GetBB(Tavik_Bounding_Box& box, bool world) const override;
    void UpdateEffects();

    // One step of the turret's yaw towards the wanted yaw, the shorter way; it stays within 0.1 of it
    // (or exactly opposite), and the result is wrapped into [-pi, pi].
    static float TurnTurret(float current, float wanted, float step);

    uint32_t GetGunTarget() const { return m_uGunTarget; }
    float GetTurretYaw() const { return m_fTurretYaw; }
    float GetEnginePitch() const { return m_fEnginePitch; }
    int32_t GetEngineSound(uint32_t which) const { return which < 2 ? m_aiEngineSounds[which] : -1; }
    uint32_t GetFanEffect(uint32_t which) const { return which < 2 ? m_auFanEffects[which] : 0; }

protected:
    explicit KX_ClientVehicle_TraitorVirud(uint16_t classification);
    // Not drawn, for any reason: not yet active, hidden by the level or for a cutscene.
    bool IsHidden() const { return GetInvisibleFlags() != 0; }
    // Stops or restarts the sounds, fans and shake when the dropship has been hidden or shown since the
    // last look.
    void NoteVisibility();
    void UpdateTurret();

    int32_t m_aiEngineSounds[2] = {-1, -1};
    uint32_t m_auFanEffects[2] = {};
    float m_fShakeTimer = 0.0f;
    float m_fFanBlendTime = 1.5f;
    float m_fFanSpeedTarget = 1.0f;
    float m_fFanSizeTarget = 1.0f;
    float m_fTurretYaw = 0.0f;
    float m_fWantedTurretYaw = 0.0f;
    float m_fEnginePitch = 1.0f;
    uint32_t m_uGunTarget = 999;
    // Seen hidden at the last look. A new dropship is not drawn until an update says it is active, and its
    // fans are made dormant: the first showing starts them.
    bool m_bHidden = true;
};
