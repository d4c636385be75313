// The command line of the console stand-in.
#include "console/boot.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "console/os.h"
#include "console/settings.h"

namespace console {
namespace {

BootOptions g_options;

extern "C" void OnTerminationSignal(int) {
    // Only raises the power flag; the main loop's next frame end takes the console's power path.
    os::PressPower();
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
    app.add_option("--frame-every", g_options.frameEvery, "Write every Nth displayed frame")->check(CLI::PositiveNumber);
    app.add_flag("--headless-null", g_options.headlessNull, "Record frames without drawing them");
    app.add_option("--audio-out", g_options.audioOut, "Write the mixed sound to this WAV file");
    app.add_option("--play-frames", g_options.playFrames,
                   "With --level: after this many passes of play, end the game, return to the front end and quit");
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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        *exitCode = app.exit(error);
        return false;
    }

    settings::SetLanguage(languages.at(language));
    settings::SetAspectRatio(aspect == "16:9" ? settings::kAspect16x9 : settings::kAspect4x3);
    settings::SetSoundMode(sound == "mono" ? settings::kSoundMono
                           : sound == "surround" ? settings::kSoundSurround
                                                 : settings::kSoundStereo);
    settings::SetProgressiveMode(progressive ? 1 : 0);
    os::UseRealTime(g_options.realTime);

    std::signal(SIGINT, OnTerminationSignal);
    std::signal(SIGTERM, OnTerminationSignal);
    *exitCode = 0;
    return true;
}

}  // namespace console
