// The two streaming channels and the registry of streamed-sound files, over the real video kit and the
// resource-file table that fills the registry.
#include "engine/platform/Tavik_Wii_StreamSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "console/video.h"
#include "engine/platform/Tavik_Wii_Bink.h"
#include "engine/platform/Tavik_Wii_Sound.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "tests/engine/render/ResourceChunkFixture.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/VideoFileWriter.h"

namespace {
namespace Tavik_Wii_StreamSound_test_scope {

using tools::ChunkWriter;
using tools::ResourceChunkWriter;
using tools::ResourceFileRecord;

// Checks three parts of streamed sound: turning a sound name into the path of a .bik file, filling
// the registry from resource-file tables, and playing through the two channels. The registry tests
// write a table to a scratch disc, load it as a resource file, then read the static arrays of
// Tavik_Wii_Sound. The channel tests drive the Platform_ calls of Tavik_Sound_System while
// stepping a virtual clock, so timing is counted in passes and not in real time. Both registry and
// channels are static state, so the fixtures reset them around each test.
TEST(StreamNames, EveryNameOpensAsTheKitsFileWithSlashes) {
    struct Case {
        const char* name;
        const char* path;  // null: refused
    };
    // These strings must outlive the table below, which keeps only their c_str() pointers. One
    // sits exactly at the length limit and the other one character past it, so the pair pins the
    // limit from both sides.
    const std::string longest(Tavik_Wii_StreamSound::MAX_NAME_LENGTH, 'a');
    const std::string tooLong(Tavik_Wii_StreamSound::MAX_NAME_LENGTH + 1, 'a');
    const std::string longestPath = longest + ".bik";
    // Only the text after the last dot is replaced: "cut.scene.01.wav" keeps its inner dots, and
    // "dot." with nothing after the dot gains no second one.
    const Case cases[] = {
        {"sounds\\music\\theme_1.wav", "sounds/music/theme_1.bik"},
        {"sounds/ambience/wind", "sounds/ambience/wind.bik"},
        {"speech\\cut.scene.01.wav", "speech/cut.scene.01.bik"},
        {"already.bik", "already.bik"},
        {"dot.", "dot.bik"},
        {longest.c_str(), longestPath.c_str()},
        {tooLong.c_str(), nullptr},
        {nullptr, nullptr},
    };
    for (const Case& row : cases) {
        char path[Tavik_Wii_StreamSound::PATH_SIZE];
        const bool made = Tavik_Wii_StreamSound::MakeStreamPath(row.name, path, sizeof path);
        // Building a std::string from a null pointer is undefined, so the null row gets a label of
        // its own. The cut to 40 characters keeps the length-limit rows readable in a failure
        // message.
        const std::string label = row.name != nullptr ? std::string(row.name).substr(0, 40) : "null";
        ASSERT_EQ(made, row.path != nullptr) << label;
        // The buffer starts uninitialised, so it is read only when the call reported success.
        if (made) {
            EXPECT_STREQ(path, row.path) << label;
        }
    }
}

// ---- The registry and its table ---------------------------------------------------------------------------

class StreamedSoundTable : public ResourceChunkTest {
protected:
    void SetUp() override {
        ResourceChunkTest::SetUp();
        // These counts are static and would carry over from an earlier test, leaving fewer free
        // filename slots and shifting the index a new file gets.
        Tavik_Wii_Sound::s_uNumFilenames = 0;
        Tavik_Wii_Sound::s_uPermanentFilenames = 0;
    }
    // A table of the entries, in a file padded to fileSize bytes so that its regions lie inside it.
    bool LoadTable(const std::vector<tools::StreamedSoundRecord>& entries, const std::string& name = "streamed.tvkBE",
                   size_t fileSize = 8192) {
        ChunkWriter writer;
        ResourceFileRecord table;
        table.kind = ResourceFileRecord::CONSOLE_RESOURCE;
        table.parameter = Tavik_Chunk_ResourceFile::CONSOLE_STREAMED_SOUNDS;
        table.data = ResourceChunkWriter::StreamedSoundsData(entries);
        ResourceChunkWriter::ResourceFile(writer, table);
        writer.Terminator();
        std::vector<uint8_t> bytes =
            tools::ResourceFileWriter::Store(writer.Data(), tools::ResourceFileWriter::Storage::Plain);
        // The padding goes after the terminator and only ever grows the file. With the default
        // 8192 bytes, an entry at offset 8000 of size 192 ends exactly at the file's end and is
        // valid, while one of size 500 would end at 8500.
        if (bytes.size() < fileSize) {
            bytes.resize(fileSize, 0);
        }
        disc_.WriteFile(name, bytes);
        return LoadTavikFile(name.c_str());
    }
    // Returns null both for an id that is not loaded and for one loaded with a status other than
    // streamed. The negative index has to be ruled out first, since it is used to look up the
    // status and the data.
    static const Tavik_Wii_Sound_File_Data* Recorded(Tavik_Sound_ID id) {
        const int32_t index = Tavik_Sound_System::GetLoadedIndex(id);
        if (index < 0 || Tavik_Wii_Sound::GetLoadStatus(index) != Tavik_Wii_Sound::STATUS_STREAMED) {
            return nullptr;
        }
        return &Tavik_Wii_Sound::s_axSoundFileData[index];
    }
};

TEST_F(StreamedSoundTable, ATableOfNoneOneOrManyEntriesRecordsEachInTheFileItLiesIn) {
    struct Case {
        const char* name;
        std::vector<tools::StreamedSoundRecord> entries;
        uint32_t files;
    };
    const Case cases[] = {
        {"no entries", {}, 0},
        {"one entry", {{0x700, 4096, 512}}, 1},
        {"three entries", {{0x710, 1024, 100}, {0x711, 2048, 200}, {0x712, 8000, 192}}, 1},
    };
    for (const Case& row : cases) {
        // Each row starts with an empty filename list, so its file takes slot 0 and the expected
        // count is that row's alone. A table without entries must not use up a slot.
        Tavik_Wii_Sound::s_uNumFilenames = 0;
        LoadTable(row.entries);
        EXPECT_EQ(Tavik_Wii_Sound::s_uNumFilenames, row.files) << row.name;
        for (const tools::StreamedSoundRecord& entry : row.entries) {
            // Each entry: sound id, offset, size.
            const Tavik_Wii_Sound_File_Data* data = Recorded(static_cast<Tavik_Sound_ID>(entry.first));
            ASSERT_NE(data, nullptr) << row.name << " " << entry.first;
            EXPECT_EQ(data->m_uOffset, static_cast<uint32_t>(entry.second)) << row.name;
            EXPECT_EQ(data->m_uSize, static_cast<uint32_t>(entry.third)) << row.name;
            EXPECT_EQ(data->m_iFilenameIndex, 0) << row.name;
        }
    }
    // Slot 0 now holds the file of the last row, since every row loads under the same default
    // name.
    EXPECT_STREQ(Tavik_Wii_Sound::s_axSoundFilenames[0].m_acPath, "streamed.tvkBE");
    EXPECT_EQ(Tavik_Wii_Sound::s_axSoundFilenames[0].m_iEntryNum,
              console::disc::ConvertPathToEntryNum("streamed.tvkBE"));
}

TEST_F(StreamedSoundTable, EntriesThatCannotBePlayedAreSkippedAndNothingIsWrittenAtMinusOne) {
    Tavik_Wii_Sound::s_axSoundFileData[Tavik_Sound_System::MAX_LOADED_SOUNDS - 1] = Tavik_Wii_Sound_File_Data();
    // The load as a whole must succeed although four entries are bad. For the wrapping entry,
    // 0xFFFFFF00 + 0x200 is 0x100 in 32 bits, which looks well inside the 8192 bytes, so a check
    // on the plain 32-bit sum would let it through.
    ASSERT_TRUE(LoadTable({{0x720, 100, 50},
                           {0x720, 300, 60},     // the same id again: it cannot be registered twice
                           {0x721, 8000, 500},   // runs past the file's end
                           {0x722, -256, 0x200},  // 0xFFFFFF00: wraps round 32 bits
                           {0x723, 400, 0},      // empty
                           {0x724, 500, 70}}));
    const Tavik_Wii_Sound_File_Data* first = Recorded(0x720);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_uOffset, 100u) << "the first entry of an id stays as it was";
    EXPECT_EQ(first->m_uSize, 50u);
    // The second check is the stricter one: a skipped entry must not leave its id registered as a
    // loaded sound without data.
    for (Tavik_Sound_ID id : {0x721u, 0x722u, 0x723u}) {
        EXPECT_EQ(Recorded(id), nullptr) << id;
        EXPECT_FALSE(Tavik_Sound_System::SoundIsLoaded(id)) << id;
    }
    EXPECT_NE(Recorded(0x724), nullptr) << "the entries after a skipped one still count";
}

TEST_F(StreamedSoundTable, AFifthFileIsRefusedAndACountBeyondTheChunkRegistersNothing) {
    // Every pass uses a new file name and a new id, 0x730 to 0x734, so the fifth can be turned
    // away only for want of a filename slot, not as a duplicate.
    for (int file = 0; file < 5; ++file) {
        LoadTable({{0x730 + file, 64, 16}}, "streamed" + std::to_string(file) + ".tvkBE");
    }
    EXPECT_EQ(Tavik_Wii_Sound::s_uNumFilenames, Tavik_Wii_Sound::MAX_FILENAMES);
    EXPECT_NE(Recorded(0x733), nullptr);
    EXPECT_EQ(Recorded(0x734), nullptr);
    EXPECT_STREQ(Tavik_Wii_Sound::s_axSoundFilenames[3].m_acPath, "streamed3.tvkBE");

    // Empties the full list, so that the refusal below comes from the count and not from a lack of
    // slots.
    Tavik_Wii_Sound::s_uNumFilenames = 0;
    ChunkWriter writer;
    ResourceFileRecord table;
    table.kind = ResourceFileRecord::CONSOLE_RESOURCE;
    table.parameter = Tavik_Chunk_ResourceFile::CONSOLE_STREAMED_SOUNDS;
    table.data = ResourceChunkWriter::StreamedSoundsData({{0x740, 64, 16}});
    table.data[7] = 200;  // the count claims far more entries than the chunk holds
    ResourceChunkWriter::ResourceFile(writer, table);
    Load(writer, "lying.tvkBE");
    EXPECT_EQ(Tavik_Wii_Sound::s_uNumFilenames, 0u);
    EXPECT_EQ(Recorded(0x740), nullptr);
}

// ---- The channels over the video kit ---------------------------------------------------------------------

class StreamChannels : public testing::Test {
protected:
    void SetUp() override {
        console::disc::SetFolder(scratch_.Path());
        console::video::SetKit(nullptr);
        Tavik_Wii_Bink::Initialise();
        Tavik_Wii_StreamSound::Initialise();
    }
    // Channels are released and pending opens finished before the shutdown, and the disc folder is
    // cleared last, so no open is still running when its folder goes away.
    void TearDown() override {
        Tavik_Wii_StreamSound::Release(0);
        Tavik_Wii_StreamSound::Release(1);
        Tavik_Wii_Bink::WaitUntilOpensDone();
        Tavik_Wii_StreamSound::Shutdown();
        console::disc::SetFolder("");
    }
    // The clock moves before each update, so every pass sees a new time.
    void Frames(uint32_t count) {
        for (uint32_t frame = 0; frame < count; ++frame) {
            console::os::AdvanceVirtualClock();
            Tavik_Wii_StreamSound::Update();
        }
    }
    tools::ScratchDisc scratch_;
};

TEST_F(StreamChannels, AMusicFileNamedWithAnyExtensionPlaysTheKitsFileToItsEnd) {
    scratch_.WriteFile("sounds/music/theme_1.bik", tools::WriteToneStreamFile(440.0f, 0.5f));
    ASSERT_TRUE(Tavik_Sound_System::Platform_CreateStreamingSound(1, "sounds\\music\\theme_1.wav",
                                                                  Tavik_Sound_System::SOUNDGROUP_MUSIC));
    EXPECT_EQ(Tavik_Wii_StreamSound::GetChannel(1)->GetSoundGroup(), Tavik_Sound_System::SOUNDGROUP_MUSIC);
    // A length of -1 means the file is still being opened; play is requested in that state and
    // takes effect once the open is done.
    EXPECT_EQ(Tavik_Sound_System::Platform_GetStreamingSoundLength(1), -1.0f);
    Tavik_Sound_System::Platform_PlayStreamingSound(1, false, false);
    Frames(Tavik_Wii_Bink::OPEN_LATENCY_FRAMES);
    EXPECT_FLOAT_EQ(Tavik_Sound_System::Platform_GetStreamingSoundLength(1), 0.5f);
    EXPECT_FALSE(Tavik_Sound_System::Platform_StreamingSoundIsFinished(1));
    // Fifteen frames at 30 a second from the pass that started it: the last is due 28 passes later.
    Frames(27);
    EXPECT_FALSE(Tavik_Sound_System::Platform_StreamingSoundIsFinished(1));
    EXPECT_GT(Tavik_Sound_System::Platform_GetStreamingSoundPosition(1), 0.4f);
    Frames(1);
    EXPECT_TRUE(Tavik_Sound_System::Platform_StreamingSoundIsFinished(1));
    // The position counts the frame being shown, so the start is one fifteenth of the half second
    // and not zero.
    EXPECT_EQ(Tavik_Sound_System::Platform_GetStreamingSoundPosition(1), 0.5f / 15.0f) << "back at its start";
}

TEST_F(StreamChannels, MissingFilesAndChannelsAboveOneAreRefused) {
    // This file exists, so the refusals of channels 2 and -1 below can come only from the channel
    // number.
    scratch_.WriteFile("sounds/wind.bik", tools::WriteToneStreamFile(300.0f, 0.2f));
    EXPECT_FALSE(Tavik_Sound_System::Platform_CreateStreamingSound(0, "sounds\\rain.wav", Tavik_Sound_System::SOUNDGROUP_SFX));
    EXPECT_FALSE(Tavik_Sound_System::Platform_CreateStreamingSound(2, "sounds\\wind.wav", Tavik_Sound_System::SOUNDGROUP_SFX));
    EXPECT_FALSE(Tavik_Sound_System::Platform_CreateStreamingSound(-1, "sounds\\wind.wav", Tavik_Sound_System::SOUNDGROUP_SFX));
    EXPECT_FALSE(Tavik_Sound_System::Platform_CreateStreamingSound(0, "..\\..\\etc\\passwd", Tavik_Sound_System::SOUNDGROUP_SFX));
    // Channel 0 was refused twice above and must still accept a valid file.
    EXPECT_TRUE(Tavik_Sound_System::Platform_CreateStreamingSound(0, "sounds\\wind.wav", Tavik_Sound_System::SOUNDGROUP_SFX));
    // Operations on channels that do not exist do nothing.
    Tavik_Sound_System::Platform_PlayStreamingSound(5, true, false);
    Tavik_Sound_System::Platform_ReleaseStreamingSound(-3);
    EXPECT_FALSE(Tavik_Sound_System::Platform_StreamingSoundIsFinished(7));
    // A channel that does not exist reports 0, unlike the -1 of a channel still opening its file.
    EXPECT_EQ(Tavik_Sound_System::Platform_GetStreamingSoundLength(7), 0.0f);
    EXPECT_EQ(Tavik_Sound_System::Platform_GetMaxStreamingSounds(), 2);
}

}  // namespace Tavik_Wii_StreamSound_test_scope
}  // namespace
