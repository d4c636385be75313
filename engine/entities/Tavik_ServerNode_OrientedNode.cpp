#include "engine/entities/Tavik_ServerNode_OrientedNode.h"

#include <new>

Tavik_ServerNode_OrientedNode::Tavik_ServerNode_OrientedNode(uint32_t uGuid)
    : Tavik_ServerNode_OrientedNode(uGuid, kClassification) {}

Tavik_ServerNode_OrientedNode::Tavik_ServerNode_OrientedNode(uint32_t uGuid, uint16_t usClassification)
    : Tavik_ServerEntity_Node(uGuid, usClassification) {}

Tavik_ServerNode_OrientedNode* Tavik_ServerNode_OrientedNode::CreateFromChunkBuffer(uint32_t uGuid,
                                                                                    Tavik_Chunk_Stream& xData) {
    Tavik_ServerNode_OrientedNode* const pxEntity = new (std::nothrow) Tavik_ServerNode_OrientedNode(uGuid);
    if (pxEntity != nullptr) {
        pxEntity->m_xCreationData.Keep(xData);
    }
    return pxEntity;
}
