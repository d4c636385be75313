// A sticky grenade, client half: it follows the server like any grenade and takes the stick message
// (0x808A), keeping what it stuck to only when that is a client actor with a skeleton that has the bone.
// Loose it leaves its trail; stuck it ticks down its last four seconds. It does not ride the victim's bone
// or ragdoll (a stuck grenade stays where it stuck) and has no light or hum.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Grenade.h"

struct Tavik_Message;

class KX_ClientEntity_StickyGrenade : public KX_ClientEntity_Grenade {
public:
    static constexpr uint16_t kClassification = 0x802F;
    static constexpr uint32_t kTrailEffect = 0xD5BB4DBE;
    static constexpr float kLooseLife = 120.0f;
    static constexpr float kStuckLife = 4.0f;

    // Takes the classification the message carries (0x802F when it carries none) and keeps its data.
    explicit KX_ClientEntity_StickyGrenade(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_StickyGrenade* Create(const Tavik_Message* message);

    // 0x808A is taken (also when short or refused); the rest go to the client grenade.
    bool HandleMessage(const Tavik_Message* message) override;
    // The tick sounds only while it is stuck.
    void Update() override;
    float GetMaxLifeTime() const override { return IsStuck() ? kStuckLife : kLooseLife; }
    uint32_t GetTrailEffectHashID() const override { return kTrailEffect; }

    bool IsStuck() const { return m_uStuckTo != 999; }

    uint32_t GetStuckTo() const { return m_uStuckTo; }
    int32_t GetBone() const { return m_iBone; }

private:
    uint32_t m_uStuckTo = 999;
    int32_t m_iBone = -1;
};
