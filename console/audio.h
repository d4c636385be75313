// Host stand-in for the console's sound libraries: the voice library (voices by priority with a drop
// callback, DSP-ADPCM sources by nibble address with a loop context and a ran-out state, 16-bit PCM
// voices fed frame by frame, conversion against the 32 kHz output rate), the per-voice mixer (input
// and fader in tenths of a decibel, -960 meaning off, pan and surround pan 0-127, the sound modes)
// and the audio output (the frame callback, and a 16-bit stereo 32 kHz WAV file, see --audio-out).
//
// The DSP runs in step with the OS clock: Update mixes every output sample that is due by the clock
// (exactly 32,000 stereo samples per second of ticks, so 32,000 per 60 virtual frames), and the
// console's frame calls it once per main-loop pass. Mix produces samples directly (tests, benchmark).
// Mixing allocates nothing. All calls are made from the main thread; the library serialises them
// anyway, so a second thread can do no harm.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console::audio {

// ==== Output ============================================================================================

constexpr uint32_t kOutputRate = 32000;      // stereo samples per second
constexpr uint32_t kSamplesPerAudioFrame = 96;  // the frame callback runs every 3 ms of output
constexpr uint32_t kVoiceCount = 64;

// Starts the voice library: every voice free, the mixer in stereo, nothing registered. When the
// settings name an audio output file (console/settings.h), the WAV file is opened (a new one each
// Init; the one before is closed first). The clock starts counting from here.
void Init();
// Stops the library: mixes what is due, closes the WAV file (its header then holds the exact length),
// frees every voice without calling drop callbacks.
void Quit();
bool IsInitialised();

// The output rate choice (0: 32 kHz, 1: 48 kHz); the host always mixes at 32 kHz and only keeps it.
void SetDspSampleRate(uint32_t rate);
uint32_t GetDspSampleRate();
// Voice-library output mode (0 stereo, 1 surround, 2 matrix surround): kept, the downmix follows the
// mixer's sound mode.
void SetMode(uint32_t mode);
uint32_t GetMode();
// The output compressor: kept, the host never compresses (samples are clamped to 16 bits).
void SetCompressor(bool on);

// Called once at the start of every audio frame (kSamplesPerAudioFrame samples), inside mixing.
// Returns the callback it replaces.
using FrameCallback = void (*)();
FrameCallback RegisterFrameCallback(FrameCallback callback);

// Mixes everything that is due by the OS clock (see above) into the WAV file if one is open.
// Returns the number of stereo samples mixed by this call.
uint32_t Update();
// Mixes sampleCount stereo samples (interleaved left, right) into out, as the DSP would next, without
// regard to the clock and without writing the WAV file.
void Mix(int16_t* out, uint32_t sampleCount);
// Stereo samples mixed since Init (by Update and Mix).
uint64_t GetMixedSampleCount();

// ---- WAV output (16-bit stereo 32 kHz) ------------------------------------------------------------------
// Opens (replacing any open one) the file that Update writes; false when it cannot be created.
bool OpenWavOutput(const char* path);
// Patches the header with the final length and closes it; nothing when none is open.
void CloseWavOutput();
bool IsWavOutputOpen();

// ==== Sample memory =======================================================================================

// The DSP reads sample data from the two memory banks by physical address: the first bank from 0, the
// second from 0x10000000. The byte address of a pointer inside either bank, or 0 for any other
// pointer (nothing the DSP can reach lies at 0). A nibble address is the byte address times 2.
uint32_t GetDspByteAddress(const void* pointer);
// Memory outside the banks (the checking builds take bank blocks from the host allocator) becomes
// reachable once mapped: it gets byte addresses from 0x20000000 on, until it is unmapped. Returns the
// block's byte address, or 0 when the map is full or the block is empty.
uint32_t MapDspMemory(const void* start, size_t bytes);
void UnmapDspMemory(const void* start);
// The host has no data cache between the CPU and the DSP; kept for the form of the console's calls.
void FlushDataCache(const void* start, size_t bytes);

