// The random choice among a wave's living NPCs of one kind that the SandRs' shared battle cries and grunts
// are given to (KX_ClientEntity_WaveNPC_SandR::GetRandomSAndR walks the client wave NPCs, counts the living
// SandRs and asks this for one). One draw of the shared generator is taken whether or not there is any
// NPC to choose, so that the sequence of later draws does not depend on it; with none the draw is not
// divided by the count (a division by zero) and the answer is null.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Random.h"

class KX_WaveNPC_RandomPick {
public:
    // The n-th of the candidates (in the order given), n a random integer below their count; null for none.
    template <class Entity>
    static Entity* Pick(Entity* const* candidates, uint32_t count) {
        const uint32_t draw = Tavik_Random::s_xSharedGenerator.Step() >> 1;
        if (candidates == nullptr || count == 0) {
            return nullptr;
        }
        return candidates[draw % count];
    }
};
