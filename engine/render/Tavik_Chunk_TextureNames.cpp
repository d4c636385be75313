/*
 * Gives the file's texture numbers their meaning by starting a new conversion list and registering
 * each name under its position in the chunk. Before version 3 it also starts a material list and
 * creates a material for each texture number.
 */
#include "engine/render/Tavik_Chunk_TextureNames.h"

#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_ResourceName.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_TextureNames::Process(Tavik_Chunk_Stream& xStream) {
    // Versions above MAX_VERSION read as it does.
    const uint32_t uVersion = m_xHeader.GetVersion();
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    // Every stored name takes at least one 4-byte group.
    if (uCount > xStream.GetChunkBytesLeft() / 4) {
        return false;
    }
    const bool bMakesMaterials = uVersion < FIRST_VERSION_WITHOUT_MATERIALS;
    // The lists are started only after the count has passed, so a refused count leaves the earlier
    // ones in place.
    Tavik_Texture_Management::NewConversionList(static_cast<int32_t>(uCount));
    if (bMakesMaterials) {
        Tavik_Material_System::NewConversionList(static_cast<int32_t>(uCount));
    }
    for (uint32_t uIndex = 0; uIndex < uCount; ++uIndex) {
        char acName[Tavik_Chunk_Stream::STRING_CAPACITY];
        if (!Tavik_ReadChunkString(xStream, acName, sizeof(acName))) {
            return false;
        }
        const int32_t iFileIndex = static_cast<int32_t>(uIndex);
        // A name that is not registered still uses up its number, so the names after it keep
        // theirs. In an older file its material is created all the same, with -1 on layer 0.
        int32_t iTexture = -1;
        if (Tavik_ResourceName::IsConfined(acName, true)) {
            iTexture = Tavik_Texture_Management::AddTexture(acName, iFileIndex);
        }
        if (bMakesMaterials) {
            Tavik_Material* pxMaterial = Tavik_Material_System::GetMaterial(Tavik_Material_System::CreateMaterial(iFileIndex));
            if (pxMaterial != nullptr) {
                pxMaterial->m_aiTextureIDs[0] = iTexture;
            }
        }
    }
    return true;
}
