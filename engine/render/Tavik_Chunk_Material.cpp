/*
 * Builds the level's materials from the file and translates the file's own numbering on the way. A
 * new material conversion list is started, each material is created under its file number, its
 * fields are read in the order the version dictates, and its texture numbers are turned into
 * texture indices. The texture conversion list must therefore be filled before this chunk is
 * processed.
 */
#include "engine/render/Tavik_Chunk_Material.h"

#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// A file texture number as a texture index. Numbers outside the list are no texture: the conversion
// list's own answer for them (texture 0) would put an unrelated texture on the surface.
int32_t ConvertTextureNumber(int32_t iFileNumber) {
    if (iFileNumber < 0 || iFileNumber >= Tavik_Texture_Management::ConversionListSize) {
        return -1;
    }
    return Tavik_Texture_Management::ConvertIndex(iFileNumber);
}

}  // namespace

// Must match the reads in Process field for field, since the count check rests on it. Version 0
// has one texture and the flags, 4 * (1 + 1) = 8 bytes; version 6 has two layers of three textures
// and four words, 4 * (6 + 4) = 40.
uint32_t Tavik_Chunk_Material::GetMaterialSize(uint32_t uVersion) {
    const uint32_t uLayers = uVersion >= 2 ? 2u : 1u;
    const uint32_t uTexturesPerLayer = 1u + (uVersion >= 3 ? 1u : 0u) + (uVersion >= 5 ? 1u : 0u);
    const uint32_t uWords = 1u + (uVersion >= 1 ? 1u : 0u) + (uVersion >= 4 ? 1u : 0u) + (uVersion >= 6 ? 1u : 0u);
    return 4u * (uLayers * uTexturesPerLayer + uWords);
}

bool Tavik_Chunk_Material::Process(Tavik_Chunk_Stream& xStream) {
    // Versions above MAX_VERSION read as it does.
    const uint32_t uVersion = m_xHeader.GetVersion();
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    // Dividing the bytes left avoids a product that could overflow: with 100 bytes left, version 6
    // allows 2 materials.
    if (uCount > xStream.GetChunkBytesLeft() / GetMaterialSize(uVersion)) {
        return false;
    }
    Tavik_Material_System::NewConversionList(static_cast<int32_t>(uCount));
    const uint32_t uLayers = uVersion >= 2 ? 2u : 1u;
    for (uint32_t uIndex = 0; uIndex < uCount; ++uIndex) {
        const int32_t iID = Tavik_Material_System::CreateMaterial(static_cast<int32_t>(uIndex));
        Tavik_Material* pxMaterial = Tavik_Material_System::GetMaterial(iID);
        if (pxMaterial == nullptr) {
            return false;
        }
        for (uint32_t uLayer = 0; uLayer < uLayers; ++uLayer) {
            // The file groups textures by layer, the material by kind: A goes to slots 0 and 1, B
            // to 2 and 3, C to 4 and 5.
            xStream >> pxMaterial->m_aiTextureIDs[uLayer];
            if (uVersion >= 3) {
                xStream >> pxMaterial->m_aiTextureIDs[2 + uLayer];
            }
            if (uVersion >= 5) {
                xStream >> pxMaterial->m_aiTextureIDs[4 + uLayer];
            }
        }
        xStream >> pxMaterial->m_uFlags;
        if (uVersion >= 1) {
            xStream >> pxMaterial->m_uSurface;
        }
        if (uVersion >= 4) {
            xStream >> pxMaterial->m_uTextureAnimationHash;
        }
        if (uVersion >= 6) {
            xStream >> pxMaterial->m_uSpecularColour;
        }
        for (int32_t& iTexture : pxMaterial->m_aiTextureIDs) {
            // -1 already means no texture and is kept; other numbers go through the list, and
            // those outside it become -1 as well.
            if (iTexture != -1) {
                iTexture = ConvertTextureNumber(iTexture);
            }
        }
        if (xStream.IsInError()) {
            return false;
        }
    }
    return true;
}
