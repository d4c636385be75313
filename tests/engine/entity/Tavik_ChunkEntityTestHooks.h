// What the stand-in for the game's level entity factory does with a record, set per test (the stand-in
// itself is GameHooksStandIn).
#pragma once

#include <functional>

#include "engine/entity/Tavik_Chunk_Entity.h"

class Tavik_Chunk_Stream;

namespace entity_test {

using ChunkHook = std::function<bool(const Tavik_Chunk_Entity&, Tavik_Chunk_Stream&)>;

inline ChunkHook& ServerChunkHook() {
    static ChunkHook hook;
    return hook;
}
inline ChunkHook& ClientChunkHook() {
    static ChunkHook hook;
    return hook;
}

}  // namespace entity_test
