/*
 * Holds what an AI team knows in common: its members with their states and targets, the threats it
 * has been told of, and short-lived notes about single GUIDs. Members come from a stored record
 * through ReadRecord or one at a time through AddMember. UpdateMemberState and MemberIsDead take
 * in state changes, refresh the counters, drop threats that are no longer pursued and may ask the
 * members' AI to think again. Update ages the timed entries by the local scaled time. Messages are
 * either passed on to the members or acted on by the team. GUID 999 stands for nobody throughout.
 */
#include "game/ai/KX_ServerEntity_AITeam.h"

#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/core/KX_Connection.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/core/KX_Entity_System.h"

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_Msg_AI.h"
#include "game/ai/KX_AI_Team_Message.h"

Tavik_Hashed_List<KX_ServerEntity_AITeam> KX_ServerEntity_AITeam::s_xList(16);

KX_ServerEntity_AITeam::KX_ServerEntity_AITeam(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    // Server-only: nothing of it ever goes to the clients.
    SetNeverUpdateClient();
    s_xList.AddToList(this);
}

KX_ServerEntity_AITeam::~KX_ServerEntity_AITeam() {
    // Leaves the list first, so that a lookup made during the rest of the teardown no longer finds
    // this team.
    s_xList.Remove(this);
    // Every AI linked to the team keeps a pointer to it; a team deleted under living members must not
    // leave them one to a freed team. Destroyed NPCs too: their AI lives until the NPC is deleted.
    for (Tavik_Hashed_List_It<KX_ServerActor_NPC> it(KX_ServerActor_NPC::s_xList, true); !it.Done(); it.Next(true)) {
        if (KX_AI_System* const ai = it.GetCurrent()->GetAISystem()) {
            ai->ForgetTeam(this);
        }
    }
    FreeMembers();
    FreeThreatPositions();
}

// Empties the ST entries as well as the threat positions. Each successor is read before its entry
// is deleted, and both heads end up null with zero counts, so a second call finds nothing to free.
void KX_ServerEntity_AITeam::FreeThreatPositions() {
    while (m_pxThreatPositions != nullptr) {
        ThreatPosition* const next = m_pxThreatPositions->m_pxNext;
        delete m_pxThreatPositions;
        m_pxThreatPositions = next;
    }
    m_uNumTPEntries = 0;
    while (m_pxSTEntries != nullptr) {
        STEntry* const next = m_pxSTEntries->m_pxNext;
        delete m_pxSTEntries;
        m_pxSTEntries = next;
    }
    m_uNumSTEntries = 0;
}

// Infantrymen, sergeants and character type 18 qualify, but the current leader does not, whatever
// its type. The threat choice and GetAvailableMemberCount both rely on this one test.
bool KX_ServerEntity_AITeam::IsAttendingKind(const AIState& member) const {
    return !(HasLeader() && member.m_uGuid == m_uLeaderGuid) &&
           (KX_Entity_System::IsInfantryman(member.m_iCharType) || KX_Entity_System::IsSergeant(member.m_iCharType) ||
            member.m_iCharType == 18);
}

// The number of attending members decides first and distance only breaks ties. A threat at squared
// distance 400 with one member on it therefore beats one at 25 with two. An empty list gives null
// and a count of 0.
const KX_ServerEntity_AITeam::ThreatPosition* KX_ServerEntity_AITeam::FindClosestLeastAttendedThreat(
    uint32_t& count, const Tavik_Vector_3& position) const {
    const ThreatPosition* best = nullptr;
    uint32_t bestCount = 0;
    float bestDistanceSq = 0.0f;
    for (const ThreatPosition* entry = m_pxThreatPositions; entry != nullptr; entry = entry->m_pxNext) {
        uint32_t attending = 0;
        for (uint32_t index = 0; index < m_uNumMembers; ++index) {
            const AIState& member = m_pxMembers[index];
            // A member without a target, or a threat without a GUID, matches anything. One
            // investigating member with target 999 thus counts as attending every threat in the
            // list.
            if (IsAttendingKind(member) && (member.m_eState & (KX_AI_STATE_INVESTIGATE | KX_AI_STATE_ATTACK)) != 0 &&
                (member.m_uTargetGuid == 999 || entry->m_uThreatGuid == 999 || member.m_uTargetGuid == entry->m_uThreatGuid)) {
                ++attending;
            }
        }
        const float distanceSq = entry->m_xPosition.SqdDistanceTo(position);
        if (best == nullptr || attending < bestCount || (attending == bestCount && distanceSq < bestDistanceSq)) {
            best = entry;
            bestCount = attending;
            bestDistanceSq = distanceSq;
        }
    }
    count = best != nullptr ? bestCount : 0;
    return best;
}

// Keeps one entry per GUID. Adding a known GUID only renews its time, which gives it another 60
// seconds before Update drops it. If memory runs out the entry is simply not made.
void KX_ServerEntity_AITeam::AddSTEntry(uint32_t guid) {
    for (STEntry* entry = m_pxSTEntries; entry != nullptr; entry = entry->m_pxNext) {
        if (entry->m_uGuid == guid) {
            entry->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
            return;
        }
    }
    STEntry* const entry = new (std::nothrow) STEntry;
    if (entry == nullptr) {
        return;
    }
    entry->m_uGuid = guid;
    entry->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
    entry->m_pxNext = m_pxSTEntries;
    m_pxSTEntries = entry;
    ++m_uNumSTEntries;
}

