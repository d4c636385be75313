#include "engine/net/Tavik_NetMsg_System.h"

#include <cstring>
#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_BitUnpacker.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_MessagePacking.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_MasterInstance.h"
#include "engine/net/Tavik_NetMsg_SlaveInstance.h"
#include "engine/net/Tavik_NetMsg_UpdateData.h"
#include "engine/net/Tavik_Network.h"

namespace {

constexpr uint32_t GUID_NONE = 999;
constexpr uint32_t FIRST_PLAYER_GUID = 1000;
constexpr uint32_t LAST_PLAYER_GUID = 1031;
constexpr uint32_t PLAYER_GUID_BITS = 5;
constexpr uint32_t FIELD_ID_BITS = 5;
constexpr uint32_t FIELD_ID_ALL = 31;
constexpr uint16_t TIME_ENTRY_MSG_ID = 0;  // reserved: marks a time entry
constexpr uint32_t TIME_OFFSET_BITS = 10;
constexpr uint32_t MAX_TIME_OFFSET_MS = 1023;
constexpr uint32_t TIME_ENTRY_BITS = 19;
constexpr uint32_t PACKAGE_BITS = Tavik_NetMsg_UpdateData::PACKAGE_BYTES * 8;
// The older of the two records delivered after an idle spell is stamped this much earlier.
constexpr float IDLE_RECORD_AGE = 0.1f;
constexpr uint32_t MAX_RECORD_BYTES = 256;

bool NoServerObject(uint32_t /*uGuid*/, bool /*bRequireAlive*/, Tavik_Vector_3& /*xPosition*/) {
    return false;
}
int32_t NoModule(const Tavik_Vector_3& /*xPosition*/, int32_t /*iHint*/) {
    return -1;
}
bool ModulesLinked(int32_t /*iModuleA*/, int32_t /*iModuleB*/) {
    return true;
}
constexpr Tavik_NetMsg_WorldQueries DEFAULT_WORLD_QUERIES = {&NoServerObject, &NoModule, &ModulesLinked};

bool IsPlayerGuid(uint32_t uGuid) {
    return uGuid >= FIRST_PLAYER_GUID && uGuid <= LAST_PLAYER_GUID;
}

// Whether an entry header can carry the message's id, classification and GUID exactly.
bool CanWriteEntryHeader(const Tavik_Message& xMessage) {
    if (xMessage.m_usID != Tavik_NetMsg_System::MSG_ID_CLIENT_UPDATE &&
        (xMessage.m_usID == TIME_ENTRY_MSG_ID || !Tavik_MessagePacking::CanPackMsgID(xMessage.m_usID))) {
        return false;
    }
    if (xMessage.m_usClassification != Tavik_NetMsg_System::s_usEntityClassificationPlayer &&
        !Tavik_MessagePacking::CanPackEntityClassification(xMessage.m_usClassification)) {
        return false;
    }
    return IsPlayerGuid(xMessage.m_uSource) || Tavik_MessagePacking::CanPackGuid(xMessage.m_uSource);
}

void WriteToChosenSlots(uint32_t uValue, uint32_t uBits) {
    for (uint32_t uIndex = 0; uIndex < Tavik_NetMsg_System::s_uNumClientsForCurMessage; ++uIndex) {
        Tavik_NetMsg_System::s_apxClientsForCurMessage[uIndex]->m_xPacker.Pack(uValue, uBits);
    }
}

void WriteFieldIDUnlessAll(uint32_t uFieldID, bool bAllFields) {
    if (bAllFields) {
        return;
    }
    Tavik_NetMsg_System::WritePendingEntryHeader();
    WriteToChosenSlots(uFieldID, FIELD_ID_BITS);
}

// The header of one package entry as read back.
struct PackageEntry {
    uint16_t m_usID = 0;
    uint16_t m_usClassification = 0;
    uint32_t m_uGuid = GUID_NONE;
};

// Reads entry headers until a message entry, applying time entries to the entry time. False when the
// package ends inside them.
bool ReadEntryHeader(Tavik_BitUnpacker& xUnpacker, float fPackageTime, float& fEntryTime, uint32_t& uEntriesLeft,
                     PackageEntry& xEntry) {
    while (uEntriesLeft > 0) {
        --uEntriesLeft;
        uint16_t usID = Tavik_NetMsg_System::MSG_ID_CLIENT_UPDATE;
        if (xUnpacker.Unpack(1) != 0) {
            usID = Tavik_MessagePacking::UnpackMsgID(xUnpacker);
            if (usID == TIME_ENTRY_MSG_ID) {
                const uint32_t uOffset = xUnpacker.Unpack(TIME_OFFSET_BITS);
                fEntryTime = fPackageTime + static_cast<float>(uOffset) / 1000.0f;
                if (xUnpacker.HasReadPastEnd()) {
                    return false;
                }
                continue;
            }
        }
        xEntry.m_usID = usID;
        xEntry.m_usClassification = xUnpacker.Unpack(1) != 0
                                        ? Tavik_MessagePacking::UnpackEntityClassification(xUnpacker)
                                        : Tavik_NetMsg_System::s_usEntityClassificationPlayer;
        xEntry.m_uGuid = xUnpacker.Unpack(1) != 0 ? Tavik_MessagePacking::UnpackGuid(xUnpacker)
                                                  : FIRST_PLAYER_GUID + xUnpacker.Unpack(PLAYER_GUID_BITS);
        return !xUnpacker.HasReadPastEnd();
    }
    return false;
}

// The descriptor of an entry, registered on first need.
Tavik_NetMsg* FindOrRegisterNetMsg(uint16_t usID, uint16_t usClassification) {
    Tavik_NetMsg* pxNetMsg = Tavik_NetMsg::Find(usID, usClassification);
    if (pxNetMsg == nullptr && Tavik_Network::RegisterUpdateMessage(usID, usClassification)) {
        pxNetMsg = Tavik_NetMsg::Find(usID, usClassification);
    }
    return pxNetMsg;
}

// Delivers one record to the client entity of the GUID as an update message, taken from the pool and
// returned to it at once. The record is the caller's copy, so the delivery may destroy the entity.
void DeliverRecord(uint16_t usID, uint16_t usClassification, uint32_t uDataSize, uint32_t uGuid,
                   const uint8_t* pucRecord, float fTime) {
    Tavik_Message* pxMessage = Tavik_Network::CreateMessage(usID, uDataSize, usClassification, pucRecord);
    if (pxMessage == nullptr) {
        return;
    }
    pxMessage->m_uDestination = Tavik_Network::ROUTE_CLIENT_ENTITY;
    pxMessage->m_uSource = uGuid;
    pxMessage->m_fTime = fTime;
    Tavik_Network::DeliverToClientEntity(pxMessage);
    Tavik_Network::DestroyMessage(pxMessage);
}

// Walks every entry of a package. Without bApply it only checks that the package reads back whole;
// with it the records are applied and delivered. Returns false for a package that is cut short or
// damaged. An entry whose message has no descriptor ends the walk (the entries before it stand). An
// entry with a value that is not finite is refused whole: its entity's record stays as it was (an entity
// without one gets none), nothing is delivered for it, and the entries behind it are read as usual.
bool WalkPackage(const uint8_t* pucData, uint16_t usSize, float fPackageTime, bool bApply) {
    Tavik_BitUnpacker xUnpacker(pucData, usSize);
    uint32_t uEntriesLeft = xUnpacker.Unpack(8);
    float fEntryTime = fPackageTime;
    uint8_t aucScratch[MAX_RECORD_BYTES];
    uint8_t aucPrevious[MAX_RECORD_BYTES];
    uint8_t aucUpdated[MAX_RECORD_BYTES];

    while (uEntriesLeft > 0) {
        PackageEntry xEntry;
        if (!ReadEntryHeader(xUnpacker, fPackageTime, fEntryTime, uEntriesLeft, xEntry)) {
            // Only time entries were left (harmless), or the package ended inside a header.
            return !xUnpacker.HasReadPastEnd();
        }
        Tavik_NetMsg* pxNetMsg = FindOrRegisterNetMsg(xEntry.m_usID, xEntry.m_usClassification);
        if (pxNetMsg == nullptr) {
            return true;
        }
        const uint32_t uDataSize = pxNetMsg->GetDataSize();
        bool bPreviousIdle = false;
        bool bMalformed = false;
        bool bRefused = false;

        Tavik_NetMsg_SlaveInstance* pxInstance = bApply ? pxNetMsg->FindSlaveInstance(xEntry.m_uGuid) : nullptr;
        const bool bExisted = pxInstance != nullptr;
        const bool bFullEntry = xUnpacker.Peek(FIELD_ID_BITS) == FIELD_ID_ALL;
        if (!bApply || (!bExisted && !bFullEntry)) {
            // Checking only, or a partial entry for an entity whose full record never arrived: read it
            // into scratch and go on.
            std::memset(aucScratch, 0, sizeof(aucScratch));
            pxNetMsg->UnpackToInstance(aucScratch, bPreviousIdle, xUnpacker, bMalformed, bRefused);
            if (bMalformed) {
                return false;
            }
            continue;
        }

        // The entry is read over a copy of the record (a zeroed one for a new entity), which becomes the
        // record only when every value of it is finite.
        std::memset(aucPrevious, 0, sizeof(aucPrevious));
        if (bExisted) {
            std::memcpy(aucPrevious, pxInstance->GetRecord(), uDataSize);
        }
        std::memcpy(aucUpdated, aucPrevious, uDataSize);
        pxNetMsg->UnpackToInstance(aucUpdated, bPreviousIdle, xUnpacker, bMalformed, bRefused);
        if (bMalformed) {
            return false;
        }
        if (bRefused) {
            Tavik_MessageData::Report(
                {pxNetMsg->GetID(), xEntry.m_usClassification, xEntry.m_uGuid, "update package entry"});
            continue;
        }
        if (!bExisted) {
            pxInstance = new (std::nothrow) Tavik_NetMsg_SlaveInstance(xEntry.m_uGuid, pxNetMsg);
            if (pxInstance != nullptr && !pxInstance->IsValid()) {
                delete pxInstance;
                pxInstance = nullptr;
            }
            if (pxInstance == nullptr) {
                continue;
            }
            pxNetMsg->AddSlaveInstance(pxInstance);
        }
        std::memcpy(pxInstance->GetRecord(), aucUpdated, uDataSize);
        // Nothing of the descriptor or the instance is touched once delivery starts: a handler may
        // destroy the entity, and with it the instance.
        const uint16_t usID = pxNetMsg->GetID();
        if (bPreviousIdle && bExisted) {
            DeliverRecord(usID, xEntry.m_usClassification, uDataSize, xEntry.m_uGuid, aucPrevious,
                          fEntryTime - IDLE_RECORD_AGE);
        }
        DeliverRecord(usID, xEntry.m_usClassification, uDataSize, xEntry.m_uGuid, aucUpdated, fEntryTime);
    }
    return true;
}

}  // namespace

