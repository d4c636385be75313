// A server actor that only stands where it is put, with full health: what the machines and bombardment
// benchmarks aim at. Its character type places it in an allegiance group.
#pragma once

#include <cstdint>

#include "game/actors/KX_ServerEntity_Actor.h"

class BenchStandingActor : public KX_ServerEntity_Actor {
public:
    BenchStandingActor(uint32_t guid, const Tavik_Vector_3& place, int32_t charType)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
        SetCharType(charType);
        SetHealth(100.0f);
        SetPosition(place);
    }
};
