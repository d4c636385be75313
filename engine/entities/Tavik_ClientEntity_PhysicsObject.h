// The client half of a physics object: it follows the server's physical-object updates (message 84)
// and draws through the physical object. Every other message is left to the game's derived classes.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity.h"

struct Tavik_Message;

class Tavik_ClientEntity_PhysicsObject : public virtual Tavik_Entity, public virtual Tavik_ClientEntity_PhysicalObject {
public:
    static constexpr uint16_t kClassification = 7;
    static constexpr uint16_t kMessageClientUpdate = 84;

    Tavik_ClientEntity_PhysicsObject();
    ~Tavik_ClientEntity_PhysicsObject() override;

    // Message 84 is applied (a short record is ignored but still counts as handled); everything else
    // answers false.
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
};