bool Tavik_NetMsg_System::s_bIsInitialised = false;
bool Tavik_NetMsg_System::s_bLODUpdatesAllowed = false;
bool Tavik_NetMsg_System::s_bIsUsingLODUpdates = false;
uint16_t Tavik_NetMsg_System::s_usEntityClassificationPlayer = 0;
uint32_t Tavik_NetMsg_System::s_uMaxDistinctClientUpdates = 0;
Tavik_NetMsg_UpdateData* Tavik_NetMsg_System::s_axUpdateData = nullptr;
uint32_t Tavik_NetMsg_System::s_uNumClientsForThisUpdate = 0;
bool Tavik_NetMsg_System::s_bCanAddMessages = false;
Tavik_Message* Tavik_NetMsg_System::s_pxTavikMessageToAdd = nullptr;
Tavik_NetMsg_UpdateData** Tavik_NetMsg_System::s_apxClientsForCurMessage = nullptr;
uint32_t Tavik_NetMsg_System::s_uNumClientsForCurMessage = 0;
Tavik_NetMsg_WorldQueries Tavik_NetMsg_System::s_xWorldQueries = DEFAULT_WORLD_QUERIES;

uint32_t g_uInitialHeartbeatTimerValue = 0;
uint32_t g_uFullUpdateBatchSize = 0;
float dbg_afNetMsgLodThresholds[4] = {625.0f, 40000.0f, 160000.0f, 250000.0f};

