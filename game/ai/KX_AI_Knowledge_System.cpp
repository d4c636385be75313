/*
 * Keeps what one NPC knows in three lists, seen, heard and felt, and picks from them the record
 * that matters most. Update runs a sense pass, in which hearing waits until vision has finished;
 * damage messages go to the tactile sense as they arrive. The queries walk the lists and score
 * records by distance, lowest first. Two small caches keep answers as plain pointers to records,
 * so code that frees, adds or renames records must clear them. Records come from one pool shared
 * by all NPCs.
 */
#include "game/ai/KX_AI_Knowledge_System.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ResizingMempool.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_System.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {
constexpr float kNoScore = 1.0e30f;
// Metres added to a heard or felt record's distance in GetBestKnowledge.
constexpr float kHeardOrFeltPenalty = 10.0f;
// Metres taken off a seen record's distance in GetClosestActorThreat.
constexpr float kSightBonus = 0.5f;
constexpr uint16_t kClassPlayer = 0x8000;
constexpr uint16_t kClassNPC = 0x8001;

bool DefaultUpdate(KX_AI_Knowledge_System& knowledge, bool restart) { return knowledge.SensePass(restart); }

const KX_AI_Knowledge* DefaultClassQuery(KX_AI_Knowledge_System& knowledge, uint16_t classification,
                                         KX_AI_Knowledge_Origin origin, float maxAge) {
    return knowledge.FindClosestKnowledgeClass(classification, origin, maxAge);
}
}  // namespace

// A replacement hook must call SensePass or FindClosestKnowledgeClass, as the defaults do. Calling
// Update or GetClosestKnowledgeClass from it would lead straight back into the hook without end.
KX_AI_Knowledge_System::Hooks KX_AI_Knowledge_System::s_xHooks = {&DefaultUpdate, &DefaultClassQuery};

// Built at the first call, so it is ready whichever static object asks for it first.
Tavik_ResizingMempool& KX_AI_Knowledge_System::GetPool() {
    static Tavik_ResizingMempool pool(kRecordsPerPoolBlock, sizeof(KX_AI_Knowledge));
    return pool;
}

// The senses need the way back to this object from the start, as hearing uses it unchecked; the
// parent may stay null until SetParent.
KX_AI_Knowledge_System::KX_AI_Knowledge_System() {
    m_xVision.SetOwners(nullptr, this);
    m_xTactile.SetOwners(nullptr, this);
    m_xHearing.SetOwners(nullptr, this);
}

KX_AI_Knowledge_System::~KX_AI_Knowledge_System() { DestroyAllKnowledge(); }

// Each sense is given the parent as well, so a change of parent must come through here to reach
// them all.
void KX_AI_Knowledge_System::SetParent(KX_AI_System* parent) {
    m_pxParent = parent;
    m_xVision.SetOwners(parent, this);
    m_xTactile.SetOwners(parent, this);
    m_xHearing.SetOwners(parent, this);
}

// Replaces the whole flag word, so flags set earlier are lost. Character types not listed get
// FLAG_NO_DRONES alone.
void KX_AI_Knowledge_System::InitialiseFromCharType(int32_t charType) {
    switch (charType) {
        case 19:
        case 20:
            m_uKnowledgeFlags = 0x25C;
            break;
        case 5:
            m_uKnowledgeFlags = 0x235;
            break;
        case 24:
            m_uKnowledgeFlags = 0x45C;
            break;
        default:
            m_uKnowledgeFlags = FLAG_NO_DRONES;
            break;
    }
}

// Null when the pool gives no memory, which callers must check. The new record is in no list: it
// must be added to one, since DestroyRecord unlinks before it frees.
KX_AI_Knowledge* KX_AI_Knowledge_System::NewRecord() {
    void* const memory = GetPool().Allocate();
    return memory != nullptr ? new (memory) KX_AI_Knowledge() : nullptr;
}

