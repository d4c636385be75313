#include "engine/entities/Tavik_ServerNode_LiftNode.h"

#include <new>

Tavik_ServerNode_LiftNode::Tavik_ServerNode_LiftNode(uint32_t uGuid)
    : Tavik_ServerNode_LiftNode(uGuid, kClassification) {}

Tavik_ServerNode_LiftNode::Tavik_ServerNode_LiftNode(uint32_t uGuid, uint16_t usClassification)
    : Tavik_ServerNode_OrientedNode(uGuid, usClassification) {}

Tavik_ServerNode_LiftNode* Tavik_ServerNode_LiftNode::CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    Tavik_ServerNode_LiftNode* const pxEntity = new (std::nothrow) Tavik_ServerNode_LiftNode(uGuid);
    if (pxEntity != nullptr) {
        pxEntity->m_xCreationData.Keep(xData);
    }
    return pxEntity;
}
