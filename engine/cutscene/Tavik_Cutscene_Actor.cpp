/*
 * Holds what the kinds of cutscene actor share: making one by kind, owning its tracks, hiding the
 * level entity it stands in for, and reading and writing the common record. AllocateTracks has to
 * size the slots before AddTrack can fill them. Initialise then resets time and pose and hides the
 * entity, Update advances the time, picks a track and takes the position from it, and Finish shows
 * the entity again.
 */
#include "engine/cutscene/Tavik_Cutscene_Actor.h"

#include <new>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Shape.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Strings = Tavik_Cutscene_ChunkStrings;

// Shared by all bindings. Assigning an equal GUID moves it on too, so a changed number means an
// index may be stale, not that it is.
uint32_t Tavik_Cutscene_EntityGuid::s_uGeneration = 0;

Tavik_Cutscene_Actor::ProjectHooks Tavik_Cutscene_Actor::s_xProjectHooks = {&Tavik_Cutscene_Actor::Project_AllocateActor};

// A null from the hook is not final: the kind then goes to the switch. Kind 1000 therefore yields
// null unless the hook supplies an actor. A failed allocation also gives null.
Tavik_Cutscene_Actor* Tavik_Cutscene_Actor::AllocateActor(int32_t kind, bool server, Tavik_Cutscene* cutscene) {
    if (s_xProjectHooks.pfnProject_AllocateActor != nullptr) {
        if (Tavik_Cutscene_Actor* const actor = s_xProjectHooks.pfnProject_AllocateActor(kind, server, cutscene)) {
            return actor;
        }
    }
    switch (kind) {
        case kKindCamera:
            // The two branches have different pointer types; casting one to the base gives the
            // conditional a common type.
            return server ? static_cast<Tavik_Cutscene_Actor*>(new (std::nothrow) Tavik_ServerCutscene_Actor_Camera(cutscene))
                          : new (std::nothrow) Tavik_ClientCutscene_Actor_Camera(cutscene);
        case kKindCameraTarget:
            // One class serves both flavours, so the server flag plays no part here.
            return new (std::nothrow) Tavik_Cutscene_Actor_CameraTarget(cutscene);
        case kKindHierarchy:
            return server ? static_cast<Tavik_Cutscene_Actor*>(new (std::nothrow) Tavik_ServerCutscene_Actor_Hierarchy(cutscene))
                          : new (std::nothrow) Tavik_ClientCutscene_Actor_Hierarchy(cutscene);
        case kKindShape:
            return server ? static_cast<Tavik_Cutscene_Actor*>(new (std::nothrow) Tavik_ServerCutscene_Actor_Shape(cutscene))
                          : new (std::nothrow) Tavik_ClientCutscene_Actor_Shape(cutscene);
        default:
            return nullptr;
    }
}

Tavik_Cutscene_Actor::Tavik_Cutscene_Actor(int32_t kind, Tavik_Cutscene* cutscene)
    : m_iKind(kind), m_pxCutscene(cutscene) {}

Tavik_Cutscene_Actor::~Tavik_Cutscene_Actor() {
    Tavik_ResourceAllocator::PushResource(4);
    for (int32_t index = 0; index < m_iTracksRead; ++index) {
        delete m_ppxTracks[index];
    }
    delete[] m_ppxTracks;
    // Cleared by hand because the member's own destructor runs after this body, when the pushed
    // resource has already been popped.
    m_xName.Clear();
    Tavik_ResourceAllocator::PopResource();
}

bool Tavik_Cutscene_Actor::AllocateTracks(int32_t count) {
    if (count < 0 || count > Tavik_Cutscene::kMaxCount) {
        return false;
    }
    // The new array is obtained before the old one is freed, so a failure leaves the existing
    // tracks intact. A count of 0 still gets one slot, and the trailing parentheses set the slots
    // to null.
    auto** const tracks = new (std::nothrow) Tavik_Cutscene_Track*[count > 0 ? count : 1]();
    if (tracks == nullptr) {
        return false;
    }
    for (int32_t index = 0; index < m_iTracksRead; ++index) {
        delete m_ppxTracks[index];
    }
    delete[] m_ppxTracks;
    m_ppxTracks = tracks;
    m_iTrackCount = count;
    m_iTracksRead = 0;
    return true;
}

// On true the actor owns the track and deletes it later; on false it stays with the caller.
bool Tavik_Cutscene_Actor::AddTrack(Tavik_Cutscene_Track* track) {
    if (track == nullptr || m_iTracksRead >= m_iTrackCount) {
        return false;
    }
    m_ppxTracks[m_iTracksRead++] = track;
    return true;
}

// Bounded by the tracks read, not by the capacity. The null past the end is what stops the loop in
// AdvanceTime at the last track.
Tavik_Cutscene_Track* Tavik_Cutscene_Actor::GetTrack(int32_t index) const {
    return index >= 0 && index < m_iTracksRead ? m_ppxTracks[index] : nullptr;
}

// Takes the last slot, not the largest end time, so it relies on tracks being stored in time
// order.
float Tavik_Cutscene_Actor::GetLastPointTime() const {
    return m_iTracksRead > 0 ? m_ppxTracks[m_iTracksRead - 1]->GetEndTime() : 0.0f;
}

// ---- The bound level entity -----------------------------------------------------------------------------

