// Stores a chunk stream as a resource file in one of the engine's three storages:
//   plain    "Tavik   " followed by the chunks;
//   zlib     "TavikZlb", a 12-byte header (the inflated length, the zlib stream's length, 0) and a
//            zlib-format stream with an 8 KB window;
//   Huffman  "TavikCmp", the 308-byte Huffman header and the coded stream.
// Both compressed kinds code an inner 8-byte magic ahead of the chunks, which the reader drops.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

class ResourceFileWriter {
public:
    enum class Storage { Plain, Zlib, Huffman };

    static constexpr size_t kMagicSize = 8;

    // The whole file for a chunk stream (the bytes that follow the magic of a plain file).
    static std::vector<uint8_t> Store(const std::vector<uint8_t>& chunks, Storage storage);

    // The chunk stream of a plain resource file (its bytes after the magic), or nothing when the bytes
    // do not begin with the plain magic (case ignored).
    static std::optional<std::vector<uint8_t>> ChunksOfPlainFile(const std::vector<uint8_t>& file);

    // "plain", "zlib" or "huffman" (nothing for any other name), and back.
    static std::optional<Storage> ParseStorage(const std::string& name);
    static const char* StorageName(Storage storage);

    // Reads or writes a whole host file; std::runtime_error on failure.
    static std::vector<uint8_t> ReadHostFile(const std::string& path);
    static void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);

    // Stores a chunk stream plain as the disc file `name` (folders with '/') below discFolder, making
    // the folders it needs: false, never an exception, when a folder cannot be made or the file cannot
    // be written whole.
    static bool WritePlainDiscFile(const std::string& discFolder, const std::string& name,
                                   const std::vector<uint8_t>& chunks);
};

}  // namespace tools
