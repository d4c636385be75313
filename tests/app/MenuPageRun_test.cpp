// A scripted run of the settings pages on the built game: the debug option opens the options page once
// the front end has reached its main menu, the script's pointer opens the audio page, drags the effects
// slider, turns subtitles off and backs out twice, and the options page stores the changed profile. The
// stored file is read back through the game's own profile reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "tests/app/GameRunSupport.h"
#include "tools/lib/DemoDisc.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace MenuPageRun_test_scope {

constexpr int kTimeoutSeconds = 60;

// The user's data folder is pointed into the scratch folder too, so nothing of the user's is touched.
app_test::RunResult RunGame(const std::string& dataHome, const std::vector<std::string>& arguments) {
    return app_test::RunGame(dataHome, arguments, kTimeoutSeconds);
}

// A profiles.bin holding one profile, written field by field as the game stores it.
std::vector<uint8_t> ProfileFile(const KX_PlayerProfile& profile) {
    std::vector<uint8_t> file(KX_ProfileSystem::kFileSize, 0);
    KX_ProfileHeader header;
    for (uint32_t at = 0; at < KX_PlayerProfile::kNameLength; ++at) {
        header.m_wszName[at] = profile.GetName()[at];
    }
    Tavik_DataWriter headerWriter(file.data(), KX_ProfileHeader::kSize);
    EXPECT_TRUE(header.Write(headerWriter));
    EXPECT_TRUE(profile.WriteRecord(file.data() + KX_ProfileSystem::kRecordTableOffset, KX_PlayerProfile::kRecordSize));
    return file;
}

// The pointer's script coordinates: the screen spans -1..1 on both axes.
std::string Point(float screenX, float screenY) {
    return "pointer=" + std::to_string(2.0f * screenX - 1.0f) + "," + std::to_string(2.0f * screenY - 1.0f);
}

TEST(MenuPageRun, TheAudioPageChangesAreStoredInTheProfileFile) {
    tools::ScratchDisc scratch;
    ASSERT_TRUE(tools::WriteDemoDisc(scratch.HostPath("disc")));
    const std::string save = scratch.HostPath("save");
    std::filesystem::create_directories(save);

    KX_PlayerProfile stored(0, false);
    stored.SetName(u"Tester");
    stored.m_fSoundGroup0Volume = 1.0f;
    stored.m_fSoundGroup1Volume = 0.75f;
    stored.m_bSubtitles = true;
    const std::vector<uint8_t> seeded = ProfileFile(stored);
    std::ofstream(save + "/profiles.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(seeded.data()), static_cast<std::streamsize>(seeded.size()));

    // Where the pages put their rows: the options page centres its three rows (audio in the middle, at
    // y 0.6) and its back button lies under them (y 0.84); the audio page's rows start at y 0.311 with
    // a row pitch of 0.0443, its sliders run from x 0.19 to 0.79, and its back button is at y 0.74.
    const std::string audioItem = Point(0.5f, 0.6f);
    const std::string effectsAtStep8 = Point(0.19f + 0.4f * 0.6f, 0.4f - 2.0f * 0.31f / 7.0f);
    const std::string subtitles = Point(0.3f, 0.4f);
    // At start-up the profile page lists the stored profile in its first row (y 0.422, the rows 0.0443
    // apart) above its create row; the player chooses it before the main menu comes.
    const std::string storedProfile = Point(0.25f, 0.422f);
    const std::string audioBack = Point(0.5f, 0.74f);
    const std::string optionsBack = Point(0.5f, 0.84f);
    const std::string script =
        "*1100 -\n"  // start-up to the profile page
        "*5 " +
        storedProfile + "\nA " + storedProfile + "\n*200 -\n" +  // the main menu, then the options page
        "*5 " + audioItem + "\nA " + audioItem + "\n*60 " + audioItem + "\n" + "*5 " + effectsAtStep8 + "\n*10 A " +
        effectsAtStep8 + "\n*5 " + effectsAtStep8 + "\n" + "*5 " + subtitles + "\nA " + subtitles + "\n*10 " +
        subtitles + "\n" + "*5 " + audioBack + "\nA " + audioBack + "\n*60 -\n" + "*5 " + optionsBack + "\nA " +
        optionsBack + "\n*60 -\n";
    const std::string scriptPath = scratch.HostPath("script.txt");
    std::ofstream(scriptPath) << script;

    const app_test::RunResult run =
        RunGame(scratch.HostPath("home"), {"--disc", scratch.HostPath("disc"), "--save-dir", save, "--menu-page", "12",
                                           "--input", scriptPath, "--frames", "1900", "--headless-null"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Opening menu page 12"), std::string::npos) << run.output;

    std::ifstream file(save + "/profiles.bin", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), KX_ProfileSystem::kFileSize);
    ASSERT_NE(bytes, seeded) << "the profile was stored again\n" << run.output;
    KX_ProfileHeader header;
    Tavik_DataReader headerReader(bytes.data(), KX_ProfileHeader::kSize);
    ASSERT_TRUE(header.Read(headerReader));
    EXPECT_EQ(std::u16string(header.m_wszName), u"Tester");
    KX_PlayerProfile readBack;
    ASSERT_EQ(readBack.ReadRecord(bytes.data() + KX_ProfileSystem::kRecordTableOffset, KX_PlayerProfile::kRecordSize),
              KX_PlayerProfile::READ_OK);
    EXPECT_FLOAT_EQ(readBack.m_fSoundGroup0Volume, 0.4f) << "the effects slider was dragged to step 8";
    EXPECT_FALSE(readBack.m_bSubtitles);
    EXPECT_FLOAT_EQ(readBack.m_fSoundGroup1Volume, 0.75f) << "the music volume was left alone";
    EXPECT_EQ(std::u16string(readBack.GetName()), u"Tester");
}

}  // namespace MenuPageRun_test_scope
}  // namespace
