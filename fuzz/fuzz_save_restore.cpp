// The level quick save restored from a block (the game's checkpoint restore): the input is the whole
// block, magic included, walked with the engine's and the game's chunk readers.
#include <cstdint>
#include <vector>

#include "engine/entity/Tavik_LoadAndSave.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/ChunkWriter.h"

fuzz::Seeds fuzz::MakeSeeds() {
    Seeds seeds;
    {
        Tavik_StaticSaveBlock block(1024);
        if (Tavik_LoadAndSave::SaveToBuffer(block)) {
            seeds.emplace_back(block.GetData(), block.GetData() + block.GetBytesUsed());
        }
    }
    tools::ChunkWriter chunks;
    chunks.Bytes("Tavik   ", 8);
    chunks.Begin("SMGM", 1, 0).U32(0).End();
    chunks.Begin("ENTI", 0, 0, {1234, 0x8001}).U32(7).U32(8).End();
    chunks.Begin("MMUG", 0, 0).End();
    chunks.Terminator();
    seeds.push_back(chunks.Data());
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 18) {
        return 0;
    }
    // A block of exactly the input's size, so that any read past it is caught.
    Tavik_StaticSaveBlock block(static_cast<int32_t>(size));
    block.Clear(false);
    if (!block.AddData(data, static_cast<int32_t>(size))) {
        return 0;
    }
    Tavik_LoadAndSave::LoadFromBuffer(block, true);
    return 0;
}
