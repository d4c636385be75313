/*
 * Passes the messages it receives on to a list of other entities, so that one GUID can stand for
 * many. HandleMessage keeps five message types for itself, to switch the proxy on or off and to
 * edit the list, and forwards the others while the proxy is enabled. The list is doubly linked and
 * owns its nodes; the first pointer, last pointer and count must change together. Targets arrive
 * by message through AddTarget, which checks them, or from a saved stream through AppendTarget,
 * which does not.
 */
#include "engine/entities/Tavik_ServerEntity_ProxyTrigger.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Targets forwarded to without a heap copy of the list.
constexpr uint32_t kLocalTargets = 32;

}  // namespace

// ---- Payload --------------------------------------------------------------------------------------------

// ---- The proxy ------------------------------------------------------------------------------------------

Tavik_ServerEntity_ProxyTrigger::Tavik_ServerEntity_ProxyTrigger(uint32_t uGuid)
    : Tavik_ServerEntity_ProxyTrigger(uGuid, kClassification) {}

Tavik_ServerEntity_ProxyTrigger::Tavik_ServerEntity_ProxyTrigger(uint32_t uGuid, uint16_t usClassification)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = usClassification;
}

Tavik_ServerEntity_ProxyTrigger::~Tavik_ServerEntity_ProxyTrigger() { ClearTargets(); }

Tavik_ServerEntity_ProxyTrigger* Tavik_ServerEntity_ProxyTrigger::CreateFromChunkBuffer(uint32_t uGuid,
                                                                                        Tavik_Chunk_Stream& xData) {
    // Null is returned only when memory runs out, and the stream has not been read then. After a
    // failed read the entity is still returned, so the caller has to look at the stream's error
    // state.
    Tavik_ServerEntity_ProxyTrigger* const pxEntity = new (std::nothrow) Tavik_ServerEntity_ProxyTrigger(uGuid);
    if (pxEntity != nullptr && !pxEntity->ReadFromChunkStream(xData)) {
        xData.SetError();
    }
    return pxEntity;
}

bool Tavik_ServerEntity_ProxyTrigger::IsFilledFromChunkBuffer() const { return false; }
bool Tavik_ServerEntity_ProxyTrigger::CanBeSavedToChunk() const { return true; }

namespace {

// The proxy's save part behind its version word and event table: its flags, the classification it
// passes to and the target count; the targets' GUIDs follow.
struct ProxyHead {
    // The flags are stored whole, so the enabled state is saved with the proxy. The count must
    // come last, directly before the GUIDs it counts.
    template <class Archive> void Fields(Archive& archive) { archive(m_uFlags, m_iTargetClassification, m_uCount); }

    uint32_t m_uFlags = 0;
    int32_t m_iTargetClassification = 0;
    uint32_t m_uCount = 0;
};

}  // namespace

bool Tavik_ServerEntity_ProxyTrigger::ReadFromChunkStream(Tavik_Chunk_Stream& stream) {
    Tavik_Field_S32 version;
    // Records of version 0 or below have no base part, so the head follows the version word
    // directly.
    if (!Tavik_FieldList::Read(stream, version) ||
        (version.m_xValue > 0 && !Tavik_Entity_Server::ReadFromChunkStream(stream))) {
        stream.SetError();
        return false;
    }
    ProxyHead head;
    // The count is checked against the stream before any node is allocated: a count of 5 needs
    // room for five GUIDs. A damaged count fails here instead of building a long list first.
    if (!Tavik_FieldList::Read(stream, head) ||
        !Tavik_ChunkCanHold(stream, head.m_uCount, Tavik_FieldList::GetSize(Tavik_Field_U32{}))) {
        stream.SetError();
        return false;
    }
    m_uFlags = head.m_uFlags;
    m_iTargetClassification = head.m_iTargetClassification;
    for (uint32_t index = 0; index < head.m_uCount; ++index) {
        Tavik_Field_U32 guid;
        // AppendTarget is used because AddTarget would drop a GUID whose entity is not in the
        // entity list yet. Stored GUIDs are taken as they stand, in their stored order. Those read
        // before a failure stay in the list.
        if (!Tavik_FieldList::Read(stream, guid) || !AppendTarget(guid.m_xValue)) {
            stream.SetError();
            return false;
        }
    }
    return true;
}

bool Tavik_ServerEntity_ProxyTrigger::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    // The base part is written whatever the version, while the reader expects it only above 0, so
    // kRecordVersion has to stay above 0.
    bool written = Tavik_FieldList::Write(stream, Tavik_Field_S32{kRecordVersion}) &&
                   Tavik_Entity_Server::WriteToChunkStream(stream) &&
                   Tavik_FieldList::Write(stream, ProxyHead{m_uFlags, m_iTargetClassification, m_uTargetCount});
    for (const Target* target = m_pxFirstTarget; written && target != nullptr; target = target->m_pxNext) {
        written = Tavik_FieldList::Write(stream, Tavik_Field_U32{target->m_uGuid});
    }
    return written;
}

