/*
 * Holds the sun settings as shared statics and passes start, reset and stop on to the fog and the
 * platform hooks. Render reads only the flags to decide which passes run, so clearing them is
 * enough to switch all three off.
 */
#include "engine/fx/Tavik_Weather_System.h"

#include "engine/core/Tavik_CallTrace.h"
#include "engine/fx/Tavik_Chunk_WeatherSystem.h"
#include "engine/render/Tavik_Fog.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

uint32_t Tavik_Weather_System::s_uSunFlags = 0;
Tavik_Vector_3 Tavik_Weather_System::s_xSunPos;
float Tavik_Weather_System::s_fSunColourR = 0.0f;
float Tavik_Weather_System::s_fSunColourG = 0.0f;
float Tavik_Weather_System::s_fSunColourB = 0.0f;
float Tavik_Weather_System::s_fHorizonGlareSizeDown = 0.0f;
float Tavik_Weather_System::s_fHorizonGlareSizeUp = 0.0f;

void Tavik_Weather_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("WTHR"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_WeatherSystem>);
    // Keeps Render idle until new flags are written; position, colour and glare sizes retain their
    // values.
    s_uSunFlags = 0;
    // Both halves are reset before either is initialised, with fog ahead of the platform hook each
    // time.
    TAVIK_TRACED(Tavik_Fog::Reset());
    TAVIK_TRACED(Platform_Reset());
    TAVIK_TRACED(Tavik_Fog::Initialise());
    TAVIK_TRACED(Platform_Initialise());
}

// The sun flags and settings are not touched here.
void Tavik_Weather_System::Reset() {
    TAVIK_TRACED(Tavik_Fog::Reset());
    TAVIK_TRACED(Platform_Reset());
}

// Stops in the reverse of the start order: platform hook first, fog last.
void Tavik_Weather_System::Shutdown() {
    TAVIK_TRACED(Platform_Shutdown());
    TAVIK_TRACED(Tavik_Fog::Shutdown());
}

void Tavik_Weather_System::Update() {}

// The flags are independent, and the order of the tests, not the bit values, sets the drawing
// order: flags 0x5 run horizon glare and then sun glare.
void Tavik_Weather_System::Render() {
    if ((s_uSunFlags & SUN_FLAG_HORIZON_GLARE) != 0) {
        TAVIK_TRACED(Platform_RenderHorizonGlare());
    }
    if ((s_uSunFlags & SUN_FLAG_SUN_GLARE) != 0) {
        TAVIK_TRACED(Platform_RenderSunGlare());
    }
    if ((s_uSunFlags & SUN_FLAG_LENS_FLARE) != 0) {
        TAVIK_TRACED(Platform_RenderLensFlare());
    }
}
