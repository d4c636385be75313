/*
 * Reads, holds and writes a spawner's level record, and picks which listed NPC to respawn when a
 * trigger message comes in. Both load entry points run through ReadRecord, which settles the
 * version and any leading old object, and then ReadBody, which fills the members. The NPC list
 * holds guids rather than pointers, so SpawnNPC and HandleMessage look each one up at the moment
 * of use. Saving and loading share the field order in Head, and the lists follow it in a fixed
 * order: NPC guids, short words, short list.
 */
#include "game/ai/KX_ServerEntity_NPCSpawner.h"

#include <cstring>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_Ragdoll.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_NPCTemplate_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"

Tavik_Hashed_List<KX_ServerEntity_NPCSpawner> KX_ServerEntity_NPCSpawner::s_xList(16);

namespace {

// Stands for no entity: it is the guid given to the temporary old object, FindLiveNPC answers null
// for it, and SpawnNPC uses it to mean that no candidate has been found yet.
constexpr uint32_t kNone = 999;
constexpr uint32_t kLogFlags = 2;

// An old spawner record began with a whole game physical object: this reads it, and the spawner keeps
// only its place and facing.
class OldChunkVersionSpawner : public KX_ServerEntity_PhysicalObject {
public:
    // The record's place is kept by a dynamics block of the static kind.
    OldChunkVersionSpawner() : Tavik_Entity_Server(kNone), Tavik_ServerEntity_PhysicalObject(-1) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_STATIC);
    }
    ~OldChunkVersionSpawner() override = default;

    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override {
        return KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(reader);
    }
    // Two overloads under one name let the ReadRecord template call the old object's loader
    // without knowing which kind of cursor it holds.
    bool ReadFrom(Tavik_DataReader& reader) { return InitialiseFromChunkBuffer(reader); }
    bool ReadFrom(Tavik_Chunk_Stream& stream) { return ReadLevelData(stream); }
};

// The part after the version word, up to the lists.
struct Head {
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Vector_3 m_xPosition;
    uint32_t m_auGuidWords[3] = {kNone, kNone, kNone};
    uint32_t m_uNPCCount = 0;
    uint32_t m_uMinimumPlayers = 0;
    char m_acName[KX_ServerEntity_NPCSpawner::kNameBytes] = {};
    uint32_t m_uShortWordCount = 0;
    uint32_t m_uShortListCount = 0;

    // The order of these calls is the stored layout, for Read and Write alike. Moving, adding or
    // dropping a field changes the record, and needs a matching change to kFixedBytes and the
    // version.
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xOrientation, m_xPosition, m_auGuidWords[0], m_auGuidWords[1], m_auGuidWords[2]);
        archive(m_uNPCCount, m_uMinimumPlayers);
        // The name goes through one byte at a time with no length before it, so all 32 bytes are
        // stored whatever the text's length.
        for (char& character : m_acName) {
            archive(reinterpret_cast<int8_t&>(character));
        }
        archive(m_uShortWordCount, m_uShortListCount);
    }
};

// A template name is taken only when its end lies within the name's bytes.
bool CopyName(char (&destination)[KX_ServerEntity_NPCSpawner::kNameBytes], const char* source) {
    // 31 characters plus the terminator just fit; a source with no terminator in its first 32
    // bytes is refused and the destination is left untouched.
    if (source == nullptr || ::strnlen(source, KX_ServerEntity_NPCSpawner::kNameBytes) >= KX_ServerEntity_NPCSpawner::kNameBytes) {
        return false;
    }
    // Clearing first leaves zeros after the text, which terminates it and keeps leftovers of a
    // longer earlier name out of the saved record.
    std::memset(destination, 0, sizeof(destination));
    std::memcpy(destination, source, ::strnlen(source, KX_ServerEntity_NPCSpawner::kNameBytes));
    return true;
}

// Only existence is tested here, not health: an NPC with no health left is still returned, and
// SpawnNPC relies on that to find the dead ones it can bring back.
KX_ServerActor_NPC* FindLiveNPC(uint32_t guid) {
    if (guid == kNone) {
        return nullptr;
    }
    KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
    return npc != nullptr && !npc->IsDestroyed() ? npc : nullptr;
}

}  // namespace

