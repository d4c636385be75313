// The level's authored lights and ambient settings, as the level's light chunk delivers them. Lights
// are not evaluated at run time; the static ones become the photon system's static photons.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Light {
public:
    // Flags.
    static constexpr uint32_t FLAG_SHADOW_VOLUME = 0x02000000;  // darkens by the shadow strength
    static constexpr uint32_t FLAG_BOX = 0x04000000;            // reaches only inside the bounding box
    static constexpr uint32_t FLAG_STATIC = 0x20000000;         // becomes a static photon (range above 0)

    Tavik_Vector_3 m_xPosition;
    float m_afUnused1[3] = {};  // carried from the level data, not consulted
    float m_fRed = 0.0f;
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    float m_fIntensity = 0.0f;  // 0 ... 255
    float m_fRange = 0.0f;
    float m_afUnused2[2] = {};  // carried from the level data, not consulted
    float m_fShadowStrength = 0.0f;
    Tavik_Bounding_Box m_xBoundingBox;
    uint32_t m_uFlags = 0;
    uint32_t m_uUnfilled = 0;  // not filled from the level data
    Tavik_Vector_3 m_xBasePosition;
    float m_fBaseRange = 0.0f;
    bool m_bEnabled = false;
};

class Tavik_Lighting_System {
public:
    // At most this many lights, whatever the level asks for.
    static constexpr int32_t MAX_LIGHTS = 0x800;

    // Registers the light chunk's reader and starts the photon system.
    static void Initialise();
    // Lights removed, the photon system shut down, the storage freed.
    static void Shutdown();
    // All lights removed, ambient values back to their defaults, no static photons, every dynamic
    // photon freed, the storage freed.
    static void Reset();

    // Makes room for uCount more lights (up to MAX_LIGHTS in all), keeping the lights already loaded;
    // the storage at least doubles when it grows. False when the heap has no room; the lights stay.
    static bool ReserveLights(uint32_t uCount);
    // The next unused record of the storage, or null when the storage (or the limit) is used up.
    static Tavik_Light* AllocateLight();
    // Rebuilds the photon system's static photons (and their tree) from the lights that are static and
    // reach further than 0: a shadow-volume light darkens by its shadow strength, any other lights with
    // its colour times intensity / 255 x 0.5.
    static void MakeStaticPhotonsList();

    static int32_t NumberOfActiveLights;
    static Tavik_Light* LightStorage;
    // Records LightStorage has room for.
    static int32_t s_iLightStorageSize;

    static float AmbientR;
    static float AmbientG;
    static float AmbientB;
    static float s_fBottomAmbientR;
    static float s_fBottomAmbientG;
    static float s_fBottomAmbientB;
    static bool s_bUseHemisphereAmbient;
    static float s_fEntityAmbientR;
    static float s_fEntityAmbientG;
    static float s_fEntityAmbientB;
    // 0x00RRGGBB.
    static uint32_t s_uEntityAmbientRGB;

private:
    static void FreeLights();
};
