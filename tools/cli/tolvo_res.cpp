// tolvo_res: stores resource files in the engine's storages and lists their chunks.
//
//   tolvo_res pack --storage zlib IN OUT   a plain resource file stored plain, zlib- or Huffman-coded
//   tolvo_res unpack IN OUT                any resource file back to its plain form (read by the engine)
//   tolvo_res dump IN                      the file's storage and chunks, read by the engine's own reader
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_File_Stream.h"
#include "tools/lib/ResourceFileWriter.h"

namespace {

namespace fs = std::filesystem;
using tools::ResourceFileWriter;

// Runs one of three subcommands and returns its result as the exit code. Packing works on host
// bytes alone, while unpacking and dumping open the input through EngineFile, which sets up the
// engine's global file access for as long as the object lives. Both must have the file header
// processed before reading on, since that step settles how the stream is decoded. This empty sink
// is installed first in main, so engine reports do not mix with the tool's own messages.
void QuietReport(const char* /*text*/) {}

// Opens a host file through the engine: its folder becomes the disc.
class EngineFile {
public:
    // The path is made absolute first because a bare file name has no parent folder to serve as
    // the disc. The disc folder and file access are global state, so only one EngineFile may live
    // at a time. A failed open leaves a negative handle, which callers must check.
    explicit EngineFile(const std::string& path) {
        const fs::path hostPath = fs::absolute(path);
        console::disc::SetFolder(hostPath.parent_path().string());
        Tavik_FileAccess::Initialise();
        handle_ = Tavik_FileAccess::Open(hostPath.filename().string().c_str());
    }
    // The handle is closed while file access is still running, and shutdown follows even when the
    // open failed.
    ~EngineFile() {
        if (handle_ >= 0) {
            Tavik_FileAccess::Close(handle_);
        }
        Tavik_FileAccess::Shutdown();
    }
    int32_t Handle() const { return handle_; }

private:
    int32_t handle_ = -1;
};

// Any kind other than the two coded ones is reported as plain.
const char* KindName(uint32_t kind) {
    switch (kind) {
        case Tavik_DecoderWrapper::KIND_ZLIB:
            return "zlib";
        case Tavik_DecoderWrapper::KIND_HUFFMAN:
            return "huffman";
        default:
            return "plain";
    }
}

// A tag with a byte outside printable ASCII is shown as its hexadecimal ID instead. Bytes from
// 0x80 up are caught whether char is signed (negative, so below 0x20) or unsigned (above 0x7E).
std::string TagText(const Tavik_Chunk_Header& header) {
    char tag[5];
    header.GetTag(tag);
    for (int i = 0; i < 4; ++i) {
        if (tag[i] < 0x20 || tag[i] > 0x7E) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", header.GetID());
            return hex;
        }
    }
    return std::string("'") + tag + "'";
}

// The storage name is checked before the input is read. A wrong name returns 2, like a usage
// error, and an unsuitable input returns 1.
int Pack(const std::string& storageName, const std::string& input, const std::string& output) {
    const auto storage = ResourceFileWriter::ParseStorage(storageName);
    if (!storage) {
        std::cerr << "unknown storage '" << storageName << "' (plain, zlib or huffman)\n";
        return 2;
    }
    const auto chunks = ResourceFileWriter::ChunksOfPlainFile(ResourceFileWriter::ReadHostFile(input));
    if (!chunks) {
        std::cerr << input << " is not a plain resource file\n";
        return 1;
    }
    ResourceFileWriter::WriteHostFile(output, ResourceFileWriter::Store(*chunks, *storage));
    return 0;
}

