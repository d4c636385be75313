// Reading a resource file of a few megabytes to its end through each storage: plain (the 32 KB disc
// buffer only), zlib and the engine's Huffman decoder, in reads of a typical chunk reader's sizes.
//
// Each storage with a library counterpart has a reference beside it (the `_Ref` suffix, see
// bench/README.md): plain storage against a plain buffered reader over fread in 32 KB pieces,
// zlib storage against zlib's inflate fed and emptied in 32 KB pieces, straight from the same file.
#include "engine/core/Tavik_FileAccess.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {

using tools::ResourceFileWriter;

constexpr size_t kDataSize = 4u << 20;
constexpr size_t kPieceSize = 32u << 10;  // the disc buffer's size, and the references' piece size
constexpr size_t kZlibHeaderEnd = 8 + 12;  // magic and the zlib storage's header

void QuietReport(const char* /*text*/) {}

// Text-like data with a skewed byte distribution, stored once in every storage.
const tools::ScratchDisc& Disc() {
    static const std::unique_ptr<tools::ScratchDisc> disc = [] {
        auto made = std::make_unique<tools::ScratchDisc>();
        std::mt19937 random(42);
        std::vector<uint8_t> data(kDataSize);
        const char alphabet[] = "eeeeeeettttaaaoooiinnsshhrrdlcumwfgypbvkjxqz      ,.0123456789";
        for (uint8_t& byte : data) {
            byte = static_cast<uint8_t>(alphabet[random() % (sizeof alphabet - 1)]);
        }
        tools::ChunkWriter writer;
        writer.Begin("DATA", 0, 0).Bytes(data).End().Terminator();
        for (auto storage : {ResourceFileWriter::Storage::Plain, ResourceFileWriter::Storage::Zlib,
                             ResourceFileWriter::Storage::Huffman}) {
            made->WriteFile(std::string(ResourceFileWriter::StorageName(storage)) + ".tvkBE",
                            ResourceFileWriter::Store(writer.Data(), storage));
        }
        return made;
    }();
    return *disc;
}

// The data after the open file's magic, in reads of kReadSize, a size fixed where ReadData is called: the
// inline part of ReadData then copies a plain file's buffered bytes with a move of that size, as the
// peer's inline read below does. This pair measures that best case of the read itself; a chunk reader
// passes its count at run time through the chunk stream's virtual read, which is not measured here.
// False when a read fails.
template <uint32_t kReadSize>
bool ReadDataToEnd(int32_t handle, uint8_t* buffer) {
    size_t total = 0;
    while (total + kReadSize <= kDataSize && Tavik_FileAccess::ReadData(handle, buffer, kReadSize)) {
        total += kReadSize;
    }
    return total + kReadSize > kDataSize;
}

