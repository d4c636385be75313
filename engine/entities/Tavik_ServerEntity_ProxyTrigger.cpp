#include "engine/entities/Tavik_ServerEntity_ProxyTrigger.h"

#include <new>

Tavik_ServerEntity_ProxyTrigger::Tavik_ServerEntity_ProxyTrigger(uint32_t uGuid)
    : Tavik_ServerEntity_ProxyTrigger(uGuid, kClassification) {}

Tavik_ServerEntity_ProxyTrigger::Tavik_ServerEntity_ProxyTrigger(uint32_t uGuid, uint16_t usClassification)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = usClassification;
}

Tavik_ServerEntity_ProxyTrigger* Tavik_ServerEntity_ProxyTrigger::CreateFromChunkBuffer(uint32_t uGuid,
                                                                                        Tavik_Chunk_Stream& xData) {
    Tavik_ServerEntity_ProxyTrigger* const pxEntity = new (std::nothrow) Tavik_ServerEntity_ProxyTrigger(uGuid);
    if (pxEntity != nullptr) {
        pxEntity->m_xCreationData.Keep(xData);
    }
    return pxEntity;
}