bool KX_ServerEntity_AITeam::GetIsSTEntry(uint32_t guid) const {
    for (const STEntry* entry = m_pxSTEntries; entry != nullptr; entry = entry->m_pxNext) {
        if (entry->m_uGuid == guid) {
            return true;
        }
    }
    return false;
}

// The first compass point stored for a GUID stays until RemoveRCPEntry; later calls for that GUID
// change nothing. GetRCPEntry answers 8 for "no entry", so a stored compass point must not be 8 or
// the duplicate test would miss it.
void KX_ServerEntity_AITeam::AddRCPEntry(uint32_t guid, uint32_t compassPoint) {
    if (m_uNumRCPEntries >= kMaxRCPEntries || GetRCPEntry(guid) != 8) {
        return;
    }
    for (RCPEntry& entry : m_axRCPEntries) {
        if (!entry.m_bInUse) {
            entry = RCPEntry{true, guid, compassPoint};
            ++m_uNumRCPEntries;
            return;
        }
    }
}

void KX_ServerEntity_AITeam::RemoveRCPEntry(uint32_t guid) {
    for (RCPEntry& entry : m_axRCPEntries) {
        if (entry.m_bInUse && entry.m_uGuid == guid) {
            // Resetting the whole entry frees its place for AddRCPEntry, which takes the first one
            // not in use. The array may therefore have gaps, and readers must test m_bInUse
            // instead of stopping at the count.
            entry = RCPEntry{};
            --m_uNumRCPEntries;
            return;
        }
    }
}

uint32_t KX_ServerEntity_AITeam::GetRCPEntry(uint32_t guid) const {
    for (const RCPEntry& entry : m_axRCPEntries) {
        if (entry.m_bInUse && entry.m_uGuid == guid) {
            return entry.m_uCompassPoint;
        }
    }
    return 8;
}

// Lifetimes in seconds, indexed by marker number. A number outside the table gives 0 and is never
// used as an index.
float KX_ServerEntity_AITeam::GetMarkerPeriod(int32_t marker) {
    static constexpr float kPeriods[kNumMarkers] = {10.0f, 5.0f, 10.0f, 20.0f, 10.0f, 10.0f, 7.5f, 5.0f, 10.0f};
    return marker >= 0 && marker < kNumMarkers ? kPeriods[marker] : 0.0f;
}

// Adding a marker that is already set restarts its lifetime. Numbers out of range are ignored.
void KX_ServerEntity_AITeam::AddMarker(int32_t marker) {
    if (marker >= 0 && marker < kNumMarkers) {
        m_axMarkers[marker].m_bInUse = true;
        m_axMarkers[marker].m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
    }
}

// Drops whatever has outlived its period. The comparison is strict: marker 1 lasts 5 seconds, so
// if set at time 100 it survives an update at exactly 105 and goes at the first one after that.
void KX_ServerEntity_AITeam::Update() {
    constexpr float kOOTWPeriod = 5.0f;
    const float now = Tavik_Timers::s_fLocalScaledTime;
    for (int32_t marker = 0; marker < kNumMarkers; ++marker) {
        TimedMarker& timed = m_axMarkers[marker];
        if (timed.m_bInUse && now - timed.m_fTimeStamp > GetMarkerPeriod(marker)) {
            timed = TimedMarker{};
        }
    }
    for (OOTWEntry& entry : m_axOOTWEntries) {
        if (entry.m_bInUse && now - entry.m_fTimeStamp > kOOTWPeriod) {
            entry = OOTWEntry{};
            --m_uNumOOTWEntries;
        }
    }
    constexpr float kSTPeriod = 60.0f;
    // link is the pointer that leads to the current entry, either the list head or the previous
    // entry's m_pxNext, so the first entry needs no special case. After a removal it already leads
    // to the successor and must not be advanced.
    STEntry** link = &m_pxSTEntries;
    while (*link != nullptr) {
        STEntry* const entry = *link;
        if (now - entry->m_fTimeStamp > kSTPeriod) {
            *link = entry->m_pxNext;
            delete entry;
            --m_uNumSTEntries;
        } else {
            link = &entry->m_pxNext;
        }
    }
}

// Keeps one entry per threat GUID. A new GUID is stored with any alert source, at the front of the
// list.
void KX_ServerEntity_AITeam::AddTPEntry(uint32_t guid, const Tavik_Vector_3& position, uint32_t alertSource) {
    for (ThreatPosition* entry = m_pxThreatPositions; entry != nullptr; entry = entry->m_pxNext) {
        if (entry->m_uThreatGuid == guid) {
            // For a known threat, a report without an alert source must not replace the last
            // position, source and time that came from a real alert.
            if (alertSource > KX_AI_ALERT_NONE) {
                entry->m_xPosition = position;
                entry->m_eAlertSource = alertSource;
                entry->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
            }
            return;
        }
    }
    ThreatPosition* const entry = new (std::nothrow) ThreatPosition;
    if (entry == nullptr) {
        return;
    }
    entry->m_uThreatGuid = guid;
    entry->m_xPosition = position;
    entry->m_eAlertSource = alertSource;
    entry->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
    entry->m_pxNext = m_pxThreatPositions;
    m_pxThreatPositions = entry;
    ++m_uNumTPEntries;
}