// ==== Voices ===============================================================================================

// An acquired voice; the library owns it.
struct Voice;

// Priorities 1 (lowest) to 31 (highest).
constexpr uint32_t kPriorityLowest = 1;
constexpr uint32_t kPriorityHighest = 31;

// Called, inside AcquireVoice, when a voice is taken back for a request of higher priority; the voice
// then belongs to the new owner, so the callback only forgets it.
using DropCallback = void (*)(Voice* voice, uintptr_t userContext);

// A free voice (the lowest-numbered one), or, when none is free, the voice of the lowest priority below
// the one asked for (the longest held of those) after its owner's drop callback; null when none
// qualifies or the priority is out of range. The voice starts stopped, with no source and the mixer
// channel at its defaults (input -960, muted).
Voice* AcquireVoice(uint32_t priority, DropCallback callback, uintptr_t userContext);
void FreeVoice(Voice* voice);
uintptr_t GetVoiceUserContext(const Voice* voice);
uint32_t GetVoiceIndex(const Voice* voice);
// How many voices are held.
uint32_t GetVoicesInUse();

enum VoiceState : uint32_t { kVoiceStopped = 0, kVoiceRunning = 1 };
void SetVoiceState(Voice* voice, uint32_t state);
uint32_t GetVoiceState(const Voice* voice);

// Voice types (normal, or a stream whose data is rewritten while it plays): kept; both decode alike.
enum VoiceType : uint32_t { kVoiceTypeNormal = 0, kVoiceTypeStream = 1 };
void SetVoiceType(Voice* voice, uint32_t type);

// ---- DSP-ADPCM by nibble address ----------------------------------------------------------------------
// The data is 8-byte frames: a header byte (predictor index in the high nibble, scale exponent in the
// low nibble) and fourteen 4-bit samples. Nibble addresses count from physical address 0; the nibble at
// a multiple of 16 is a frame's header, which the DSP reads and steps over.
struct AdpcmParameters {
    int16_t coefficients[16] = {};  // eight predictor pairs
    uint16_t gain = 0;              // kept (always 0 for sound data)
    uint16_t predictorScale = 0;
    int16_t history1 = 0;           // the previous decoded sample
    int16_t history2 = 0;           // the one before
};
struct AdpcmLoopContext {
    uint16_t predictorScale = 0;
    int16_t history1 = 0;
    int16_t history2 = 0;
};

enum SampleFormat : uint16_t { kFormatAdpcm = 0 };

// The address block, each address given as high and low 16-bit halves. The voice plays from the
// current address to the end address (inclusive); then, with the loop flag, it goes on at the loop
// address taking the loop context (predictor, scale and both history samples; a loop address on a
// frame's header nibble reads that header instead of the context's predictor and scale), and without
// it the voice has run out: its current address becomes
// the loop address and it stops.
struct VoiceAddresses {
    uint16_t loopFlag = 0;
    uint16_t format = kFormatAdpcm;
    uint16_t loopAddressHi = 0;
    uint16_t loopAddressLo = 0;
    uint16_t endAddressHi = 0;
    uint16_t endAddressLo = 0;
    uint16_t currentAddressHi = 0;
    uint16_t currentAddressLo = 0;

    // An ADPCM block from whole nibble addresses, split into their halves.
    static VoiceAddresses Adpcm(bool loop, uint32_t loopAddress, uint32_t endAddress, uint32_t currentAddress) {
        VoiceAddresses addresses;
        addresses.loopFlag = loop ? 1 : 0;
        addresses.format = kFormatAdpcm;
        addresses.loopAddressHi = static_cast<uint16_t>(loopAddress >> 16);
        addresses.loopAddressLo = static_cast<uint16_t>(loopAddress);
        addresses.endAddressHi = static_cast<uint16_t>(endAddress >> 16);
        addresses.endAddressLo = static_cast<uint16_t>(endAddress);
        addresses.currentAddressHi = static_cast<uint16_t>(currentAddress >> 16);
        addresses.currentAddressLo = static_cast<uint16_t>(currentAddress);
        return addresses;
    }
};
void SetVoiceAdpcm(Voice* voice, const AdpcmParameters& parameters);
void SetVoiceAdpcmLoop(Voice* voice, const AdpcmLoopContext& loop);
// Also resets the sample-rate converter. Addresses the DSP cannot reach stop the voice when it gets
// there (it has run out), never a read outside the banks.
void SetVoiceAddr(Voice* voice, const VoiceAddresses& addresses);
// The nibble address the voice will read next.
uint32_t GetVoiceCurrentAddress(const Voice* voice);

