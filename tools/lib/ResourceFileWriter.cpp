/*
 * Wraps a chunk stream in a file image by one of three storages, takes the chunks back out of a
 * plain image, and moves whole files to and from the host. Store builds its image in memory; the
 * compressed kinds first put the plain magic ahead of the chunks and then code both together. Disc
 * output goes through one helper that reports a bool, which WriteHostFile turns into an exception
 * and WritePlainDiscFile passes on.
 */
#include "tools/lib/ResourceFileWriter.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/lib/HuffmanEncoder.h"

namespace tools {
namespace {

// Each array also holds a terminating zero, so the magics are copied by kMagicSize: 8 bytes, not
// the 9 that sizeof would give.
constexpr char kPlainMagic[] = "Tavik   ";
constexpr char kZlibMagic[] = "TavikZlb";
constexpr char kHuffmanMagic[] = "TavikCmp";
// 2 to the 13th is the 8192-byte window; a positive value also makes zlib put its own header and
// checksum around the data.
constexpr int kWindowBits = 13;

// The whole file written and closed: false when it cannot be opened, or a write or the final flush
// fails (a full disk shows only there).
bool WriteWholeHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

// High byte first: 108 is written as 00 00 00 6C.
void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib could not start");
    }
    // deflateBound gives the largest size the output can have, so a single deflate call with
    // Z_FINISH has room to end the stream and no loop is needed.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // out still has its full bound size here, so taking off the unused room leaves the bytes
    // produced; the resize has to come after this.
    const size_t produced = out.size() - stream.avail_out;
    // Frees zlib's state before the result is checked, so the throw below does not leak it.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("zlib could not compress the data");
    }
    out.resize(produced);
    return out;
}

}  // namespace

std::vector<uint8_t> ResourceFileWriter::Store(const std::vector<uint8_t>& chunks, Storage storage) {
    if (storage == Storage::Plain) {
        std::vector<uint8_t> file(kPlainMagic, kPlainMagic + kMagicSize);
        file.insert(file.end(), chunks.begin(), chunks.end());
        return file;
    }
    // The decompressed stream opens with a magic of its own that the reader drops.
    std::vector<uint8_t> inner(kPlainMagic, kPlainMagic + kMagicSize);
    inner.insert(inner.end(), chunks.begin(), chunks.end());
    if (storage == Storage::Zlib) {
        const std::vector<uint8_t> compressed = Deflate(inner);
        std::vector<uint8_t> file(kZlibMagic, kZlibMagic + kMagicSize);
        // The length counts the inner magic too: 100 bytes of chunks give 108 here.
        AppendU32(file, static_cast<uint32_t>(inner.size()));
        AppendU32(file, static_cast<uint32_t>(compressed.size()));
        AppendU32(file, 0);
        file.insert(file.end(), compressed.begin(), compressed.end());
        return file;
    }
    // The encoder's output follows the magic directly; unlike the zlib branch, no length fields
    // are added here.
    const std::vector<uint8_t> coded = HuffmanEncoder::Encode(inner, static_cast<uint32_t>(inner.size()));
    std::vector<uint8_t> file(kHuffmanMagic, kHuffmanMagic + kMagicSize);
    file.insert(file.end(), coded.begin(), coded.end());
    return file;
}

std::optional<std::vector<uint8_t>> ResourceFileWriter::ChunksOfPlainFile(const std::vector<uint8_t>& file) {
    if (file.size() < kMagicSize) {
        return std::nullopt;
    }
    // Both sides are lowered before comparing, so "TAVIK   " matches too, but the three trailing
    // spaces must be there.
    for (size_t i = 0; i < kMagicSize; ++i) {
        char c = static_cast<char>(file[i]);
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        char expected = kPlainMagic[i];
        if (expected >= 'A' && expected <= 'Z') {
            expected = static_cast<char>(expected - 'A' + 'a');
        }
        if (c != expected) {
            return std::nullopt;
        }
    }
    // A file of just the magic gives an empty vector, which counts as success and differs from
    // nothing.
    return std::vector<uint8_t>(file.begin() + kMagicSize, file.end());
}

std::optional<ResourceFileWriter::Storage> ResourceFileWriter::ParseStorage(const std::string& name) {
    if (name == "plain") {
        return Storage::Plain;
    }
    if (name == "zlib") {
        return Storage::Zlib;
    }
    if (name == "huffman") {
        return Storage::Huffman;
    }
    return std::nullopt;
}

const char* ResourceFileWriter::StorageName(Storage storage) {
    switch (storage) {
        case Storage::Plain:
            return "plain";
        case Storage::Zlib:
            return "zlib";
        case Storage::Huffman:
            return "huffman";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

std::vector<uint8_t> ResourceFileWriter::ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    // Stream buffer iterators take the raw bytes, where istream_iterator would skip whitespace.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ResourceFileWriter::WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (!WriteWholeHostFile(path, bytes)) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool ResourceFileWriter::WritePlainDiscFile(const std::string& discFolder, const std::string& name,
                                            const std::vector<uint8_t>& chunks) {
    const std::filesystem::path path = std::filesystem::path(discFolder) / name;
    std::error_code error;
    // The error_code form reports a failure instead of throwing; folders that already exist leave
    // error clear.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return false;
    }
    return WriteWholeHostFile(path.string(), Store(chunks, Storage::Plain));
}

}  // namespace tools
