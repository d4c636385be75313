// Host implementation of the console's sound libraries: voices, their sources, the per-voice mixer and
// the output clocked by the OS ticks. Decoding and mixing use whole numbers only, so a run repeats to
// the bit; nothing here allocates once the library is started.
#include "console/audio.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "console/os.h"
#include "console/settings.h"

namespace console::audio {
namespace {

constexpr uint32_t kOne = 0x10000;  // 1.0 in the converter's 16.16 position
// Byte addresses as the decoder sees them fall into three ranges: bank 0 counts from 0, bank 1
// from here, and blocks mapped by MapDspMemory from kMappedBase up. ReadDspByte picks the memory
// by range alone, so the ranges must not overlap.
constexpr uint32_t kMem2Base = 0x10000000u;
// Addresses of either bank stay below this so that nibble addresses fit 32 bits.
constexpr uint32_t kBankWindow = 0x10000000u;
constexpr uint32_t kMappedBase = 0x20000000u;
// Sample addresses count nibbles, twice the byte address, so a byte address must stay below
// 0x80000000: 0x7FFFFFF0 doubled is 0xFFFFFFE0, which still fits 32 bits.
constexpr uint32_t kMappedLimit = 0x7FFFFFF0u;
constexpr uint32_t kMaxMappings = 4096;

}  // namespace

// Where a voice's samples come from (a voice is a named type, so its members' types are too).
enum class Source : uint8_t { None, Adpcm, PcmQueue };

// One playing channel: a source (ADPCM read from sample memory or a queue of PCM frames), a
// converter that resamples it to the output rate, and the gains that place it in the mix. The
// slots are reused, so ResetVoice returns everything but the index to these defaults.
struct Voice {
    uint32_t index = 0;
    bool inUse = false;
    uint32_t priority = 0;
    uint64_t acquiredOrder = 0;
    DropCallback dropCallback = nullptr;
    uintptr_t userContext = 0;

    uint32_t state = kVoiceStopped;
    uint32_t type = kVoiceTypeNormal;
    Source source = Source::None;

    // ADPCM decoder.
    AdpcmParameters adpcm;
    AdpcmLoopContext loop;
    uint16_t predictorScale = 0;
    // The last two decoded samples, newest first; the predictor builds the next sample from them,
    // so they must match the point in the stream where decoding starts.
    int32_t history1 = 0;
    int32_t history2 = 0;
    bool looping = false;
    uint32_t loopAddress = 0;
    uint32_t endAddress = 0;
    // Address of the next nibble to decode. A frame is 16 nibbles: two of header, then 14 samples.
    uint32_t currentAddress = 0;
    // The last sample before the end was decoded and the voice is not looping: the next fetch runs out.
    bool exhausted = false;

    // 16-bit PCM queue.
    uint32_t channels = 1;
    // Ring of frames in g_pcmQueues: queueHead is the next frame to play, and the next free slot
    // is (queueHead + queueCount) modulo kPcmQueueFrames.
    uint32_t queueHead = 0;
    uint32_t queueCount = 0;

    // Sample-rate converter: output = previous + (current - previous) x position, per channel.
    uint32_t srcType = 0;
    float ratio = 1.0f;
    // Source samples consumed per output sample, in 16.16: 0x8000 plays at half speed, 0x18000 at
    // one and a half.
    uint32_t step = kOne;
    uint32_t position = 2 * kOne;  // two source samples are fetched before the first output
    int32_t previous[2] = {0, 0};
    int32_t current[2] = {0, 0};

    // Mixer channel: what the MixSet* calls asked for, and what the output uses.
    ChannelSettings pending;
    ChannelSettings applied;
    // Set when pending was changed and not yet copied to applied; MixUpdateSettings copies only
    // such voices.
    bool dirty = false;
    int32_t gainLeft = 0;   // 16.16
    int32_t gainRight = 0;  // 16.16
};

namespace {

// All the state of the library. The lock is recursive because public functions call one another
// while holding it (Init opens the WAV output, MapDspMemory looks up an address) and because the
// frame and drop callbacks run under it.
struct Library {
    std::recursive_mutex lock;
    bool initialised = false;
    Voice voices[kVoiceCount];
    uint64_t acquireCounter = 0;
    uint32_t dspSampleRate = 0;
    uint32_t mode = 0;
    bool compressor = true;
    uint32_t soundMode = kSoundModeStereo;
    FrameCallback frameCallback = nullptr;
    // Carried over from one MixLocked call to the next, so the frame callback comes once per audio
    // frame however the caller slices its requests.
    uint32_t samplesLeftInAudioFrame = 0;
    uint64_t mixedSamples = 0;

    // The clock: time counted since Init on the OS's whole time (a gap between two updates longer than
    // the 32-bit tick's wrap is counted in full) and the samples due by it that Update has mixed.
    uint64_t lastTime = 0;
    uint64_t ticksSinceInit = 0;
    uint64_t clockedSamples = 0;

    uintptr_t bankStart[2] = {0, 0};
    uintptr_t bankEnd[2] = {0, 0};

