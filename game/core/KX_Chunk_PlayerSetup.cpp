/*
 * Reads one player's set-up record into the KX_PlayerSetupData for that player, making it when
 * there is none, and feeds upgrade overrides into the shared upgrade data. The fields are read
 * strictly in stream order, each behind a version test, so a wrong test shifts everything after
 * it. Values are stored as they are read, so a failure part-way keeps what came before.
 */
#include "game/core/KX_Chunk_PlayerSetup.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_PlayerSetupData.h"
#include "game/weapons/KX_Upgradeable_Object.h"

namespace {
constexpr uint32_t kFirstUnknownVersion = 8;
constexpr uint32_t kOldOverrideCount = 10;

// Reads `count` words, keeping the first KX_PlayerSetupData::kNumItems through the callback.
template <class STORE>
bool ReadItemWords(Tavik_Chunk_Stream& xStream, STORE store) {
    uint32_t uCount = 0;
    // Comparing with the bytes left divided by four rejects an oversized count before the loop,
    // with no multiplication that could overflow.
    if (!xStream.ReadU32(uCount) || uCount > xStream.GetChunkBytesLeft() / 4) {
        return false;
    }
    for (uint32_t i = 0; i < uCount; ++i) {
        uint32_t uWord = 0;
        if (!xStream.ReadU32(uWord)) {
            return false;
        }
        // Surplus words are still read, so that the next list starts at the right place in the
        // stream.
        if (i < KX_PlayerSetupData::kNumItems) {
            store(i, uWord);
        }
    }
    return true;
}
}  // namespace

bool KX_Chunk_PlayerSetup::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uVersion = m_xHeader.GetVersion();
    if (uVersion >= kFirstUnknownVersion) {
        return false;
    }
    KX_Upgradeable_Object::Initialise();
    const uint32_t uPlayerId = m_xHeader.GetExtraWord(0);
    KX_PlayerSetupData* pxData = KX_PlayerSetupData::FindDataForPlayer(uPlayerId);
    if (pxData == nullptr) {
        pxData = new (std::nothrow) KX_PlayerSetupData(uPlayerId);
        if (pxData == nullptr) {
            return false;
        }
        // The list did not take the new entry, so it is still owned here and is deleted; the chunk
        // counts as handled and its body is left unread.
        if (!KX_PlayerSetupData::AddDataForPlayer(pxData)) {
            delete pxData;
            return true;
        }
    }
    // Version 3 passes both this test and the next: it skips one word and then reads the health.
    if (uVersion <= 3 && !xStream.SkipData(4)) {
        return false;
    }
    if (uVersion >= 3 && !xStream.ReadFloat(pxData->m_fMaxHealth)) {
        return false;
    }
    // Versions 2 to 4 hold exactly 10 records of 12 bytes, 120 bytes in all; versions 5 and 6 give
    // a count and use 16 bytes a record, the last word being the player.
    if (uVersion >= 2 && uVersion <= 6) {
        uint32_t uCount = kOldOverrideCount;
        if (uVersion >= 5 && !xStream.ReadU32(uCount)) {
            return false;
        }
        const uint32_t uRecordSize = uVersion >= 5 ? 16 : 12;
        if (uCount > xStream.GetChunkBytesLeft() / uRecordSize) {
            return false;
        }
        for (uint32_t i = 0; i < uCount; ++i) {
            UpgradeFeatureData xRow;
            xStream.ReadU32(xRow.m_uObjectType);
            xStream.ReadU32(xRow.m_uFeature);
            xStream.ReadU32(xRow.m_uLevel);
            if (uVersion >= 5) {
                xStream.ReadU32(xRow.m_uPlayerGUID);
            } else {
                xRow.m_uPlayerGUID = uPlayerId;
            }
            // The reads above are not checked one by one; this single test keeps a half-read row
            // out of the shared data.
            if (xStream.IsInError()) {
                return false;
            }
            KX_Upgradeable_Object::AddFeatureOverrideToStaticData(xRow);
        }
    }
    if (uVersion >= 6 &&
        !ReadItemWords(xStream, [pxData](uint32_t i, uint32_t uWord) { pxData->m_abItemFlags[i] = uWord != 0; })) {
        return false;
    }
    if (uVersion == 7 &&
        !ReadItemWords(xStream, [pxData](uint32_t i, uint32_t uWord) { pxData->m_auItemCounts[i] = uWord; })) {
        return false;
    }
    return true;
}
