/*
 * Loads the level's sun, horizon glare and glow settings. Older versions put a block and a run of
 * records in front, which are stepped over. The settings are read into locals and then spread over
 * the weather and glow systems.
 */
#include "engine/fx/Tavik_Chunk_WeatherSystem.h"

#include "engine/core/Tavik_RGBA.h"
#include "engine/fx/Tavik_Weather_System.h"
#include "engine/render/Tavik_Glow_System.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"

bool Tavik_Chunk_WeatherSystem::Process(Tavik_Chunk_Stream& xStream) {
    // Runs before any read, so a chunk that fails later leaves the weather as Reset made it, not
    // as it was.
    Tavik_Weather_System::Reset();
    if (m_xHeader.GetVersion() <= LAST_VERSION_WITH_OLD_BLOCK) {
        uint32_t uCount = 0;
        if (!Tavik_ChunkHasBytes(xStream, OLD_BLOCK_SIZE) || !xStream.ReadU32(uCount) ||
            !xStream.SkipData(OLD_BLOCK_SIZE - 4) || !Tavik_ChunkCanHold(xStream, uCount, OLD_RECORD_SIZE) ||
            !xStream.SkipData(uCount * OLD_RECORD_SIZE)) {
            return false;
        }
    }
    if (!Tavik_ChunkHasBytes(xStream, SETTINGS_SIZE)) {
        return false;
    }
    uint32_t uSunFlags = 0;
    Tavik_Vector_3 xSunPos;
    float afSunColour[3] = {};
    uint32_t uGlowTint = 0;
    float fGlowLevel = 0.0f;
    float fGlareDown = 0.0f;
    float fGlareUp = 0.0f;
    xStream >> uSunFlags >> xSunPos >> afSunColour[0] >> afSunColour[1] >> afSunColour[2] >> uGlowTint >> fGlowLevel >>
        fGlareDown >> fGlareUp;
    // One check covers the whole run of reads above, before any value reaches the two systems.
    if (xStream.IsInError()) {
        return false;
    }
    Tavik_Weather_System::s_uSunFlags = uSunFlags;
    Tavik_Weather_System::s_xSunPos = xSunPos;
    Tavik_Weather_System::s_fSunColourR = afSunColour[0];
    Tavik_Weather_System::s_fSunColourG = afSunColour[1];
    Tavik_Weather_System::s_fSunColourB = afSunColour[2];
    // Unpacks one byte to 0-1: for 0x80FF4000 the shifts 16, 8, 0 and 24 give 1.0, 0.251, 0 and
    // 0.502.
    auto Channel = [uGlowTint](uint32_t uShift) { return static_cast<float>((uGlowTint >> uShift) & 0xFFu) / 255.0f; };
    Tavik_Glow_System::SetGlowTint(Tavik_RGBA(Channel(16), Channel(8), Channel(0), Channel(24)));
    Tavik_Glow_System::SetGlowLevel(fGlowLevel);
    Tavik_Weather_System::s_fHorizonGlareSizeDown = fGlareDown;
    Tavik_Weather_System::s_fHorizonGlareSizeUp = fGlareUp;
    return true;
}
