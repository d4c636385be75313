// An incendiary grenade, client half: it ticks like any grenade and always leaves its own trail.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Grenade.h"

struct Tavik_Message;

class KX_ClientEntity_IncendiaryGrenade : public KX_ClientEntity_Grenade {
public:
    static constexpr uint16_t kClassification = 0x802E;
    static constexpr uint32_t kTrailEffect = 0xA9C2DFAB;

    // Takes the classification the message carries (0x802E when it carries none) and keeps its data.
    explicit KX_ClientEntity_IncendiaryGrenade(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_IncendiaryGrenade* Create(const Tavik_Message* message);

    // Whoever threw it.
    uint32_t GetTrailEffectHashID() const override { return kTrailEffect; }
};