const KX_ServerEntity_AITeam::ThreatPosition* KX_ServerEntity_AITeam::GetTPEntry(uint32_t guid) const {
    for (const ThreatPosition* entry = m_pxThreatPositions; entry != nullptr; entry = entry->m_pxNext) {
        if (entry->m_uThreatGuid == guid) {
            return entry;
        }
    }
    return nullptr;
}

// Index 0 is the most recently added threat, because AddTPEntry inserts at the front; refreshing
// an entry does not move it. Removing one shifts the entries behind it, so an index should not be
// kept across a sweep. A negative index or one past the end gives null.
const KX_ServerEntity_AITeam::ThreatPosition* KX_ServerEntity_AITeam::GetTPEntryByIndex(int32_t index) const {
    const ThreatPosition* entry = index >= 0 ? m_pxThreatPositions : nullptr;
    for (int32_t step = 0; entry != nullptr && step < index; ++step) {
        entry = entry->m_pxNext;
    }
    return entry;
}

// Removes each threat that no member is investigating or attacking. Unlike
// FindClosestLeastAttendedThreat, it counts the leader and members of every character type as
// pursuers. A target or threat GUID of 999 matches anything, so one pursuer without a target keeps
// the whole list alive.
void KX_ServerEntity_AITeam::SweepThreatPositions() {
    ThreatPosition** link = &m_pxThreatPositions;
    while (*link != nullptr) {
        ThreatPosition* const entry = *link;
        uint32_t pursuers = 0;
        for (uint32_t index = 0; index < m_uNumMembers; ++index) {
            const AIState& member = m_pxMembers[index];
            if ((member.m_eState & (KX_AI_STATE_INVESTIGATE | KX_AI_STATE_ATTACK)) != 0 &&
                (member.m_uTargetGuid == 999 || entry->m_uThreatGuid == 999 || member.m_uTargetGuid == entry->m_uThreatGuid)) {
                ++pursuers;
            }
        }
        if (pursuers != 0) {
            link = &entry->m_pxNext;
            continue;
        }
        *link = entry->m_pxNext;
        delete entry;
        --m_uNumTPEntries;
        // Sent only after the entry is unlinked and deleted, so a member that looks through the
        // threats in answer to the poll does not find the dropped one. There is one poll for each
        // threat removed.
        RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_THREAT_DROPPED, 999);
    }
}

// Records the sighting with the gunfire alert source, which also overwrites the position of a
// threat already known. The raiser is 999, so no member is left out of the poll for having raised
// it.
void KX_ServerEntity_AITeam::FalseSighting(uint32_t guid, const Tavik_Vector_3& position) {
    AddTPEntry(guid, position, KX_AI_ALERT_GUNFIRE);
    RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_THREAT_POSTED, 999);
}

void KX_ServerEntity_AITeam::FreeMembers() {
    delete[] m_pxMembers;
    m_pxMembers = nullptr;
    m_uNumMembers = 0;
    // With the capacity back at zero, the next AddMember allocates a new array instead of writing
    // through the null pointer.
    m_uMemberCapacity = 0;
    m_uLiveCount = 0;
    m_uEngagedCount = 0;
}

namespace {
// These overloads give both sources the same two calls, so that ReadRecord can be written once for
// a data reader and a chunk stream.
uint32_t BytesLeftOf(Tavik_DataReader& reader) { return reader.BytesLeft(); }
uint32_t BytesLeftOf(Tavik_Chunk_Stream& stream) { return stream.GetChunkBytesLeft(); }
bool SkipWords(Tavik_DataReader& reader, uint32_t words) { return reader.Skip(4 * words); }
bool SkipWords(Tavik_Chunk_Stream& stream, uint32_t words) { return stream.SkipData(4 * words); }
// Records older than the current version carry six more words, 24 bytes, between the member count
// and the team parameters. They are stepped over, not used.
constexpr uint32_t kOldSkippedWords = 6;
// A member takes a four-byte GUID and a four-byte state, so 80 bytes left allow a count of at most
// 10.
constexpr uint32_t kMemberBytes = 8;
}  // namespace

