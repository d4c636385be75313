// Level entity type 0x8046: a trigger that throws actors into ragdoll, client half.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/entity/Tavik_Entity_Client.h"

class Tavik_Chunk_Stream;

class KX_ClientEntity_RagdollTrigger : public Tavik_Entity_Client {
public:
    static constexpr uint16_t kClassification = 0x8046;

    // Reads the creation data at the stream's position (a failed read leaves the stream in error).
    KX_ClientEntity_RagdollTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData);

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }

private:
    Tavik_EntityCreationData m_xCreationData;
};
