/*
 * Turns the cutscene chunks of a resource stream into live objects, one reader class per chunk
 * type. Each Process follows the same path: check that a parent exists and has room, allocate the
 * object, load its payload, hand it to its owner, and delete it if any step fails. The static
 * cursors are the only link between a parent chunk and its children, so chunks have to be
 * processed one at a time and in stored order. ReadTrack does the longest part of the work, since
 * track payloads differ by version.
 */
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"

#include <cstring>
#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_Cutscene_Event.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Strings = Tavik_Cutscene_ChunkStrings;

Tavik_Cutscene* Tavik_Chunk_Cutscene::CurrentCutscene = nullptr;
int32_t Tavik_Chunk_Cutscene::NextActorIndex = 0;
int32_t Tavik_Chunk_Cutscene::NextEventIndex = 0;
Tavik_Cutscene_Actor* Tavik_Chunk_Actor::CurrentActor = nullptr;
// Counts the CTTR chunks tried for the current actor, not the tracks it accepted.
int32_t Tavik_Chunk_Actor::NextTrackIndex = 0;

void Tavik_Chunk_Cutscene::RegisterReaders() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CUTS"), &Tavik_RunChunkReader<Tavik_Chunk_Cutscene>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CTAC"), &Tavik_RunChunkReader<Tavik_Chunk_Actor>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CTTR"), &Tavik_RunChunkReader<Tavik_Chunk_CutsceneTrack>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CTAT"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_CutsceneAttachment>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CTEV"), &Tavik_RunChunkReader<Tavik_Chunk_CutsceneEvent>);
}

// With both parent pointers null, every child reader refuses its chunk until a CUTS chunk has been
// accepted again.
void Tavik_Chunk_Cutscene::ResetCursors() {
    CurrentCutscene = nullptr;
    NextActorIndex = 0;
    NextEventIndex = 0;
    Tavik_Chunk_Actor::CurrentActor = nullptr;
    Tavik_Chunk_Actor::NextTrackIndex = 0;
}

bool Tavik_Chunk_Cutscene::Process(Tavik_Chunk_Stream& stream) {
    // Every CUTS opens a new parent: an actor of an earlier cutscene must not take this one's tracks.
    ResetCursors();
    const uint32_t version = m_xHeader.GetVersion();
    Tavik_String name;
    if (!Tavik_Cutscene_ChunkStrings::Read(stream, name)) {
        return false;
    }
    // Cutscenes are told apart by the hash of their name, so a different name with an equal hash
    // is refused too.
    if (Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(name.GetTextOrEmpty())) != nullptr) {
        return false;
    }
    int32_t type = 0;
    // Older payloads lack these words: version 4 has neither, version 5 has only the type, version
    // 6 has both. A missing type stays 0.
    if (version >= 5 && !Tavik_ReadChunkS32(stream, type, Strings::kBounds)) {
        return false;
    }
    // The value goes no further, but the word must be read so that LoadFromChunk starts at the
    // field after it.
    uint32_t serverFlag = 0;  // the kind decides whether it runs on the server
    if (version >= 6 && !Tavik_ReadChunkU32(stream, serverFlag, Strings::kBounds)) {
        return false;
    }
    const int32_t actorCount = static_cast<int32_t>(m_xHeader.GetExtraWord(0));
    const int32_t eventCount = static_cast<int32_t>(m_xHeader.GetExtraWord(1));
    // The header words are unsigned, so 0xFFFFFFFF arrives here as -1 and is refused by the lower
    // bound.
    if (actorCount < 0 || actorCount > Tavik_Cutscene::kMaxCount || eventCount < 0 ||
        eventCount > Tavik_Cutscene::kMaxCount) {
        return false;
    }
    Tavik_ResourceAllocator::PushResource(4);
    Tavik_Cutscene* const cutscene = Tavik_Cutscene::AllocateCutscene(type, name);
    // The order matters: only a fully loaded cutscene reaches the registry. Until AddCutscene
    // succeeds the object belongs to this method, which deletes it below; afterwards the registry
    // owns it.
    bool taken = cutscene != nullptr && cutscene->LoadFromChunk(m_xHeader, stream) &&
                 Tavik_Cutscene_System::s_xHandler.AddCutscene(cutscene);
    Tavik_ResourceAllocator::PopResource();
    if (!taken) {
        delete cutscene;
        return false;
    }
    // Set last, so the children of a refused cutscene find no parent.
    CurrentCutscene = cutscene;
    return true;
}

