/*
 * Keeps the sky's state in static members and draws it from them. The texture, orientation, colour
 * and face-flip setters store their value and raise s_bRenderSetupPending, so any number of
 * changes between two frames costs one Platform_DoRenderSetup in the next Render. Object colours
 * bypass that flag and go straight to the shape instances. Sky objects sit in a growing array that
 * owns their instances, which Render creates when first needed and ClearSkyboxObjectList deletes.
 */
#include "engine/fx/Tavik_Skybox.h"

#include <cmath>
#include <new>

#include "engine/fx/Tavik_Chunk_SkyBox.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

namespace {

// Sky objects are drawn with these shape render flags, and one more when the object asks for it.
constexpr uint32_t kObjectRenderFlags = 0x43;
constexpr uint32_t kExtraObjectRenderFlag = 0x80;

// Half the 0-255 colour, held to a byte: the sky chunk's values are not checked, and a negative one, one
// of 511 or more or a NaN would otherwise wrap to an arbitrary shade (NaN gives black).
uint8_t ColourByte(float value) {
    // The default sky-object colour 255 halves to 127.5 and rounds to 128.
    const float half = value * 0.5f;
    // The negated test is what catches NaN: any comparison with NaN is false, so it lands here
    // together with zero and negatives.
    if (!(half > 0.0f)) {
        return 0;
    }
    // The upper bound is tested before the cast, so lround only sees values between 0 and 255.
    return half >= 255.0f ? 255 : static_cast<uint8_t>(std::lround(half));
}

void ApplyObjectColours(Tavik_Shape_Instance& instance) {
    instance.Platform_SetAmbientRGB(ColourByte(Tavik_Skybox::s_fObjectRed), ColourByte(Tavik_Skybox::s_fObjectGreen),
                                    ColourByte(Tavik_Skybox::s_fObjectBlue), 255);
}

}  // namespace

Tavik_String Tavik_Skybox::s_axTextureName[NUM_TEXTURES];
float Tavik_Skybox::s_fOrientationAroundYAxis = 0.0f;
float Tavik_Skybox::s_fRed = 40.0f;
float Tavik_Skybox::s_fGreen = 40.0f;
float Tavik_Skybox::s_fBlue = 40.0f;
float Tavik_Skybox::s_fObjectRed = 255.0f;
float Tavik_Skybox::s_fObjectGreen = 255.0f;
float Tavik_Skybox::s_fObjectBlue = 255.0f;
bool Tavik_Skybox::s_bDrawClouds = true;
bool Tavik_Skybox::s_bUseSecondClouds = false;
bool Tavik_Skybox::s_bBackTextureIsFrontUpsideDown = false;
bool Tavik_Skybox::s_bRightTextureIsLeftUpsideDown = false;
bool Tavik_Skybox::s_bRenderSetupPending = true;
bool Tavik_Skybox::s_bShouldRenderSkyboxObjects = true;
Tavik_Skybox::SkyboxObject* Tavik_Skybox::s_pxSkyboxObjects = nullptr;
uint32_t Tavik_Skybox::s_uNumSkyboxObjects = 0;
uint32_t Tavik_Skybox::s_uSkyboxObjectCapacity = 0;

// The clear calls also work on the first start, when the object list is still null, because its
// count is 0.
void Tavik_Skybox::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SKYB"), &Tavik_RunChunkReader<Tavik_Chunk_SkyBox>);
    s_fRed = s_fGreen = s_fBlue = 40.0f;
    s_fObjectRed = s_fObjectGreen = s_fObjectBlue = 255.0f;
    s_fOrientationAroundYAxis = 0.0f;
    s_bDrawClouds = true;
    s_bUseSecondClouds = false;
    s_bBackTextureIsFrontUpsideDown = false;
    s_bRightTextureIsLeftUpsideDown = false;
    ClearTextureNames();
    ClearSkyboxObjectList();
    s_bRenderSetupPending = true;
}

// The object array keeps its capacity, so the next level's objects can fill it without a new
// allocation.
void Tavik_Skybox::Reset() {
    ClearTextureNames();
    ClearSkyboxObjectList();
    s_bRenderSetupPending = true;
}

// The instances must go before the array: SkyboxObject holds a plain pointer and has no
// destructor, so delete[] alone would leak them. With capacity back at 0, a later AddSkyboxObject
// starts again at 8.
void Tavik_Skybox::Shutdown() {
    ClearTextureNames();
    ClearSkyboxObjectList();
    delete[] s_pxSkyboxObjects;
    s_pxSkyboxObjects = nullptr;
    s_uSkyboxObjectCapacity = 0;
    s_bRenderSetupPending = true;
}

