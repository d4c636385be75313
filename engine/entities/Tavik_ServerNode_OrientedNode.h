// Level entity type 54: a node with an orientation.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/entities/Tavik_ServerEntity_Node.h"

class Tavik_ServerNode_OrientedNode : public Tavik_ServerEntity_Node {
public:
    static constexpr uint16_t kClassification = 54;
    static constexpr int32_t kRecordVersion = 0;

    explicit Tavik_ServerNode_OrientedNode(uint32_t guid);

    // Makes the node for a level record and reads it. A malformed record leaves the stream in error.
    static Tavik_ServerNode_OrientedNode* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // Its own version word, the node's record, then (version 0) the orientation.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    const Tavik_Euler_3& GetOrientation() const { return m_xOrientation; }

protected:
    Tavik_ServerNode_OrientedNode(uint32_t guid, uint16_t classification);

    Tavik_Euler_3 m_xOrientation;
};
