// The sound set that every client actor owns: footsteps, grunts, hurt and death sounds by kind.
// Not built yet: a shell with its real name, so the client actor creates, moves and silences it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_ClientActor_Sounds {
public:
    KX_ClientActor_Sounds(uint32_t kind, uint32_t ownerGuid) : m_uKind(kind), m_uOwnerGuid(ownerGuid) {}

    void SetPosition(const Tavik_Vector_3& /*position*/, const Tavik_Vector_3& /*velocity*/) {}
    void StopAllSounds() {}

    uint32_t GetKind() const { return m_uKind; }
    uint32_t GetOwnerGuid() const { return m_uOwnerGuid; }

private:
    uint32_t m_uKind;
    uint32_t m_uOwnerGuid;
};
