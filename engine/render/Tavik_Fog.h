// The level's fog settings: distance fog on or off, its colour, the distances where it starts and where
// it reaches its far value, the amount at the far distance, how strongly the sky is fogged, and the
// optional density curve (graph fog) that bends the fog between the two distances. Settings come from
// the level's fog chunk and the game's fog volumes; the weather system starts, resets and stops it. The
// console half (Tavik_GX_Fog) draws the fog from the density this class answers.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_2.h"

// One point of the density curve: its value, its position, and its neighbours in order of x.
struct Tavik_FogGraphPoint {
    float m_fY = 0.0f;
    float m_fX = 0.0f;
    Tavik_FogGraphPoint* m_pxNext = nullptr;
    Tavik_FogGraphPoint* m_pxPrev = nullptr;
};

// The density curve: while graph fog is on it holds five points, (-1, mirror), (0, 0), the shaping point,
// (1, far value) and (2, mirror); the two end points mirror their neighbours.
struct Tavik_FogGraph {
    static constexpr uint32_t kMaxPoints = 5;
    Tavik_FogGraphPoint m_axPoints[kMaxPoints];
    uint32_t m_uNumPoints = 0;
    Tavik_FogGraphPoint* m_pxFirst = nullptr;
    Tavik_FogGraphPoint* m_pxLast = nullptr;

    // Appends a point at the end (callers add points in order of x).
    void Append(float fX, float fY);
    // Puts a point after the last point whose x is below fX, so an equal x goes before the existing one.
    void Insert(float fX, float fY);

private:
    // Takes the next free point and links it after pxAfter (at the front when null); does nothing when full.
    void InsertAfter(Tavik_FogGraphPoint* pxAfter, float fX, float fY);
};

class Tavik_Fog {
public:
    // Registers the fog chunk's reader. The settings keep their values.
    static void Initialise();
    // Reset and Shutdown free the density curve.
    static void Reset();
    static void Shutdown();

    static void EnableFog(bool bEnable);
    // Builds the density curve when turning on and frees it when turning off.
    static void EnableGraphFog(bool bEnable);
    // Red, green and blue are kept (alpha is stored as 0) with the packed 0x00RRGGBB form.
    static void SetFogColour(const Tavik_RGBA& xColour);
    static void SetFogColour(float fRed, float fGreen, float fBlue);
    static void SetFogNearPlane(float fDistance);
    static void SetFogFarPlane(float fDistance);
    static void SetFogValueAtFarPlane(float fValue);
    // Clamped to 0 ... 1.
    static void SetSkyboxFogBlendFactor(float fFactor);
    // Stores the shaping point and, while graph fog is on, rebuilds the curve with it.
    static void SetGraphFogPoint(const Tavik_Vector_2& xPoint);
    // The fog amount at an eye distance: 0 with fog off or before the near distance, the far value beyond
    // the far distance, linear or along the curve between.
    static float GetFogDensityAtDistance(float fDistance);

    // Every setter ends here: the console's density table is rebuilt before the next fog pass.
    static void Platform_UpdateForNewParameters();
    // Nothing on this console.
    static void Platform_Render();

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
    // Present exactly while graph fog is on.
    static Tavik_FogGraph* s_pxGraphFogGraph;

private:
    static void UpdateSeparation();
    static void RebuildGraph();
    static void FreeGraph();
};