bool Tavik_Chunk_Actor::Process(Tavik_Chunk_Stream& stream) {
    // Cleared before any check, so the tracks and attachments that follow a refused actor cannot
    // land on the actor before it.
    CurrentActor = nullptr;
    NextTrackIndex = 0;
    Tavik_Cutscene* const cutscene = Tavik_Chunk_Cutscene::CurrentCutscene;
    if (cutscene == nullptr || cutscene->GetActorCount() >= cutscene->GetActorCapacity()) {
        return false;
    }
    ++Tavik_Chunk_Cutscene::NextActorIndex;
    const int32_t kind = static_cast<int32_t>(m_xHeader.GetExtraWord(0));
    const int32_t trackCount = static_cast<int32_t>(m_xHeader.GetExtraWord(1));
    Tavik_ResourceAllocator::PushResource(4);
    Tavik_Cutscene_Actor* const actor = Tavik_Cutscene_Actor::AllocateActor(kind, cutscene->IsServerCutscene(), cutscene);
    // The track slots are made here from the announced count, because the CTTR chunks that follow
    // are checked against that capacity. AddActor comes last and passes ownership to the cutscene.
    const bool taken = actor != nullptr && actor->LoadFromChunk(m_xHeader, stream) && actor->AllocateTracks(trackCount) &&
                       cutscene->AddActor(actor);
    Tavik_ResourceAllocator::PopResource();
    if (!taken) {
        delete actor;
        return false;
    }
    CurrentActor = actor;
    return true;
}

namespace {

// Points (12 bytes), times, point flags (4 each) and orientations (16) per point.
constexpr uint32_t kTrackBytesPerPoint = 36;

// Reads one track payload into a new track; null on anything malformed.
Tavik_Cutscene_Track* ReadTrack(Tavik_Chunk_Stream& stream, int32_t pointCount, int32_t version, uint32_t chunkFlags,
                                uint32_t defaultFlags) {
    // The record's own version (from version 7 a word of the payload) shapes its fields; whether the
    // actor's default flags apply is the chunk's version, which a later record's own word cannot change.
    const int32_t chunkVersion = version;
    // From version 7 the payload's own version and point count replace the ones from the chunk
    // header, in this order.
    if (version >= 7 && (!Tavik_ReadChunkS32(stream, version, Strings::kBounds) || !Tavik_ReadChunkS32(stream, pointCount, Strings::kBounds))) {
        return nullptr;
    }
    Tavik_String name;
    if (!Strings::Read(stream, name)) {
        return nullptr;
    }
    // The per-point arrays must be in the chunk before anything is sized by the count.
    if (pointCount < 0 || static_cast<uint32_t>(pointCount) > stream.GetChunkBytesLeft() / kTrackBytesPerPoint) {
        return nullptr;
    }
    // Dividing the bytes left avoids the overflow that multiplying the count could cause. With 100
    // bytes left, 100 / 36 gives 2, so a count of 3 has been refused above.
    const uint32_t count = static_cast<uint32_t>(pointCount);
    auto* const track = new (std::nothrow) Tavik_Cutscene_Track();
    if (track == nullptr) {
        return nullptr;
    }
    track->m_xName.Set(name.GetTextOrEmpty());
    track->m_uNameHash = Tavik_GetHashID(name.GetTextOrEmpty());
    Tavik_ResourceAllocator::PushResource(25);
    // A temporary array: it is deleted right after SetPoints, so the track must keep its own copy.
    // A count of 0 is valid and leaves the pointer null.
    Tavik_Vector_3* const points = count > 0 ? new (std::nothrow) Tavik_Vector_3[count] : nullptr;
    bool read = count == 0 || points != nullptr;
    for (uint32_t index = 0; read && index < count; ++index) {
        read = Tavik_ReadChunkFloat(stream, points[index].x, Strings::kBounds) && Tavik_ReadChunkFloat(stream, points[index].y, Strings::kBounds) &&
               Tavik_ReadChunkFloat(stream, points[index].z, Strings::kBounds);
    }
    // Must precede the loops below, which write straight into the track's per-point arrays. Once a
    // read fails, the flag stays false and every later step is skipped.
    read = read && track->SetPoints(count, points);
    delete[] points;
    Tavik_ResourceAllocator::PopResource();
    for (uint32_t index = 0; read && index < count; ++index) {
        read = Tavik_ReadChunkFloat(stream, track->m_pfTimes[index], Strings::kBounds);
    }
    for (uint32_t index = 0; read && index < count; ++index) {
        read = Tavik_ReadChunkU32(stream, track->m_puPointFlags[index], Strings::kBounds);
    }
    bool readPauses = false;
    if (read && version >= 7) {
        int32_t pauseCount = 0;
        read = Tavik_ReadChunkS32(stream, pauseCount, Strings::kBounds);
        // The pauses are used per point: any other count has no meaning.
        read = read && (pauseCount <= 0 || pauseCount == pointCount);
        // With 5 points, a pause count of 5 reads five floats, 0 or less reads none, and 3 refuses
        // the track.
        readPauses = read && pauseCount > 0;
    } else if (read) {
        // Before version 7 no count is stored; bit 0 of the chunk's flags says whether one pause
        // per point follows.
        readPauses = (chunkFlags & 0x1) != 0 && count > 0;
    }
    if (readPauses) {
        // Pauses are optional, so their array is made only when the payload holds them. They are
        // not part of the 36 bytes per point checked earlier; a short chunk is caught by the reads
        // themselves.
        read = track->AllocatePauses();
        for (uint32_t index = 0; read && index < count; ++index) {
            read = Tavik_ReadChunkFloat(stream, track->m_pfPauses[index], Strings::kBounds);
        }
    }
    read = read && Tavik_ReadChunkU32(stream, track->m_uTrackFlags, Strings::kBounds);
    for (uint32_t index = 0; read && index < count; ++index) {
        Tavik_Quat& orientation = track->m_pxOrientations[index];
        read = Tavik_ReadChunkFloat(stream, orientation.x, Strings::kBounds) && Tavik_ReadChunkFloat(stream, orientation.y, Strings::kBounds) &&
               Tavik_ReadChunkFloat(stream, orientation.z, Strings::kBounds) && Tavik_ReadChunkFloat(stream, orientation.w, Strings::kBounds);
    }
    if (!read) {
        delete track;
        return nullptr;
    }
    if (chunkVersion < 6) {
        // Defaults are added to the stored flags, never replacing them: stored 0x1 with default
        // 0x2 gives 0x3.
        track->m_uTrackFlags |= defaultFlags;
    }
    // Runs last, once the points, pauses and final flags are all in place.
    track->CalculateLengths();
    return track;
}

}  // namespace

