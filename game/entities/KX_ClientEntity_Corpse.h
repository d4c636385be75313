// A corpse left in the level: a static object without collisions, client half.
// Not built yet: a plain static object under its own classification.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"

struct Tavik_Message;

class KX_ClientEntity_Corpse : public KX_ClientEntity_StaticObject {
public:
    static constexpr uint16_t kClassification = 0x801A;

    // Takes the classification the message carries (0x801A when it carries none) without interpolation.
    explicit KX_ClientEntity_Corpse(const Tavik_Message& message);
    // The client twin of the message's source entity, handed the message; null without a message or memory.
    static KX_ClientEntity_Corpse* Create(const Tavik_Message* message);
};
