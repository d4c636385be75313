// The game's parser of the chunk types only the game understands: the loader hands it every tag the
// engine does not know, with only the id read. The parser knows no reader itself: each component that
// owns game chunks keeps the list of its tags with its readers and registers it here, and the parser
// dispatches through that registry.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

class Tavik_Chunk_File_Stream;
class Tavik_Chunk_Header;

// One game chunk tag: its id, its header size (the common 16 bytes and the tag's extra words) and the
// reader of its body.
struct KX_GameChunkTag {
    uint32_t uID;
    uint32_t uHeaderSize;
    Tavik_ChunkReader pfnReader;
};

// True when the tag is one of the game's (its header was read and its reader ran, whatever the reader
// answered); false, with nothing read, for any other tag, which the loader then skips.
bool KX_ChunkParser(Tavik_Chunk_Header* pxHeader, Tavik_Chunk_File_Stream* pxStream);

// Registers a component's tags. A tag registered again takes the newer entry (a test replaces a reader
// this way and puts the old entry back afterwards). False when the registry has no room for a new tag;
// the tags before it stay registered.
bool KX_ChunkParser_RegisterTags(const KX_GameChunkTag* pxTags, uint32_t uCount);
// The registered entry of a tag, null for a tag that no component registered.
const KX_GameChunkTag* KX_ChunkParser_FindTag(uint32_t uID);
