// A registry of live objects hashed by GUID (GUID AND (buckets - 1), newest first in each bucket), with
// iterators that let the walker's code add and remove objects during a walk: while any iterator is open
// a removal only marks the node, and the last iterator to close purges the marked nodes.
//
// T needs GetGuid() and IsDestroyed(). The list holds pointers only; it never deletes an object.
#pragma once

#include <type_traits>

#include "engine/core/Tavik_Base.h"

#include <cassert>
#include <new>

template <class T>
class Tavik_Hashed_List_It;
template <class T>
class Tavik_Hashed_List_ConstIt;

template <class T>
class Tavik_Hashed_List {
public:
    static constexpr uint32_t kGuidNone = 999;

    struct Node {
        T* m_pxEntity;
        Node* m_pxNext;
        uint8_t m_uRemoved;
    };

    // The bucket count is a power of two.
    explicit Tavik_Hashed_List(uint32_t bucketCount) {
        assert(bucketCount != 0 && (bucketCount & (bucketCount - 1)) == 0);
        m_apxBuckets = new (std::nothrow) Node*[bucketCount];
        if (m_apxBuckets != nullptr) {
            m_uBucketCount = bucketCount;
            for (uint32_t bucket = 0; bucket < bucketCount; ++bucket) {
                m_apxBuckets[bucket] = nullptr;
            }
        }
    }

    // Frees the bucket array only; nodes still listed are the owner's mistake, as are open iterators.
    ~Tavik_Hashed_List() { delete[] m_apxBuckets; }

    Tavik_Hashed_List(const Tavik_Hashed_List&) = delete;
    Tavik_Hashed_List& operator=(const Tavik_Hashed_List&) = delete;

    // A new node at the front of the entity's bucket. No duplicate check. False when no node could be had.
    bool AddToList(T* entity) {
        if (m_uBucketCount == 0 || entity == nullptr) {
            return false;
        }
        Node* const node = new (std::nothrow) Node{entity, nullptr, 0};
        if (node == nullptr) {
            return false;
        }
        Node*& head = m_apxBuckets[BucketOf(entity->GetGuid())];
        node->m_pxNext = head;
        head = node;
        ++m_iEntryCount;
        return true;
    }

    // The first unremoved entry with the GUID; entities marked destroyed count only when asked for.
    // 999 finds nothing.
    T* FindObject(uint32_t guid, bool includeDestroyed = false) const {
        if (guid == kGuidNone || m_uBucketCount == 0) {
            return nullptr;
        }
        for (Node* node = m_apxBuckets[BucketOf(guid)]; node != nullptr; node = node->m_pxNext) {
            if (node->m_uRemoved == 0 && node->m_pxEntity->GetGuid() == guid &&
                (includeDestroyed || !node->m_pxEntity->IsDestroyed())) {
                return node->m_pxEntity;
            }
        }
        return nullptr;
    }

    // Finds the entity's node by pointer in the bucket of its GUID: marks it while a walk is open,
    // otherwise unlinks and frees it.
    void Remove(T* entity) {
        if (entity == nullptr || m_uBucketCount == 0) {
            return;
        }
        RemoveFromBucket(entity, BucketOf(entity->GetGuid()));
    }

    // Files an entity again after its GUID changed from oldGuid (an object that is listed here and is
    // then given its real GUID by another part of itself). Nothing happens when it is not listed under
    // the old GUID's bucket, or while an iterator is open (the node cannot move during a walk). The
    // entity is given as its own most derived type known to the caller and compared as a T: the other
    // nodes are then not converted, as an object still being built cannot be cast to a virtual base.
    template <class U>
    void Rekey(const U* entity, uint32_t oldGuid) {
        if (entity == nullptr || m_uBucketCount == 0 || m_iIteratorCount > 0) {
            return;
        }
        const uint32_t oldBucket = BucketOf(oldGuid);
        Node* previous = nullptr;
        for (Node* node = m_apxBuckets[oldBucket]; node != nullptr; previous = node, node = node->m_pxNext) {
            bool same = false;
            if constexpr (std::is_convertible_v<const U*, const T*>) {
                same = node->m_pxEntity == static_cast<const T*>(entity);
            } else {
                // Only a base of T is known (a part that cannot name its list's type): each node is
                // converted to it.
                same = static_cast<const U*>(node->m_pxEntity) == entity;
            }
            if (!same) {
                continue;
            }
            const uint32_t newBucket = BucketOf(node->m_pxEntity->GetGuid());
            if (newBucket == oldBucket) {
                return;
            }
            (previous != nullptr ? previous->m_pxNext : m_apxBuckets[oldBucket]) = node->m_pxNext;
            node->m_pxNext = m_apxBuckets[newBucket];
            m_apxBuckets[newBucket] = node;
            return;
        }
    }

