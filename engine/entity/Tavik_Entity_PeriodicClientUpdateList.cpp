/*
 * Keeps server entities in a hashed list and walks it in shares, asking those that are due to
 * build their client update message. DoSomeClientUpdates visits one share and FinishClientUpdates
 * what is left, both through VisitEntries, which keeps its place in m_uCurrentBucket and
 * m_pxCursor between calls. A cycle has to end with FinishClientUpdates, which rewinds that place
 * and clears the budget. The list owns its entries but not the entities, so an entity must be
 * taken off before it is deleted.
 */
#include "engine/entity/Tavik_Entity_PeriodicClientUpdateList.h"

#include <new>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Round.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/net/Tavik_Network.h"

Tavik_Entity_PeriodicClientUpdateList::~Tavik_Entity_PeriodicClientUpdateList() { Reset(); }

Tavik_Entity_PeriodicClientUpdateList::Entry* Tavik_Entity_PeriodicClientUpdateList::NewEntry(
    Tavik_Entity_Server* entity) {
    Entry* const entry = new (std::nothrow) Entry{entity, 0, UPDATE_MODE_ALWAYS, nullptr};
    if (entry == nullptr) {
        return nullptr;
    }
    // The mask keeps the low five bits: GUIDs 5 and 37 both go to bucket 5. The GUID must not
    // change while the entity is listed, or FindLink could search the wrong bucket.
    Entry*& head = m_apxBuckets[entity->GetGuid() & (kBucketCount - 1)];
    // Going in at the front leaves the links of the other entries, and so the cursor, untouched.
    entry->m_pxNext = head;
    head = entry;
    ++m_iEntryCount;
    return entry;
}

void Tavik_Entity_PeriodicClientUpdateList::AddToList(Tavik_Entity_Server* entity) {
    if (entity != nullptr) {
        NewEntry(entity);
    }
}

// Entries are matched by the entity itself, never by its GUID: should two live entities ever share a
// GUID, a match by GUID would take the other one's entry off the list and leave this one's behind,
// pointing at freed memory once this entity is deleted.
Tavik_Entity_PeriodicClientUpdateList::Entry** Tavik_Entity_PeriodicClientUpdateList::FindLink(
    const Tavik_Entity_Server* entity) {
    // Walking the links rather than the entries lets RemoveFromList unhook the first entry of a
    // bucket like any other.
    Entry** link = &m_apxBuckets[entity->GetGuid() & (kBucketCount - 1)];
    while (*link != nullptr && (*link)->m_pxEntity != entity) {
        link = &(*link)->m_pxNext;
    }
    return link;
}

bool Tavik_Entity_PeriodicClientUpdateList::RemoveFromList(Tavik_Entity_Server* entity) {
    if (entity == nullptr) {
        return false;
    }
    Entry** const link = FindLink(entity);
    Entry* const entry = *link;
    if (entry == nullptr) {
        return false;
    }
    // The cycle continues after the entry that goes, so it neither skips nor repeats one.
    if (entry == m_pxCursor) {
        m_pxCursor = entry->m_pxNext;
    }
    *link = entry->m_pxNext;
    delete entry;
    --m_iEntryCount;
    return true;
}

Tavik_Entity_PeriodicClientUpdateList::Entry* Tavik_Entity_PeriodicClientUpdateList::FindEntry(uint32_t guid) const {
    // Should two entities share the GUID, the one added last is found, since new entries go to the
    // front.
    for (Entry* entry = m_apxBuckets[guid & (kBucketCount - 1)]; entry != nullptr; entry = entry->m_pxNext) {
        if (entry->m_pxEntity->GetGuid() == guid) {
            return entry;
        }
    }
    return nullptr;
}

Tavik_Entity_PeriodicClientUpdateList::Entry* Tavik_Entity_PeriodicClientUpdateList::FindEntry(
    const Tavik_Entity_Server* entity) {
    return entity != nullptr ? *FindLink(entity) : nullptr;
}

Tavik_Entity_PeriodicClientUpdateList::Entry* Tavik_Entity_PeriodicClientUpdateList::FindOrAdd(
    Tavik_Entity_Server* entity) {
    Entry* const entry = FindEntry(entity);
    return entry != nullptr ? entry : NewEntry(entity);
}

void Tavik_Entity_PeriodicClientUpdateList::BecomePending(Entry* entry) {
    // The count is refilled, not added to: with an external network, a request made after three of
    // the five visits gives five more, eight in all.
    entry->m_uMode = UPDATE_MODE_PENDING;
    entry->m_uTime =
        Tavik_Network::s_bExternalNetworkActive ? kPendingUpdatesWithNetwork : kPendingUpdatesWithoutNetwork;
}

void Tavik_Entity_PeriodicClientUpdateList::SetAlwaysUpdate(Tavik_Entity_Server* entity, bool always) {
    if (entity == nullptr) {
        return;
    }
    // An entity not yet listed is added even when always is false, and then starts out pending.
    Entry* const entry = FindOrAdd(entity);
    if (entry == nullptr) {
        return;
    }
    if (always) {
        entry->m_uMode = UPDATE_MODE_ALWAYS;
        entry->m_uTime = 0;
    } else {
        BecomePending(entry);
    }
}

