// Localised UTF-16 texts found by a 32-bit hash of their name (the lines of video and cutscene
// subtitles). One set at a time: each HTXT chunk replaces the previous set.
#pragma once

#include "engine/core/Tavik_Base.h"

// An unbalanced binary search tree from a name hash to an index of the string array. Its nodes come
// from one block sized for the set's capacity, so freeing it never walks the tree.
class Tavik_HashedLocalisedText_Tree {
public:
    struct Node {
        uint32_t m_uKey;
        int32_t m_iValue;
        Node* m_pxLeft;
        Node* m_pxRight;
    };

    // A tree with room for iCapacity entries; null when the allocation fails.
    static Tavik_HashedLocalisedText_Tree* Create(int32_t iCapacity);
    ~Tavik_HashedLocalisedText_Tree();
    Tavik_HashedLocalisedText_Tree(const Tavik_HashedLocalisedText_Tree&) = delete;
    Tavik_HashedLocalisedText_Tree& operator=(const Tavik_HashedLocalisedText_Tree&) = delete;

    // The node holding the key, or null.
    const Node* Find(uint32_t uKey) const;
    // Adds a leaf; keys below a node's key go left, keys at or above go right. False when full.
    bool Insert(uint32_t uKey, int32_t iValue);
    int32_t GetNumEntries() const { return m_iNumEntries; }

private:
    Tavik_HashedLocalisedText_Tree() = default;

    Node* m_pxRoot = nullptr;
    Node* m_pxNodes = nullptr;
    int32_t m_iNumEntries = 0;
    int32_t m_iCapacity = 0;
    // The limit the tree was made with: the largest signed 32-bit value, never reached in practice.
    int32_t m_iMaxEntries = INT32_MAX;
};

class Tavik_HashedLocalisedText {
public:
    // Frees any current set and clears the statics.
    static void Initialise();
    static void Shutdown();

    // The string stored under the hash, or null when no set is loaded or the hash is not in it.
    static const char16_t* GetString(uint32_t uHash);

    // Whether a text lies inside the loaded set's string data.
    static bool OwnsText(const char16_t* pwszText);

    // For the chunk reader. Frees the current set, then makes room for iCount strings and a buffer of
    // uBufferSize bytes; false when iCount is not above 0 or an allocation fails.
    static bool AllocateStorage(int32_t iCount, uint32_t uBufferSize);
    // Stores the string under the hash unless the set is full or the hash is already present (the
    // first string under a hash stays).
    static bool AddString(uint32_t uHash, const char16_t* pwszString);
    // The set's buffer and its size in 16-bit units.
    static char16_t* GetBuffer() { return s_pcStringBuffer; }
    static uint32_t GetBufferUnits() { return s_uStringBufferUnits; }

    static int32_t s_iArraySize;
    static const char16_t** s_pwszStrings;
    static char16_t* s_pcStringBuffer;
    static uint32_t s_uStringBufferUnits;
    static Tavik_HashedLocalisedText_Tree* s_pxHashTree;

private:
    static void FreeSet();
};
