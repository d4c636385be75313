/*
 * Ties a wave cutscene, found by its name, to the actor that owns the attachment. Initialise looks
 * the wave up, the active switch starts or finishes it, and Update keeps its actors on the owner
 * until the wave is complete. While the wave pointer is null, switching and updating do nothing.
 * Size, writers and reader each take the base record first and then the same field list, which
 * keeps them to one layout.
 */
#include "game/cutscene/KX_Cutscene_Attachment_Wave.h"

#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FlatImageCursor.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/resource/Tavik_Chunk_FieldCursor.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/cutscene/KX_Cutscene_Wave.h"

void KX_Cutscene_Attachment_Wave::Initialise() {
    // Without a name there is nothing to find; a cutscene of another kind is never taken for a wave.
    if (m_xWaveName.IsNull()) {
        return;
    }
    Tavik_Cutscene* const cutscene =
        Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID(m_xWaveName.GetText()));
    // The type must be checked before the static_cast below, which checks nothing itself.
    if (cutscene == nullptr || cutscene->GetCutsceneType() != KX_Cutscene_Wave::kCutsceneType) {
        return;
    }
    m_pxWave = static_cast<KX_Cutscene_Wave*>(cutscene);
    Tavik_Cutscene_Attachment::Initialise();
}

void KX_Cutscene_Attachment_Wave::HandleActiveStatusChange() {
    if (m_pxWave == nullptr) {
        return;
    }
    // m_bActive is read as the new status, so it has to be set before this is called.
    if (m_bActive) {
        m_pxWave->Initialise();
    } else {
        m_pxWave->Finish();
    }
    for (int32_t index = 0; index < m_pxWave->GetActorCount(); ++index) {
        if (Tavik_Cutscene_Actor* const actor = m_pxWave->GetActor(index)) {
            actor->SetAttached(m_bActive);
        }
    }
}

void KX_Cutscene_Attachment_Wave::Update(float /*step*/) {
    if (!m_bActive || m_pxWave == nullptr) {
        return;
    }
    // Finish clears m_pxWave, so this branch must return before the loop below uses the pointer.
    if (m_pxWave->IsComplete()) {
        Finish();
        return;
    }
    if (m_pxOwner == nullptr) {
        return;
    }
    for (int32_t index = 0; index < m_pxWave->GetActorCount(); ++index) {
        if (Tavik_Cutscene_Actor* const actor = m_pxWave->GetActor(index)) {
            // Each actor gets the owner's own position and orientation, with no offset between
            // them.
            actor->SetPositionAndOrientation(m_pxOwner->GetPosition(), m_pxOwner->GetOrientation());
        }
    }
}

void KX_Cutscene_Attachment_Wave::Finish() {
    // The base goes first, while the wave pointer is still set; after this only another Initialise
    // can bring the wave back.
    Tavik_Cutscene_Attachment::Finish();
    m_pxWave = nullptr;
}

uint32_t KX_Cutscene_Attachment_Wave::GetChunkSize() const {
    return Tavik_Cutscene_Attachment::GetChunkSize() + Tavik_FieldList::GetSize(*this);
}

void KX_Cutscene_Attachment_Wave::SaveToChunk(char*& cursor) const {
    Tavik_Cutscene_Attachment::SaveToChunk(cursor);
    Tavik_FlatImageCursor image(cursor);
    Tavik_FieldWriter<Tavik_FlatImageCursor> writer(image);
    // One non-const Fields serves both reading and writing, hence the cast in this const method.
    const_cast<KX_Cutscene_Attachment_Wave*>(this)->Fields(writer);
}

bool KX_Cutscene_Attachment_Wave::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    if (!Tavik_Cutscene_Attachment::LoadFromChunk(header, stream)) {
        return false;
    }
    Tavik_Chunk_FieldCursor cursor(stream, Tavik_Cutscene_ChunkStrings::kBounds);
    Tavik_FieldReader<Tavik_Chunk_FieldCursor> reader(cursor, header.GetVersion());
    Fields(reader);
    // The field list returns no result, so a failed read shows only in the cursor's error state.
    return !cursor.IsInError();
}

bool KX_Cutscene_Attachment_Wave::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    if (!Tavik_Cutscene_Attachment::WriteToChunkStream(stream)) {
        return false;
    }
    Tavik_FieldWriter<Tavik_Chunk_Stream> writer(stream);
    const_cast<KX_Cutscene_Attachment_Wave*>(this)->Fields(writer);
    return !stream.IsInError();
}