void KX_AI_Knowledge_System::DestroyRecord(KX_AI_KnowledgeList& list, KX_AI_Knowledge* record) {
    // Must come first: unlinking reads the record's links and GUID.
    list.Remove(record);
    record->~KX_AI_Knowledge();
    GetPool().Release(record);
    // A cached answer may be this record: a repeated query must never hand back a freed one.
    ClearCaches();
}

void KX_AI_Knowledge_System::DestroyList(KX_AI_KnowledgeList& list) {
    while (KX_AI_Knowledge* const record = list.First()) {
        DestroyRecord(list, record);
    }
}

void KX_AI_Knowledge_System::DestroyAllKnowledge() {
    DestroyList(m_xSeen);
    DestroyList(m_xHeard);
    DestroyList(m_xFelt);
    // Needed for lists that were already empty, when no DestroyRecord has cleared the caches.
    ClearCaches();
}

bool KX_AI_Knowledge_System::Update(bool restart) {
    return s_xHooks.pfnUpdate != nullptr ? s_xHooks.pfnUpdate(*this, restart) : SensePass(restart);
}

// False means the pass is unfinished and should be carried on by a later call. The blind-fire
// timer and the culling run on every call, finished or not.
bool KX_AI_Knowledge_System::SensePass(bool restart) {
    if (m_fBlindFireTimer > 0.0f) {
        m_fBlindFireTimer -= m_pxParent != nullptr ? m_pxParent->GetAITimeSlice(KX_AI_TIMESCALE_SENSES)
                                                   : Tavik_Timers::s_fGameTime;
    }
    Tavik_Vector_3 position;
    Tavik_Vector_3 facing(0.0f, 0.0f, 1.0f);
    if (m_pxParent != nullptr) {
        position = m_pxParent->GetMovementSystem().GetPosition();
        const Tavik_Matrix_3x3 orientation = m_pxParent->GetMovementSystem().GetOrientation();
        facing = orientation.GetColumn(2);
        const float length = facing.Length();
        // A zero-length axis is left as it is rather than divided by zero.
        if (length != 0.0f) {
            facing = facing * (1.0f / length);
        }
    }
    // A blind AI skips vision and counts it as done, so hearing still gets its turn.
    const bool visionDone = KX_AI_System::ravid_bBlindAI || m_xVision.NormalModeUpdate(restart, position, facing);
    bool hearingDone = true;
    if (visionDone && !KX_AI_System::ravid_bDeafAI && (m_uKnowledgeFlags & FLAG_DEAF) == 0) {
        hearingDone = m_xHearing.NormalModeUpdate(position);
    }
    m_xVision.CullOldInformation();
    m_xTactile.CullOldInformation();
    // Until a pass completes, repeated queries may go on getting their cached answers, unless a
    // destroyed record clears them sooner.
    if (visionDone && hearingDone) {
        ClearCaches();
        return true;
    }
    return false;
}

// Lowest score wins over all three lists. A seen record at 18 m scores 18 and beats a heard one at
// 9 m, which scores 19. Null when nothing reaches the threat threshold.
const KX_AI_Knowledge* KX_AI_Knowledge_System::GetBestKnowledge() const {
    const KX_AI_Knowledge* best = nullptr;
    float bestScore = kNoScore;
    const KX_AI_KnowledgeList* const lists[3] = {&m_xSeen, &m_xHeard, &m_xFelt};
    for (int index = 0; index < 3; ++index) {
        // Starts afresh for each list: within a list a nearer record takes over only if it is no
        // older than the one last picked there, while between lists the score alone decides.
        float lastTime = 0.0f;
        for (const KX_AI_Knowledge* record = lists[index]->First(); record != nullptr;
             record = lists[index]->Next(record)) {
            // Seen records of exactly the extreme threat are passed over; heard and felt ones are
            // not.
            if (record->m_fThreat < kThreatThreshold || (index == 0 && record->m_fThreat == s_fExtremeThreat)) {
                continue;
            }
            const float score = record->m_fDistance + (index == 0 ? 0.0f : kHeardOrFeltPenalty);
            if (score < bestScore && record->m_fTimeStamp >= lastTime) {
                best = record;
                bestScore = score;
                lastTime = record->m_fTimeStamp;
            }
        }
    }
    return best;
}

