// A multiplayer pickup, client half.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

struct Tavik_Message;

class KX_ClientEntity_MP_Pickup : public KX_ClientEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x800E;

    // Takes the classification the message carries (0x800E when it carries none) and keeps its data.
    explicit KX_ClientEntity_MP_Pickup(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_MP_Pickup* Create(const Tavik_Message* message);
};
