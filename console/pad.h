// Host stand-in for the console's controller libraries: the remote's link (connection callbacks, probe,
// disconnect, the pointer sensor and the rumble motor) and the processed samples of each channel
// (held buttons, acceleration, pointer position and validity, horizon, extension type, Nunchuk stick
// and acceleration).
//
// Samples come from a scripted input file (the boot options' input script, one line per frame, see
// README) or, without one, from idle controllers: channel 0 connected with a Nunchuk and nothing held,
// channels 1 to 3 not connected. Tests may also set a channel's sample and connection directly.
//
// On the console the library samples on its own and calls its connection callback from its own
// context. Here nothing runs behind the game's back: the controller layer tells the stand-in when it
// has finished a poll (EndOfPoll), which moves the script on one frame and delivers that frame's
// connections and disconnections through the callbacks, on the calling (main) thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace console::pad {

constexpr int32_t kChannelCount = 4;

// Held-button bits of a sample (the library's published values).
constexpr uint32_t kButtonLeft = 0x0001;
constexpr uint32_t kButtonRight = 0x0002;
constexpr uint32_t kButtonDown = 0x0004;
constexpr uint32_t kButtonUp = 0x0008;
constexpr uint32_t kButtonPlus = 0x0010;
constexpr uint32_t kButtonTwo = 0x0100;
constexpr uint32_t kButtonOne = 0x0200;
constexpr uint32_t kButtonB = 0x0400;
constexpr uint32_t kButtonA = 0x0800;
constexpr uint32_t kButtonMinus = 0x1000;
constexpr uint32_t kButtonZ = 0x2000;
constexpr uint32_t kButtonC = 0x4000;
constexpr uint32_t kButtonHome = 0x8000;

// Extension device types of a sample and of a probe.
constexpr uint8_t kDeviceCore = 0;  // the remote alone
constexpr uint8_t kDeviceNunchuk = 1;
constexpr uint8_t kDeviceClassic = 2;
constexpr uint8_t kDeviceNotFound = 253;
constexpr uint8_t kDeviceUnknown = 255;

// Results of a probe, and the reason a connection callback gives for a lost controller.
constexpr int32_t kResultOk = 0;
constexpr int32_t kResultNoController = -1;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One processed sample.
struct Status {
    uint32_t hold = 0;        // held-button bits
    Vec3 acc;                 // the remote's acceleration
    Vec2 pos;                 // pointer position, -1 .. 1 each way, y positive downwards
    Vec2 horizon{1.0f, 0.0f}; // the remote's roll as a unit vector
    int8_t dpdValid = 0;      // positive while the pointer is on the screen
    uint8_t deviceType = kDeviceCore;
    Vec2 stick;               // Nunchuk stick, x right and y up positive, -1 .. 1
    Vec3 nunchukAcc;          // the Nunchuk's acceleration
};

// ---- Library set-up ----------------------------------------------------------------------------------
using AllocFunction = void* (*)(uint32_t size);
using FreeFunction = bool (*)(void* block);
void RegisterAllocator(AllocFunction allocate, FreeFunction release);
void SetAutoSleepTime(uint8_t minutes);
uint8_t GetAutoSleepTime();
// Starts the library; the first call loads the boot options' input script (a script that cannot be
// read or parsed stops the program with a message naming the line).
void Init();
void Reset();
bool IsInitialised();

// Per-channel processing parameters; recorded only (the stand-in's samples are already processed).
void SetPosParam(int32_t channel, float playRadius, float sensitivity);
void SetHoriParam(int32_t channel, float playRadius, float sensitivity);
void SetDistParam(int32_t channel, float playRadius, float sensitivity);
void SetAccParam(int32_t channel, float playRadius, float sensitivity);
void SetBtnRepeat(int32_t channel, float delaySeconds, float pulseSeconds);
void EnableAimingMode(int32_t channel);
struct ChannelSettings {
    float posParam[2] = {};
    float horiParam[2] = {};
    float distParam[2] = {};
    float accParam[2] = {};
    float repeatDelay = 0.0f;
    float repeatPulse = 0.0f;
    bool aimingMode = false;
};
ChannelSettings GetChannelSettings(int32_t channel);

// ---- Channels ------------------------------------------------------------------------------------------
// Called with (channel, kResultOk) when a controller connects and (channel, kResultNoController) when it
// goes. Installing a callback on a channel whose controller is already connected reports it at once.
using ConnectCallback = void (*)(int32_t channel, int32_t reason);
void SetConnectCallback(int32_t channel, ConnectCallback callback);

// Reads up to capacity samples, newest first; answers how many were read (0 when the channel is not
// connected or has no new sample this frame). While the pointer sensor is off a sample's pointer is
// never valid.
int32_t Read(int32_t channel, Status* samples, uint32_t capacity);

void EnablePointer(int32_t channel);
void DisablePointer(int32_t channel);
bool IsPointerEnabled(int32_t channel);

// kResultOk with the device type when a controller is connected, otherwise kResultNoController (the
// device type is then kDeviceNotFound).
int32_t Probe(int32_t channel, uint32_t* deviceType);
// Drops the channel's link; its callback reports the loss at once.
void Disconnect(int32_t channel);

// The remote's rumble motor: on or off.
void ControlMotor(int32_t channel, bool on);

// ---- Host side: frames, script and inspection ---------------------------------------------------------
// The controller layer has finished one poll: the home-button menu stand-in gets the finished frame's
// scripted answer (or "back to the game" once the script has run out), and the next frame's samples
// and connection changes take effect. Without a script only the frame count moves.
void EndOfPoll();
uint64_t GetFrameCount();

// Replaces the script (the text of an input file) and starts it at its first frame. On failure the
// previous state stays and error holds "line N: ...".
bool LoadScriptText(const std::string& text, std::string* error);
bool LoadScriptFile(const std::string& path, std::string* error);
// Reads and checks a script file without starting it (the command line checks --input up front).
bool CheckScriptFile(const std::string& path, std::string* error);
bool HasScript();
// True once every frame of the script has been polled.
bool IsScriptFinished();

// Direct feeding (tests): the channel's connection (through its callback when it changes), its sample
// (kept until replaced; the pointer is valid only while the sensor is on) and whether a read finds no
// new sample.
void SetConnected(int32_t channel, bool connected);
bool IsConnected(int32_t channel);
void SetSample(int32_t channel, const Status& sample);
Status GetSample(int32_t channel);
void SetNoSample(int32_t channel, bool noSample);

// The motor's state and every change of it, with the frame count at which it happened.
bool IsMotorOn(int32_t channel);
struct MotorChange {
    uint64_t frame;
    int32_t channel;
    bool on;
};
const std::vector<MotorChange>& GetMotorHistory();

// How often the pointer sensor was switched on and off, and the channel disconnected.
struct ChannelCounters {
    uint32_t pointerEnables = 0;
    uint32_t pointerDisables = 0;
    uint32_t disconnects = 0;
};
ChannelCounters GetChannelCounters(int32_t channel);

// Back to the start: no script, idle controllers, no callbacks, motors off, counters cleared.
void ResetStandIn();

}  // namespace console::pad