bool Tavik_Chunk_CutsceneTrack::Process(Tavik_Chunk_Stream& stream) {
    Tavik_Cutscene_Actor* const actor = Tavik_Chunk_Actor::CurrentActor;
    if (Tavik_Chunk_Cutscene::CurrentCutscene == nullptr || actor == nullptr ||
        Tavik_Chunk_Actor::NextTrackIndex >= actor->GetTrackCapacity()) {
        return false;
    }
    // Counted before the payload is read, so a malformed track still uses up one announced place.
    // With a capacity of 3 and a bad second track, one more CTTR is tried and a fourth is refused.
    ++Tavik_Chunk_Actor::NextTrackIndex;
    Tavik_ResourceAllocator::PushResource(4);
    Tavik_Cutscene_Track* const track =
        ReadTrack(stream, static_cast<int32_t>(m_xHeader.GetExtraWord(0)), static_cast<int32_t>(m_xHeader.GetVersion()),
                  m_xHeader.GetFlags(), actor->GetDefaultTrackFlags());
    // AddTrack takes ownership only when it returns true; otherwise the track is deleted here.
    const bool taken = track != nullptr && actor->AddTrack(track);
    if (!taken) {
        delete track;
    }
    Tavik_ResourceAllocator::PopResource();
    return taken;
}

bool Tavik_Chunk_CutsceneAttachment::Process(Tavik_Chunk_Stream& stream) {
    Tavik_Cutscene_Actor* const actor = Tavik_Chunk_Actor::CurrentActor;
    // The hierarchy test must come before the static_cast below, which does no checking of its
    // own. Room is judged by free slots, so no cursor is needed for attachments.
    if (Tavik_Chunk_Cutscene::CurrentCutscene == nullptr || actor == nullptr ||
        !actor->IsHierarchyActor() || !actor->HasFreeAttachmentSlot()) {
        return false;
    }
    auto* const owner = static_cast<Tavik_Cutscene_Actor_Hierarchy*>(actor);
    Tavik_ResourceAllocator::PushResource(4);
    Tavik_Cutscene_Attachment* const attachment =
        Tavik_Cutscene_Attachment::AllocateAttachment(owner, static_cast<int32_t>(m_xHeader.GetExtraWord(0)));
    const bool taken = attachment != nullptr && attachment->LoadFromChunk(m_xHeader, stream) && owner->AddAttachment(attachment);
    if (!taken) {
        delete attachment;
    }
    Tavik_ResourceAllocator::PopResource();
    return taken;
}

bool Tavik_Chunk_CutsceneEvent::Process(Tavik_Chunk_Stream& stream) {
    Tavik_Cutscene* const cutscene = Tavik_Chunk_Cutscene::CurrentCutscene;
    // Room is measured by the events the cutscene has accepted, so a refused event does not use up
    // a place, unlike a refused track.
    if (cutscene == nullptr || cutscene->GetEventCount() >= cutscene->GetEventCapacity()) {
        return false;
    }
    ++Tavik_Chunk_Cutscene::NextEventIndex;
    const int32_t type = static_cast<int32_t>(m_xHeader.GetExtraWord(0));
    const uint32_t timeBits = m_xHeader.GetExtraWord(1);
    Tavik_ResourceAllocator::PushResource(4);
    Tavik_Cutscene_Event* const event = Tavik_Cutscene_Event::AllocateEvent(type, cutscene);
    bool taken = false;
    if (event != nullptr) {
        // The header word holds the bits of a float, so they are copied rather than converted:
        // 0x3F800000 becomes 1.0. The time is set before LoadFromChunk and AddEvent, so both find
        // it in place.
        std::memcpy(&event->m_fTime, &timeBits, 4);
        taken = event->LoadFromChunk(m_xHeader, stream) && cutscene->AddEvent(event);
    }
    Tavik_ResourceAllocator::PopResource();
    if (!taken) {
        // Reached with a null event as well, for which delete does nothing.
        delete event;
        return false;
    }
    return true;
}