    std::FILE* wav = nullptr;
    uint64_t wavSamples = 0;

    // Blocks outside the banks that were mapped for the DSP.
    struct Mapping {
        // A block is found by host when a pointer is translated and by dsp when a sample is read;
        // bytes is the size asked for, so the padding added when the addresses were handed out
        // cannot be read.
        uintptr_t host = 0;
        uint32_t bytes = 0;
        uint32_t dsp = 0;
    };
    Mapping mappings[kMaxMappings];
    uint32_t mappingCount = 0;
    uint32_t nextMappedAddress = kMappedBase;
    // Index of the mapping that served the last read, used only as the place to start the next
    // search.
    uint32_t lastMapping = 0;

    float panLeft[128] = {};
    float panRight[128] = {};
};

Library& Lib() {
    static Library library;
    return library;
}

// Per-voice PCM queues live outside the voices so that untouched queues cost nothing.
int16_t g_pcmQueues[kVoiceCount][kPcmQueueFrames * 2];

// Mixing and writing go through these fixed buffers.
constexpr uint32_t kChunkSamples = 1024;
// Sums of all voices, left and right interleaved, in 32 bits so that loud voices can add up past
// 16 bits and are clamped once at the end.
int32_t g_accumulator[kSamplesPerAudioFrame * 2];
int16_t g_chunk[kChunkSamples * 2];
uint8_t g_wavBytes[kChunkSamples * 4];

int16_t Clamp16(int64_t value) {
    return static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}

// Tells whether a pointer names a slot of the table that is in use. It cannot tell owners apart:
// once a slot is given to someone else, the former owner's pointer passes again, so the owner must
// forget it when its drop callback runs.
bool IsVoice(const Voice* voice) {
    const Library& lib = Lib();
    return voice != nullptr && voice >= lib.voices && voice < lib.voices + kVoiceCount && voice->inUse;
}

// Equal-power pan: the squares of the two sides add up to 1 at every position. Pan 0 gives 1 and
// 0, 127 gives 0 and 1, and 64 gives about 0.703 and 0.711.
void ComputePanTable(Library& lib) {
    const double quarterTurn = std::acos(0.0);
    for (int pan = 0; pan < 128; ++pan) {
        const double angle = quarterTurn * pan / 127.0;
        lib.panLeft[pan] = static_cast<float>(std::cos(angle));
        lib.panRight[pan] = static_cast<float>(std::sin(angle));
    }
}

// Levels are in tenths of a decibel, so the ceiling of 60 is +6 dB; kLevelOff is the floor and
// ApplyGains takes it as silence.
int32_t ClampLevel(int32_t level) { return level > 60 ? 60 : level < kLevelOff ? kLevelOff : level; }
int32_t ClampPan(int32_t pan) { return pan < 0 ? 0 : pan > 127 ? 127 : pan; }

// Turns the applied settings into the two 16.16 gains that MixVoice multiplies by. It must run
// again whenever the applied settings or the sound mode change, as the mixer reads nothing but the
// gains.
void ApplyGains(const Library& lib, Voice& voice) {
    const ChannelSettings& settings = voice.applied;
    if (settings.muted || settings.input <= kLevelOff || settings.fader <= kLevelOff) {
        voice.gainLeft = 0;
        voice.gainRight = 0;
        return;
    }
    // Input and fader add up in tenths of a decibel: -60 in total gives 10 to the power -0.3,
    // about 0.501. Both at 60 give about 3.98, which in 16.16 still fits an int32_t easily.
    const double amplitude = std::pow(10.0, (settings.input + settings.fader) / 200.0);
    double left = 1.0;
    double right = 1.0;
    // A two-channel queue keeps its own left and right and skips the pan law, so both sides start
    // from 1.
    if (voice.source != Source::PcmQueue || voice.channels == 1) {
        // A mono source is placed by the pan law (equal power); in mono output it sits in the centre.
        const int32_t pan = lib.soundMode == kSoundModeMono ? 64 : settings.pan;
        left = lib.panLeft[pan];
        right = lib.panRight[pan];
    }
    if (lib.soundMode == kSoundModeSurround || lib.soundMode == kSoundModeDpl2) {
        // Folded into two channels, a sound behind the listener comes through 3 dB down.
        const double surround = 0.70710678 + 0.29289322 * settings.surroundPan / 127.0;
        left *= surround;
        right *= surround;
    }
    voice.gainLeft = static_cast<int32_t>(std::lround(amplitude * left * 65536.0));
    voice.gainRight = static_cast<int32_t>(std::lround(amplitude * right * 65536.0));
}

// The index is put back because it ties the slot to its ring in g_pcmQueues; losing it would make
// several voices share ring 0.
void ResetVoice(Voice& voice) {
    const uint32_t index = voice.index;
    voice = Voice();
    voice.index = index;
}

// ---- Sources ------------------------------------------------------------------------------------------------

bool ReadMappedByte(Library& lib, uint32_t byteAddress, uint8_t* value) {
    // Starts at the mapping that matched last, since successive reads tend to come from the same
    // block, then goes round the rest. The modulo keeps an old starting index in range, and with
    // no mappings the loop body, and so the division, is not reached.
    for (uint32_t probe = 0; probe < lib.mappingCount; ++probe) {
        const uint32_t index = (lib.lastMapping + probe) % lib.mappingCount;
        const Library::Mapping& mapping = lib.mappings[index];
        if (byteAddress >= mapping.dsp && byteAddress - mapping.dsp < mapping.bytes) {
            lib.lastMapping = index;
            *value = *reinterpret_cast<const uint8_t*>(mapping.host + (byteAddress - mapping.dsp));
            return true;
        }
    }
    return false;
}

// Reads one byte of sample memory, or returns false if the address lies in no bank or mapping.
// FetchAdpcm then stops the voice instead of reading foreign memory.
bool ReadDspByte(Library& lib, uint32_t byteAddress, uint8_t* value) {
    if (byteAddress >= kMappedBase) {
        return ReadMappedByte(lib, byteAddress, value);
    }
    const int bank = byteAddress < kMem2Base ? 0 : 1;
    const uint32_t offset = byteAddress - (bank == 0 ? 0u : kMem2Base);
    // A bank whose bounds are both 0 fails here for every offset.
    if (offset >= kBankWindow || lib.bankStart[bank] + offset >= lib.bankEnd[bank]) {
        return false;
    }
    *value = *reinterpret_cast<const uint8_t*>(lib.bankStart[bank] + offset);
    return true;
}

// The voice stops where it ran out; its current address names the loop address.
void RunOut(Voice& voice) {
    voice.currentAddress = voice.loopAddress;
    voice.state = kVoiceStopped;
    voice.exhausted = false;
}

// The next decoded sample, or false when the voice has run out.
bool FetchAdpcm(Library& lib, Voice& voice, int32_t* sample) {
    // The last sample went out on the previous fetch; stopping only now lets the converter use it
    // before the voice ends.
    if (voice.exhausted) {
        RunOut(voice);
        return false;
    }
    uint8_t byte = 0;
    // A multiple of 16 nibbles is the start of a frame, whose first byte is the header with
    // predictor and scale. It is stored and its two nibbles skipped. A start in the middle of a
    // frame reads no header, so the predictor and scale must come from SetVoiceAdpcm or the loop
    // context.
    if ((voice.currentAddress & 15u) == 0) {
        if (!ReadDspByte(lib, voice.currentAddress >> 1, &byte)) {
            RunOut(voice);
            return false;
        }
        voice.predictorScale = byte;
        voice.currentAddress += 2;
    }
    const uint32_t address = voice.currentAddress;
    if (!ReadDspByte(lib, address >> 1, &byte)) {
        RunOut(voice);
        return false;
    }
    // The even nibble address is the high half of the byte, the odd one the low half. The value is
    // a signed 4-bit number: 15 becomes -1 and 8 becomes -8.
    int32_t nibble = (address & 1u) != 0 ? (byte & 0x0F) : (byte >> 4);
    if (nibble >= 8) {
        nibble -= 16;
    }
    const uint32_t predictor = (voice.predictorScale >> 4) & 7u;
    const int64_t scale = int64_t{1} << (voice.predictorScale & 0x0Fu);
    // The coefficients have 11 fraction bits, so the scaled nibble is shifted up to match and 1024
    // adds a half before the final shift. With header 0x14 (predictor 1, scale 16), nibble 15 and
    // a zero history: -32768 + 1024 = -31744, shifted down by 11 gives -16.
    const int64_t value = ((nibble * scale) << 11) + 1024 +
                          int64_t{voice.adpcm.coefficients[predictor * 2]} * voice.history1 +
                          int64_t{voice.adpcm.coefficients[predictor * 2 + 1]} * voice.history2;
    const int32_t decoded = Clamp16(value >> 11);
    // The history keeps the clamped sample, the same value that is played, and the older entry
    // must be moved before the newer one is overwritten.
    voice.history2 = voice.history1;
    voice.history1 = decoded;
    *sample = decoded;

    // The end address is inclusive: the sample stored there has just been decoded and is still
    // returned.
    if (address >= voice.endAddress) {
        if (voice.looping) {
            // The decoder starts the loop from the context the sample was encoded with there, so the
            // loop repeats exactly what was encoded whatever the last frames decoded to.
            voice.currentAddress = voice.loopAddress;
            voice.predictorScale = voice.loop.predictorScale;
            voice.history1 = voice.loop.history1;
            voice.history2 = voice.loop.history2;
        } else {
            voice.currentAddress = voice.loopAddress;
            voice.exhausted = true;
        }
    } else {
        voice.currentAddress = address + 1;
    }
    return true;
}

// Takes one frame from the ring. An empty queue gives silence and leaves the voice running, so a
// late producer causes a gap and not a stop. A mono frame is copied to both sides.
void FetchPcm(Voice& voice, int32_t* left, int32_t* right) {
    if (voice.queueCount == 0) {
        *left = 0;
        *right = 0;
        return;
    }
    const int16_t* frame = &g_pcmQueues[voice.index][voice.queueHead * voice.channels];
    *left = frame[0];
    *right = voice.channels == 2 ? frame[1] : frame[0];
    voice.queueHead = (voice.queueHead + 1) % kPcmQueueFrames;
    --voice.queueCount;
}

// Adds count output samples of one voice into the accumulator.
void MixVoice(Library& lib, Voice& voice, int32_t* accumulator, uint32_t count) {
    const bool stereo = voice.source == Source::PcmQueue && voice.channels == 2;
    for (uint32_t sample = 0; sample < count; ++sample) {
        bool ranOut = false;
        // Each whole step of the position shifts current into previous and fetches a new sample. A
        // fresh voice starts at 2.0, so the first output fetches two samples, leaves the position
        // at 0 and plays the first. At step 0x8000 the next output is halfway between the two, and
        // the one after fetches again.
        while (voice.position >= kOne) {
            voice.position -= kOne;
            voice.previous[0] = voice.current[0];
            voice.previous[1] = voice.current[1];
            if (voice.source == Source::Adpcm) {
                if (!FetchAdpcm(lib, voice, &voice.current[0])) {
                    // The last sample is still heard; silence from the next output on.
                    voice.current[0] = voice.previous[0];
                    // Position 0 makes the interpolation below return exactly the previous sample,
                    // and one more output is added before the loop is left.
                    voice.position = 0;
                    ranOut = true;
                    break;
                }
            } else {
                FetchPcm(voice, &voice.current[0], &voice.current[1]);
            }
        }
        // Widened to 64 bits because the difference of two samples can reach 65535, and times a
        // fraction of up to 65535 that would overflow 32 bits.
        const int64_t fraction = voice.position;
        const int64_t left = voice.previous[0] + (((voice.current[0] - voice.previous[0]) * fraction) >> 16);
        const int64_t right =
            stereo ? voice.previous[1] + (((voice.current[1] - voice.previous[1]) * fraction) >> 16) : left;
        accumulator[sample * 2] += static_cast<int32_t>((left * voice.gainLeft) >> 16);
        accumulator[sample * 2 + 1] += static_cast<int32_t>((right * voice.gainRight) >> 16);
        // RunOut has already stopped the voice, so MixAudioFrame skips it from the next call on;
        // the rest of this block gets nothing from it.
        if (ranOut) {
            return;
        }
        voice.position += voice.step;
    }
}

// Mixes count samples (at most one audio frame's worth) into out.
void MixAudioFrame(Library& lib, int16_t* out, uint32_t count) {
    std::memset(g_accumulator, 0, sizeof(int32_t) * count * 2);
    for (Voice& voice : lib.voices) {
        if (voice.inUse && voice.state == kVoiceRunning && voice.source != Source::None) {
            MixVoice(lib, voice, g_accumulator, count);
        }
    }
    for (uint32_t index = 0; index < count * 2; ++index) {
        out[index] = Clamp16(g_accumulator[index]);
    }
}

// Produces any number of samples by cutting the request at audio frame borders. With 10 samples
// left in the frame and 25 asked for, it mixes 10, runs the callback, then mixes 15 of the new
// frame if a frame is that long.
void MixLocked(Library& lib, int16_t* out, uint32_t sampleCount) {
    while (sampleCount > 0) {
        if (lib.samplesLeftInAudioFrame == 0) {
            lib.samplesLeftInAudioFrame = kSamplesPerAudioFrame;
            // Called before the frame's samples are mixed, so voice changes and PCM queued in the
            // callback are heard in that same frame.
            if (lib.frameCallback != nullptr) {
                lib.frameCallback();
            }
        }
        const uint32_t count = sampleCount < lib.samplesLeftInAudioFrame ? sampleCount : lib.samplesLeftInAudioFrame;
        // Tested on every round, after the callback, so mixing without Init, or after a callback
        // that called Quit, gives silence while the samples are still counted.
        if (lib.initialised) {
            MixAudioFrame(lib, out, count);
        } else {
            std::memset(out, 0, sizeof(int16_t) * count * 2);
        }
        lib.samplesLeftInAudioFrame -= count;
        lib.mixedSamples += count;
        out += count * 2;
        sampleCount -= count;
    }
}

// ---- WAV ----------------------------------------------------------------------------------------------------

void PutLe32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}
void PutLe16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The 44-byte header for the samples written so far; rewritten after every write so that the file is
// whole even if the process ends without closing it.
void WriteWavHeader(Library& lib) {
    uint8_t header[44];
    const uint64_t dataBytes64 = lib.wavSamples * 4;
    // The sizes in the header are 32-bit. At the cap the RIFF size is 0xFFFFFFD3 + 36 =
    // 0xFFFFFFF7, which does not wrap; a longer recording keeps its samples but the header stops
    // growing.
    const uint32_t dataBytes = dataBytes64 > 0xFFFFFFD3u ? 0xFFFFFFD3u : static_cast<uint32_t>(dataBytes64);
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1);  // PCM
    PutLe16(header + 22, 2);
    PutLe32(header + 24, kOutputRate);
    PutLe32(header + 28, kOutputRate * 4);
    PutLe16(header + 32, 4);
    PutLe16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, dataBytes);
    std::fseek(lib.wav, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), lib.wav);
    // Back to the end, or the next samples would overwrite the start of the data.
    std::fseek(lib.wav, 0, SEEK_END);
}

