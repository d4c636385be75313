// The console half of texture management: a registered name becomes a texture file on the disc, read
// into the second memory bank, bound, and turned into GPU texture objects (with the file's second image,
// when it has one, as the alpha map).
#include "engine/render/Tavik_Texture_Management.h"

#include <new>

#include "console/disc.h"
#include "console/graphics.h"
#include "console/os.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/platform/Tavik_Wii_MEM2.h"

namespace gfx = console::gfx;
using GXTM = Tavik_GX_Texture_Management;

namespace {

constexpr uint32_t kPathCapacity = 256;

bool IsValidIndex(int32_t iIndex) { return iIndex >= 0 && iIndex < Tavik_Texture_Management::MAX_TEXTURES; }

gfx::TexObj* NewTexObj() {
    void* pvMemory = Tavik_Malloc(sizeof(gfx::TexObj));
    return pvMemory != nullptr ? new (pvMemory) gfx::TexObj : nullptr;
}

// Frees what the slot holds: the file image, the texture object and the alpha object.
void EmptySlot(int32_t iIndex) {
    Tavik_Wii_MEM2::Free(GXTM::s_apxTexturePaletteStorage[iIndex]);
    Tavik_Free(GXTM::s_apxTextureStorage[iIndex]);
    Tavik_Free(GXTM::s_axAlphaStorage[iIndex].m_pxAlphaObject);
    GXTM::s_apxTexturePaletteStorage[iIndex] = nullptr;
    GXTM::s_apxTextureStorage[iIndex] = nullptr;
    GXTM::s_axAlphaStorage[iIndex].m_pxAlphaObject = nullptr;
}

}  // namespace

bool Tavik_Texture_Management::Platform_MakeTexturePath(const char* pszName, char* pszPath, uint32_t uCapacity) {
    if (pszName == nullptr || pszPath == nullptr || uCapacity == 0) {
        return false;
    }
    const char* pszDot = nullptr;
    for (const char* pszScan = pszName; *pszScan != '\0'; ++pszScan) {
        if (*pszScan == '.') {
            pszDot = pszScan;
        }
    }
    uint32_t uLength = 0;
    auto append = [&](const char* pszText, const char* pszEnd) {
        for (; *pszText != '\0' && pszText != pszEnd; ++pszText) {
            if (uLength + 1 >= uCapacity) {
                return false;
            }
            pszPath[uLength++] = *pszText == '\\' ? '/' : *pszText;
        }
        return true;
    };
    const bool bFits = append("graphics", nullptr) && (pszName[0] == '\\' || append("\\", nullptr)) &&
                       append(pszName, pszDot) && append(".tpl", nullptr);
    pszPath[bFits ? uLength : 0] = '\0';
    return bFits;
}

void Tavik_Texture_Management::Platform_Initialise() {
    for (int32_t iIndex = 0; iIndex < MAX_TEXTURES; ++iIndex) {
        GXTM::s_apxTextureStorage[iIndex] = nullptr;
        GXTM::s_apxTexturePaletteStorage[iIndex] = nullptr;
        GXTM::s_axAlphaStorage[iIndex] = Tavik_GX_AlphaMapping();
    }
}

void Tavik_Texture_Management::Platform_Reset() {}

void Tavik_Texture_Management::Platform_Shutdown() {
    for (int32_t iIndex = 0; iIndex < MAX_TEXTURES; ++iIndex) {
        if (GXTM::s_apxTextureStorage[iIndex] != nullptr) {
            EmptySlot(iIndex);
        }
    }
    for (int32_t iIndex = 0; iIndex < MAX_TEXTURES; ++iIndex) {
        GXTM::s_axAlphaStorage[iIndex].m_iPartnerIndex = -1;
        Loaded[iIndex] = LOAD_STATE_REGISTERED;
    }
}