// Reads the version, a 16-bit member count with padding, the parameters, the no-injuries word from
// version 7 on, all GUIDs and then all states. A version outside the supported range counts as
// success, but nothing after the version is read and the team stays as it was. A failure before
// FreeMembers also leaves the team unchanged; a later one has already replaced the old members.
template <class Source>
bool KX_ServerEntity_AITeam::ReadRecord(Source& source) {
    uint32_t version = 0;
    if (!source.ReadU32(version)) {
        return false;
    }
    if (version < kOldestChunkVersion || version > kChunkVersion) {
        return true;
    }
    uint16_t count = 0;
    uint16_t padding = 0;
    if (!source.ReadU16(count) || !source.ReadU16(padding)) {
        return false;
    }
    if (version < kChunkVersion && !SkipWords(source, kOldSkippedWords)) {
        return false;
    }
    int32_t parameters[kNumTeamParameters] = {};
    for (int32_t& parameter : parameters) {
        if (!source.ReadS32(parameter)) {
            return false;
        }
    }
    // Starts from the current flag, so a record older than version 7, which has no such word,
    // leaves the setting alone.
    uint32_t noInjuries = (m_uTeamFlags & FLAG_NO_INJURIES) != 0 ? 1u : 0u;
    if (version >= 7 && !source.ReadU32(noInjuries)) {
        return false;
    }
    // The count comes from the file: it may not promise more members than the bytes that follow.
    if (count > BytesLeftOf(source) / kMemberBytes) {
        return false;
    }
    FreeMembers();
    if (count != 0) {
        m_pxMembers = new (std::nothrow) AIState[count];
        if (m_pxMembers == nullptr) {
            return false;
        }
        m_uMemberCapacity = count;
    }
    for (uint32_t index = 0; index < count; ++index) {
        if (!source.ReadU32(m_pxMembers[index].m_uGuid)) {
            return false;
        }
        // Raised one by one, so that if the read breaks off the count covers only members whose
        // GUID was really read.
        m_uNumMembers = index + 1;
    }
    // States follow in a run of their own, in the same order as the GUIDs. Two members are stored
    // as GUID, GUID, state, state.
    for (uint32_t index = 0; index < count; ++index) {
        if (!source.ReadU32(m_pxMembers[index].m_eState)) {
            return false;
        }
    }
    // The parameters wait in a local array until the whole record has been read, so a short record
    // cannot leave half of them changed.
    for (int32_t parameter = 0; parameter < kNumTeamParameters; ++parameter) {
        m_aiTeamParameters[parameter] = parameters[parameter];
    }
    m_uTeamFlags = noInjuries != 0 ? (m_uTeamFlags | FLAG_NO_INJURIES) : (m_uTeamFlags & ~FLAG_NO_INJURIES);
    // The states were written straight into the records, so the live and engaged counts have to be
    // rebuilt here.
    Recount();
    return true;
}

bool KX_ServerEntity_AITeam::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return ReadRecord(xData); }

// A failed read still returns the team; the failure is reported by setting the stream's error. A
// null result means that the allocation failed.
KX_ServerEntity_AITeam* KX_ServerEntity_AITeam::CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_AITeam* const team = new (std::nothrow) KX_ServerEntity_AITeam(uGuid);
    if (team != nullptr && !team->InitialiseFromChunkBuffer(xData)) {
        xData.SetError();
    }
    if (team != nullptr) {
        KX_Connection::Log(2, u"AI: team %u with %u members, member limit %d", uGuid, team->GetNumMembers(),
                           team->GetTeamParameter(PARAMETER_FIFTH));
    }
    return team;
}

bool KX_ServerEntity_AITeam::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadRecord(reader); }

// Writes the current version's layout, in the order ReadRecord expects. Targets, character types
// and engaged marks are not stored, so a team read back has the defaults for them. The first
// failed write stops all the later ones.
bool KX_ServerEntity_AITeam::FillInChunkBuffer(Tavik_DataWriter& writer) {
    bool written = writer.WriteU32(kChunkVersion) && writer.WriteU16(static_cast<uint16_t>(m_uNumMembers)) &&
                   writer.WriteU16(0);
    for (int32_t parameter = 0; written && parameter < kNumTeamParameters; ++parameter) {
        written = writer.WriteS32(m_aiTeamParameters[parameter]);
    }
    written = written && writer.WriteU32((m_uTeamFlags & FLAG_NO_INJURIES) != 0 ? 1u : 0u);
    for (uint32_t index = 0; written && index < m_uNumMembers; ++index) {
        written = writer.WriteU32(m_pxMembers[index].m_uGuid);
    }
    for (uint32_t index = 0; written && index < m_uNumMembers; ++index) {
        written = writer.WriteU32(m_pxMembers[index].m_eState);
    }
    return written;
}

// Adding a GUID that is already a member succeeds and leaves its record untouched. False means
// that the array could not grow, in which case the existing members are kept.
bool KX_ServerEntity_AITeam::AddMember(uint32_t guid) {
    if (FindMemberRecord(guid) != nullptr) {
        return true;
    }
    if (m_uNumMembers >= m_uMemberCapacity) {
        // Capacity goes 0, 4, 8, 16 and so on; a team read from a record with 3 members grows from
        // 3 to 6. The old array is freed after copying, so an AIState pointer must not be held
        // across this call.
        const uint32_t capacity = m_uMemberCapacity == 0 ? 4 : 2 * m_uMemberCapacity;
        AIState* const grown = new (std::nothrow) AIState[capacity];
        if (grown == nullptr) {
            return false;
        }
        for (uint32_t index = 0; index < m_uNumMembers; ++index) {
            grown[index] = m_pxMembers[index];
        }
        delete[] m_pxMembers;
        m_pxMembers = grown;
        m_uMemberCapacity = capacity;
    }
    m_pxMembers[m_uNumMembers] = AIState{};
    m_pxMembers[m_uNumMembers].m_uGuid = guid;
    ++m_uNumMembers;
    Recount();
    return true;
}

