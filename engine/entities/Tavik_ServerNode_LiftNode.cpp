/*
 * Keeps a word of lift flags on an oriented node and lists the live nodes in s_xNodeList from
 * constructor to destructor. Message 72 changes one bit of the word, and the level record loads or
 * saves the whole word after the oriented node's own record.
 */
#include "engine/entities/Tavik_ServerNode_LiftNode.h"

#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerNode_LiftNode> Tavik_ServerNode_LiftNode::s_xNodeList(4);

Tavik_ServerNode_LiftNode::Tavik_ServerNode_LiftNode(uint32_t guid)
    : Tavik_ServerNode_OrientedNode(guid, kClassification) {
    s_xNodeList.AddToList(this);
}

Tavik_ServerNode_LiftNode::~Tavik_ServerNode_LiftNode() { s_xNodeList.Remove(this); }

Tavik_ServerNode_LiftNode* Tavik_ServerNode_LiftNode::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Create<Tavik_ServerNode_LiftNode>(guid, data);
}

bool Tavik_ServerNode_LiftNode::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID == Tavik_Msg_LiftNodeFlag::kMessageID) {
        Tavik_Msg_LiftNodeFlag flag;
        if (Tavik_PhysicalObjectMessages::ReadPayload(message, flag)) {
            // Clear is tested first, so a word with both bits, 0xC0000000, clears the flag. A word
            // with neither leaves it alone.
            if ((flag.m_uWord & Tavik_Msg_LiftNodeFlag::kClear) != 0) {
                m_uLiftNodeFlags &= ~kFlag;
            } else if ((flag.m_uWord & Tavik_Msg_LiftNodeFlag::kSet) != 0) {
                m_uLiftNodeFlags |= kFlag;
            }
        }
        return true;
    }
    return Tavik_ServerNode_OrientedNode::HandleMessage(message);
}

bool Tavik_ServerNode_LiftNode::ReadFromChunkStream(Tavik_Chunk_Stream& stream) {
    int32_t version = 0;
    if (stream.IsInError() || !stream.ReadS32(version)) {
        return false;
    }
    // A newer record counts as read, but nothing after its version word is taken, not even the
    // oriented node's part.
    if (version > kRecordVersion) {
        return true;
    }
    uint32_t flags = 0;
    if (!Tavik_ServerNode_OrientedNode::ReadFromChunkStream(stream) || !stream.ReadU32(flags)) {
        return false;
    }
    // Replaces the whole word, so bits other than kFlag survive a load and save.
    m_uLiftNodeFlags = flags;
    return true;
}

bool Tavik_ServerNode_LiftNode::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return stream.WriteS32(kRecordVersion) && Tavik_ServerNode_OrientedNode::WriteToChunkStream(stream) &&
           stream.WriteU32(m_uLiftNodeFlags);
}
