// One set of the level's static messages: numbered blocks of ordinary messages (id, destination, data)
// written by the level designer, which entities fire when something happens to them. A static-message
// chunk fills one set; the handler keeps two.
#pragma once

#include "engine/core/Tavik_Base.h"

// One message of a block.
struct Tavik_StaticMessage {
    uint16_t m_usMessageID = 0;
    uint16_t m_usDataSize = 0;       // bytes of data (the block behind m_pData is rounded up to 4)
    uint32_t m_uDestination = 0;     // routing code or GUID
    uint8_t* m_pData = nullptr;      // owned by the set, from the resource allocator; null for no data
    float m_fDelay = 0.0f;           // seconds of game time before it is sent
    float m_fProbability = 1.0f;     // 0.0 to 1.0: the chance that it is sent at all
};

class Tavik_StaticMessageSet {
public:
    Tavik_StaticMessageSet() = default;
    // Frees nothing: the system's Shutdown and Reset free the sets while the heap is still there.
    ~Tavik_StaticMessageSet() = default;
    Tavik_StaticMessageSet(const Tavik_StaticMessageSet&) = delete;
    Tavik_StaticMessageSet& operator=(const Tavik_StaticMessageSet&) = delete;

    // Frees what the set held and makes room for uCount blocks, all empty. False (and an empty set)
    // when the tables cannot be had.
    bool SetupStorageSpace(uint16_t uCount);
    // Frees every message's data, every block and both tables; the set is empty afterwards.
    void Shutdown();

    uint16_t GetBlockCount() const { return m_uBlockCount; }
    // The messages of a block and their number; null and 0 for an empty block or one past the count.
    const Tavik_StaticMessage* GetBlock(uint32_t uBlock) const;
    uint8_t GetMessageCount(uint32_t uBlock) const;
    // The message at an index of a block, or null when the block no longer holds it.
    const Tavik_StaticMessage* GetMessage(uint32_t uBlock, uint32_t uIndex) const;

    // Filled by the chunk reader: the block's messages (the set owns them from now on). The count must
    // match the array; a null array makes an empty block.
    void SetBlock(uint32_t uBlock, Tavik_StaticMessage* pxMessages, uint8_t ucCount);
    // Frees one block's messages; its count becomes 0. False when it held none.
    bool DeleteBlock(uint32_t uBlock);

private:
    void FreeBlock(uint32_t uBlock);

    uint16_t m_uBlockCount = 0;
    Tavik_StaticMessage** m_ppxBlocks = nullptr;
    uint8_t* m_pucMessageCounts = nullptr;
};
