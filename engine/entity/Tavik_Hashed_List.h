// A registry of live objects hashed by GUID (GUID AND (buckets - 1), newest first in each bucket), with
// iterators that let the walker's code add and remove objects during a walk: while any iterator is open
// a removal only marks the node, and the last iterator to close purges the marked nodes.
//
// The buckets fix the order of a walk, which the game's frames follow, so their count never changes.
// The nodes are chained in that order across the buckets (each bucket's head is where its run of nodes
// starts), so a walk steps from node to node and never looks at an empty bucket.
// Look-ups by GUID go through a second index over the same nodes whose table doubles as the registry
// grows (at most one node for two slots), so that finding an object does not slow down with the number
// of objects listed. A node is found under the GUID it was filed with, when it was added or re-keyed,
// and look-ups compare that GUID without reading the object: an entity's GUID is set before it is
// listed and every later change files it again.
//
// T needs GetGuid() and IsDestroyed(). The list holds pointers only; it never deletes an object.
#pragma once

#include <type_traits>

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_Entity.h"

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
        Node* m_pxNext;        // the walk's order: the rest of its bucket, then the next buckets'
        Node* m_pxPrevious;
        Node* m_pxLookupNext;  // in its slot of the look-up index
        // The entity's own entity part, found once when listed: walks and look-ups read its destroyed
        // mark without going through the virtual bases of T each time. Null when T is no entity.
        const Tavik_Entity* m_pxEntityPart;
        uint32_t m_uFiledGuid;
        uint32_t m_uBucket;
        uint8_t m_uRemoved;
        // Set while another node is filed under the same GUID: a look-up that meets a node without it
        // has its only candidate.
        uint8_t m_uSharesGuid;
    };

    // The bucket count is a power of two.
    explicit Tavik_Hashed_List(uint32_t bucketCount) {
        assert(bucketCount != 0 && (bucketCount & (bucketCount - 1)) == 0);
        uint32_t lookupBits = kMinLookupBits;
        while ((1u << lookupBits) < bucketCount) {
            ++lookupBits;
        }
        m_apxBuckets = new (std::nothrow) Node*[bucketCount]();
        m_apxLookup = new (std::nothrow) Node*[size_t{1} << lookupBits]();
        if (m_apxBuckets != nullptr && m_apxLookup != nullptr) {
            m_uBucketCount = bucketCount;
            m_uLookupBits = lookupBits;
        }
    }

    // Frees the tables and the nodes' blocks; entries still listed are the owner's mistake, as are open
    // iterators.
    ~Tavik_Hashed_List() {
        delete[] m_apxBuckets;
        delete[] m_apxLookup;
        while (m_pxBlocks != nullptr) {
            NodeBlock* const block = m_pxBlocks;
            m_pxBlocks = block->m_pxNextBlock;
            delete block;
        }
    }

    Tavik_Hashed_List(const Tavik_Hashed_List&) = delete;
    Tavik_Hashed_List& operator=(const Tavik_Hashed_List&) = delete;

    // A new node at the front of the entity's bucket. No duplicate check. False when no node could be had.
    bool AddToList(T* entity) {
        if (m_uBucketCount == 0 || entity == nullptr) {
            return false;
        }
        const uint32_t guid = entity->GetGuid();
        Node* const node = TakeNode();
        if (node == nullptr) {
            return false;
        }
        *node = Node{entity, nullptr, nullptr, nullptr, EntityPartOf(entity), guid, 0, 0, 0};
        LinkAtFrontOfBucket(node, BucketOf(guid));
        FileForLookup(node);
        ++m_iEntryCount;
        if (static_cast<uint32_t>(m_iEntryCount) > (1u << (m_uLookupBits - 1)) && m_uLookupBits < kMaxLookupBits) {
            GrowLookup();
        }
        return true;
    }

    // The first unremoved entry with the GUID; entities marked destroyed count only when asked for.
    // 999 finds nothing.
    T* FindObject(uint32_t guid, bool includeDestroyed = false) const {
        if (guid == kGuidNone || m_uBucketCount == 0) {
            return nullptr;
        }
        for (const Node* node = m_apxLookup[LookupOf(guid)]; node != nullptr; node = node->m_pxLookupNext) {
            if (node->m_uFiledGuid != guid) {
                continue;
            }
            if (node->m_uSharesGuid != 0) {
                return FindShared(guid, includeDestroyed);
            }
            return node->m_uRemoved == 0 && (includeDestroyed || !IsDestroyed(node)) ? node->m_pxEntity : nullptr;
        }
        return nullptr;
    }

    // Finds the entity's node by pointer in the bucket of its GUID: marks it while a walk is open,
    // otherwise unlinks it and gives the node back to the list's blocks.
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
        for (Node* node = m_apxBuckets[oldBucket]; node != nullptr && node->m_uBucket == oldBucket;
             node = node->m_pxNext) {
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
            const uint32_t newGuid = node->m_pxEntity->GetGuid();
            UnfileForLookup(node);
            node->m_uFiledGuid = newGuid;
            FileForLookup(node);
            const uint32_t newBucket = BucketOf(newGuid);
            if (newBucket == oldBucket) {
                return;
            }
            Unlink(node);
            LinkAtFrontOfBucket(node, newBucket);
            return;
        }
    }

    // Takes every node off the list (marks them while an iterator is open).
    void Clear() {
        if (m_iIteratorCount > 0) {
            for (Node* node = m_pxFirst; node != nullptr; node = node->m_pxNext) {
                if (node->m_uRemoved == 0) {
                    node->m_uRemoved = 1;
                    ++m_iMarkedCount;
                }
            }
            return;
        }
        while (m_pxFirst != nullptr) {
            Node* const node = m_pxFirst;
            m_pxFirst = node->m_pxNext;
            GiveBackNode(node);
            --m_iEntryCount;
        }
        m_pxLast = nullptr;
        for (uint32_t bucket = 0; bucket < m_uBucketCount; ++bucket) {
            m_apxBuckets[bucket] = nullptr;
        }
        if (m_uBucketCount != 0) {
            for (uint32_t slot = 0; slot < (1u << m_uLookupBits); ++slot) {
                m_apxLookup[slot] = nullptr;
            }
        }
    }

    uint32_t GetBucketCount() const { return m_uBucketCount; }
    // Slots of the look-up index (it grows with the registry; the buckets do not).
    uint32_t GetLookupSlotCount() const { return m_uBucketCount != 0 ? 1u << m_uLookupBits : 0; }
    int32_t GetIteratorCount() const { return m_iIteratorCount; }
    // Nodes, removed ones included until they are purged.
    int32_t GetEntryCount() const { return m_iEntryCount; }

