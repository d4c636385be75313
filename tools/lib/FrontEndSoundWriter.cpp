/*
 * Synthesises the core bank's sounds sample by sample and stores them as one resource file per
 * language code. WriteCoreSoundBanks drives the work: CoreSoundBankChunks takes the list from
 * MakeCoreSounds, encodes each sound and appends it to the caller's writer. The generators share
 * no state, only kMenuSoundRate, which is also handed to the encoder so that pitch and length
 * survive a change of rate.
 */
#include "tools/lib/FrontEndSoundWriter.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"

namespace tools {
namespace {

// A tone gliding from one pitch to another under a quick attack and an exponential decay.
std::vector<int16_t> Blip(double seconds, double startHz, double endHz, double decayPerSecond, double amplitude) {
    const size_t count = static_cast<size_t>(seconds * kMenuSoundRate);
    std::vector<int16_t> pcm(count);
    const double turn = 2.0 * std::acos(-1.0);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / kMenuSoundRate;
        const double frequency = startHz + (endHz - startHz) * time / seconds;
        // The phase is summed step by step because the pitch moves. Taking the sine of frequency
        // times time instead would glide twice as far: 900 to 500 Hz would end near 100 Hz.
        phase += turn * frequency / kMenuSoundRate;
        // The first 2 ms, 64 samples at 32 kHz, ramp up from zero so that the sound doesn't start
        // with a click.
        const double attack = std::min(1.0, time / 0.002);
        const double envelope = attack * std::exp(-time * decayPerSecond);
        // A touch of the octave above gives the blip an edge.
        const double wave = std::sin(phase) + 0.3 * std::sin(2.0 * phase);
        // The two sines together stay within 1.3, so the division keeps the peak within the
        // amplitude and the cast within 16 bits.
        pcm[i] = static_cast<int16_t>(std::lround(amplitude * envelope * wave / 1.3));
    }
    return pcm;
}

// About a second of "speech": a steady tone in four syllables, each with a soft start and end.
std::vector<int16_t> SpokenLine() {
    constexpr double kSeconds = 1.0;
    constexpr double kSyllables = 4.0;
    const size_t count = static_cast<size_t>(kSeconds * kMenuSoundRate);
    std::vector<int16_t> pcm(count);
    const double turn = 2.0 * std::acos(-1.0);
    for (size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / kMenuSoundRate;
        // The fraction runs from 0 to 1 in each quarter second, so the sine rises and falls once
        // per syllable.
        const double syllable = std::sin(std::acos(-1.0) * std::fmod(time * kSyllables / kSeconds, 1.0));
        // The floor of 0.4 keeps the tone sounding between syllables: the peak swings between 4800
        // and 12000.
        const double envelope = 0.4 + 0.6 * syllable;
        pcm[i] = static_cast<int16_t>(std::lround(12000.0 * envelope * std::sin(turn * kDemoSpokenLineHz * time)));
    }
    return pcm;
}

// A steady high ring, a whole number of periods so that its loop is seamless.
std::vector<int16_t> Ring() {
    // 32000 / 3200 gives 10 samples a period, and 800 periods make 8000 samples, a quarter of a
    // second. The division is a whole-number one, so a rate that isn't a multiple of 3200 would
    // shift the pitch.
    constexpr uint32_t kPeriod = kMenuSoundRate / 3200;
    std::vector<int16_t> pcm(kPeriod * 800);
    const double turn = 2.0 * std::acos(-1.0);
    for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<int16_t>(std::lround(8000.0 * std::sin(turn * static_cast<double>(i % kPeriod) / kPeriod)));
    }
    return pcm;
}

}  // namespace

std::vector<FrontEndSound> MakeCoreSounds() {
    std::vector<FrontEndSound> sounds = MakeMenuSounds();
    sounds.push_back({kDemoSpokenLine, "sounds\\speech\\demo_line.dsp", SpokenLine()});
    sounds.push_back({kExplosionRingSound, "sounds\\fx\\explosion_ring.dsp", Ring(), true});
    return sounds;
}

std::vector<FrontEndSound> MakeMenuSounds() {
    return {
        // Back: a falling tone.
        {kMenuSoundBack, "sounds\\frontend\\back.dsp", Blip(0.16, 900.0, 500.0, 18.0, 14000.0)},
        // Click: short and bright, rising.
        {kMenuSoundClick, "sounds\\frontend\\click.dsp", Blip(0.09, 1300.0, 1700.0, 35.0, 16000.0)},
        // Move: a soft tick.
        {kMenuSoundMove, "sounds\\frontend\\move.dsp", Blip(0.05, 2200.0, 2200.0, 60.0, 9000.0)},
    };
}

// Adds no terminator; the caller writes it after the last chunk.
void CoreSoundBankChunks(ChunkWriter& writer) {
    for (const FrontEndSound& sound : MakeCoreSounds()) {
        ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::SOUND_BANK,
                                                   .parameter = sound.soundID,
                                                   .name = sound.name,
                                                   .data = AdpcmEncoder::SoundBankEntry(sound.pcm, kMenuSoundRate,
                                                                                        sound.loop)});
    }
}

bool WriteCoreSoundBanks(const std::string& discFolder) {
    ChunkWriter writer;
    CoreSoundBankChunks(writer);
    writer.Terminator();
    const std::vector<uint8_t> bytes = ResourceFileWriter::Store(writer.Data(), ResourceFileWriter::Storage::Plain);
    const std::filesystem::path folder = std::filesystem::path(discFolder) / "sounds";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that already exists is no error here.
    if (error) {
        return false;
    }
    bool written = true;
    // American English uses the English bank.
    for (const char* code : {"en", "fr", "sp"}) {
        const std::filesystem::path path = folder / (std::string(code) + "_gmsnd.tvkBE");
        ResourceFileWriter::WriteHostFile(path.string(), bytes);
        // A missing file makes the result false for good, but the remaining languages are still
        // written.
        written = std::filesystem::exists(path) && written;
    }
    return written;
}

}  // namespace tools
