// Debris fragments: the fragment types that the level's fragment chunks bring, by type id, and the
// throwing of their pieces. A type lists the pieces a shape breaks into (their shapes, start offsets,
// flags and counts) and may instead name an animated skin; thrown pieces are short-lived client-only
// entities that the game creates through the fragment entities' hooks.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Bounding_Box;
class Tavik_Shape_Instance;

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

    // A piece asks for at most this many copies: counts come from level data, and each copy is an
    // entity, so one bad record must not flood the client with debris.
    static constexpr int32_t MAX_COPIES_PER_PIECE = 64;

    // Throws the pieces from an object at the position and orientation: an animated type makes one
    // animated fragment; otherwise every piece not marked as the destroyed shape is thrown count times
    // (capped). Random starts fall inside the box when one is given. With a velocity each piece leaves
    // at that velocity plus the speed in a random direction; without one it flies outward from the
    // object's centre at twice the speed.
    void GenerateFragments(const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                           const Tavik_Bounding_Box* pxBox, const Tavik_Vector_3* pxVelocity, float fSpeed) const;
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

    // Throws the pieces of the type of that id; an unknown id throws nothing.
    static void GenerateFragments(uint32_t uTypeID, const Tavik_Vector_3& xPosition, const Tavik_Matrix_3x3& xOrientation,
                                  const Tavik_Bounding_Box* pxBox, const Tavik_Vector_3* pxVelocity, float fSpeed);
    // Throws the pieces of the fragment type that the instance's shape names, from the instance's pose
    // and within the shape's bounds. Nothing for an instance without a shape hash, an unknown shape or
    // a shape without a fragment type.
    static void GenerateFragments(const Tavik_Shape_Instance& xInstance, const Tavik_Vector_3* pxVelocity, float fSpeed);

    // Type id -> slot.
    static Tavik_TemplateHashTree<int32_t> s_xFragmentTree;
    static Tavik_FragmentType* s_apxFragmentTypes[MAX_FRAGMENT_TYPES];
    static int32_t s_iNumberOfFragmentTypes;
};
