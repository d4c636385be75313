// The program as a user meets it: command lines run against the built executable, each of which must
// end within seconds with its message and status, never hang or end quietly with success.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/GameRunSupport.h"
#include "tools/lib/DemoDisc.h"
#include "tools/lib/DemoMusicWriter.h"
#include "tools/lib/FrontEndSoundWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace CommandLine_test_scope {

// Every run is cut off after this long: a run that needs it has hung. A played run goes through the
// front end's start-up pages first, which under the sanitizers on a small machine takes most of a minute.
constexpr int kTimeoutSeconds = 120;
constexpr int kTimedOut = 124;

using app_test::RunResult;

// The game stores profiles in its save folder, which defaults to the user's data folder: the runs here
// keep theirs in a folder of their own.
const std::string& DataHome() {
    struct Folder {
        Folder() {
            char pattern[] = "/tmp/tolvo_cmdline_XXXXXX";
            if (mkdtemp(pattern) != nullptr) {
                path = pattern;
            }
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}

RunResult RunGame(const std::vector<std::string>& arguments) {
    return app_test::RunGame(DataHome(), arguments, kTimeoutSeconds);
}

// A scratch folder shared by the table: the demo disc, a level file beside it (outside the disc), and
// the wrong things to name.
class Scratch {
public:
    Scratch() {
        tools::WriteDemoDisc(root_.HostPath("disc"));
        std::filesystem::copy_file(root_.HostPath("disc/envs/level_01.wii"), root_.HostPath("outside.wii"));
        root_.WriteFile("a_file", std::string("not a folder\n"));
        root_.WriteFile("empty/readme.txt", std::string("no game here\n"));
        root_.WriteFile("scripts/stick.txt", std::string("-\nstick=2,5\n"));
        root_.WriteFile("scripts/idle.txt", std::string("*10 -\n"));
        // The first A ends the start-up reminder screen. The demo level's first hint waits out the opening
        // cutscene and then stops game time until A dismisses it: the second A comes after the cutscene
        // (an A while it plays would skip it) and before the spoken line's time.
        root_.WriteFile("scripts/dismiss_hint.txt", std::string("*90 -\nA\n*850 -\nA\n"));
        std::filesystem::create_directories(root_.HostPath("scripts/folder"));
    }
    // Replaces {root} by the scratch folder's path.
    std::string Expand(const std::string& text) const {
        std::string expanded = text;
        const std::string marker = "{root}";
        for (size_t at = expanded.find(marker); at != std::string::npos; at = expanded.find(marker)) {
            expanded.replace(at, marker.size(), root_.Path());
        }
        return expanded;
    }

private:
    tools::ScratchDisc root_;
};

const Scratch& GetScratch() {
    // Kept until the program ends, then removed with the rest of its folder.
    static const Scratch scratch;
    return scratch;
}

struct CommandLineCase {
    const char* label;
    std::vector<std::string> arguments;  // {root} stands for the scratch folder
    int status;
    const char* message;  // must appear in the output
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const CommandLineCase& row, std::ostream* out) { *out << row.label; }

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, EndsWithItsMessageAndStatus) {
    const CommandLineCase& row = GetParam();
    std::vector<std::string> arguments;
    for (const std::string& argument : row.arguments) {
        arguments.push_back(GetScratch().Expand(argument));
    }
    const RunResult run = RunGame(arguments);
    ASSERT_NE(run.status, kTimedOut) << "the run hung:\n" << run.output;
    EXPECT_EQ(run.status, row.status) << run.output;
    const std::string message = GetScratch().Expand(row.message);
    EXPECT_NE(run.output.find(message), std::string::npos) << "expected \"" << message << "\" in:\n" << run.output;
}

const std::string kDisc = "{root}/disc";
// Level runs are given a power-button backstop: a run that ignored the failure would end with 0.
const std::string kBackstop = "3000";

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(
        CommandLineCase{"NoDisc", {"--frames", "5"}, 2, "no disc: give the folder"},
        CommandLineCase{"MissingDisc", {"--disc", "{root}/nothing"}, 2, "--disc {root}/nothing: no such folder"},
        CommandLineCase{"DiscIsAFile", {"--disc", "{root}/a_file"}, 2, "--disc {root}/a_file: not a folder"},
        CommandLineCase{"DiscWithoutTheGamesFiles",
                        {"--disc", "{root}/empty"},
                        2,
                        "--disc {root}/empty: not the game's disc"},
        CommandLineCase{"LevelMissing",
                        {"--disc", kDisc, "--level", "envs\\level_09.wii", "--frames", kBackstop},
                        1,
                        "Level load failed: envs\\level_09.wii: not found"},
        CommandLineCase{"LevelIsALanguageFile",
                        {"--disc", kDisc, "--level", "misc\\american.tvkBE", "--frames", kBackstop},
                        1,
                        "Level load failed: misc\\american.tvkbe: no level chunks"},
        CommandLineCase{"LevelOutsideTheDisc",
                        {"--disc", kDisc, "--level", "..\\outside.wii", "--frames", kBackstop},
                        1,
                        "Level load failed: ..\\outside.wii: not found"},
        CommandLineCase{"LevelIsAFolder",
                        {"--disc", kDisc, "--level", "envs", "--frames", kBackstop},
                        1,
                        "Level load failed: envs: not found"},
        CommandLineCase{"InputIsAFolder",
                        {"--disc", kDisc, "--input", "{root}/scripts/folder"},
                        2,
                        "--input {root}/scripts/folder: is a folder, not a file"},
        CommandLineCase{"StickOutOfRange",
                        {"--disc", kDisc, "--input", "{root}/scripts/stick.txt"},
                        2,
                        "line 2: 'stick=2,5' is out of range (X and Y from -1 to 1)"},
        // Every option error is a usage error (2), whatever the parser's own code for it, and names the
        // option.
        CommandLineCase{"UnknownOption", {"--disc", kDisc, "--fast"}, 2, "--fast"},
        CommandLineCase{"StrayArgument", {"--disc", kDisc, "level_01"}, 2, "level_01"},
        CommandLineCase{"NotANumber", {"--disc", kDisc, "--frames", "many"}, 2, "--frames"},
        CommandLineCase{"NegativeNumber", {"--disc", kDisc, "--play-frames", "-5"}, 2, "--play-frames"},
        CommandLineCase{"ValueMissing", {"--disc"}, 2, "--disc"},
        CommandLineCase{"NotAChoice", {"--disc", kDisc, "--language", "klingon"}, 2, "--language"},
        CommandLineCase{"OutOfRange", {"--disc", kDisc, "--mem1-mb", "4"}, 2, "--mem1-mb"},
        CommandLineCase{"EveryZerothFrame",
                        {"--disc", kDisc, "--frame-every", "0"},
                        2,
                        "--frame-every: must be 1 or more"},
        CommandLineCase{"SaveDirIsAFile",
                        {"--disc", kDisc, "--save-dir", "{root}/a_file"},
                        2,
                        "--save-dir {root}/a_file: not a folder"},
        CommandLineCase{"SaveDirUnderAFile",
                        {"--disc", kDisc, "--save-dir", "{root}/a_file/save"},
                        2,
                        "--save-dir {root}/a_file/save: cannot be made"},
        // Play that never started: a script that never leaves the front end.
        CommandLineCase{"PlayNeverStarted",
                        {"--disc", kDisc, "--input", "{root}/scripts/idle.txt", "--play-frames", "30", "--frames",
                         "200", "--headless-null"},
                        1,
                        "Play never started: --play-frames 30"},
        CommandLineCase{"CheckOnly", {"--disc", kDisc, "--check-only"}, 0, ""},
        CommandLineCase{"CleanRun", {"--disc", kDisc, "--frames", "5", "--headless-null"}, 0, "Console: power off"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.label); });

