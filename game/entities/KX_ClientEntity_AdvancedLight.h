// The game's advanced light, client half: the engine's advanced light (flicker, colour and range cycles,
// the switch, following its shape's marker) joined to the game's destructible light. Made only by its
// create message; an update that arrives first builds nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_AdvancedLight.h"
#include "game/entities/KX_ClientEntity_DestructibleLight.h"

struct Tavik_Message;

class KX_ClientEntity_AdvancedLight : public KX_ClientEntity_DestructibleLight,
                                      public virtual Tavik_ClientEntity_AdvancedLight {
public:
    static constexpr uint16_t kClassification = 17;
    static constexpr uint16_t kMessageCreate = Tavik_ClientEntity_AdvancedLight::kMessageCreate;

    KX_ClientEntity_AdvancedLight();
    ~KX_ClientEntity_AdvancedLight() override;

    // Only the create message (0x71) builds the light, which is then handed the message; null otherwise
    // or without memory.
    static KX_ClientEntity_AdvancedLight* Create(const Tavik_Message* message);

    // The engine advanced light, the engine destructible light, then the static object.
    bool HandleMessage(const Tavik_Message* message) override;
    // The advanced light's cycles, the destructible light's, the physics object's, then the entity's.
    void Update() override;
};
