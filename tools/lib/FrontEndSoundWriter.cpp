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
        phase += turn * frequency / kMenuSoundRate;
        const double attack = std::min(1.0, time / 0.002);
        const double envelope = attack * std::exp(-time * decayPerSecond);
        // A touch of the octave above gives the blip an edge.
        const double wave = std::sin(phase) + 0.3 * std::sin(2.0 * phase);
        pcm[i] = static_cast<int16_t>(std::lround(amplitude * envelope * wave / 1.3));
    }
    return pcm;
}

}  // namespace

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

void CoreSoundBankChunks(ChunkWriter& writer) {
    for (const FrontEndSound& sound : MakeMenuSounds()) {
        ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::SOUND_BANK,
                                                   .parameter = sound.soundID,
                                                   .name = sound.name,
                                                   .data = AdpcmEncoder::SoundBankEntry(sound.pcm, kMenuSoundRate,
                                                                                        false)});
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
    if (error) {
        return false;
    }
    bool written = true;
    // American English uses the English bank.
    for (const char* code : {"en", "fr", "sp"}) {
        const std::filesystem::path path = folder / (std::string(code) + "_gmsnd.tvkBE");
        ResourceFileWriter::WriteHostFile(path.string(), bytes);
        written = std::filesystem::exists(path) && written;
    }
    return written;
}

}  // namespace tools
