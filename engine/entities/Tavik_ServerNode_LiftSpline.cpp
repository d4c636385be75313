#include "engine/entities/Tavik_ServerNode_LiftSpline.h"

#include <new>

Tavik_ServerNode_LiftSpline::Tavik_ServerNode_LiftSpline(uint32_t uGuid)
    : Tavik_ServerNode_LiftSpline(uGuid, kClassification) {}

Tavik_ServerNode_LiftSpline::Tavik_ServerNode_LiftSpline(uint32_t uGuid, uint16_t usClassification)
    : Tavik_ServerNode_Spline(uGuid, usClassification) {}

Tavik_ServerNode_LiftSpline* Tavik_ServerNode_LiftSpline::CreateFromChunkBuffer(uint32_t uGuid,
                                                                                Tavik_Chunk_Stream& xData) {
    Tavik_ServerNode_LiftSpline* const pxEntity = new (std::nothrow) Tavik_ServerNode_LiftSpline(uGuid);
    if (pxEntity != nullptr) {
        pxEntity->m_xCreationData.Keep(xData);
    }
    return pxEntity;
}
