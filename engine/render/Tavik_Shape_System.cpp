/*
 * Builds shapes from chunk payloads and keeps them in one static registry, looked up by the hash
 * of the shape's name. NewShape parses a payload and hands its parts to a new node, while the
 * handler's SetShapeData and SetMeshBounds look the shape up by hash and forward to it, doing
 * nothing when the hash is unknown. A shape therefore has to be registered before its data word
 * can be stored. The mesh box has a second route, because NewShape also asks the renderer for one
 * already loaded.
 */
#include "engine/render/Tavik_Shape_System.h"

#include <new>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/render/Tavik_Chunk_Shape.h"
#include "engine/render/Tavik_Chunk_ShapeData.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

Tavik_Shape_Handler Tavik_Shape_System::s_xHandler;
Tavik_Shape::RenderFunction Tavik_Shape::s_pfnRenderFunction = nullptr;

namespace {

// A mesh from the reader; null (and the reader where it was) when the data is malformed.
Tavik_CollisionMesh* ReadMesh(Tavik_DataReader& xReader, bool& bFailed) {
    Tavik_CollisionMesh* pxMesh = new (std::nothrow) Tavik_CollisionMesh(xReader);
    if (pxMesh == nullptr || !pxMesh->IsValid()) {
        delete pxMesh;
        bFailed = true;
        return nullptr;
    }
    return pxMesh;
}

}  // namespace

Tavik_Shape::~Tavik_Shape() {
    delete m_pxCollisionMesh;
    delete m_pxSecondCollisionMesh;
    delete m_pxCollisionBox;
    delete m_pxRenderData;
    delete m_pxMeshBounds;
}

void Tavik_Shape::SetShapeData(uint32_t uData, const Tavik_Bounding_Box* pxBox) {
    m_uShapeData = uData;
    // Without a box the data word alone changes, and a collision box made by an earlier call stays
    // as it was.
    if (pxBox == nullptr) {
        return;
    }
    if (m_pxCollisionBox != nullptr) {
        m_pxCollisionBox->ChangeBB(*pxBox);
    } else {
        m_pxCollisionBox = new (std::nothrow) Tavik_Collision_Box(*pxBox);
    }
}

const Tavik_Collision_Object* Tavik_Shape::GetBounds() const {
    // The collision mesh takes precedence; the render mesh's box stands in when there is none.
    if (m_pxCollisionMesh != nullptr) {
        return m_pxCollisionMesh;
    }
    return m_pxMeshBounds;
}

void Tavik_Shape::SetMeshBounds(const Tavik_Bounding_Box& xBox) {
    if (m_pxCollisionMesh != nullptr) {
        return;
    }
    if (m_pxMeshBounds != nullptr) {
        m_pxMeshBounds->ChangeBB(xBox);
    } else {
        m_pxMeshBounds = new (std::nothrow) Tavik_Collision_Box(xBox);
    }
}

Tavik_Shape* Tavik_Shape_Handler::NewShape(uint32_t uShapeID, Tavik_Chunk_Memory_Stream& xStream) {
    if (IsReadOnly() || GetDataByHash(uShapeID) != nullptr || xStream.GetBuffer() == nullptr) {
        return nullptr;
    }
    // Keeps the unsigned subtraction below from wrapping to a huge length when the position lies
    // past the end.
    if (xStream.GetPosition() > xStream.GetSize()) {
        return nullptr;
    }
    Tavik_DataReader xReader(xStream.GetBuffer() + xStream.GetPosition(), xStream.GetSize() - xStream.GetPosition());
    uint32_t uFlags = 0;
    if (!xReader.ReadU32(uFlags)) {
        return nullptr;
    }
    bool bFailed = false;
    Tavik_CollisionMesh* pxMesh = nullptr;
    Tavik_CollisionMesh* pxSecondMesh = nullptr;
    Tavik_Platform_Shape_RenderData* pxRenderData = nullptr;
    uint32_t uFragmentType = 0;
    // The parts sit back to back in this fixed order, so each read starts where the last one
    // stopped. Flags of 0x5, for example, mean a mesh followed directly by the fragment type, with
    // no render data to skip.
    if ((uFlags & Tavik_Shape::PAYLOAD_COLLISION_MESH) != 0) {
        pxMesh = ReadMesh(xReader, bFailed);
    }
    if (!bFailed && (uFlags & Tavik_Shape::PAYLOAD_RENDER_DATA) != 0) {
        if (!xReader.Skip(Tavik_Shape::RENDER_DATA_SIZE)) {
            bFailed = true;
        } else {
            pxRenderData = new (std::nothrow) Tavik_Platform_Shape_RenderData;
        }
    }
    if (!bFailed && (uFlags & Tavik_Shape::PAYLOAD_FRAGMENT_TYPE) != 0) {
        bFailed = !xReader.ReadU32(uFragmentType);
    }
    if (!bFailed && (uFlags & Tavik_Shape::PAYLOAD_SECOND_MESH) != 0) {
        pxSecondMesh = ReadMesh(xReader, bFailed);
    }
    // The node is added after the whole payload has been read, so a malformed one leaves no
    // half-filled shape registered. Until the handover below these locals own the parts, hence the
    // deletes.
    Tavik_Shape* pxShape = bFailed ? nullptr : AddNode(uShapeID);
    if (pxShape == nullptr) {
        delete pxMesh;
        delete pxSecondMesh;
        delete pxRenderData;
        return nullptr;
    }
    pxShape->m_uHash = uShapeID;
    pxShape->m_uFragmentType = uFragmentType;
    // Ownership passes to the shape here, and its destructor frees the parts from now on.
    pxShape->m_pxCollisionMesh = pxMesh;
    pxShape->m_pxSecondCollisionMesh = pxSecondMesh;
    pxShape->m_pxRenderData = pxRenderData;
    // Meshes and shape chunks arrive in no fixed order: a mesh already loaded gives its box now, a later
    // one through SetMeshBounds.
    Tavik_Bounding_Box xMeshBox;
    if (pxMesh == nullptr && Tavik_Shape::Platform_GetMeshBox(uShapeID, xMeshBox)) {
        pxShape->SetMeshBounds(xMeshBox);
    }
    return pxShape;
}

void Tavik_Shape_Handler::SetShapeData(uint32_t uShapeID, uint32_t uFlags, const Tavik_Bounding_Box* pxBox) {
    Tavik_Shape* pxShape = GetDataByHash(uShapeID);
    if (pxShape != nullptr) {
        pxShape->SetShapeData(uFlags, pxBox);
    }
}

void Tavik_Shape_Handler::SetMeshBounds(uint32_t uShapeID, const Tavik_Bounding_Box& xBox) {
    Tavik_Shape* pxShape = GetDataByHash(uShapeID);
    if (pxShape != nullptr) {
        pxShape->SetMeshBounds(xBox);
    }
}

void Tavik_Shape_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SHAP"), &Tavik_RunChunkReader<Tavik_Chunk_Shape>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SHPD"), &Tavik_RunChunkReader<Tavik_Chunk_ShapeData>);
}

// Empties the registry; the chunk readers set by Initialise are left registered.
void Tavik_Shape_System::Shutdown() { s_xHandler.Clear(); }

void Tavik_Shape_System::Reset() { s_xHandler.Clear(); }