// The result says whether the message was dealt with, not whether it changed anything: a refused
// target or a message dropped while disabled still gives true. The list can be edited while the
// proxy is disabled.
bool Tavik_ServerEntity_ProxyTrigger::HandleMessage(const Tavik_Message* message) {
    // This comes before the null test, so a destroyed proxy answers true to everything and
    // forwards nothing.
    if (IsDestroyed()) {
        return true;
    }
    if (message == nullptr) {
        return false;
    }
    Tavik_Msg_ProxyTrigger_Target payload;
    switch (message->m_usID) {
        case kMessageEnable:
            m_uFlags |= kFlagEnabled;
            return true;
        case kMessageDisable:
            m_uFlags &= ~kFlagEnabled;
            return true;
        case kMessageAddTarget:
            if (Tavik_MessageData::Read(*message, payload)) {
                AddTarget(payload.m_uGuid);
            }
            return true;
        case kMessageRemoveTarget:
            if (Tavik_MessageData::Read(*message, payload)) {
                RemoveTarget(payload.m_uGuid);
            }
            return true;
        case kMessageSetTarget:
            if (Tavik_MessageData::Read(*message, payload)) {
                // The list is cleared only once the payload has been read, so an unreadable
                // message leaves it as it was. If AddTarget then refuses the new GUID, the list
                // stays empty.
                ClearTargets();
                AddTarget(payload.m_uGuid);
            }
            return true;
        default:
            if (IsEnabled()) {
                ForwardToTargets(message);
            }
            return true;
    }
}

// Walks from the first target, so the cost grows with the index. With two targets, index 1 gives
// the second and index 2 gives kGuidNone.
uint32_t Tavik_ServerEntity_ProxyTrigger::GetTarget(uint32_t index) const {
    const Target* target = m_pxFirstTarget;
    for (; target != nullptr && index > 0; --index) {
        target = target->m_pxNext;
    }
    return target != nullptr ? target->m_uGuid : kGuidNone;
}

void Tavik_ServerEntity_ProxyTrigger::AddTarget(uint32_t guid) {
    if (guid == kGuidNone || HasTarget(guid)) {
        return;
    }
    // The entity must exist now, since its classification is compared with the one this proxy
    // passes to. With m_iTargetClassification at 7, an entity of classification 8 is ignored
    // without any report to the sender.
    const Tavik_Entity_Server* const entity = s_xList.FindObject(guid);
    if (entity != nullptr && static_cast<int32_t>(entity->GetClassification()) == m_iTargetClassification) {
        AppendTarget(guid);
    }
}

bool Tavik_ServerEntity_ProxyTrigger::AppendTarget(uint32_t guid) {
    // The new node points back at the old last one. That node's next pointer, or the first pointer
    // when the list is empty, is then set to it; this has to happen before m_pxLastTarget moves
    // on.
    Target* const target = new (std::nothrow) Target{guid, m_pxLastTarget, nullptr};
    if (target == nullptr) {
        return false;
    }
    (m_pxLastTarget != nullptr ? m_pxLastTarget->m_pxNext : m_pxFirstTarget) = target;
    m_pxLastTarget = target;
    ++m_uTargetCount;
    return true;
}

// Takes out the first match only. Each neighbour is linked past the node, and at an end of the
// list the first or last pointer takes the neighbour's place: removing A from A, B makes B the
// first, with no previous node.
void Tavik_ServerEntity_ProxyTrigger::RemoveTarget(uint32_t guid) {
    for (Target* target = m_pxFirstTarget; target != nullptr; target = target->m_pxNext) {
        if (target->m_uGuid != guid) {
            continue;
        }
        (target->m_pxPrevious != nullptr ? target->m_pxPrevious->m_pxNext : m_pxFirstTarget) = target->m_pxNext;
        (target->m_pxNext != nullptr ? target->m_pxNext->m_pxPrevious : m_pxLastTarget) = target->m_pxPrevious;
        delete target;
        --m_uTargetCount;
        // Leaving at once matters, because the loop's step would read the deleted node.
        return;
    }
}

void Tavik_ServerEntity_ProxyTrigger::ClearTargets() {
    while (m_pxFirstTarget != nullptr) {
        // Fetched before the delete, as the node cannot be read afterwards.
        Target* const next = m_pxFirstTarget->m_pxNext;
        delete m_pxFirstTarget;
        m_pxFirstTarget = next;
    }
    // A last pointer left behind would make the next AppendTarget write into a deleted node.
    m_pxLastTarget = nullptr;
    m_uTargetCount = 0;
}

bool Tavik_ServerEntity_ProxyTrigger::HasTarget(uint32_t guid) const {
    for (const Target* target = m_pxFirstTarget; target != nullptr; target = target->m_pxNext) {
        if (target->m_uGuid == guid) {
            return true;
        }
    }
    return false;
}

void Tavik_ServerEntity_ProxyTrigger::ForwardToTargets(const Tavik_Message* message) const {
    if (m_uTargetCount == 0) {
        return;
    }
    // Delivery is a direct call, and a target's reaction may reach back and edit this list: the
    // forwarding walks a copy taken now.
    uint32_t localGuids[kLocalTargets];
    // Up to 32 targets fit in the local array; 33 or more need a heap block, and if that fails the
    // message reaches none of them.
    uint32_t* const guids = m_uTargetCount <= kLocalTargets ? localGuids : new (std::nothrow) uint32_t[m_uTargetCount];
    if (guids == nullptr) {
        return;
    }
    const uint32_t count = m_uTargetCount;
    uint32_t index = 0;
    for (const Target* target = m_pxFirstTarget; target != nullptr && index < count; target = target->m_pxNext) {
        guids[index++] = target->m_uGuid;
    }
    // Changes made to the list during delivery count from the next message on: a target removed by
    // an earlier one's reaction still gets this message, and one just added does not.
    for (uint32_t sent = 0; sent < index; ++sent) {
        Tavik_Network::Forward(message, guids[sent], GetGuid(), false);
    }
    // Only a heap copy may be deleted; the local array goes with the function.
    if (guids != localGuids) {
        delete[] guids;
    }
}
