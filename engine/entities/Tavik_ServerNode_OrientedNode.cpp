/*
 * Adds an orientation to a node and carries it through the level record: a version word, the base
 * node's record, then the Euler angles. Reading and writing must keep that order. Derived node
 * types pass their own classification to the second constructor.
 */
#include "engine/entities/Tavik_ServerNode_OrientedNode.h"

#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_ServerNode_OrientedNode::Tavik_ServerNode_OrientedNode(uint32_t guid)
    : Tavik_ServerNode_OrientedNode(guid, kClassification) {}

Tavik_ServerNode_OrientedNode::Tavik_ServerNode_OrientedNode(uint32_t guid, uint16_t classification)
    : Tavik_ServerEntity_Node(guid, classification) {}

Tavik_ServerNode_OrientedNode* Tavik_ServerNode_OrientedNode::CreateFromChunkBuffer(uint32_t guid,
                                                                                    Tavik_Chunk_Stream& data) {
    return Create<Tavik_ServerNode_OrientedNode>(guid, data);
}

bool Tavik_ServerNode_OrientedNode::ReadFromChunkStream(Tavik_Chunk_Stream& stream) {
    int32_t version = 0;
    if (stream.IsInError() || !stream.ReadS32(version) || !Tavik_ServerEntity_Node::ReadFromChunkStream(stream)) {
        return false;
    }
    // With another version the base node's data is still loaded, and the orientation keeps its
    // value.
    if (version != kRecordVersion) {
        return true;
    }
    // Read into a local so that a failed read leaves the member unchanged.
    Tavik_Euler_3 orientation;
    if (!stream.ReadEuler3(orientation)) {
        return false;
    }
    m_xOrientation = orientation;
    return true;
}

bool Tavik_ServerNode_OrientedNode::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return stream.WriteS32(kRecordVersion) && Tavik_ServerEntity_Node::WriteToChunkStream(stream) &&
           stream.WriteEuler3(m_xOrientation);
}
