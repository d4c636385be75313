/*
 * Appends big-endian values to one growing buffer and frames chunks in it: Begin leaves the size
 * word at 0 and End fills it in. The start offsets of open chunks form a stack, so chunks can nest
 * and End closes the innermost. Data() can be read at any time, so each Begin needs its End first,
 * or its size word stays 0.
 */
#include "tools/lib/ChunkWriter.h"

#include <bit>
#include <stdexcept>

#include "engine/resource/Tavik_ChunkLoading_System.h"

namespace tools {

uint32_t ChunkWriter::TagID(const std::string& tag) {
    if (tag.size() != 4) {
        throw std::invalid_argument("a chunk tag has four characters: '" + tag + "'");
    }
    // The last character lands in the top byte, so U32 stores the tag back to front: "CUTS"
    // becomes 0x53545543, the bytes "STUC". The cast to uint8_t keeps a character above 0x7F from
    // spreading its sign into the other bytes.
    return (static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(tag[0]));
}

ChunkWriter& ChunkWriter::Begin(const std::string& tag, uint32_t version, uint32_t flags,
                                std::initializer_list<uint32_t> extraWords) {
    return Begin(tag, version, flags, std::vector<uint32_t>(extraWords));
}

ChunkWriter& ChunkWriter::Begin(const std::string& tag, uint32_t version, uint32_t flags,
                                const std::vector<uint32_t>& extraWords) {
    const uint32_t id = TagID(tag);
    // Checked before anything is written, so a refused chunk leaves the buffer and the open chunks
    // as they were. Two extra words, for example, make a header of 16 + 4 * 2 = 24 bytes.
    if (const auto* info = Tavik_ChunkLoading_System::FindTag(id)) {
        const size_t headerSize = 16 + 4 * extraWords.size();
        if (headerSize != info->uHeaderSize) {
            throw std::invalid_argument("chunk " + tag + " has a " + std::to_string(info->uHeaderSize) +
                                        "-byte header, not " + std::to_string(headerSize));
        }
    }
    return BeginUnchecked(id, version, flags, extraWords);
}

ChunkWriter& ChunkWriter::BeginUnchecked(uint32_t id, uint32_t version, uint32_t flags,
                                         const std::vector<uint32_t>& extraWords) {
    // An offset and not a pointer, because the buffer may move as it grows.
    openChunks_.push_back(bytes_.size());
    U32(id).U32(0).U32(version).U32(flags);
    for (uint32_t word : extraWords) {
        U32(word);
    }
    return *this;
}

ChunkWriter& ChunkWriter::End() {
    if (openChunks_.empty()) {
        throw std::logic_error("End without an open chunk");
    }
    const size_t start = openChunks_.back();
    openChunks_.pop_back();
    // The size word is the second of the header. A chunk with no extra words and one data word
    // gets 16 + 4 = 20; nested chunks count towards the outer one's size.
    PatchU32(start + 4, static_cast<uint32_t>(bytes_.size() - start));
    return *this;
}

ChunkWriter& ChunkWriter::Terminator() { return U32(0).U32(0).U32(0).U32(0); }

ChunkWriter& ChunkWriter::U8(uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

ChunkWriter& ChunkWriter::U16(uint16_t value) { return U8(static_cast<uint8_t>(value >> 8)).U8(static_cast<uint8_t>(value)); }

ChunkWriter& ChunkWriter::S16(int16_t value) { return U16(static_cast<uint16_t>(value)); }

ChunkWriter& ChunkWriter::U32(uint32_t value) {
    return U8(static_cast<uint8_t>(value >> 24))
        .U8(static_cast<uint8_t>(value >> 16))
        .U8(static_cast<uint8_t>(value >> 8))
        .U8(static_cast<uint8_t>(value));
}

ChunkWriter& ChunkWriter::S32(int32_t value) { return U32(static_cast<uint32_t>(value)); }

// Stores the bit pattern, not a converted number: 1.0f goes out as 0x3F800000.
ChunkWriter& ChunkWriter::Float(float value) { return U32(std::bit_cast<uint32_t>(value)); }

ChunkWriter& ChunkWriter::Char16(char16_t value) { return U16(static_cast<uint16_t>(value)); }

ChunkWriter& ChunkWriter::Bytes(const void* data, size_t count) {
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), begin, begin + count);
    return *this;
}

ChunkWriter& ChunkWriter::Bytes(const std::vector<uint8_t>& data) { return Bytes(data.data(), data.size()); }

ChunkWriter& ChunkWriter::String(const std::string& text) {
    Bytes(text.data(), text.size());
    U8(0);
    // Counts from the text's own length, not the stream position: "hello" and its NUL take 6 bytes
    // and get 2 more, "abc" gets none, and an empty text takes 4 zero bytes.
    return Padding((4 - ((text.size() + 1) % 4)) % 4);
}

ChunkWriter& ChunkWriter::NullString() { return U8(0x00).U8(0xFF).U8(0xFF).U8(0x00); }

ChunkWriter& ChunkWriter::Padding(size_t count, uint8_t value) {
    bytes_.insert(bytes_.end(), count, value);
    return *this;
}

ChunkWriter& ChunkWriter::Align(size_t alignment, uint8_t value) {
    // Zero means no alignment; without this return the remainder below would divide by zero.
    if (alignment == 0) {
        return *this;
    }
    return Padding((alignment - bytes_.size() % alignment) % alignment, value);
}

void ChunkWriter::PatchU32(size_t offset, uint32_t value) {
    // The whole word must already be written; patching never lengthens the buffer.
    if (offset + 4 > bytes_.size()) {
        throw std::out_of_range("PatchU32 beyond the written bytes");
    }
    bytes_[offset] = static_cast<uint8_t>(value >> 24);
    bytes_[offset + 1] = static_cast<uint8_t>(value >> 16);
    bytes_[offset + 2] = static_cast<uint8_t>(value >> 8);
    bytes_[offset + 3] = static_cast<uint8_t>(value);
}

}  // namespace tools