void Tavik_NetMsg_System::CloseCycle() {
    s_bCanAddMessages = false;
    s_pxTavikMessageToAdd = nullptr;
    s_uNumClientsForCurMessage = 0;
}

void Tavik_NetMsg_System::FreeSlots() {
    delete[] s_axUpdateData;
    s_axUpdateData = nullptr;
    delete[] s_apxClientsForCurMessage;
    s_apxClientsForCurMessage = nullptr;
    s_uMaxDistinctClientUpdates = 0;
    s_uNumClientsForThisUpdate = 0;
    s_uNumClientsForCurMessage = 0;
}

void Tavik_NetMsg_System::Initialise() {
    FreeSlots();
    s_bIsUsingLODUpdates = false;
    if (Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr) {
        uint32_t uSlots = 1;
        if (s_bLODUpdatesAllowed) {
            s_bIsUsingLODUpdates = true;
            uSlots = Tavik_Network::s_uMaxNumberOfMachines;
        }
        if (uSlots > 0) {
            s_axUpdateData = new (std::nothrow) Tavik_NetMsg_UpdateData[uSlots];
            s_apxClientsForCurMessage = new (std::nothrow) Tavik_NetMsg_UpdateData*[uSlots];
        }
        if (s_axUpdateData != nullptr && s_apxClientsForCurMessage != nullptr) {
            s_uMaxDistinctClientUpdates = uSlots;
        } else {
            FreeSlots();
        }
    }
    CloseCycle();
    g_uInitialHeartbeatTimerValue = 0;
    g_uFullUpdateBatchSize = 0;
    s_bIsInitialised = true;
}