// A run that fails at what it was asked ends with its reason as the last line of standard error, after
// the whole shutdown's log, where a user reading the end of the output finds it.
TEST(CommandLineFailure, TheReasonIsTheLastLineOfStandardError) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        const char* lastLine;
    };
    const Case cases[] = {
        {"missing level",
         {"--disc", GetScratch().Expand(kDisc), "--level", "envs\\level_09.wii", "--frames", kBackstop,
          "--headless-null"},
         "Level load failed: envs\\level_09.wii: not found"},
        {"a language file as the level",
         {"--disc", GetScratch().Expand(kDisc), "--level", "misc\\american.tvkBE", "--frames", kBackstop,
          "--headless-null"},
         "Level load failed: misc\\american.tvkbe: no level chunks"},
    };
    for (const Case& row : cases) {
        const RunResult run =
            app_test::RunGame(DataHome(), row.arguments, kTimeoutSeconds, app_test::Output::ErrorOnly);
        EXPECT_EQ(run.status, 1) << row.label << "\n" << run.output;
        std::string errors = run.output;
        while (!errors.empty() && errors.back() == '\n') {
            errors.pop_back();
        }
        const std::string last = errors.substr(errors.rfind('\n') == std::string::npos ? 0 : errors.rfind('\n') + 1);
        EXPECT_EQ(last, row.lastLine) << row.label << "\n" << run.output;
    }
}

