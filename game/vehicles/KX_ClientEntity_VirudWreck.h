// The wreck of a Virud, client half: a vehicle wreck with its own trail.
// Not built yet: a shell that keeps its trail settings and the data of the message it is made from.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/vehicles/KX_ClientEntity_VehicleWreck.h"

struct Tavik_Message;

class KX_ClientEntity_VirudWreck : public KX_ClientEntity_VehicleWreck {
public:
    static constexpr uint32_t kTrailTemplateHash = 0x7820A90B;
    static constexpr uint32_t kTrailMarkerHash = 0xD317D5F0;

    explicit KX_ClientEntity_VirudWreck(const Tavik_Message& message);
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_VirudWreck* Create(const Tavik_Message* message);
};