// Bytes are placed one by one so that the file is little-endian on any host. The count is limited
// to kChunkSamples by the size of g_wavBytes.
void WriteWav(Library& lib, const int16_t* samples, uint32_t count) {
    for (uint32_t index = 0; index < count * 2; ++index) {
        PutLe16(g_wavBytes + index * 2, static_cast<uint16_t>(samples[index]));
    }
    std::fwrite(g_wavBytes, 1, count * 4, lib.wav);
    lib.wavSamples += count;
}

void CloseWavLocked(Library& lib) {
    if (lib.wav != nullptr) {
        WriteWavHeader(lib);
        std::fclose(lib.wav);
        lib.wav = nullptr;
    }
}

// Brings the output up to the clock: works out how many samples should exist by now, mixes the
// missing ones in chunks and returns their number. The lock must be held.
uint32_t UpdateLocked(Library& lib) {
    if (!lib.initialised) {
        return 0;
    }
    const uint64_t now = os::GetTime();
    // A time source a test puts in place may start below the last time read: that counts as no time.
    lib.ticksSinceInit += now > lib.lastTime ? now - lib.lastTime : 0;
    lib.lastTime = now;
    // Whole samples due: 32,000 per second of ticks, counted from Init so nothing drifts.
    const uint64_t due = lib.ticksSinceInit / os::kTicksPerSecond * kOutputRate +
                         lib.ticksSinceInit % os::kTicksPerSecond * kOutputRate / os::kTicksPerSecond;
    // Counted apart from mixedSamples, because samples pulled through Mix do not belong to the
    // clock. After 2.5 seconds the total due is 2 x 32,000 + 16,000 = 80,000; dividing out the
    // whole seconds first keeps the products small.
    uint64_t remaining = due - lib.clockedSamples;
    const uint32_t total = static_cast<uint32_t>(remaining);
    while (remaining > 0) {
        const uint32_t count = remaining < kChunkSamples ? static_cast<uint32_t>(remaining) : kChunkSamples;
        MixLocked(lib, g_chunk, count);
        if (lib.wav != nullptr) {
            WriteWav(lib, g_chunk, count);
        }
        remaining -= count;
    }
    lib.clockedSamples = due;
    if (lib.wav != nullptr && total > 0) {
        WriteWavHeader(lib);
        std::fflush(lib.wav);
    }
    return total;
}

}  // namespace