// ---- Sample-rate conversion against the 32 kHz output -------------------------------------------------
// 0: none (one source sample per output sample), 1: linear, 2-4: the console's polyphase filters (on
// the host also linear interpolation).
void SetVoiceSrcType(Voice* voice, uint32_t type);
// Source samples per output sample (source rate / 32000). Capped at kMaxSrcRatio so that a voice
// never decodes more than that many samples per output sample; negative or not-a-number is 0 (holds).
constexpr float kMaxSrcRatio = 4.0f;
void SetVoiceSrcRatio(Voice* voice, float ratio);
float GetVoiceSrcRatio(const Voice* voice);

// ---- 16-bit PCM voices (video sound) -------------------------------------------------------------------
// Turns the voice into a PCM voice fed from a queue (1 or 2 interleaved channels; a stereo voice plays
// its left and right channels to the left and right outputs and ignores pan). The source rate is set
// with SetVoiceSrcRatio (rate / 32000). When the queue runs dry the voice plays silence and stays
// running. Returns false for other channel counts.
constexpr uint32_t kPcmQueueFrames = 16384;  // per voice
bool SetVoicePcmQueue(Voice* voice, uint32_t channels);
// Appends frames (frameCount x channels samples); returns how many frames fitted.
uint32_t QueueVoicePcm(Voice* voice, const int16_t* samples, uint32_t frameCount);
uint32_t GetVoicePcmQueued(const Voice* voice);
void ClearVoicePcm(Voice* voice);

// ==== Per-voice mixer ======================================================================================

// Levels in tenths of a decibel: -960 (-96.0 dB) and below are silence, 0 is unity, at most +60.
constexpr int32_t kLevelOff = -960;
// Sound modes of the mixer (the downmix of the stereo output).
enum SoundMode : uint32_t { kSoundModeMono = 0, kSoundModeStereo = 1, kSoundModeSurround = 2, kSoundModeDpl2 = 3 };
void MixInit();
void MixSetSoundMode(uint32_t mode);
uint32_t MixGetSoundMode();

// Channel set-up: pan 0 left .. 127 right (64 centre), surround pan 0 behind .. 127 in front. The
// aux sends are kept (the host has no effects buses). Unmuted unless mode has kMixModeMute.
constexpr uint32_t kMixModeMute = 0x8;
void MixInitChannel(Voice* voice, uint32_t mode, int32_t input, int32_t auxA, int32_t auxB, int32_t auxC,
                    int32_t pan, int32_t surroundPan, int32_t fader);
void MixReleaseChannel(Voice* voice);
void MixSetInput(Voice* voice, int32_t input);
void MixSetFader(Voice* voice, int32_t fader);
void MixSetPan(Voice* voice, int32_t pan);
void MixSetSPan(Voice* voice, int32_t surroundPan);
void MixMute(Voice* voice);
void MixUnMute(Voice* voice);
// Changes made by the MixSet* calls reach the output at the next MixUpdateSettings (which the frame
// callback calls), as on the console.
void MixUpdateSettings();

// What a voice's channel holds (applied values), for tests.
struct ChannelSettings {
    int32_t input = kLevelOff;
    int32_t fader = 0;
    int32_t pan = 64;
    int32_t surroundPan = 127;
    int32_t auxA = kLevelOff;
    int32_t auxB = kLevelOff;
    int32_t auxC = kLevelOff;
    bool muted = true;
};
ChannelSettings GetChannelSettings(const Voice* voice);

}  // namespace console::audio
