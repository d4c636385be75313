/*
 * Loads the music tracks of one chunk into the shared handler. Process checks the stored track
 * count against the chunk, reads each track through ReadTrack into a growing array, and hands the
 * array over only when all of them were read. The header's version decides which fields a track
 * stores; absent ones get defaults or copies of earlier values. Sizes are checked before the
 * reads, so a short chunk makes loading fail early. A flagged tail after the tracks goes to the
 * handler's registered reader.
 */
#include "engine/sound/Tavik_Chunk_MetaMusic.h"

#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/resource/Tavik_Chunk_CountedRead.h"
#include "engine/sound/Tavik_MetaMusic_System.h"

namespace {

bool ReadStateEntry(Tavik_Chunk_Stream& xStream, Tavik_MetaMusic::StateEntry& xEntry) {
    if (!Tavik_ChunkHasBytes(xStream, Tavik_Chunk_MetaMusic::STATE_ENTRY_SIZE)) {
        return false;
    }
    xStream >> xEntry.m_iFirstFile >> xEntry.m_iNumFiles >> xEntry.m_fFadeInTime >> xEntry.m_fFadeOutTime;
    return !xStream.IsInError();
}

// A state's files must lie inside its track's files, where the player will look them up.
bool StateEntriesAreInside(const Tavik_MetaMusic& xTrack) {
    for (const Tavik_MetaMusic::StateEntry& xEntry : xTrack.m_axStates) {
        if (xEntry.m_iNumFiles < 0) {
            return false;
        }
        // Subtracting instead of adding first and count keeps the test from overflowing. With 10
        // files in the track and 3 in the state, the first may be at most 7. An empty state may
        // carry any first index.
        if (xEntry.m_iNumFiles > 0 &&
            (xEntry.m_iFirstFile < 0 || xEntry.m_iFirstFile > xTrack.m_iNumFiles - xEntry.m_iNumFiles)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool Tavik_Chunk_MetaMusic::ReadTrack(Tavik_Chunk_Stream& xStream, Tavik_MetaMusic& xTrack) const {
    const uint32_t uVersion = m_xHeader.GetVersion();
    if (!Tavik_ReadChunkString(xStream, xTrack.m_xName)) {
        return false;
    }
    // Must match the conditional reads below field for field: version 3 gives 16 + 4 + 4 = 24
    // bytes, version 5 gives 44.
    const uint32_t uFixedBytes = 16u + (uVersion >= 4 ? 16u : 0u) + (uVersion >= 1 ? 4u : 0u) +
                                 (uVersion >= 3 ? 4u : 0u) + (uVersion >= 5 ? 4u : 0u);
    if (!Tavik_ChunkHasBytes(xStream, uFixedBytes)) {
        return false;
    }
    xStream >> xTrack.m_uID >> xTrack.m_fIdleTimeLimit >> xTrack.m_afTempo[0] >> xTrack.m_afBeatsPerBar[0];
    if (uVersion >= 4) {
        xStream >> xTrack.m_afTempo[1] >> xTrack.m_afBeatsPerBar[1] >> xTrack.m_afTempo[2] >> xTrack.m_afBeatsPerBar[2];
    } else {
        // Before version 4 a single tempo and beats-per-bar pair is stored, so it serves all main
        // states.
        for (uint32_t u = 1; u < Tavik_MetaMusic::NUM_MAIN_STATES; ++u) {
            xTrack.m_afTempo[u] = xTrack.m_afTempo[0];
            xTrack.m_afBeatsPerBar[u] = xTrack.m_afBeatsPerBar[0];
        }
    }
    xTrack.m_fVolume = 1.0f;
    if (uVersion >= 1) {
        xStream >> xTrack.m_fVolume;
    }
    xTrack.m_uFlags = 0;
    if (uVersion >= 3) {
        xStream >> xTrack.m_uFlags;
    }
    xTrack.m_iDefaultState = 4;
    if (uVersion >= 5) {
        xStream >> xTrack.m_iDefaultState;
    }
    for (uint32_t uState = 0; uState < Tavik_MetaMusic::NUM_STATES; ++uState) {
        if (uVersion < 2 && (uState == 2 || uState == 3)) {
            // Relies on the ascending loop: state 1 has already been read when 2 and 3 copy it.
            xTrack.m_axStates[uState] = xTrack.m_axStates[1];  // not stored in older files
        } else if (!ReadStateEntry(xStream, xTrack.m_axStates[uState])) {
            return false;
        }
    }

    int32_t iNumFiles = 0;
    // The smallest file entry is an empty or null name, 4 bytes, plus a volume from version 1 on.
    // Ten files at version 1 thus need at least 80 bytes, which bounds the count before anything
    // is added.
    const uint32_t uMinFileSize = 4u + (uVersion >= 1 ? 4u : 0u);
    if (!Tavik_ChunkHasBytes(xStream, 4) || !xStream.ReadS32(iNumFiles) || iNumFiles < 0 ||
        !Tavik_ChunkCanHold(xStream, static_cast<uint32_t>(iNumFiles), uMinFileSize)) {
        return false;
    }
    Tavik_Chunk_GrowingArray<Tavik_MetaMusic_File> xFiles;
    for (int32_t i = 0; i < iNumFiles; ++i) {
        Tavik_MetaMusic_File* const pxFile = xFiles.Add();
        if (pxFile == nullptr || !Tavik_ReadChunkString(xStream, pxFile->m_xName)) {
            return false;
        }
        pxFile->m_fVolume = 1.0f;
        if (uVersion >= 1 && (!Tavik_ChunkHasBytes(xStream, 4) || !xStream.ReadFloat(pxFile->m_fVolume))) {
            return false;
        }
    }
    uint32_t uStoredFiles = 0;
    Tavik_MetaMusic_File* const pxFiles = xFiles.Release(uStoredFiles);
    xTrack.SetFiles(pxFiles, static_cast<int32_t>(uStoredFiles));
    // Can only be checked here, once the file count is set.
    return StateEntriesAreInside(xTrack);
}

bool Tavik_Chunk_MetaMusic::Process(Tavik_Chunk_Stream& xStream) {
    Tavik_MetaMusic_Handler& xHandler = Tavik_MetaMusic_System::s_xHandler;
    // Tracks are loaded once; a second chunk is refused while the handler still holds some.
    if (xHandler.GetNumTracks() > 0) {
        return false;
    }
    const uint32_t uCount = m_xHeader.GetExtraWord(0);
    // The handler takes a signed count, hence the upper limit.
    if (uCount > 0x7FFFFFFFu || !Tavik_ChunkCanHold(xStream, uCount, MIN_TRACK_SIZE)) {
        return false;
    }
    Tavik_ResourceAllocator::PushResource(TAVIK_RESOURCE_TYPE_MUSIC);
    bool bRead = true;
    Tavik_Chunk_GrowingArray<Tavik_MetaMusic> xTracks;
    for (uint32_t u = 0; u < uCount && bRead; ++u) {
        Tavik_MetaMusic* const pxTrack = xTracks.Add();
        bRead = pxTrack != nullptr && ReadTrack(xStream, *pxTrack);
    }
    // Popped before the result is tested, so a failed read also leaves the allocator's resource
    // stack balanced.
    Tavik_ResourceAllocator::PopResource();
    if (!bRead) {
        return false;
    }
    uint32_t uStoredTracks = 0;
    Tavik_MetaMusic* const pxTracks = xTracks.Release(uStoredTracks);
    xHandler.SetTracks(pxTracks, static_cast<int32_t>(uStoredTracks));

    if ((m_xHeader.GetFlags() & FLAG_HANDLER_TAIL) == 0) {
        return true;
    }
    const Tavik_MetaMusic_Handler::TailReader pfnTail = xHandler.GetTailReader();
    // The tracks are already installed here, so a false result from the tail does not remove them.
    if (m_xHeader.GetVersion() < FIRST_VERSION_WITH_TAIL || pfnTail == nullptr) {
        return false;
    }
    return pfnTail(xStream);
}
