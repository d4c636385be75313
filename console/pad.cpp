// The controller libraries' stand-in: channel state, the scripted input and its parser.
#include "console/pad.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/boot.h"
#include "console/homemenu.h"
#include "console/os.h"

namespace console::pad {
namespace {

// Longest run one line may stand for (*N): far beyond any real script, small enough that a typing
// slip cannot make a run that never ends.
constexpr uint64_t kMaximumRepeat = 10000000;

// What a channel keeps between polls. The device type is stored both here and in
// sample.deviceType; Read and Probe answer from this one, so code that changes either has to keep
// the two in step.
struct Channel {
    bool connected = false;
    uint8_t device = kDeviceCore;
    Status sample;
    bool noSample = false;
    bool pointerOn = false;
    bool motorOn = false;
    ConnectCallback callback = nullptr;
    ChannelSettings settings;
    ChannelCounters counters;
};

// One channel's part of a script line.
struct ChannelFrame {
    // Connect and disconnect are separate flags so that a line naming neither leaves the link
    // alone. The sample has no such flag: it starts at its defaults on each line, so a button held
    // over two lines must be named on both.
    bool connect = false;
    bool disconnect = false;
    bool setDevice = false;
    uint8_t device = kDeviceCore;
    bool noSample = false;
    Status sample;
};

struct ScriptFrame {
    uint64_t repeat = 1;
    ChannelFrame channels[kChannelCount];
    int32_t menuChoice = homemenu::kChoiceNone;
};

Channel g_channels[kChannelCount];
bool g_initialised = false;
// Keeps a second Init from starting the boot script over. ResetStandIn leaves it set, so a script
// loaded through the boot options is not reloaded after a reset either.
bool g_bootScriptLoaded = false;
uint8_t g_autoSleepMinutes = 0;
AllocFunction g_allocate = nullptr;
FreeFunction g_free = nullptr;
uint64_t g_frameCount = 0;
std::vector<MotorChange> g_motorHistory;

bool g_hasScript = false;
std::vector<ScriptFrame> g_script;
// Index of the line whose inputs are applied now; g_scriptRepeat counts the polls already finished
// on it. While a script is loaded, the index is valid for g_script only as long as
// g_scriptFinished is false.
size_t g_scriptLine = 0;
uint64_t g_scriptRepeat = 0;
bool g_scriptFinished = false;

bool ValidChannel(int32_t channel) { return channel >= 0 && channel < kChannelCount; }

// Writes the link state directly instead of through ChangeConnection, so no connect callback runs.
// It serves both static initialisation and ResetStandIn. Channel 0 starts linked with a nunchuk,
// the others unlinked.
void SetIdleChannels() {
    for (int32_t channel = 0; channel < kChannelCount; ++channel) {
        Channel& state = g_channels[channel];
        state.connected = channel == 0;
        state.device = channel == 0 ? kDeviceNunchuk : kDeviceCore;
        state.sample = Status{};
        state.sample.deviceType = state.device;
        state.noSample = false;
    }
}

void ChangeConnection(int32_t channel, bool connected) {
    Channel& state = g_channels[channel];
    // Callbacks report changes, so setting the state a channel already has is silent. This lets a
    // repeated script line with "connect" be applied again and again without further callbacks.
    if (state.connected == connected) {
        return;
    }
    // Stored before the callback runs, so a callback that calls Probe or Read sees the new link
    // state.
    state.connected = connected;
    if (!connected) {
        // Losing the link also switches off pointer and motor; a reconnected channel reports no
        // pointer until EnablePointer is called again. The motor goes off here without an entry in
        // g_motorHistory.
        state.pointerOn = false;
        state.motorOn = false;
    }
    if (state.callback != nullptr) {
        state.callback(channel, connected ? kResultOk : kResultNoController);
    }
}

void ApplyFrame(const ScriptFrame& frame) {
    for (int32_t channel = 0; channel < kChannelCount; ++channel) {
        const ChannelFrame& part = frame.channels[channel];
        Channel& state = g_channels[channel];
        // The device carries over from line to line until another "ext=" changes it, whereas the
        // sample is replaced whole.
        if (part.setDevice) {
            state.device = part.device;
        }
        state.sample = part.sample;
        state.sample.deviceType = state.device;
        state.noSample = part.noSample;
        // Comes after the sample and device are stored, so a connect callback that reads the
        // channel gets this line's inputs and not the previous line's.
        if (part.disconnect) {
            ChangeConnection(channel, false);
        } else if (part.connect) {
            ChangeConnection(channel, true);
        }
    }
}

void ApplyIdleInputs() {
    for (Channel& state : g_channels) {
        state.sample = Status{};
        state.sample.deviceType = state.device;
        state.noSample = false;
    }
}

// ---- Parsing --------------------------------------------------------------------------------------------

std::string Lower(std::string text) {
    for (char& character : text) {
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
    return text;
}

bool ParseFloats(const std::string& text, float* values, int count) {
    size_t position = 0;
    for (int index = 0; index < count; ++index) {
        const size_t comma = text.find(',', position);
        const bool last = index == count - 1;
        // One test for both wrong counts: a comma must follow each value but the last. With count
        // 3, "1,2" fails at index 1 because no comma is left, and "1,2,3,4" fails at index 2
        // because one still is.
        if (last != (comma == std::string::npos)) {
            return false;
        }
        const std::string part = text.substr(position, last ? std::string::npos : comma - position);
        if (part.empty()) {
            return false;
        }
        char* end = nullptr;
        errno = 0;
        const float value = std::strtof(part.c_str(), &end);
        // strtof stops quietly at the first character it cannot use, so "1x" is caught by the end
        // pointer. Out-of-range numbers show in errno, which is why it is cleared first, and "nan"
        // or "inf" parse without error and are caught by isfinite.
        if (end != part.c_str() + part.size() || errno != 0 || !std::isfinite(value)) {
            return false;
        }
        values[index] = value;
        position = comma + 1;
    }
    return true;
}

bool ParseUnsigned(const std::string& text, uint64_t maximum, uint64_t* value) {
    // Twelve digits reach at most 999999999999, far below the 64-bit limit, so the sum below
    // cannot overflow before it is compared with the maximum. Leading zeros count towards the
    // twelve.
    if (text.empty() || text.size() > 12) {
        return false;
    }
    uint64_t result = 0;
    for (const char character : text) {
        if (character < '0' || character > '9') {
            return false;
        }
        result = result * 10 + static_cast<uint64_t>(character - '0');
    }
    if (result > maximum) {
        return false;
    }
    *value = result;
    return true;
}

bool ButtonBit(const std::string& name, uint32_t* bit) {
    static const struct {
        const char* name;
        uint32_t bit;
    } kButtons[] = {
        {"a", kButtonA},        {"b", kButtonB},         {"c", kButtonC},       {"z", kButtonZ},
        {"up", kButtonUp},      {"down", kButtonDown},   {"left", kButtonLeft}, {"right", kButtonRight},
        {"plus", kButtonPlus},  {"minus", kButtonMinus}, {"1", kButtonOne},     {"2", kButtonTwo},
        {"home", kButtonHome},
    };
    for (const auto& button : kButtons) {
        if (name == button.name) {
            *bit = button.bit;
            return true;
        }
    }
    return false;
}

// Parses one token into the frame; channel is the channel that tokens describe at this point.
bool ParseToken(const std::string& token, bool firstToken, ScriptFrame* frame, int32_t* channel,
                std::string* problem) {
    // Matching is done on the lower-case copy, while messages quote the token as typed. The first
    // character can be read without a length check because ParseScript takes tokens with >>, which
    // yields no empty ones.
    const std::string lower = Lower(token);
    ChannelFrame& part = frame->channels[*channel];
    if (lower[0] == '*') {
        uint64_t repeat = 0;
        if (!firstToken) {
            *problem = "a repeat count '" + token + "' must be the line's first token";
            return false;
        }
        if (!ParseUnsigned(lower.substr(1), kMaximumRepeat, &repeat) || repeat == 0) {
            *problem = "bad repeat count '" + token + "' (1 to 10000000)";
            return false;
        }
        frame->repeat = repeat;
        return true;
    }
    if (lower[0] == '@') {
        uint64_t value = 0;
        if (!ParseUnsigned(lower.substr(1), kChannelCount - 1, &value)) {
            *problem = "bad channel '" + token + "' (@0 to @3)";
            return false;
        }
        *channel = static_cast<int32_t>(value);
        return true;
    }
    // Sets nothing, but counts as a token, so "-" or "*30 -" makes a frame with idle inputs where
    // a blank line makes no frame at all.
    if (lower == "-") {
        return true;
    }
    if (lower == "connect" || lower == "disconnect") {
        const bool connect = lower == "connect";
        if (connect ? part.disconnect : part.connect) {
            *problem = "a channel cannot connect and disconnect in one frame";
            return false;
        }
        (connect ? part.connect : part.disconnect) = true;
        return true;
    }
    if (lower == "nosample") {
        part.noSample = true;
        return true;
    }
    uint32_t bit = 0;
    if (ButtonBit(lower, &bit)) {
        part.sample.hold |= bit;
        return true;
    }
    const size_t equals = lower.find('=');
    if (equals == std::string::npos) {
        *problem = "unknown token '" + token + "'";
        return false;
    }
    const std::string key = lower.substr(0, equals);
    const std::string value = lower.substr(equals + 1);
    float numbers[3] = {};
    if (key == "acc" || key == "nacc") {
        if (!ParseFloats(value, numbers, 3)) {
            *problem = "'" + token + "' needs three numbers X,Y,Z";
            return false;
        }
        Vec3& target = key == "acc" ? part.sample.acc : part.sample.nunchukAcc;
        target = Vec3{numbers[0], numbers[1], numbers[2]};
        return true;
    }
    if (key == "pointer" || key == "horizon" || key == "stick") {
        if (!ParseFloats(value, numbers, 2)) {
            *problem = "'" + token + "' needs two numbers X,Y";
            return false;
        }
        // The stick's travel ends at -1 and 1, so a value past it is a slip (a missing decimal point),
        // not a position the hardware can report. The pointer may go past the screen's edge.
        if (key == "stick" && (std::fabs(numbers[0]) > 1.0f || std::fabs(numbers[1]) > 1.0f)) {
            *problem = "'" + token + "' is out of range (X and Y from -1 to 1)";
            return false;
        }
        const Vec2 pair{numbers[0], numbers[1]};
        if (key == "pointer") {
            part.sample.pos = pair;
            // Marks the position as valid in the script's sample; Read still clears the mark while
            // the game has the pointer disabled.
            part.sample.dpdValid = 1;
        } else if (key == "horizon") {
            part.sample.horizon = pair;
        } else {
            part.sample.stick = pair;
        }
        return true;
    }
    if (key == "ext") {
        static const struct {
            const char* name;
            uint8_t device;
        } kDevices[] = {{"none", kDeviceCore}, {"remote", kDeviceCore}, {"nunchuk", kDeviceNunchuk},
                        {"classic", kDeviceClassic}};
        for (const auto& device : kDevices) {
            if (value == device.name) {
                part.setDevice = true;
                part.device = device.device;
                return true;
            }
        }
        uint64_t number = 0;
        if (!ParseUnsigned(value, 255, &number)) {
            *problem = "bad extension '" + token + "' (none, nunchuk, classic or 0 to 255)";
            return false;
        }
        part.setDevice = true;
        part.device = static_cast<uint8_t>(number);
        return true;
    }
    if (key == "menu") {
        if (value == "game") {
            frame->menuChoice = homemenu::kChoiceReturnToGame;
        } else if (value == "system") {
            frame->menuChoice = homemenu::kChoiceSystemMenu;
        } else if (value == "reset") {
            frame->menuChoice = homemenu::kChoiceReset;
        } else {
            *problem = "bad menu answer '" + token + "' (game, system or reset)";
            return false;
        }
        return true;
    }
    *problem = "unknown token '" + token + "'";
    return false;
}

// Frames are appended as lines parse, so after a failure the vector holds the lines before the bad
// one. Callers pass a local vector and drop it then. The error pointer may be null.
bool ParseScript(const std::string& text, std::vector<ScriptFrame>* frames, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const size_t comment = line.find('#');
        if (comment != std::string::npos) {
            line.erase(comment);
        }
        std::istringstream tokens(line);
        std::string token;
        ScriptFrame frame;
        // Each line starts again at channel 0; an "@" does not reach into the next line.
        int32_t channel = 0;
        bool any = false;
        while (tokens >> token) {
            std::string problem;
            if (!ParseToken(token, !any, &frame, &channel, &problem)) {
                if (error != nullptr) {
                    *error = "line " + std::to_string(lineNumber) + ": " + problem;
                }
                return false;
            }
            any = true;
        }
        if (any) {
            frames->push_back(frame);
        }
    }
    return true;
}

void StartScript(std::vector<ScriptFrame>&& frames) {
    g_script = std::move(frames);
    g_hasScript = true;
    g_scriptLine = 0;
    g_scriptRepeat = 0;
    // An empty script counts as finished at once, which also keeps g_script[0] below from being
    // read. Otherwise the first line is applied here, before any EndOfPoll, so the first poll
    // already sees it.
    g_scriptFinished = g_script.empty();
    if (g_scriptFinished) {
        ApplyIdleInputs();
    } else {
        ApplyFrame(g_script[0]);
    }
}

}  // namespace

// ---- Library set-up --------------------------------------------------------------------------------------

void RegisterAllocator(AllocFunction allocate, FreeFunction release) {
    g_allocate = allocate;
    g_free = release;
}

void SetAutoSleepTime(uint8_t minutes) { g_autoSleepMinutes = minutes; }
uint8_t GetAutoSleepTime() { return g_autoSleepMinutes; }

void Init() {
    g_initialised = true;
    const std::string& path = GetBootOptions().inputScript;
    if (!g_bootScriptLoaded && !path.empty()) {
        g_bootScriptLoaded = true;
        std::string error;
        if (!LoadScriptFile(path, &error)) {
            os::Panic("pad", __LINE__, "Input script %s: %s\n", path.c_str(), error.c_str());
        }
    }
}

void Reset() {}
bool IsInitialised() { return g_initialised; }

void SetPosParam(int32_t channel, float playRadius, float sensitivity) {
    if (ValidChannel(channel)) {
        g_channels[channel].settings.posParam[0] = playRadius;
        g_channels[channel].settings.posParam[1] = sensitivity;
    }
}
void SetHoriParam(int32_t channel, float playRadius, float sensitivity) {
    if (ValidChannel(channel)) {
        g_channels[channel].settings.horiParam[0] = playRadius;
        g_channels[channel].settings.horiParam[1] = sensitivity;
    }
}
void SetDistParam(int32_t channel, float playRadius, float sensitivity) {
    if (ValidChannel(channel)) {
        g_channels[channel].settings.distParam[0] = playRadius;
        g_channels[channel].settings.distParam[1] = sensitivity;
    }
}
void SetAccParam(int32_t channel, float playRadius, float sensitivity) {
    if (ValidChannel(channel)) {
        g_channels[channel].settings.accParam[0] = playRadius;
        g_channels[channel].settings.accParam[1] = sensitivity;
    }
}
void SetBtnRepeat(int32_t channel, float delaySeconds, float pulseSeconds) {
    if (ValidChannel(channel)) {
        g_channels[channel].settings.repeatDelay = delaySeconds;
        g_channels[channel].settings.repeatPulse = pulseSeconds;
    }
}
void EnableAimingMode(int32_t channel) {
    if (ValidChannel(channel)) {
        g_channels[channel].settings.aimingMode = true;
    }
}
ChannelSettings GetChannelSettings(int32_t channel) {
    return ValidChannel(channel) ? g_channels[channel].settings : ChannelSettings{};
}

// ---- Channels ------------------------------------------------------------------------------------------------

void SetConnectCallback(int32_t channel, ConnectCallback callback) {
    if (!ValidChannel(channel)) {
        return;
    }
    g_channels[channel].callback = callback;
    // Channel 0 is linked from the start, and ChangeConnection reports changes alone, so a
    // callback set later would miss that link unless told here.
    if (callback != nullptr && g_channels[channel].connected) {
        callback(channel, kResultOk);
    }
}

// Gives at most one sample whatever the capacity, and the same one on each call until the
// channel's state changes. Zero means a bad argument, no link or a channel set to give no sample.
int32_t Read(int32_t channel, Status* samples, uint32_t capacity) {
    if (!ValidChannel(channel) || samples == nullptr || capacity == 0) {
        return 0;
    }
    const Channel& state = g_channels[channel];
    if (!state.connected || state.noSample) {
        return 0;
    }
    samples[0] = state.sample;
    samples[0].deviceType = state.device;
    // Clears the mark in the caller's copy alone. The stored sample keeps it, so a pointer enabled
    // while a line is applied is valid at the next Read.
    if (!state.pointerOn) {
        samples[0].dpdValid = 0;
    }
    return 1;
}

void EnablePointer(int32_t channel) {
    if (ValidChannel(channel)) {
        g_channels[channel].pointerOn = true;
        ++g_channels[channel].counters.pointerEnables;
    }
}

void DisablePointer(int32_t channel) {
    if (ValidChannel(channel)) {
        g_channels[channel].pointerOn = false;
        ++g_channels[channel].counters.pointerDisables;
    }
}

bool IsPointerEnabled(int32_t channel) { return ValidChannel(channel) && g_channels[channel].pointerOn; }

int32_t Probe(int32_t channel, uint32_t* deviceType) {
    const bool connected = ValidChannel(channel) && g_channels[channel].connected;
    if (deviceType != nullptr) {
        *deviceType = connected ? g_channels[channel].device : kDeviceNotFound;
    }
    return connected ? kResultOk : kResultNoController;
}

void Disconnect(int32_t channel) {
    if (!ValidChannel(channel)) {
        return;
    }
    ++g_channels[channel].counters.disconnects;
    ChangeConnection(channel, false);
}

void ControlMotor(int32_t channel, bool on) {
    if (!ValidChannel(channel)) {
        return;
    }
    Channel& state = g_channels[channel];
    // A remote that is not linked has no motor to switch.
    if (!state.connected) {
        on = false;
    }
    // The history holds changes, not calls: on, on, off leaves two entries. Each is stamped with
    // the number of polls ended so far.
    if (state.motorOn != on) {
        state.motorOn = on;
        g_motorHistory.push_back(MotorChange{g_frameCount, channel, on});
    }
}

// ---- Host side ---------------------------------------------------------------------------------------------------

void EndOfPoll() {
    // Ends one poll and moves the script on. With lines "*3 a" and "b", the first two calls apply
    // "a" again, as 1 and 2 are below 3; the third resets the count and applies "b". So polls 1 to
    // 3 see A and poll 4 sees B.
    ++g_frameCount;
    if (!g_hasScript) {
        return;
    }
    if (g_scriptFinished) {
        // A script that ends while the menu is open must not leave the game waiting for ever.
        homemenu::SetPendingChoice(homemenu::kChoiceReturnToGame);
        return;
    }
    // The answer belongs to the line just polled, so it is taken before the script moves on. A
    // line without "menu=" passes kChoiceNone, which withdraws an answer the menu did not pick up.
    homemenu::SetPendingChoice(g_script[g_scriptLine].menuChoice);
    if (++g_scriptRepeat < g_script[g_scriptLine].repeat) {
        // Applied afresh so that inputs changed in between through SetSample, or a link dropped by
        // Disconnect on a line that says "connect", return to what the line asks.
        ApplyFrame(g_script[g_scriptLine]);
        return;
    }
    g_scriptRepeat = 0;
    if (++g_scriptLine >= g_script.size()) {
        g_scriptFinished = true;
        // Keeps the last line's buttons from staying held after the script; menu answers switch to
        // return-to-game from the next call.
        ApplyIdleInputs();
        return;
    }
    ApplyFrame(g_script[g_scriptLine]);
}

uint64_t GetFrameCount() { return g_frameCount; }

bool LoadScriptText(const std::string& text, std::string* error) {
    std::vector<ScriptFrame> frames;
    // Parsed in full before anything is touched, so a bad text leaves a running script and the
    // channels as they were.
    if (!ParseScript(text, &frames, error)) {
        return false;
    }
    StartScript(std::move(frames));
    return true;
}

namespace {

// Reads a script file whole. A folder opens as a stream on this host and reads as nothing, which
// would pass for an empty script: only a regular file is taken.
bool ReadScriptFile(const std::string& path, std::string* text, std::string* error) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    const char* problem = nullptr;
    if (code || !std::filesystem::exists(status)) {
        problem = "cannot be opened";
    } else if (std::filesystem::is_directory(status)) {
        problem = "is a folder, not a file";
    } else if (!std::filesystem::is_regular_file(status)) {
        problem = "is not a regular file";
    }
    std::ifstream file;
    if (problem == nullptr) {
        file.open(path, std::ios::binary);
        if (!file) {
            problem = "cannot be opened";
        }
    }
    if (problem != nullptr) {
        if (error != nullptr) {
            *error = problem;
        }
        return false;
    }
    std::ostringstream contents;
    // An empty file inserts no characters, which sets the stream's fail bit; str() still gives an
    // empty text, and that loads as a script already finished.
    contents << file.rdbuf();
    *text = contents.str();
    return true;
}

}  // namespace

