#include "engine/entities/Tavik_ServerEntity_Node.h"

#include <new>

Tavik_ServerEntity_Node::Tavik_ServerEntity_Node(uint32_t uGuid) : Tavik_ServerEntity_Node(uGuid, kClassification) {}

Tavik_ServerEntity_Node::Tavik_ServerEntity_Node(uint32_t uGuid, uint16_t usClassification)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = usClassification;
}

Tavik_ServerEntity_Node* Tavik_ServerEntity_Node::CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    Tavik_ServerEntity_Node* const pxEntity = new (std::nothrow) Tavik_ServerEntity_Node(uGuid);
    if (pxEntity != nullptr) {
        pxEntity->m_xCreationData.Keep(xData);
    }
    return pxEntity;
}
