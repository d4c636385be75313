/*
 * Reads a clip of plain key frames, choosing the layout by the chunk's version. Process reads the
 * head and hands the name and bone count to the shared loader, whose callback sets the duration
 * and movement flag before ReadClipBody takes the rest. That reads the tracks one after another
 * through ReadTrack, then the optional parts in file order. The parts carry no tags, so a version
 * or flag test that is wrong for one part shifts the reading of those behind it.
 */
#include "engine/animation/Tavik_Chunk_Hierarchy_Anim.h"

#include "engine/animation/Tavik_Chunk_HierarchyRead.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Before version 3 a key carries its own position: position, orientation, time.
constexpr uint32_t OLD_KEY_BYTES = 12 + 16 + 4;
// From version 3 the positions form a block behind the keys, so a constant position can be stored
// once.
constexpr uint32_t KEY_BYTES = 16 + 4;
constexpr uint32_t POSITION_BYTES = 12;

bool ReadTrack(Tavik_Chunk_Stream& xStream, uint32_t uVersion, Tavik_Hierarchy_Bone_Anim& xTrack) {
    int32_t iNumKeys = 0;
    // A negative count is refused before the cast to unsigned, which would turn -1 into
    // 4294967295.
    if (!Tavik_ReadChunkS32(xStream, iNumKeys) || iNumKeys < 0) {
        return false;
    }
    const uint32_t uNumKeys = static_cast<uint32_t>(iNumKeys);
    // The old layout has a position in each key, so the track is allocated as one whose position
    // is not constant. Ten keys take 10 x 32 = 320 bytes.
    if (uVersion <= 2) {
        if (!Tavik_HierarchyChunk_Has(xStream, uNumKeys, OLD_KEY_BYTES) || !xTrack.Allocate(iNumKeys, false)) {
            return false;
        }
        for (uint32_t uKey = 0; uKey < uNumKeys; ++uKey) {
            xStream.ReadVector3(xTrack.m_pxPositions[uKey]);
            xStream.ReadQuat(xTrack.m_pxKeys[uKey].m_xOri);
            xStream.ReadFloat(xTrack.m_pxKeys[uKey].m_fTime);
        }
        return !xStream.IsInError();
    }
    // The constant-position byte is there even when the track has no keys.
    uint8_t ucConstantPosition = 0;
    if (!Tavik_ReadChunkU8(xStream, ucConstantPosition)) {
        return false;
    }
    const bool bConstantPosition = ucConstantPosition != 0;
    // Without this exit, a track with a constant position but no keys would be taken to have one
    // position in the chunk.
    if (uNumKeys == 0) {
        return xTrack.Allocate(0, bConstantPosition);
    }
    // Ten keys with a constant position need 10 x 20 + 12 = 212 bytes; with a position for each
    // key they need 10 x 20 + 120 = 320.
    const uint32_t uNumPositions = bConstantPosition ? 1u : uNumKeys;
    if (!Tavik_HierarchyChunk_Has(xStream, uNumKeys, KEY_BYTES, uint64_t(uNumPositions) * POSITION_BYTES) ||
        !xTrack.Allocate(iNumKeys, bConstantPosition)) {
        return false;
    }
    for (uint32_t uKey = 0; uKey < uNumKeys; ++uKey) {
        xStream.ReadQuat(xTrack.m_pxKeys[uKey].m_xOri);
        xStream.ReadFloat(xTrack.m_pxKeys[uKey].m_fTime);
    }
    for (uint32_t uPosition = 0; uPosition < uNumPositions; ++uPosition) {
        xStream.ReadVector3(xTrack.m_pxPositions[uPosition]);
    }
    return !xStream.IsInError();
}

