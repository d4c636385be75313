// A randomised binary search tree from keys to slot numbers: each node carries the size of its subtree,
// and every insertion puts its key at the root of a subtree with probability 1 / (size + 1), so the tree
// stays shallow on average whatever order the keys come in, with no rebalancing beyond the sizes. A new
// key takes the node count as its slot, which keeps the slots of a tree used as an index into a dense
// array equal to 0 .. count - 1 as long as the owner moves its last entry into a removed slot. Random
// decisions take steps of the engine's shared generator.
#pragma once

#include <new>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Random.h"

template <typename KEY>
struct Tavik_RandTree_Node {
    KEY m_xKey{};
    int32_t m_iSlot = -1;
    Tavik_RandTree_Node* m_pxLeft = nullptr;
    Tavik_RandTree_Node* m_pxRight = nullptr;
    uint32_t m_uSize = 1;
};

template <typename KEY>
class Tavik_RandTree {
public:
    using Node = Tavik_RandTree_Node<KEY>;
    static constexpr uint32_t kMaxSize = 0x7FFFFFFFu;

    Tavik_RandTree() = default;
    ~Tavik_RandTree() { Clear(); }
    Tavik_RandTree(const Tavik_RandTree&) = delete;
    Tavik_RandTree& operator=(const Tavik_RandTree&) = delete;