void Tavik_Entity_PeriodicClientUpdateList::UpdateNeeded(Tavik_Entity_Server* entity) {
    if (entity == nullptr) {
        return;
    }
    Entry* entry = FindEntry(entity);
    if (entry == nullptr) {
        entry = NewEntry(entity);
        if (entry != nullptr) {
            // NewEntry leaves the entry in mode always, which would keep it updating every cycle.
            BecomePending(entry);
        }
        return;
    }
    // An entity that updates every cycle anyway keeps doing so.
    if (entry->m_uMode != UPDATE_MODE_ALWAYS) {
        BecomePending(entry);
    }
}

void Tavik_Entity_PeriodicClientUpdateList::DoSomeClientUpdates() {
    if (m_iBudget == 0) {
        // A tenth of a second's frames share the list: at 60 frames per second a sixth of it each.
        const float share = static_cast<float>(m_iEntryCount) / (0.1f * Tavik_Timers::s_fFrameRate);
        // With 120 entries at 60 frames per second this is 120 / 6 = 20 visits a frame. With 2
        // entries it rounds to 0: the frame visits nothing, and the next one works the share out
        // again.
        m_iBudget = Tavik_RoundHalfAwayFromZero(share);
    }
    VisitEntries(m_iBudget);
}

void Tavik_Entity_PeriodicClientUpdateList::FinishClientUpdates() {
    VisitEntries(m_iEntryCount);
    m_iBudget = 0;
    m_uCurrentBucket = 0;
    m_pxCursor = nullptr;
}

void Tavik_Entity_PeriodicClientUpdateList::VisitEntries(int32_t budget) {
    const uint32_t now = Tavik_Timers::s_uMilliSecondsSinceStart;
    int32_t visited = 0;
    // Once the last bucket is done, further shares visit nothing until FinishClientUpdates or
    // Reset rewinds the walk.
    while (m_uCurrentBucket < kBucketCount) {
        Entry* entry = m_pxCursor != nullptr ? m_pxCursor : m_apxBuckets[m_uCurrentBucket];
        m_pxCursor = nullptr;
        while (entry != nullptr && visited < budget) {
            // Noted first: the visit may remove this entry or the next one, which moves the cursor on.
            m_pxCursor = entry->m_pxNext;
            ++visited;
            Tavik_Entity_Server* const entity = entry->m_pxEntity;
            switch (entry->m_uMode) {
                case UPDATE_MODE_ALWAYS:
                    entity->MakeClientUpdateMessage();
                    break;
                case UPDATE_MODE_PENDING: {
                    const bool lastUpdate = entry->m_uTime <= 1;
                    // Lowered before the message is built, so that a request made during the
                    // update refills the count and is not overwritten. A count of 5 gives five
                    // messages, the last when it stands at 1.
                    entry->m_uTime = lastUpdate ? 0 : entry->m_uTime - 1;
                    entity->MakeClientUpdateMessage();
                    if (lastUpdate) {
                        // Looked up again: the update may have changed the entity's entry.
                        Entry* const current = FindEntry(entity);
                        // A count above zero or another mode means that the entity asked again
                        // during its update, and the entry is then left as it is.
                        if (current != nullptr && current->m_uMode == UPDATE_MODE_PENDING && current->m_uTime == 0) {
                            if (Tavik_Network::s_bExternalNetworkActive) {
                                current->m_uMode = UPDATE_MODE_HEARTBEAT;
                                const uint32_t draw = Tavik_Random::s_xSeededGenerator.Step() >> 1;
                                current->m_uTime = now + kFirstBeatMinimum + draw % kFirstBeatSpread;
                            } else {
                                RemoveFromList(entity);
                            }
                        }
                    }
                    break;
                }
                case UPDATE_MODE_HEARTBEAT:
                    // The signed difference holds when the millisecond counter wraps: a beat set
                    // for 4294967290 is 16 ms past when now is 10.
                    if (static_cast<int32_t>(now - entry->m_uTime) >= 0) {
                        // Counted from the beat that was due, not from now, so late frames do not
                        // shift the rhythm: due at 7000 and sent at 7040, the next is still due at
                        // 12000.
                        entry->m_uTime += kHeartbeatInterval;
                        entity->MakeClientUpdateMessage();
                    }
                    break;
                default:
                    break;
            }
            // The visit may have freed the entry, so the next one comes from the cursor and not
            // from the entry's own link.
            entry = m_pxCursor;
            m_pxCursor = nullptr;
        }
        if (entry != nullptr) {
            // The budget ran out inside this bucket: the next share starts here.
            m_pxCursor = entry;
            return;
        }
        ++m_uCurrentBucket;
    }
}

void Tavik_Entity_PeriodicClientUpdateList::Reset() {
    for (Entry*& head : m_apxBuckets) {
        while (head != nullptr) {
            Entry* const entry = head;
            head = entry->m_pxNext;
            delete entry;
        }
    }
    m_uCurrentBucket = 0;
    // Cleared along with the entries, because it may point at one just freed.
    m_pxCursor = nullptr;
    m_iBudget = 0;
    m_iEntryCount = 0;
}