// A save folder the game cannot store its files in is refused before anything starts, with one
// message, rather than failing every save of the run.
TEST(CommandLineSaveFolder, AFileOrAReadOnlyFolderIsRefusedOnceBeforeStartUp) {
    tools::ScratchDisc scratch;
    scratch.WriteFile("a_file", std::string("not a folder\n"));
    const std::string readOnly = scratch.HostPath("read_only");
    std::filesystem::create_directories(readOnly);
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    struct Case {
        std::string folder;
        std::string message;
        bool needsPermissions;
    };
    const Case cases[] = {
        {scratch.HostPath("a_file"), "--save-dir " + scratch.HostPath("a_file") + ": not a folder", false},
        // The superuser writes into a read-only folder: for it the folder is usable.
        {readOnly, "--save-dir " + readOnly + ": cannot be written", true},
    };
    for (const Case& row : cases) {
        if (row.needsPermissions && geteuid() == 0) {
            continue;
        }
        const RunResult run = RunGame({"--disc", GetScratch().Expand(kDisc), "--save-dir", row.folder,
                                       "--input", GetScratch().Expand("{root}/scripts/idle.txt"), "--frames", "5"});
        EXPECT_EQ(run.status, 2) << run.output;
        const size_t first = run.output.find(row.message);
        EXPECT_NE(first, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(row.message, first + 1), std::string::npos) << "one message\n" << run.output;
        EXPECT_EQ(run.output.find("Build timestamp"), std::string::npos) << "nothing started\n" << run.output;
    }
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
}

