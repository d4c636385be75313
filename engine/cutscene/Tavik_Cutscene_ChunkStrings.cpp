/*
 * Forwards the cutscene records' strings and words to the shared stored-string code and the flat
 * image cursor.
 */
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"

#include "engine/core/Tavik_FlatImageCursor.h"
#include "engine/core/Tavik_StoredString.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Tavik_Cutscene_ChunkStrings {

bool Read(Tavik_Chunk_Stream& stream, Tavik_String& string) { return Tavik_ReadChunkStoredString(stream, string, kBounds); }

uint32_t Size(const Tavik_String& string) { return Tavik_StoredString::Size(string); }

// No buffer end is passed in, so the caller must already have room for Size(string) bytes.
void SaveString(char*& cursor, const Tavik_String& string) { Tavik_FlatImageCursor(cursor).WriteString(string); }

void SaveU32(char*& cursor, uint32_t value) { Tavik_FlatImageCursor(cursor).WriteU32(value); }

void SaveFloat(char*& cursor, float value) { Tavik_FlatImageCursor(cursor).WriteFloat(value); }

}  // namespace Tavik_Cutscene_ChunkStrings
