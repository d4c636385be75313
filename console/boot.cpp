// The command line of the console stand-in.
#include "console/boot.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "console/disc.h"
#include "console/flash.h"
#include "console/os.h"
#include "console/pad.h"
#include "console/settings.h"

namespace console {
namespace {

BootOptions g_options;

extern "C" void OnTerminationSignal(int) {
    // Only raises the power flag; the main loop's next frame end takes the console's power path.
    os::PressPower();
}


// Files every start-up reads before anything can be shown: the start-up font and the texts that every
// console language but French and Spanish reads. A folder without them is not the game's disc; the
// game would start on it and show nothing, without a word.
constexpr const char* kStartUpFiles[] = {"graphics\\tools_fonts.tvkBE", "misc\\american.tvkBE"};

// Checks that the disc folder can be played; on failure returns what is wrong with it.
bool CheckDiscFolder(const std::string& folder, std::string* problem) {
    namespace fs = std::filesystem;
    if (folder.empty()) {
        *problem = "no disc: give the folder holding the game disc's files with --disc DIR";
        return false;
    }
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error || !fs::exists(status)) {
        *problem = "--disc " + folder + ": no such folder";
        return false;
    }
    if (!fs::is_directory(status)) {
        *problem = "--disc " + folder + ": not a folder";
        return false;
    }
    for (const char* name : kStartUpFiles) {
        if (!disc::FileExists(name)) {
            *problem = "--disc " + folder + ": not the game's disc (it holds no " + name + ")";
            return false;
        }
    }
    return true;
}

// Checks that the folder standing in for flash memory is a folder the game can store its files in,
// making it when it is missing; on failure returns what is wrong with it. Found out now, it is one
// message; found out by the game, every save of the run would fail on its own.
bool CheckSaveFolder(std::string* problem) {
    namespace fs = std::filesystem;
    const std::string folder = flash::GetFolder();
    const std::string named = g_options.saveFolder.empty()
                                  ? "the save folder " + folder + " (give another with --save-dir DIR)"
                                  : "--save-dir " + folder;
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) {
            *problem = named + ": not a folder";
            return false;
        }
    } else if (!fs::create_directories(folder, error) && error) {
        *problem = named + ": cannot be made (" + error.message() + ")";
        return false;
    }
    // Whether files can be made in it is found out by making one. A folder that is only full (no block
    // or no file entry left) is a full store, not a refusal: its profiles still load and save in place,
    // and without them the game itself tells the player there is no room.
    const int probeError = flash::ProbeFolder();
    if (probeError != 0 && probeError != ENOSPC && probeError != EDQUOT) {
        *problem = named + ": cannot be written (" + std::strerror(probeError) + ")";
        return false;
    }
    return true;
}

// Checks the options that name outside files and folders, before anything starts.
bool CheckFiles(std::string* problem) {
    if (!CheckDiscFolder(g_options.discFolder, problem)) {
        return false;
    }
    if (!CheckSaveFolder(problem)) {
        return false;
    }
    if (!g_options.inputScript.empty()) {
        std::string error;
        if (!pad::CheckScriptFile(g_options.inputScript, &error)) {
            *problem = "--input " + g_options.inputScript + ": " + error;
            return false;
        }
    }
    return true;
}

}  // namespace

const BootOptions& GetBootOptions() { return g_options; }
BootOptions& MutableBootOptions() { return g_options; }

uint32_t EarlyArenaMegabytes(const char* optionName, uint32_t defaultMegabytes) {
    // Read without the C++ library: this runs during static initialisation, before anything else.
    std::FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (file == nullptr) {
        return defaultMegabytes;
    }
    static char buffer[16384];
    const size_t length = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[length] = '\0';
    const size_t nameLength = std::strlen(optionName);
    uint32_t result = defaultMegabytes;
    for (size_t position = 0; position < length;) {
        const char* argument = buffer + position;
        const size_t argumentLength = std::strlen(argument);
        const char* value = nullptr;
        if (std::strncmp(argument, optionName, nameLength) == 0) {
            if (argument[nameLength] == '=') {
                value = argument + nameLength + 1;
            } else if (argument[nameLength] == '\0' && position + argumentLength + 1 < length) {
                value = argument + argumentLength + 1;
            }
        }
        if (value != nullptr) {
            char* end = nullptr;
            const unsigned long parsed = std::strtoul(value, &end, 10);
            if (end != value && *end == '\0' && parsed >= 8 && parsed <= 2048) {
                result = static_cast<uint32_t>(parsed);
            }
        }
        position += argumentLength + 1;
    }
    return result;
}