// ==== Output =================================================================================================

void Init() {
    // Starts over from a known state: a recording still open is finished, the voices are dropped
    // without their callbacks and the clock starts at the present time. Mapped sample memory is
    // left as it is, here and in Quit.
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    CloseWavLocked(lib);
    for (uint32_t index = 0; index < kVoiceCount; ++index) {
        lib.voices[index] = Voice();
        lib.voices[index].index = index;
    }
    lib.acquireCounter = 0;
    lib.dspSampleRate = 0;
    lib.mode = 0;
    lib.compressor = true;
    lib.soundMode = kSoundModeStereo;
    lib.frameCallback = nullptr;
    lib.samplesLeftInAudioFrame = 0;
    lib.mixedSamples = 0;
    lib.lastTime = os::GetTime();
    lib.ticksSinceInit = 0;
    lib.clockedSamples = 0;
    os::GetMemoryBank(0, &lib.bankStart[0], &lib.bankEnd[0]);
    os::GetMemoryBank(1, &lib.bankStart[1], &lib.bankEnd[1]);
    ComputePanTable(lib);
    lib.initialised = true;
    const char* path = settings::GetAudioOutPath();
    if (path != nullptr && path[0] != '\0' && !OpenWavOutput(path)) {
        os::Report("audio: cannot write \"%s\"\n", path);
    }
}