// A folder that does not exist yet is made, and an ordinary end says nothing that reads as a failure.
TEST(CommandLineSaveFolder, AMissingFolderIsMadeAndACleanEndIsQuiet) {
    tools::ScratchDisc scratch;
    const std::string folder = scratch.HostPath("new/save");
    const RunResult run = RunGame({"--disc", GetScratch().Expand(kDisc), "--save-dir", folder, "--level",
                                   "envs\\level_01.wii", "--play-frames", "10", "--frames", kBackstop,
                                   "--headless-null"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(run.output.find("Halt in"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nFinished\n"), std::string::npos) << run.output;
}

TEST(CommandLineHelp, ListsTheOptionsWithoutTheGamesStartUpLines) {
    const RunResult run = RunGame({"--help"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("--disc"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--audio-out"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Detected"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Initial heap size"), std::string::npos) << run.output;
}

TEST(CommandLinePlay, TheDemoLevelPlaysQuitsWithSuccessAndWritesItsFrames) {
    tools::ScratchDisc frames;
    const RunResult run =
        RunGame({"--disc", GetScratch().Expand(kDisc), "--level", "envs\\level_01.wii", "--play-frames", "30",
                 "--frames", kBackstop, "--frames-out", frames.Path(), "--frame-every", "20"});
    ASSERT_NE(run.status, kTimedOut) << "the run hung:\n" << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Initial heap size: "), std::string::npos) << "the game prints its memory report";
    EXPECT_NE(run.output.find("\nFinished\n"), std::string::npos) << run.output;
    if (run.output.find("frames are recorded, not drawn") != std::string::npos) {
        GTEST_SKIP() << "EGL cannot be set up on this machine: no frame is written";
    }
    EXPECT_TRUE(std::filesystem::exists(frames.HostPath("frame_000000.png")));
    EXPECT_TRUE(std::filesystem::exists(frames.HostPath("frame_000020.png")));
    EXPECT_FALSE(std::filesystem::exists(frames.HostPath("frame_000001.png")));
}

// The demo level played twice with --audio-out: the same WAV file both times, its header holding its
// exact length, with the level's sounds in it.
TEST(CommandLinePlay, TheSoundOfTwoRunsIsTheSame) {
    tools::ScratchDisc out;
    std::vector<std::vector<uint8_t>> files;
    for (const char* name : {"first.wav", "second.wav"}) {
        const RunResult run = RunGame({"--disc", GetScratch().Expand(kDisc), "--level", "envs\\level_01.wii",
                                       "--play-frames", "30", "--frames", kBackstop, "--headless-null",
                                       "--audio-out", out.HostPath(name)});
        ASSERT_EQ(run.status, 0) << run.output;
        std::ifstream file(out.HostPath(name), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    const std::vector<uint8_t>& wav = files[0];
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav, files[1]);
    const uint32_t dataBytes = wav[40] | (wav[41] << 8) | (wav[42] << 16) | (static_cast<uint32_t>(wav[43]) << 24);
    EXPECT_EQ(dataBytes, wav.size() - 44) << "the header holds the exact length";
    EXPECT_EQ(dataBytes % 4, 0u) << "whole stereo samples";
    EXPECT_GT(dataBytes / 4, 32000u) << "more than a second of play";
    bool sounds = false;
    for (size_t at = 44; at < wav.size() && !sounds; ++at) {
        sounds = wav[at] != 0;
    }
    EXPECT_TRUE(sounds) << "the level's hum is heard";
}


// The level of one tone in a stretch of the left channel (Goertzel), in sample units.
float ToneLevel(const std::vector<uint8_t>& wav, size_t firstSample, size_t count, float hz) {
    const float coefficient = 2.0f * std::cos(2.0f * 3.14159265f * hz / 32000.0f);
    float s1 = 0.0f, s2 = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 44 + (firstSample + i) * 4;
        const float sample = static_cast<float>(static_cast<int16_t>(wav[at] | (wav[at + 1] << 8)));
        const float s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0f)) / static_cast<float>(count);
}

// The demo level's music and ambience in the sound: the intro's pitch on its own, then the mood's with
// the wind's under it.
TEST(CommandLinePlay, TheLevelsMusicAndWindAreInTheSound) {
    // The level opens with a cutscene whose sound track silences the ambience for six seconds: the
    // wind comes back after it.
    tools::ScratchDisc out;
    const RunResult run = RunGame({"--disc", GetScratch().Expand(kDisc), "--level", "envs\\level_01.wii",
                                   "--play-frames", "900", "--frames", kBackstop, "--headless-null", "--audio-out",
                                   out.HostPath("music.wav")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Music zone 1 triggers level 1"), std::string::npos) << run.output;
    std::ifstream file(out.HostPath("music.wav"), std::ios::binary);
    const std::vector<uint8_t> wav{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_GT(wav.size(), 44u);
    using Names = tools::DemoMusicNames;
    const size_t window = 8000;  // a quarter of a second
    bool intro = false, moodWithWind = false;
    for (size_t first = 0; (first + window) * 4 + 44 <= wav.size(); first += window) {
        const float introLevel = ToneLevel(wav, first, window, Names::kIntroHz);
        const float moodLevel = ToneLevel(wav, first, window, Names::kMoodHz);
        const float windLevel = ToneLevel(wav, first, window, Names::kWindHz);
        intro = intro || (introLevel > 1000.0f && introLevel > 10.0f * moodLevel);
        moodWithWind = moodWithWind || (moodLevel > 1000.0f && windLevel > 500.0f);
    }
    EXPECT_TRUE(intro) << "the intro's pitch";
    EXPECT_TRUE(moodWithWind) << "the mood's pitch with the wind's under it";
}

// The demo level's spoken line ducks the hall's hum: the 125 Hz level halves while the line speaks and
// is whole again within a second after it.
TEST(CommandLinePlay, TheHallsHumDucksUnderTheSpokenLine) {
    tools::ScratchDisc out;
    const RunResult run = RunGame({"--disc", GetScratch().Expand(kDisc), "--level", "envs\\level_01.wii",
                                   "--input", GetScratch().Expand("{root}/scripts/dismiss_hint.txt"),
                                   "--play-frames", "720", "--frames", kBackstop, "--headless-null", "--audio-out",
                                   out.HostPath("line.wav")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Dialogue: line 20001 plays"), std::string::npos) << run.output;
    std::ifstream file(out.HostPath("line.wav"), std::ios::binary);
    const std::vector<uint8_t> wav{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_GT(wav.size(), 44u);
    constexpr float kHumHz = 125.0f;
    const float lineHz = static_cast<float>(tools::kDemoSpokenLineHz);
    const size_t window = 4000;  // an eighth of a second
    const size_t samples = (wav.size() - 44) / 4;
    // The line's windows: where its pitch stands far above everything else.
    size_t lineStart = 0;
    size_t lineEnd = 0;
    for (size_t first = 0; first + window <= samples; first += window) {
        if (ToneLevel(wav, first, window, lineHz) > 1000.0f) {
            lineStart = lineStart == 0 ? first : lineStart;
            lineEnd = first + window;
        }
    }
    ASSERT_NE(lineStart, 0u) << "the line is heard";
    ASSERT_GE(lineStart, 32000u);
    ASSERT_LE(lineEnd + 48000u, samples) << "the run goes on long enough after the line";
    const float before = ToneLevel(wav, lineStart - 16000, 8000, kHumHz);
    const float during = ToneLevel(wav, lineStart + 8000, 8000, kHumHz);
    const float after = ToneLevel(wav, lineEnd + 36000, 8000, kHumHz);
    ASSERT_GT(before, 100.0f) << "the hum is heard before the line";
    EXPECT_NEAR(during / before, 0.5f, 0.08f) << "before " << before << ", during " << during;
    EXPECT_NEAR(after / before, 1.0f, 0.08f) << "before " << before << ", after " << after;
}

}  // namespace CommandLine_test_scope
}  // namespace