// Everything after the head, into a registered clip whose name, bone count and duration are set.
bool ReadClipBody(Tavik_Chunk_Stream& xStream, uint32_t uVersion, uint32_t uFlags, Tavik_Hierarchy_Anim& xClip) {
    const uint32_t uNumBones = static_cast<uint32_t>(xClip.m_iNumBones);
    const int32_t iNumTracks = xClip.GetNumTracks();
    // Each track holds at least its key count.
    if (!Tavik_HierarchyChunk_Has(xStream, static_cast<uint32_t>(iNumTracks), 4) ||
        !xClip.AllocatePlainTracks(iNumTracks)) {
        return false;
    }
    for (int32_t iTrack = 0; iTrack < iNumTracks; ++iTrack) {
        if (!ReadTrack(xStream, uVersion, xClip.m_pxBoneAnims[iTrack])) {
            return false;
        }
    }
    // Versions 0 and 1 hold neither value, and the clip keeps those it already has.
    if (uVersion >= 2 && (!Tavik_ReadChunkFloat(xStream, xClip.m_fSpeed) ||
                          !Tavik_ReadChunkFloat(xStream, xClip.m_fMovementDirection))) {
        return false;
    }
    if ((uFlags & Tavik_Chunk_Hierarchy_Anim::FLAG_REFERENCE_LENGTHS) != 0 &&
        !Tavik_HierarchyChunk_ReadReferenceLengths(xStream, xClip)) {
        return false;
    }
    // From version 5 the count is in the stream even when it is zero, so it has to be read
    // whatever the flags say.
    if (uVersion >= 5) {
        uint32_t uNumEventFlags = 0;
        if (!Tavik_ReadChunkU32(xStream, uNumEventFlags) ||
            !Tavik_HierarchyChunk_ReadEventFlags(xStream, xClip, uNumEventFlags)) {
            return false;
        }
    }
    xClip.m_bAdditive = (uFlags & Tavik_Chunk_Hierarchy_Anim::FLAG_ADDITIVE) != 0;
    // The flag counts only from version 7. In an older chunk it is ignored and no box is taken
    // from the stream.
    if (uVersion >= 7 && (uFlags & Tavik_Chunk_Hierarchy_Anim::FLAG_BOUNDING_BOX) != 0 &&
        !Tavik_HierarchyChunk_ReadClipBB(xStream, xClip)) {
        return false;
    }
    if (uVersion >= 8 && !Tavik_HierarchyChunk_ReadLoopStart(xStream, xClip)) {
        return false;
    }
    if (uVersion >= 9 && !Tavik_HierarchyChunk_ReadFrameSounds(xStream, xClip)) {
        return false;
    }
    if (uVersion >= 11 && (uFlags & Tavik_Chunk_Hierarchy_Anim::FLAG_BONE_NAMES) != 0) {
        if (!Tavik_HierarchyChunk_Skip(xStream, uNumBones, 4)) {
            return false;
        }
        // The words above can be skipped by size, but the names are read one by one to find where
        // each ends. Their text is dropped; what matters is that the stream stands at the next
        // part.
        for (uint32_t uBone = 0; uBone < uNumBones; ++uBone) {
            char acName[TAVIK_HIERARCHY_NAME_CAPACITY];
            if (!Tavik_HierarchyChunk_ReadName(xStream, acName)) {
                return false;
            }
        }
    }
    if (uVersion >= 12 && (uFlags & Tavik_Chunk_Hierarchy_Anim::FLAG_BONE_BLOCK_16) != 0 &&
        !Tavik_HierarchyChunk_Skip(xStream, uNumBones, 16)) {
        return false;
    }
    return !xStream.IsInError();
}

}  // namespace

bool Tavik_Chunk_Hierarchy_Anim::Process(Tavik_Chunk_Stream& xStream) {
    uint32_t uVersion = m_xHeader.GetVersion();
    const uint32_t uFlags = m_xHeader.GetFlags();
    // Later versions only add to the end of the body.
    if (static_cast<int32_t>(uVersion) < 0 || uVersion > MAX_VERSION) {
        uVersion = MAX_VERSION;
    }
    char acName[TAVIK_HIERARCHY_NAME_CAPACITY];
    uint32_t uNumBones = 0;
    float fDuration = 0.0f;
    // From version 6 the bone count and duration come before the name; older chunks begin with the
    // name.
    if (uVersion >= 6) {
        if (!Tavik_ReadChunkU32(xStream, uNumBones) || !Tavik_ReadChunkFloat(xStream, fDuration) ||
            !Tavik_HierarchyChunk_ReadName(xStream, acName)) {
            return false;
        }
    } else {
        // The old field is read straight into acName, so the build must stop if the field ever
        // outgrows that buffer.
        static_assert(OLD_NAME_FIELD <= TAVIK_HIERARCHY_NAME_CAPACITY);
        if (!Tavik_HierarchyChunk_Has(xStream, 1, OLD_NAME_FIELD) || !xStream.ReadData(acName, OLD_NAME_FIELD) ||
            !Tavik_ReadChunkU32(xStream, uNumBones) || !Tavik_ReadChunkFloat(xStream, fDuration)) {
            return false;
        }
        // A field filled to its end has no terminator of its own.
        acName[OLD_NAME_FIELD - 1] = '\0';
    }
    // The callback runs before this call returns, so it can hold the locals by reference. It does
    // not run when the name is already registered, and the body then stays unread.
    return Tavik_HierarchyChunk_LoadClip(acName, uNumBones, [&](Tavik_Hierarchy_Anim& xClip) {
        xClip.m_fDuration = fDuration;
        xClip.m_bMovementTrack = (uFlags & FLAG_MOVEMENT_TRACK) != 0;
        return ReadClipBody(xStream, uVersion, uFlags, xClip);
    });
}