KX_ServerEntity_NPCSpawner::KX_ServerEntity_NPCSpawner(uint32_t guid) : Tavik_Entity_Server(guid) {
    m_usClassification = kClassification;
    // With no templates loaded the name stays all zeros. Otherwise the first template's name
    // stands until a record supplies a usable one.
    if (KX_AI_NPCTemplate_System::s_uNumTemplates > 0 && KX_AI_NPCTemplate_System::s_pxTemplates != nullptr) {
        CopyName(m_acTemplateName, KX_AI_NPCTemplate_System::s_pxTemplates[0].GetName());
    }
    s_xList.AddToList(this);
    SetNeverUpdateClient();
    SetNeverUpdates(true);
}

// The arrays hold guids and plain words, so freeing them does not touch the NPCs themselves.
// Leaving s_xList here matches the constructor's AddToList.
KX_ServerEntity_NPCSpawner::~KX_ServerEntity_NPCSpawner() {
    delete[] m_puNPCs;
    delete[] m_pusShortList;
    s_xList.Remove(this);
}

// A record that fails to read still gives back a spawner, so the caller must look at the stream's
// error state to learn of it; null means the allocation itself failed.
KX_ServerEntity_NPCSpawner* KX_ServerEntity_NPCSpawner::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    KX_ServerEntity_NPCSpawner* const spawner = new (std::nothrow) KX_ServerEntity_NPCSpawner(guid);
    if (spawner != nullptr && !spawner->InitialiseFromChunkBuffer(data)) {
        data.SetError();
    }
    return spawner;
}

// Accepts 0x8006, 0x800A to 0x800F, 0x8012 and 0x8013. The neighbours 0x8010 and 0x8011 are not
// relayed and go to the base class instead.
bool KX_ServerEntity_NPCSpawner::IsScriptedOrder(uint16_t id) {
    return id == 0x8006 || (id >= 0x800A && id <= 0x800F) || id == 0x8012 || id == 0x8013;
}

bool KX_ServerEntity_NPCSpawner::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID == kMessageTrigger) {
        SpawnNPC();
        return true;
    }
    if (IsScriptedOrder(message->m_usID)) {
        for (uint32_t index = 0; index < m_uNPCCount; ++index) {
            // Health and activity are not checked, so dead and inactive NPCs on the list receive
            // the order too.
            KX_ServerActor_NPC* const npc = FindLiveNPC(m_puNPCs[index]);
            if (npc != nullptr) {
                npc->HandleMessage(message);
            }
        }
        return true;
    }
    return Tavik_Entity_Server::HandleMessage(message);
}

// One pass over the list, in list order, stops at the first inactive NPC and notes dead ones on
// the way. With A alive, B dead without ragdoll support, C dead with it and D inactive, D is
// chosen; without D it is C, and without C it is B.
void KX_ServerEntity_NPCSpawner::SpawnNPC() {
    // With a minimum of 4, three players spawn nothing and four do. The trigger is not kept for
    // later, and HandleMessage still reports it as handled.
    if (KX_Settings::s_eGameType == 1 && KX_MP_Scoring::GetNumberOfPlayers() < m_uMinimumPlayers) {
        return;
    }
    KX_ServerActor_NPC* chosen = nullptr;
    uint32_t firstDead = kNone;
    uint32_t firstRagdollDead = kNone;
    for (uint32_t index = 0; index < m_uNPCCount && chosen == nullptr; ++index) {
        KX_ServerActor_NPC* const npc = FindLiveNPC(m_puNPCs[index]);
        if (npc == nullptr) {
            continue;
        }
        if (!npc->IsActive()) {
            chosen = npc;
            break;
        }
        if (npc->GetHealth() <= 0.0f) {
            if (firstDead == kNone) {
                firstDead = npc->GetGuid();
            }
            if (firstRagdollDead == kNone && KX_Ragdoll::DoesSkinSupportRagdoll(npc->GetSkin())) {
                firstRagdollDead = npc->GetGuid();
            }
        }
    }
    // If no such NPC was noted the guid is still kNone, the lookup gives null, and the choice
    // falls through to the next kind.
    if (chosen == nullptr) {
        chosen = FindLiveNPC(firstRagdollDead);
    }
    if (chosen == nullptr) {
        chosen = FindLiveNPC(firstDead);
    }
    if (chosen == nullptr) {
        return;
    }
    Tavik_Euler_3 angles;
    angles.FromMatrix(m_xOrientation, 0.0f);
    const Tavik_Vector_3 position = m_xPosition;
    chosen->Respawn(&position, &angles);
    KX_Connection::Log(kLogFlags, u"Spawner %d: NPC %d respawned", static_cast<int>(GetGuid()),
                       static_cast<int>(chosen->GetGuid()));
}