// Rebuilds both counters from the member records. Call it after any change to m_eState, m_bEngaged
// or the number of members, or the counters go stale. Every state except dead counts as live,
// KX_AI_STATE_NONE included.
void KX_ServerEntity_AITeam::Recount() {
    m_uLiveCount = 0;
    m_uEngagedCount = 0;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        m_uLiveCount += m_pxMembers[index].m_eState != KX_AI_STATE_DEAD ? 1u : 0u;
        m_uEngagedCount += m_pxMembers[index].m_bEngaged ? 1u : 0u;
    }
}

// An unknown GUID gives the same answer as a member whose state is KX_AI_STATE_NONE, so the result
// alone does not prove membership.
uint32_t KX_ServerEntity_AITeam::GetMemberState(uint32_t guid) const {
    const AIState* const member = FindMember(guid);
    return member != nullptr ? member->m_eState : KX_AI_STATE_NONE;
}

uint32_t KX_ServerEntity_AITeam::GetMemberThreatGuid(uint32_t guid) const {
    const AIState* const member = FindMember(guid);
    return member != nullptr ? member->m_uTargetGuid : 999;
}

// Neither counter depends on the target, so no recount is needed. This does not sweep the threats
// either.
void KX_ServerEntity_AITeam::UpdateTargetGuid(uint32_t guid, uint32_t target) {
    if (AIState* const member = FindMemberRecord(guid)) {
        member->m_uTargetGuid = target;
    }
}

// The GUID and the flag are set together, just as MemberIsDead clears both. The GUID is not
// checked against the member list, so the leader need not be in it.
void KX_ServerEntity_AITeam::SetAsLeader(uint32_t guid) {
    m_uLeaderGuid = guid;
    m_uTeamFlags |= FLAG_HAS_LEADER;
}

// Handled at once, before this returns. The poll lives on the stack and is valid only during the
// call. A GUID with no NPC, or an NPC without an AI system, is skipped.
void KX_ServerEntity_AITeam::PollMember(uint32_t guid, uint32_t event) {
    KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
    if (npc == nullptr || npc->GetAISystem() == nullptr) {
        return;
    }
    KX_AI_TM_BehaviourPollRequest poll;
    poll.m_eEvent = event;
    npc->GetAISystem()->HandleMessage(&poll);
}

// The leader is polled first, even if it raised the event. The loop then leaves it out so that it
// is not asked twice, and also passes over the raiser and members that are dead, in no state or
// without a GUID.
void KX_ServerEntity_AITeam::RequestTeamMemberBehaviourPoll(uint32_t event, uint32_t raiserGuid) {
    if (HasLeader()) {
        PollMember(m_uLeaderGuid, event);
    }
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if (member.m_eState == KX_AI_STATE_DEAD || member.m_eState == KX_AI_STATE_NONE || member.m_uGuid == 999 ||
            member.m_uGuid == raiserGuid || (HasLeader() && member.m_uGuid == m_uLeaderGuid)) {
            continue;
        }
        PollMember(member.m_uGuid, event);
    }
}

// These IDs go to the members unchanged and the team itself does nothing with them. The gap after
// 0x800F matters: 0x8010 and 0x8011, the posted threat and the member limit, are for the team.
bool KX_ServerEntity_AITeam::IsForwardedMessage(uint16_t id) {
    return id == 3 || id == 4 || id == 0x8006 || (id >= 0x800A && id <= 0x800F) || id == 0x8012 || id == 0x8013 ||
           id == 0x8019;
}

// True means the message was taken, even when its payload was too short to have an effect. IDs
// that are neither forwarded nor handled in the switch are left to the base class to answer.
bool KX_ServerEntity_AITeam::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (IsForwardedMessage(message->m_usID)) {
        // Dead members too: script settings reach them all.
        for (uint32_t index = 0; index < m_uNumMembers; ++index) {
            Tavik_Network::Forward(message, m_pxMembers[index].m_uGuid, 999, false);
        }
        return true;
    }
    switch (message->m_usID) {
        case kMessageMemberLimit: {
            // Words 1 and 2; a shorter message does nothing.
            KX_Msg_AI_TeamMemberLimit limit;
            if (!Tavik_MessageData::Read(*message, limit)) {
                return true;
            }
            m_aiTeamParameters[PARAMETER_FIFTH] = limit.m_iLimit;
            // Only bit 0 of the word counts, and the parameter becomes 2 or 1, never 0: a word of
            // 3 gives 2, a word of 4 gives 1.
            m_aiTeamParameters[PARAMETER_GRENADES] = (limit.m_uGrenades & 1u) != 0 ? 2 : 1;
            return true;
        }
        case kMessagePostThreat: {
            // A position in words 1 to 3; a shorter message does nothing.
            KX_Msg_AI_TeamPostThreat threat;
            if (!Tavik_MessageData::Read(*message, threat)) {
                return true;
            }
            // The payload has a place but no GUID, so the threat is booked under player 0. Without
            // that player nothing is posted and nobody is polled.
            if (const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0)) {
                AddTPEntry(player->GetGuid(), threat.m_xPosition, KX_AI_ALERT_GUNFIRE);
                RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_THREAT_POSTED, 999);
            }
            return true;
        }
        case kMessagePostPlayer:
            if (const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0)) {
                const KX_ServerActor_Player* const server = KX_ServerActor_Player::s_xList.FindObject(player->GetGuid());
                // The server half's position is preferred; the client's stands in only when no
                // server half is found.
                AddTPEntry(player->GetGuid(), server != nullptr ? server->GetPosition() : player->GetCurrentPosition(),
                           KX_AI_ALERT_GUNFIRE);
                RequestTeamMemberBehaviourPoll(KX_AI_TEAM_EVENT_PLAYER_POSTED, 999);
            }
            return true;
        default: return Tavik_Entity_Server::HandleMessage(message);
    }
}