void Quit() {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    // Mixes what is due up to now before the file is closed, so the end of a recording is not cut
    // off; it has to come before initialised is cleared.
    UpdateLocked(lib);
    CloseWavLocked(lib);
    for (Voice& voice : lib.voices) {
        ResetVoice(voice);
    }
    lib.frameCallback = nullptr;
    lib.initialised = false;
}

bool IsInitialised() { return Lib().initialised; }

// Only kept for the getter; the mixer works at kOutputRate whatever is set here.
void SetDspSampleRate(uint32_t rate) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    Lib().dspSampleRate = rate;
}
uint32_t GetDspSampleRate() { return Lib().dspSampleRate; }

void SetMode(uint32_t mode) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    Lib().mode = mode;
}
uint32_t GetMode() { return Lib().mode; }

void SetCompressor(bool on) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    Lib().compressor = on;
}

// Returns the callback it replaces so that the caller can chain to it or put it back. Passing null
// turns the callback off, and Init and Quit clear it.
FrameCallback RegisterFrameCallback(FrameCallback callback) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    const FrameCallback previous = Lib().frameCallback;
    Lib().frameCallback = callback;
    return previous;
}

uint32_t Update() {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    return UpdateLocked(lib);
}

// Gives samples straight to the caller, apart from the clock and the WAV file. The voices advance,
// so what is taken here is not heard again in Update.
void Mix(int16_t* out, uint32_t sampleCount) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    MixLocked(lib, out, sampleCount);
}

