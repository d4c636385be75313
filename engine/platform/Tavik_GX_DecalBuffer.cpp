#include "engine/platform/Tavik_GX_DecalBuffer.h"

#include <new>

#include "console/graphics.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Cameras.h"
#include "engine/render/Tavik_Render.h"

namespace gfx = console::gfx;

Tavik_GX_DecalBuffer* g_pxFirstDecalBuffer = nullptr;

namespace {

constexpr uint8_t kVertexFormat = 3;
constexpr int32_t kDecalTriangleCounter = 10;

}  // namespace

bool Tavik_GX_DecalBuffer::AddStrip(const Tavik_Decal_Vertex* vertices, uint32_t count) {
    // A strip written with its two join vertices must fit the ring, or the wrap below could not make
    // room for it and the write would run past the vertices.
    const uint32_t capacity = m_uCapacity < kRoom ? m_uCapacity : kRoom;
    if (vertices == nullptr || count == 0 || count + 2 > capacity) {
        return false;
    }
    if (m_uWriteIndex + count + 2 > capacity) {
        m_uWriteIndex = 0;
    }
    // The first and last vertices repeated join this strip to its neighbours by degenerate triangles.
    m_axVertices[m_uWriteIndex++] = vertices[0];
    for (uint32_t index = 0; index < count; ++index) {
        m_axVertices[m_uWriteIndex++] = vertices[index];
    }
    m_axVertices[m_uWriteIndex++] = vertices[count - 1];

    if (m_uWriteIndex < m_uHighWaterMark) {
        // The strip just written covered only the front of an old one: collapse what is left of that
        // old strip onto our last vertex, up to the next join, so no half-decal is drawn.
        for (uint32_t index = m_uWriteIndex; index + 1 < m_uHighWaterMark; ++index) {
            if (m_axVertices[index] == m_axVertices[index + 1]) {
                break;
            }
            m_axVertices[index] = m_axVertices[index - 1];
        }
    } else {
        m_uHighWaterMark = m_uWriteIndex;
    }
    if (m_uWriteIndex > m_uDrawnCount + 2) {
        m_uDrawnCount = m_uWriteIndex - 2;
    }
    return true;
}

void Tavik_GX_DecalBuffer::Render() {
    if (m_pxTemplate == nullptr || m_uHighWaterMark < 3) {
        return;
    }
    Tavik_Render::CurrentStates.SetTextureIndexOrMark(0, m_pxTemplate->m_iTexture);

    const uint32_t vertexCount = m_uDrawnCount + 2;
    Tavik_GX_Cameras::ForEachActive(Tavik_GX_Cameras::kAllCameras, [&] {
        Tavik_GX_Cameras::LoadPulledProjection();
        gfx::Begin(gfx::Primitive::TriangleStrip, kVertexFormat, static_cast<uint16_t>(vertexCount));
        for (uint32_t index = 0; index < vertexCount; ++index) {
            const Tavik_Decal_Vertex& vertex = m_axVertices[index];
            gfx::Position3f(vertex.m_xPosition.x, vertex.m_xPosition.y, vertex.m_xPosition.z);
            gfx::TexCoord2f(vertex.m_fS, vertex.m_fT);
        }
        gfx::End();
        Tavik_Render::s_aiNumberOfTrianglesRendered[kDecalTriangleCounter] += static_cast<int32_t>(m_uDrawnCount);
        Tavik_Render::s_iNumTriPassesRendered += static_cast<int32_t>(m_uDrawnCount);
        Tavik_GX_Cameras::LoadPlainProjection();
    });
}

Tavik_GX_DecalBuffer* Tavik_GX_DecalBuffer::Find(const Tavik_Decal_Template* decalTemplate) {
    for (Tavik_GX_DecalBuffer* buffer = g_pxFirstDecalBuffer; buffer != nullptr; buffer = buffer->m_pxNext) {
        if (buffer->m_pxTemplate == decalTemplate) {
            return buffer;
        }
    }
    return nullptr;
}

Tavik_GX_DecalBuffer* Tavik_GX_DecalBuffer::FindOrCreate(const Tavik_Decal_Template* decalTemplate) {
    Tavik_GX_DecalBuffer* buffer = Find(decalTemplate);
    if (buffer != nullptr) {
        return buffer;
    }
    buffer = new (std::nothrow) Tavik_GX_DecalBuffer;
    if (buffer == nullptr) {
        return nullptr;
    }
    buffer->m_pxTemplate = decalTemplate;
    buffer->m_pxNext = g_pxFirstDecalBuffer;
    g_pxFirstDecalBuffer = buffer;
    return buffer;
}

void Tavik_GX_DecalBuffer::FreeAll() {
    while (g_pxFirstDecalBuffer != nullptr) {
        Tavik_GX_DecalBuffer* const next = g_pxFirstDecalBuffer->m_pxNext;
        delete g_pxFirstDecalBuffer;
        g_pxFirstDecalBuffer = next;
    }
}
