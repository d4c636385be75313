// Decides when each server entity builds its client update message. By default every server entity
// builds one per update cycle (0.09 seconds of frame time), the cycle's work spread evenly over its
// frames; an entity that asked for an update makes a few more and then, with an external network, beats
// slowly every 5 seconds, the first beat staggered at random so the beats do not bunch.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Entity_Server;

class Tavik_Entity_PeriodicClientUpdateList {
public:
    static constexpr uint32_t kBucketCount = 32;
    static constexpr uint32_t kPendingUpdatesWithNetwork = 5;
    static constexpr uint32_t kPendingUpdatesWithoutNetwork = 1;
    static constexpr uint32_t kHeartbeatInterval = 5000;  // milliseconds
    static constexpr uint32_t kFirstBeatMinimum = 100;    // milliseconds
    static constexpr uint32_t kFirstBeatSpread = 4901;    // so the first beat comes 100 to 5000 ms on

    enum UPDATE_MODE : uint32_t {
        UPDATE_MODE_ALWAYS = 0,
        UPDATE_MODE_PENDING = 1,
        UPDATE_MODE_HEARTBEAT = 2,
    };

    struct Entry {
        Tavik_Entity_Server* m_pxEntity;
        uint32_t m_uTime;  // visits left while pending; the next beat (milliseconds since start) in heartbeat
        uint32_t m_uMode;
        Entry* m_pxNext;
    };

    Tavik_Entity_PeriodicClientUpdateList() = default;
    ~Tavik_Entity_PeriodicClientUpdateList();
    Tavik_Entity_PeriodicClientUpdateList(const Tavik_Entity_PeriodicClientUpdateList&) = delete;
    Tavik_Entity_PeriodicClientUpdateList& operator=(const Tavik_Entity_PeriodicClientUpdateList&) = delete;

    // A new entry in mode always at the front of its bucket. No duplicate check.
    void AddToList(Tavik_Entity_Server* entity);
    // False when the entity had no entry.
    bool RemoveFromList(Tavik_Entity_Server* entity);
    // The entry of an entity with the GUID, or none.
    Entry* FindEntry(uint32_t guid) const;
    // The entity's own entry, or none: the one to use wherever the entity is at hand.
    Entry* FindEntry(const Tavik_Entity_Server* entity);
    void SetAlwaysUpdate(Tavik_Entity_Server* entity, bool always);
    void UpdateNeeded(Tavik_Entity_Server* entity);

    // One frame's share of the cycle.
    void DoSomeClientUpdates();
    // The rest of the cycle; the next one starts from the first bucket.
    void FinishClientUpdates();
    // Empties the list (freeing any entries left) and restarts the cycle.
    void Reset();

    int32_t GetEntryCount() const { return m_iEntryCount; }
    int32_t GetBudget() const { return m_iBudget; }
    uint32_t GetCurrentBucket() const { return m_uCurrentBucket; }

private:
    Entry* FindOrAdd(Tavik_Entity_Server* entity);
    // The link that holds the entity's entry, or the null link at the end of its bucket.
    Entry** FindLink(const Tavik_Entity_Server* entity);
    Entry* NewEntry(Tavik_Entity_Server* entity);
    void BecomePending(Entry* entry);
    void VisitEntries(int32_t budget);

    Entry* m_apxBuckets[kBucketCount] = {};
    uint32_t m_uCurrentBucket = 0;
    Entry* m_pxCursor = nullptr;
    int32_t m_iBudget = 0;
    int32_t m_iEntryCount = 0;
};