uint64_t GetMixedSampleCount() { return Lib().mixedSamples; }

bool OpenWavOutput(const char* path) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    CloseWavLocked(lib);
    if (path == nullptr) {
        return false;
    }
    lib.wav = std::fopen(path, "wb");
    if (lib.wav == nullptr) {
        return false;
    }
    lib.wavSamples = 0;
    WriteWavHeader(lib);
    return true;
}

void CloseWavOutput() {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    CloseWavLocked(Lib());
}

bool IsWavOutputOpen() { return Lib().wav != nullptr; }

// ==== Sample memory ============================================================================================

uint32_t GetDspByteAddress(const void* pointer) {
    Library& lib = Lib();
    uintptr_t start = 0;
    uintptr_t end = 0;
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    for (int bank = 0; bank < 2; ++bank) {
        // The bounds are asked for anew and stored, so ReadDspByte follows a bank that changed
        // after Init. As 0 means that nothing was found, a bank does not answer for its very first
        // byte.
        os::GetMemoryBank(bank, &start, &end);
        if (address > start && address < end && address - start < kBankWindow) {
            lib.bankStart[bank] = start;
            lib.bankEnd[bank] = end;
            return static_cast<uint32_t>(address - start) + (bank == 0 ? 0u : kMem2Base);
        }
    }
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    for (uint32_t index = 0; index < lib.mappingCount; ++index) {
        const Library::Mapping& mapping = lib.mappings[index];
        if (address >= mapping.host && address - mapping.host < mapping.bytes) {
            return mapping.dsp + static_cast<uint32_t>(address - mapping.host);
        }
    }
    return 0;
}

// Gives a block outside the banks an address the decoder can use, or 0 on failure. Memory that
// already has an address keeps it. The block is not copied, so it must stay alive until it is
// unmapped.
uint32_t MapDspMemory(const void* start, size_t bytes) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    const uint32_t existing = GetDspByteAddress(start);
    if (existing != 0) {
        return existing;
    }
    if (start == nullptr || bytes == 0 || bytes > kMappedLimit - kMappedBase || lib.mappingCount >= kMaxMappings) {
        return 0;
    }
    // Addresses are handed out upwards and a freed range is not used again until no mapping is
    // left, when counting starts from the base.
    if (lib.mappingCount == 0) {
        lib.nextMappedAddress = kMappedBase;
    }
    // Rounded up to 32 bytes, so each block starts on a multiple of 32: 100 bytes take up 128. A
    // byte address that is a multiple of 8 is also the start of an ADPCM frame.
    const uint32_t size = static_cast<uint32_t>((bytes + 31) & ~size_t{31});
    if (kMappedLimit - lib.nextMappedAddress < size) {
        return 0;
    }
    Library::Mapping& mapping = lib.mappings[lib.mappingCount++];
    mapping.host = reinterpret_cast<uintptr_t>(start);
    mapping.bytes = static_cast<uint32_t>(bytes);
    mapping.dsp = lib.nextMappedAddress;
    lib.nextMappedAddress += size;
    return mapping.dsp;
}

void UnmapDspMemory(const void* start) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    for (uint32_t index = 0; index < lib.mappingCount; ++index) {
        if (lib.mappings[index].host == reinterpret_cast<uintptr_t>(start)) {
            // The last entry fills the hole, as the order of the table carries no meaning. A voice
            // still playing from the block finds its next read failing and stops.
            lib.mappings[index] = lib.mappings[--lib.mappingCount];
            lib.lastMapping = 0;
            return;
        }
    }
}

void FlushDataCache(const void* /*start*/, size_t /*bytes*/) {}

// ==== Voices ===================================================================================================

Voice* AcquireVoice(uint32_t priority, DropCallback callback, uintptr_t userContext) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    if (!lib.initialised || priority < kPriorityLowest || priority > kPriorityHighest) {
        return nullptr;
    }
    Voice* chosen = nullptr;
    for (Voice& voice : lib.voices) {
        if (!voice.inUse) {
            chosen = &voice;
            break;
        }
    }
    // With no free slot, a voice of strictly lower priority is taken: the lowest first, and among
    // equals the one held longest. A request of 10 against voices of 4 (acquired seventh), 4
    // (acquired third) and 10 takes the one acquired third; if all have 10 or more it gets null.
    if (chosen == nullptr) {
        for (Voice& voice : lib.voices) {
            if (voice.priority < priority &&
                (chosen == nullptr || voice.priority < chosen->priority ||
                 (voice.priority == chosen->priority && voice.acquiredOrder < chosen->acquiredOrder))) {
                chosen = &voice;
            }
        }
        if (chosen == nullptr) {
            return nullptr;
        }
        // The old owner is told before the reset, while the voice still holds its state and
        // context.
        if (chosen->dropCallback != nullptr) {
            chosen->dropCallback(chosen, chosen->userContext);
        }
    }
    ResetVoice(*chosen);
    chosen->inUse = true;
    chosen->priority = priority;
    chosen->acquiredOrder = ++lib.acquireCounter;
    chosen->dropCallback = callback;
    chosen->userContext = userContext;
    return chosen;
}