int Unpack(const std::string& input, const std::string& output) {
    EngineFile file(input);
    if (file.Handle() < 0 || !Tavik_FileAccess::ProcessTavikFileHeader(file.Handle())) {
        std::cerr << input << " is not a resource file the engine accepts\n";
        return 1;
    }
    // Read the whole stream, then keep it up to the terminator: the chunk sizes say where that is.
    std::vector<uint8_t> stream;
    for (;;) {
        uint8_t piece[4096];
        const uint32_t before = Tavik_FileAccess::GetFilePosition(file.Handle());
        const bool ok = Tavik_FileAccess::ReadData(file.Handle(), piece, sizeof piece);
        // The advance of the file position, not the return value, tells how many bytes of the
        // piece count, so a short last read still adds what it delivered before the loop ends.
        const uint32_t delivered = Tavik_FileAccess::GetFilePosition(file.Handle()) - before;
        stream.insert(stream.end(), piece, piece + delivered);
        if (!ok) {
            break;
        }
    }
    size_t offset = 0;
    for (;;) {
        if (offset + 4 > stream.size()) {
            std::cerr << input << " ends without a terminator\n";
            return 1;
        }
        const uint32_t id = Tavik_BigEndian::ReadU32(stream.data() + offset);
        if (id == 0) {
            // Up to 16 bytes are kept from the terminator's start, cut to what the stream holds:
            // with a terminator at 992 in a 1000-byte stream, the result ends at 1000, not 1008.
            offset = std::min(stream.size(), offset + 16);
            break;
        }
        if (offset + 8 > stream.size()) {
            std::cerr << input << " ends inside a chunk header\n";
            return 1;
        }
        const uint32_t size = Tavik_BigEndian::ReadU32(stream.data() + offset + 4);
        // The lower bound also guarantees progress, as a size of 0 would keep the loop on the same
        // chunk. Comparing with the remaining bytes avoids adding an unchecked size to the offset,
        // and the subtraction cannot wrap because offset + 8 was checked above.
        if (size < 16 || size > stream.size() - offset) {
            std::cerr << input << ": a chunk at " << offset + 8 << " has a bad size " << size << "\n";
            return 1;
        }
        offset += size;
    }
    // Whatever the decoder delivered behind the terminator is dropped here.
    stream.resize(offset);
    ResourceFileWriter::WriteHostFile(output, ResourceFileWriter::Store(stream, ResourceFileWriter::Storage::Plain));
    return 0;
}

int Dump(const std::string& input) {
    EngineFile file(input);
    if (file.Handle() < 0) {
        std::cerr << "cannot open " << input << "\n";
        return 1;
    }
    if (!Tavik_FileAccess::ProcessTavikFileHeader(file.Handle())) {
        std::cerr << input << ": magic or storage header refused\n";
        return 1;
    }
    std::cout << "file " << input << "\n";
    std::cout << "storage " << KindName(Tavik_FileAccess::GetDecoderKind(file.Handle())) << "\n";
    Tavik_Chunk_File_Stream stream(file.Handle());
    Tavik_Chunk_Header header;
    for (;;) {
        // Taken before the ID is read, so the printed position is the chunk's start.
        const uint32_t position = stream.GetPosition();
        if (!stream.ReadChunk_GetNextID(header)) {
            break;
        }
        // The header length depends on the chunk type, so the ID has to be read before the rest of
        // the header.
        const uint32_t headerSize = Tavik_ChunkLoading_System::GetHeaderSize(header.GetID());
        if (!stream.ReadChunk_GetNextHeader(header, headerSize)) {
            break;
        }
        std::printf("%10u %-12s size %8u version %3u flags 0x%08X", position, TagText(header).c_str(),
                    header.GetSize(), header.GetVersion(), header.GetFlags());
        for (uint32_t i = 0; i < header.GetExtraWordCount(); ++i) {
            std::printf(" %u", header.GetExtraWord(i));
        }
        std::printf("\n");
        if (!stream.ReadChunk_End()) {
            break;
        }
    }
    std::fflush(stdout);
    // The loop ends the same way for a terminator and for a failed read; only the stream's state
    // tells them apart. The position is then just past the terminator's four-byte ID, hence the 4
    // taken off.
    if (stream.GetState() == Tavik_Chunk_Stream::STATE_TERMINATOR_READ) {
        std::cout << "terminator at " << stream.GetPosition() - 4 << "\n";
        return 0;
    }
    std::cout << "broken off at " << stream.GetPosition() << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    console::os::SetReportSink(QuietReport);
    CLI::App app{"Stores resource files in the engine's storages and lists their chunks."};
    // Exactly one subcommand is accepted, which is why all three can share the input and output
    // variables.
    app.require_subcommand(1);

    // Must be set before the option is added, because capture_default_str copies the current value
    // into the help text.
    std::string storage = "zlib";
    std::string input;
    std::string output;

    CLI::App* pack = app.add_subcommand("pack", "Store a plain resource file plain, zlib- or Huffman-coded");
    pack->add_option("--storage", storage, "plain, zlib or huffman")->capture_default_str();
    pack->add_option("input", input, "Plain resource file")->required();
    pack->add_option("output", output, "File to write")->required();

    CLI::App* unpack = app.add_subcommand("unpack", "Write a resource file's plain form, read through the engine");
    unpack->add_option("input", input, "Resource file of any storage")->required();
    unpack->add_option("output", output, "File to write")->required();

    CLI::App* dump = app.add_subcommand("dump", "List a resource file's chunks through the engine's reader");
    dump->add_option("input", input, "Resource file of any storage")->required();

    CLI11_PARSE(app, argc, argv);
    try {
        if (pack->parsed()) {
            return Pack(storage, input, output);
        }
        if (unpack->parsed()) {
            return Unpack(input, output);
        }
        if (dump->parsed()) {
            return Dump(input);
        }
    } catch (const std::exception& error) {
        std::cerr << "tolvo_res: " << error.what() << "\n";
        return 1;
    }
    return 2;
}
