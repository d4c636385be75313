// One thing an NPC knows of, as its senses last reported it, and the small intrusive lists that hold
// such records: the links live in the record, so perceiving and forgetting cost no allocation beyond
// the shared record pool.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

// The sense that made a record; ANY is only a query filter.
enum KX_AI_Knowledge_Origin : int32_t {
    KX_AI_KNOWLEDGE_SEEN = 0,
    KX_AI_KNOWLEDGE_HEARD = 1,
    KX_AI_KNOWLEDGE_FELT = 2,
    KX_AI_KNOWLEDGE_ANY = 3,
};

struct KX_AI_Knowledge {
    uint32_t m_uKnowledgeID = 0;
    KX_AI_Knowledge_Origin m_eOrigin = KX_AI_KNOWLEDGE_SEEN;
    float m_fThreat = 0.0f;
    // Tavik_Timers::s_fLocalScaledTime when last perceived.
    float m_fTimeStamp = 0.0f;
    uint32_t m_uGuid = 999;
    uint16_t m_usClassification = 0;
    // Seen actors: character type; heard: the sound type; felt: the weapon id; otherwise 0 (3 for a decoy).
    uint16_t m_usDetail = 0;
    Tavik_Vector_3 m_xPosition;
    float m_fDistance = 0.0f;

    KX_AI_Knowledge* m_pxNext = nullptr;
    KX_AI_Knowledge* m_pxPrevious = nullptr;
};

// Records filed in buckets by GUID modulo the bucket count (1 for an unkeyed list), newest first in
// each bucket; walked bucket by bucket.
class KX_AI_KnowledgeList {
public:
    static constexpr uint32_t kHashedBuckets = 4;
    static constexpr uint32_t kMaxBuckets = 4;

    explicit KX_AI_KnowledgeList(uint32_t buckets) : m_uBuckets(buckets < 1 ? 1 : (buckets > kMaxBuckets ? kMaxBuckets : buckets)) {}

    void AddToFront(KX_AI_Knowledge* record) {
        KX_AI_Knowledge*& head = m_apxHeads[BucketOf(record->m_uGuid)];
        record->m_pxPrevious = nullptr;
        record->m_pxNext = head;
        if (head != nullptr) {
            head->m_pxPrevious = record;
        }
        head = record;
        ++m_uCount;
    }
    // The record must be in this list, filed under its current GUID.
    void Remove(KX_AI_Knowledge* record) {
        if (record->m_pxPrevious != nullptr) {
            record->m_pxPrevious->m_pxNext = record->m_pxNext;
        } else {
            m_apxHeads[BucketOf(record->m_uGuid)] = record->m_pxNext;
        }
        if (record->m_pxNext != nullptr) {
            record->m_pxNext->m_pxPrevious = record->m_pxPrevious;
        }
        record->m_pxNext = nullptr;
        record->m_pxPrevious = nullptr;
        --m_uCount;
    }
    // 999 names no record.
    KX_AI_Knowledge* Find(uint32_t guid) const {
        if (guid == 999) {
            return nullptr;
        }
        for (KX_AI_Knowledge* record = m_apxHeads[BucketOf(guid)]; record != nullptr; record = record->m_pxNext) {
            if (record->m_uGuid == guid) {
                return record;
            }
        }
        return nullptr;
    }
    // The first record of the walk, and the one after a record (safe to fetch before removing it).
    KX_AI_Knowledge* First() const { return FirstFrom(0); }
    KX_AI_Knowledge* Next(const KX_AI_Knowledge* record) const {
        return record->m_pxNext != nullptr ? record->m_pxNext : FirstFrom(BucketOf(record->m_uGuid) + 1);
    }
    // Takes every record off, filing each again under its current GUID (after GUIDs changed).
    void Refile() {
        KX_AI_Knowledge* all = nullptr;
        for (uint32_t bucket = 0; bucket < m_uBuckets; ++bucket) {
            while (KX_AI_Knowledge* record = m_apxHeads[bucket]) {
                m_apxHeads[bucket] = record->m_pxNext;
                record->m_pxNext = all;
                all = record;
            }
        }
        m_uCount = 0;
        while (all != nullptr) {
            KX_AI_Knowledge* const next = all->m_pxNext;
            AddToFront(all);
            all = next;
        }
    }
    uint32_t GetCount() const { return m_uCount; }

private:
    uint32_t BucketOf(uint32_t guid) const { return guid % m_uBuckets; }
    KX_AI_Knowledge* FirstFrom(uint32_t bucket) const {
        for (; bucket < m_uBuckets; ++bucket) {
            if (m_apxHeads[bucket] != nullptr) {
                return m_apxHeads[bucket];
            }
        }
        return nullptr;
    }

    KX_AI_Knowledge* m_apxHeads[kMaxBuckets] = {};
    uint32_t m_uBuckets;
    uint32_t m_uCount = 0;
};
