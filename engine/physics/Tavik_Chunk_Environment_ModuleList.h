// EMOD, the level's environment and its modules: the environment's name, then per module its name
// (dropped), position, three description words and its collision mesh (a size, then that many bytes of
// the mesh's stored form; a size of 0 means the module has no geometry). The environment becomes
// current and the module system's storage is made for it.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Environment_ModuleList {
public:
    // Header word at byte 16: the module count.
    static constexpr uint32_t kHeaderSize = 20;
    // The least a module takes: an empty name, a position, three words and a collision size.
    static constexpr uint32_t kMinModuleBytes = 4 + 12 + 12 + 4;

    explicit Tavik_Chunk_Environment_ModuleList(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for a second module list of a level (storage exists), an environment that cannot be
    // made, a count beyond the chunk's bytes, a mesh that fails its checks or a short chunk; a refused
    // chunk leaves no modules behind.
    bool Process(Tavik_Chunk_Stream& xStream) const;

private:
    Tavik_Chunk_Header m_xHeader;
};