// The pointer leads into the member array and is good only until AddMember or ReadRecord replaces
// that array. An unknown GUID gives null, which callers must test.
KX_ServerEntity_AITeam::AIState* KX_ServerEntity_AITeam::FindMemberRecord(uint32_t guid) {
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        if (m_pxMembers[index].m_uGuid == guid) {
            return &m_pxMembers[index];
        }
    }
    return nullptr;
}

const KX_ServerEntity_AITeam::AIState* KX_ServerEntity_AITeam::FindMember(uint32_t guid) const {
    // The cast lets one search serve both forms. FindMemberRecord changes nothing itself, and the
    // result is const again.
    return const_cast<KX_ServerEntity_AITeam*>(this)->FindMemberRecord(guid);
}

void KX_ServerEntity_AITeam::SetCharType(uint32_t guid, int32_t charType) {
    if (AIState* const member = FindMemberRecord(guid)) {
        member->m_iCharType = charType;
    }
}

namespace {
bool IsCalmState(uint32_t state) {
    return state == KX_AI_STATE_NONE || state == KX_AI_STATE_GUARD || state == KX_AI_STATE_SCRIPTED ||
           state == KX_AI_STATE_DEAD;
}
}  // namespace

// Stores the new state and target, then settles the engaged mark, the counters and the threat
// list, in that order. States that are neither calm, attacking nor defending leave the engaged
// mark as it was, so a member that goes from attacking to suspicious still counts as engaged. An
// unknown GUID changes nothing.
void KX_ServerEntity_AITeam::UpdateMemberState(uint32_t guid, uint32_t state, uint32_t targetGuid) {
    AIState* const member = FindMemberRecord(guid);
    if (member == nullptr) {
        return;
    }
    // Must be taken before the state is overwritten, since the sweep below depends on what the
    // member was doing until now.
    const bool wasPursuing = member->m_eState == KX_AI_STATE_INVESTIGATE || member->m_eState == KX_AI_STATE_ATTACK;
    member->m_eState = state;
    member->m_uTargetGuid = targetGuid;
    if (IsCalmState(state)) {
        member->m_bEngaged = false;
        // The member itself has just become calm, so only a different member that is still alert
        // can clear the never-alerted mark here.
        for (uint32_t index = 0; index < m_uNumMembers; ++index) {
            if (!IsCalmState(m_pxMembers[index].m_eState)) {
                SetNeverAlerted(false);
            }
        }
    } else if (state == KX_AI_STATE_ATTACK || state == KX_AI_STATE_DEFENDING) {
        member->m_bEngaged = true;
        SetNeverAlerted(false);
    }
    Recount();
    // The new state is already stored, so the sweep no longer counts this member as a pursuer.
    // Only these three changes trigger it: a member that goes from attacking to dead leaves the
    // threats in place for the others.
    if (wasPursuing &&
        (state == KX_AI_STATE_GUARD || state == KX_AI_STATE_SUSPICIOUS || state == KX_AI_STATE_DEFENDING)) {
        SweepThreatPositions();
    }
}

void KX_ServerEntity_AITeam::SetMemberEngaged(uint32_t guid, bool engaged) {
    if (AIState* const member = FindMemberRecord(guid)) {
        member->m_bEngaged = engaged;
        // The engaged count is cached, so a changed mark must be followed by a recount before
        // GetNumEngagedMembers is right.
        Recount();
    }
}

bool KX_ServerEntity_AITeam::MemberIsEngagedWith(uint32_t guid, uint32_t targetGuid) const {
    // A member counts as engaged with whatever it has taken as its target, whether or not it has fired yet.
    const AIState* const member = FindMember(guid);
    return member != nullptr && member->m_uTargetGuid == targetGuid;
}

uint32_t KX_ServerEntity_AITeam::GetNumEngagedMembers() const { return m_uEngagedCount; }

