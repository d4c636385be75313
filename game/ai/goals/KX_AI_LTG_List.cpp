/*
 * Keeps the goals as a stack threaded through nodes that come from small blocks. Two chains run
 * side by side: the goal list from m_pxHead, and the blocks from m_pxFirstBlock, whose in-use
 * flags alone say which nodes are taken. Adding claims a node and links it in; removing unlinks it
 * before giving it back.
 */
#include "game/ai/goals/KX_AI_LTG_List.h"

#include <new>

#include "game/ai/goals/KX_AI_LongTermGoal.h"

KX_AI_LTG_List::~KX_AI_LTG_List() { RemoveAll(); }

KX_AI_LTG_List::Node* KX_AI_LTG_List::TakeNode() {
    for (Block* block = m_pxFirstBlock; block != nullptr; block = block->m_pxNext) {
        for (uint32_t index = 0; index < kNodesPerBlock; ++index) {
            if (!block->m_abInUse[index]) {
                block->m_abInUse[index] = true;
                return &block->m_axNodes[index];
            }
        }
    }
    // Value-initialised, so both in-use flags start false; the first node is handed out now and
    // the second serves the next call.
    Block* const block = new (std::nothrow) Block{};
    if (block == nullptr) {
        return nullptr;
    }
    block->m_pxNext = m_pxFirstBlock;
    m_pxFirstBlock = block;
    block->m_abInUse[0] = true;
    return &block->m_axNodes[0];
}

void KX_AI_LTG_List::ReturnNode(Node* node) {
    Block* previous = nullptr;
    for (Block* block = m_pxFirstBlock; block != nullptr; previous = block, block = block->m_pxNext) {
        for (uint32_t index = 0; index < kNodesPerBlock; ++index) {
            if (&block->m_axNodes[index] != node) {
                continue;
            }
            block->m_abInUse[index] = false;
            // One node still in use keeps the whole block; otherwise it is unlinked and freed.
            for (bool inUse : block->m_abInUse) {
                if (inUse) {
                    return;
                }
            }
            (previous != nullptr ? previous->m_pxNext : m_pxFirstBlock) = block->m_pxNext;
            delete block;
            return;
        }
    }
}

bool KX_AI_LTG_List::AddToList(KX_AI_LongTermGoal* goal) {
    if (goal == nullptr) {
        return false;
    }
    Node* const node = TakeNode();
    if (node == nullptr) {
        delete goal;
        return false;
    }
    node->m_pxGoal = goal;
    node->m_pxNext = m_pxHead;
    m_pxHead = node;
    return true;
}

void KX_AI_LTG_List::RemoveHead() {
    Node* const node = m_pxHead;
    if (node == nullptr) {
        return;
    }
    // Unlinked before ReturnNode, which may free the block that holds this node.
    m_pxHead = node->m_pxNext;
    KX_AI_LongTermGoal* const goal = node->m_pxGoal;
    node->m_pxGoal = nullptr;
    node->m_pxNext = nullptr;
    ReturnNode(node);
    // Deleted last, when head and pool are already consistent again.
    delete goal;
}

void KX_AI_LTG_List::RemoveAll() {
    while (m_pxHead != nullptr) {
        RemoveHead();
    }
}

uint32_t KX_AI_LTG_List::CountGoals() const {
    uint32_t count = 0;
    for (const Node* node = m_pxHead; node != nullptr; node = node->m_pxNext) {
        ++count;
    }
    return count;
}

uint32_t KX_AI_LTG_List::CountBlocks() const {
    uint32_t count = 0;
    for (const Block* block = m_pxFirstBlock; block != nullptr; block = block->m_pxNext) {
        ++count;
    }
    return count;
}
