#include "engine/render/Tavik_Shape_System.h"

#include <new>

#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/render/Tavik_Chunk_Shape.h"
#include "engine/render/Tavik_Chunk_ShapeData.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"

Tavik_Shape_Handler Tavik_Shape_System::s_xHandler;

namespace {

// A mesh from the cursor; null (and the cursor where it was) when the data is malformed.
Tavik_CollisionMesh* ReadMesh(const uint8_t*& pCursor, const uint8_t* pEnd, bool& bFailed) {
    Tavik_CollisionMesh* pxMesh = new (std::nothrow) Tavik_CollisionMesh(pCursor, pEnd);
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
}

bool Tavik_Shape_Handler::NewShape(uint32_t uShapeID, Tavik_Chunk_Memory_Stream& xStream) {
    if (IsReadOnly() || GetDataByHash(uShapeID) != nullptr || xStream.GetBuffer() == nullptr) {
        return false;
    }
    const uint8_t* pCursor = xStream.GetBuffer() + xStream.GetPosition();
    const uint8_t* const pEnd = xStream.GetBuffer() + xStream.GetSize();
    if (pEnd - pCursor < 4) {
        return false;
    }
    const uint32_t uFlags = Tavik_BigEndian::ReadU32(pCursor);
    pCursor += 4;
    bool bFailed = false;
    Tavik_CollisionMesh* pxMesh = nullptr;
    Tavik_CollisionMesh* pxSecondMesh = nullptr;
    uint32_t uFragmentType = 0;
    if ((uFlags & Tavik_Shape::PAYLOAD_COLLISION_MESH) != 0) {
        pxMesh = ReadMesh(pCursor, pEnd, bFailed);
    }
    if (!bFailed && (uFlags & Tavik_Shape::PAYLOAD_RENDER_DATA) != 0) {
        if (pEnd - pCursor < static_cast<ptrdiff_t>(Tavik_Shape::RENDER_DATA_SIZE)) {
            bFailed = true;
        } else {
            pCursor += Tavik_Shape::RENDER_DATA_SIZE;
        }
    }
    if (!bFailed && (uFlags & Tavik_Shape::PAYLOAD_FRAGMENT_TYPE) != 0) {
        if (pEnd - pCursor < 4) {
            bFailed = true;
        } else {
            uFragmentType = Tavik_BigEndian::ReadU32(pCursor);
            pCursor += 4;
        }
    }
    if (!bFailed && (uFlags & Tavik_Shape::PAYLOAD_SECOND_MESH) != 0) {
        pxSecondMesh = ReadMesh(pCursor, pEnd, bFailed);
    }
    Tavik_Shape* pxShape = bFailed ? nullptr : AddNode(uShapeID);
    if (pxShape == nullptr) {
        delete pxMesh;
        delete pxSecondMesh;
        return false;
    }
    pxShape->m_uHash = uShapeID;
    pxShape->m_uFragmentType = uFragmentType;
    pxShape->m_pxCollisionMesh = pxMesh;
    pxShape->m_pxSecondCollisionMesh = pxSecondMesh;
    return true;
}

void Tavik_Shape_Handler::SetShapeData(uint32_t uShapeID, uint32_t uFlags, const Tavik_Bounding_Box* pxBox) {
    Tavik_Shape* pxShape = GetDataByHash(uShapeID);
    if (pxShape == nullptr) {
        return;
    }
    pxShape->m_uShapeData = uFlags;
    if (pxBox != nullptr) {
        delete pxShape->m_pxCollisionBox;
        pxShape->m_pxCollisionBox = new (std::nothrow) Tavik_Collision_Box(*pxBox);
    }
}

void Tavik_Shape_System::Initialise() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SHAP"), &Tavik_RunChunkReader<Tavik_Chunk_Shape>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("SHPD"), &Tavik_RunChunkReader<Tavik_Chunk_ShapeData>);
}

void Tavik_Shape_System::Shutdown() { s_xHandler.Clear(); }

void Tavik_Shape_System::Reset() { s_xHandler.Clear(); }
