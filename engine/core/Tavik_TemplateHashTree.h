// A registry of records keyed by a 32-bit hash: an unbalanced binary search tree of nodes, each holding
// its key and one record (keys below a node's key go left, others right). A tree can be made read-only
// (nothing is added) and can name a further tree that lookups consult when a key is not in this one.
// Nodes come from the engine's heap; a node that cannot be had is simply not added.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"

template <typename T>
class Tavik_TemplateHashTree {
public:
    struct Node {
        uint32_t m_uKey = 0;
        T m_xData{};
        Node* m_pxLeft = nullptr;
        Node* m_pxRight = nullptr;
    };

    Tavik_TemplateHashTree() = default;
    ~Tavik_TemplateHashTree() { Clear(); }
    Tavik_TemplateHashTree(const Tavik_TemplateHashTree&) = delete;
    Tavik_TemplateHashTree& operator=(const Tavik_TemplateHashTree&) = delete;

    // The record under the key in this tree or, failing that, along the chain of further trees.
    T* GetDataByHash(uint32_t uKey) {
        for (Tavik_TemplateHashTree* pxTree = this; pxTree != nullptr; pxTree = pxTree->m_pxNextTree) {
            if (T* const pxData = pxTree->GetOwnDataByHash(uKey)) {
                return pxData;
            }
        }
        return nullptr;
    }

    // The record under the key in this tree alone (the chain of further trees is not consulted).
    T* GetOwnDataByHash(uint32_t uKey) {
        Node* pxNode = m_pxRoot;
        while (pxNode != nullptr) {
            if (pxNode->m_uKey == uKey) {
                return &pxNode->m_xData;
            }
            pxNode = uKey < pxNode->m_uKey ? pxNode->m_pxLeft : pxNode->m_pxRight;
        }
        return nullptr;
    }

    // Unhangs and frees the first node under the key in this tree; false when there is none.
    bool RemoveNode(uint32_t uKey) {
        Node** ppxSlot = &m_pxRoot;
        while (*ppxSlot != nullptr && (*ppxSlot)->m_uKey != uKey) {
            ppxSlot = uKey < (*ppxSlot)->m_uKey ? &(*ppxSlot)->m_pxLeft : &(*ppxSlot)->m_pxRight;
        }
        Node* const pxNode = *ppxSlot;
        if (pxNode == nullptr) {
            return false;
        }
        if (pxNode->m_pxLeft == nullptr) {
            *ppxSlot = pxNode->m_pxRight;
        } else if (pxNode->m_pxRight == nullptr) {
            *ppxSlot = pxNode->m_pxLeft;
        } else {
            // The smallest node of the right subtree takes the removed node's place.
            Node** ppxSuccessor = &pxNode->m_pxRight;
            while ((*ppxSuccessor)->m_pxLeft != nullptr) {
                ppxSuccessor = &(*ppxSuccessor)->m_pxLeft;
            }
            Node* const pxSuccessor = *ppxSuccessor;
            *ppxSuccessor = pxSuccessor->m_pxRight;
            pxSuccessor->m_pxLeft = pxNode->m_pxLeft;
            pxSuccessor->m_pxRight = pxNode->m_pxRight;
            *ppxSlot = pxSuccessor;
        }
        delete pxNode;
        --m_uNumNodes;
        return true;
    }

    // Hangs a new record (value-initialised) under the key where it belongs in this tree. Null when the
    // tree is read-only or the node cannot be allocated. The key is not looked up first.
    T* AddNode(uint32_t uKey) { return Insert(uKey, false); }

    // The same for a key not yet in this tree, found in the one walk down: null also when the key is
    // there already.
    T* AddNewNode(uint32_t uKey) { return Insert(uKey, true); }

    // Calls fn(record) for every record of this tree, then frees every
    // node: no root, count 0. The chain link and the read-only flag stay.
    template <typename FN>
    void Clear(FN&& fn) {
        FreeNode(m_pxRoot, fn);
        m_pxRoot = nullptr;
        m_uNumNodes = 0;
    }
    void Clear() {
        Clear([](T&) {});
    }

    // Calls fn(key, record) for every record of this tree in key order.
    template <typename FN>
    void ForEach(FN&& fn) {
        Walk(m_pxRoot, fn);
    }

