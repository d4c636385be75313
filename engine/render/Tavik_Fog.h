// The level's fog settings: distance fog on or off, its colour, the distances where it starts and where
// it reaches its far value, the amount at the far distance, how strongly the sky is fogged, and the
// shaping point of the optional graph fog. Settings come from the level's fog chunk and the game's fog
// volumes; the weather system starts, resets and stops it. Nothing is drawn yet: the console's fog pass
// and the density curve come with the renderer's fog work.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_2.h"

class Tavik_Fog {
public:
    // Registers the fog chunk's reader. The settings keep their values.
    static void Initialise();
    static void Reset();
    static void Shutdown();

    static void EnableFog(bool bEnable);
    static void EnableGraphFog(bool bEnable);
    // Red, green and blue are kept (alpha is stored as 0) with the packed 0x00RRGGBB form.
    static void SetFogColour(const Tavik_RGBA& xColour);
    static void SetFogColour(float fRed, float fGreen, float fBlue);
    static void SetFogNearPlane(float fDistance);
    static void SetFogFarPlane(float fDistance);
    static void SetFogValueAtFarPlane(float fValue);
    // Clamped to 0 ... 1.
    static void SetSkyboxFogBlendFactor(float fFactor);
    static void SetGraphFogPoint(const Tavik_Vector_2& xPoint);
    // Every setter ends here; the console's fog is brought up to date when the fog pass is built.
    static void Platform_UpdateForNewParameters();

    static bool s_bFogIsEnabled;
    static Tavik_RGBA s_xFogColour;
    static uint32_t s_uFogColourRGB;
    static float s_fFogNearPlane;
    static float s_fFogFarPlane;
    static float s_fFogValueAtFarPlane;
    static float s_fOneOverFogPlaneSeparation;
    static float s_fSkyboxFogBlendFactor;
    static bool s_bGraphFogEnabled;
    static Tavik_Vector_2 s_xGraphFogExtraPoint;
    // Counts the setter calls (the console half's "needs update" until the fog pass exists).
    static uint32_t s_uParameterChanges;

private:
    static void UpdateSeparation();
};
