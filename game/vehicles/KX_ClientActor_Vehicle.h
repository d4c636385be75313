// The client half shared by the vehicles that are actors (the patrol boat and the Viruds).
// Not built yet: a shell on the actor shell.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/actors/KX_ClientEntity_Actor.h"

class KX_ClientActor_Vehicle : public KX_ClientEntity_Actor {
public:
    KX_ClientActor_Vehicle();

protected:
    explicit KX_ClientActor_Vehicle(uint16_t classification);
};