bool KX_ServerEntity_NPCSpawner::CanBeSavedToChunk() const { return true; }

// Must agree with what FillInChunkBuffer writes. The fixed part covers the version, Head and the
// six short words; three NPCs and two short-list entries give 136 + 12 + 8 = 156 bytes.
uint32_t KX_ServerEntity_NPCSpawner::GetChunkBufferSize() {
    return kFixedBytes + 4 * m_uNPCCount + 4 * static_cast<uint32_t>(m_iShortListCount);
}

bool KX_ServerEntity_NPCSpawner::FillInChunkBuffer(Tavik_DataWriter& writer) {
    Head head;
    head.m_xOrientation = m_xOrientation;
    head.m_xPosition = m_xPosition;
    std::memcpy(head.m_auGuidWords, m_auGuidWords, sizeof(m_auGuidWords));
    head.m_uNPCCount = m_uNPCCount;
    head.m_uMinimumPlayers = m_uMinimumPlayers;
    std::memcpy(head.m_acName, m_acTemplateName, sizeof(m_acTemplateName));
    head.m_uShortWordCount = kShortWordCount;
    head.m_uShortListCount = static_cast<uint32_t>(m_iShortListCount);
    // The version goes out ahead of Head because ReadRecord has to see it before it knows what
    // follows.
    if (!writer.WriteU32(kVersion) || !Tavik_FieldList::Write(writer, head)) {
        return false;
    }
    for (uint32_t index = 0; index < m_uNPCCount; ++index) {
        if (!writer.WriteU32(m_puNPCs[index])) {
            return false;
        }
    }
    // 16-bit values are widened to 32 bits, so every list entry takes four bytes.
    // GetChunkBufferSize and the room check in ReadBody both count on that.
    for (const uint16_t word : m_ausShortWords) {
        if (!writer.WriteU32(word)) {
            return false;
        }
    }
    for (int32_t index = 0; index < m_iShortListCount; ++index) {
        if (!writer.WriteU32(m_pusShortList[index])) {
            return false;
        }
    }
    return true;
}

// The first word decides the path: below 10004 an old object comes first and the spawner's own
// version follows it; otherwise the word is the version itself. PeekU32 reports through consumed
// whether the word has already been taken, so that it is not read twice.
template <class Cursor>
bool KX_ServerEntity_NPCSpawner::ReadRecord(Cursor& cursor) {
    uint32_t version = 0;
    bool consumed = false;
    if (cursor.IsInError() || !Tavik_LevelDataCursor::PeekU32(cursor, version, consumed)) {
        return false;
    }
    if (version < kFirstVersionWithoutObject) {
        if (consumed) {
            // The old object's own first word is gone with a stream that cannot step back.
            cursor.SetError();
            return false;
        }
        OldChunkVersionSpawner* const old = new (std::nothrow) OldChunkVersionSpawner();
        if (old == nullptr) {
            cursor.SetError();
            return false;
        }
        const bool read = old->ReadFrom(cursor);
        if (read) {
            m_xPosition = old->GetPosition();
            m_xOrientation = old->GetOrientation();
        }
        delete old;
        // The old object's loader leaves the cursor just past its data, where the spawner's own
        // version word stands; it replaces the peeked value for the test below.
        if (!read || !cursor.ReadU32(version)) {
            return false;
        }
    } else if (!consumed && !cursor.ReadU32(version)) {
        return false;
    }
    // Another version, such as 10004, counts as success with no body read: the spawner keeps its
    // defaults, plus the old object's place and facing if there was one.
    if (version != kVersion) {
        return true;
    }
    return ReadBody(cursor);
}

