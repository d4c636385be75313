// The lead drone of a decapitator team, client half: a client drone without coronas that hums while it
// shows and draws the electric arc of each zap its server half reports.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ClientEntity_Decapitator.h"

struct Tavik_Message;

class KX_ClientEntity_DecapitatorLeader : public KX_ClientEntity_Decapitator {
public:
    static constexpr uint16_t kClassification = 0x8033;
    static constexpr int32_t kClassNameText = 400;
    static constexpr uint32_t kZapSound = 1376;
    static constexpr uint32_t kHumSound = 1405;
    static constexpr uint32_t kArcMarker = 0x28EA52CAu;
    static constexpr float kArcLife = 0.1f;

    KX_ClientEntity_DecapitatorLeader();
    // Stops the hum.
    ~KX_ClientEntity_DecapitatorLeader() override;
    // The lead of the message's source, given the message; null without a message or memory.
    static KX_ClientEntity_DecapitatorLeader* Create(const Tavik_Message* message);

    const char16_t* GetClassName() const override;
    // 0x8065: the arc to the zapped actor and the zap's sound; the rest to the client drone.
    bool HandleMessage(const Tavik_Message* message) override;
    // The drone's update, then the hum: stopped while hidden, otherwise started or moved along.
    void Update() override;

    int32_t GetHumSound() const { return m_iHumSound; }
    int32_t GetLastArc() const { return m_iLastArc; }

private:
    int32_t m_iHumSound = -1;
    int32_t m_iLastArc = -1;
};