void Tavik_Skybox::Render() {
    if (s_bRenderSetupPending) {
        Platform_DoRenderSetup();
        s_bRenderSetupPending = false;
    }
    Platform_Render();
    // Without a current camera there is no position to place the objects around, so only the cube
    // is drawn.
    if (!s_bShouldRenderSkyboxObjects || Tavik_Camera::s_pxCurrentCamera == nullptr) {
        return;
    }
    for (uint32_t index = 0; index < s_uNumSkyboxObjects; ++index) {
        SkyboxObject& object = s_pxSkyboxObjects[index];
        // If the allocation fails the pointer stays null, so the object is skipped for this frame
        // and tried again in the next.
        if (object.m_pxInstance == nullptr) {
            object.m_pxInstance = new (std::nothrow) Tavik_Shape_Instance();
            if (object.m_pxInstance == nullptr) {
                continue;
            }
            if (object.m_uAnimationHash == 0) {
                object.m_pxInstance->SetShape(object.m_uShapeHash);
            } else {
                object.m_pxInstance->SetSkinAndAnimID(object.m_uShapeHash, object.m_uAnimationHash,
                                                      object.m_iPlayMode, 0.0f);
            }
            // The object's own top bit is translated to the shape's 0x80, giving 0xC3 instead of
            // 0x43.
            object.m_pxInstance->SetFlags((object.m_uFlags & SkyboxObject::FLAG_EXTRA_RENDER_FLAG) != 0
                                                    ? kObjectRenderFlags | kExtraObjectRenderFlag
                                                    : kObjectRenderFlags);
            // SetObjectColours only reaches instances that already exist, so a new one has to
            // fetch the current colours here.
            ApplyObjectColours(*object.m_pxInstance);
        }
        // Adding the offset to the camera position on each draw keeps the object at a constant
        // distance: a camera at x = 100 and an offset of 900 give 1000, and moving the camera to
        // 150 gives 1050.
        object.m_pxInstance->SetNewPosAndOri(Tavik_Camera::s_pxCurrentCamera->m_xPosition + object.m_xOffset,
                                             object.m_xOrientation);
        object.m_pxInstance->Render(0);
    }
}

void Tavik_Skybox::SetTexture(const char* pszName, uint32_t uSlot) {
    // A slot of 8 or more is ignored and does not request a rebuild.
    if (uSlot >= NUM_TEXTURES) {
        return;
    }
    if (pszName == nullptr || pszName[0] == '\0') {
        s_axTextureName[uSlot].Clear();
    } else if (s_axTextureName[uSlot].GetText() != pszName) {
        s_axTextureName[uSlot].Set(pszName);
    }
    s_bRenderSetupPending = true;
}

void Tavik_Skybox::SetOrientationAroundYAxis(float fRadians) {
    s_fOrientationAroundYAxis = fRadians;
    s_bRenderSetupPending = true;
}

void Tavik_Skybox::SetColours(float fRed, float fGreen, float fBlue) {
    s_fRed = fRed;
    s_fGreen = fGreen;
    s_fBlue = fBlue;
    s_bRenderSetupPending = true;
}

// The objects' shape instances, which take the colours, come with the sky's renderer.
void Tavik_Skybox::SetObjectColours(float fRed, float fGreen, float fBlue) {
    s_fObjectRed = fRed;
    s_fObjectGreen = fGreen;
    s_fObjectBlue = fBlue;
    for (uint32_t index = 0; index < s_uNumSkyboxObjects; ++index) {
        if (s_pxSkyboxObjects[index].m_pxInstance != nullptr) {
            ApplyObjectColours(*s_pxSkyboxObjects[index].m_pxInstance);
        }
    }
}

void Tavik_Skybox::SetBackTextureIsFrontUpsideDown(bool bFlag) {
    s_bBackTextureIsFrontUpsideDown = bFlag;
    s_bRenderSetupPending = true;
}

void Tavik_Skybox::SetRightTextureIsLeftUpsideDown(bool bFlag) {
    s_bRightTextureIsLeftUpsideDown = bFlag;
    s_bRenderSetupPending = true;
}

bool Tavik_Skybox::AddSkyboxObject(const SkyboxObject& xObject) {
    if (s_uNumSkyboxObjects == s_uSkyboxObjectCapacity) {
        // Capacity runs 0, 8, 16, 32 and so on. Doubling 0x80000000 wraps to 0, which the next
        // test turns into a failure with the list unchanged.
        const uint32_t uCapacity = s_uSkyboxObjectCapacity == 0 ? 8 : s_uSkyboxObjectCapacity * 2;
        if (uCapacity <= s_uSkyboxObjectCapacity) {
            return false;
        }
        SkyboxObject* const pxObjects = new (std::nothrow) SkyboxObject[uCapacity];
        if (pxObjects == nullptr) {
            return false;
        }
        // The copies take over the instance pointers. Deleting the old array leaves the instances
        // alone, so each still has one owner.
        for (uint32_t u = 0; u < s_uNumSkyboxObjects; ++u) {
            pxObjects[u] = s_pxSkyboxObjects[u];
        }
        delete[] s_pxSkyboxObjects;
        s_pxSkyboxObjects = pxObjects;
        s_uSkyboxObjectCapacity = uCapacity;
    }
    s_pxSkyboxObjects[s_uNumSkyboxObjects] = xObject;
    // The instance is the list's own, made on the first draw.
    s_pxSkyboxObjects[s_uNumSkyboxObjects++].m_pxInstance = nullptr;
    return true;
}

// Objects that were never drawn have a null instance, which delete accepts. The array itself stays
// allocated for reuse.
void Tavik_Skybox::ClearSkyboxObjectList() {
    for (uint32_t index = 0; index < s_uNumSkyboxObjects; ++index) {
        delete s_pxSkyboxObjects[index].m_pxInstance;
        s_pxSkyboxObjects[index].m_pxInstance = nullptr;
    }
    s_uNumSkyboxObjects = 0;
}

// The pointer leads into the array, so it is no longer valid once AddSkyboxObject grows the list
// or Shutdown frees it.
const Tavik_Skybox::SkyboxObject* Tavik_Skybox::GetSkyboxObject(uint32_t uIndex) {
    return uIndex < s_uNumSkyboxObjects ? &s_pxSkyboxObjects[uIndex] : nullptr;
}

// Does not raise s_bRenderSetupPending itself; its callers do that.
void Tavik_Skybox::ClearTextureNames() {
    for (Tavik_String& xName : s_axTextureName) {
        xName.Clear();
    }
}
