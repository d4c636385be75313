// Level entity type 54: a node with an orientation.
// Not built yet: a shell that reads and keeps its creation data, so that level files load.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_ServerEntity_Node.h"

class Tavik_ServerNode_OrientedNode : public Tavik_ServerEntity_Node {
public:
    static constexpr uint16_t kClassification = 54;

    explicit Tavik_ServerNode_OrientedNode(uint32_t uGuid);

    // Makes the entity for a level record and reads the creation data at the stream's position (a
    // failed read leaves the stream in error). Null when memory runs out.
    static Tavik_ServerNode_OrientedNode* CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData);

protected:
    Tavik_ServerNode_OrientedNode(uint32_t uGuid, uint16_t usClassification);
};
