#include "engine/platform/Tavik_GX_Texture_Management.h"

#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_FileAccess.h"

namespace gfx = console::gfx;

gfx::TexObj* Tavik_GX_Texture_Management::s_apxTextureStorage[Tavik_Texture_Management::MAX_TEXTURES] = {};
Tavik_GX_AlphaMapping Tavik_GX_Texture_Management::s_axAlphaStorage[Tavik_Texture_Management::MAX_TEXTURES];
uint8_t* Tavik_GX_Texture_Management::s_apxTexturePaletteStorage[Tavik_Texture_Management::MAX_TEXTURES] = {};
uint8_t Tavik_GX_Texture_Management::s_aucTextureChannelsLoaded[kNumStages] = {};
bool Tavik_GX_Texture_Management::s_abAlphaTextureDifferentRes[kNumStages] = {};
const gfx::ColourComponent Tavik_GX_Texture_Management::g_aeColourChannels[kNumColourChannels] = {
    gfx::ColourComponent::Blue, gfx::ColourComponent::Green, gfx::ColourComponent::Red};

namespace {

bool IsValidIndex(int32_t iIndex) { return iIndex >= 0 && iIndex < Tavik_Texture_Management::MAX_TEXTURES; }

}  // namespace

void Tavik_GX_Texture_Management::SetTextureIndex(int32_t iStage, int32_t iIndex) {
    if (iStage < 0 || iStage >= kNumStages) {
        return;
    }
    s_aucTextureChannelsLoaded[iStage] = 0;
    if (!IsValidIndex(iIndex) || s_apxTextureStorage[iIndex] == nullptr) {
        return;
    }
    gfx::LoadTexObj(s_apxTextureStorage[iIndex], static_cast<uint8_t>(iStage));
    s_aucTextureChannelsLoaded[iStage] = 1;
    LoadAlphaMap(iStage, iIndex);
}

void Tavik_GX_Texture_Management::LoadAlphaMap(int32_t iStage, int32_t iIndex) {
    if (iStage < 0 || iStage >= kNumStages || !IsValidIndex(iIndex)) {
        return;
    }
    using C = gfx::ColourComponent;
    gfx::SetTevSwapModeTable(1, C::Red, C::Red, C::Red, C::Alpha);
    const Tavik_GX_AlphaMapping& xMapping = s_axAlphaStorage[iIndex];
    const auto uMap = static_cast<uint8_t>(iStage + kAlphaMapOffset);
    if (xMapping.m_pxAlphaObject != nullptr) {
        const gfx::TexObj* pxColour = s_apxTextureStorage[iIndex];
        s_abAlphaTextureDifferentRes[iStage] =
            gfx::GetTexObjWidth(pxColour) != gfx::GetTexObjWidth(xMapping.m_pxAlphaObject) ||
            gfx::GetTexObjHeight(pxColour) != gfx::GetTexObjHeight(xMapping.m_pxAlphaObject);
        gfx::LoadTexObj(xMapping.m_pxAlphaObject, uMap);
        s_aucTextureChannelsLoaded[iStage] = 2;
        return;
    }
    const int32_t iPartner = xMapping.m_iPartnerIndex;
    if (IsValidIndex(iPartner) && s_apxTextureStorage[iPartner] != nullptr &&
        xMapping.m_uColourChannel < kNumColourChannels) {
        gfx::LoadTexObj(s_apxTextureStorage[iPartner], uMap);
        s_aucTextureChannelsLoaded[iStage] = 2;
        // The partner's blue, green or red channel serves as alpha.
        gfx::SetTevSwapModeTable(1, C::Red, C::Red, C::Red, g_aeColourChannels[xMapping.m_uColourChannel]);
    }
}

bool Tavik_GX_Texture_Management::InitialiseAlphaMapping(int32_t iFileHandle) {
    uint8_t aucWord[4];
    if (!Tavik_FileAccess::ReadData(iFileHandle, aucWord, sizeof aucWord)) {
        return false;
    }
    // The count only bounds the loop: every entry is read through the bounded file reads, and a table
    // cut short ends it.
    const uint32_t uCount = Tavik_BigEndian::ReadU32(aucWord);
    for (uint32_t uEntry = 0; uEntry < uCount; ++uEntry) {
        uint32_t uLength = 0;
        bool bReadOk = true;
        const char* pszName = Tavik_FileAccess::ReadString(iFileHandle, &uLength, nullptr, &bReadOk);
        if (!bReadOk) {
            return false;
        }
        const int32_t iColour =
            pszName != nullptr && uLength > kAlphaMappingNamePrefix
                ? Tavik_Texture_Management::AddTextureWithResetGroup(pszName + kAlphaMappingNamePrefix,
                                                                     Tavik_Texture_Management::s_uCurResetGroup,
                                                                     nullptr)
                : -1;
        pszName = Tavik_FileAccess::ReadString(iFileHandle, &uLength, nullptr, &bReadOk);
        if (!bReadOk) {
            return false;
        }
        const int32_t iAlpha =
            pszName != nullptr && uLength > kAlphaMappingNamePrefix
                ? Tavik_Texture_Management::AddTextureWithResetGroup(pszName + kAlphaMappingNamePrefix,
                                                                     Tavik_Texture_Management::s_uCurResetGroup,
                                                                     nullptr)
                : -1;
        if (!Tavik_FileAccess::ReadData(iFileHandle, aucWord, sizeof aucWord)) {
            return false;
        }
        const uint32_t uChannel = Tavik_BigEndian::ReadU32(aucWord);
        // The first mapping of a texture wins; a channel other than blue, green or red maps nothing.
        if (IsValidIndex(iColour) && s_axAlphaStorage[iColour].m_iPartnerIndex == -1 &&
            uChannel < kNumColourChannels) {
            s_axAlphaStorage[iColour].m_iPartnerIndex = iAlpha;
            s_axAlphaStorage[iColour].m_uColourChannel = uChannel;
        }
    }
    return true;
}
