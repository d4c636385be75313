#include <gtest/gtest.h>

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "tools/lib/ChunkWriter.h"

namespace {
namespace Tavik_Sound_System_Readers_test_scope {

// A tag whose reader is missing is skipped silently by the loader, so the level would load without its
// emitters, background sounds or music.
TEST(SoundSystemReaders, StartingTheSoundSystemRegistersTheLevelsSoundReaders) {
    const char* const tags[] = {"PHON", "SBSN", "MMUS"};
    for (const char* tag : tags) {
        Tavik_ChunkLoading_System::SetChunkReader(tools::ChunkWriter::TagID(tag), nullptr);
    }
    Tavik_Sound_System::Initialise();
    for (const char* tag : tags) {
        EXPECT_NE(Tavik_ChunkLoading_System::GetChunkReader(tools::ChunkWriter::TagID(tag)), nullptr) << tag;
    }
    Tavik_Sound_System::Shutdown();
}

}  // namespace Tavik_Sound_System_Readers_test_scope
}  // namespace
