// The game's advanced light (a destructible light with more settings), client half.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ClientEntity_DestructibleLight.h"

struct Tavik_Message;

class KX_ClientEntity_AdvancedLight : public KX_ClientEntity_DestructibleLight {
public:
    static constexpr uint16_t kClassification = 17;

    // Takes the classification the message carries (17 when it carries none) and keeps its data.
    explicit KX_ClientEntity_AdvancedLight(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_AdvancedLight* Create(const Tavik_Message* message);
};
