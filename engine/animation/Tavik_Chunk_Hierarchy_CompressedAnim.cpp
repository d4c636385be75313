/*
 * Reads a clip whose orientations and times are packed and whose counts stand in the header's
 * extra words. Process reads the name, and its callback sets the clip's head fields from the
 * header before ReadClipBody reads the arrays. The tracks share one store of keys and positions:
 * each track header gives a count and a first index for both, and these are checked before the key
 * data is read. The optional parts follow the arrays in file order, chosen by flag, count or
 * version.
 */
#include "engine/animation/Tavik_Chunk_Hierarchy_CompressedAnim.h"

#include <bit>

#include "engine/animation/Tavik_Chunk_HierarchyRead.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace {

// Indices of the header's extra words. The duration, speed and direction words hold the bits of a
// float, the others hold counts.
enum HEADER_WORD : uint32_t {
    WORD_BONES = 0,
    WORD_DURATION = 1,
    WORD_SPEED = 2,
    WORD_DIRECTION = 3,
    WORD_KEYS = 4,
    WORD_POSITIONS = 5,
    WORD_EVENT_FLAGS = 6,
};

// Both forms hold the same four values in the same order, as 16-bit words here and as 32-bit words
// in the long form.
constexpr uint32_t SHORT_TRACK_HEADER_BYTES = 8;
constexpr uint32_t LONG_TRACK_HEADER_BYTES = 16;
// An orientation word and a time word per key.
constexpr uint32_t KEY_BYTES = 4 + 2;
constexpr uint32_t POSITION_BYTES = 12;
constexpr uint32_t EVENT_FLAG_BYTES = 12;

bool ReadTrackHeaders(Tavik_Chunk_Stream& xStream, uint32_t uFlags, Tavik_Hierarchy_Anim& xClip) {
    const bool bShort = (uFlags & Tavik_Chunk_Hierarchy_CompressedAnim::FLAG_SHORT_TRACK_HEADERS) != 0;
    for (int32_t iTrack = 0; iTrack < xClip.m_iNumCompressedTracks; ++iTrack) {
        Tavik_Hierarchy_Anim_CompressedTrack& xTrack = xClip.m_pxCompressedTracks[iTrack];
        if (bShort) {
            xStream.ReadU16(xTrack.m_uNumKeys);
            xStream.ReadU16(xTrack.m_uFirstKey);
            xStream.ReadU16(xTrack.m_uNumPositions);
            xStream.ReadU16(xTrack.m_uFirstPosition);
            continue;
        }
        uint32_t auWords[4] = {};
        // All four words are read before any is tested, so the stream stands at the next header
        // even when this track is empty.
        for (uint32_t& uWord : auWords) {
            xStream.ReadU32(uWord);
        }
        // This comes before the 16-bit test, so the other words of an empty track do not matter:
        // 0, 70000, 0, 0 gives an empty track, while 1, 70000, 1, 0 is refused.
        if (auWords[0] == 0) {
            xTrack = Tavik_Hierarchy_Anim_CompressedTrack();
            continue;
        }
        // A value that does not fit 16 bits cannot name a key of the clip; it is kept narrowed only to
        // be refused by the check against the clip's arrays.
        if (auWords[0] > 0xFFFFu || auWords[1] > 0xFFFFu || auWords[2] > 0xFFFFu || auWords[3] > 0xFFFFu) {
            return false;
        }
        xTrack.m_uNumKeys = static_cast<uint16_t>(auWords[0]);
        xTrack.m_uFirstKey = static_cast<uint16_t>(auWords[1]);
        xTrack.m_uNumPositions = static_cast<uint16_t>(auWords[2]);
        xTrack.m_uFirstPosition = static_cast<uint16_t>(auWords[3]);
    }
    return !xStream.IsInError();
}