private:
    friend class Tavik_Hashed_List_It<T>;
    friend class Tavik_Hashed_List_ConstIt<T>;

    static constexpr uint32_t kMinLookupBits = 3;
    // Nodes come from blocks of the list's own, kept until the list goes, so that one list's nodes lie
    // together: a walk reads them from a few lines rather than from wherever each entity's other
    // allocations left them.
    static constexpr uint32_t kNodesPerBlock = 32;

    struct NodeBlock {
        NodeBlock* m_pxNextBlock;
        Node m_axNodes[kNodesPerBlock];
    };

    // A free node (its m_pxNext links the free ones), or one from a new block; null without memory.
    Node* TakeNode() {
        if (m_pxFreeNodes == nullptr) {
            NodeBlock* const block = new (std::nothrow) NodeBlock;
            if (block == nullptr) {
                return nullptr;
            }
            block->m_pxNextBlock = m_pxBlocks;
            m_pxBlocks = block;
            // Handed out in address order.
            for (uint32_t index = kNodesPerBlock; index-- > 0;) {
                block->m_axNodes[index].m_pxNext = m_pxFreeNodes;
                m_pxFreeNodes = &block->m_axNodes[index];
            }
        }
        Node* const node = m_pxFreeNodes;
        m_pxFreeNodes = node->m_pxNext;
        return node;
    }

    void GiveBackNode(Node* node) {
        node->m_pxNext = m_pxFreeNodes;
        m_pxFreeNodes = node;
    }
    static constexpr uint32_t kMaxLookupBits = 20;

    uint32_t BucketOf(uint32_t guid) const { return guid & (m_uBucketCount - 1); }

    static const Tavik_Entity* EntityPartOf(const T* entity) {
        if constexpr (std::is_base_of_v<Tavik_Entity, T>) {
            return entity;
        } else {
            return nullptr;
        }
    }

    static bool IsDestroyed(const Node* node) {
        if constexpr (std::is_base_of_v<Tavik_Entity, T>) {
            return node->m_pxEntityPart->IsDestroyed();
        } else {
            return node->m_pxEntity->IsDestroyed();
        }
    }
    // Fibonacci hashing: GUIDs handed out in sequence, or with flags in their high bits, still spread.
    uint32_t LookupOf(uint32_t guid) const { return (guid * 0x9E3779B1u) >> (32 - m_uLookupBits); }

    // Of several nodes filed under the GUID, the one that answers. Rare, and kept out of line so that the
    // common look-up stays small enough to be inlined where it is made.
    [[gnu::noinline, gnu::cold]] T* FindShared(uint32_t guid, bool includeDestroyed) const {
        T* found = nullptr;
        for (const Node* node = m_apxLookup[LookupOf(guid)]; node != nullptr; node = node->m_pxLookupNext) {
            if (node->m_uFiledGuid == guid && node->m_uRemoved == 0 && (includeDestroyed || !IsDestroyed(node))) {
                if (found != nullptr) {
                    // Two entries answer to the GUID: the first one a walk meets is the answer.
                    return FirstInWalkOrder(guid, includeDestroyed);
                }
                found = node->m_pxEntity;
            }
        }
        return found;
    }

    T* FirstInWalkOrder(uint32_t guid, bool includeDestroyed) const {
        const uint32_t bucket = BucketOf(guid);
        for (Node* node = m_apxBuckets[bucket]; node != nullptr && node->m_uBucket == bucket; node = node->m_pxNext) {
            if (node->m_uFiledGuid == guid && node->m_uRemoved == 0 && (includeDestroyed || !IsDestroyed(node))) {
                return node->m_pxEntity;
            }
        }
        return nullptr;
    }

    // At the front of the bucket's run of nodes; an empty bucket's run starts before the next bucket's
    // (or at the end of the chain).
    void LinkAtFrontOfBucket(Node* node, uint32_t bucket) {
        node->m_uBucket = bucket;
        Node* before = m_apxBuckets[bucket];
        for (uint32_t later = bucket + 1; before == nullptr && later < m_uBucketCount; ++later) {
            before = m_apxBuckets[later];
        }
        node->m_pxNext = before;
        node->m_pxPrevious = before != nullptr ? before->m_pxPrevious : m_pxLast;
        (node->m_pxPrevious != nullptr ? node->m_pxPrevious->m_pxNext : m_pxFirst) = node;
        (before != nullptr ? before->m_pxPrevious : m_pxLast) = node;
        m_apxBuckets[bucket] = node;
    }

    void Unlink(Node* node) {
        Node*& head = m_apxBuckets[node->m_uBucket];
        if (head == node) {
            head = node->m_pxNext != nullptr && node->m_pxNext->m_uBucket == node->m_uBucket ? node->m_pxNext : nullptr;
        }
        (node->m_pxPrevious != nullptr ? node->m_pxPrevious->m_pxNext : m_pxFirst) = node->m_pxNext;
        (node->m_pxNext != nullptr ? node->m_pxNext->m_pxPrevious : m_pxLast) = node->m_pxPrevious;
    }

    // Files the node in its slot, marking it and every node already filed under its GUID as sharing it.
    void FileForLookup(Node* node) {
        node->m_uSharesGuid = 0;
        for (Node* other = m_apxLookup[LookupOf(node->m_uFiledGuid)]; other != nullptr; other = other->m_pxLookupNext) {
            if (other->m_uFiledGuid == node->m_uFiledGuid) {
                other->m_uSharesGuid = 1;
                node->m_uSharesGuid = 1;
            }
        }
        LinkForLookup(node);
    }

    void LinkForLookup(Node* node) {
        Node*& head = m_apxLookup[LookupOf(node->m_uFiledGuid)];
        node->m_pxLookupNext = head;
        head = node;
    }

    void UnfileForLookup(Node* node) {
        const uint32_t slot = LookupOf(node->m_uFiledGuid);
        for (Node** link = &m_apxLookup[slot]; *link != nullptr; link = &(*link)->m_pxLookupNext) {
            if (*link == node) {
                *link = node->m_pxLookupNext;
                if (node->m_uSharesGuid != 0) {
                    node->m_uSharesGuid = 0;
                    RecheckSharing(slot);
                }
                return;
            }
        }
    }

    // Clears the mark of each node of the slot that no longer shares its GUID with another.
    void RecheckSharing(uint32_t slot) {
        for (Node* node = m_apxLookup[slot]; node != nullptr; node = node->m_pxLookupNext) {
            if (node->m_uSharesGuid == 0) {
                continue;
            }
            bool shared = false;
            for (Node* other = m_apxLookup[slot]; other != nullptr && !shared; other = other->m_pxLookupNext) {
                shared = other != node && other->m_uFiledGuid == node->m_uFiledGuid;
            }
            node->m_uSharesGuid = shared ? 1 : 0;
        }
    }

    // Twice the slots, every node filed again; with no memory for it the index stays as it is. A walk
    // follows the buckets only, so this may happen while one is open.
    void GrowLookup() {
        const uint32_t oldSlots = 1u << m_uLookupBits;
        Node** const table = new (std::nothrow) Node*[size_t{oldSlots} * 2]();
        if (table == nullptr) {
            return;
        }
        Node** const old = m_apxLookup;
        m_apxLookup = table;
        ++m_uLookupBits;
        for (uint32_t slot = 0; slot < oldSlots; ++slot) {
            for (Node* node = old[slot]; node != nullptr;) {
                Node* const next = node->m_pxLookupNext;
                LinkForLookup(node);
                node = next;
            }
        }
        delete[] old;
    }

    void RemoveFromBucket(T* entity, uint32_t bucket) {
        for (Node* node = m_apxBuckets[bucket]; node != nullptr && node->m_uBucket == bucket; node = node->m_pxNext) {
            if (node->m_pxEntity != entity) {
                continue;
            }
            if (m_iIteratorCount > 0) {
                if (node->m_uRemoved == 0) {
                    node->m_uRemoved = 1;
                    ++m_iMarkedCount;
                }
                return;
            }
            Unlink(node);
            UnfileForLookup(node);
            GiveBackNode(node);
            --m_iEntryCount;
            return;
        }
    }

    // The first node from this one on (in walk order) that a walk may hand out.
    Node* FirstUsable(Node* node, bool includeDestroyed) const {
        for (; node != nullptr; node = node->m_pxNext) {
            if (node->m_uRemoved == 0 && (includeDestroyed || !IsDestroyed(node))) {
                return node;
            }
        }
        return nullptr;
    }

    void OpenIterator() { ++m_iIteratorCount; }

    void CloseIterator() {
        // Most walks remove nothing: only marked nodes send the last one through every chain.
        if (--m_iIteratorCount > 0 || m_iMarkedCount == 0) {
            return;
        }
        m_iMarkedCount = 0;
        for (uint32_t slot = 0; m_uBucketCount != 0 && slot < (1u << m_uLookupBits); ++slot) {
            bool sharingLeft = false;
            for (Node** link = &m_apxLookup[slot]; *link != nullptr;) {
                if ((*link)->m_uRemoved != 0) {
                    sharingLeft = sharingLeft || (*link)->m_uSharesGuid != 0;
                    *link = (*link)->m_pxLookupNext;
                } else {
                    link = &(*link)->m_pxLookupNext;
                }
            }
            if (sharingLeft) {
                RecheckSharing(slot);
            }
        }
        for (Node* node = m_pxFirst; node != nullptr;) {
            Node* const next = node->m_pxNext;
            if (node->m_uRemoved != 0) {
                Unlink(node);
                GiveBackNode(node);
                --m_iEntryCount;
            }
            node = next;
        }
    }

    // Each bucket's first node in the walk chain, null for an empty bucket.
    Node** m_apxBuckets = nullptr;
    Node* m_pxFirst = nullptr;
    Node* m_pxLast = nullptr;
    Node** m_apxLookup = nullptr;
    NodeBlock* m_pxBlocks = nullptr;
    Node* m_pxFreeNodes = nullptr;
    uint32_t m_uBucketCount = 0;
    uint32_t m_uLookupBits = kMinLookupBits;
    int32_t m_iIteratorCount = 0;
    int32_t m_iEntryCount = 0;
    // Nodes marked removed during walks and not yet purged.
    int32_t m_iMarkedCount = 0;
};

