/*
 * Builds one water surface from a chunk's vertices. The raw bytes are gathered first, then a
 * packet is allocated, its list is sized, filled vertex by vertex and closed. A failure before the
 * filling starts leaves no packet allocated.
 */
#include "engine/fx/Tavik_Chunk_WaterPacket.h"

#include "engine/core/Tavik_BigEndian.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/resource/Tavik_Chunk_GrowingBuffer.h"

bool Tavik_Chunk_WaterPacket::Process(Tavik_Chunk_Stream& xStream) {
    if (m_xHeader.GetVersion() > MAX_VERSION) {
        return false;
    }
    const uint32_t uCount = m_xHeader.GetExtraWord(1);
    if (!Tavik_ChunkCanHold(xStream, uCount, VERTEX_SIZE)) {
        return false;
    }
    // The vertices are read before the list is made: the count is only a claim in a compressed file.
    Tavik_Chunk_GrowingBuffer xVertices;
    if (!xVertices.Append(xStream, uCount * VERTEX_SIZE)) {
        return false;
    }
    Tavik_Water_Packet* const pxPacket = Tavik_Water_System::AllocateWaterPacket();
    if (pxPacket == nullptr) {
        return false;
    }
    Tavik_Platform_Water_Packet& xList = pxPacket->m_xPlatformPacket;
    if (!xList.SetVertexCount(uCount)) {
        // The packet was already taken from the water system, so it has to be given back before
        // leaving.
        Tavik_Water_System::FreeWaterPacket(pxPacket);
        return false;
    }
    pxPacket->m_uModuleIndex = m_xHeader.GetExtraWord(0);
    for (uint32_t u = 0; u < uCount; ++u) {
        const uint8_t* const pVertex = xVertices.GetData() + u * VERTEX_SIZE;
        float afValues[8];
        for (uint32_t uValue = 0; uValue < 8; ++uValue) {
            // Value 7 of vertex 2 lies at byte 2 * 32 + 4 * 7 = 92.
            afValues[uValue] = Tavik_BigEndian::ReadFloat(pVertex + 4 * uValue);
        }
        xList.AddVertex(afValues[0], afValues[1], afValues[2], afValues[3], afValues[4], afValues[5], afValues[6],
                        afValues[7]);
        // Takes the y of the first vertex as the height for the whole surface; with a count of 0
        // the height is not set here.
        if (u == 0) {
            pxPacket->m_fSurfaceHeight = afValues[1];
        }
    }
    xList.Close();
    return true;
}
