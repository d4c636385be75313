// A Rivu soldier with a Zovadaz gun (character type 17), client half.
// It carries the standard tank and, when its AI raises the alarm, beeps once a second over a looping
// tone that rises by 0.2 of pitch a second until it dies.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientActor_Rivu.h"

class KX_ClientActor_RivuZovadazman : public KX_ClientActor_Rivu {
public:
    KX_ClientActor_RivuZovadazman();
    // Made from the fields of the actor create message; null when memory runs out.
    static KX_ClientActor_RivuZovadazman* Create(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin,
                                                 int32_t textureIndex);

    uint32_t GetIntactAirTankSkinHash() const override { return 0xAD913FBB; }
    uint32_t GetExplodedAirTankSkinHash() const override { return 0x39C8D3B7; }
    int32_t GetClassNameTextID() const override { return 385; }

    static constexpr uint32_t kAlarmBeep = 1391;
    static constexpr uint32_t kAlarmTone = 1365;
    static constexpr float kAlarmBeepInterval = 1.0f;
    static constexpr float kAlarmPitchRise = 0.2f;

    void Update() override;
    void UpdateAnimation() override;
    bool HandleMessage(const Tavik_Message* message) override;
    // Sounds the alarm: a beep now and the rising tone.
    void StartAlarm();

    bool IsAlarmOn() const { return m_bAlarmOn; }
    float GetAlarmTimer() const { return m_fAlarmTimer; }
    float GetAlarmPitch() const { return m_fAlarmPitch; }
    // Beeps since it was made.
    uint32_t GetAlarmBeeps() const { return m_uAlarmBeeps; }

protected:
    explicit KX_ClientActor_RivuZovadazman(uint16_t classification);

private:
    void Beep();

    bool m_bAlarmOn = false;
    float m_fAlarmTimer = 0.0f;
    float m_fAlarmPitch = 0.0f;
    uint32_t m_uAlarmBeeps = 0;
};
