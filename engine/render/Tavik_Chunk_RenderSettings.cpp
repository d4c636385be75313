/*
 * Reads one string from the chunk and passes it to the renderer as the reflectance map's name;
 * another version is turned away before anything is read.
 */
#include "engine/render/Tavik_Chunk_RenderSettings.h"

#include "engine/render/Tavik_Render.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_RenderSettings::Process(Tavik_Chunk_Stream& xStream) const {
    if (m_xHeader.GetVersion() != kVersion) {
        return false;
    }
    char szName[Tavik_Chunk_Stream::STRING_CAPACITY];
    if (!Tavik_ReadChunkString(xStream, szName, sizeof szName)) {
        return false;
    }
    // Reached only after the string was read successfully, so a failed chunk leaves the earlier
    // name in place.
    Tavik_Render::SetReflectanceMapName(szName);
    return true;
}
