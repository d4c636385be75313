// The attack dropship, client half: the hull with its gun model on the "gun" marker, two jets that burn
// while it flies faster than 15 units per second, two fans, a damage smoke and loop below half health,
// two engine sounds pitched by its approach to the single local player, and a light camera shake
// renewed every 10 seconds. The server aims its cannon and launches its missiles from this model's
// markers.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "game/vehicles/KX_ClientActor_Vehicle.h"

class KX_ClientVehicle_AttackVirud : public KX_ClientActor_Vehicle {
public:
    static constexpr uint16_t kClassification = 0x8037;
    static constexpr uint32_t kGunSkin = 0xF42C9644u;
    static constexpr uint32_t kGunMarker = 0x00019140u;
    static constexpr uint32_t kJetTemplate = 0x9CA41D26u;
    static constexpr uint32_t kFanTemplate = 0x901F1CACu;
    static constexpr uint32_t kSmokeTemplate = 0x3F62D51Fu;
    static constexpr uint32_t kJetMarkers[2] = {0x0ACD4977u, 0x0113A8F6u};
    static constexpr uint32_t kFanMarkers[2] = {0x3016C1B3u, 0xD317D5F0u};
    static constexpr uint32_t kSmokeMarker = 0x2C929929u;
    static constexpr uint32_t kEngineSounds[2] = {1752, 1753};
    static constexpr uint32_t kDamageSound = 1754;
    static constexpr float kDamagedHealth = 56.25f;
    static constexpr float kJetSpeedSquared = 225.0f;
    static constexpr float kShakeInterval = 10.0f;

    KX_ClientVehicle_AttackVirud();
    ~KX_ClientVehicle_AttackVirud() override;
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientVehicle_AttackVirud* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                                int32_t textureIndex);
    static KX_ClientVehicle_AttackVirud* FindAttackVirud(uint32_t guid) { return s_xList.FindObject(guid); }

    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
    void MakeDead() override;
    // Box 15, moved to the dropship when asked; untouched when there is no such box.
    void GetBB(Tavik_Bounding_Box& box, bool world) const override;
    void UpdateWeaponPosAndOri() override;
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override;

    void UpdateEffects();
    void StopSoundsAndEffects();


    float GetEnginePitch() const { return m_fEnginePitch; }
    float GetEngineVolume() const { return m_fEngineVolume; }
    bool AreJetsOn() const { return m_bJetsOn; }
    float GetShakeTimer() const { return m_fShakeTimer; }
    int32_t GetEngineSound(uint32_t which) const { return which < 2 ? m_aiEngineSounds[which] : -1; }
    int32_t GetDamageSound() const { return m_iDamageSound; }
    uint32_t GetJetEffect(uint32_t which) const { return which < 2 ? m_auJetEffects[which] : 0; }
    uint32_t GetFanEffect(uint32_t which) const { return which < 2 ? m_auFanEffects[which] : 0; }
    uint32_t GetSmokeEffect() const { return m_uSmokeEffect; }

    // Every live attack dropship, 4 buckets by GUID.
    static Tavik_Hashed_List<KX_ClientVehicle_AttackVirud> s_xList;

protected:
    explicit KX_ClientVehicle_AttackVirud(uint16_t classification);
    // Hidden by a cutscene or by its physical state (its own choice of drawing does not count).
    bool IsHidden() const { return (GetInvisibleFlags() & (kInvisiblePhysical | kInvisibleCutscene)) != 0; }
    // The velocity the dropship is drawn moving at.
    Tavik_Vector_3 GetVelocity() const;

    float m_fShakeTimer = 0.0f;
    float m_fEngineVolume = 0.0f;
    float m_fEnginePitch = 1.0f;
    bool m_bJetsOn = true;
    int32_t m_aiEngineSounds[2] = {-1, -1};
    int32_t m_iDamageSound = -1;
    uint32_t m_auJetEffects[2] = {};
    uint32_t m_uSmokeEffect = 0;
    uint32_t m_auFanEffects[2] = {};
};
