#include "engine/entity/Tavik_StaticMessage_Handler.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"

const uint16_t g_ausFirstBlockID[2] = {0, 30000};
const uint16_t g_ausLastBlockID[2] = {29999, 59999};

Tavik_StaticMessageSet* Tavik_StaticMessage_Handler::FindSet(uint32_t uBlock, uint32_t& uIndexInSet) {
    for (uint32_t uSet = 0; uSet < kSetCount; ++uSet) {
        if (uBlock >= g_ausFirstBlockID[uSet] && uBlock <= g_ausLastBlockID[uSet]) {
            uIndexInSet = uBlock - g_ausFirstBlockID[uSet];
            return uIndexInSet < m_axSets[uSet].GetBlockCount() ? &m_axSets[uSet] : nullptr;
        }
    }
    return nullptr;
}

const Tavik_StaticMessage* Tavik_StaticMessage_Handler::FindMessage(uint32_t uBlock, uint32_t uIndex) {
    uint32_t uIndexInSet = 0;
    const Tavik_StaticMessageSet* const pxSet = FindSet(uBlock, uIndexInSet);
    return pxSet != nullptr ? pxSet->GetMessage(uIndexInSet, uIndex) : nullptr;
}

void Tavik_StaticMessage_Handler::SendNow(const Tavik_StaticMessage& xMessage, uint32_t uSourceGuid) {
    // The message gets its own copy of the data: a receiver may delete the very block the bytes live in
    // (a cutscene going away) while the message is still being delivered to others.
    const uint32_t uSize = xMessage.m_pData != nullptr ? xMessage.m_usDataSize : 0u;
    Tavik_Message* const pxMessage = Tavik_Network::CreateMessage(xMessage.m_usMessageID, uSize, 0, nullptr);
    if (pxMessage == nullptr) {
        return;
    }
    if (uSize > 0) {
        std::memcpy(pxMessage->m_pData, xMessage.m_pData, uSize);
    }
    pxMessage->m_uDestination = xMessage.m_uDestination;
    pxMessage->m_uSource = uSourceGuid;
    Tavik_Network::Send(pxMessage, true, true);
}

void Tavik_StaticMessage_Handler::SendMessages(uint32_t uBlock, uint32_t uSourceGuid, float fExtraDelay) {
    if (uBlock == kNoBlock) {
        return;
    }
    uint32_t uIndexInSet = 0;
    const Tavik_StaticMessageSet* const pxSet = FindSet(uBlock, uIndexInSet);
    if (pxSet == nullptr) {
        return;
    }
    // Messages sent here may delete this very block (a cutscene going away): the count and the messages
    // are looked up again for every index.
    for (uint32_t uIndex = 0; uIndex < pxSet->GetMessageCount(uIndexInSet); ++uIndex) {
        const Tavik_StaticMessage* const pxMessage = pxSet->GetMessage(uIndexInSet, uIndex);
        if (pxMessage->m_fProbability != 1.0f) {
            const float fDraw = Tavik_Random::s_xSharedGenerator.GetUniformFloat();
            if (!(fDraw <= pxMessage->m_fProbability)) {
                continue;
            }
        }
        if (pxMessage->m_fDelay > 0.0f || fExtraDelay > 0.0f) {
            QueueMessage(uBlock, uIndex, pxMessage, uSourceGuid, fExtraDelay);
        } else {
            SendNow(*pxMessage, uSourceGuid);
        }
    }
}