void Tavik_Texture_Management::Platform_LoadTexture(const Tavik_String& xName, int32_t iIndex) {
    if (!IsValidIndex(iIndex) || Loaded[iIndex] >= 1) {
        return;
    }
    // Counts as loaded before anything is read: a missing file is not looked for again.
    Loaded[iIndex] = static_cast<int32_t>(s_uCurResetGroup);
    char acPath[kPathCapacity];
    if (!Platform_MakeTexturePath(xName.GetText(), acPath, kPathCapacity)) {
        return;
    }
    // The name comes from resource files: it reaches the host only through the disc, which resolves
    // it inside the disc's folder and refuses anything else. One open serves the length and the read.
    const int32_t iHandle = Tavik_FileAccess::Open(acPath, 0);
    if (iHandle == -1) {
        return;
    }
    const uint32_t uLength = Tavik_FileAccess::Platform_GetFileSize(iHandle);
    Platform_LoadTextureFromResource(iHandle, static_cast<int32_t>(uLength), iIndex);
    Tavik_FileAccess::Close(iHandle, nullptr);
}

void Tavik_Texture_Management::Platform_LoadTextureFromResource(int32_t iFileHandle, int32_t iSize, int32_t iIndex) {
    if (iSize <= 0 || !IsValidIndex(iIndex)) {
        return;
    }
    // A second load into the same slot (a resource file naming one texture twice) replaces the first.
    EmptySlot(iIndex);
    const uint32_t uSize = static_cast<uint32_t>(iSize);
    const uint32_t uRounded = (uSize + 31u) & ~31u;
    if (uRounded < uSize) {
        return;
    }
    auto* pImage = static_cast<uint8_t*>(Tavik_Wii_MEM2::Allocate(uRounded));
    if (pImage == nullptr) {
        return;
    }
    if (!Tavik_FileAccess::ReadData(iFileHandle, pImage, uSize)) {
        Tavik_Wii_MEM2::Free(pImage);
        return;
    }
    gfx::FlushDataRange(pImage, uRounded);
    if (uSize < 4 || Tavik_BigEndian::ReadU32(pImage) != gfx::kTplVersion) {
        console::os::Panic("Tavik_Platform_TextureManagement", 89, "invalid version number for texture palette");
    }
    // Offsets, counts and sizes are checked against the file before anything points into it; a file that
    // fails gets no GPU object, as if it were missing.
    gfx::TexObj* pxTexture = NewTexObj();
    if (!gfx::TplBind(pImage, uSize) || pxTexture == nullptr || !gfx::TplGetTexObj(pImage, uSize, 0, pxTexture)) {
        console::os::Report("Texture management: texture %d is not a readable texture file\n", iIndex);
        Tavik_Free(pxTexture);
        Tavik_Wii_MEM2::Free(pImage);
        return;
    }
    GXTM::s_apxTexturePaletteStorage[iIndex] = pImage;
    GXTM::s_apxTextureStorage[iIndex] = pxTexture;
    // Loading forgets any alpha-map partner given before.
    GXTM::s_axAlphaStorage[iIndex].m_iPartnerIndex = -1;
    if (gfx::TplGetImageCount(pImage, uSize) > 1) {
        gfx::TexObj* pxAlpha = NewTexObj();
        if (pxAlpha != nullptr && !gfx::TplGetTexObj(pImage, uSize, 1, pxAlpha)) {
            Tavik_Free(pxAlpha);
            pxAlpha = nullptr;
        }
        GXTM::s_axAlphaStorage[iIndex].m_pxAlphaObject = pxAlpha;
    }
}

void Tavik_Texture_Management::Platform_DestroyTexture(int32_t iIndex) {
    if (!IsValidIndex(iIndex)) {
        return;
    }
    if (GXTM::s_apxTextureStorage[iIndex] != nullptr) {
        EmptySlot(iIndex);
    }
    GXTM::s_axAlphaStorage[iIndex].m_iPartnerIndex = -1;
    Loaded[iIndex] = LOAD_STATE_REGISTERED;
}
