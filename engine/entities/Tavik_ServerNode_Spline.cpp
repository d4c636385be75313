#include "engine/entities/Tavik_ServerNode_Spline.h"

#include <new>

Tavik_ServerNode_Spline::Tavik_ServerNode_Spline(uint32_t uGuid) : Tavik_ServerNode_Spline(uGuid, kClassification) {}

Tavik_ServerNode_Spline::Tavik_ServerNode_Spline(uint32_t uGuid, uint16_t usClassification)
    : Tavik_ServerEntity_Node(uGuid, usClassification) {}

Tavik_ServerNode_Spline* Tavik_ServerNode_Spline::CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    Tavik_ServerNode_Spline* const pxEntity = new (std::nothrow) Tavik_ServerNode_Spline(uGuid);
    if (pxEntity != nullptr) {
        pxEntity->m_xCreationData.Keep(xData);
    }
    return pxEntity;
}
