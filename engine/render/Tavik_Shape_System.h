// The shape registry: per shape (by the hash of its name) its collision data, its debris fragment type
// and the data word of the shape-data chunk. The level's shape chunks fill it; drawing goes through the
// shape renderer, whose mesh data arrives separately in resource-file chunks.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_TemplateHashTree.h"

class Tavik_Bounding_Box;
class Tavik_Chunk_Memory_Stream;
class Tavik_CollisionMesh;
class Tavik_Collision_Box;

class Tavik_Shape {
public:
    // Shape data word bits.
    static constexpr uint32_t DATA_HAS_BOX = 0x1;
    static constexpr uint32_t DATA_NO_COLLISION = 0x2;
    static constexpr uint32_t DATA_NOT_DRAWN = 0x4;
    // Payload flag bits: which parts follow the flags word.
    static constexpr uint32_t PAYLOAD_COLLISION_MESH = 0x1;
    static constexpr uint32_t PAYLOAD_RENDER_DATA = 0x2;
    static constexpr uint32_t PAYLOAD_FRAGMENT_TYPE = 0x4;
    static constexpr uint32_t PAYLOAD_SECOND_MESH = 0x8;
    // The console's render data inside a shape payload, passed over.
    static constexpr uint32_t RENDER_DATA_SIZE = 260;

    Tavik_Shape() = default;
    virtual ~Tavik_Shape();
    Tavik_Shape(const Tavik_Shape&) = delete;
    Tavik_Shape& operator=(const Tavik_Shape&) = delete;

    uint32_t m_uShapeData = 0;
    uint32_t m_uHash = 0;
    // Hash of the shape's debris set; 0 for none.
    uint32_t m_uFragmentType = 0;
    // Owned.
    Tavik_CollisionMesh* m_pxCollisionMesh = nullptr;
    Tavik_CollisionMesh* m_pxSecondCollisionMesh = nullptr;
    // Owned; made from the shape-data chunk's box.
    Tavik_Collision_Box* m_pxCollisionBox = nullptr;
};

class Tavik_Shape_Handler : public Tavik_TemplateHashTree<Tavik_Shape> {
public:
    // Builds a shape from the payload in the stream (from its position to its end). False while the
    // store is locked, for an id already present, or for a payload that is cut short or malformed (no
    // shape is added then).
    bool NewShape(uint32_t uShapeID, Tavik_Chunk_Memory_Stream& xStream);
    // Stores the data word and, when given, a collision box with the shape of that id (none: nothing).
    void SetShapeData(uint32_t uShapeID, uint32_t uFlags, const Tavik_Bounding_Box* pxBox);
};

class Tavik_Shape_System {
public:
    // Registers the shape chunk readers.
    static void Initialise();
    // Free every shape.
    static void Shutdown();
    static void Reset();

    static Tavik_Shape_Handler s_xHandler;
};
