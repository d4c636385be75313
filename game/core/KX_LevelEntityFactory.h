// The game's level entity factory: which class each entity type of a level record makes, server half
// and client half. The engine's two level-record hooks answer through it; a type it does not take is
// left to the engine's own kinds.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;

class KX_LevelEntityFactory {
public:
    // Makes the server half of a level record of this type with this GUID from the creation data at the
    // stream's position. True when the game takes the type (whether or not an entity could be made);
    // false leaves the type to the engine.
    static bool MakeServerEntity(uint32_t uGuid, uint16_t usType, Tavik_Chunk_Stream& xData);
    // The same for the client half.
    static bool MakeClientEntity(uint32_t uGuid, uint16_t usType, Tavik_Chunk_Stream& xData);
};
