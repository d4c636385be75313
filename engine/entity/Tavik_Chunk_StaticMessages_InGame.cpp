/*
 * Saves the delayed messages of the shared Tavik_StaticMessage_System::s_xHandler into one chunk
 * and puts them back on load. Create reads the handler's queued and due records without changing
 * them and writes both groups as one run, so the chunk does not tell them apart. Process parses
 * into a local array first and hands it to the handler in a single call. The field order in
 * WriteRecord has to match the reads in Process.
 */
#include "engine/entity/Tavik_Chunk_StaticMessages_InGame.h"

#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_Chunk_SaveBlock_Stream.h"

bool Tavik_Chunk_StaticMessages_InGame::Create(Tavik_ProtoSaveBlock& xBlock) {
    Tavik_Chunk_SaveBlock_Stream xStream(&xBlock);
    return Create(xStream);
}

bool Tavik_Chunk_StaticMessages_InGame::Create(Tavik_Chunk_Stream& xStream) {
    const Tavik_StaticMessage_Handler& xHandler = Tavik_StaticMessage_System::s_xHandler;
    const uint32_t uQueued = xHandler.GetQueuedCount();
    const uint32_t uDue = xHandler.GetDueCount();
    if (uQueued + uDue == 0) {
        return true;
    }
    // Each write depends on the success of those before it: after a failure no further record is
    // written and the chunk is not closed.
    bool bOk = xStream.WriteChunk_Start(TAVIK_CHUNK_ID("SMGM"), VERSION, 0) &&
               xStream.WriteS32(static_cast<int32_t>(uQueued + uDue));
    const auto WriteRecord = [&xStream](const Tavik_StaticMessage_Handler::DelayRecord& xRecord) {
        return xStream.WriteU16(xRecord.m_usBlock) && xStream.WriteU16(xRecord.m_usIndex) &&
               xStream.WriteFloat(xRecord.m_fDelay) && xStream.WriteU32(xRecord.m_uSourceGuid);
    };
    for (uint32_t uSlot = 0; bOk && uSlot < uQueued; ++uSlot) {
        bOk = WriteRecord(xHandler.GetRecord(uSlot));
    }
    // The due records sit at the end of the array: from the last slot backwards.
    for (uint32_t uNth = 0; bOk && uNth < uDue; ++uNth) {
        // Counts down from the top: with a capacity of 100, uNth 0 reads slot 99 and uNth 1 reads
        // slot 98.
        bOk = WriteRecord(xHandler.GetRecord(Tavik_StaticMessage_Handler::kQueueCapacity - 1 - uNth));
    }
    bOk = bOk && xStream.WriteChunk_End();
    return bOk && !xStream.IsInError();
}

bool Tavik_Chunk_StaticMessages_InGame::Process(const Tavik_Chunk_Header& xHeader, const uint8_t* pData,
                                                uint32_t uSize) {
    if (xHeader.GetVersion() > VERSION) {
        return false;
    }
    Tavik_Chunk_Memory_Stream xStream(pData, uSize);
    int32_t iCount = 0;
    // The subtraction relies on the 4-byte count having been read, as a smaller uSize would wrap.
    // The product is taken in 64 bits because a large count times 12 overflows 32. With uSize 28,
    // 24 bytes remain: 2 records pass, 3 need 36 and are refused.
    if (!xStream.ReadS32(iCount) || iCount < 0 || static_cast<uint64_t>(iCount) * kRecordBytes > uSize - 4u) {
        return false;
    }
    // The queue holds 100 records: a save claiming more keeps the first 100 (the writer never writes more).
    Tavik_StaticMessage_Handler::DelayRecord axRecords[Tavik_StaticMessage_Handler::kQueueCapacity];
    uint32_t uKept = 0;
    for (int32_t iRecord = 0; iRecord < iCount && uKept < Tavik_StaticMessage_Handler::kQueueCapacity; ++iRecord) {
        Tavik_StaticMessage_Handler::DelayRecord& xRecord = axRecords[uKept++];
        if (!xStream.ReadU16(xRecord.m_usBlock) || !xStream.ReadU16(xRecord.m_usIndex) ||
            !xStream.ReadFloat(xRecord.m_fDelay) || !xStream.ReadU32(xRecord.m_uSourceGuid)) {
            return false;
        }
    }
    // Reached only after every kept record was read, so a failed read leaves the handler's queue
    // as it was.
    Tavik_StaticMessage_System::s_xHandler.RestoreQueue(axRecords, uKept);
    return true;
}
