/*
 * Turns descriptions into chunks on the caller's ChunkWriter, each method opening one chunk with
 * Begin and closing it with End, so calls in a row give chunks in a row. The methods whose names
 * end in Data and return bytes open no chunk: their result is a bare body, meant to go into
 * ResourceFileRecord::data and out through ResourceFile. Counts come from the lists, in the
 * chunk's header words for some kinds and in the body for others. Where a layout depends on the
 * version, the same version number is written out and picks the fields.
 */
#include "tools/lib/ResourceChunkWriter.h"

#include <stdexcept>

namespace tools {

// ---- Embedded resources ----------------------------------------------------------------------------------

void ResourceChunkWriter::ResourceFile(ChunkWriter& writer, const ResourceFileRecord& record) {
    // A given size replaces only the number in the header; the data is still written in full, so
    // 100 with 10 bytes of data declares 100 and holds 10.
    const uint32_t dataSize = record.dataSizeField ? *record.dataSizeField : static_cast<uint32_t>(record.data.size());
    writer.Begin("RSCF", record.version, record.flags, {record.kind, record.parameter, dataSize});
    writer.String(record.name);
    writer.Bytes(record.data);
    writer.End();
}

std::vector<uint8_t> ResourceChunkWriter::SoundPropertiesData(const std::vector<SoundPropertyRecord>& entries) {
    ChunkWriter writer;
    // The body starts with a constant 0 and the entry count; each entry is then five words, the
    // sound id and its four values.
    writer.U32(0).U32(static_cast<uint32_t>(entries.size()));
    for (const SoundPropertyRecord& entry : entries) {
        writer.U32(entry.soundID);
        for (float value : entry.values) {
            writer.Float(value);
        }
    }
    return writer.Data();
}

std::vector<uint8_t> ResourceChunkWriter::SoundIDMappingData(uint32_t version,
                                                             const std::vector<SoundIDMappingRecord>& entries) {
    ChunkWriter writer;
    writer.U32(version).U32(static_cast<uint32_t>(entries.size()));
    for (const SoundIDMappingRecord& entry : entries) {
        writer.U32(entry.from).U32(entry.to);
        // Version 0 entries are two words and later ones three, so two entries take 2 + 4 = 6
        // words in version 0 and 2 + 6 = 8 from version 1, the version and count included.
        if (version >= 1) {
            writer.U32(entry.value);
        }
    }
    return writer.Data();
}

std::vector<uint8_t> ResourceChunkWriter::AlphaMappingData(const std::vector<AlphaMappingRecord>& entries,
                                                           std::optional<uint32_t> count) {
    ChunkWriter writer;
    // No version word comes first here, unlike the other structured bodies. A given count is
    // written whatever the number of entries, even 0.
    writer.U32(count.value_or(static_cast<uint32_t>(entries.size())));
    for (const AlphaMappingRecord& entry : entries) {
        writer.String(entry.colour).String(entry.alpha).U32(entry.channel);
    }
    return writer.Data();
}

std::vector<uint8_t> ResourceChunkWriter::StreamedSoundsData(const std::vector<StreamedSoundRecord>& entries) {
    ChunkWriter writer;
    // Same opening as the sound properties, a constant 0 and the count, but written as signed
    // words.
    writer.S32(0).S32(static_cast<int32_t>(entries.size()));
    for (const StreamedSoundRecord& entry : entries) {
        writer.S32(entry.first).S32(entry.second).S32(entry.third);
    }
    return writer.Data();
}

// The header word and the body are the caller's and are not compared, so a count kept in the
// header word has to be made to match the body by the caller.
void ResourceChunkWriter::ResourceFileList(ChunkWriter& writer, uint32_t headerWord, const std::vector<uint8_t>& body) {
    writer.Begin("RSFL", 0, 0, {headerWord}).Bytes(body).End();
}

// ---- Textures and materials --------------------------------------------------------------------------------

void ResourceChunkWriter::TextureNames(ChunkWriter& writer, const std::vector<std::string>& names, uint32_t version) {
    // The name count travels in the header, and the body is the strings alone.
    writer.Begin("TEXT", version, 0, {static_cast<uint32_t>(names.size())});
    for (const std::string& name : names) {
        writer.String(name);
    }
    writer.End();
}

void ResourceChunkWriter::TextureFlags(ChunkWriter& writer, const std::vector<uint32_t>& flags, uint32_t version) {
    // Flags are matched to nothing here: the list may be longer or shorter than the texture names,
    // and the header counts the flags themselves.
    writer.Begin("TXFL", version, 0, {static_cast<uint32_t>(flags.size())});
    for (uint32_t word : flags) {
        writer.U32(word);
    }
    writer.End();
}

void ResourceChunkWriter::Materials(ChunkWriter& writer, const std::vector<MaterialRecord>& materials, uint32_t version) {
    writer.Begin("MTRL", version, 0, {static_cast<uint32_t>(materials.size())});
    // Version 0 and 1 materials have one layer, so whatever is set in layers[1] is left out for
    // them.
    const size_t layerCount = version >= 2 ? 2 : 1;
    for (const MaterialRecord& material : materials) {
        for (size_t layer = 0; layer < layerCount; ++layer) {
            writer.U32(material.layers[layer].textureA);
            // Each version test adds a word without moving the earlier ones relative to each
            // other. A material is two words in version 0 (texture A, flags), four in version 2
            // (two texture A, flags, surface) and ten in version 6 (2 x 3 layer words and four
            // more).
            if (version >= 3) {
                writer.U32(material.layers[layer].textureB);
            }
            if (version >= 5) {
                writer.U32(material.layers[layer].textureC);
            }
        }
        writer.U32(material.flags);
        if (version >= 1) {
            writer.U32(material.surface);
        }
        if (version >= 4) {
            writer.U32(material.textureAnimationHash);
        }
        if (version >= 6) {
            writer.U32(material.specularColour);
        }
    }
    writer.End();
}

void ResourceChunkWriter::MaterialNames(ChunkWriter& writer, uint32_t headerWord, const std::vector<uint8_t>& body) {
    writer.Begin("MTNM", 0, 0, {headerWord}).Bytes(body).End();
}

void ResourceChunkWriter::TextureAnimation(ChunkWriter& writer, const std::string& name,
                                           const std::vector<TextureAnimationSequence>& sequences, uint32_t version) {
    // The sequence count goes into the body behind the name, not into the header as for the other
    // lists of textures.
    writer.Begin("TXAN", version);
    writer.String(name);
    writer.U32(static_cast<uint32_t>(sequences.size()));
    for (const TextureAnimationSequence& sequence : sequences) {
        writer.U32(sequence.first).U32(sequence.second).U32(static_cast<uint32_t>(sequence.frames.size()));
        for (const TextureAnimationFrame& frame : sequence.frames) {
            writer.U32(frame.values[0]).U32(frame.values[1]).U32(frame.values[2]);
            // Frames are three words in version 0 and five from version 1; version 2, the default,
            // writes the same frame as version 1.
            if (version >= 1) {
                writer.U32(frame.extra[0]).U32(frame.extra[1]);
            }
        }
    }
    writer.End();
}

void ResourceChunkWriter::TiledTexture(ChunkWriter& writer, const std::string& textureName,
                                       const std::vector<TileRecord>& tiles) {
    writer.Begin("TTXT", 0, 0, {static_cast<uint32_t>(tiles.size())});
    writer.String(textureName);
    for (const TileRecord& tile : tiles) {
        // The tile's name follows its six floats, so entries vary in length and can only be found
        // by reading them in order.
        writer.Float(tile.left).Float(tile.top).Float(tile.right).Float(tile.bottom).Float(tile.width).Float(tile.height);
        writer.String(tile.name);
    }
    writer.End();
}

// ---- Shapes and fragments ------------------------------------------------------------------------------------

void ResourceChunkWriter::Shape(ChunkWriter& writer, uint32_t shapeID, const std::vector<uint8_t>& body) {
    writer.Begin("SHAP").U32(shapeID).Bytes(body).End();
}

void ResourceChunkWriter::ShapeData(ChunkWriter& writer, uint32_t shapeID, uint32_t flags,
                                    const std::optional<Tavik_Bounding_Box>& box) {
    writer.Begin("SHPD").U32(shapeID).U32(flags);
    // Bit 0 of the flags alone decides whether a box is written. A box passed without the bit is
    // ignored, and the bit without a box writes a default-constructed one, so the six floats the
    // flag announces are there either way.
    if (flags & 1u) {
        const Tavik_Bounding_Box written = box.value_or(Tavik_Bounding_Box{});
        // The order is minimum then maximum for each axis, not the whole minimum corner first.
        writer.Float(written.minX).Float(written.maxX).Float(written.minY).Float(written.maxY);
        writer.Float(written.minZ).Float(written.maxZ);
    }
    writer.End();
}

void ResourceChunkWriter::ShapeSounds(ChunkWriter& writer, const std::vector<ShapeSoundRecord>& entries) {
    writer.Begin("SHSN", 0, 0, {static_cast<uint32_t>(entries.size())});
    for (const ShapeSoundRecord& entry : entries) {
        writer.U32(entry.values[0]).U32(entry.values[1]).U32(entry.values[2]);
    }
    writer.End();
}

void ResourceChunkWriter::Fragment(ChunkWriter& writer, const FragmentTypeRecord& type) {
    // The mark is stored in the chunk header's flags and not in the body, which keeps the same
    // layout for marked and unmarked types.
    writer.Begin("FRAG", 0, type.marked ? 1u : 0u);
    // The type id and the signed fragment count open the body; a type without fragments still
    // writes both, with a count of 0.
    writer.U32(type.typeID).S32(static_cast<int32_t>(type.fragments.size()));
    for (const FragmentRecord& fragment : type.fragments) {
        writer.U32(fragment.first);
        writer.Float(fragment.position.x).Float(fragment.position.y).Float(fragment.position.z);
        writer.U32(fragment.second).S32(fragment.third);
    }
    writer.End();
}

}  // namespace tools