void FreeVoice(Voice* voice) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (IsVoice(voice)) {
        ResetVoice(*voice);
    }
}

uintptr_t GetVoiceUserContext(const Voice* voice) { return IsVoice(voice) ? voice->userContext : 0; }
// Unlike the other getters this does not require the voice to be in use; null gives kVoiceCount,
// one past the last valid index.
uint32_t GetVoiceIndex(const Voice* voice) { return voice != nullptr ? voice->index : kVoiceCount; }

uint32_t GetVoicesInUse() {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    uint32_t count = 0;
    for (const Voice& voice : Lib().voices) {
        count += voice.inUse ? 1u : 0u;
    }
    return count;
}

void SetVoiceState(Voice* voice, uint32_t state) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (IsVoice(voice)) {
        // Any value other than running stops the voice. The addresses and converter are left
        // alone, so a voice stopped and started again goes on from where it was.
        voice->state = state == kVoiceRunning ? kVoiceRunning : kVoiceStopped;
    }
}

uint32_t GetVoiceState(const Voice* voice) { return IsVoice(voice) ? voice->state : kVoiceStopped; }

void SetVoiceType(Voice* voice, uint32_t type) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (IsVoice(voice)) {
        voice->type = type == kVoiceTypeStream ? kVoiceTypeStream : kVoiceTypeNormal;
    }
}

void SetVoiceAdpcm(Voice* voice, const AdpcmParameters& parameters) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (IsVoice(voice)) {
        voice->adpcm = parameters;
        voice->predictorScale = parameters.predictorScale;
        voice->history1 = parameters.history1;
        voice->history2 = parameters.history2;
    }
}

void SetVoiceAdpcmLoop(Voice* voice, const AdpcmLoopContext& loop) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (IsVoice(voice)) {
        voice->loop = loop;
    }
}

// Makes the voice an ADPCM voice and sets its range, in nibbles, from 16-bit halves: high 0x0002
// and low 0x0010 give 0x00020010. The converter is emptied, but the predictor and history stay as
// SetVoiceAdpcm left them, so the two calls may come in either order.
void SetVoiceAddr(Voice* voice, const VoiceAddresses& addresses) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (!IsVoice(voice)) {
        return;
    }
    voice->source = Source::Adpcm;
    voice->looping = addresses.loopFlag != 0;
    voice->loopAddress = (uint32_t{addresses.loopAddressHi} << 16) | addresses.loopAddressLo;
    voice->endAddress = (uint32_t{addresses.endAddressHi} << 16) | addresses.endAddressLo;
    voice->currentAddress = (uint32_t{addresses.currentAddressHi} << 16) | addresses.currentAddressLo;
    voice->exhausted = false;
    voice->position = 2 * kOne;
    voice->previous[0] = voice->previous[1] = 0;
    voice->current[0] = voice->current[1] = 0;
}

uint32_t GetVoiceCurrentAddress(const Voice* voice) { return IsVoice(voice) ? voice->currentAddress : 0; }

void SetVoiceSrcType(Voice* voice, uint32_t type) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (IsVoice(voice)) {
        voice->srcType = type;
        // Type 0 ignores the ratio and plays one source sample per output sample; the ratio is
        // kept and counts again when another type is set.
        voice->step = type == 0 ? kOne : static_cast<uint32_t>(std::lround(voice->ratio * kOne));
    }
}

void SetVoiceSrcRatio(Voice* voice, float ratio) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (!IsVoice(voice)) {
        return;
    }
    // A huge ratio would decode without bound; NaN fails both tests and becomes 0.
    voice->ratio = ratio > kMaxSrcRatio ? kMaxSrcRatio : ratio >= 0.0f ? ratio : 0.0f;
    // A ratio of 1.5 becomes a step of 98304. At 0 the position stands still and the voice holds
    // the same sample.
    voice->step = voice->srcType == 0 ? kOne : static_cast<uint32_t>(std::lround(voice->ratio * kOne));
}

float GetVoiceSrcRatio(const Voice* voice) { return IsVoice(voice) ? voice->ratio : 0.0f; }

bool SetVoicePcmQueue(Voice* voice, uint32_t channels) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (!IsVoice(voice) || (channels != 1 && channels != 2)) {
        return false;
    }
    voice->source = Source::PcmQueue;
    voice->channels = channels;
    voice->queueHead = 0;
    voice->queueCount = 0;
    voice->position = 2 * kOne;
    voice->previous[0] = voice->previous[1] = 0;
    voice->current[0] = voice->current[1] = 0;
    // Whether the pan law applies depends on the source and its channel count, both just changed,
    // so the gains are worked out again.
    ApplyGains(Lib(), *voice);
    return true;
}

