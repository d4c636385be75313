// A doubly linked list of small values (pointers, in practice) whose nodes come from the general heap one
// at a time. The head is the oldest entry and the tail the newest. Appending can fail when no node can
// be had; the list is then left as it was. The list owns its nodes, never what the values point at.
#pragma once

#include "engine/core/Tavik_Base.h"

#include <new>

template <typename T>
class Tavik_LinkList {
public:
    struct Node {
        T m_xData;
        Node* m_pxPrev = nullptr;
        Node* m_pxNext = nullptr;
    };

    Tavik_LinkList() = default;
    ~Tavik_LinkList() { Clear(); }
    Tavik_LinkList(const Tavik_LinkList&) = delete;
    Tavik_LinkList& operator=(const Tavik_LinkList&) = delete;

    // Adds the value after the tail; false (and nothing changed) when no node can be allocated.
    bool Append(const T& xValue) {
        Node* const pxNode = new (std::nothrow) Node{xValue, m_pxTail, nullptr};
        if (pxNode == nullptr) {
            return false;
        }
        if (m_pxTail != nullptr) {
            m_pxTail->m_pxNext = pxNode;
        } else {
            m_pxHead = pxNode;
        }
        m_pxTail = pxNode;
        ++m_uCount;
        return true;
    }

    // Adds the value before the head; false (and nothing changed) when no node can be allocated.
    bool Prepend(const T& xValue) {
        Node* const pxNode = new (std::nothrow) Node{xValue, nullptr, m_pxHead};
        if (pxNode == nullptr) {
            return false;
        }
        if (m_pxHead != nullptr) {
            m_pxHead->m_pxPrev = pxNode;
        } else {
            m_pxTail = pxNode;
        }
        m_pxHead = pxNode;
        ++m_uCount;
        return true;
    }

    // Unlinks and frees one node of this list; the returned pointer is the node that followed it.
    Node* RemoveNode(Node* pxNode) {
        Node* const pxNext = pxNode->m_pxNext;
        if (pxNode->m_pxPrev != nullptr) {
            pxNode->m_pxPrev->m_pxNext = pxNext;
        } else {
            m_pxHead = pxNext;
        }
        if (pxNext != nullptr) {
            pxNext->m_pxPrev = pxNode->m_pxPrev;
        } else {
            m_pxTail = pxNode->m_pxPrev;
        }
        delete pxNode;
        --m_uCount;
        return pxNext;
    }

    // Removes the first node holding the value; false when there is none.
    bool Remove(const T& xValue) {
        Node* const pxNode = Find(xValue);
        if (pxNode == nullptr) {
            return false;
        }
        RemoveNode(pxNode);
        return true;
    }

    Node* Find(const T& xValue) const {
        for (Node* pxNode = m_pxHead; pxNode != nullptr; pxNode = pxNode->m_pxNext) {
            if (pxNode->m_xData == xValue) {
                return pxNode;
            }
        }
        return nullptr;
    }
    bool Contains(const T& xValue) const { return Find(xValue) != nullptr; }

    void Clear() {
        while (m_pxHead != nullptr) {
            RemoveNode(m_pxHead);
        }
    }

    Node* GetHead() const { return m_pxHead; }
    Node* GetTail() const { return m_pxTail; }
    uint32_t GetCount() const { return m_uCount; }
    bool IsEmpty() const { return m_pxHead == nullptr; }

private:
    Node* m_pxHead = nullptr;
    Node* m_pxTail = nullptr;
    uint32_t m_uCount = 0;
};
