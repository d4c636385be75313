// The EMP soldier (character type 16), client half: a hostile humanoid that never crouches and carries an
// electromagnetic device on its body. Standing while its defend behaviour asks (anim flag 37), it charges
// the device with a glow and a rising hum and discharges it; each zap the behaviour reports (0x8065) draws
// an electric arc from its right hand to the entity struck for a quarter of a second, with a crackle and
// sparks.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_Human.h"

class KX_ClientActor_EMP : public KX_ClientActor_Human {
public:
    static constexpr uint16_t kMessageZap = 0x8065;
    static constexpr float kZapTime = 0.25f;
    static constexpr uint32_t kZapSound = 1319;
    static constexpr uint32_t kSparkTemplate = 0xB355E6FE;
    static constexpr uint32_t kHandMarker = 0x6108964C;  // "hand_right"
    static constexpr uint32_t kDeviceMarker = 0x000188C8;  // "emp": the device's skin, attachment id and marker
    static constexpr uint32_t kDeviceRestAnim = 0x466CC8EB;   // "emp_rest"
    static constexpr uint32_t kDeviceShootAnim = 0x873BB9E8;  // "emp_shoot"
    static constexpr uint32_t kChargeTemplate = 0x7D54061A;
    static constexpr uint32_t kDischargeTemplate = 0xB8EF5BE5;
    static constexpr uint32_t kChargeSound = 1387;
    static constexpr uint32_t kChargeAnim = 5;
    static constexpr uint32_t kFlagDefend = 37;
    static constexpr uint32_t kDischargeFrameFlag = 0x00200000;
    static constexpr float kArcLife = 2.0f;
    static constexpr int32_t kClassNameText = 383;

    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_EMP();
    // Whatever it was showing when it goes (a zap cut short) goes with it.
    ~KX_ClientActor_EMP() override;

    // The client actor's, then the device hangs on its marker playing "emp_rest".
    void Initialise(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin) override;
    void Update() override;
    // Charging while standing with flag 37, the glow and hum following the charge anim, the discharge.
    void UpdateAnimation() override;
    bool HandleMessage(const Tavik_Message* message) override;
    void ResetSFX(bool keep) override;
    int32_t GetNumSecondaryHitAnims() const override { return 2; }
    uint32_t GetSecondaryHitAnim(int32_t index) const override { return index == 1 ? 2u : index == 2 ? 3u : 1u; }
    int32_t GetNumSecondaryMeleeAnims() const override { return 1; }
    uint32_t GetSecondaryMeleeAnim(int32_t /*index*/) const override { return 4; }
    uint32_t GetBlipColour() const override { return 0xFFFF4040; }
    bool IsHostile(uint32_t /*otherGuid*/) const override { return true; }
    const char16_t* GetClassName() const override;
    // The device's discharge point: 0.7 below the "emp" marker along the device's own down axis; the
    // current position on a skin without the marker.
    void GetEMPPosition(Tavik_Vector_3& out) const;

    float GetZapTimer() const { return m_fZapTimer; }
    uint32_t GetZapTarget() const { return m_uZapTarget; }
    uint32_t GetSparkEffect() const { return m_uSparkEffect; }
    int32_t GetZapSound() const { return m_iZapSound; }
    int32_t GetArc() const { return m_iArc; }
    uint32_t GetChargeEffect() const { return m_uChargeEffect; }
    int32_t GetChargeSound() const { return m_iChargeSound; }
    // The device's model, null when it could not be attached.
    Tavik_Animation* GetDeviceAnimation() const;

protected:
    explicit KX_ClientActor_EMP(uint16_t classification);

private:
    void EndZap();
    void EndCharge();
    void UpdateChargeHum();

    uint32_t m_uChargeEffect = 0;
    int32_t m_iChargeSound = -1;
    float m_fZapTimer = 0.0f;
    uint32_t m_uSparkEffect = 0;
    int32_t m_iArc = -1;
    int32_t m_iZapSound = -1;
    uint32_t m_uZapTarget = 999;
};
