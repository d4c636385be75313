#include "engine/entity/Tavik_Chunk_Entity.h"

#include <cstring>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_GrowingBuffer.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "engine/resource/Tavik_Chunk_SaveBlock_Stream.h"
#include "engine/resource/Tavik_ProtoSaveBlock.h"

namespace {

constexpr uint32_t kEntityID = TAVIK_CHUNK_ID("ENTI");

bool ServerRuns() { return Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr; }
bool ClientRuns() { return Tavik_Network::s_pfnProject_ClientMessageHandler != nullptr; }

// The creation data of a record, read from its start: a stream over the whole record that has read
// the header, so that no read can pass the record's end.
class CreationDataStream {
public:
    CreationDataStream(const uint8_t* pRecord, uint32_t uRecordSize) : m_xStream(pRecord, uRecordSize) {
        Tavik_Chunk_Header xHeader;
        if (!m_xStream.ReadChunk_GetNextID(xHeader) ||
            !m_xStream.ReadChunk_GetNextHeader(xHeader, Tavik_Chunk_Entity::kHeaderSize)) {
            m_xStream.SetError();
        }
    }
    Tavik_Chunk_Stream& Get() { return m_xStream; }

private:
    Tavik_Chunk_Memory_Stream m_xStream;
};

// The entity that a game hook made for a GUID: the newest live one that was not there before.
template <class T>
T* FindNewEntity(Tavik_Combined_List<T>& xList, uint32_t uGuid, const T* pxExisting) {
    T* const pxFound = xList.FindObject(uGuid);
    return pxFound != pxExisting ? pxFound : nullptr;
}

}  // namespace

Tavik_Chunk_Entity::ProjectHooks Tavik_Chunk_Entity::s_xProjectHooks = {
    [](const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) { return record.Project_Process(data); },
    [](const Tavik_Chunk_Entity& record, Tavik_Chunk_Stream& data) { return record.Project_ProcessClientEntities(data); },
};

Tavik_Chunk_Entity::Tavik_Chunk_Entity(const Tavik_Chunk_Header& xHeader)
    : Tavik_Chunk_Entity(xHeader.GetExtraWord(0), static_cast<uint16_t>(xHeader.GetExtraWord(1) >> 16),
                         xHeader.GetFlags(), xHeader.GetVersion()) {}

Tavik_Chunk_Entity::Tavik_Chunk_Entity(uint32_t uGuid, uint16_t usType, uint32_t uFlags, uint32_t uVersion)
    : m_uGuid(uGuid), m_usType(usType), m_uFlags(uFlags), m_uVersion(uVersion) {}

// ---- Reading ----------------------------------------------------------------------------------------------

bool Tavik_Chunk_Entity::Process(Tavik_Chunk_Stream& xStream) const {
    const uint32_t uDataSize = xStream.GetChunkBytesLeft();
    if (uDataSize > UINT32_MAX - kHeaderSize) {
        return false;
    }
    // Both halves read the record from its start, so it is held whole in memory, header included. It
    // is gathered as it arrives rather than allocated for the size the header claims: in a compressed
    // file nothing vouches for that size, and a false one must not take the heap.
    uint8_t aHeader[kHeaderSize];
    Tavik_BigEndian::WriteU32(aHeader, kEntityID);
    Tavik_BigEndian::WriteU32(aHeader + 4, kHeaderSize + uDataSize);
    Tavik_BigEndian::WriteU32(aHeader + 8, m_uVersion);
    Tavik_BigEndian::WriteU32(aHeader + 12, m_uFlags);
    Tavik_BigEndian::WriteU32(aHeader + 16, m_uGuid);
    Tavik_BigEndian::WriteU32(aHeader + 20, static_cast<uint32_t>(m_usType) << 16);
    Tavik_Chunk_GrowingBuffer xRecord;
    if (!xRecord.Append(aHeader, kHeaderSize) || !xRecord.Append(xStream, uDataSize)) {
        return false;
    }
    return MakeEntities(xRecord.GetData(), xRecord.GetSize());
}

bool Tavik_Chunk_Entity::Process(const uint8_t* pRecord, uint32_t uRecordSize) {
    Tavik_Chunk_Header xHeader;
    if (pRecord == nullptr || uRecordSize < kHeaderSize || !xHeader.ReadFrom(pRecord, kHeaderSize)) {
        return false;
    }
    if (xHeader.GetID() != kEntityID || xHeader.GetSize() < kHeaderSize || xHeader.GetSize() > uRecordSize) {
        return false;
    }
    return Tavik_Chunk_Entity(xHeader).MakeEntities(pRecord, xHeader.GetSize());
}

bool Tavik_Chunk_Entity::MakeEntities(const uint8_t* pRecord, uint32_t uRecordSize) const {
    // Raising the run-time counter past the highest GUID would wrap it to 0, and entities made later
    // would take GUIDs that level entities hold; such a record makes nothing.
    if (m_uGuid == Tavik_Entity_System::kLastGuid) {
        return false;
    }
    if (m_uGuid >= Tavik_Entity_System::kFirstGameCreatedGuid) {
        Tavik_Entity_System::RegisterGameCreatedGuid(m_uGuid);
    }
    const bool bServerRuns = ServerRuns();
    if ((bServerRuns && (m_uFlags & kFlagNoServer) == 0) || (m_usType == kTypeAlwaysAskGame && !bServerRuns)) {
        MakeServerHalf(pRecord, uRecordSize, bServerRuns);
    }
    if (ClientRuns() && (m_uFlags & kFlagNoClient) == 0) {
        MakeClientHalf(pRecord, uRecordSize);
    }
    return true;
}

