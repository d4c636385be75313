// A shield placed in the level: a static object, client half.
// Not built yet: a plain static object under its own classification.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"

struct Tavik_Message;

class KX_ClientEntity_Shield : public KX_ClientEntity_StaticObject {
public:
    static constexpr uint16_t kClassification = 0x804F;

    // Takes the classification the message carries (0x804F when it carries none) without interpolation.
    explicit KX_ClientEntity_Shield(const Tavik_Message& message);
    // The client twin of the message's source entity, handed the message; null without a message or memory.
    static KX_ClientEntity_Shield* Create(const Tavik_Message* message);
};
