// A sound bank's sample entry as the sound system loads it from a resource file (the tag, optional
// alignment padding, the DSP-ADPCM header and the sample data), and, when it loads, a voice made from it
// that plays and is mixed for a short while. The first byte of an input plays it once or looping and
// picks a pitch; the rest is the entry, stored after 16 bytes of other data so that the padding rule
// meets an unaligned position. The sample's block has exactly the entry's data length, so a voice that
// reads past its sample is caught.
#include <cstdint>
#include <vector>

#include "console/audio.h"
#include "console/disc.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/platform/Tavik_Wii_Sound.h"
#include "fuzz/FuzzSupport.h"
#include "tools/lib/AdpcmEncoder.h"
#include "tools/lib/ScratchDisc.h"

namespace audio = console::audio;
using tools::AdpcmEncoder;

namespace {

constexpr uint8_t kLoop = 0x1;
constexpr uint32_t kLeadingBytes = 16;
constexpr int32_t kLoadedIndex = 0;
constexpr int32_t kSlot = 0;
// A little over a tenth of a second at the output rate, in a few mixes.
constexpr uint32_t kMixes = 4;
constexpr uint32_t kSamplesPerMix = 1024;

std::vector<uint8_t> Seed(uint8_t control, const std::vector<uint8_t>& entry) {
    std::vector<uint8_t> seed = {control};
    seed.insert(seed.end(), entry.begin(), entry.end());
    return seed;
}

}  // namespace

fuzz::Seeds fuzz::MakeSeeds() {
    const std::vector<int16_t> tone = AdpcmEncoder::Tone(500.0f, 0.5f, 32000, 280);
    std::vector<uint8_t> padded(kLeadingBytes, 0);  // a zero word, then the tag at the next 32-byte boundary
    const std::vector<uint8_t> entry = AdpcmEncoder::SoundBankEntry(tone, 32000, false);
    padded.insert(padded.end(), entry.begin(), entry.end());
    return {Seed(0, entry), Seed(kLoop, AdpcmEncoder::SoundBankEntry(tone, 32000, true, 100)),
            Seed(kLoop | 0x10, AdpcmEncoder::SoundBankEntry(AdpcmEncoder::Tone(300.0f, 0.9f, 11025, 50), 11025, true)),
            Seed(0xF0, padded)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tools::ScratchDisc* s_pxDisc = [] {
        auto* made = new tools::ScratchDisc();
        console::disc::SetFolder(made->Path());
        Tavik_FileAccess::Initialise();
        Tavik_Wii_Sound::Initialise();
        return made;
    }();
    if (size < 1 || size > 1 << 18) {
        return 0;
    }
    std::vector<uint8_t> file(kLeadingBytes, 0xEE);
    file.insert(file.end(), data + 1, data + size);
    s_pxDisc->WriteFile("bank.bin", file);
    const int32_t iHandle = Tavik_FileAccess::Open("bank.bin");
    if (iHandle < 0) {
        return 0;
    }
    bool bLoaded = Tavik_FileAccess::SkipData(iHandle, kLeadingBytes) &&
                   Tavik_Wii_Sound::LoadSoundFromResource(iHandle, static_cast<int32_t>(size - 1), kLoadedIndex);
    Tavik_FileAccess::Close(iHandle);
    if (bLoaded && Tavik_Wii_Sound::CreateSound(kLoadedIndex, kSlot, false, false)) {
        // Pitches from a quarter to four times the sample's own rate.
        Tavik_Wii_Sound::SetSoundPitch(kSlot, 0.25f * static_cast<float>(1 + (data[0] >> 4)));
        Tavik_Wii_Sound::SetSoundVolumePanAndFade(kSlot, 1.0f, 0.0f, 1.0f);
        Tavik_Wii_Sound::PlaySound(kSlot, (data[0] & kLoop) != 0);
        std::vector<int16_t> mixed(2 * kSamplesPerMix);
        for (uint32_t mix = 0; mix < kMixes; ++mix) {
            audio::Mix(mixed.data(), kSamplesPerMix);
        }
    }
    Tavik_Wii_Sound::DestroySound(kSlot);
    Tavik_Wii_Sound::UnloadSound(kLoadedIndex);
    return 0;
}
