// Keeps the console resources that resource-file chunks embed for the renderer (level geometry, the
// render data of shapes, hierarchies and smooth skins, and the texture alpha-mapping table) as the bytes
// the chunk held; their readers take them at once and the bytes are released then (a refused one
// stays). A new level geometry replaces the old one; the other kinds accumulate. Texture management
// frees them with its own reset, since its resource-file reader is the one that fills them.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"

class Tavik_Chunk_Stream;

class Tavik_ConsoleResource_Store {
public:
    // The console resource's parameter word in its chunk.
    enum KIND : uint32_t {
        KIND_LEVEL_GEOMETRY = 0,
        KIND_SHAPE_RENDER_DATA = 1,
        KIND_HIERARCHY_RENDER_DATA = 2,
        KIND_SMOOTH_SKIN_RENDER_DATA = 3,
        KIND_TEXTURE_ALPHA_MAPPING = 4,
        KIND_COUNT = 5,
    };

    struct Resource {
        Tavik_String m_xName;
        // The chunk's version and flags (hierarchies and smooth skins are read by them).
        uint32_t m_uVersion = 0;
        uint32_t m_uFlags = 0;
        // Owned (Tavik_Malloc); null when the size is 0.
        uint8_t* m_pBytes = nullptr;
        uint32_t m_uSize = 0;
        Resource* m_pxNext = nullptr;
    };

    // Takes uSize bytes from the stream as a resource of the kind. False for an unknown kind, a size
    // beyond what is left of the chunk, a failed read or allocation (nothing is kept then).
    static bool Keep(uint32_t uKind, const char* pszName, uint32_t uVersion, uint32_t uFlags, Tavik_Chunk_Stream& xStream,
                     uint32_t uSize);
    // The kind's resources, oldest first (null when none or for an unknown kind).
    static const Resource* GetFirst(uint32_t uKind);
    static uint32_t GetCount(uint32_t uKind);
    // The kind's newest resource (null when none or for an unknown kind).
    static const Resource* GetLast(uint32_t uKind);
    // Frees the kind's resources once the renderer that reads them holds its own copy.
    static void Release(uint32_t uKind);
    // Frees only the newest one (a mesh its renderer accepted; older refused ones stay).
    static void ReleaseLast(uint32_t uKind);

    static void Reset();
    static void Shutdown() { Reset(); }

private:
    static Resource* s_apxResources[KIND_COUNT];
};