    // Inserts the key; its slot (an existing key keeps its own). -1 when no node could be had.
    int32_t Insert(const KEY& xKey) {
        int32_t iSlot = -1;
        m_pxRoot = InsertRecursive(m_pxRoot, xKey, iSlot);
        return iSlot;
    }
    // Removes the key; the slot it held, -1 when the key was not in the tree (nothing changes then).
    int32_t Delete(const KEY& xKey) {
        int32_t iSlot = -1;
        m_pxRoot = DeleteRecursive(m_pxRoot, xKey, iSlot);
        return iSlot;
    }
    // The slot of the key, -1 when it is not in the tree.
    int32_t FindNodeIndexByKey(const KEY& xKey) const {
        const Node* const pxNode = FindNode(xKey);
        return pxNode != nullptr ? pxNode->m_iSlot : -1;
    }
    // Gives the key's node another slot (the owner moved its entry); false when the key is absent.
    bool SetSlot(const KEY& xKey, int32_t iSlot) {
        Node* const pxNode = const_cast<Node*>(FindNode(xKey));
        if (pxNode == nullptr) {
            return false;
        }
        pxNode->m_iSlot = iSlot;
        return true;
    }
    void Clear() {
        FreeRecursive(m_pxRoot);
        m_pxRoot = nullptr;
        m_uNodeCount = 0;
    }
    uint32_t GetNodeCount() const { return m_uNodeCount; }
    const Node* GetRoot() const { return m_pxRoot; }

private:
    static float Draw() {
        return static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) / 2147483648.0f;
    }
    static uint32_t SizeOf(const Node* pxNode) { return pxNode != nullptr ? pxNode->m_uSize : 0u; }
    static void Resize(Node* pxNode) { pxNode->m_uSize = SizeOf(pxNode->m_pxLeft) + SizeOf(pxNode->m_pxRight) + 1u; }

    const Node* FindNode(const KEY& xKey) const {
        const Node* pxNode = m_pxRoot;
        while (pxNode != nullptr && !(pxNode->m_xKey == xKey)) {
            pxNode = xKey < pxNode->m_xKey ? pxNode->m_pxLeft : pxNode->m_pxRight;
        }
        return pxNode;
    }
    static Node* RotateRight(Node* pxNode) {
        Node* const pxLeft = pxNode->m_pxLeft;
        pxNode->m_pxLeft = pxLeft->m_pxRight;
        pxLeft->m_pxRight = pxNode;
        Resize(pxNode);
        Resize(pxLeft);
        return pxLeft;
    }
    static Node* RotateLeft(Node* pxNode) {
        Node* const pxRight = pxNode->m_pxRight;
        pxNode->m_pxRight = pxRight->m_pxLeft;
        pxRight->m_pxLeft = pxNode;
        Resize(pxNode);
        Resize(pxRight);
        return pxRight;
    }
    Node* NewNode(const KEY& xKey, int32_t& iSlot) {
        Node* const pxNode = new (std::nothrow) Node;
        if (pxNode == nullptr) {
            iSlot = -1;
            return nullptr;
        }
        pxNode->m_xKey = xKey;
        pxNode->m_iSlot = static_cast<int32_t>(m_uNodeCount);
        ++m_uNodeCount;
        iSlot = pxNode->m_iSlot;
        return pxNode;
    }
    // Puts the key at the root of the subtree.
    Node* InsertAtRoot(Node* pxNode, const KEY& xKey, int32_t& iSlot, bool& bAdded) {
        if (pxNode == nullptr) {
            Node* const pxNew = NewNode(xKey, iSlot);
            bAdded = pxNew != nullptr;
            return pxNew;
        }
        if (pxNode->m_xKey == xKey) {
            iSlot = pxNode->m_iSlot;
            return pxNode;
        }
        if (xKey < pxNode->m_xKey) {
            pxNode->m_pxLeft = InsertAtRoot(pxNode->m_pxLeft, xKey, iSlot, bAdded);
            if (!bAdded) {
                return pxNode;
            }
            ++pxNode->m_uSize;
            return RotateRight(pxNode);
        }
        pxNode->m_pxRight = InsertAtRoot(pxNode->m_pxRight, xKey, iSlot, bAdded);
        if (!bAdded) {
            return pxNode;
        }
        ++pxNode->m_uSize;
        return RotateLeft(pxNode);
    }
    Node* InsertRecursive(Node* pxNode, const KEY& xKey, int32_t& iSlot) {
        if (pxNode == nullptr) {
            return NewNode(xKey, iSlot);
        }
        if (pxNode->m_xKey == xKey) {
            iSlot = pxNode->m_iSlot;
            return pxNode;
        }
        const uint32_t uCountBefore = m_uNodeCount;
        if (Draw() < 1.0f / static_cast<float>(pxNode->m_uSize + 1u)) {
            bool bAdded = false;
            return InsertAtRoot(pxNode, xKey, iSlot, bAdded);
        }
        if (xKey < pxNode->m_xKey) {
            pxNode->m_pxLeft = InsertRecursive(pxNode->m_pxLeft, xKey, iSlot);
        } else {
            pxNode->m_pxRight = InsertRecursive(pxNode->m_pxRight, xKey, iSlot);
        }
        if (m_uNodeCount != uCountBefore) {
            ++pxNode->m_uSize;
        }
        return pxNode;
    }
    static Node* Join(Node* pxA, Node* pxB) {
        if (pxA == nullptr) {
            return pxB;
        }
        if (pxB == nullptr) {
            return pxA;
        }
        const float fU = Draw();
        if (static_cast<float>(pxA->m_uSize) / static_cast<float>(pxA->m_uSize + pxB->m_uSize) > fU) {
            pxA->m_pxRight = Join(pxA->m_pxRight, pxB);
            Resize(pxA);
            return pxA;
        }
        pxB->m_pxLeft = Join(pxA, pxB->m_pxLeft);
        Resize(pxB);
        return pxB;
    }
    Node* DeleteRecursive(Node* pxNode, const KEY& xKey, int32_t& iSlot) {
        if (pxNode == nullptr) {
            return nullptr;
        }
        if (pxNode->m_xKey == xKey) {
            iSlot = pxNode->m_iSlot;
            Node* const pxJoined = Join(pxNode->m_pxLeft, pxNode->m_pxRight);
            delete pxNode;
            --m_uNodeCount;
            return pxJoined;
        }
        if (xKey < pxNode->m_xKey) {
            pxNode->m_pxLeft = DeleteRecursive(pxNode->m_pxLeft, xKey, iSlot);
        } else {
            pxNode->m_pxRight = DeleteRecursive(pxNode->m_pxRight, xKey, iSlot);
        }
        if (iSlot != -1) {
            --pxNode->m_uSize;
        }
        return pxNode;
    }
    static void FreeRecursive(Node* pxNode) {
        if (pxNode == nullptr) {
            return;
        }
        FreeRecursive(pxNode->m_pxLeft);
        FreeRecursive(pxNode->m_pxRight);
        delete pxNode;
    }

    Node* m_pxRoot = nullptr;
    uint32_t m_uNodeCount = 0;
};
