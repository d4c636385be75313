#include "engine/net/Tavik_NetMsg_MasterInstance.h"

#include <cstring>

#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_System.h"
#include "engine/net/Tavik_NetMsg_UpdateData.h"
#include "engine/net/Tavik_Network.h"

namespace {

constexpr uint32_t FULL_UPDATE_BATCH_BYTES = 200;
constexpr uint32_t HEARTBEAT_PHASE_STEP = 100;
constexpr uint32_t HEARTBEAT_PHASE_LIMIT = 2000;
constexpr uint32_t ENTRY_OVERHEAD_BYTES = 11;
constexpr uint32_t FIELD_ID_BITS = 5;
constexpr uint32_t FIELD_ID_END = 30;
constexpr uint32_t FIELD_ID_ALL = 31;
// Entry header, a time entry, the end marker and the idle bit fit in this many bytes; the values and
// field ids in data size + field count more.
constexpr uint32_t ENTRY_ROOM_SLACK = 9;
constexpr uint32_t NUM_LOD_LEVELS = 4;

// The milliseconds clock wraps after about 49 days, and a phase subtracted at start-up wraps it
// backwards, so "now is at or past the moment" is a signed difference, not a plain comparison.
bool IsAtOrPast(uint32_t uNow, uint32_t uMoment) {
    return static_cast<int32_t>(uNow - uMoment) >= 0;
}

}  // namespace

Tavik_NetMsg_MasterInstance::Tavik_NetMsg_MasterInstance(uint32_t uGuid, Tavik_NetMsg* pxNetMsg,
                                                         float fHeartbeatSeconds, const uint8_t* pucData)
    : m_uGuid(uGuid), m_pxNetMsg(pxNetMsg) {
    const uint32_t uDataSize = pxNetMsg->GetDataSize();
    const uint32_t uNumFields = pxNetMsg->GetNumFields();
    if (Tavik_NetMsg_System::s_bIsUsingLODUpdates) {
        m_uNumLODCounters = Tavik_NetMsg_System::s_uMaxDistinctClientUpdates;
    }
    const uint32_t uBlockSize = uDataSize * 2 + uNumFields + m_uNumLODCounters;
    m_pBlock = Tavik_Malloc(uBlockSize > 0 ? uBlockSize : 1);
    if (m_pBlock == nullptr) {
        return;
    }
    uint8_t* pucBlock = static_cast<uint8_t*>(m_pBlock);
    m_pucCurrent = pucBlock;
    m_pucLastSent = pucBlock + uDataSize;
    m_pcRepeatCounters = reinterpret_cast<int8_t*>(pucBlock + uDataSize * 2);
    m_pucLODCounters = m_uNumLODCounters > 0 ? pucBlock + uDataSize * 2 + uNumFields : nullptr;
    if (uDataSize > 0) {
        std::memcpy(m_pucCurrent, pucData, uDataSize);
        std::memcpy(m_pucLastSent, pucData, uDataSize);
    }
    std::memset(m_pcRepeatCounters, 0, uNumFields + m_uNumLODCounters);

    // At least a millisecond: a period of 0 would divide by zero when the next full update is advanced.
    const int32_t iPeriod = Tavik_NetMsg_Field::NearestWhole(fHeartbeatSeconds * 1000.0f);
    m_uHeartbeatPeriod = iPeriod > 0 ? static_cast<uint32_t>(iPeriod) : 1u;

    // Entities created together (a level loading) would otherwise all beat in the same frame.
    g_uFullUpdateBatchSize += uDataSize + ENTRY_OVERHEAD_BYTES;
    if (g_uFullUpdateBatchSize >= FULL_UPDATE_BATCH_BYTES) {
        g_uFullUpdateBatchSize = 0;
        g_uInitialHeartbeatTimerValue += HEARTBEAT_PHASE_STEP;
        if (g_uInitialHeartbeatTimerValue > HEARTBEAT_PHASE_LIMIT) {
            g_uInitialHeartbeatTimerValue = 0;
        }
    }
    // In the past, so the first update is full.
    m_uNextFullUpdate = Tavik_Timers::s_uMilliSecondsSinceStart - g_uInitialHeartbeatTimerValue;
    m_bSentLastTime = true;
}

Tavik_NetMsg_MasterInstance::~Tavik_NetMsg_MasterInstance() {
    Tavik_Free(m_pBlock);
}

