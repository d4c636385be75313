// Writes the resource chunks that levels and shared files carry, from readable descriptions: embedded
// resources (RSCF) and the bodies of their structured kinds, resource-file lists (RSFL), texture names and
// flags (TEXT, TXFL), materials (MTRL, MTNM), texture animations (TXAN), tiled textures (TTXT), shapes and
// their data and sounds (SHAP, SHPD, SHSN) and fragment types (FRAG), each in the versions the readers
// take.
//
//     tools::ChunkWriter chunks;
//     tools::ResourceChunkWriter::TextureNames(chunks, {"tex\\wall.tga"});
//     tools::ResourceChunkWriter::Materials(chunks, {{.layers = {{{.textureA = 0}}}}});
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"
#include "tools/lib/ChunkWriter.h"

namespace tools {

// One RSCF chunk: kind 0 console resource (parameter: what it is), 2 texture, 3 sound bank, 4 sound
// properties, 5 sound id mapping, 6 a further file to load.
struct ResourceFileRecord {
    enum Kind : uint32_t {
        CONSOLE_RESOURCE = 0,
        NONE = 1,
        TEXTURE = 2,
        SOUND_BANK = 3,
        SOUND_PROPERTIES = 4,
        SOUND_ID_MAPPING = 5,
        FURTHER_FILE = 6,
    };
    uint32_t kind = TEXTURE;
    uint32_t parameter = 0;
    std::string name{};
    std::vector<uint8_t> data{};
    uint32_t version = 0;
    uint32_t flags = 0;
    std::optional<uint32_t> dataSizeField{};  // nothing: the data's size
};

// One entry of the texture alpha mapping (console resource 4): the stored names of the colour texture
// and of the texture whose channel (0 blue, 1 green, 2 red) serves as its alpha, each behind a
// 9-character folder prefix.
struct AlphaMappingRecord {
    std::string colour{};
    std::string alpha{};
    uint32_t channel = 0;
};

struct SoundPropertyRecord {
    uint32_t soundID = 0;
    std::array<float, 4> values = {0, 0, 0, 0};
};

struct SoundIDMappingRecord {
    uint32_t from = 0;
    uint32_t to = 0;
    uint32_t value = 0;  // written from version 1
};

struct StreamedSoundRecord {
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
};

struct MaterialLayerRecord {
    uint32_t textureA = 0xFFFFFFFFu;  // texture numbers of the file; -1: none
    uint32_t textureB = 0xFFFFFFFFu;  // written from version 3
    uint32_t textureC = 0xFFFFFFFFu;  // written from version 5
};

struct MaterialRecord {
    std::array<MaterialLayerRecord, 2> layers{};  // the second written from version 2
    uint32_t flags = 0;
    uint32_t surface = 0;                 // written from version 1
    uint32_t textureAnimationHash = 0;    // written from version 4
    uint32_t specularColour = 0xFFFFFFFFu;  // written from version 6
};

struct TextureAnimationFrame {
    std::array<uint32_t, 3> values = {0, 0, 0};
    std::array<uint32_t, 2> extra = {0, 0};  // written from version 1
};

struct TextureAnimationSequence {
    uint32_t first = 0;
    uint32_t second = 0;
    std::vector<TextureAnimationFrame> frames{};
};

struct TileRecord {
    std::string name{};
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct ShapeSoundRecord {
    std::array<uint32_t, 3> values = {0, 0, 0};
};

struct FragmentRecord {
    uint32_t first = 0;
    Tavik_Vector_3 position{};
    uint32_t second = 0;
    int32_t third = 0;
};

struct FragmentTypeRecord {
    uint32_t typeID = 0;
    bool marked = false;  // header flag bit 0
    std::vector<FragmentRecord> fragments{};
};

class ResourceChunkWriter {
public:
    // ---- Embedded resources --------------------------------------------------------------------------
    static void ResourceFile(ChunkWriter& writer, const ResourceFileRecord& record);
    // The data of the structured kinds.
    static std::vector<uint8_t> SoundPropertiesData(const std::vector<SoundPropertyRecord>& entries);
    static std::vector<uint8_t> SoundIDMappingData(uint32_t version, const std::vector<SoundIDMappingRecord>& entries);
    // The texture alpha mapping (console resource 4); the count written is the entries' unless given.
    static std::vector<uint8_t> AlphaMappingData(const std::vector<AlphaMappingRecord>& entries,
                                                 std::optional<uint32_t> count = std::nullopt);
    // The streamed-sound table (console resource 5).
    static std::vector<uint8_t> StreamedSoundsData(const std::vector<StreamedSoundRecord>& entries);
    static void ResourceFileList(ChunkWriter& writer, uint32_t headerWord, const std::vector<uint8_t>& body);

    // ---- Textures and materials ------------------------------------------------------------------------
    static void TextureNames(ChunkWriter& writer, const std::vector<std::string>& names, uint32_t version = 3);
    static void TextureFlags(ChunkWriter& writer, const std::vector<uint32_t>& flags, uint32_t version = 1);
    static void Materials(ChunkWriter& writer, const std::vector<MaterialRecord>& materials, uint32_t version = 6);
    static void MaterialNames(ChunkWriter& writer, uint32_t headerWord, const std::vector<uint8_t>& body);
    static void TextureAnimation(ChunkWriter& writer, const std::string& name,
                                 const std::vector<TextureAnimationSequence>& sequences, uint32_t version = 2);
    static void TiledTexture(ChunkWriter& writer, const std::string& textureName, const std::vector<TileRecord>& tiles);

    // ---- Shapes and fragments -------------------------------------------------------------------------
    // A shape: its id and the body the shape store builds it from.
    static void Shape(ChunkWriter& writer, uint32_t shapeID, const std::vector<uint8_t>& body);
    static void ShapeData(ChunkWriter& writer, uint32_t shapeID, uint32_t flags,
                          const std::optional<Tavik_Bounding_Box>& box);
    static void ShapeSounds(ChunkWriter& writer, const std::vector<ShapeSoundRecord>& entries);
    static void Fragment(ChunkWriter& writer, const FragmentTypeRecord& type);
};

}  // namespace tools
