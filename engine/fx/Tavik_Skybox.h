// The level's sky: eight texture names (six cube faces and two cloud layers), its turn about the
// vertical axis, the sky and sky-object colours, the cloud and face-flip switches, and the list of sky
// objects (distant shapes placed relative to the camera). The level's sky chunk fills it; each frame the
// cube is drawn at the far end of the depth range around every camera, then the sky objects. The console
// data is rebuilt lazily on the first draw after a setter.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Shape_Instance;

class Tavik_Skybox {
public:
    static constexpr uint32_t NUM_TEXTURES = 8;  // 0-5 the cube faces, 6 and 7 the cloud layers
    static constexpr uint32_t FIRST_CLOUD_TEXTURE = 6;

    struct SkyboxObject {
        static constexpr uint32_t FLAG_EXTRA_RENDER_FLAG = 0x80000000u;

        Tavik_Vector_3 m_xOffset;  // from the camera
        Tavik_Matrix_3x3 m_xOrientation;
        int32_t m_iPlayMode = 0;
        uint32_t m_uShapeHash = 0;      // shape or skin
        uint32_t m_uAnimationHash = 0;  // 0: a static shape
        uint32_t m_uFlags = 0;
        Tavik_Shape_Instance* m_pxInstance = nullptr;  // owned; made on the first draw
    };

    // Registers the sky chunk's reader; default colours, orientation and switches; no names, no objects.
    static void Initialise();
    // No names and no objects; the colours, orientation and switches stay until the next sky chunk.
    static void Reset();
    static void Shutdown();
    // Rebuilds the console data when a setter asked for it, draws the cube, then the sky objects.
    static void Render();

    // The console half.
    static void Platform_DoRenderSetup();
    static void Platform_Render();
    static bool Platform_ShouldModifyFogForSkyboxObjects() { return false; }

    // Keeps a copy of the name for a slot 0 ... 7 (null or "" leaves the slot without texture).
    static void SetTexture(const char* pszName, uint32_t uSlot);
    static void SetOrientationAroundYAxis(float fRadians);
    static void SetColours(float fRed, float fGreen, float fBlue);
    static void SetObjectColours(float fRed, float fGreen, float fBlue);
    static void SetBackTextureIsFrontUpsideDown(bool bFlag);
    static void SetRightTextureIsLeftUpsideDown(bool bFlag);

    // Appends a copy of the object; false when the heap has no room.
    static bool AddSkyboxObject(const SkyboxObject& xObject);
    static void ClearSkyboxObjectList();
    static uint32_t GetNumSkyboxObjects() { return s_uNumSkyboxObjects; }
    // The object at an index, or null past the list's end.
    static const SkyboxObject* GetSkyboxObject(uint32_t uIndex);

    static Tavik_String s_axTextureName[NUM_TEXTURES];
    static float s_fOrientationAroundYAxis;
    static float s_fRed;
    static float s_fGreen;
    static float s_fBlue;
    static float s_fObjectRed;
    static float s_fObjectGreen;
    static float s_fObjectBlue;
    static bool s_bDrawClouds;
    static bool s_bUseSecondClouds;
    static bool s_bBackTextureIsFrontUpsideDown;
    static bool s_bRightTextureIsLeftUpsideDown;
    static bool s_bRenderSetupPending;
    static bool s_bShouldRenderSkyboxObjects;

private:
    static void ClearTextureNames();

    static SkyboxObject* s_pxSkyboxObjects;
    static uint32_t s_uNumSkyboxObjects;
    static uint32_t s_uSkyboxObjectCapacity;
};
