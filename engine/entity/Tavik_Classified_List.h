// A registry of entities grouped by classification in ascending order, for the per-frame walks (update,
// render, line of sight, teardown). New entities wait in a pending set until a later Add or walk sorts
// them by their then-set classification; an entity whose classification is still 0 stays pending and is
// never walked. Removal during a walk only marks the entry; the outermost walk purges when it ends, and
// only when something was marked, so the common frame without removals costs no second pass.
//
// Within a classification the newest entity comes first. The entities of a classification are kept in one
// array (see Tavik_ClassifiedList_ClassificationNode), so a walk reads its entries in memory order. It
// fetches no entity ahead of the caller: a cache hint per entity costs the update walk more than it
// saves with its entities close together, and gains nothing with them 1 KB apart
// (bench/Tavik_Entity_bench.cpp). The pending set and the classifications come from
// Tavik_ClassifiedList_System's pools; the pending set stays while the list holds any entity, so making
// one entity at a time costs no node. T needs GetClassification() and IsDestroyed().
#pragma once

#include <cstring>

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"

template <class T>
class Tavik_Classified_List_Walk;

template <class T>
class Tavik_Classified_List {
public:
    using Entry = Tavik_ClassifiedList_Entry;
    using ClassificationNode = Tavik_ClassifiedList_ClassificationNode;

    Tavik_Classified_List() = default;
    Tavik_Classified_List(const Tavik_Classified_List&) = delete;
    Tavik_Classified_List& operator=(const Tavik_Classified_List&) = delete;

    // False when no node could be had (the entity is then not listed).
    bool Add(T* entity) {
        if (entity == nullptr) {
            return false;
        }
        SortPending();
        if (m_iWalkCount > 0) {
            // Taken out and put back within one walk: the marked entry comes back to life in place.
            Entry* const entry = FindInChain(entity);
            if (entry != nullptr && !entity->IsDestroyed()) {
                entry->m_uRemoved = 0;
                return true;
            }
        }
        if (m_pxPending == nullptr) {
            m_pxPending = Tavik_ClassifiedList_System::AllocatePendingSet();
            if (m_pxPending == nullptr) {
                return false;
            }
        }
        if (!Tavik_ClassifiedList_System::ReserveEntry(m_pxPending)) {
            ReleaseIfEmpty();
            return false;
        }
        m_pxPending->m_pxEntries[m_pxPending->m_uCount++] = Entry{entity, 0};
        return true;
    }

    void Remove(T* entity) {
        if (entity == nullptr) {
            return;
        }
        ClassificationNode* previousClass = nullptr;
        ClassificationNode* classNode = FindClassification(entity->GetClassification(), &previousClass);
        if (classNode != nullptr) {
            Entry* const entries = classNode->m_pxEntries;
            for (uint32_t index = classNode->m_uCount; index-- > 0;) {
                if (entries[index].m_pEntity != static_cast<void*>(entity)) {
                    continue;
                }
                if (m_iWalkCount > 0) {
                    entries[index].m_uRemoved = 1;
                    m_bMarkedDuringWalk = true;
                    return;
                }
                // No walk is open, so no walk's place in the array moves.
                std::memmove(&entries[index], &entries[index + 1], sizeof(Entry) * (classNode->m_uCount - index - 1));
                if (--classNode->m_uCount == 0) {
                    (previousClass != nullptr ? previousClass->m_pxNext : m_pxClassifications) = classNode->m_pxNext;
                    Tavik_ClassifiedList_System::FreeClassificationNode(classNode);
                    ReleaseIfEmpty();
                }
                return;
            }
        }
        // Walks never visit the pending set, so a pending entity can go at once (the newest match first).
        if (m_pxPending == nullptr) {
            return;
        }
        Entry* const pending = m_pxPending->m_pxEntries;
        for (uint32_t index = m_pxPending->m_uCount; index-- > 0;) {
            if (pending[index].m_pEntity == static_cast<void*>(entity)) {
                std::memmove(&pending[index], &pending[index + 1], sizeof(Entry) * (m_pxPending->m_uCount - index - 1));
                --m_pxPending->m_uCount;
                ReleaseIfEmpty();
                return;
            }
        }
    }

