#include "engine/cutscene/Tavik_Chunk_Cutscene.h"

#include <cstring>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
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
int32_t Tavik_Chunk_Actor::NextTrackIndex = 0;

void Tavik_Chunk_Cutscene::RegisterReaders() {
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CUTS"), &Tavik_RunChunkReader<Tavik_Chunk_Cutscene>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CTAC"), &Tavik_RunChunkReader<Tavik_Chunk_Actor>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CTTR"), &Tavik_RunChunkReader<Tavik_Chunk_CutsceneTrack>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CTAT"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_CutsceneAttachment>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("CTEV"), &Tavik_RunChunkReader<Tavik_Chunk_CutsceneEvent>);
}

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
    if (Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(name.GetTextOrEmpty())) != nullptr) {
        return false;
    }
    int32_t type = 0;
    if (version >= 5 && !Tavik_ReadChunkS32(stream, type, Strings::kBounds)) {
        return false;
    }
    uint32_t serverFlag = 0;  // the kind decides whether it runs on the server
    if (version >= 6 && !Tavik_ReadChunkU32(stream, serverFlag, Strings::kBounds)) {
        return false;
    }
    const int32_t actorCount = static_cast<int32_t>(m_xHeader.GetExtraWord(0));
    const int32_t eventCount = static_cast<int32_t>(m_xHeader.GetExtraWord(1));
    if (actorCount < 0 || actorCount > Tavik_Cutscene::kMaxCount || eventCount < 0 ||
        eventCount > Tavik_Cutscene::kMaxCount) {
        return false;
    }
    Tavik_ResourceAllocator::PushResource(4);
    Tavik_Cutscene* const cutscene = Tavik_Cutscene::AllocateCutscene(type, name);
    bool taken = cutscene != nullptr && cutscene->LoadFromChunk(m_xHeader, stream) &&
                 Tavik_Cutscene_System::s_xHandler.AddCutscene(cutscene);
    Tavik_ResourceAllocator::PopResource();
    if (!taken) {
        delete cutscene;
        return false;
    }
    CurrentCutscene = cutscene;
    return true;
}

bool Tavik_Chunk_Actor::Process(Tavik_Chunk_Stream& stream) {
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

bool Tavik_Chunk_CutsceneTrack::Process(Tavik_Chunk_Stream& /*stream*/) {
    Tavik_Cutscene_Actor* const actor = Tavik_Chunk_Actor::CurrentActor;
    if (Tavik_Chunk_Cutscene::CurrentCutscene == nullptr || actor == nullptr ||
        Tavik_Chunk_Actor::NextTrackIndex >= actor->GetTrackCount()) {
        return false;
    }
    ++Tavik_Chunk_Actor::NextTrackIndex;
    // The track payload is read by the track records; until they exist the actor keeps an empty slot.
    return false;
}

bool Tavik_Chunk_CutsceneAttachment::Process(Tavik_Chunk_Stream& /*stream*/) {
    Tavik_Cutscene_Actor* const actor = Tavik_Chunk_Actor::CurrentActor;
    if (Tavik_Chunk_Cutscene::CurrentCutscene == nullptr || actor == nullptr ||
        actor->GetKind() != Tavik_Cutscene_Actor::kKindHierarchy || !actor->HasFreeAttachmentSlot()) {
        return false;
    }
    // Attachments are made by their own factory, which makes nothing yet.
    return false;
}

bool Tavik_Chunk_CutsceneEvent::Process(Tavik_Chunk_Stream& stream) {
    Tavik_Cutscene* const cutscene = Tavik_Chunk_Cutscene::CurrentCutscene;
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
        std::memcpy(&event->m_fTime, &timeBits, 4);
        taken = event->LoadFromChunk(m_xHeader, stream) && cutscene->AddEvent(event);
    }
    Tavik_ResourceAllocator::PopResource();
    if (!taken) {
        delete event;
        return false;
    }
    return true;
}