void Tavik_NetMsg_System::AllowLODUpdates(bool allow) {
    if (!s_bIsInitialised) {
        s_bLODUpdatesAllowed = allow;
    }
}

void Tavik_NetMsg_System::Reset() {
    Tavik_NetMsg::DestroyAll();
    CloseCycle();
}

void Tavik_NetMsg_System::Shutdown() {
    Reset();
    FreeSlots();
    s_bIsUsingLODUpdates = false;
    s_bIsInitialised = false;
}

void Tavik_NetMsg_System::SetWorldQueries(const Tavik_NetMsg_WorldQueries* pxQueries) {
    s_xWorldQueries = pxQueries != nullptr ? *pxQueries : DEFAULT_WORLD_QUERIES;
}

void Tavik_NetMsg_System::BeginUpdate() {
    const float fServerTime = Tavik_Timers::s_fServerAbsoluteTime;
    if (s_bCanAddMessages) {
        // The cycle goes on in a later frame: the next entry of a package records when it was made.
        for (uint32_t uSlot = 0; uSlot < s_uNumClientsForThisUpdate; ++uSlot) {
            Tavik_NetMsg_UpdateData& xSlot = s_axUpdateData[uSlot];
            if (xSlot.m_uNumMessages > 0) {
                xSlot.m_bTimePending = true;
            } else {
                xSlot.m_fPackageTime = fServerTime;
            }
        }
        return;
    }

    s_uNumClientsForThisUpdate = s_bIsUsingLODUpdates ? Tavik_Network::s_uNumberOfPlayers : 1;
    if (s_uNumClientsForThisUpdate > s_uMaxDistinctClientUpdates) {
        s_uNumClientsForThisUpdate = s_uMaxDistinctClientUpdates;
    }
    if (s_uNumClientsForThisUpdate == 0) {
        // No package to fill: a cycle opened now would take messages and write them nowhere.
        return;
    }
    for (uint32_t uSlot = 0; uSlot < s_uNumClientsForThisUpdate; ++uSlot) {
        Tavik_NetMsg_UpdateData& xSlot = s_axUpdateData[uSlot];
        xSlot.m_uPlayerGuid = Tavik_Network::GetPlayerGuid(uSlot);
        xSlot.m_uNumMessages = 0;
        xSlot.m_uNumTimeEntries = 0;
        xSlot.m_bTimePending = false;
        xSlot.m_xPacker.Reset();
        xSlot.m_xPacker.SkipBytes(1);  // byte 0: the entry count, known when the package is sent
        xSlot.m_fPackageTime = fServerTime;

        Tavik_Vector_3 xPosition;
        if (s_xWorldQueries.m_pfnGetServerObjectPosition(xSlot.m_uPlayerGuid, true, xPosition)) {
            xSlot.m_bHasPosition = true;
            xSlot.m_xPlayerPosition = xPosition;
            xSlot.m_iPlayerModule = s_xWorldQueries.m_pfnFindModule(xPosition, xSlot.m_iPlayerModule);
        } else {
            xSlot.m_bHasPosition = false;
            xSlot.m_iPlayerModule = -1;
        }
    }
    s_pxTavikMessageToAdd = nullptr;
    s_bCanAddMessages = true;
}

