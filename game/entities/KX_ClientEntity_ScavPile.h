// A pile of salvage that a player can search, client half.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

struct Tavik_Message;

class KX_ClientEntity_ScavPile : public KX_ClientEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x8021;

    // Takes the classification the message carries (0x8021 when it carries none) and keeps its data.
    explicit KX_ClientEntity_ScavPile(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_ScavPile* Create(const Tavik_Message* message);
};
