/*
 * Moves a shape along its tracks, stores its hash and flags in chunks, and shows it differently on
 * client and server. The shared Update takes the placement from the tracks. On the client, Render
 * hands that placement to the shape instance that Initialise set up. On the server, Initialise
 * creates an entity instead, and Finish or the destructor ends it. That entity is given a pointer
 * to the actor, so whichever goes first must tell the other.
 */
#include "engine/cutscene/Tavik_Cutscene_Actor_Shape.h"

#include <new>

#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorShape.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Strings = Tavik_Cutscene_ChunkStrings;

void Tavik_Cutscene_Actor_Shape::Update(float step) {
    if (GetTrackCount() == 0) {
        return;
    }
    RetryPendingHide();
    AdvanceTime(step);
    PlaceFromTrack(true);
}

bool Tavik_Cutscene_Actor_Shape::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    // Chunks below version 10 hold no flags word, so this default stands: version 9 loads with the
    // shadow off, while version 10 overwrites it with the stored value.
    m_uShapeFlags = kShapeNoShadow;
    return Tavik_Cutscene_Actor::LoadFromChunk(header, stream) && Tavik_ReadChunkU32(stream, m_uShapeHash, Strings::kBounds) &&
           (header.GetVersion() < 10 || Tavik_ReadChunkU32(stream, m_uShapeFlags, Strings::kBounds));
}

bool Tavik_Cutscene_Actor_Shape::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_Cutscene_Actor::WriteToChunkStream(stream) && stream.WriteU32(m_uShapeHash) && stream.WriteU32(m_uShapeFlags);
}

// The 8 bytes are the hash and the flags, 4 each, and must match what SaveToChunk writes.
uint32_t Tavik_Cutscene_Actor_Shape::GetChunkSize() const { return Tavik_Cutscene_Actor::GetChunkSize() + 8; }

void Tavik_Cutscene_Actor_Shape::SaveToChunk(char*& cursor) const {
    Tavik_Cutscene_Actor::SaveToChunk(cursor);
    Strings::SaveU32(cursor, m_uShapeHash);
    Strings::SaveU32(cursor, m_uShapeFlags);
}

// ---- Client ---------------------------------------------------------------------------------------------

void Tavik_ClientCutscene_Actor_Shape::Initialise() {
    Tavik_Cutscene_Actor::Initialise();
    m_xShapeInstance.SetShape(m_uShapeHash);
    if ((m_uShapeFlags & kShapeNoShadow) != 0) {
        m_xShapeInstance.AddFlags(Tavik_Shape_Instance::FLAG_NO_SHADOW);
    } else {
        m_xShapeInstance.ClearFlags(Tavik_Shape_Instance::FLAG_NO_SHADOW);
    }
}

void Tavik_ClientCutscene_Actor_Shape::Render() {
    // An attached shape is drawn by Tavik_Cutscene_Attachment_Actor, which lifts the attached
    // state around its own call to Render.
    if (m_bAttached) {
        return;
    }
    if (m_pxCutscene != nullptr && (m_pxCutscene->GetFlags() & Tavik_Cutscene::kFlagIgnoreModuleLinking) != 0) {
        m_xShapeInstance.AddFlags(Tavik_Shape_Instance::FLAG_IGNORE_MODULES);
    } else {
        m_xShapeInstance.ClearFlags(Tavik_Shape_Instance::FLAG_IGNORE_MODULES);
    }
    m_xShapeInstance.SetNewPosAndOri(m_xPosition, m_xOrientation);
    m_xShapeInstance.Render(0);
}

void Tavik_ClientCutscene_Actor_Shape::RenderShadow() {
    if (!m_bAttached && (m_uShapeFlags & kShapeNoShadow) == 0) {
        m_xShapeInstance.RenderShadow(0);
    }
}

// ---- Server ---------------------------------------------------------------------------------------------

Tavik_ServerCutscene_Actor_Shape::~Tavik_ServerCutscene_Actor_Shape() {
    if (m_pxEntity != nullptr) {
        // The link back to this actor is cut first, so the entity does not use it while being
        // destroyed.
        m_pxEntity->ForgetActor();
        m_pxEntity->SetThisAndClientsAsDestroyed();
    }
}

void Tavik_ServerCutscene_Actor_Shape::Initialise() {
    Tavik_Cutscene_Actor::Initialise();
    if (m_pxEntity == nullptr) {
        m_pxEntity = new (std::nothrow) Tavik_ServerEntity_ServerCutsceneActorShape(this, m_uShapeHash, m_uTwinGuid);
    }
    if (m_pxEntity != nullptr) {
        m_pxEntity->MakeClientUpdateMessage();
    }
}

void Tavik_ServerCutscene_Actor_Shape::Finish() {
    Tavik_Cutscene_Actor::Finish();
    if (m_pxEntity != nullptr) {
        m_pxEntity->ForgetActor();
        m_pxEntity->SetThisAndClientsAsDestroyed();
        // Without this the destructor would end the same entity a second time.
        m_pxEntity = nullptr;
    }
}

void Tavik_ServerCutscene_Actor_Shape::NotifyDestruction(const Tavik_Entity_Server* entity) {
    // The entity is going away by itself, so the pointer is dropped and Finish and the destructor
    // leave it alone.
    if (entity == m_pxEntity) {
        m_pxEntity = nullptr;
    }
}
