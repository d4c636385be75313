// The console's sound output under a full load: all 48 voice slots of the DSP-sample back end playing
// looping ADPCM samples at different rates, pitches and pans, mixed for one second of output (32,000
// stereo samples). An absolute figure: the time for one second of sound, and how many times faster
// than real time that is.
#include "engine/platform/Tavik_AX.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/audio.h"
#include "console/disc.h"
#include "engine/core/Tavik_FileAccess.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ScratchDisc.h"

namespace {

void BM_AX_Mix48LoopingVoices(benchmark::State& state) {
    const tools::ScratchDisc disc;
    console::disc::SetFolder(disc.Path());
    Tavik_FileAccess::Initialise();
    Tavik_AX::Initialise();

    // Samples of a few hundred milliseconds at three source rates, each slot on its own.
    const uint32_t rates[] = {32000, 22050, 16000};
    for (int32_t slot = 0; slot < Tavik_AX::NUM_VOICE_SLOTS; ++slot) {
        const uint32_t rate = rates[slot % 3];
        const float frequency = 110.0f * static_cast<float>(1 + slot % 7);
        const tools::AdpcmSample sample =
            tools::AdpcmEncoder::Encode(tools::AdpcmEncoder::Tone(frequency, 0.2f, rate, rate / 4), rate, true);
        std::vector<uint8_t> entry = sample.header;
        entry.insert(entry.end(), sample.data.begin(), sample.data.end());
        const std::string name = "voice" + std::to_string(slot) + ".bin";
        disc.WriteFile(name, entry);
        const int32_t file = Tavik_FileAccess::Open(name.c_str());
        const bool loaded = Tavik_AX::LoadSoundFromResource(file, static_cast<int32_t>(entry.size()), slot);
        Tavik_FileAccess::Close(file);
        if (!loaded || !Tavik_AX::CreateSound(slot, slot)) {
            state.SkipWithError("a sample did not load");
            return;
        }
        Tavik_AX::SetVolume(slot, 0.5f);
        Tavik_AX::SetPan(slot, static_cast<float>(slot) / Tavik_AX::NUM_VOICE_SLOTS);
        Tavik_AX::SetFade(slot, 1.0f);
        Tavik_AX::SetPitch(slot, 0.75f + 0.01f * static_cast<float>(slot));
        Tavik_AX::PlaySound(slot, true);
    }

    std::vector<int16_t> out(console::audio::kOutputRate * 2);
    for (auto _ : state) {
        console::audio::Mix(out.data(), console::audio::kOutputRate);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    Tavik_AX::Shutdown();
    Tavik_FileAccess::Shutdown();
}
BENCHMARK(BM_AX_Mix48LoopingVoices)->Unit(benchmark::kMillisecond);

}  // namespace
