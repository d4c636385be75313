#include "engine/render/Tavik_Chunk_TiledTexture.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_ResourceName.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Held to [0, fHigh]; a value that is not a number becomes 0.
float HeldWithin(float fValue, float fHigh) {
    if (!(fValue > 0.0f)) {
        return 0.0f;
    }
    return fValue < fHigh ? fValue : fHigh;
}

}  // namespace

bool Tavik_Chunk_TiledTexture::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    Tavik_TiledTextureInfo xInfo;
    char acTextureName[Tavik_Chunk_Stream::STRING_CAPACITY];
    bool bIsNull = false;
    if (!Tavik_ReadChunkString(xStream, acTextureName, sizeof(acTextureName), &bIsNull)) {
        return false;
    }
    if (!bIsNull) {
        xInfo.m_xTextureName.Set(acTextureName);
    }
    if (uCount > xStream.GetChunkBytesLeft() / MIN_TILE_SIZE) {
        return false;
    }
    for (uint32_t uTile = 0; uTile < uCount; ++uTile) {
        if (xStream.GetChunkBytesLeft() < MIN_TILE_SIZE) {
            return false;
        }
        xStream >> xInfo.m_fLeft >> xInfo.m_fTop >> xInfo.m_fRight >> xInfo.m_fBottom >> xInfo.m_fWidth >>
            xInfo.m_fHeight;
        char acTileName[Tavik_Chunk_Stream::STRING_CAPACITY];
        if (!Tavik_ReadChunkString(xStream, acTileName, sizeof(acTileName)) || xStream.IsInError()) {
            return false;
        }
        // Drawing code lays tiles edge to edge by their size in pixels (coordinates times texture
        // size): a texture larger than any there is would make runs of them without end.
        xInfo.m_fLeft = HeldWithin(xInfo.m_fLeft, 1.0f);
        xInfo.m_fTop = HeldWithin(xInfo.m_fTop, 1.0f);
        xInfo.m_fRight = HeldWithin(xInfo.m_fRight, 1.0f);
        xInfo.m_fBottom = HeldWithin(xInfo.m_fBottom, 1.0f);
        xInfo.m_fWidth = HeldWithin(xInfo.m_fWidth, MAX_TEXTURE_SIZE);
        xInfo.m_fHeight = HeldWithin(xInfo.m_fHeight, MAX_TEXTURE_SIZE);
        Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID(acTileName), xInfo);
    }
    return true;
}