void Tavik_Cutscene_Actor::BindEntity(bool hide) {
    if (m_uEntityGuid == kNoGuid) {
        return;
    }
    if (m_pxCutscene != nullptr && m_pxCutscene->IsServerCutscene()) {
        if (Tavik_ServerEntity_PhysicalObject* const entity = Tavik_ServerEntity_PhysicalObject::s_xList.FindObject(m_uEntityGuid)) {
            entity->HideForCutscene(hide);
        }
        return;
    }
    Tavik_ClientEntity_PhysicalObject* const entity = Tavik_ClientEntity_PhysicalObject::s_xList.FindObject(m_uEntityGuid);
    if (entity != nullptr) {
        entity->HideForCutscene(hide);
    }
    // Only a hide that found no client entity stays pending; a show cancels it. The server branch
    // returns earlier and does not set it.
    m_bHidePending = hide && entity == nullptr;
}

void Tavik_Cutscene_Actor::RetryPendingHide() {
    if (m_bHidePending) {
        // Cleared first because BindEntity sets it again if the entity is still absent, and
        // returns without touching it when no GUID is bound.
        m_bHidePending = false;
        BindEntity(true);
    }
}

// ---- Playing --------------------------------------------------------------------------------------------

void Tavik_Cutscene_Actor::Initialise() {
    m_iCurrentTrack = 0;
    m_fTime = 0.0f;
    m_xPosition = Tavik_Vector_3(kNotPlaced, kNotPlaced, kNotPlaced);
    m_xOrientation.SetIdentity();
    m_bAttached = false;
    // Must come before BindEntity, which may set the flag again.
    m_bHidePending = false;
    BindEntity(true);
}

void Tavik_Cutscene_Actor::Finish() {
    BindEntity(false);
    m_bHidePending = false;
}

void Tavik_Cutscene_Actor::AdvanceTime(float step) {
    if ((m_uFlags & kFlagFrozen) != 0) {
        return;
    }
    if (m_fTime + step < m_fTime) {
        // Stepping back: search the tracks again from the first.
        m_iCurrentTrack = 0;
    }
    m_fTime += step;
    // Start times must ascend, as the search stops at the first later one. With starts 0, 2 and 5,
    // going from time 1 to 6 moves the index from 0 to 2 in one call; a step of -3 then resets it
    // to 0 and climbs to 1.
    while (GetNextTrack() != nullptr && m_fTime >= GetNextTrack()->GetStartTime()) {
        ++m_iCurrentTrack;
    }
}

// An attached actor keeps the pose set through SetPositionAndOrientation; its tracks must not
// overwrite it.
void Tavik_Cutscene_Actor::PlaceFromTrack(bool orient) {
    if (m_bAttached) {
        return;
    }
    if (Tavik_Cutscene_Track* const track = GetCurrentTrack()) {
        track->GetPositionFromTime(m_fTime, &m_xPosition, GetNextTrack());
        if (orient) {
            UpdateOrientation();
        }
    }
}

void Tavik_Cutscene_Actor::Update(float step) {
    // Done before the track test, so an actor without tracks still hides its entity.
    RetryPendingHide();
    if (m_iTracksRead == 0) {
        return;
    }
    AdvanceTime(step);
    PlaceFromTrack(false);
}

void Tavik_Cutscene_Actor::UpdateOrientation() {
    if (Tavik_Cutscene_Track* const track = GetCurrentTrack()) {
        track->GetOrientationFromTime(m_fTime, &m_xOrientation, GetNextTrack());
    }
}

bool Tavik_Cutscene_Actor::LoadAnimFile(const Tavik_String& name, Tavik_String& file) {
    if (name.GetLength() == 0) {
        return false;
    }
    if (Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID(name.GetText())) != nullptr) {
        return true;
    }
    // The result is the loader's own; the name is not looked up again.
    return file.GetLength() > 0 && Tavik_ChunkLoading_System::LoadTavikFile(file.GetText(), nullptr);
}

// ---- The actor record -----------------------------------------------------------------------------------

bool Tavik_Cutscene_Actor::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    const uint32_t version = header.GetVersion();
    if (!Strings::Read(stream, m_xName)) {
        return false;
    }
    // Defaults go in first, so fields an older record lacks do not keep earlier values.
    m_uTwinGuid = kNoGuid;
    m_uEntityGuid = kNoGuid;
    m_uFlags = 0;
    uint32_t entityGuid = kNoGuid;
    // The order of the tests is the order in the stream, not that of the versions. Version 12
    // holds the twin GUID and flags but no entity GUID, which stays 999. The first failed read
    // stops the chain.
    const bool read = (version < 5 || Tavik_ReadChunkU32(stream, m_uTwinGuid, Strings::kBounds)) &&
                      (version < 14 || Tavik_ReadChunkU32(stream, entityGuid, Strings::kBounds)) &&
                      (version < 12 || Tavik_ReadChunkU32(stream, m_uFlags, Strings::kBounds));
    m_uEntityGuid = entityGuid;
    return read;
}

// Writes all three numbers in the order LoadFromChunk reads them, a layout that reads back only
// under version 14 or later.
bool Tavik_Cutscene_Actor::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return stream.WriteString(m_xName) && stream.WriteU32(m_uTwinGuid) && stream.WriteU32(m_uEntityGuid) &&
           stream.WriteU32(m_uFlags);
}

// The 12 is three 4-byte numbers; it must grow with any field added to SaveToChunk.
uint32_t Tavik_Cutscene_Actor::GetChunkSize() const { return 12 + Strings::Size(m_xName); }

void Tavik_Cutscene_Actor::SaveToChunk(char*& cursor) const {
    Strings::SaveString(cursor, m_xName);
    Strings::SaveU32(cursor, m_uTwinGuid);
    Strings::SaveU32(cursor, m_uEntityGuid);
    Strings::SaveU32(cursor, m_uFlags);
}
