// A scrambler grenade, client half: it follows the server like any grenade until the server says it
// scrambles (0x809C); from then on it is neither drawn nor shown on the radar (the scrambling effect is
// the server's global particle effect).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Grenade.h"

struct Tavik_Message;

class KX_ClientEntity_ScramblerGrenade : public KX_ClientEntity_Grenade {
public:
    static constexpr uint16_t kClassification = 0x801E;
    static constexpr uint16_t kMessageScrambling = 0x809C;

    // Takes the classification the message carries (0x801E when it carries none) and keeps its data.
    explicit KX_ClientEntity_ScramblerGrenade(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_ScramblerGrenade* Create(const Tavik_Message* message);

    // 0x809C starts the scrambling; the rest go to the client projectile.
    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    bool ShouldRenderBlip() const override { return !m_bScrambling; }
    // Never a trail.
    uint32_t GetTrailEffectHashID() const override { return 0; }

    bool IsScrambling() const { return m_bScrambling; }

private:
    bool m_bScrambling = false;
};
