#include "engine/fx/Tavik_Weather_System.h"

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
    s_uSunFlags = 0;
    Tavik_Fog::Reset();
    Tavik_Fog::Initialise();
}

void Tavik_Weather_System::Reset() { Tavik_Fog::Reset(); }

void Tavik_Weather_System::Shutdown() { Tavik_Fog::Shutdown(); }

void Tavik_Weather_System::Update() {}

// The sun glare, lens flare and horizon glare passes are empty on this console.
void Tavik_Weather_System::Render() {}
