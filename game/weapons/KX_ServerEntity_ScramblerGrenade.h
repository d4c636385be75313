// Level entity type 0x801E: a thrown scrambler grenade.
// Not built yet beyond the flag the AI reads: whether its timer has run out and it has gone off.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityShell.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

class KX_ServerEntity_ScramblerGrenade : public KX_ServerEntity_Projectile,
                                         public Tavik_EntityShell<KX_ServerEntity_ScramblerGrenade> {
public:
    static constexpr uint16_t kClassification = 0x801E;

    explicit KX_ServerEntity_ScramblerGrenade(uint32_t uGuid);

    // Set once, when its timer reaches zero.
    bool HasGoneOff() const { return m_bHasGoneOff; }
    void SetGoneOff() { m_bHasGoneOff = true; }

private:
    bool m_bHasGoneOff = false;
};