void Tavik_Chunk_Entity::MakeServerHalf(const uint8_t* pRecord, uint32_t uRecordSize, bool bServerRuns) const {
    Tavik_Entity_Server* pxExisting = nullptr;
    if (bServerRuns) {
        pxExisting = Tavik_Entity_Server::s_xList.FindObject(m_uGuid);
        if (pxExisting != nullptr &&
            !(pxExisting->AllowOverwriteOnLoad() && pxExisting->GetClassification() == m_usType)) {
            return;
        }
    }
    CreationDataStream xData(pRecord, uRecordSize);
    Tavik_Entity_Server* pxMade = nullptr;
    const bool bTaken = s_xProjectHooks.pfnProject_Process(*this, xData.Get());
    if (!bTaken && bServerRuns) {
        pxMade = Tavik_Entity_System::MakeEngineServerEntity(m_uGuid, m_usType, xData.Get());
    }
    if (!xData.Get().IsInError()) {
        return;
    }
    // The record is shorter than what its class reads: what it made is not kept half-read.
    if (pxMade == nullptr && bTaken) {
        pxMade = FindNewEntity(Tavik_Entity_Server::s_xList, m_uGuid, pxExisting);
    }
    delete pxMade;
}

void Tavik_Chunk_Entity::MakeClientHalf(const uint8_t* pRecord, uint32_t uRecordSize) const {
    Tavik_Entity_Client* const pxExisting = Tavik_Entity_Client::s_xList.FindObject(m_uGuid);
    if (pxExisting != nullptr && !(pxExisting->AllowOverwriteOnLoad() && pxExisting->GetClassification() == m_usType)) {
        return;
    }
    CreationDataStream xData(pRecord, uRecordSize);
    // Client entities made while the record is processed take its GUID.
    Tavik_Entity_System::NextClientGuid = m_uGuid;
    bool bMade = s_xProjectHooks.pfnProject_ProcessClientEntities(*this, xData.Get());
    if (!bMade) {
        bMade = Tavik_Entity_System::MakeEngineClientEntity(m_uGuid, m_usType, xData.Get());
    }
    Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
    if (bMade && xData.Get().IsInError()) {
        delete FindNewEntity(Tavik_Entity_Client::s_xList, m_uGuid, pxExisting);
    }
}

// ---- Writing ----------------------------------------------------------------------------------------------

bool Tavik_Chunk_Entity::Create(Tavik_Entity_Server* pxEntity, Tavik_ProtoSaveBlock& xBlock) {
    if (pxEntity == nullptr) {
        return true;
    }
    const bool bChunkBuffer = pxEntity->IsFilledFromChunkBuffer();
    if (bChunkBuffer && !pxEntity->CanBeSavedToChunk()) {
        return true;
    }
    const uint32_t uFlags = pxEntity->IsChunkBufferServerOnly() ? kFlagNoClient : 0;
    if (bChunkBuffer) {
        const uint32_t uDataSize = pxEntity->GetChunkBufferSize();
        if (uDataSize == 0) {
            return true;
        }
        if (uDataSize > static_cast<uint32_t>(INT32_MAX) - kHeaderSize) {
            return false;
        }
        uint8_t* const pChunk = xBlock.GetAccessPointer(static_cast<int32_t>(uDataSize + kHeaderSize));
        if (pChunk == nullptr) {
            return false;
        }
        std::memset(pChunk, 0, kHeaderSize);
        Tavik_BigEndian::WriteU32(pChunk, kEntityID);
        Tavik_BigEndian::WriteU32(pChunk + 4, uDataSize + kHeaderSize);
        Tavik_BigEndian::WriteU32(pChunk + 8, 0);
        Tavik_BigEndian::WriteU32(pChunk + 12, uFlags);
        Tavik_BigEndian::WriteU32(pChunk + 16, pxEntity->GetGuid());
        Tavik_BigEndian::WriteU16(pChunk + 20, pxEntity->GetClassification());
        // The entity writes no further than the size it asked for: data that would not fit fails the
        // save instead of running over the next chunk.
        Tavik_DataWriter xWriter(pChunk + kHeaderSize, uDataSize);
        return pxEntity->FillInChunkBuffer(xWriter);
    }
    Tavik_Chunk_SaveBlock_Stream xStream(&xBlock);
    bool bOk = xStream.WriteChunk_Start(kEntityID, 0, uFlags) && xStream.WriteU32(pxEntity->GetGuid()) &&
               xStream.WriteU16(pxEntity->GetClassification());
    // The header ends on a 4-byte boundary: the type's two bytes are followed by two of padding.
    bOk = bOk && xStream.WritePadding(2, Tavik_Chunk_Stream::s_ucPaddingValue);
    bOk = bOk && pxEntity->WriteToChunkStream(xStream);
    bOk = bOk && xStream.WriteChunk_End();
    return bOk && !xStream.IsInError();
}