// A walk over a hashed list in bucket order, each bucket from its front. Entities marked destroyed are
// skipped unless asked for.
template <class T>
class Tavik_Hashed_List_It {
public:
    Tavik_Hashed_List_It(Tavik_Hashed_List<T>& list, bool includeDestroyed) : m_pxList(&list) {
        list.OpenIterator();
        m_pxCurrent = list.FirstUsable(list.m_pxFirst, includeDestroyed);
    }
    ~Tavik_Hashed_List_It() { m_pxList->CloseIterator(); }
    Tavik_Hashed_List_It(const Tavik_Hashed_List_It&) = delete;
    Tavik_Hashed_List_It& operator=(const Tavik_Hashed_List_It&) = delete;

    T* GetCurrent() const { return m_pxCurrent != nullptr ? m_pxCurrent->m_pxEntity : nullptr; }
    // The current entity's GUID as the list filed it (its GUID: every change is filed again), read
    // without going through the entity. Not at the end of the walk.
    uint32_t GetCurrentGuid() const { return m_pxCurrent->m_uFiledGuid; }
    bool Done() const { return m_pxCurrent == nullptr; }
    void Next(bool includeDestroyed) {
        if (m_pxCurrent != nullptr) {
            m_pxCurrent = m_pxList->FirstUsable(m_pxCurrent->m_pxNext, includeDestroyed);
        }
    }

private:
    Tavik_Hashed_List<T>* m_pxList;
    typename Tavik_Hashed_List<T>::Node* m_pxCurrent = nullptr;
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