    // Whether the entity has an entry that is not marked removed, sorted or pending.
    bool Contains(const T* entity) const {
        for (uint32_t index = 0; m_pxPending != nullptr && index < m_pxPending->m_uCount; ++index) {
            if (m_pxPending->m_pxEntries[index].m_pEntity == static_cast<const void*>(entity)) {
                return true;
            }
        }
        const Entry* const entry = FindInChain(entity);
        return entry != nullptr && entry->m_uRemoved == 0;
    }

    // Sorts the entities that have been given a classification out of the pending set, the newest first;
    // each goes in front of its classification, so the entities of one pass keep the order they were
    // added in.
    void SortPending() {
        if (m_pxPending == nullptr || m_pxPending->m_uCount == 0) {
            return;
        }
        Entry* const pending = m_pxPending->m_pxEntries;
        const uint32_t count = m_pxPending->m_uCount;
        // Those that stay are gathered at the back, in their order, then moved to the front.
        uint32_t keptFrom = count;
        for (uint32_t index = count; index-- > 0;) {
            void* const entity = pending[index].m_pEntity;
            const uint32_t classification = static_cast<T*>(entity)->GetClassification();
            ClassificationNode* classNode = classification != 0 ? ObtainClassification(classification) : nullptr;
            if (classNode == nullptr || !Tavik_ClassifiedList_System::ReserveEntry(classNode)) {
                // Still unclassified (or no room to be had): it stays pending.
                pending[--keptFrom] = pending[index];
            } else {
                classNode->m_pxEntries[classNode->m_uCount++] = Entry{entity, 0};
            }
        }
        std::memmove(pending, &pending[keptFrom], sizeof(Entry) * (count - keptFrom));
        m_pxPending->m_uCount = count - keptFrom;
    }

    int32_t GetWalkCount() const { return m_iWalkCount; }
    bool HasPending() const { return m_pxPending != nullptr && m_pxPending->m_uCount != 0; }
    // Whether a walk that is open has had an entity marked removed (the purge then runs when it ends).
    bool HasMarkedNodes() const { return m_bMarkedDuringWalk; }

private:
    friend class Tavik_Classified_List_Walk<T>;

    ClassificationNode* FindClassification(uint32_t classification, ClassificationNode** previousOut) const {
        ClassificationNode* previous = nullptr;
        for (ClassificationNode* classNode = m_pxClassifications; classNode != nullptr;
             previous = classNode, classNode = classNode->m_pxNext) {
            if (classNode->m_uClassification == classification) {
                if (previousOut != nullptr) {
                    *previousOut = previous;
                }
                return classNode;
            }
            if (classNode->m_uClassification > classification) {
                break;
            }
        }
        return nullptr;
    }

    // The pending set goes once the list holds no entity at all.
    void ReleaseIfEmpty() {
        if (m_pxClassifications == nullptr && m_pxPending != nullptr && m_pxPending->m_uCount == 0) {
            Tavik_ClassifiedList_System::FreePendingSet(m_pxPending);
            m_pxPending = nullptr;
        }
    }

    // The entity's entry that a walk meets first.
    Entry* FindInChain(const T* entity) const {
        ClassificationNode* const classNode = FindClassification(entity->GetClassification(), nullptr);
        if (classNode == nullptr) {
            return nullptr;
        }
        for (uint32_t index = classNode->m_uCount; index-- > 0;) {
            if (classNode->m_pxEntries[index].m_pEntity == static_cast<const void*>(entity)) {
                return &classNode->m_pxEntries[index];
            }
        }
        return nullptr;
    }

