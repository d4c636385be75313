// The client half of a projectile: drawn through the physical object, its pose lagged as projectiles
// are so that fast movers stay smooth.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity.h"

struct Tavik_Message;

class Tavik_ClientEntity_ProjectileObject : public virtual Tavik_Entity, public virtual Tavik_ClientEntity_PhysicalObject {
public:
    Tavik_ClientEntity_ProjectileObject();
    ~Tavik_ClientEntity_ProjectileObject() override;

    // Handles nothing: the game's projectiles read their own updates.
    bool HandleMessage(const Tavik_Message* message) override;
    void Update() override;
};
