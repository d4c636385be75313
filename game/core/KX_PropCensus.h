// Tells the log when the level's props first come to life on each half: the first entity of each prop
// kind made on the server, and the first made on the client, give one line each ("Props: door 19 made
// on the server"). A level's props show up in the log without a line per prop; so do its non-player
// characters ("Characters: NPC 32769 made on the client").
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_PropCensus {
public:
    enum Half : uint32_t { HALF_SERVER = 0, HALF_CLIENT = 1 };

    // The kind's name for a prop type; null for a type that is not a prop.
    static const char* GetKindName(uint16_t type);
    // Logs the kind on that half unless it has been logged since the last Reset. Types that are not
    // props are passed over.
    static void NoteMade(uint16_t type, Half half);
    static bool WasReported(uint16_t type, Half half);
    // Every kind unreported again.
    static void Reset();
};