bool ReadClipBody(Tavik_Chunk_Stream& xStream, const Tavik_Chunk_Header& xHeader, Tavik_Hierarchy_Anim& xClip) {
    const uint32_t uVersion = xHeader.GetVersion();
    const uint32_t uFlags = xHeader.GetFlags();
    const uint32_t uNumKeys = xHeader.GetExtraWord(WORD_KEYS);
    const uint32_t uNumPositions = xHeader.GetExtraWord(WORD_POSITIONS);
    const uint32_t uNumEventFlags = xHeader.GetExtraWord(WORD_EVENT_FLAGS);
    const uint32_t uNumTracks = static_cast<uint32_t>(xClip.GetNumTracks());
    const bool bShort = (uFlags & Tavik_Chunk_Hierarchy_CompressedAnim::FLAG_SHORT_TRACK_HEADERS) != 0;
    const bool bReferenceLengths = (uFlags & Tavik_Chunk_Hierarchy_CompressedAnim::FLAG_REFERENCE_LENGTHS) != 0;
    // Every counted array of the body must be in the chunk before anything is allocated for it.
    const uint64_t uBodyBytes = uint64_t(uNumTracks) * (bShort ? SHORT_TRACK_HEADER_BYTES : LONG_TRACK_HEADER_BYTES) +
                                uint64_t(uNumKeys) * KEY_BYTES + uint64_t(uNumPositions) * POSITION_BYTES +
                                (bReferenceLengths ? uint64_t(xClip.m_iNumBones) * 4 : 0) +
                                uint64_t(uNumEventFlags) * EVENT_FLAG_BYTES;
    // Two short track headers, 10 keys and 4 positions need 16 + 60 + 48 = 124 bytes. The order of
    // the terms matters: the store must exist before the track headers are written into it, and
    // they must be read before they are checked.
    if (!Tavik_HierarchyChunk_Has(xStream, 1, uBodyBytes) ||
        !xClip.AllocateCompressedStore(static_cast<int32_t>(uNumTracks), uNumKeys, uNumPositions) ||
        !ReadTrackHeaders(xStream, uFlags, xClip) || !xClip.CheckCompressedTracks()) {
        return false;
    }
    // The file holds all orientations, then all times, then all positions, so these three loops
    // cannot be merged.
    for (uint32_t uKey = 0; uKey < uNumKeys; ++uKey) {
        xStream.ReadU32(xClip.m_puCompressedOris[uKey]);
        // Orientation words of older versions are converted as they are loaded, so the clip holds
        // one encoding whatever the chunk's version.
        if (uVersion < Tavik_Chunk_Hierarchy_CompressedAnim::CURRENT_ENCODING_VERSION) {
            xClip.m_puCompressedOris[uKey] = Tavik_Hierarchy_Anim::ConvertOldCompressedQuat(xClip.m_puCompressedOris[uKey]);
        }
    }
    for (uint32_t uKey = 0; uKey < uNumKeys; ++uKey) {
        xStream.ReadU16(xClip.m_pusCompressedTimes[uKey]);
    }
    for (uint32_t uPosition = 0; uPosition < uNumPositions; ++uPosition) {
        xStream.ReadVector3(xClip.m_pxCompressedPositions[uPosition]);
    }
    // The loops above do not check their reads, so a failure in any of them is caught here before
    // the optional parts.
    if (xStream.IsInError()) {
        return false;
    }
    if (bReferenceLengths && !Tavik_HierarchyChunk_ReadReferenceLengths(xStream, xClip)) {
        return false;
    }
    if (uNumEventFlags != 0 && !Tavik_HierarchyChunk_ReadEventFlags(xStream, xClip, uNumEventFlags)) {
        return false;
    }
    // The box, loop start and frame sounds are not part of uBodyBytes; their own readers check for
    // them.
    if (uVersion >= 1 && (uFlags & Tavik_Chunk_Hierarchy_CompressedAnim::FLAG_BOUNDING_BOX) != 0 &&
        !Tavik_HierarchyChunk_ReadClipBB(xStream, xClip)) {
        return false;
    }
    if (uVersion >= 2 && !Tavik_HierarchyChunk_ReadLoopStart(xStream, xClip)) {
        return false;
    }
    if (uVersion >= 3 && !Tavik_HierarchyChunk_ReadFrameSounds(xStream, xClip)) {
        return false;
    }
    xClip.m_bAdditive = (uFlags & Tavik_Chunk_Hierarchy_CompressedAnim::FLAG_ADDITIVE) != 0;
    return !xStream.IsInError();
}

}  // namespace

bool Tavik_Chunk_Hierarchy_CompressedAnim::Process(Tavik_Chunk_Stream& xStream) {
    // The plain reader takes a newer version as its newest known one, but here it is refused,
    // before the name is read and anything is registered.
    if (m_xHeader.GetVersion() > MAX_VERSION) {
        return false;
    }
    char acName[TAVIK_HIERARCHY_NAME_CAPACITY];
    if (!Tavik_HierarchyChunk_ReadName(xStream, acName)) {
        return false;
    }
    return Tavik_HierarchyChunk_LoadClip(acName, m_xHeader.GetExtraWord(WORD_BONES), [&](Tavik_Hierarchy_Anim& xClip) {
        // The cast keeps the bits: the word 0x3F800000 becomes 1.0, where a numeric conversion
        // would give 1065353216.0.
        xClip.m_fDuration = std::bit_cast<float>(m_xHeader.GetExtraWord(WORD_DURATION));
        xClip.m_fSpeed = std::bit_cast<float>(m_xHeader.GetExtraWord(WORD_SPEED));
        xClip.m_fMovementDirection = std::bit_cast<float>(m_xHeader.GetExtraWord(WORD_DIRECTION));
        xClip.m_bMovementTrack = (m_xHeader.GetFlags() & FLAG_MOVEMENT_TRACK) != 0;
        return ReadClipBody(xStream, m_xHeader, xClip);
    });
}
