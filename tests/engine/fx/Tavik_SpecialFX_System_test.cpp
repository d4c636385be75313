#include "engine/fx/Tavik_SpecialFX_System.h"

#include <gtest/gtest.h>

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "tools/lib/ChunkWriter.h"

namespace {

// A tag whose reader is missing is skipped silently by the loader, so the level would load without its
// sky, weather, water or fog.
TEST(SpecialFXSystem, StartingItRegistersTheReadersOfTheLevelsSkyWeatherWaterAndFog) {
    const char* const tags[] = {"SKYB", "WTHR", "WTPK", "WTCN", "FOG "};
    for (const char* tag : tags) {
        Tavik_ChunkLoading_System::SetChunkReader(tools::ChunkWriter::TagID(tag), nullptr);
    }
    Tavik_SpecialFX_System::Initialise();
    for (const char* tag : tags) {
        EXPECT_NE(Tavik_ChunkLoading_System::GetChunkReader(tools::ChunkWriter::TagID(tag)), nullptr) << tag;
    }
    Tavik_SpecialFX_System::Shutdown();
}

}  // namespace
