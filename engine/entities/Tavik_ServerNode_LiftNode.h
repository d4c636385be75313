// Level entity type 63: an oriented node that carries a lift's flag, driven by message 72. Nothing here
// moves a lift: the flag is kept for the game's lifts.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_ServerNode_OrientedNode.h"

// 72: a word whose bit 30 clears the lift node's flag and, without it, bit 31 sets it.
struct Tavik_Msg_LiftNodeFlag : Tavik_Payload<Tavik_Msg_LiftNodeFlag, 72, 4> {
    static constexpr uint32_t kClear = 0x40000000u;
    static constexpr uint32_t kSet = 0x80000000u;
    uint32_t m_uWord = 0;
    template <class Archive> void Fields(Archive& archive) { archive(m_uWord); }
};

class Tavik_ServerNode_LiftNode : public Tavik_ServerNode_OrientedNode {
public:
    static constexpr uint16_t kClassification = 63;
    static constexpr int32_t kRecordVersion = 0;
    static constexpr uint32_t kFlag = 0x80000000u;

    explicit Tavik_ServerNode_LiftNode(uint32_t guid);
    ~Tavik_ServerNode_LiftNode() override;

    static Tavik_ServerNode_LiftNode* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // Null is not handled; 72 changes the flag only when it carries its whole word (handled either way);
    // the rest is the node's.
    bool HandleMessage(const Tavik_Message* message) override;
    // Its own version word; version 0 (or below) then the oriented node's record and the flags word.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    uint32_t GetLiftNodeFlags() const { return m_uLiftNodeFlags; }

    static Tavik_Hashed_List<Tavik_ServerNode_LiftNode> s_xNodeList;

private:
    uint32_t m_uLiftNodeFlags = 0;
};
