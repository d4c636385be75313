/*
 * Holds one received entity's record on the heap from construction to destruction, so partial
 * entries can build on earlier values.
 */
#include "engine/net/Tavik_NetMsg_SlaveInstance.h"

#include <cstring>

#include "engine/net/Tavik_NetMsg.h"

Tavik_NetMsg_SlaveInstance::Tavik_NetMsg_SlaveInstance(uint32_t uGuid, Tavik_NetMsg* pxNetMsg)
    : m_uGuid(uGuid), m_pxNetMsg(pxNetMsg) {
    const uint32_t uSize = pxNetMsg->GetDataSize();
    // A size of 0 still asks for one byte, so null can only mean failure.
    m_pucRecord = static_cast<uint8_t*>(Tavik_Malloc(uSize > 0 ? uSize : 1));
    if (m_pucRecord != nullptr) {
        std::memset(m_pucRecord, 0, uSize > 0 ? uSize : 1);
    }
}

Tavik_NetMsg_SlaveInstance::~Tavik_NetMsg_SlaveInstance() {
    Tavik_Free(m_pucRecord);
}
