/*
 * Reads the map chunk strictly in stream order and stores its values in KX_Digimap_Data's statics.
 * The header's version decides which older fields are stepped over and which newer ones are read.
 * A failed read returns false at once, and values stored before it remain.
 */
#include "game/hud/KX_Chunk_HUDMap.h"

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/hud/KX_Digimap_Data.h"

namespace {
constexpr uint32_t kOldRecordSize = 24;
constexpr uint32_t kNameCapacity = 512;
}  // namespace

bool KX_Chunk_HUDMap::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uVersion = m_xHeader.GetVersion();
    uint32_t uOldCount = 0;
    if (uVersion < 3 && !xStream.ReadU32(uOldCount)) {
        return false;
    }
    Tavik_Vector_3 xOrigin;
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    uint32_t uTextureHash = 0;
    if (!xStream.ReadVector3(xOrigin) || !xStream.ReadFloat(fWidth) || !xStream.ReadFloat(fHeight) ||
        !xStream.ReadU32(uTextureHash)) {
        return false;
    }
    KX_Digimap_Data::s_xMapOrigin = xOrigin;
    KX_Digimap_Data::s_xMapDimensions = Tavik_Vector_2(fWidth, fHeight);
    KX_Digimap_Data::s_uMapTextureHash = uTextureHash;
    // Dividing the bytes left keeps the product from overflowing: 100 bytes left allow at most 4
    // records, 96 bytes.
    if (uVersion < 3 && (uOldCount > xStream.GetChunkBytesLeft() / kOldRecordSize ||
                         !xStream.SkipData(uOldCount * kOldRecordSize))) {
        return false;
    }
    if (uVersion >= 1) {
        uint32_t uPortrait = 0;
        if (!xStream.ReadU32(uPortrait)) {
            return false;
        }
        KX_Digimap_Data::s_bPortrait = uPortrait != 0;
    }
    if (uVersion >= 2) {
        // Version 2 stores a count before its strings; later versions store one string without a
        // count. The text is read just to reach what follows.
        uint32_t uStrings = 1;
        // Each stored string takes at least 4 bytes.
        if (uVersion == 2 && (!xStream.ReadU32(uStrings) || uStrings > xStream.GetChunkBytesLeft() / 4)) {
            return false;
        }
        char szDropped[kNameCapacity];
        for (uint32_t i = 0; i < uStrings; ++i) {
            if (!xStream.ReadString(szDropped, kNameCapacity)) {
                return false;
            }
        }
    }
    if (uVersion >= 4 && !xStream.ReadFloat(KX_Digimap_Data::s_fNorthAngle)) {
        return false;
    }
    return true;
}
