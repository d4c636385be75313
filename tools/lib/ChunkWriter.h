// Writes chunk streams as the engine's readers expect them: 16-byte big-endian headers (id, size
// including the header, version, flags) plus the tag's extra header words, tags stored with their
// characters reversed, big-endian data, strings padded with zeros to a multiple of 4, the null string
// 00 FF FF 00, and a terminator. Test fixtures and the demo disc describe their files with it:
//
//     tools::ChunkWriter writer;
//     writer.Begin("FNFO").U32(4096).End();
//     writer.Begin("LTXT", 1, 0, {3}).String("hello").End();
//     writer.Terminator();
//
// The result is the chunk stream that follows a resource file's 8-byte magic (see ResourceFileWriter).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tools {

class ChunkWriter {
public:
    // The id word of a four-character tag, as the engine reads it.
    static uint32_t TagID(const std::string& tag);

    // Starts a chunk. For a tag of the engine's loader table the extra words must make up its header
    // size (std::invalid_argument otherwise); other tags take any number of extra words.
    ChunkWriter& Begin(const std::string& tag, uint32_t version = 0, uint32_t flags = 0,
                       std::initializer_list<uint32_t> extraWords = {});
    ChunkWriter& Begin(const std::string& tag, uint32_t version, uint32_t flags, const std::vector<uint32_t>& extraWords);
    // Starts a chunk without any check (for malformed fixtures).
    ChunkWriter& BeginUnchecked(uint32_t id, uint32_t version, uint32_t flags, const std::vector<uint32_t>& extraWords);
    // Ends the innermost open chunk: its size field becomes the bytes written since its start.
    ChunkWriter& End();
    // A header whose id is 0: the end of the chunk sequence (16 zero bytes).
    ChunkWriter& Terminator();

    ChunkWriter& U8(uint8_t value);
    ChunkWriter& U16(uint16_t value);
    ChunkWriter& S16(int16_t value);
    ChunkWriter& U32(uint32_t value);
    ChunkWriter& S32(int32_t value);
    ChunkWriter& Float(float value);
    ChunkWriter& Char16(char16_t value);
    ChunkWriter& Bytes(const void* data, size_t count);
    ChunkWriter& Bytes(const std::vector<uint8_t>& data);
    // The text, a NUL and zero bytes up to a multiple of 4.
    ChunkWriter& String(const std::string& text);
    ChunkWriter& NullString();
    ChunkWriter& Padding(size_t count, uint8_t value = 0);
    // Pads with value up to the next multiple of alignment (counted from the stream's start).
    ChunkWriter& Align(size_t alignment, uint8_t value = 0);

    // Overwrites a word already written (for malformed fixtures).
    void PatchU32(size_t offset, uint32_t value);

    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Data() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> openChunks_;
};

}  // namespace tools
