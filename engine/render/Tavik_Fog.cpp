#include "engine/render/Tavik_Fog.h"

#include "engine/core/Tavik_Round.h"
#include "engine/render/Tavik_Chunk_Fog.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

bool Tavik_Fog::s_bFogIsEnabled = false;
Tavik_RGBA Tavik_Fog::s_xFogColour(0.0f, 0.0f, 0.0f, 0.0f);
uint32_t Tavik_Fog::s_uFogColourRGB = 0;
float Tavik_Fog::s_fFogNearPlane = 0.0f;
float Tavik_Fog::s_fFogFarPlane = 0.0f;
float Tavik_Fog::s_fFogValueAtFarPlane = 0.0f;
float Tavik_Fog::s_fOneOverFogPlaneSeparation = 1.0f;
float Tavik_Fog::s_fSkyboxFogBlendFactor = 0.0f;
bool Tavik_Fog::s_bGraphFogEnabled = false;
Tavik_Vector_2 Tavik_Fog::s_xGraphFogExtraPoint(0.5f, 0.5f);
uint32_t Tavik_Fog::s_uParameterChanges = 0;

namespace {

uint32_t PackChannel(float fValue) {
    const int32_t iValue = Tavik_RoundHalfAwayFromZero(fValue * 255.0f);
    return static_cast<uint32_t>(iValue < 0 ? 0 : (iValue > 255 ? 255 : iValue));
}

}  // namespace

void Tavik_Fog::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("FOG "), &Tavik_RunChunkReader<Tavik_Chunk_Fog>);
}

// The density curve is not kept yet, so there is nothing to free between levels.
void Tavik_Fog::Reset() {}
void Tavik_Fog::Shutdown() {}

void Tavik_Fog::EnableFog(bool bEnable) {
    s_bFogIsEnabled = bEnable;
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::EnableGraphFog(bool bEnable) {
    s_bGraphFogEnabled = bEnable;
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetFogColour(const Tavik_RGBA& xColour) { SetFogColour(xColour.r, xColour.g, xColour.b); }

void Tavik_Fog::SetFogColour(float fRed, float fGreen, float fBlue) {
    s_xFogColour = Tavik_RGBA(fRed, fGreen, fBlue, 0.0f);
    s_uFogColourRGB = (PackChannel(fRed) << 16) | (PackChannel(fGreen) << 8) | PackChannel(fBlue);
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetFogNearPlane(float fDistance) {
    s_fFogNearPlane = fDistance;
    UpdateSeparation();
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetFogFarPlane(float fDistance) {
    s_fFogFarPlane = fDistance;
    UpdateSeparation();
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetFogValueAtFarPlane(float fValue) {
    s_fFogValueAtFarPlane = fValue;
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetSkyboxFogBlendFactor(float fFactor) {
    s_fSkyboxFogBlendFactor = fFactor < 0.0f ? 0.0f : (fFactor > 1.0f ? 1.0f : fFactor);
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::SetGraphFogPoint(const Tavik_Vector_2& xPoint) {
    s_xGraphFogExtraPoint = xPoint;
    Platform_UpdateForNewParameters();
}

void Tavik_Fog::Platform_UpdateForNewParameters() { ++s_uParameterChanges; }

void Tavik_Fog::UpdateSeparation() {
    s_fOneOverFogPlaneSeparation =
        s_fFogFarPlane == s_fFogNearPlane ? 1.0f : 1.0f / (s_fFogFarPlane - s_fFogNearPlane);
}
