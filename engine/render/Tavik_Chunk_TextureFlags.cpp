/*
 * Adds the chunk's flag words to texture slots and, in version 0, to materials. A word's position
 * in the chunk is the file's own number, which the conversion lists turn into a slot, so those
 * lists must already be filled for this file. Flags are combined with OR, so bits set earlier stay
 * set.
 */
#include "engine/render/Tavik_Chunk_TextureFlags.h"

#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_TextureFlags::Process(Tavik_Chunk_Stream& xStream) {
    // Versions above MAX_VERSION read as it does.
    const uint32_t uVersion = m_xHeader.GetVersion();
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    if (uCount > xStream.GetChunkBytesLeft() / 4) {
        return false;
    }
    for (uint32_t uIndex = 0; uIndex < uCount; ++uIndex) {
        uint32_t uFlags = 0;
        if (!xStream.ReadU32(uFlags)) {
            return false;
        }
        if (uFlags == 0) {
            continue;
        }
        const int32_t iFileIndex = static_cast<int32_t>(uIndex);
        if (uVersion == 0) {
            Tavik_Material* pxMaterial =
                Tavik_Material_System::GetMaterial(Tavik_Material_System::ConvertIndex(iFileIndex));
            if (pxMaterial != nullptr) {
                pxMaterial->m_uFlags |= uFlags & Tavik_Material_System::TEXTURE_FLAG_MATERIAL_BITS;
            }
            // Removed even when no material was found, so in version 0 these bits do not reach the
            // texture.
            uFlags &= ~Tavik_Material_System::TEXTURE_FLAG_MATERIAL_BITS;
        }
        // Outside the list the conversion answers texture 0, which is some other file's texture.
        if (iFileIndex >= Tavik_Texture_Management::ConversionListSize) {
            continue;
        }
        const int32_t iTexture = Tavik_Texture_Management::ConvertIndex(iFileIndex);
        // The converted number indexes TextureFlags directly, so one that is negative or past the
        // table has to be skipped.
        if (iTexture >= 0 && iTexture < Tavik_Texture_Management::MAX_TEXTURES) {
            Tavik_Texture_Management::TextureFlags[iTexture] |= uFlags;
        }
    }
    return true;
}
