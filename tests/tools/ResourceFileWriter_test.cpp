// Writing a plain resource file onto the scratch disc: the file as stored, with its folders made, and
// every failure to write it answered with false rather than an exception.
#include "tools/lib/ResourceFileWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/ScratchDisc.h"

namespace {
namespace ResourceFileWriter_test_scope {

using tools::ResourceFileWriter;

const std::vector<uint8_t> kChunks = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0xAB, 0xCD};

TEST(WritePlainDiscFile, MakesTheFoldersAndStoresTheChunksBehindThePlainMagic) {
    const tools::ScratchDisc disc;
    ASSERT_TRUE(ResourceFileWriter::WritePlainDiscFile(disc.Path(), "graphics/frontend/frames.tvkBE", kChunks));
    const std::vector<uint8_t> file = ResourceFileWriter::ReadHostFile(disc.HostPath("graphics/frontend/frames.tvkBE"));
    EXPECT_EQ(file, ResourceFileWriter::Store(kChunks, ResourceFileWriter::Storage::Plain));
    EXPECT_EQ(ResourceFileWriter::ChunksOfPlainFile(file), kChunks);
}

TEST(WritePlainDiscFile, AFileThatCannotBeWrittenWholeIsFalse) {
    const tools::ScratchDisc disc;
    struct Case {
        const char* name;
        std::string discFolder;
        std::string file;
    };
    // A file where a folder must go.
    disc.WriteFile("graphics", std::string("not a folder"));
    // A folder where the file must go.
    std::filesystem::create_directories(disc.HostPath("sound/music.tvkBE"));
    std::vector<Case> cases = {
        {"a file in the folder's place", disc.Path(), "graphics/buttons.tvkBE"},
        {"a folder in the file's place", disc.Path(), "sound/music.tvkBE"},
    };
    // A full disk: opening succeeds and every byte fits the stream's buffer, so only the last flush fails.
    if (std::filesystem::is_character_file("/dev/full")) {
        cases.push_back({"a full disk", "/dev", "full"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool written = true;
        EXPECT_NO_THROW(written = ResourceFileWriter::WritePlainDiscFile(c.discFolder, c.file, kChunks));
        EXPECT_FALSE(written);
    }
}

}  // namespace ResourceFileWriter_test_scope
}  // namespace
