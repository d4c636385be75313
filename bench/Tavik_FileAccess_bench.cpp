// Reading a resource file of a few megabytes to its end through each storage: plain (the 32 KB disc
// buffer only), zlib and the engine's Huffman decoder, in reads of a typical chunk reader's sizes.
#include "engine/core/Tavik_FileAccess.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {

using tools::ResourceFileWriter;

constexpr size_t kDataSize = 4u << 20;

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

void ReadWholeFile(benchmark::State& state, const char* name) {
    console::os::SetReportSink(QuietReport);
    console::disc::SetFolder(Disc().Path());
    Tavik_FileAccess::Initialise();
    const uint32_t readSize = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> buffer(readSize);
    for (auto _ : state) {
        const int32_t handle = Tavik_FileAccess::Open(name);
        if (handle < 0 || !Tavik_FileAccess::ProcessTavikFileHeader(handle)) {
            state.SkipWithError("the file did not open");
            break;
        }
        size_t total = 0;
        while (total + readSize <= kDataSize && Tavik_FileAccess::ReadData(handle, buffer.data(), readSize)) {
            total += readSize;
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
void BM_FileAccess_Zlib(benchmark::State& state) { ReadWholeFile(state, "zlib.tvkBE"); }
void BM_FileAccess_Huffman(benchmark::State& state) { ReadWholeFile(state, "huffman.tvkBE"); }

BENCHMARK(BM_FileAccess_Plain)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAccess_Zlib)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAccess_Huffman)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
