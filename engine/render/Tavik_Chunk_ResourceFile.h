// RSCF, one embedded resource (header words 16: kind, 20: parameter, 24: data size), behind its name:
//   0 console resource, by the parameter: 0 level geometry, 1 a shape's render data, 2 a hierarchy's,
//     3 a smooth skin's, 4 the texture alpha mapping (each handed to its reader at once; the kept bytes
//     are released once it has taken them), 5 the streamed-sound table; any other parameter skips the
//     data size;
//   1 nothing (refused); 2 a texture; 3 a sound bank sample; 4 sound properties; 5 sound id mappings;
//   6 a further resource file to load; any other kind is refused.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_ResourceFile {
public:
    enum KIND : uint32_t {
        KIND_CONSOLE_RESOURCE = 0,
        KIND_NONE = 1,
        KIND_TEXTURE = 2,
        KIND_SOUND_BANK = 3,
        KIND_SOUND_PROPERTIES = 4,
        KIND_SOUND_ID_MAPPING = 5,
        KIND_FURTHER_FILE = 6,
    };
    static constexpr uint32_t CONSOLE_STREAMED_SOUNDS = 5;
    static constexpr uint32_t SOUND_PROPERTIES_RECORD_SIZE = 20;

    explicit Tavik_Chunk_ResourceFile(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for the refused kinds, a data size or count beyond what is left of the chunk, a name that
    // is too short for its folder prefix or could leave the disc's folder, and reads past the chunk.
    bool Process(Tavik_Chunk_Stream& xStream);

    // The sound-properties table: a word that is not used, a count, and per record a sound id and four
    // values (pitch, volume, inner and outer radius) of which each one that is 0 or more replaces the
    // loaded sound's. Records of sounds that are not loaded are skipped.
    static bool LoadSoundPropertiesFromResource(Tavik_Chunk_Stream& xStream);
    // The id-mapping table: version, count, and per record two ids and, from version 1, a name hash.
    static bool LoadSoundIDMappingFromResource(Tavik_Chunk_Stream& xStream);
    // The console half of a level geometry: the GPU renderer reads the kept bytes. False when it refuses
    // them (the level is then drawn without geometry; the chunk itself was read).
    static bool Platform_LoadLevelGeometry(const uint8_t* pucBytes, uint32_t uSize);
    // The console halves of the mesh resources: each renderer reads the kept bytes (the chunk's version
    // and flags tell the layout) into its own GPU form. False when it refuses them (a malformed payload,
    // or a name hash it already holds); the bytes then stay with the store.
    static bool Platform_LoadShapeMesh(const char* pszName, uint32_t uVersion, uint32_t uFlags, const uint8_t* pucBytes,
                                       uint32_t uSize);
    static bool Platform_LoadHierarchyMesh(const char* pszName, uint32_t uVersion, uint32_t uFlags,
                                           const uint8_t* pucBytes, uint32_t uSize);
    static bool Platform_LoadSmoothSkinMesh(const char* pszName, uint32_t uVersion, uint32_t uFlags,
                                            const uint8_t* pucBytes, uint32_t uSize);
    // The console half of the texture alpha mapping: gives the textures it names their alpha partners.
    // False when the table is cut short (the entries before stay mapped; the bytes stay with the store).
    static bool Platform_LoadTextureAlphaMapping(const char* pszName, uint32_t uVersion, uint32_t uFlags,
                                                 const uint8_t* pucBytes, uint32_t uSize);

private:
    bool ProcessConsoleResource(Tavik_Chunk_Stream& xStream, const char* pszName);
    // Shape, hierarchy and smooth-skin meshes go to their renderer's loader, and the alpha mapping to the
    // texture slots, as soon as they are kept.
    static void HandMeshToRenderer(uint32_t uKind, const char* pszName);
    bool ProcessTexture(Tavik_Chunk_Stream& xStream, const char* pszName);
    bool ProcessFurtherFile(const char* pszName);

    const Tavik_Chunk_Header& m_xHeader;
};