bool LoadScriptFile(const std::string& path, std::string* error) {
    std::string text;
    return ReadScriptFile(path, &text, error) && LoadScriptText(text, error);
}

bool CheckScriptFile(const std::string& path, std::string* error) {
    std::string text;
    std::vector<ScriptFrame> frames;
    // Goes through the same reading and parsing as LoadScriptFile but drops the frames, so the
    // channels and a running script stay untouched.
    return ReadScriptFile(path, &text, error) && ParseScript(text, &frames, error);
}

bool HasScript() { return g_hasScript; }
bool IsScriptFinished() { return g_hasScript && g_scriptFinished; }

void SetConnected(int32_t channel, bool connected) {
    if (ValidChannel(channel)) {
        ChangeConnection(channel, connected);
    }
}

bool IsConnected(int32_t channel) { return ValidChannel(channel) && g_channels[channel].connected; }

void SetSample(int32_t channel, const Status& sample) {
    if (ValidChannel(channel)) {
        g_channels[channel].sample = sample;
        // Read and Probe take the type from the channel, so it has to follow the sample. A running
        // script replaces the sample at the next EndOfPoll but keeps this type until an "ext="
        // token.
        g_channels[channel].device = sample.deviceType;
    }
}

Status GetSample(int32_t channel) { return ValidChannel(channel) ? g_channels[channel].sample : Status{}; }