void Tavik_StaticMessage_Handler::QueueMessage(uint32_t uBlock, uint32_t uIndex, const Tavik_StaticMessage* pxMessage,
                                               uint32_t uSourceGuid, float fExtraDelay) {
    if (pxMessage == nullptr) {
        return;
    }
    DelayRecord xRecord;
    xRecord.m_usBlock = static_cast<uint16_t>(uBlock);
    xRecord.m_usIndex = static_cast<uint16_t>(uIndex);
    xRecord.m_fDelay = pxMessage->m_fDelay + fExtraDelay;
    xRecord.m_uSourceGuid = uSourceGuid;
    if (m_uQueuedCount + m_uDueCount < kQueueCapacity) {
        m_axRecords[m_uQueuedCount++] = xRecord;
        return;
    }
    // The queue never grows: whichever message is due soonest goes out early instead.
    int32_t iSoonest = -1;
    for (uint32_t uSlot = 0; uSlot < m_uQueuedCount; ++uSlot) {
        if (m_axRecords[uSlot].m_fDelay < xRecord.m_fDelay &&
            (iSoonest < 0 || m_axRecords[uSlot].m_fDelay < m_axRecords[iSoonest].m_fDelay)) {
            iSoonest = static_cast<int32_t>(uSlot);
        }
    }
    if (iSoonest < 0) {
        SendNow(*pxMessage, uSourceGuid);
        return;
    }
    const DelayRecord xDisplaced = m_axRecords[iSoonest];
    m_axRecords[iSoonest] = xRecord;
    if (const Tavik_StaticMessage* const pxDisplaced = FindMessage(xDisplaced.m_usBlock, xDisplaced.m_usIndex)) {
        SendNow(*pxDisplaced, xDisplaced.m_uSourceGuid);
    }
}

void Tavik_StaticMessage_Handler::DeleteMessageBlock(uint32_t uBlock) {
    if (uBlock == kNoBlock) {
        return;
    }
    uint32_t uIndexInSet = 0;
    Tavik_StaticMessageSet* const pxSet = FindSet(uBlock, uIndexInSet);
    if (pxSet != nullptr) {
        pxSet->DeleteBlock(uIndexInSet);
    }
}

bool Tavik_StaticMessage_Handler::DelayedMessageSort(const DelayRecord& xA, const DelayRecord& xB) {
    if (xA.m_fDelay != xB.m_fDelay) {
        return xA.m_fDelay < xB.m_fDelay;
    }
    return xA.m_usIndex < xB.m_usIndex;
}

void Tavik_StaticMessage_Handler::Update() {
    m_uDueCount = 0;
    const float fStep = Tavik_Timers::s_fGameTime;
    uint32_t uSlot = 0;
    while (uSlot < m_uQueuedCount) {
        DelayRecord& xRecord = m_axRecords[uSlot];
        xRecord.m_fDelay -= fStep;
        if (xRecord.m_fDelay > 0.0f) {
            ++uSlot;
            continue;
        }
        // Due: it goes to the end of the array, and the last waiting record takes its slot (and is
        // counted down there in its turn).
        const DelayRecord xDue = xRecord;
        --m_uQueuedCount;
        m_axRecords[uSlot] = m_axRecords[m_uQueuedCount];
        ++m_uDueCount;
        m_axRecords[kQueueCapacity - m_uDueCount] = xDue;
    }
    if (m_uDueCount == 0) {
        return;
    }
    DelayRecord* const pxFirstDue = &m_axRecords[kQueueCapacity - m_uDueCount];
    std::stable_sort(pxFirstDue, m_axRecords + kQueueCapacity, &DelayedMessageSort);
    // Sent from the lowest due slot upward, each freeing its slot as it goes: messages that entities
    // queue meanwhile land below the due records and never overwrite one not yet sent.
    while (m_uDueCount > 0) {
        const DelayRecord xDue = m_axRecords[kQueueCapacity - m_uDueCount];
        --m_uDueCount;
        // A record whose block was deleted since, or whose index the block no longer has, is dropped.
        if (const Tavik_StaticMessage* const pxMessage = FindMessage(xDue.m_usBlock, xDue.m_usIndex)) {
            SendNow(*pxMessage, xDue.m_uSourceGuid);
        }
    }
}

void Tavik_StaticMessage_Handler::ResetDelayedMessages() {
    m_uQueuedCount = 0;
    m_uDueCount = 0;
}

void Tavik_StaticMessage_Handler::Shutdown() {
    for (Tavik_StaticMessageSet& xSet : m_axSets) {
        xSet.Shutdown();
    }
    ResetDelayedMessages();
}

void Tavik_StaticMessage_Handler::RestoreQueue(const DelayRecord* pxRecords, uint32_t uCount) {
    const uint32_t uRoom = kQueueCapacity - m_uDueCount;
    m_uQueuedCount = std::min(uCount, uRoom);
    for (uint32_t uSlot = 0; uSlot < m_uQueuedCount; ++uSlot) {
        m_axRecords[uSlot] = pxRecords[uSlot];
    }
}