bool ParseCommandLine(int argc, char** argv, int* exitCode) {
    CLI::App app{"Tolvo Skirmer: runs the game on a folder holding the disc's resource files."};
    app.set_help_flag("-h,--help", "Show the options and exit");

    std::string language = "english";
    std::string aspect = "4:3";
    std::string sound = "stereo";
    bool progressive = false;
    std::string audioOut;

    app.add_option("--frames", g_options.frames,
                   "Press the power button after this many main-loop passes (0: run until quit or a signal)");
    app.add_flag("--realtime", g_options.realTime, "Measure frames with the host's clock instead of the virtual one");
    app.add_option("--mem1-mb", g_options.mem1Megabytes, "Size of the main memory arena in MiB")
        ->check(CLI::Range(8, 2048));
    app.add_option("--mem2-mb", g_options.mem2Megabytes, "Size of the second memory bank in MiB")
        ->check(CLI::Range(8, 2048));
    app.add_option("--disc", g_options.discFolder, "Folder holding the game disc's files");
    app.add_option("--save-dir", g_options.saveFolder, "Folder standing in for the console's flash memory");
    app.add_option("--input", g_options.inputScript, "Scripted controller input file (one line per frame)");
    app.add_option("--frames-out", g_options.framesOutFolder, "Write displayed frames as PNG into this folder");
    app.add_option("--frame-every", g_options.frameEvery, "Write every Nth displayed frame (1 or more)")
        ->check(CLI::Validator(
            [](const std::string& value) {
                return value.find_first_not_of('0') == std::string::npos ? std::string("must be 1 or more")
                                                                         : std::string();
            },
            "N >= 1"));
    app.add_flag("--headless-null", g_options.headlessNull, "Record frames without drawing them");
    app.add_flag("--showcase", g_options.showcase,
                 "Place the demo disc's showcase character and props in each level (a debug stand-in)");
    app.add_option("--menu-page", g_options.menuPage,
                   "Open this front-end page (a page id) once the main menu is reached, with the first stored "
                   "profile (or a default one) as the main profile (a debug stand-in)")
        ->check(CLI::Range(0, 89));
    app.add_option("--play-frames", g_options.playFrames,
                   "After this many passes of play (of the --level game, or of a game started through the front "
                   "end), end the game, return to the front end and quit");
    app.add_option("--level", g_options.startLevel,
                   "Start a story game on this level file at once (a disc path such as envs\\level_01.wii)");
    const std::map<std::string, uint8_t> languages{
        {"japanese", settings::kLanguageJapanese}, {"english", settings::kLanguageEnglish},
        {"german", settings::kLanguageGerman},     {"french", settings::kLanguageFrench},
        {"spanish", settings::kLanguageSpanish},   {"italian", settings::kLanguageItalian},
        {"dutch", settings::kLanguageDutch}};
    app.add_option("--language", language, "Console language")
        ->check(CLI::IsMember({"japanese", "english", "german", "french", "spanish", "italian", "dutch"}));
    app.add_option("--aspect", aspect, "Screen aspect ratio")->check(CLI::IsMember({"4:3", "16:9"}));
    app.add_option("--sound", sound, "Sound mode")->check(CLI::IsMember({"mono", "stereo", "surround"}));
    app.add_flag("--progressive", progressive, "Progressive display mode");
    app.add_flag("--check-only", g_options.checkOnly,
                 "Check the options and the files and folders they name, then exit without starting (status 0 "
                 "when the game would start)");
    app.add_option("--audio-out", audioOut, "Write the console's sound output to this file (16-bit stereo 32 kHz WAV)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // The help is the one request that ends at once with success. Every other parse error is a
        // usage error whatever CLI11's own code for it: its message names the option.
        const int status = app.exit(error);
        *exitCode = status == 0 ? kExitDone : kExitBadCommandLine;
        return false;
    }
    std::string problem;
    if (!CheckFiles(&problem)) {
        std::fprintf(stderr, "%s\nRun with --help for more information.\n", problem.c_str());
        *exitCode = kExitBadCommandLine;
        return false;
    }

    if (g_options.checkOnly) {
        *exitCode = kExitDone;
        return false;
    }

    settings::SetLanguage(languages.at(language));
    settings::SetAspectRatio(aspect == "16:9" ? settings::kAspect16x9 : settings::kAspect4x3);
    settings::SetSoundMode(sound == "mono" ? settings::kSoundMono
                           : sound == "surround" ? settings::kSoundSurround
                                                 : settings::kSoundStereo);
    settings::SetProgressiveMode(progressive ? 1 : 0);
    settings::SetAudioOutPath(audioOut.c_str());
    os::UseRealTime(g_options.realTime);

    std::signal(SIGINT, OnTerminationSignal);
    std::signal(SIGTERM, OnTerminationSignal);
    // A write past the host's file-size limit then fails with EFBIG, which the flash store reports as
    // a full memory, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    // From here on this process is the game starting: the memory manager's start-up lines are its own.
    os::ReleaseStartUpReports();
    *exitCode = 0;
    return true;
}

}  // namespace console
