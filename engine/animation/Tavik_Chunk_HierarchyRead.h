// Reads shared by the skeletal chunk readers. Each checks that the chunk still holds the bytes before it
// reads, so a malformed chunk is refused by its reader instead of reading past its end (which would put
// the stream in error and end the whole file). Counts taken from a chunk are checked the same way
// before anything is allocated for them.
#pragma once

#include <type_traits>

#include "engine/core/Tavik_Base.h"

class Tavik_Chunk_Stream;
class Tavik_Hierarchy_Anim;
struct Tavik_Hierarchy_Bone_RestFrame;

// Longest name kept from a chunk (longer names are cut to 511 characters).
constexpr uint32_t TAVIK_HIERARCHY_NAME_CAPACITY = 512;

// Whether uCount records of uRecordBytes each (plus uExtraBytes) are still in the chunk.
bool Tavik_HierarchyChunk_Has(const Tavik_Chunk_Stream& xStream, uint64_t uCount, uint64_t uRecordBytes,
                              uint64_t uExtraBytes = 0);
bool Tavik_HierarchyChunk_Skip(Tavik_Chunk_Stream& xStream, uint64_t uCount, uint64_t uRecordBytes);
bool Tavik_HierarchyChunk_ReadName(Tavik_Chunk_Stream& xStream, char (&acName)[TAVIK_HIERARCHY_NAME_CAPACITY]);
bool Tavik_HierarchyChunk_ReadRestFrame(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Bone_RestFrame& xFrame);

// The optional parts that plain and compressed clips share, each in its file form.
// uNumBones reference bone lengths (the movement scale bone is chosen from them).
bool Tavik_HierarchyChunk_ReadReferenceLengths(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Anim& xClip);
// uCount event flags (the count comes from the chunk: from its body or its header).
bool Tavik_HierarchyChunk_ReadEventFlags(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Anim& xClip, uint32_t uCount);
// A frame-sound count and the frame sounds.
bool Tavik_HierarchyChunk_ReadFrameSounds(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Anim& xClip);
bool Tavik_HierarchyChunk_ReadClipBB(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Anim& xClip);
// The loop start, clamped to 0..1 (anything not a number becomes 0).
bool Tavik_HierarchyChunk_ReadLoopStart(Tavik_Chunk_Stream& xStream, Tavik_Hierarchy_Anim& xClip);
// Empties a clip that a malformed chunk left half read; it keeps its name and hash, so the registry
// never holds a clip whose arrays disagree with its counts.
void Tavik_HierarchyChunk_EmptyClip(Tavik_Hierarchy_Anim& xClip);

// Registers a clip named acName of uNumBones bones (no more than the largest skeleton has) and lets
// pfnRead fill it, all under the animation resource; a clip that pfnRead refuses is emptied. When the
// name is already registered the clip loaded first wins and the chunk counts as processed.
bool Tavik_HierarchyChunk_LoadClip(const char* acName, uint32_t uNumBones,
                                   bool (*pfnRead)(void* pContext, Tavik_Hierarchy_Anim& xClip), void* pContext);
template <typename ReadClip>
bool Tavik_HierarchyChunk_LoadClip(const char* acName, uint32_t uNumBones, ReadClip&& fnRead) {
    using Read = std::remove_reference_t<ReadClip>;
    return Tavik_HierarchyChunk_LoadClip(
        acName, uNumBones,
        [](void* pContext, Tavik_Hierarchy_Anim& xClip) { return (*static_cast<Read*>(pContext))(xClip); },
        const_cast<void*>(static_cast<const void*>(&fnRead)));
}