void ReadWholeFile(benchmark::State& state, const char* name) {
    const uint32_t readSize = static_cast<uint32_t>(state.range(0));
    const auto readToEnd = readSize == 4 ? &ReadDataToEnd<4> : readSize == 4096 ? &ReadDataToEnd<4096> : nullptr;
    if (readToEnd == nullptr) {
        state.SkipWithError("no read loop for this read size");
        return;
    }
    console::os::SetReportSink(QuietReport);
    console::disc::SetFolder(Disc().Path());
    Tavik_FileAccess::Initialise();
    std::vector<uint8_t> buffer(readSize);
    for (auto _ : state) {
        const int32_t handle = Tavik_FileAccess::Open(name);
        if (handle < 0 || !Tavik_FileAccess::ProcessTavikFileHeader(handle)) {
            state.SkipWithError("the file did not open");
            break;
        }
        if (!readToEnd(handle, buffer.data())) {
            state.SkipWithError("a read failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        Tavik_FileAccess::Close(handle);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataSize));
    Tavik_FileAccess::Shutdown();
    console::disc::SetFolder("");
    console::os::SetReportSink(nullptr);
}

void BM_FileAccess_Plain(benchmark::State& state) { ReadWholeFile(state, "plain.tvkBE"); }

// The bytes of the last full read of the file through the engine, after its magic as the path reads it.
std::vector<uint8_t> LastReadThroughEngine(const char* name, uint32_t readSize) {
    console::os::SetReportSink(QuietReport);
    console::disc::SetFolder(Disc().Path());
    Tavik_FileAccess::Initialise();
    std::vector<uint8_t> buffer(readSize);
    const int32_t handle = Tavik_FileAccess::Open(name);
    if (handle >= 0 && Tavik_FileAccess::ProcessTavikFileHeader(handle)) {
        size_t total = 0;
        while (total + readSize <= kDataSize && Tavik_FileAccess::ReadData(handle, buffer.data(), readSize)) {
            total += readSize;
        }
        Tavik_FileAccess::Close(handle);
    } else {
        buffer.clear();
    }
    Tavik_FileAccess::Shutdown();
    console::disc::SetFolder("");
    console::os::SetReportSink(nullptr);
    return buffer;
}
void BM_FileAccess_Zlib(benchmark::State& state) { ReadWholeFile(state, "zlib.tvkBE"); }
void BM_FileAccess_Huffman(benchmark::State& state) { ReadWholeFile(state, "huffman.tvkBE"); }

// A plain buffered reader, as a loader without the engine would read a file field by field: a 32 KB
// buffer filled by fread, each read checked against what the buffer holds, copied out and the place
// moved on; true only when every byte arrived. Its fast path is inline, so a field of a size known where
// it is read is copied with a move of that size; a read that passes the buffer's end goes out of line,
// where the buffer is refilled.
class PlainBufferedReader {
public:
    explicit PlainBufferedReader(std::FILE* file) : m_pFile(file), m_aucPiece(kPieceSize) {}

    bool Read(void* destination, size_t count) {
        if (count <= m_uEnd - m_uNext) [[likely]] {
            std::memcpy(destination, m_aucPiece.data() + m_uNext, count);
            m_uNext += count;
            return true;
        }
        return ReadAcrossRefills(static_cast<uint8_t*>(destination), count);
    }

private:
    [[gnu::noinline]] bool ReadAcrossRefills(uint8_t* out, size_t count) {
        while (count > 0) {
            if (m_uNext == m_uEnd) {
                m_uNext = 0;
                m_uEnd = std::fread(m_aucPiece.data(), 1, kPieceSize, m_pFile);
                if (m_uEnd == 0) {
                    return false;
                }
            }
            const size_t take = count < m_uEnd - m_uNext ? count : m_uEnd - m_uNext;
            std::memcpy(out, m_aucPiece.data() + m_uNext, take);
            m_uNext += take;
            out += take;
            count -= take;
        }
        return true;
    }

    std::FILE* m_pFile;
    std::vector<uint8_t> m_aucPiece;
    size_t m_uNext = 0;
    size_t m_uEnd = 0;
};

// The file read through the plain buffered reader as the path reads it: its 8-byte magic, then the data
// in reads of kReadSize, a size fixed at the call (as the path's, and unlike a chunk reader's, whose
// count comes at run time). The bytes of the last full read are left in buffer. False when the file does
// not open or a read fails.
template <size_t kReadSize>
bool ReadPlainFile(const std::string& path, std::vector<uint8_t>& buffer) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    PlainBufferedReader reader(file);
    uint8_t magic[8];
    bool ok = reader.Read(magic, sizeof(magic));
    size_t total = 0;
    while (ok && total + kReadSize <= kDataSize) {
        ok = reader.Read(buffer.data(), kReadSize);
        total += kReadSize;
    }
    std::fclose(file);
    return ok;
}

// The same file read through the plain buffered reader as the path reads it. The bytes of the last
// full read are checked against the path's.
void BM_FileAccess_Plain_Ref(benchmark::State& state) {
    const size_t readSize = static_cast<size_t>(state.range(0));
    const auto read = readSize == 4 ? &ReadPlainFile<4> : readSize == 4096 ? &ReadPlainFile<4096> : nullptr;
    if (read == nullptr) {
        state.SkipWithError("no plain reader for this read size");
        return;
    }
    const std::string path = Disc().HostPath("plain.tvkBE");
    std::vector<uint8_t> buffer(readSize);
    for (auto _ : state) {
        if (!read(path, buffer)) {
            state.SkipWithError("the file did not open or a read failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataSize));
    if (buffer != LastReadThroughEngine("plain.tvkBE", static_cast<uint32_t>(readSize))) {
        state.SkipWithError("the reader's last read is not the path's");
    }
}

// zlib's own speed on the same file: input read in 32 KB pieces, inflated into a 32 KB output.
void BM_FileAccess_Zlib_Ref(benchmark::State& state) {
    const std::string path = Disc().HostPath("zlib.tvkBE");
    std::vector<uint8_t> input(kPieceSize);
    std::vector<uint8_t> output(kPieceSize);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr || std::fread(input.data(), 1, kZlibHeaderEnd, file) != kZlibHeaderEnd) {
            state.SkipWithError("the file did not open");
            break;
        }
        z_stream stream{};
        inflateInit2(&stream, 13);
        size_t inflated = 0;
        int result = Z_OK;
        while (result == Z_OK) {
            if (stream.avail_in == 0) {
                stream.next_in = input.data();
                stream.avail_in = static_cast<uInt>(std::fread(input.data(), 1, kPieceSize, file));
                if (stream.avail_in == 0) {
                    break;
                }
            }
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(kPieceSize);
            result = inflate(&stream, Z_NO_FLUSH);
            inflated += kPieceSize - stream.avail_out;
        }
        inflateEnd(&stream);
        std::fclose(file);
        if (result != Z_STREAM_END || inflated < kDataSize) {
            state.SkipWithError("the stream did not inflate");
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataSize));
}

BENCHMARK(BM_FileAccess_Plain)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAccess_Plain_Ref)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAccess_Zlib)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAccess_Zlib_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAccess_Huffman)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