// States are tested as bits, so a mask can combine several. A target of 999 switches the target
// test off, and members without a target pass it in any case: asking for target 57 counts members
// on 57 or 999 but not one on 60. Unless allTypes is set, only infantrymen, sergeants and type 18
// count.
uint32_t KX_ServerEntity_AITeam::CountMembersInState(uint32_t stateMask, uint32_t targetGuid, bool includeLeader,
                                                     bool allTypes) const {
    uint32_t count = 0;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if ((member.m_eState & stateMask) == 0) {
            continue;
        }
        if (targetGuid != 999 && member.m_uTargetGuid != 999 && member.m_uTargetGuid != targetGuid) {
            continue;
        }
        if (!includeLeader && HasLeader() && member.m_uGuid == m_uLeaderGuid) {
            continue;
        }
        if (!allTypes && !KX_Entity_System::IsInfantryman(member.m_iCharType) &&
            !KX_Entity_System::IsSergeant(member.m_iCharType) && member.m_iCharType != 18) {
            continue;
        }
        ++count;
    }
    return count;
}

// Leaves out the leader, through IsAttendingKind, as well as members that are dead or in no state.
uint32_t KX_ServerEntity_AITeam::GetAvailableMemberCount() const {
    uint32_t count = 0;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if (member.m_eState != KX_AI_STATE_NONE && member.m_eState != KX_AI_STATE_DEAD && IsAttendingKind(member)) {
            ++count;
        }
    }
    return count;
}

// Counts only kEliteCharType members and, unlike GetAvailableMemberCount, includes the leader if
// it is of that type.
uint32_t KX_ServerEntity_AITeam::GetAvailableDovureCount() const {
    uint32_t count = 0;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if (member.m_iCharType == kEliteCharType && member.m_eState != KX_AI_STATE_NONE &&
            member.m_eState != KX_AI_STATE_DEAD) {
            ++count;
        }
    }
    return count;
}

// Compares squares to avoid a root, and strictly: for a range of 10 the limit is 100, and a member
// exactly 10 away is not within range. Members with no NPC to be found are passed over.
bool KX_ServerEntity_AITeam::IsMemberWithinRangeOf(const Tavik_Vector_3& position, float range) const {
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if (member.m_eState == KX_AI_STATE_DEAD) {
            continue;
        }
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(member.m_uGuid);
        if (npc != nullptr && npc->GetPosition().SqdDistanceTo(position) < range * range) {
            return true;
        }
    }
    return false;
}

// Goes by what the NPC's own AI reports, not by the state recorded in the team. The caller's own
// GUID is left out, and 999 means that nobody qualified.
uint32_t KX_ServerEntity_AITeam::GetClosestDangerousMember(const Tavik_Vector_3& position, uint32_t ownGuid) const {
    uint32_t closest = 999;
    float closestDistanceSq = 0.0f;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const uint32_t guid = m_pxMembers[index].m_uGuid;
        if (guid == ownGuid) {
            continue;
        }
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
        if (npc == nullptr || npc->GetAISystem() == nullptr || !npc->GetAISystem()->IsDangerous()) {
            continue;
        }
        const Tavik_Vector_3 offset = npc->GetPosition() - position;
        const float distanceSq = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        // A closest of 999 also marks that nothing has been found yet, so the first candidate is
        // taken whatever its distance.
        if (closest == 999 || distanceSq < closestDistanceSq) {
            closest = guid;
            closestDistanceSq = distanceSq;
        }
    }
    return closest;
}

void KX_ServerEntity_AITeam::MemberIsDead(uint32_t guid, bool /*alert*/, bool /*friendly*/, uint32_t killerGuid,
                                          const Tavik_Vector_3& /*killerPosition*/) {
    const AIState* const member = FindMember(guid);
    // Has to be worked out before UpdateMemberState, which resets the dead member's target to 999.
    const bool killedByTarget = member != nullptr && member->m_uTargetGuid == killerGuid;
    UpdateMemberState(guid, KX_AI_STATE_DEAD, 999);
    const bool wasLeader = HasLeader() && guid == m_uLeaderGuid;
    if (wasLeader) {
        m_uLeaderGuid = 999;
        m_uTeamFlags &= ~FLAG_HAS_LEADER;
        // The first living sergeant in member order takes over. The dead member's state is already
        // stored, so a fallen sergeant cannot be picked again. If there is none, the team goes on
        // without a leader.
        for (uint32_t index = 0; index < m_uNumMembers; ++index) {
            const AIState& other = m_pxMembers[index];
            if (KX_Entity_System::IsSergeant(other.m_iCharType) && other.m_eState != KX_AI_STATE_DEAD &&
                other.m_eState != KX_AI_STATE_NONE) {
                SetAsLeader(other.m_uGuid);
                break;
            }
        }
    }
    // The others are polled only when the killer was the victim's own recorded target. A successor
    // is already in place by now, so it is the first to hear that the leader was killed.
    if (killedByTarget) {
        RequestTeamMemberBehaviourPoll(wasLeader ? KX_AI_TEAM_EVENT_LEADER_KILLED : KX_AI_TEAM_EVENT_MEMBER_KILLED, 999);
    }
}

