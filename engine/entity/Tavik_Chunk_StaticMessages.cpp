/*
 * Fills one set of static messages from a chunk. The header gives the version and the block count;
 * a table of one-byte counts then says how many records each block holds, and the records follow
 * block by block. Storage is set up before the table is read, and a failure after that shuts the
 * whole set down, so no partly filled set remains.
 */
#include "engine/entity/Tavik_Chunk_StaticMessages.h"

#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// The bytes of one record before its data.
uint32_t RecordBytes(uint32_t uVersion, bool bExtraBytes) {
    if (uVersion == 0) {
        return 8;
    }
    // Must match the fixed fields ReadRecord takes: version 5 with extra bytes gives 8 + 4 + 4 + 4
    // = 20, version 4 without them 12.
    return 8 + (uVersion >= 3 ? 4 : 0) + (uVersion >= 5 ? 4 : 0) + (bExtraBytes && uVersion >= 4 ? 4 : 0);
}

bool ReadRecord(Tavik_Chunk_Stream& xStream, uint32_t uVersion, bool bExtraBytes, Tavik_StaticMessage& xMessage) {
    if (!xStream.ReadU16(xMessage.m_usMessageID)) {
        return false;
    }
    // Version 0 has no data size: the two bytes in its place are skipped and the message carries
    // no data.
    if (uVersion == 0) {
        return xStream.SkipData(2) && xStream.ReadU32(xMessage.m_uDestination);
    }
    uint16_t usDataSize = 0;
    if (!xStream.ReadU16(usDataSize) || !xStream.ReadU32(xMessage.m_uDestination)) {
        return false;
    }
    if (uVersion >= 3 && !xStream.ReadFloat(xMessage.m_fDelay)) {
        return false;
    }
    if (uVersion >= 5 && !xStream.ReadFloat(xMessage.m_fProbability)) {
        return false;
    }
    if (bExtraBytes && uVersion >= 4 && !xStream.SkipData(4)) {
        return false;
    }
    if (usDataSize == 0) {
        return true;
    }
    // Data fills whole 4-byte words in the chunk, so a size of 5 reads 8 bytes. Reading the
    // padding too leaves the stream at the next record, while the message keeps the unrounded
    // size.
    const uint32_t uRounded = (static_cast<uint32_t>(usDataSize) + 3u) & ~3u;
    if (uRounded > xStream.GetChunkBytesLeft()) {
        return false;
    }
    Tavik_ResourceAllocator::AllocateMemoryBlock(xMessage.m_pData, 1, uRounded, 4);
    if (xMessage.m_pData == nullptr) {
        return false;
    }
    xMessage.m_usDataSize = usDataSize;
    return xStream.ReadData(xMessage.m_pData, uRounded);
}

}  // namespace

bool Tavik_Chunk_StaticMessages::Process(Tavik_Chunk_Stream& xStream) {
    const uint32_t uVersionWord = m_xHeader.GetVersion();
    // The version word holds two things: 0x10003 means version 3 with a padded count table.
    const uint32_t uVersion = uVersionWord & 0xFFFFu;
    const bool bPaddedCounts = uVersionWord >= 0x10000u;
    const bool bExtraBytes = (m_xHeader.GetFlags() & 1u) != 0;
    if (uVersion > kHighestVersion) {
        return false;
    }
    // Versions 0 and 1 name no set and fill set 0.
    uint32_t uSet = 0;
    if (uVersion >= 2 && !xStream.ReadU32(uSet)) {
        return false;
    }
    if (uSet >= kSetCount) {
        return false;
    }
    const uint32_t uBlockCount = m_xHeader.GetExtraWord(0) & 0xFFFFu;
    Tavik_StaticMessageSet& xSet = Tavik_StaticMessage_System::s_xHandler.GetSet(uSet);
    // The count table must lie in the chunk before anything is sized by it.
    if (uBlockCount > xStream.GetChunkBytesLeft()) {
        xSet.Shutdown();
        return false;
    }
    if (!xSet.SetupStorageSpace(static_cast<uint16_t>(uBlockCount))) {
        return false;
    }
    if (uBlockCount == 0) {
        return true;
    }
    uint8_t* const pucCounts = new (std::nothrow) uint8_t[uBlockCount];
    bool bOk = pucCounts != nullptr && xStream.ReadData(pucCounts, uBlockCount);
    if (bOk && bPaddedCounts) {
        // Skips to the next multiple of 4: 5 counts skip 3 bytes, 8 skip none.
        bOk = xStream.SkipData((4u - uBlockCount) & 3u);
    }
    const uint32_t uRecordBytes = RecordBytes(uVersion, bExtraBytes);
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_STATIC_MESSAGE);
    // Failures leave this loop by break, not return, so that the resource type is popped and the
    // count table freed.
    for (uint32_t uBlock = 0; bOk && uBlock < uBlockCount; ++uBlock) {
        const uint32_t uCount = pucCounts[uBlock];
        if (uCount == 0) {
            continue;
        }
        // Every record takes at least its fixed part: a count the chunk cannot hold is refused here.
        if (uCount * uRecordBytes > xStream.GetChunkBytesLeft()) {
            bOk = false;
            break;
        }
        Tavik_StaticMessage* const pxMessages = new (std::nothrow) Tavik_StaticMessage[uCount];
        if (pxMessages == nullptr) {
            bOk = false;
            break;
        }
        // The set owns the block from here, so a record that fails below is freed with the set.
        xSet.SetBlock(uBlock, pxMessages, static_cast<uint8_t>(uCount));
        for (uint32_t uIndex = 0; bOk && uIndex < uCount; ++uIndex) {
            bOk = ReadRecord(xStream, uVersion, bExtraBytes, pxMessages[uIndex]);
        }
    }
    Tavik_ResourceAllocator::PopResource();
    delete[] pucCounts;
    if (!bOk) {
        xSet.Shutdown();
    }
    return bOk;
}
