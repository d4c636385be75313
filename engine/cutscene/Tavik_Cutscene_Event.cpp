/*
 * Creates events by type number, decides on each update whether an event fires, and reads and
 * writes the common record. Firing rests on m_bTriggered and m_fTriggerTime: Initialise arms the
 * event, Update ends in either Trigger or Consume, and both leave it triggered. A timed event then
 * stays spent until it is armed again, while a flag-source event is released by
 * UpdateAfterTrigger. Reading, writing and sizing all run the one CommonFields template, which
 * keeps their layouts equal.
 */
#include "engine/cutscene/Tavik_Cutscene_Event.h"

#include <new>

#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Strings = Tavik_Cutscene_ChunkStrings;

Tavik_Cutscene_Event::ProjectHooks Tavik_Cutscene_Event::s_xProjectHooks = {&Tavik_Cutscene_Event::Project_AllocateEvent};

// A null from the hook falls through to the switch, so the hook can replace an engine kind or
// decline it. Null can also mean that memory ran out.
Tavik_Cutscene_Event* Tavik_Cutscene_Event::AllocateEvent(int32_t type, Tavik_Cutscene* cutscene) {
    if (s_xProjectHooks.pfnProject_AllocateEvent != nullptr) {
        if (Tavik_Cutscene_Event* const event = s_xProjectHooks.pfnProject_AllocateEvent(type, cutscene)) {
            return event;
        }
    }
    switch (type) {
        case 0: return new (std::nothrow) Tavik_Cutscene_Event_AnimationChange(cutscene);
        case 1: return new (std::nothrow) Tavik_Cutscene_Event_TimeScale(cutscene);
        case 2: return new (std::nothrow) Tavik_Cutscene_Event_FieldOfView(cutscene);
        case 3: return new (std::nothrow) Tavik_Cutscene_Event_SecondaryAnimation(cutscene);
        case 4: return new (std::nothrow) Tavik_Cutscene_Event_Trigger(cutscene);
        case 5: return new (std::nothrow) Tavik_Cutscene_Event_LoopBack(cutscene);
        // Three types share this class, so the type number is passed along to tell them apart.
        case 6:
        case 7:
        case 11: return new (std::nothrow) Tavik_Cutscene_Event_Attachment(cutscene, type);
        case 8: return new (std::nothrow) Tavik_Cutscene_Event_NextScriptLine(cutscene);
        case 9: return new (std::nothrow) Tavik_Cutscene_Event_Beam(cutscene);
        case 10: return new (std::nothrow) Tavik_Cutscene_Event_Fade(cutscene);
        case 12: return new (std::nothrow) Tavik_Cutscene_Event_DepthOfField(cutscene);
        case 13: return new (std::nothrow) Tavik_Cutscene_Event_TemplateWrapper(cutscene);
        case 14: return new (std::nothrow) Tavik_Cutscene_Event_TextureAnimation(cutscene);
        case 15: return new (std::nothrow) Tavik_Cutscene_Event_Subtitle(cutscene);
        case 16: return new (std::nothrow) Tavik_Cutscene_Event_Sound(cutscene);
        case 17: return new (std::nothrow) Tavik_Cutscene_Event_ChangeCamera(cutscene);
        case 18: return new (std::nothrow) Tavik_Cutscene_Event_ChangeCameraTarget(cutscene);
        case 19: return new (std::nothrow) Tavik_Cutscene_Event_AttachmentControl(cutscene);
        default: return nullptr;
    }
}

uint32_t Tavik_Cutscene_Event::ConditionBit(int32_t condition) {
    // Condition 1 gives index 0 and mask 1; 33 gives index 32 and no bit; 65 wraps to index 0
    // again. Condition 0 wraps to index 63, also no bit. The test below avoids a shift by 32 or
    // more, which is undefined.
    const uint32_t index = (static_cast<uint32_t>(condition) - 1u) % 64u;
    return index < 32u ? (1u << index) : 0u;
}

Tavik_Cutscene_Event::Tavik_Cutscene_Event(int32_t type, Tavik_Cutscene* cutscene)
    : m_pxCutscene(cutscene), m_iType(type) {}

void Tavik_Cutscene_Event::Initialise() {
    m_bTriggered = false;
    m_fTriggerTime = m_fTime;
}