void KX_ServerEntity_AITeam::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    // The team's own records of a threat follow it to its new GUID too, or the members would keep hunting
    // the old one's last known position.
    const auto swapped = [a, b](uint32_t guid) { return guid == a ? b : guid == b ? a : guid; };
    // The swap works both ways and touches each entry once. With a as 12 and b as 40, an entry for
    // 12 becomes 40, one for 40 becomes 12, and one for 7 stays.
    for (ThreatPosition* entry = m_pxThreatPositions; entry != nullptr; entry = entry->m_pxNext) {
        entry->m_uThreatGuid = swapped(entry->m_uThreatGuid);
    }
    for (STEntry* entry = m_pxSTEntries; entry != nullptr; entry = entry->m_pxNext) {
        entry->m_uGuid = swapped(entry->m_uGuid);
    }
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(m_pxMembers[index].m_uGuid);
        if (npc != nullptr && npc->GetAISystem() != nullptr) {
            npc->GetAISystem()->SwitchAllThisGuidKnowledge(a, b);
        }
    }
}

// Filters by the state recorded in the team, then needs the NPC itself for its position. Gives 999
// when no other living member can be found.
uint32_t KX_ServerEntity_AITeam::GetClosestAliveMemberGuid(const Tavik_Vector_3& position, uint32_t ownGuid) const {
    uint32_t closest = 999;
    float closestDistanceSq = 0.0f;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const uint32_t guid = m_pxMembers[index].m_uGuid;
        const uint32_t state = m_pxMembers[index].m_eState;
        if (guid == ownGuid || state == KX_AI_STATE_DEAD || state == KX_AI_STATE_NONE) {
            continue;
        }
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(guid);
        if (npc == nullptr) {
            continue;
        }
        const float distanceSq = npc->GetPosition().SqdDistanceTo(position);
        if (closest == 999 || distanceSq < closestDistanceSq) {
            closest = guid;
            closestDistanceSq = distanceSq;
        }
    }
    return closest;
}

bool KX_ServerEntity_AITeam::GetIsRTCEntry(uint32_t guid) const {
    for (uint32_t index = 0; index < m_uNumRTCEntries; ++index) {
        if (m_auRTCEntries[index] == guid) {
            return true;
        }
    }
    return false;
}

// Does not look for duplicates, so adding a GUID twice uses up two places; GetIsRTCEntry tells
// whether it is already there. False means that the array is full.
bool KX_ServerEntity_AITeam::AddRTCEntry(uint32_t guid) {
    if (m_uNumRTCEntries >= kMaxRTCEntries) {
        return false;
    }
    m_auRTCEntries[m_uNumRTCEntries++] = guid;
    return true;
}

// A slot holding 999 is free. A GUID that already has a slot is given another one if it asks
// again, so every granted request needs its own FinishedWithShootSlot. False means that all slots
// are taken.
bool KX_ServerEntity_AITeam::RequestShootSlot(uint32_t guid) {
    for (uint32_t& slot : m_auShootSlots) {
        if (slot == 999) {
            slot = guid;
            return true;
        }
    }
    return false;
}

void KX_ServerEntity_AITeam::FinishedWithShootSlot(uint32_t guid) {
    for (uint32_t& slot : m_auShootSlots) {
        if (slot == guid) {
            slot = 999;
            // Frees one slot only, to match the single slot that each request takes.
            return;
        }
    }
}

uint32_t KX_ServerEntity_AITeam::GetNumShootSlotsTaken() const {
    uint32_t taken = 0;
    for (const uint32_t slot : m_auShootSlots) {
        taken += slot != 999 ? 1u : 0u;
    }
    return taken;
}

// The search runs through the whole array before a free place is used, because the GUID may sit
// behind a gap left by an expired entry. A known GUID gets a fresh five seconds, counted from now,
// and a new one is dropped when no place is free.
void KX_ServerEntity_AITeam::AddOOTWEntry(uint32_t guid) {
    OOTWEntry* free = nullptr;
    for (OOTWEntry& entry : m_axOOTWEntries) {
        if (entry.m_bInUse && entry.m_uGuid == guid) {
            entry.m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
            return;
        }
        if (!entry.m_bInUse && free == nullptr) {
            free = &entry;
        }
    }
    if (free == nullptr) {
        return;
    }
    free->m_bInUse = true;
    free->m_uGuid = guid;
    free->m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
    ++m_uNumOOTWEntries;
}

void KX_ServerEntity_AITeam::RemoveOOTWEntry(uint32_t guid) {
    for (OOTWEntry& entry : m_axOOTWEntries) {
        if (entry.m_bInUse && entry.m_uGuid == guid) {
            entry = OOTWEntry{};
            --m_uNumOOTWEntries;
            return;
        }
    }
}

// The pointer leads to a place in the team's own array. Update or RemoveOOTWEntry may clear that
// place and AddOOTWEntry may then reuse it, so look the entry up again instead of keeping the
// pointer.
const KX_ServerEntity_AITeam::OOTWEntry* KX_ServerEntity_AITeam::GetOOTWEntry(uint32_t guid) const {
    for (const OOTWEntry& entry : m_axOOTWEntries) {
        if (entry.m_bInUse && entry.m_uGuid == guid) {
            return &entry;
        }
    }
    return nullptr;
}