uint32_t Tavik_NetMsg_System::AddTavikMessage(Tavik_Message* message) {
    if (!s_bCanAddMessages || message == nullptr) {
        return 0;
    }
    Tavik_NetMsg* pxNetMsg = FindOrRegisterNetMsg(message->m_usID, message->m_usClassification);
    if (pxNetMsg == nullptr) {
        return 0;
    }
    if (pxNetMsg->GetDataSize() != message->m_uSize || (message->m_uSize > 0 && message->m_pData == nullptr)) {
        return 1;  // dropped: the record does not match its description
    }
    // What a package cannot carry exactly travels the ordinary way, whole.
    if (!CanWriteEntryHeader(*message) || !pxNetMsg->CanPackRecord(message->m_pData)) {
        return 0;
    }

    Tavik_NetMsg_MasterInstance* pxInstance = pxNetMsg->FindMasterInstance(message->m_uSource);
    if (pxInstance == nullptr) {
        const float fHeartbeat = Tavik_Network::GetUpdateHeartbeat(message->m_usID, message->m_usClassification);
        pxInstance = new (std::nothrow) Tavik_NetMsg_MasterInstance(message->m_uSource, pxNetMsg, fHeartbeat, message->m_pData);
        if (pxInstance != nullptr && !pxInstance->IsValid()) {
            delete pxInstance;
            pxInstance = nullptr;
        }
        if (pxInstance == nullptr) {
            return 0;
        }
        pxNetMsg->AddMasterInstance(pxInstance);
    }

    s_pxTavikMessageToAdd = message;
    if (pxNetMsg->GetDataSize() > 0) {
        std::memcpy(pxInstance->GetCurrentRecord(), message->m_pData, pxNetMsg->GetDataSize());
    }
    const uint32_t uResult = pxInstance->SendDataUpdate();
    s_pxTavikMessageToAdd = nullptr;
    return uResult;
}

void Tavik_NetMsg_System::WritePendingEntryHeader() {
    const Tavik_Message* pxMessage = s_pxTavikMessageToAdd;
    if (pxMessage == nullptr) {
        return;
    }
    const float fServerTime = Tavik_Timers::s_fServerAbsoluteTime;
    for (uint32_t uIndex = 0; uIndex < s_uNumClientsForCurMessage; ++uIndex) {
        Tavik_NetMsg_UpdateData& xSlot = *s_apxClientsForCurMessage[uIndex];
        Tavik_BitPacker& xPacker = xSlot.m_xPacker;
        if (xSlot.m_bTimePending) {
            const float fOffset = fServerTime - xSlot.m_fPackageTime;
            if (fOffset > 0.0f && xPacker.GetBitPosition() < PACKAGE_BITS - TIME_ENTRY_BITS) {
                int32_t iMilliseconds = Tavik_NetMsg_Field::NearestWhole(fOffset * 1000.0f);
                if (iMilliseconds > static_cast<int32_t>(MAX_TIME_OFFSET_MS)) {
                    iMilliseconds = MAX_TIME_OFFSET_MS;
                }
                xPacker.Pack(1, 1);
                Tavik_MessagePacking::PackMsgID(TIME_ENTRY_MSG_ID, xPacker);
                xPacker.Pack(static_cast<uint32_t>(iMilliseconds), TIME_OFFSET_BITS);
                ++xSlot.m_uNumTimeEntries;
            }
            xSlot.m_bTimePending = false;
        }

        const bool bIDPresent = pxMessage->m_usID != MSG_ID_CLIENT_UPDATE;
        xPacker.Pack(bIDPresent ? 1u : 0u, 1);
        if (bIDPresent) {
            Tavik_MessagePacking::PackMsgID(pxMessage->m_usID, xPacker);
        }
        const bool bClassificationPresent = pxMessage->m_usClassification != s_usEntityClassificationPlayer;
        xPacker.Pack(bClassificationPresent ? 1u : 0u, 1);
        if (bClassificationPresent) {
            Tavik_MessagePacking::PackEntityClassification(pxMessage->m_usClassification, xPacker);
        }
        const bool bLongGuid = !IsPlayerGuid(pxMessage->m_uSource);
        xPacker.Pack(bLongGuid ? 1u : 0u, 1);
        if (bLongGuid) {
            Tavik_MessagePacking::PackGuid(pxMessage->m_uSource, xPacker);
        } else {
            xPacker.Pack(pxMessage->m_uSource - FIRST_PLAYER_GUID, PLAYER_GUID_BITS);
        }
        ++xSlot.m_uNumMessages;
    }
    s_pxTavikMessageToAdd = nullptr;
}

