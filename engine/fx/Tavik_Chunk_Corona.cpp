/*
 * Loads placed light glows from a chunk into the shared corona table. The byte count is checked
 * against the record count first, then the table makes room for the whole batch, and the records
 * are filled in place one after another. Each finished record gets its texture index converted and
 * is then updated.
 */
#include "engine/fx/Tavik_Chunk_Corona.h"

#include "engine/fx/Tavik_StaticCorona_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

bool Tavik_Chunk_Corona::Process(Tavik_Chunk_Stream& stream) {
    const uint32_t version = m_xHeader.GetVersion();
    const uint32_t count = m_xHeader.GetExtraWord(0);
    if (version >= 1 && !stream.SkipData(4)) {
        return false;
    }
    // The least a record can take at this version: in version 3, 48 + 12 + 4 + 4 = 68 bytes, the
    // name counted at only 4.
    const uint32_t recordBytes = kFixedRecordSize + (version >= 1 ? 12 : 0) + (version >= 2 ? 4 : 0) +
                                 (version >= 3 ? 4 : 0);
    if (!Tavik_ChunkCanHold(stream, count, recordBytes)) {
        return false;
    }
    Tavik_StaticCorona_Handler& table = Tavik_StaticCorona_System::s_xHandler;
    const int32_t first = table.AllocateOnLoad(count);
    if (first < 0) {
        // Nowhere to put them: the loader skips the rest of the chunk.
        return true;
    }
    for (uint32_t index = 0; index < count; ++index) {
        Tavik_StaticCorona* const record = table.GetCorona(static_cast<uint32_t>(first) + index);
        if (record == nullptr || (version >= 1 && !stream.SkipData(12))) {
            return false;
        }
        bool ok = stream.ReadFloat(record->m_afColour[0]) && stream.ReadFloat(record->m_afColour[1]) &&
                  stream.ReadFloat(record->m_afColour[2]) && stream.ReadFloat(record->m_fSize) &&
                  stream.ReadS32(record->m_iTexture) && stream.ReadVector3(record->m_xPosition) &&
                  stream.ReadVector3(record->m_xDirection) && stream.ReadU32(record->m_uFlags);
        ok = ok && (version < 2 || Tavik_SkipChunkString(stream));
        ok = ok && (version < 3 || stream.SkipData(4));
        // A half-read record may hold a texture index straight from the file, not yet converted,
        // so it is set to -1 before leaving.
        if (!ok) {
            record->m_iTexture = -1;
            return false;
        }
        if (record->m_iTexture != -1) {
            record->m_iTexture = Tavik_Texture_Management::ConvertIndex(record->m_iTexture);
        }
        // Comes last, once position, colour and the converted texture are all in the record.
        record->UpdateCorona();
    }
    return true;
}
