// The demo disc's core sound bank "sounds\<code>_gmsnd.tvkBE" (en, fr, sp): the sounds that stay loaded
// for the whole run, here the front end's menu sounds (back, click, move), short synthesised blips, a
// spoken line for the level's announcement (a second of a 770 Hz tone in syllables) and the ring of the
// explosion EQ effect, as DSP-ADPCM sound-bank entries at 32 kHz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ChunkWriter.h"

namespace tools {

struct FrontEndSound {
    uint32_t soundID = 0;
    std::string name;  // the resource's name, e.g. "sounds\frontend\click.dsp"
    std::vector<int16_t> pcm;
    bool loop = false;
};

// The menus play these ids.
constexpr uint32_t kMenuSoundBack = 1700;
constexpr uint32_t kMenuSoundClick = 1701;
constexpr uint32_t kMenuSoundMove = 1702;
constexpr uint32_t kMenuSoundRate = 32000;
// A line scripted dialogue plays (its text is text 1 of the "tannoy" page) and the EQ effect's ring.
constexpr uint32_t kDemoSpokenLine = 20001;
constexpr uint32_t kDemoSpokenLineHz = 770;
constexpr uint32_t kExplosionRingSound = 1377;

std::vector<FrontEndSound> MakeMenuSounds();
// Everything the core bank holds: the menu sounds, the spoken line and the ring.
std::vector<FrontEndSound> MakeCoreSounds();
// The bank's chunks: one sound-bank resource per sound.
void CoreSoundBankChunks(ChunkWriter& writer);
// Writes the bank under each disc language's name.
bool WriteCoreSoundBanks(const std::string& discFolder);

}  // namespace tools