namespace {
// The lists an origin filter names, in search order.
int ListsFor(KX_AI_Knowledge_Origin origin, const KX_AI_KnowledgeList* const all[3],
             const KX_AI_KnowledgeList* out[3]) {
    // The origin serves as the index, so the callers' arrays must keep the enum's order: seen,
    // heard, felt.
    if (origin >= KX_AI_KNOWLEDGE_SEEN && origin <= KX_AI_KNOWLEDGE_FELT) {
        out[0] = all[origin];
        return 1;
    }
    if (origin == KX_AI_KNOWLEDGE_ANY) {
        out[0] = all[0];
        out[1] = all[1];
        out[2] = all[2];
        return 3;
    }
    // An unknown origin names no list, and the query then returns null.
    return 0;
}
}  // namespace

// The nearest player or NPC that is threat enough and no older than maxAge; an age equal to maxAge
// still counts. The pointer is good only until its record is destroyed, so don't keep it across
// updates.
const KX_AI_Knowledge* KX_AI_Knowledge_System::GetClosestActorThreat(KX_AI_Knowledge_Origin origin, float maxAge) {
    for (uint32_t index = 0; index < m_ucActorThreatCacheCount; ++index) {
        const ActorThreatCacheEntry& entry = m_axActorThreatCache[index];
        // The age limit must match exactly, so callers that vary it slightly each time gain
        // nothing from the cache. A null answer is cached too.
        if (entry.m_eOrigin == origin && entry.m_fMaxAge == maxAge) {
            return entry.m_pxResult;
        }
    }
    const KX_AI_KnowledgeList* const all[3] = {&m_xSeen, &m_xHeard, &m_xFelt};
    const KX_AI_KnowledgeList* lists[3] = {};
    const int count = ListsFor(origin, all, lists);
    const float now = Tavik_Timers::s_fLocalScaledTime;
    const KX_AI_Knowledge* best = nullptr;
    float bestScore = kNoScore;
    for (int index = 0; index < count; ++index) {
        for (const KX_AI_Knowledge* record = lists[index]->First(); record != nullptr;
             record = lists[index]->Next(record)) {
            if (record->m_fThreat < kThreatThreshold || now - record->m_fTimeStamp > maxAge ||
                (record->m_usClassification != kClassPlayer && record->m_usClassification != kClassNPC)) {
                continue;
            }
            // Sight wins near ties: seen at 10.3 m scores 9.8 and beats heard at 10 m.
            const float score = record->m_fDistance - (record->m_eOrigin == KX_AI_KNOWLEDGE_SEEN ? kSightBonus : 0.0f);
            if (score < bestScore) {
                best = record;
                bestScore = score;
            }
        }
    }
    // A full cache replaces nothing; further queries walk the lists each time until the next
    // clear.
    if (m_ucActorThreatCacheCount < kCacheSize) {
        m_axActorThreatCache[m_ucActorThreatCacheCount++] = {origin, maxAge, best};
    }
    return best;
}

const KX_AI_Knowledge* KX_AI_Knowledge_System::GetClosestKnowledgeClass(uint16_t classification,
                                                                       KX_AI_Knowledge_Origin origin, float maxAge) {
    return s_xHooks.pfnGetClosestKnowledgeClass != nullptr
               ? s_xHooks.pfnGetClosestKnowledgeClass(*this, classification, origin, maxAge)
               : FindClosestKnowledgeClass(classification, origin, maxAge);
}

