// A registry of entities grouped by classification in ascending order, for the per-frame walks (update,
// render, line of sight, teardown). New entities wait in a pending chain until a later Add or walk sorts
// them by their then-set classification; an entity whose classification is still 0 stays pending and is
// never walked. Removal during a walk only marks the node; the outermost walk purges when it ends, and
// only when something was marked, so the common frame without removals costs no second pass.
//
// Nodes come from Tavik_ClassifiedList_System's pools. T needs GetClassification() and IsDestroyed().
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"

template <class T>
class Tavik_Classified_List_Walk;

template <class T>
class Tavik_Classified_List {
public:
    using Node = Tavik_ClassifiedList_Node;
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
            // Taken out and put back within one walk: the marked node comes back to life in place.
            Node* const node = FindInChain(entity);
            if (node != nullptr && !entity->IsDestroyed()) {
                node->m_uRemoved = 0;
                return true;
            }
        }
        Node* const node = Tavik_ClassifiedList_System::AllocateClassifiedNode();
        if (node == nullptr) {
            return false;
        }
        node->m_pEntity = entity;
        node->m_uRemoved = 0;
        node->m_pxNext = m_pxPending;
        m_pxPending = node;
        return true;
    }

    void Remove(T* entity) {
        if (entity == nullptr) {
            return;
        }
        ClassificationNode* previousClass = nullptr;
        ClassificationNode* classNode = FindClassification(entity->GetClassification(), &previousClass);
        if (classNode != nullptr) {
            Node* previous = nullptr;
            for (Node* node = classNode->m_pxHead; node != nullptr; previous = node, node = node->m_pxNext) {
                if (node->m_pEntity != static_cast<void*>(entity)) {
                    continue;
                }
                if (m_iWalkCount > 0) {
                    node->m_uRemoved = 1;
                    m_bMarkedDuringWalk = true;
                    return;
                }
                (previous != nullptr ? previous->m_pxNext : classNode->m_pxHead) = node->m_pxNext;
                Tavik_ClassifiedList_System::FreeClassifiedNode(node);
                if (classNode->m_pxHead == nullptr) {
                    (previousClass != nullptr ? previousClass->m_pxNext : m_pxClassifications) = classNode->m_pxNext;
                    Tavik_ClassifiedList_System::FreeClassificationNode(classNode);
                }
                return;
            }
        }
        // Walks never visit the pending chain, so a pending node can go at once.
        Node* previous = nullptr;
        for (Node* node = m_pxPending; node != nullptr; previous = node, node = node->m_pxNext) {
            if (node->m_pEntity == static_cast<void*>(entity)) {
                (previous != nullptr ? previous->m_pxNext : m_pxPending) = node->m_pxNext;
                Tavik_ClassifiedList_System::FreeClassifiedNode(node);
                return;
            }
        }
    }

    // Whether the entity has a node that is not marked removed, sorted or pending.
    bool Contains(const T* entity) const {
        for (const Node* node = m_pxPending; node != nullptr; node = node->m_pxNext) {
            if (node->m_pEntity == static_cast<const void*>(entity)) {
                return true;
            }
        }
        const Node* const node = FindInChain(entity);
        return node != nullptr && node->m_uRemoved == 0;
    }

    // Sorts the entities that have been given a classification out of the pending chain.
    void SortPending() {
        Node* node = m_pxPending;
        m_pxPending = nullptr;
        Node** pendingTail = &m_pxPending;
        while (node != nullptr) {
            Node* const next = node->m_pxNext;
            const uint32_t classification = static_cast<T*>(node->m_pEntity)->GetClassification();
            ClassificationNode* classNode = classification != 0 ? ObtainClassification(classification) : nullptr;
            if (classNode == nullptr) {
                // Still unclassified (or no classification node to be had): back to pending, in order.
                node->m_pxNext = nullptr;
                *pendingTail = node;
                pendingTail = &node->m_pxNext;
            } else {
                node->m_pxNext = classNode->m_pxHead;
                classNode->m_pxHead = node;
            }
            node = next;
        }
    }

    int32_t GetWalkCount() const { return m_iWalkCount; }
    bool HasPending() const { return m_pxPending != nullptr; }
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

    Node* FindInChain(const T* entity) const {
        ClassificationNode* const classNode = FindClassification(entity->GetClassification(), nullptr);
        if (classNode == nullptr) {
            return nullptr;
        }
        for (Node* node = classNode->m_pxHead; node != nullptr; node = node->m_pxNext) {
            if (node->m_pEntity == static_cast<const void*>(entity)) {
                return node;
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
        classNode->m_pxHead = nullptr;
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
            Node** link = &classNode->m_pxHead;
            while (*link != nullptr) {
                Node* const node = *link;
                if (node->m_uRemoved != 0) {
                    *link = node->m_pxNext;
                    Tavik_ClassifiedList_System::FreeClassifiedNode(node);
                } else {
                    link = &node->m_pxNext;
                }
            }
            if (classNode->m_pxHead == nullptr) {
                *classLink = classNode->m_pxNext;
                Tavik_ClassifiedList_System::FreeClassificationNode(classNode);
            } else {
                classLink = &classNode->m_pxNext;
            }
        }
    }

    ClassificationNode* m_pxClassifications = nullptr;
    Node* m_pxPending = nullptr;
    int32_t m_iWalkCount = 0;
    // Set when Remove marks a node during a walk; nodes are marked at no other time, so without it the
    // chains hold nothing to purge. Cleared by the purge.
    bool m_bMarkedDuringWalk = false;
};

// One walk over a classified list in ascending classification, each chain from its front. The next
// node is taken before an entity is handed out, so the caller may remove (or delete) the current one.
// Nodes marked removed are handed out too: their entities are still alive, and callers test the
// destroyed mark where they need to.
template <class T>
class Tavik_Classified_List_Walk {
public:
    explicit Tavik_Classified_List_Walk(Tavik_Classified_List<T>& list) : m_pxList(&list) {
        list.OpenWalk();
        m_pxClass = list.m_pxClassifications;
        m_pxNext = m_pxClass != nullptr ? m_pxClass->m_pxHead : nullptr;
    }
    ~Tavik_Classified_List_Walk() { m_pxList->CloseWalk(); }
    Tavik_Classified_List_Walk(const Tavik_Classified_List_Walk&) = delete;
    Tavik_Classified_List_Walk& operator=(const Tavik_Classified_List_Walk&) = delete;

    // The next entity, or null at the end.
    T* Next() {
        while (m_pxClass != nullptr) {
            if (m_pxNext != nullptr) {
                Tavik_ClassifiedList_Node* const node = m_pxNext;
                m_pxNext = node->m_pxNext;
                return static_cast<T*>(node->m_pEntity);
            }
            // Read the following classification only now: one linked in during the walk is visited.
            m_pxClass = m_pxClass->m_pxNext;
            m_pxNext = m_pxClass != nullptr ? m_pxClass->m_pxHead : nullptr;
        }
        return nullptr;
    }

private:
    Tavik_Classified_List<T>* m_pxList;
    Tavik_ClassifiedList_ClassificationNode* m_pxClass = nullptr;
    Tavik_ClassifiedList_Node* m_pxNext = nullptr;
};
