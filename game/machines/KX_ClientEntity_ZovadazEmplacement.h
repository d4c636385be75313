// A Zovadaz gun emplacement, client half.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"

struct Tavik_Message;

class KX_ClientEntity_ZovadazEmplacement : public KX_ClientEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x8035;

    // Takes the classification the message carries (0x8035 when it carries none) and keeps its data.
    explicit KX_ClientEntity_ZovadazEmplacement(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_ZovadazEmplacement* Create(const Tavik_Message* message);
};
