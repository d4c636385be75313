// The client half of every two-legged soldier: the GI soldiers and player characters, the Rivu
// soldiers, the Vozizoz and the EMP soldier.
// Not built yet: a shell on the actor shell that keeps the direction its ragdoll is to fall in.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/actors/KX_ClientEntity_Actor.h"

class KX_ClientActor_Human : public KX_ClientEntity_Actor {
public:
    KX_ClientActor_Human();

    void SetRagdollFallDirection(const Tavik_Vector_3& direction) { m_xRagdollFallDirection = direction; }
    const Tavik_Vector_3& GetRagdollFallDirection() const { return m_xRagdollFallDirection; }

protected:
    explicit KX_ClientActor_Human(uint16_t classification);

private:
    Tavik_Vector_3 m_xRagdollFallDirection{0.0f, 0.0f, 0.0f};
};
