// An AI's stack of long-term goals: a singly linked list whose head is the active goal. Its nodes come
// from a pool of its own in blocks of two, each block freed as soon as none of its nodes is in use, so
// an NPC that pushes and pops goals holds no memory for goals it no longer has. The list owns its goals.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_AI_LongTermGoal;

class KX_AI_LTG_List {
public:
    static constexpr uint32_t kNodesPerBlock = 2;

    struct Node {
        KX_AI_LongTermGoal* m_pxGoal;
        Node* m_pxNext;
    };

    KX_AI_LTG_List() = default;
    // Destroys every goal from the head down, then the pool.
    ~KX_AI_LTG_List();

    KX_AI_LTG_List(const KX_AI_LTG_List&) = delete;
    KX_AI_LTG_List& operator=(const KX_AI_LTG_List&) = delete;

    // The goal becomes the active one. False (the goal is destroyed, since the list owns what it is
    // given) when no node can be had; null is ignored.
    bool AddToList(KX_AI_LongTermGoal* goal);
    // Destroys the active goal; the next becomes active. Nothing on an empty list.
    void RemoveHead();
    void RemoveAll();

    KX_AI_LongTermGoal* GetHead() const { return m_pxHead != nullptr ? m_pxHead->m_pxGoal : nullptr; }
    const Node* GetHeadNode() const { return m_pxHead; }
    uint32_t CountGoals() const;
    // Pool blocks currently allocated.
    uint32_t CountBlocks() const;

private:
    struct Block {
        Node m_axNodes[kNodesPerBlock];
        bool m_abInUse[kNodesPerBlock];
        Block* m_pxNext;
    };

    Node* TakeNode();
    void ReturnNode(Node* node);

    Node* m_pxHead = nullptr;
    Block* m_pxFirstBlock = nullptr;
};
