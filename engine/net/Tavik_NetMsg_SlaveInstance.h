// The receiving side's copy of one entity's update record for one descriptor: the full record that
// partial update entries are applied to before it is delivered to the client entity.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_NetMsg;

class Tavik_NetMsg_SlaveInstance {
public:
    // A zeroed record of the descriptor's data size. IsValid() is false when the heap had no room.
    Tavik_NetMsg_SlaveInstance(uint32_t uGuid, Tavik_NetMsg* pxNetMsg);
    ~Tavik_NetMsg_SlaveInstance();
    Tavik_NetMsg_SlaveInstance(const Tavik_NetMsg_SlaveInstance&) = delete;
    Tavik_NetMsg_SlaveInstance& operator=(const Tavik_NetMsg_SlaveInstance&) = delete;

    bool IsValid() const { return m_pucRecord != nullptr; }
    uint32_t GetGuid() const { return m_uGuid; }
    Tavik_NetMsg* GetNetMsg() const { return m_pxNetMsg; }
    uint8_t* GetRecord() { return m_pucRecord; }

    uint32_t GetKey() const { return m_uGuid; }
    Tavik_NetMsg_SlaveInstance* m_pxNextInList = nullptr;

private:
    uint32_t m_uGuid;
    Tavik_NetMsg* m_pxNetMsg;
    uint8_t* m_pucRecord = nullptr;
};