// Goes by distance alone: unlike the actor query it asks for no threat level and gives sight no
// bonus.
const KX_AI_Knowledge* KX_AI_Knowledge_System::FindClosestKnowledgeClass(uint16_t classification,
                                                                        KX_AI_Knowledge_Origin origin, float maxAge) {
    for (uint32_t index = 0; index < m_ucClassCacheCount; ++index) {
        const ClassCacheEntry& entry = m_axClassCache[index];
        if (entry.m_usClassification == classification && entry.m_eOrigin == origin && entry.m_fMaxAge == maxAge) {
            return entry.m_pxResult;
        }
    }
    const KX_AI_KnowledgeList* const all[3] = {&m_xSeen, &m_xHeard, &m_xFelt};
    const KX_AI_KnowledgeList* lists[3] = {};
    const int count = ListsFor(origin, all, lists);
    const float now = Tavik_Timers::s_fLocalScaledTime;
    const KX_AI_Knowledge* best = nullptr;
    float bestDistance = kNoScore;
    for (int index = 0; index < count; ++index) {
        for (const KX_AI_Knowledge* record = lists[index]->First(); record != nullptr;
             record = lists[index]->Next(record)) {
            if (now - record->m_fTimeStamp > maxAge || record->m_usClassification != classification) {
                continue;
            }
            if (record->m_fDistance < bestDistance) {
                best = record;
                bestDistance = record->m_fDistance;
            }
        }
    }
    if (m_ucClassCacheCount < kCacheSize) {
        m_axClassCache[m_ucClassCacheCount++] = {classification, origin, maxAge, best};
    }
    return best;
}

// Asking also restarts the timer while the player is blind firing. The answer then stays true
// until SensePass has run the timer down, even if the player is no longer found.
bool KX_AI_Knowledge_System::BeingBlindfiredAt(uint32_t playerGuid) {
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::s_xList.FindObject(playerGuid);
    if (player != nullptr && player->IsBlindFiring()) {
        m_fBlindFireTimer = kBlindFireTime;
    }
    return m_fBlindFireTimer > 0.0f;
}

void KX_AI_Knowledge_System::NewDamageImpact(const KX_Msg_Damage* message) {
    if (KX_AI_System::ravid_bNumbAI || (m_uKnowledgeFlags & FLAG_NUMB) != 0) {
        return;
    }
    m_xTactile.NewDamageImpact(message);
    // The hit may have changed the felt list, so earlier answers can be out of date.
    ClearCaches();
}

// Exchanges two GUIDs in everything the NPC remembers: with 5 and 8, records of 5 become 8 and
// records of 8 become 5.
void KX_AI_Knowledge_System::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    KX_AI_KnowledgeList* const lists[3] = {&m_xSeen, &m_xHeard, &m_xFelt};
    for (KX_AI_KnowledgeList* list : lists) {
        for (KX_AI_Knowledge* record = list->First(); record != nullptr;) {
            // Must be fetched before the GUID changes, because Next finds the following bucket
            // from it. In a list of four buckets, a record renamed from 5 to 8 would move from
            // bucket 1 to 0 and send the walk back over bucket 1.
            KX_AI_Knowledge* const next = list->Next(record);
            if (record->m_uGuid == a) {
                record->m_uGuid = b;
            } else if (record->m_uGuid == b) {
                record->m_uGuid = a;
            }
            record = next;
        }
        // Renamed records may sit in the wrong bucket, where Find would miss them and Remove could
        // damage another bucket's head.
        list->Refile();
    }
    ClearCaches();
}

// Vision, hearing, tactile: loading reads them in this same order, so the two must change
// together.
bool KX_AI_Knowledge_System::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    return m_xVision.FillInChunkBuffer(writer) && m_xHearing.FillInChunkBuffer(writer) &&
           m_xTactile.FillInChunkBuffer(writer);
}

// Stops at the first sense that fails; those read before it keep their loaded values.
bool KX_AI_Knowledge_System::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    return m_xVision.InitialiseFromChunkBuffer(reader) && m_xHearing.InitialiseFromChunkBuffer(reader) &&
           m_xTactile.InitialiseFromChunkBuffer(reader);
}
