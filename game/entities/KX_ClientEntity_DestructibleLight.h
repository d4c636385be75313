// A lamp that can be shot out, client half: the engine's destructible light (point light and corona,
// put out for good when the health is gone) joined to the game's client static object, so that weapons
// and auto-aim treat it as a prop. Also the base of the advanced light.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_DestructibleLight.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"

struct Tavik_Message;

class KX_ClientEntity_DestructibleLight : public KX_ClientEntity_StaticObject,
                                          public virtual Tavik_ClientEntity_DestructibleLight {
public:
    static constexpr uint16_t kClassification = 9;

    KX_ClientEntity_DestructibleLight();
    ~KX_ClientEntity_DestructibleLight() override;

    // Only a client update (84) builds a lamp, which is then handed the message; null otherwise or
    // without memory.
    static KX_ClientEntity_DestructibleLight* Create(const Tavik_Message* message);

    // The engine light, then the static object.
    bool HandleMessage(const Tavik_Message* message) override;
    // The engine light (out for good once the health is gone), the physics object, then the entity.
    void Update() override;
};
