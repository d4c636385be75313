// The demo disc's core sound bank "sounds\<code>_gmsnd.tvkBE" (en, fr, sp): the sounds that stay loaded
// for the whole run, here the front end's menu sounds (back, click, move), short synthesised blips as
// DSP-ADPCM sound-bank entries at 32 kHz.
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
};

// The menus play these ids.
constexpr uint32_t kMenuSoundBack = 1700;
constexpr uint32_t kMenuSoundClick = 1701;
constexpr uint32_t kMenuSoundMove = 1702;
constexpr uint32_t kMenuSoundRate = 32000;

std::vector<FrontEndSound> MakeMenuSounds();
// The bank's chunks: one sound-bank resource per sound.
void CoreSoundBankChunks(ChunkWriter& writer);
// Writes the bank under each disc language's name.
bool WriteCoreSoundBanks(const std::string& discFolder);

}  // namespace tools