void Tavik_Cutscene_Event::Trigger(Tavik_Cutscene* cutscene) {
    if (m_pxFlagSourceActor != nullptr && cutscene != nullptr) {
        // With a flag source, m_fTime is a pause after firing: at clock 10 with 0.5, the event
        // stays spent until the clock passes 10.5.
        m_fTriggerTime = cutscene->GetCurrentTime() + m_fTime;
    }
    m_bTriggered = true;
}

void Tavik_Cutscene_Event::UpdateAfterTrigger(Tavik_Cutscene* cutscene) {
    // This only releases the event; the frame flags are looked at again on the next update.
    if (m_pxFlagSourceActor != nullptr && cutscene != nullptr && cutscene->GetCurrentTime() > m_fTriggerTime) {
        m_bTriggered = false;
    }
}

// Does the same bookkeeping as Trigger but isn't virtual, so no kind's effect runs. A flag-source
// event needs a non-null cutscene here.
void Tavik_Cutscene_Event::Consume(Tavik_Cutscene* cutscene) {
    if (m_pxFlagSourceActor != nullptr) {
        m_fTriggerTime = cutscene->GetCurrentTime() + m_fTime;
    }
    m_bTriggered = true;
}

void Tavik_Cutscene_Event::Update(Tavik_Cutscene* cutscene) {
    if (cutscene == nullptr) {
        return;
    }
    if (m_bTriggered) {
        UpdateAfterTrigger(cutscene);
        return;
    }
    if (m_pxFlagSourceActor != nullptr) {
        if ((m_pxFlagSourceActor->GetAnimationFlagsForLastFrame() & m_uFrameFlagMask) == 0) {
            return;
        }
    } else {
        if (m_fTriggerTime > cutscene->GetCurrentTime()) {
            return;
        }
        // Set before Trigger runs, so a Rearm made inside Trigger isn't overwritten here.
        m_bTriggered = true;
    }
    if ((m_uEventFlags & kFlagNotDuringCatchUp) != 0 && cutscene->IsCatchingUp()) {
        // The event is dropped, not postponed until the catch-up ends.
        Consume(cutscene);
        return;
    }
    if (m_iCondition == 0 || (cutscene->GetConditionMask() & ConditionBit(m_iCondition)) != 0) {
        Trigger(cutscene);
    } else {
        Consume(cutscene);
    }
}

bool Tavik_Cutscene_Event::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    Tavik_Chunk_FieldCursor cursor(stream, Strings::kBounds);
    Tavik_FieldReader<Tavik_Chunk_FieldCursor> reader(cursor, header.GetVersion());
    CommonFields(reader);
    if (cursor.IsInError()) {
        return false;
    }
    // The actors must already be in the cutscene. If the flag source isn't found, its pointer is
    // null and the event follows the clock instead.
    if (m_pxCutscene != nullptr) {
        m_pxTargetActor = m_pxCutscene->GetActorByNameIgnoringCase(m_xTargetActorName.GetText());
        m_pxFlagSourceActor = m_pxCutscene->GetActorByNameIgnoringCase(m_xFlagSourceActorName.GetText());
    }
    return true;
}

bool Tavik_Cutscene_Event::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    Tavik_FieldWriter<Tavik_Chunk_Stream> writer(stream);
    // The cast is needed because the template also serves reading and so can't be const.
    const_cast<Tavik_Cutscene_Event*>(this)->CommonFields(writer);
    return !stream.IsInError();
}

void Tavik_Cutscene_Event::SaveToChunk(char*& cursor) const {
    Tavik_FlatImageCursor image(cursor);
    Tavik_FieldWriter<Tavik_FlatImageCursor> writer(image);
    const_cast<Tavik_Cutscene_Event*>(this)->CommonFields(writer);
}

uint32_t Tavik_Cutscene_Event::GetChunkSize() const {
    Tavik_FieldSizer sizer;
    const_cast<Tavik_Cutscene_Event*>(this)->CommonFields(sizer);
    // SaveToChunk above doesn't write these 24 header bytes. With both names null, the seven
    // fields take 28 bytes, 52 in all.
    return kHeaderSize + sizer.GetTotal();
}