void Tavik_NetMsg_System::AddMessageDataFieldID(uint32_t uFieldID, bool bAllFields) {
    WriteFieldIDUnlessAll(uFieldID, bAllFields);
}

void Tavik_NetMsg_System::AddMessageDataBytes(uint32_t uFieldID, const uint8_t* pucBytes, uint32_t uCount,
                                              bool bAllFields) {
    WriteFieldIDUnlessAll(uFieldID, bAllFields);
    for (uint32_t uIndex = 0; uIndex < uCount; ++uIndex) {
        WriteToChosenSlots(pucBytes[uIndex], 8);
    }
}

void Tavik_NetMsg_System::AddMessageDataBits(uint32_t uFieldID, const uint8_t* pucBytes, uint32_t uBits,
                                             bool bAllFields) {
    WriteFieldIDUnlessAll(uFieldID, bAllFields);
    const uint32_t uWholeBytes = uBits / 8;
    for (uint32_t uIndex = 0; uIndex < uWholeBytes; ++uIndex) {
        WriteToChosenSlots(pucBytes[uIndex], 8);
    }
    if ((uBits & 7) != 0) {
        WriteToChosenSlots(pucBytes[uWholeBytes], uBits & 7);
    }
}

void Tavik_NetMsg_System::AddMessageDataGuid(uint32_t uFieldID, uint32_t uGuid, bool bAllFields) {
    WriteFieldIDUnlessAll(uFieldID, bAllFields);
    const uint32_t uRangeCode = Tavik_MessagePacking::GetGuidRangeCode(uGuid);
    WriteToChosenSlots(uRangeCode, 2);
    WriteToChosenSlots(uGuid, Tavik_MessagePacking::GetGuidValueBits(uRangeCode));
}

void Tavik_NetMsg_System::AddMessageDataBitsDirect(uint32_t uValue, uint32_t uBits) {
    WriteToChosenSlots(uValue, uBits);
}

void Tavik_NetMsg_System::SendUpdate() {
    CloseCycle();
    for (uint32_t uSlot = 0; uSlot < s_uNumClientsForThisUpdate; ++uSlot) {
        Tavik_NetMsg_UpdateData& xSlot = s_axUpdateData[uSlot];
        if (xSlot.m_uNumMessages == 0) {
            continue;
        }
        if (s_bIsUsingLODUpdates && Tavik_Network::GetMachineForPlayer(xSlot.m_uPlayerGuid, false) == -1) {
            continue;
        }
        xSlot.m_xPacker.SetByte(0, static_cast<uint8_t>(xSlot.GetEntryCount() % 256));
        const uint8_t* pucPackage = nullptr;
        uint32_t uSize = 0;
        xSlot.m_xPacker.GetResult(pucPackage, uSize);
        Tavik_Message* pxMessage = Tavik_Network::CreateMessage(MSG_ID_UPDATE_PACKAGE, uSize, 0, pucPackage);
        if (pxMessage == nullptr) {
            continue;
        }
        pxMessage->m_fTime = xSlot.m_fPackageTime;
        if (s_bIsUsingLODUpdates) {
            pxMessage->m_uDestination = Tavik_Network::ROUTE_OWNER_ONLY;
            pxMessage->m_uSource = xSlot.m_uPlayerGuid;
        } else {
            pxMessage->m_uDestination = Tavik_Network::ROUTE_REMOTE_CLIENTS;
            pxMessage->m_uSource = GUID_NONE;
        }
        Tavik_Network::Send(pxMessage, true, false);
    }
}

void Tavik_NetMsg_System::ProcessSlaveUpdatePackage(const uint8_t* data, uint16_t size, float time) {
    if (data == nullptr || size == 0) {
        return;
    }
    // A package is applied only when it reads back whole: a damaged one must not leave half-applied
    // records behind or deliver values read from the wrong bits.
    if (!WalkPackage(data, size, time, false)) {
        return;
    }
    WalkPackage(data, size, time, true);
}

void Tavik_NetMsg_System::EntityDestroyed(uint32_t guid) {
    Tavik_NetMsg::s_xNetMsgList.ForEach([guid](Tavik_NetMsg* pxNetMsg) { pxNetMsg->DestroyInstances(guid); });
}
