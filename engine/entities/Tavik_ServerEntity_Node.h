// Level entity type 53: a point in the level with links to other nodes, found by GUID by whatever uses
// it. It never updates; messages 3 and 4 enable and disable it, and its users mark it taken. The
// level record is also its save record.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

class Tavik_ServerEntity_Node : public Tavik_Entity_Server {
public:
    static constexpr uint16_t kClassification = 53;
    static constexpr int32_t kRecordVersion = 1;

    static constexpr uint32_t kEnabled = 0x80000000u;
    static constexpr uint32_t kTaken = 0x40000000u;
    static constexpr uint32_t kLinkCountShift = 20;
    static constexpr uint32_t kLinkCountMask = 0x0FF00000u;
    // What a new node's word holds: enabled, no links, and bit 18.
    static constexpr uint32_t kInitialWord = 0x80040000u;

    static constexpr uint16_t kMessageEnable = 3;
    static constexpr uint16_t kMessageDisable = 4;
    // Nodes are allocated as level resources.
    static constexpr int kResourceType = 7;

    explicit Tavik_ServerEntity_Node(uint32_t guid);
    ~Tavik_ServerEntity_Node() override;

    // Makes the node for a level record and reads it. A malformed record leaves the stream in error.
    // Null when memory runs out.
    static Tavik_ServerEntity_Node* CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);

    // 3 enables (calling OnActivation), 4 disables (OnDeactivation), both handled; the rest is the
    // entity server's.
    bool HandleMessage(const Tavik_Message* message) override;
    bool IsFilledFromChunkBuffer() const override;
    bool CanBeSavedToChunk() const override;
    // Version 1 and later hold the event table; versions above 1 keep the defaults. False (stream in
    // error) for a record that does not hold what it says.
    bool ReadFromChunkStream(Tavik_Chunk_Stream& stream) override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    virtual void OnActivation();
    virtual void OnDeactivation();
    virtual bool IsAvailable() const;

    uint32_t GetNodeWord() const { return m_uNodeWord; }
    void SetTaken(bool taken) { m_uNodeWord = taken ? (m_uNodeWord | kTaken) : (m_uNodeWord & ~kTaken); }
    const Tavik_Vector_3& GetPosition() const { return m_xPosition; }
    uint32_t GetLinkCount() const { return (m_uNodeWord & kLinkCountMask) >> kLinkCountShift; }
    // Null without links.
    const uint32_t* GetLinks() const { return m_puLinks; }

    static Tavik_Hashed_List<Tavik_ServerEntity_Node> s_xNodeList;

protected:
    // For the kinds derived from this one, which set their own classification.
    Tavik_ServerEntity_Node(uint32_t guid, uint16_t classification);

    // Makes a node of a derived kind for a level record (see CreateFromChunkBuffer).
    template <class Kind>
    static Kind* Create(uint32_t guid, Tavik_Chunk_Stream& data);

    uint32_t m_uNodeWord = kInitialWord;
    Tavik_Vector_3 m_xPosition;
    uint32_t* m_puLinks = nullptr;
};

template <class Kind>
Kind* Tavik_ServerEntity_Node::Create(uint32_t guid, Tavik_Chunk_Stream& data) {
    Kind* const node = new (std::nothrow) Kind(guid);
    if (node != nullptr && !node->ReadFromChunkStream(data)) {
        data.SetError();
    }
    return node;
}