void Tavik_NetMsg_MasterInstance::ChooseSlots(bool bFullUpdateDue) {
    Tavik_NetMsg_System::s_uNumClientsForCurMessage = 0;
    if (!Tavik_NetMsg_System::s_bIsUsingLODUpdates) {
        if (Tavik_NetMsg_System::s_uNumClientsForThisUpdate > 0) {
            Tavik_NetMsg_System::s_apxClientsForCurMessage[Tavik_NetMsg_System::s_uNumClientsForCurMessage++] =
                &Tavik_NetMsg_System::s_axUpdateData[0];
        }
        return;
    }

    const Tavik_NetMsg_WorldQueries& xWorld = Tavik_NetMsg_System::GetWorldQueries();
    Tavik_Vector_3 xObjectPosition;
    const bool bObjectFound = xWorld.m_pfnGetServerObjectPosition(m_uGuid, false, xObjectPosition);
    int32_t iObjectModule = -1;
    bool bObjectModuleKnown = false;

    for (uint32_t uSlot = 0; uSlot < Tavik_NetMsg_System::s_uNumClientsForThisUpdate; ++uSlot) {
        Tavik_NetMsg_UpdateData& xSlot = Tavik_NetMsg_System::s_axUpdateData[uSlot];
        const int32_t iMachine = Tavik_Network::GetMachineForPlayer(xSlot.m_uPlayerGuid, false);
        if (iMachine == 0 || iMachine == -1) {
            continue;
        }
        bool bTake = bFullUpdateDue || !xSlot.m_bHasPosition || !bObjectFound;
        if (!bTake) {
            const float fSqdDistance = xSlot.m_xPlayerPosition.SqdDistanceTo(xObjectPosition);
            uint32_t uLevel = 0;
            for (uint32_t uThreshold = 0; uThreshold < NUM_LOD_LEVELS; ++uThreshold) {
                if (fSqdDistance >= dbg_afNetMsgLodThresholds[uThreshold]) {
                    ++uLevel;
                }
            }
            if (uLevel < 3 && xSlot.m_iPlayerModule != -1) {
                if (!bObjectModuleKnown) {
                    iObjectModule = xWorld.m_pfnFindModule(xObjectPosition, -1);
                    bObjectModuleKnown = true;
                }
                if (iObjectModule != -1 && !xWorld.m_pfnAreModulesLinked(xSlot.m_iPlayerModule, iObjectModule)) {
                    uLevel = uLevel == 0 ? 1 : 3;
                }
            }
            // Level L reaches the slot every (L + 1)-th update.
            if (uSlot >= m_uNumLODCounters) {
                bTake = true;
            } else if (m_pucLODCounters[uSlot] >= uLevel) {
                m_pucLODCounters[uSlot] = 0;
                bTake = true;
            } else {
                ++m_pucLODCounters[uSlot];
            }
        }
        if (bTake) {
            Tavik_NetMsg_System::s_apxClientsForCurMessage[Tavik_NetMsg_System::s_uNumClientsForCurMessage++] = &xSlot;
        }
    }
}

uint32_t Tavik_NetMsg_MasterInstance::SendDataUpdate() {
    const uint32_t uNow = Tavik_Timers::s_uMilliSecondsSinceStart;
    const bool bFullUpdateDue = IsAtOrPast(uNow, m_uNextFullUpdate);
    ChooseSlots(bFullUpdateDue);

    const uint32_t uDataSize = m_pxNetMsg->GetDataSize();
    const uint32_t uNumFields = m_pxNetMsg->GetNumFields();
    for (uint32_t uIndex = 0; uIndex < Tavik_NetMsg_System::s_uNumClientsForCurMessage; ++uIndex) {
        const Tavik_NetMsg_UpdateData& xSlot = *Tavik_NetMsg_System::s_apxClientsForCurMessage[uIndex];
        if (xSlot.GetUsedBytes() + uDataSize + uNumFields + ENTRY_ROOM_SLACK >= Tavik_NetMsg_UpdateData::PACKAGE_BYTES) {
            Tavik_NetMsg_System::s_pxTavikMessageToAdd = nullptr;
            return 0;
        }
        // Byte 0 counts the entries: a package that would need more than it can count goes no further,
        // or the receiver would read only part of it back. This entry may bring a time entry too.
        const uint32_t uNewEntries = xSlot.m_bTimePending ? 2u : 1u;
        if (xSlot.GetEntryCount() + uNewEntries > Tavik_NetMsg_System::MAX_PACKAGE_ENTRIES) {
            Tavik_NetMsg_System::s_pxTavikMessageToAdd = nullptr;
            return 0;
        }
    }

    if (bFullUpdateDue) {
        Tavik_NetMsg_System::WritePendingEntryHeader();
        Tavik_NetMsg_System::AddMessageDataBitsDirect(FIELD_ID_ALL, FIELD_ID_BITS);
        for (uint32_t uFieldID = 0; uFieldID < uNumFields; ++uFieldID) {
            DoFieldUpdate(uFieldID, true);
        }
        m_uNextFullUpdate += ((uNow - m_uNextFullUpdate) / m_uHeartbeatPeriod + 1) * m_uHeartbeatPeriod;
    } else {
        for (uint32_t uFieldID = 0; uFieldID < uNumFields; ++uFieldID) {
            DoFieldUpdate(uFieldID, false);
        }
    }

    if (Tavik_NetMsg_System::s_pxTavikMessageToAdd != nullptr) {
        // Nothing changed: no entry. The next entry tells the receiver that this update was skipped.
        Tavik_NetMsg_System::s_pxTavikMessageToAdd = nullptr;
        m_bSentLastTime = false;
        return 1;
    }
    if (!bFullUpdateDue) {
        Tavik_NetMsg_System::AddMessageDataBitsDirect(FIELD_ID_END, FIELD_ID_BITS);
    }
    Tavik_NetMsg_System::AddMessageDataBitsDirect(m_bSentLastTime ? 0u : 1u, 1);
    m_bSentLastTime = true;
    return 1;
}

void Tavik_NetMsg_MasterInstance::DoFieldUpdate(uint32_t uFieldID, bool bAllFields) {
    const Tavik_NetMsg_Field& xField = m_pxNetMsg->GetField(uFieldID);
    if (!bAllFields && xField.m_ucThresholdType == TAVIK_NETMSG_THRESHOLD_FULL_UPDATES_ONLY) {
        return;
    }
    bool bSend = false;
    int8_t& cCounter = m_pcRepeatCounters[uFieldID];
    if (xField.HasChanged(m_pucCurrent, m_pucLastSent)) {
        cCounter = REPEATS_AFTER_CHANGE;
        bSend = true;
    } else {
        bSend = cCounter != 0;
        if (cCounter > 0) {
            --cCounter;
        }
    }
    if (bSend || bAllFields) {
        xField.AddDataToMessage(uFieldID, m_pucCurrent, bAllFields);
    }
}
