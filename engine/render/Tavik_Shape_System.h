// The shape registry: per shape (by the hash of its name) its collision data, its debris fragment type
// and the data word of the shape-data chunk. The level's shape chunks fill it; drawing goes through the
// shape renderer, whose mesh data arrives separately in resource-file chunks (in either order).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_TemplateHashTree.h"

class Tavik_Bounding_Box;
class Tavik_Chunk_Memory_Stream;
class Tavik_CollisionMesh;
class Tavik_Collision_Box;
class Tavik_Collision_Object;
class Tavik_Shape_Instance;

// A shape's own render data. On this console it carries nothing: the mesh lives in the shape renderer.
class Tavik_Shape_RenderData {
public:
    virtual ~Tavik_Shape_RenderData() = default;
    virtual uint32_t GetChunkBufferSize() const { return 0; }
    virtual void FillInChunkBuffer(uint8_t* /*pucBuffer*/) const {}
    virtual void Load() {}
    virtual uint32_t GetFragmentHashFromMesh() const { return 0; }
};

class Tavik_Platform_Shape_RenderData : public Tavik_Shape_RenderData {};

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

    // The shape's material (engine id) as its mesh gives it; -1 when there is no mesh.
    int32_t Platform_GetMaterialIdx() const;
    // False when the material blends (flag 0x2) or is marked translucent (0x1000); true without one.
    bool Platform_IsOpaque() const;
    // Lights the instance, then draws the mesh at the instance's placement for the cameras in the mask.
    // The packed colour is not used on this console.
    static void Platform_Render(const Tavik_Shape_Instance* pxInstance, uint32_t uPackedColour, uint32_t uCameraMask);
    // The game's draw of a shape instance.
    static void Project_Render(const Tavik_Shape_Instance* pxInstance, uint32_t uPackedColour, uint32_t uCameraMask);
    // A replacement for the game's draw, used when set (null by default; tests watch draws through it).
    using RenderFunction = void (*)(const Tavik_Shape_Instance* pxInstance, uint32_t uPackedColour, uint32_t uCameraMask);
    static RenderFunction s_pfnRenderFunction;
    // The box of the shape's mesh as the renderer loaded it; false when no mesh of that hash is loaded.
    static bool Platform_GetMeshBox(uint32_t uHash, Tavik_Bounding_Box& xBox);

    // Stores the data word; a given box resizes the collision box, or makes one.
    void SetShapeData(uint32_t uData, const Tavik_Bounding_Box* pxBox);
    // The shape's local bounds for culling and world boxes: the collision mesh, or for a shape without
    // one the box of its render mesh; null when neither has arrived.
    const Tavik_Collision_Object* GetBounds() const;
    // Gives a shape without a collision mesh the box of its render mesh (nothing when it has a mesh).
    void SetMeshBounds(const Tavik_Bounding_Box& xBox);

    uint32_t m_uShapeData = 0;
    uint32_t m_uHash = 0;
    // Hash of the shape's debris set; 0 for none.
    uint32_t m_uFragmentType = 0;
    // Owned.
    Tavik_CollisionMesh* m_pxCollisionMesh = nullptr;
    Tavik_CollisionMesh* m_pxSecondCollisionMesh = nullptr;
    // Owned; made from the shape-data chunk's box.
    Tavik_Collision_Box* m_pxCollisionBox = nullptr;
    // Owned; null on this console's shapes unless the payload carried render data.
    Tavik_Platform_Shape_RenderData* m_pxRenderData = nullptr;
    // Owned; the render mesh's box standing in for the bounds of a shape without a collision mesh, so
    // that placing and culling it never reads a missing mesh.
    Tavik_Collision_Box* m_pxMeshBounds = nullptr;
};

class Tavik_Shape_Handler : public Tavik_TemplateHashTree<Tavik_Shape> {
public:
    // Builds a shape from the payload in the stream (from its position to its end). Null while the
    // store is locked, for an id already present, or for a payload that is cut short or malformed (no
    // shape is added then).
    Tavik_Shape* NewShape(uint32_t uShapeID, Tavik_Chunk_Memory_Stream& xStream);
    // Stores the data word and, when given, a collision box with the shape of that id (none: nothing).
    void SetShapeData(uint32_t uShapeID, uint32_t uFlags, const Tavik_Bounding_Box* pxBox);
    // The render mesh of the id has loaded: a registered shape without a collision mesh takes its box.
    void SetMeshBounds(uint32_t uShapeID, const Tavik_Bounding_Box& xBox);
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