void SetNoSample(int32_t channel, bool noSample) {
    if (ValidChannel(channel)) {
        g_channels[channel].noSample = noSample;
    }
}

bool IsMotorOn(int32_t channel) { return ValidChannel(channel) && g_channels[channel].motorOn; }

const std::vector<MotorChange>& GetMotorHistory() { return g_motorHistory; }

ChannelCounters GetChannelCounters(int32_t channel) {
    return ValidChannel(channel) ? g_channels[channel].counters : ChannelCounters{};
}

void ResetStandIn() {
    for (Channel& state : g_channels) {
        // Callbacks, settings and counters go with the rest, and no disconnect is reported, as the
        // callbacks are dropped, not called. SetIdleChannels has to come after, or its link on
        // channel 0 would be wiped.
        state = Channel{};
    }
    SetIdleChannels();
    g_motorHistory.clear();
    g_frameCount = 0;
    g_hasScript = false;
    g_script.clear();
    g_scriptLine = 0;
    g_scriptRepeat = 0;
    g_scriptFinished = false;
    g_allocate = nullptr;
    g_free = nullptr;
    g_autoSleepMinutes = 0;
}

namespace {
// The idle controllers are there from the start, before any test or the game touches the stand-in.
const bool g_idleAtStart = (SetIdleChannels(), true);
}  // namespace

}  // namespace console::pad
