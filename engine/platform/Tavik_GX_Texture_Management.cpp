#include "engine/platform/Tavik_GX_Texture_Management.h"

#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/render/Tavik_Chunk_ResourceFile.h"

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

namespace {

// Where an alpha-mapping table is read from: an open file, or the bytes a resource file embedded.
// Each gives the table's words and its names (engine strings: 4-byte groups up to the one holding
// the NUL, or the null form), the latter as text that lives until the next name is read.
class AlphaTableFile {
public:
    explicit AlphaTableFile(int32_t iFileHandle) : m_iFileHandle(iFileHandle) {}
    bool ReadWord(uint32_t& uWord) {
        uint8_t aucWord[4];
        if (!Tavik_FileAccess::ReadData(m_iFileHandle, aucWord, sizeof aucWord)) {
            return false;
        }
        uWord = Tavik_BigEndian::ReadU32(aucWord);
        return true;
    }
    bool ReadName(const char*& pszName, uint32_t& uLength) {
        bool bReadOk = true;
        pszName = Tavik_FileAccess::ReadString(m_iFileHandle, &uLength, nullptr, &bReadOk);
        return bReadOk;
    }
    // A file's count only bounds the loop: a table cut short ends it at the failing read.
    bool MayHold(uint32_t /*uEntries*/) const { return true; }

private:
    int32_t m_iFileHandle;
};

class AlphaTableBytes {
public:
    AlphaTableBytes(const uint8_t* pucBytes, uint32_t uSize) : m_xReader(pucBytes, uSize) {}
    bool ReadWord(uint32_t& uWord) { return m_xReader.ReadU32(uWord); }
    bool ReadName(const char*& pszName, uint32_t& uLength) {
        static constexpr uint8_t kNullName[4] = {0x00, 0xFF, 0xFF, 0x00};
        uLength = 0;
        pszName = nullptr;
        for (bool bFirstGroup = true;; bFirstGroup = false) {
            uint8_t aucGroup[4];
            if (!m_xReader.ReadBytes(aucGroup, sizeof aucGroup)) {
                return false;
            }
            if (bFirstGroup && std::memcmp(aucGroup, kNullName, sizeof kNullName) == 0) {
                return true;
            }
            bool bEnded = false;
            for (uint8_t ucCharacter : aucGroup) {
                bEnded = bEnded || ucCharacter == 0;
                // Characters past the capacity are dropped; the groups are still read to the NUL.
                if (!bEnded && uLength + 1 < sizeof m_acName) {
                    m_acName[uLength++] = static_cast<char>(ucCharacter);
                }
            }
            if (bEnded) {
                break;
            }
        }
        m_acName[uLength] = '\0';
        pszName = m_acName;
        return true;
    }
    // Every entry takes at least three words (two names and the channel).
    bool MayHold(uint32_t uEntries) const { return uEntries <= m_xReader.BytesLeft() / 12u; }

private:
    Tavik_DataReader m_xReader;
    char m_acName[Tavik_FileAccess::READ_STRING_CAPACITY];
};

// Registers one name of the table, behind its folder prefix, under the current reset group.
int32_t RegisterMappedName(const char* pszName, uint32_t uLength) {
    if (pszName == nullptr || uLength <= Tavik_GX_Texture_Management::kAlphaMappingNamePrefix) {
        return -1;
    }
    return Tavik_Texture_Management::AddTextureWithResetGroup(
        pszName + Tavik_GX_Texture_Management::kAlphaMappingNamePrefix, Tavik_Texture_Management::s_uCurResetGroup,
        nullptr);
}

template <typename Source>
bool ReadAlphaMapping(Source& xSource) {
    using GXTM = Tavik_GX_Texture_Management;
    uint32_t uCount = 0;
    if (!xSource.ReadWord(uCount) || !xSource.MayHold(uCount)) {
        return false;
    }
    for (uint32_t uEntry = 0; uEntry < uCount; ++uEntry) {
        const char* pszName = nullptr;
        uint32_t uLength = 0;
        if (!xSource.ReadName(pszName, uLength)) {
            return false;
        }
        const int32_t iColour = RegisterMappedName(pszName, uLength);
        if (!xSource.ReadName(pszName, uLength)) {
            return false;
        }
        const int32_t iAlpha = RegisterMappedName(pszName, uLength);
        uint32_t uChannel = 0;
        if (!xSource.ReadWord(uChannel)) {
            return false;
        }
        // The first mapping of a texture wins; a channel other than blue, green or red maps nothing.
        if (IsValidIndex(iColour) && GXTM::s_axAlphaStorage[iColour].m_iPartnerIndex == -1 &&
            uChannel < GXTM::kNumColourChannels) {
            GXTM::s_axAlphaStorage[iColour].m_iPartnerIndex = iAlpha;
            GXTM::s_axAlphaStorage[iColour].m_uColourChannel = uChannel;
        }
    }
    return true;
}

}  // namespace

bool Tavik_GX_Texture_Management::InitialiseAlphaMapping(int32_t iFileHandle) {
    AlphaTableFile xFile(iFileHandle);
    return ReadAlphaMapping(xFile);
}

bool Tavik_GX_Texture_Management::InitialiseAlphaMapping(const uint8_t* pucBytes, uint32_t uSize) {
    AlphaTableBytes xBytes(pucBytes, uSize);
    return ReadAlphaMapping(xBytes);
}

bool Tavik_Chunk_ResourceFile::Platform_LoadTextureAlphaMapping(const char* /*pszName*/, uint32_t /*uVersion*/,
                                                                uint32_t /*uFlags*/, const uint8_t* pucBytes,
                                                                uint32_t uSize) {
    return Tavik_GX_Texture_Management::InitialiseAlphaMapping(pucBytes, uSize);
}
