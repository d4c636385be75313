// Level entity type 63: an oriented node carrying the data of a lift.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerNode_OrientedNode.h"

class Tavik_ServerNode_LiftNode : public Tavik_ServerNode_OrientedNode {
public:
    static constexpr uint16_t kClassification = 63;

    explicit Tavik_ServerNode_LiftNode(uint32_t uGuid);

    // Makes the entity for a level record and reads the creation data at the stream's position (a
    // failed read leaves the stream in error). Null when memory runs out.
    static Tavik_ServerNode_LiftNode* CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData);

protected:
    Tavik_ServerNode_LiftNode(uint32_t uGuid, uint16_t usClassification);
};