// Copies as many frames as fit and returns that number; the caller must offer the rest again
// later. A frame is one sample for mono and an interleaved pair for stereo.
uint32_t QueueVoicePcm(Voice* voice, const int16_t* samples, uint32_t frameCount) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (!IsVoice(voice) || voice->source != Source::PcmQueue || samples == nullptr) {
        return 0;
    }
    const uint32_t room = kPcmQueueFrames - voice->queueCount;
    const uint32_t accepted = frameCount < room ? frameCount : room;
    int16_t* queue = g_pcmQueues[voice->index];
    for (uint32_t frame = 0; frame < accepted; ++frame) {
        const uint32_t slot = (voice->queueHead + voice->queueCount + frame) % kPcmQueueFrames;
        for (uint32_t channel = 0; channel < voice->channels; ++channel) {
            queue[slot * voice->channels + channel] = samples[frame * voice->channels + channel];
        }
    }
    voice->queueCount += accepted;
    return accepted;
}

uint32_t GetVoicePcmQueued(const Voice* voice) { return IsVoice(voice) ? voice->queueCount : 0; }

// Empties the ring only; the samples the converter has already fetched are still heard.
void ClearVoicePcm(Voice* voice) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (IsVoice(voice)) {
        voice->queueHead = 0;
        voice->queueCount = 0;
    }
}

// ==== Per-voice mixer ============================================================================================

void MixInit() {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    Lib().soundMode = kSoundModeStereo;
}

void MixSetSoundMode(uint32_t mode) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    lib.soundMode = mode <= kSoundModeDpl2 ? mode : kSoundModeStereo;
    // The gains depend on the mode, so every voice in use is worked out again, from its applied
    // settings: changes still pending stay pending.
    for (Voice& voice : lib.voices) {
        if (voice.inUse) {
            ApplyGains(lib, voice);
        }
    }
}

uint32_t MixGetSoundMode() { return Lib().soundMode; }

// Sets the whole channel at once and, unlike the single setters, takes effect immediately,
// discarding any pending change. Until its gains are first worked out, a newly acquired voice is
// silent.
void MixInitChannel(Voice* voice, uint32_t mode, int32_t input, int32_t auxA, int32_t auxB, int32_t auxC,
                    int32_t pan, int32_t surroundPan, int32_t fader) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    if (!IsVoice(voice)) {
        return;
    }
    ChannelSettings settings;
    settings.input = ClampLevel(input);
    settings.auxA = ClampLevel(auxA);
    settings.auxB = ClampLevel(auxB);
    settings.auxC = ClampLevel(auxC);
    settings.pan = ClampPan(pan);
    settings.surroundPan = ClampPan(surroundPan);
    settings.fader = ClampLevel(fader);
    settings.muted = (mode & kMixModeMute) != 0;
    voice->pending = settings;
    voice->applied = settings;
    voice->dirty = false;
    ApplyGains(lib, *voice);
}

// Silences the channel without stopping the voice: while it runs it goes on consuming its source.
void MixReleaseChannel(Voice* voice) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (IsVoice(voice)) {
        voice->pending = ChannelSettings();
        voice->applied = ChannelSettings();
        voice->dirty = false;
        voice->gainLeft = 0;
        voice->gainRight = 0;
    }
}

namespace {
// Shared path of the single setters: the change goes into pending under the lock and is not heard
// until MixUpdateSettings, so several changes to a voice take effect together.
template <typename Change>
void ChangePending(Voice* voice, Change change) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    if (IsVoice(voice)) {
        change(voice->pending);
        voice->dirty = true;
    }
}
}  // namespace

void MixSetInput(Voice* voice, int32_t input) {
    ChangePending(voice, [input](ChannelSettings& settings) { settings.input = ClampLevel(input); });
}
void MixSetFader(Voice* voice, int32_t fader) {
    ChangePending(voice, [fader](ChannelSettings& settings) { settings.fader = ClampLevel(fader); });
}
void MixSetPan(Voice* voice, int32_t pan) {
    ChangePending(voice, [pan](ChannelSettings& settings) { settings.pan = ClampPan(pan); });
}
void MixSetSPan(Voice* voice, int32_t surroundPan) {
    ChangePending(voice, [surroundPan](ChannelSettings& settings) { settings.surroundPan = ClampPan(surroundPan); });
}
void MixMute(Voice* voice) {
    ChangePending(voice, [](ChannelSettings& settings) { settings.muted = true; });
}
void MixUnMute(Voice* voice) {
    ChangePending(voice, [](ChannelSettings& settings) { settings.muted = false; });
}

void MixUpdateSettings() {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    for (Voice& voice : lib.voices) {
        if (voice.inUse && voice.dirty) {
            voice.applied = voice.pending;
            voice.dirty = false;
            ApplyGains(lib, voice);
        }
    }
}

// Returns what the output is using, so a value just set shows up only after MixUpdateSettings.
ChannelSettings GetChannelSettings(const Voice* voice) {
    std::lock_guard<std::recursive_mutex> guard(Lib().lock);
    return IsVoice(voice) ? voice->applied : ChannelSettings();
}

}  // namespace console::audio