    uint32_t GetNumNodes() const { return m_uNumNodes; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly) { m_bReadOnly = bReadOnly; }
    Tavik_TemplateHashTree* GetNextTree() const { return m_pxNextTree; }
    void SetNextTree(Tavik_TemplateHashTree* pxNext) { m_pxNextTree = pxNext; }

    // Calls fn(key, record) for every record of this tree, each node after both of its subtrees. The
    // tree must not change during the walk.
    template <typename FN>
    void ForEachChildrenFirst(FN&& fn) {
        if (m_pxRoot == nullptr) {
            return;
        }
        Node** const ppxStack = new (std::nothrow) Node*[m_uNumNodes];
        if (ppxStack == nullptr) {
            return;
        }
        uint32_t uDepth = 0;
        Node* pxNode = m_pxRoot;
        Node* pxLastVisited = nullptr;
        while (pxNode != nullptr || uDepth > 0) {
            while (pxNode != nullptr && uDepth < m_uNumNodes) {
                ppxStack[uDepth++] = pxNode;
                pxNode = pxNode->m_pxLeft;
            }
            Node* const pxTop = ppxStack[uDepth - 1];
            if (pxTop->m_pxRight != nullptr && pxTop->m_pxRight != pxLastVisited) {
                pxNode = pxTop->m_pxRight;
            } else {
                fn(pxTop->m_uKey, pxTop->m_xData);
                pxLastVisited = pxTop;
                --uDepth;
            }
        }
        delete[] ppxStack;
    }

private:
    // One walk down to the key's empty slot; a key met on the way refuses the node when it must be new.
    T* Insert(uint32_t uKey, bool bMustBeNew) {
        if (m_bReadOnly) {
            return nullptr;
        }
        Node** ppxSlot = &m_pxRoot;
        while (*ppxSlot != nullptr) {
            if (bMustBeNew && (*ppxSlot)->m_uKey == uKey) {
                return nullptr;
            }
            ppxSlot = uKey < (*ppxSlot)->m_uKey ? &(*ppxSlot)->m_pxLeft : &(*ppxSlot)->m_pxRight;
        }
        Node* const pxNode = new (std::nothrow) Node;
        if (pxNode == nullptr) {
            return nullptr;
        }
        pxNode->m_uKey = uKey;
        *ppxSlot = pxNode;
        ++m_uNumNodes;
        return &pxNode->m_xData;
    }

    // Both walks are iterative: keys from a file may arrive in order and build a chain as deep as the
    // tree is large, which recursion would follow off the end of the stack.
    template <typename FN>
    static void FreeNode(Node* pxNode, FN& fn) {
        // Rotating each left child up turns the tree into a right-going list as it is freed.
        while (pxNode != nullptr) {
            Node* const pxLeft = pxNode->m_pxLeft;
            if (pxLeft != nullptr) {
                pxNode->m_pxLeft = pxLeft->m_pxRight;
                pxLeft->m_pxRight = pxNode;
                pxNode = pxLeft;
                continue;
            }
            Node* const pxRight = pxNode->m_pxRight;
            fn(pxNode->m_xData);
            delete pxNode;
            pxNode = pxRight;
        }
    }
    template <typename FN>
    void Walk(Node* pxNode, FN& fn) {
        if (pxNode == nullptr) {
            return;
        }
        // No path is longer than the node count.
        Node** const ppxStack = new (std::nothrow) Node*[m_uNumNodes];
        if (ppxStack == nullptr) {
            return;
        }
        uint32_t uDepth = 0;
        while (pxNode != nullptr || uDepth > 0) {
            while (pxNode != nullptr && uDepth < m_uNumNodes) {
                ppxStack[uDepth++] = pxNode;
                pxNode = pxNode->m_pxLeft;
            }
            pxNode = ppxStack[--uDepth];
            fn(pxNode->m_uKey, pxNode->m_xData);
            pxNode = pxNode->m_pxRight;
        }
        delete[] ppxStack;
    }

    Node* m_pxRoot = nullptr;
    uint32_t m_uNumNodes = 0;
    bool m_bReadOnly = false;
    Tavik_TemplateHashTree* m_pxNextTree = nullptr;
};