    // Takes every node off the list (marks them while an iterator is open).
    void Clear() {
        for (uint32_t bucket = 0; bucket < m_uBucketCount; ++bucket) {
            if (m_iIteratorCount > 0) {
                for (Node* node = m_apxBuckets[bucket]; node != nullptr; node = node->m_pxNext) {
                    node->m_uRemoved = 1;
                }
                continue;
            }
            while (m_apxBuckets[bucket] != nullptr) {
                Node* const node = m_apxBuckets[bucket];
                m_apxBuckets[bucket] = node->m_pxNext;
                delete node;
                --m_iEntryCount;
            }
        }
    }

    uint32_t GetBucketCount() const { return m_uBucketCount; }
    int32_t GetIteratorCount() const { return m_iIteratorCount; }
    // Nodes, removed ones included until they are purged.
    int32_t GetEntryCount() const { return m_iEntryCount; }

private:
    friend class Tavik_Hashed_List_It<T>;
    friend class Tavik_Hashed_List_ConstIt<T>;

    uint32_t BucketOf(uint32_t guid) const { return guid & (m_uBucketCount - 1); }

    void RemoveFromBucket(T* entity, uint32_t bucket) {
        Node* previous = nullptr;
        for (Node* node = m_apxBuckets[bucket]; node != nullptr; previous = node, node = node->m_pxNext) {
            if (node->m_pxEntity != entity) {
                continue;
            }
            if (m_iIteratorCount > 0) {
                node->m_uRemoved = 1;
                return;
            }
            (previous != nullptr ? previous->m_pxNext : m_apxBuckets[bucket]) = node->m_pxNext;
            delete node;
            --m_iEntryCount;
            return;
        }
    }

    // The first node from this one on (in bucket order) that a walk may hand out.
    Node* FirstUsable(uint32_t& bucket, Node* node, bool includeDestroyed) const {
        for (;;) {
            for (; node != nullptr; node = node->m_pxNext) {
                if (node->m_uRemoved == 0 && (includeDestroyed || !node->m_pxEntity->IsDestroyed())) {
                    return node;
                }
            }
            if (++bucket >= m_uBucketCount) {
                return nullptr;
            }
            node = m_apxBuckets[bucket];
        }
    }

    void OpenIterator() { ++m_iIteratorCount; }

    void CloseIterator() {
        if (--m_iIteratorCount > 0) {
            return;
        }
        for (uint32_t bucket = 0; bucket < m_uBucketCount; ++bucket) {
            Node** link = &m_apxBuckets[bucket];
            while (*link != nullptr) {
                Node* const node = *link;
                if (node->m_uRemoved != 0) {
                    *link = node->m_pxNext;
                    delete node;
                    --m_iEntryCount;
                } else {
                    link = &node->m_pxNext;
                }
            }
        }
    }

    Node** m_apxBuckets = nullptr;
    uint32_t m_uBucketCount = 0;
    int32_t m_iIteratorCount = 0;
    int32_t m_iEntryCount = 0;
};

// A walk over a hashed list in bucket order, each bucket from its front. Entities marked destroyed are
// skipped unless asked for.
template <class T>
class Tavik_Hashed_List_It {
public:
    Tavik_Hashed_List_It(Tavik_Hashed_List<T>& list, bool includeDestroyed) : m_pxList(&list) {
        list.OpenIterator();
        if (list.m_uBucketCount != 0) {
            m_pxCurrent = list.FirstUsable(m_uBucket, list.m_apxBuckets[0], includeDestroyed);
        }
    }
    ~Tavik_Hashed_List_It() { m_pxList->CloseIterator(); }
    Tavik_Hashed_List_It(const Tavik_Hashed_List_It&) = delete;
    Tavik_Hashed_List_It& operator=(const Tavik_Hashed_List_It&) = delete;

    T* GetCurrent() const { return m_pxCurrent != nullptr ? m_pxCurrent->m_pxEntity : nullptr; }
    bool Done() const { return m_pxCurrent == nullptr; }
    void Next(bool includeDestroyed) {
        if (m_pxCurrent != nullptr) {
            m_pxCurrent = m_pxList->FirstUsable(m_uBucket, m_pxCurrent->m_pxNext, includeDestroyed);
        }
    }

private:
    Tavik_Hashed_List<T>* m_pxList;
    typename Tavik_Hashed_List<T>::Node* m_pxCurrent = nullptr;
    uint32_t m_uBucket = 0;
};

// The read-only walk: every unremoved entry, destroyed entities included.
template <class T>
class Tavik_Hashed_List_ConstIt {
public:
    explicit Tavik_Hashed_List_ConstIt(Tavik_Hashed_List<T>& list) : m_xIt(list, true) {}

    T* GetCurrent() const { return m_xIt.GetCurrent(); }
    bool Done() const { return m_xIt.Done(); }
    void Next() { m_xIt.Next(true); }

private:
    Tavik_Hashed_List_It<T> m_xIt;
};
