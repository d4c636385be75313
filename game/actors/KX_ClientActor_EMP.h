// The EMP soldier (character type 16), client half: a hostile humanoid that never crouches. Each zap its
// defend behaviour reports (0x8065) crackles and sparks at its right hand for a quarter of a second, aimed
// at the entity struck. The device on its body, its charging glow and hum and the electric arc itself are
// not built yet.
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
    static constexpr uint32_t kDeviceMarker = 0x000188C8;  // "emp"
    static constexpr int32_t kClassNameText = 383;

    // The client factory constructs it and then calls Initialise with the create message's fields.
    KX_ClientActor_EMP();
    // Whatever it was showing when it goes (a zap cut short) goes with it.
    ~KX_ClientActor_EMP() override;

    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
    void ResetSFX(bool keep) override;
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

protected:
    explicit KX_ClientActor_EMP(uint16_t classification);

private:
    void EndZap();

    float m_fZapTimer = 0.0f;
    uint32_t m_uZapTarget = 999;
    uint32_t m_uSparkEffect = 0;
    int32_t m_iZapSound = -1;
};
