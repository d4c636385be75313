// The client half of every character and vehicle; the game's actors give it its behaviour.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Entity.h"

struct Tavik_Message;

class Tavik_ClientEntity_Actor : public virtual Tavik_Entity, public virtual Tavik_ClientEntity_PhysicalObject {
public:
    Tavik_ClientEntity_Actor();
    ~Tavik_ClientEntity_Actor() override;

    void Update() override;
    bool HandleMessage(const Tavik_Message* message) override;
};
