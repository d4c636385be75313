// Sends the static messages of a block when an entity names it: each message at once or after its
// delay, each only with its written probability. Delayed messages wait in a queue of 100 records that
// counts down in game time and is drained at the start of each frame's entity work.
//
// Block numbers are global: set 0 holds blocks 0 to 29999 and set 1 blocks 30000 to 59999; 0xFFFF is
// no block.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_StaticMessageSet.h"

extern const uint16_t g_ausFirstBlockID[2];
extern const uint16_t g_ausLastBlockID[2];

class Tavik_StaticMessage_Handler {
public:
    static constexpr uint32_t kSetCount = 2;
    static constexpr uint32_t kQueueCapacity = 100;
    static constexpr uint32_t kNoBlock = 0xFFFF;

    // A message waiting for its delay to run out.
    struct DelayRecord {
        uint16_t m_usBlock = 0;
        uint16_t m_usIndex = 0;   // within the block
        float m_fDelay = 0.0f;    // seconds left
        uint32_t m_uSourceGuid = 0;
    };

    // Sends (or queues, when the message's delay or fExtraDelay is above 0) every message of a block
    // from the source GUID. Block 0xFFFF and blocks that no set holds send nothing.
    void SendMessages(uint32_t uBlock, uint32_t uSourceGuid, float fExtraDelay);
    // Queues one message of a block; when the queue is full the soonest-due message goes out at once.
    void QueueMessage(uint32_t uBlock, uint32_t uIndex, const Tavik_StaticMessage* pxMessage, uint32_t uSourceGuid,
                      float fExtraDelay);
    // Frees a block's messages (cutscenes do this as they go). Block 0xFFFF, blocks outside both sets
    // and blocks already empty are ignored. Queued records that named the block are dropped when due.
    void DeleteMessageBlock(uint32_t uBlock);
    // The order in which records due in the same frame go out: more overdue first, then by index.
    static bool DelayedMessageSort(const DelayRecord& xA, const DelayRecord& xB);

    // Counts the queue down by this frame's game time and sends what fell due.
    void Update();
    // Empties the queue without sending.
    void ResetDelayedMessages();
    // Frees both sets and empties the queue.
    void Shutdown();

    // The set that holds a global block number, and the block's index in it; null when none does.
    Tavik_StaticMessageSet* FindSet(uint32_t uBlock, uint32_t& uIndexInSet);
    // The message a record names, or null when its block no longer holds it.
    const Tavik_StaticMessage* FindMessage(uint32_t uBlock, uint32_t uIndex);

    Tavik_StaticMessageSet& GetSet(uint32_t uSet) { return m_axSets[uSet < kSetCount ? uSet : 0]; }
    uint32_t GetQueuedCount() const { return m_uQueuedCount; }
    uint32_t GetDueCount() const { return m_uDueCount; }
    const DelayRecord& GetRecord(uint32_t uSlot) const { return m_axRecords[uSlot < kQueueCapacity ? uSlot : 0]; }

    // For the quick save's reader: the waiting records become these (at most the free room).
    void RestoreQueue(const DelayRecord* pxRecords, uint32_t uCount);

private:
    // Takes a message from the pool and sends it from the source GUID; nothing when the pool is empty.
    static void SendNow(const Tavik_StaticMessage& xMessage, uint32_t uSourceGuid);

    Tavik_StaticMessageSet m_axSets[kSetCount];
    uint32_t m_uQueuedCount = 0;
    uint32_t m_uDueCount = 0;
    DelayRecord m_axRecords[kQueueCapacity];
};