    // The classification's node, linked in at its ascending place when it is new.
    ClassificationNode* ObtainClassification(uint32_t classification) {
        ClassificationNode** link = &m_pxClassifications;
        while (*link != nullptr && (*link)->m_uClassification < classification) {
            link = &(*link)->m_pxNext;
        }
        if (*link != nullptr && (*link)->m_uClassification == classification) {
            return *link;
        }
        ClassificationNode* const classNode = Tavik_ClassifiedList_System::AllocateClassificationNode();
        if (classNode == nullptr) {
            return nullptr;
        }
        classNode->m_uClassification = classification;
        classNode->m_pxNext = *link;
        *link = classNode;
        return classNode;
    }

    void OpenWalk() {
        ++m_iWalkCount;
        SortPending();
    }

    void CloseWalk() {
        if (--m_iWalkCount > 0 || !m_bMarkedDuringWalk) {
            return;
        }
        m_bMarkedDuringWalk = false;
        ClassificationNode** classLink = &m_pxClassifications;
        while (*classLink != nullptr) {
            ClassificationNode* const classNode = *classLink;
            Entry* const entries = classNode->m_pxEntries;
            uint32_t kept = 0;
            for (uint32_t index = 0; index < classNode->m_uCount; ++index) {
                if (entries[index].m_uRemoved == 0) {
                    entries[kept++] = entries[index];
                }
            }
            classNode->m_uCount = kept;
            if (kept == 0) {
                *classLink = classNode->m_pxNext;
                Tavik_ClassifiedList_System::FreeClassificationNode(classNode);
            } else {
                classLink = &classNode->m_pxNext;
            }
        }
        ReleaseIfEmpty();
    }

    ClassificationNode* m_pxClassifications = nullptr;
    // Entities not yet sorted, the oldest first; null while the list holds none at all.
    ClassificationNode* m_pxPending = nullptr;
    int32_t m_iWalkCount = 0;
    // Set when Remove marks an entry during a walk; entries are marked at no other time, so without it
    // the arrays hold nothing to purge. Cleared by the purge.
    bool m_bMarkedDuringWalk = false;
};

// One walk over a classified list in ascending classification, each from its newest entity. The walk's
// place is taken before an entity is handed out, so the caller may remove (or delete) the current one;
// entities sorted in during the walk are visited when their classification has not been reached yet.
// Entries marked removed are handed out too: their entities are still alive, and callers test the
// destroyed mark where they need to.
template <class T>
class Tavik_Classified_List_Walk {
public:
    explicit Tavik_Classified_List_Walk(Tavik_Classified_List<T>& list) : m_pxList(&list) {
        list.OpenWalk();
        m_pxClass = list.m_pxClassifications;
        m_uLeft = m_pxClass != nullptr ? m_pxClass->m_uCount : 0;
    }
    ~Tavik_Classified_List_Walk() { m_pxList->CloseWalk(); }
    Tavik_Classified_List_Walk(const Tavik_Classified_List_Walk&) = delete;
    Tavik_Classified_List_Walk& operator=(const Tavik_Classified_List_Walk&) = delete;

    // The next entity, or null at the end.
    T* Next() {
        while (m_pxClass != nullptr) {
            if (m_uLeft != 0) {
                // Read the array each time: an entity sorted in meanwhile may have moved it.
                const Tavik_ClassifiedList_Entry* const entries = m_pxClass->m_pxEntries;
                --m_uLeft;
                return static_cast<T*>(entries[m_uLeft].m_pEntity);
            }
            // Read the following classification only now: one linked in during the walk is visited, and
            // so is every entity sorted into it before the walk gets there.
            m_pxClass = m_pxClass->m_pxNext;
            m_uLeft = m_pxClass != nullptr ? m_pxClass->m_uCount : 0;
        }
        return nullptr;
    }

private:
    Tavik_Classified_List<T>* m_pxList;
    Tavik_ClassifiedList_ClassificationNode* m_pxClass = nullptr;
    // Entries of the current classification still to hand out, from the back.
    uint32_t m_uLeft = 0;
};
