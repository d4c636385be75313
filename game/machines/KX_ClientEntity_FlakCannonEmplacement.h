// A flak cannon emplacement, client half.
// Not built yet: a shell that keeps the data of the message it is made from, and draws nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"

struct Tavik_Message;

class KX_ClientEntity_FlakCannonEmplacement : public KX_ClientEntity_GunEmplacement {
public:
    static constexpr uint16_t kClassification = 0x800B;

    // Takes the classification the message carries (0x800B when it carries none) and keeps its data.
    explicit KX_ClientEntity_FlakCannonEmplacement(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_FlakCannonEmplacement* Create(const Tavik_Message* message);
    // The late pass the gunner's view draws in place of the gunner (the cannon and its sight).
    virtual void RenderLate();
};
