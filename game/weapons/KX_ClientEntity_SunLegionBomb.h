// A Sun Legion bomb, client half.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/weapons/KX_ClientEntity_Projectile.h"

struct Tavik_Message;

class KX_ClientEntity_SunLegionBomb : public KX_ClientEntity_Projectile {
public:
    static constexpr uint16_t kClassification = 0x802D;

    // Takes the classification the message carries (0x802D when it carries none) and keeps its data.
    explicit KX_ClientEntity_SunLegionBomb(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_SunLegionBomb* Create(const Tavik_Message* message);
};
