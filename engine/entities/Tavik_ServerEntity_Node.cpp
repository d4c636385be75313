/*
 * Keeps a linked point of the level registered in s_xNodeList from construction to destruction.
 * One word holds the enabled and taken bits together with the link count, and the links sit in a
 * separate array whose length must match that count. Messages flip the enabled bit, and the chunk
 * methods load and save the word, the position and the links.
 */
#include "engine/entities/Tavik_ServerEntity_Node.h"

#include <new>

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerEntity_Node> Tavik_ServerEntity_Node::s_xNodeList(4);

Tavik_ServerEntity_Node::Tavik_ServerEntity_Node(uint32_t guid) : Tavik_ServerEntity_Node(guid, kClassification) {}

Tavik_ServerEntity_Node::Tavik_ServerEntity_Node(uint32_t guid, uint16_t classification) : Tavik_Entity_Server(guid) {
    m_usClassification = classification;
    s_xNodeList.AddToList(this);
    SetNeverUpdates(true);
    SetNeverUpdateClient();
}

Tavik_ServerEntity_Node::~Tavik_ServerEntity_Node() {
    s_xNodeList.Remove(this);
    delete[] m_puLinks;
}

Tavik_ServerEntity_Node* Tavik_ServerEntity_Node::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Create<Tavik_ServerEntity_Node>(guid, data);
}

bool Tavik_ServerEntity_Node::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID == kMessageEnable) {
        // The callback runs only when the bit really changes. A repeated enable is still reported
        // as handled, but OnActivation does not run twice.
        if ((m_uNodeWord & kEnabled) == 0) {
            m_uNodeWord |= kEnabled;
            OnActivation();
        }
        return true;
    }
    if (message != nullptr && message->m_usID == kMessageDisable) {
        if ((m_uNodeWord & kEnabled) != 0) {
            m_uNodeWord &= ~kEnabled;
            OnDeactivation();
        }
        return true;
    }
    return Tavik_Entity_Server::HandleMessage(message);
}

bool Tavik_ServerEntity_Node::IsFilledFromChunkBuffer() const { return false; }

bool Tavik_ServerEntity_Node::CanBeSavedToChunk() const { return true; }

void Tavik_ServerEntity_Node::OnActivation() {}

void Tavik_ServerEntity_Node::OnDeactivation() {}

bool Tavik_ServerEntity_Node::IsAvailable() const { return (m_uNodeWord & kEnabled) != 0 && (m_uNodeWord & kTaken) == 0; }

bool Tavik_ServerEntity_Node::ReadFromChunkStream(Tavik_Chunk_Stream& stream) {
    int32_t version = 0;
    if (stream.IsInError() || !stream.ReadS32(version)) {
        return false;
    }
    // Version 0 has no event table. A version above 1 has its table read and then returns with
    // success, leaving the node's word, position and links alone.
    if (version > 0 && !Tavik_LevelDataCursor::ReadEventTable(stream, *this)) {
        return false;
    }
    if (version > kRecordVersion) {
        return true;
    }
    uint32_t word = 0;
    Tavik_Vector_3 position;
    if (!stream.ReadU32(word) || !stream.ReadVector3(position)) {
        return false;
    }
    // The count sits in bits 20 to 27, so it is at most 255. A word of 0x80340000 gives 0x00300000
    // after the mask and 3 after the shift.
    const uint32_t linkCount = (word & kLinkCountMask) >> kLinkCountShift;
    uint32_t* links = nullptr;
    if (linkCount > 0) {
        // The stream must hold all the links before memory is taken for them, so a false count
        // fails early.
        if (!Tavik_LevelDataCursor::HasRoomFor(stream, linkCount, 4)) {
            return false;
        }
        Tavik_ResourceAllocator::PushResource(kResourceType);
        links = new (std::nothrow) uint32_t[linkCount];
        Tavik_ResourceAllocator::PopResource();
        if (links == nullptr) {
            stream.SetError();
            return false;
        }
        for (uint32_t index = 0; index < linkCount; ++index) {
            if (!stream.ReadU32(links[index])) {
                delete[] links;
                return false;
            }
        }
    }
    // The array and the word are replaced together, after the last read that can fail.
    // GetLinkCount comes from the word, so changing one alone would let WriteToChunkStream run
    // past the array.
    delete[] m_puLinks;
    m_puLinks = links;
    m_uNodeWord = word;
    m_xPosition = position;
    return true;
}

bool Tavik_ServerEntity_Node::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    if (!stream.WriteS32(kRecordVersion) || !Tavik_Entity_Server::WriteToChunkStream(stream) ||
        !stream.WriteU32(m_uNodeWord) || !stream.WriteVector3(m_xPosition)) {
        return false;
    }
    for (uint32_t index = 0; index < GetLinkCount(); ++index) {
        // With a count but no array, kGuidNone is written for each link, which keeps the record as
        // long as its word says.
        if (!stream.WriteU32(m_puLinks != nullptr ? m_puLinks[index] : kGuidNone)) {
            return false;
        }
    }
    return true;
}
