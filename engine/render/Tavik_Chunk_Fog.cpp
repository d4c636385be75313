/*
 * Applies a level's fog chunk to the global fog state. The two switches come from the header flags
 * and are set first, whatever the version; the parameters are read into locals and handed on
 * together once the whole read has succeeded.
 */
#include "engine/render/Tavik_Chunk_Fog.h"

#include "engine/render/Tavik_Fog.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_Fog::Process(Tavik_Chunk_Stream& xStream) {
    // A cleared bit switches the fog off, so a chunk also undoes what an earlier one enabled.
    Tavik_Fog::EnableFog((m_xHeader.GetFlags() & FLAG_FOG) != 0);
    Tavik_Fog::EnableGraphFog((m_xHeader.GetFlags() & FLAG_GRAPH_FOG) != 0);
    if (m_xHeader.GetVersion() != VERSION_WITH_PARAMETERS) {
        return true;
    }
    // The ten values are all there before any is applied, so a short chunk leaves the fog as it was.
    if (!Tavik_ChunkHasBytes(xStream, PARAMETER_BYTES)) {
        return false;
    }
    Tavik_RGBA xColour;
    float fNear = 0.0f;
    float fFar = 0.0f;
    float fValueAtFar = 0.0f;
    float fSkyboxBlend = 0.0f;
    Tavik_Vector_2 xGraphPoint;
    // Ten values of four bytes make up PARAMETER_BYTES; the order here is the file's order.
    xStream >> xColour.r >> xColour.g >> xColour.b >> xColour.a >> fNear >> fFar >> fValueAtFar >> fSkyboxBlend >>
        xGraphPoint.x >> xGraphPoint.y;
    if (xStream.IsInError()) {
        return false;
    }
    Tavik_Fog::SetFogColour(xColour);
    Tavik_Fog::SetFogNearPlane(fNear);
    Tavik_Fog::SetFogFarPlane(fFar);
    Tavik_Fog::SetFogValueAtFarPlane(fValueAtFar);
    Tavik_Fog::SetSkyboxFogBlendFactor(fSkyboxBlend);
    Tavik_Fog::SetGraphFogPoint(xGraphPoint);
    return true;
}
