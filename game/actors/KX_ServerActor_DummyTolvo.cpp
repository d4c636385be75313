#include "game/actors/KX_ServerActor_DummyTolvo.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerActor_DummyTolvo::KX_ServerActor_DummyTolvo(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerActor_DummyTolvo* KX_ServerActor_DummyTolvo::CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerActor_DummyTolvo* const pxEntity = new (std::nothrow) KX_ServerActor_DummyTolvo(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