// Everything is read into locals and moved to the members only at the end, so a failure part-way
// leaves the spawner as it was.
template <class Cursor>
bool KX_ServerEntity_NPCSpawner::ReadBody(Cursor& cursor) {
    Head head;
    if (!Tavik_FieldList::Read(cursor, head)) {
        return false;
    }
    // The three lists are sized by counts from the data: all of them must fit in what the record has left
    // before anything is allocated.
    const uint64_t entries = uint64_t(head.m_uNPCCount) + head.m_uShortWordCount + head.m_uShortListCount;
    if (entries > UINT32_MAX || !Tavik_LevelDataCursor::HasRoomFor(cursor, static_cast<uint32_t>(entries), 4)) {
        return false;
    }
    uint32_t* const npcs = head.m_uNPCCount > 0 ? new (std::nothrow) uint32_t[head.m_uNPCCount] : nullptr;
    uint16_t* const shortList = head.m_uShortListCount > 0 ? new (std::nothrow) uint16_t[head.m_uShortListCount] : nullptr;
    // An empty list is a null pointer by design, so null means failure only where the count is
    // above zero.
    if ((head.m_uNPCCount > 0 && npcs == nullptr) || (head.m_uShortListCount > 0 && shortList == nullptr)) {
        delete[] npcs;
        delete[] shortList;
        cursor.SetError();
        return false;
    }
    bool read = true;
    for (uint32_t index = 0; index < head.m_uNPCCount && read; ++index) {
        read = cursor.ReadU32(npcs[index]);
    }
    // Slots the record does not fill keep 0xFFFF.
    uint16_t shortWords[kShortWordCount] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    for (uint32_t index = 0; index < head.m_uShortWordCount && read; ++index) {
        uint32_t word = 0;
        read = cursor.ReadU32(word);
        // Words beyond the sixth are still read, to bring the cursor to the short list, but are
        // dropped: a count of 8 stores six and skips two.
        if (index < kShortWordCount) {
            shortWords[index] = static_cast<uint16_t>(word);
        }
    }
    for (uint32_t index = 0; index < head.m_uShortListCount && read; ++index) {
        uint32_t word = 0;
        read = cursor.ReadU32(word);
        shortList[index] = static_cast<uint16_t>(word);
    }
    if (!read) {
        delete[] npcs;
        delete[] shortList;
        return false;
    }
    m_xOrientation = head.m_xOrientation;
    m_xPosition = head.m_xPosition;
    std::memcpy(m_auGuidWords, head.m_auGuidWords, sizeof(m_auGuidWords));
    m_uMinimumPlayers = head.m_uMinimumPlayers;
    // The old arrays are freed before being replaced, so reading a second record into the same
    // spawner does not leak the first one's lists.
    delete[] m_puNPCs;
    m_puNPCs = npcs;
    m_uNPCCount = head.m_uNPCCount;
    delete[] m_pusShortList;
    m_pusShortList = shortList;
    m_iShortListCount = static_cast<int32_t>(head.m_uShortListCount);
    std::memcpy(m_ausShortWords, shortWords, sizeof(shortWords));
    // A name whose end is not within its bytes is not taken (the template's name stays).
    char name[kNameBytes + 1] = {};
    std::memcpy(name, head.m_acName, kNameBytes);
    if (::strnlen(head.m_acName, kNameBytes) < kNameBytes) {
        CopyName(m_acTemplateName, name);
    }
    return true;
}

// Both overloads use the same template, so a change to the record format made there reaches
// readers and streams alike.
bool KX_ServerEntity_NPCSpawner::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadRecord(reader); }

bool KX_ServerEntity_NPCSpawner::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& stream) { return ReadRecord(stream); }
