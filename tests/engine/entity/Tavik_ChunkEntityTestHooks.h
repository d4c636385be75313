// The entity tests stand in for the game's level entity factory: what its two hooks do is set per test.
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
