// Debris fragments: the fragment types that the level's fragment chunks bring, by type id. A type lists
// the pieces a shape breaks into (their shapes, start offsets, flags and counts) and may instead name an
// animated skin. Spawning the pieces as short-lived client entities is not built yet.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/core/Tavik_Vector_3.h"

// One piece of a type, as the fragment chunk stores it.
struct Tavik_Fragment {
    static constexpr uint32_t FLAG_USE_OFFSET = 0x1;
    static constexpr uint32_t FLAG_DESTROYED_SHAPE = 0x2;

    uint32_t m_uShapeHash = 0;
    // Start position in the broken object's space.
    Tavik_Vector_3 m_xOffset;
    uint32_t m_uFlags = 0;
    // Copies to throw.
    int32_t m_iCount = 1;
};

struct Tavik_FragmentType {
    Tavik_FragmentType() = default;
    ~Tavik_FragmentType();
    Tavik_FragmentType(const Tavik_FragmentType&) = delete;
    Tavik_FragmentType& operator=(const Tavik_FragmentType&) = delete;

    uint32_t m_uTypeID = 0;
    int32_t m_iNumFragments = 0;
    // Owned (Tavik_Malloc), m_iNumFragments pieces.
    Tavik_Fragment* m_pxFragments = nullptr;
    // The type is an animated skin; its id is then both the skin's and the animation's name hash.
    bool m_bAnimated = false;
};

class Tavik_Fragment_System {
public:
    static constexpr int32_t MAX_FRAGMENT_TYPES = 100;

    // Registers the fragment chunk reader; no types.
    static void Initialise();
    // Free every type.
    static void Shutdown();
    static void Reset();

    // A new empty type for an id, true. For an id already known the existing type and false; with all
    // slots in use null and false, nothing added.
    static bool NewFragmentType(uint32_t uTypeID, Tavik_FragmentType*& pxType);
    // Null for an unknown id.
    static Tavik_FragmentType* GetFragmentType(uint32_t uTypeID);
    // The shape of the type's first piece marked as the destroyed shape; 0 when there is none.
    static uint32_t GetDestroyedShapeHash(uint32_t uTypeID);

    // Type id -> slot.
    static Tavik_TemplateHashTree<int32_t> s_xFragmentTree;
    static Tavik_FragmentType* s_apxFragmentTypes[MAX_FRAGMENT_TYPES];
    static int32_t s_iNumberOfFragmentTypes;
};
