/*
 * Carries out a cutscene's events when their time comes and undoes some of their effects
 * afterwards. Trigger applies an event to its target actor or to a shared engine system, such as
 * the game time scale, depth of field, the full-screen fade or the beams. UpdateAfterTrigger
 * carries on the effects that take time, and Finish removes or puts back what was changed. Where
 * Finish restores saved state, Initialise must have run first. Two loading helpers are here as
 * well: one reads old animation records into the cutscene's name tables, the other allocates
 * attachment records.
 */
#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"

#include <cmath>
#include <new>

#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Camera.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_DepthOfField_System.h"
#include "engine/render/Tavik_FullScreenSFX_System.h"
#include "engine/render/Tavik_TiledTextureManagement.h"

namespace {

// The first free slot of a table, doubling a full one first; -1 when no memory.
int32_t TakeFreeSlot(Tavik_Cutscene_StringTable& table) {
    int32_t slot = table.FirstEmptySlot();
    if (slot < 0) {
        // The capacity is noted before Grow changes it, because the first slot added by growing
        // has the old capacity as its index: a full table of 8 gives slot 8. The slot is not
        // marked as taken here; the caller fills the entry and raises the count.
        const int32_t oldCapacity = table.m_iCapacity;
        if (oldCapacity >= Tavik_Cutscene::kMaxCount || !table.Grow()) {
            return -1;
        }
        slot = oldCapacity;
    }
    return slot;
}

}  // namespace

// Reads the layout used before version 5, which holds the animation's name where later ones hold
// an index. The mode and the name are in each such record, the tween time from version 2 and the
// file name from version 3. A field that the record lacks keeps the value it had before the read.
bool Tavik_Cutscene_Event_AnimationChange::ReadNamedLayout(Tavik_FieldReader<Tavik_Chunk_FieldCursor>& archive) {
    Tavik_String name;
    Tavik_String fileName;
    archive(m_uAnimationMode, name);
    if (archive.GetVersion() >= 2) {
        archive(m_fTweenTime);
    }
    if (archive.GetVersion() >= 3) {
        archive(fileName);
    }
    // Checked before the cutscene's tables are touched, so a record that breaks off leaves no
    // entry behind.
    if (archive.HasFailed()) {
        return false;
    }
    // A record without a name is valid and means no animation: the index stays -1 and the load
    // succeeds.
    m_iAnimationIndex = -1;
    if (name.IsNull() || name.GetLength() == 0 || m_pxCutscene == nullptr) {
        return true;
    }
    const int32_t nameSlot = TakeFreeSlot(m_pxCutscene->m_xAnimationNames);
    if (nameSlot < 0) {
        return false;
    }
    m_pxCutscene->m_xAnimationNames.m_pxEntries[nameSlot] = name;
    ++m_pxCutscene->m_xAnimationNames.m_iCount;
    const int32_t fileSlot = TakeFreeSlot(m_pxCutscene->m_xAnimationFileNames);
    if (fileSlot < 0) {
        return false;
    }
    m_pxCutscene->m_xAnimationFileNames.m_pxEntries[fileSlot].Set(fileName.GetTextOrEmpty());
    ++m_pxCutscene->m_xAnimationFileNames.m_iCount;
    m_iAnimationIndex = nameSlot;
    return true;
}

// The old records go before the new ones are allocated, so a failure leaves an empty list and not
// the previous one. The count is set last and therefore never exceeds the array. New records start
// with id 0 and action 0.
bool Tavik_Cutscene_Event_AttachmentControl::SetRecordCount(uint32_t count) {
    delete[] m_pxRecords;
    m_pxRecords = nullptr;
    m_uRecordCount = 0;
    if (count == 0) {
        return true;
    }
    m_pxRecords = new (std::nothrow) Record[count];
    if (m_pxRecords == nullptr) {
        return false;
    }
    m_uRecordCount = count;
    return true;
}

// ---- Firing ---------------------------------------------------------------------------------------------

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// A subtitle with nothing after it in a cutscene without a duration stays until the cutscene ends.
constexpr float kNoEndTime = 3.0e38f;

// The kind is tested before the static_cast, which checks nothing itself. A null actor and one of
// another kind both give null, so callers need a single test.
Tavik_Cutscene_Actor_Hierarchy* AsHierarchy(Tavik_Cutscene_Actor* actor) {
    return actor != nullptr && actor->IsHierarchyActor() ? static_cast<Tavik_Cutscene_Actor_Hierarchy*>(actor)
                                                         : nullptr;
}

Tavik_Cutscene_Actor_Camera* AsCamera(Tavik_Cutscene_Actor* actor) {
    return actor != nullptr && actor->IsCamera() ? static_cast<Tavik_Cutscene_Actor_Camera*>(actor) : nullptr;
}

// One table entry as the name tables read it: an index outside the table reads the first entry.
Tavik_String* TableEntry(Tavik_Cutscene_StringTable& table, int32_t index) {
    if (table.m_pxEntries == nullptr || table.m_iCapacity <= 0) {
        return nullptr;
    }
    // Index 12 in a table with a capacity of 8 reads entry 0, and so does -1. A caller for which
    // -1 means no animation must test for it before coming here.
    return &table.m_pxEntries[index >= 0 && index < table.m_iCapacity ? index : 0];
}

void EmptyTableEntry(Tavik_Cutscene_StringTable& table, int32_t index) { table.EmptyEntry(index); }

// 0..1 to 0..255, halves away from zero; values outside 0..1 are held at the ends so that they cannot
// spill into the neighbouring byte of the colour.
uint32_t ColourByte(float component) {
    // A component of 0.5 scales to 127.5 and rounds to 128.
    const float scaled = std::round(component * 255.0f);
    // Written as a negated comparison so that a NaN, for which every comparison is false, ends as
    // 0 as well. Converting a NaN to an integer would be undefined.
    if (!(scaled > 0.0f)) {
        return 0u;
    }
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

}  // namespace

// Gives the event's entries in the two name tables back. The index becomes -1 afterwards, so a
// second call does nothing and cannot empty a slot that has since been given to another event.
void Tavik_Cutscene_Event_AnimationChange::PreDestructionCleanup(Tavik_Cutscene* /*cutscene*/) {
    if (m_iAnimationIndex != -1 && m_pxCutscene != nullptr) {
        EmptyTableEntry(m_pxCutscene->m_xAnimationNames, m_iAnimationIndex);
        EmptyTableEntry(m_pxCutscene->m_xAnimationFileNames, m_iAnimationIndex);
    }
    m_iAnimationIndex = -1;
}

void Tavik_Cutscene_Event_AnimationChange::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    // The trigger time, not now: an event that fires late still starts its animation on schedule.
    if (Tavik_Cutscene_Actor_Hierarchy* const hierarchy = AsHierarchy(m_pxTargetActor)) {
        // For a hierarchy actor, -1 leaves the running animation and the root motion setting as
        // they are.
        if (m_iAnimationIndex == -1) {
            return;
        }
        // The two top bits are this event's own flags and are masked out before the mode goes to
        // the actor; playing to a position drops bit 0 as well. Mode 0x80000001 thus plays between
        // the two positions with mode 0, and 0x40000001 changes the animation with mode 1 and root
        // motion off.
        if ((m_uAnimationMode & kModeToPosition) != 0) {
            hierarchy->PlayAnimationToPos(m_iAnimationIndex, m_fTriggerTime, m_fStartPosition, m_fEndPosition,
                                          static_cast<int32_t>(m_uAnimationMode & 0x3FFFFFFEu), m_fTweenTime);
        } else {
            hierarchy->ChangeAnimation(m_iAnimationIndex, m_fTriggerTime,
                                       static_cast<int32_t>(m_uAnimationMode & 0x3FFFFFFFu), m_fTweenTime);
        }
        // Set on each change and not only when the flag is there, so an animation without the flag
        // undoes the setting left by an earlier one.
        hierarchy->SetRootMotionOff((m_uAnimationMode & kModeRootMotionOff) != 0);
    } else if (m_pxTargetActor != nullptr && m_pxTargetActor->GetKind() == Tavik_Cutscene_Actor::kKindCamera) {
        // Index -1 reaches a camera too: it is how an authored event stops the camera's animation.
        if (Tavik_Cutscene_Actor_Camera* const camera = AsCamera(m_pxTargetActor)) {
            // A camera receives the mode with all its bits, flags included, and neither the tween
            // time nor the positions.
            camera->ChangeAnimation(m_iAnimationIndex, m_fTriggerTime, static_cast<int32_t>(m_uAnimationMode));
        }
    }
}

void Tavik_Cutscene_Event_AnimationChange::LoadFiles() {
    // The test for -1 has to come before the lookup, since TableEntry would answer it with the
    // first entry and load an animation that this event does not use.
    if (m_pxTargetActor == nullptr || m_iAnimationIndex == -1 || m_pxCutscene == nullptr) {
        return;
    }
    Tavik_String* const name = TableEntry(m_pxCutscene->m_xAnimationNames, m_iAnimationIndex);
    Tavik_String* const file = TableEntry(m_pxCutscene->m_xAnimationFileNames, m_iAnimationIndex);
    if (name != nullptr && file != nullptr) {
        m_pxTargetActor->LoadAnimFile(*name, *file);
    }
}

void Tavik_Cutscene_Event_SecondaryAnimation::Initialise() {
    Tavik_Cutscene_Event::Initialise();
    // The value -1 says that there is no secondary animation for this event to remove.
    m_iSecondaryHandle = -1;
}

// Runs at the end of the event's duration, from UpdateAfterTrigger, and may be called again later:
// the handle is cleared on the first call, so the animation is removed only once.
void Tavik_Cutscene_Event_SecondaryAnimation::Finish() {
    if (m_iSecondaryHandle != -1) {
        if (Tavik_Cutscene_Actor_Hierarchy* const hierarchy = AsHierarchy(m_pxTargetActor)) {
            hierarchy->RemoveSecondaryAnimation(m_iSecondaryHandle);
        }
        m_iSecondaryHandle = -1;
    }
}

void Tavik_Cutscene_Event_SecondaryAnimation::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    Tavik_Cutscene_Actor_Hierarchy* const hierarchy = AsHierarchy(m_pxTargetActor);
    if (hierarchy == nullptr || m_iAnimationIndex == -1) {
        return;
    }
    // Without a duration of its own nothing here removes the secondary animation: it must remove itself
    // when it ends, or it would stay on the actor until the actor finishes.
    const bool removesItself = m_fDuration == 0.0f;
    // The flag bits are handled as in the primary animation's Trigger, but the weight goes along
    // and the actor returns a handle by which the animation can be removed.
    if ((m_uAnimationMode & kModeToPosition) != 0) {
        m_iSecondaryHandle = hierarchy->PlaySecondaryAnimationToPos(
            m_iAnimationIndex, m_fTriggerTime, m_fStartPosition, m_fEndPosition,
            static_cast<int32_t>(m_uAnimationMode & 0x3FFFFFFEu), m_fWeight, m_fTweenTime, removesItself);
    } else {
        m_iSecondaryHandle = hierarchy->PlaySecondaryAnimation(m_iAnimationIndex, m_fTriggerTime,
                                                               static_cast<int32_t>(m_uAnimationMode & 0x3FFFFFFFu),
                                                               m_fWeight, m_fTweenTime, removesItself);
    }
    // An animation that removes itself is not this event's to remove. A kept handle could outlive
    // it, and Finish would then pass on a handle that no longer names it.
    if (removesItself) {
        m_iSecondaryHandle = -1;
    }
}

void Tavik_Cutscene_Event_SecondaryAnimation::UpdateAfterTrigger(Tavik_Cutscene* cutscene) {
    // With a trigger time of 10 and a duration of 2.5, the first update at 12.5 or later removes
    // the animation. Events without a duration never get here with a handle.
    if (m_iSecondaryHandle != -1 && cutscene != nullptr && cutscene->GetCurrentTime() >= m_fTriggerTime + m_fDuration) {
        Finish();
    }
    Tavik_Cutscene_Event::UpdateAfterTrigger(cutscene);
}

void Tavik_Cutscene_Event_TimeScale::Initialise() {
    Tavik_Cutscene_Event::Initialise();
    m_fSavedTimeScale = Tavik_Timers::s_bSystemPause ? 0.0f : Tavik_Timers::s_fGameTimeScale;
}

// Writes the saved scale back even if the event never fired, so it relies on Initialise having
// saved the value.
void Tavik_Cutscene_Event_TimeScale::Finish() { Tavik_Timers::s_fGameTimeScale = m_fSavedTimeScale; }

void Tavik_Cutscene_Event_TimeScale::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    Tavik_Timers::s_fGameTimeScale = m_fTimeScale;
}

void Tavik_Cutscene_Event_FieldOfView::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    // An empty target name means all cameras. The blend then starts from the camera in use, whose
    // half angle in radians is doubled and turned into degrees: 0.5 gives about 57.3. Without a
    // camera to start from, the start equals the goal and the blend stays flat.
    if (m_xTargetActorName.GetLength() == 0) {
        m_fStartFieldOfView = Tavik_Camera::s_pxCurrentCamera != nullptr
                                  ? 2.0f * Tavik_Camera::s_pxCurrentCamera->m_fHalfHorizontalFOV * kRadiansToDegrees
                                  : m_fFieldOfView;
    } else if (Tavik_Cutscene_Actor_Camera* const camera = AsCamera(m_pxTargetActor)) {
        m_fStartFieldOfView = camera->GetFieldOfView() * kRadiansToDegrees;
    } else {
        m_fStartFieldOfView = m_fFieldOfView;
    }
    // Cleared on each firing, so an event that a loop fires again blends again. The direct update
    // below applies the first value in the same call.
    m_bDone = false;
    UpdateAfterTrigger(cutscene);
}

void Tavik_Cutscene_Event_FieldOfView::UpdateAfterTrigger(Tavik_Cutscene* cutscene) {
    // While the cameras are disabled nothing is set, but the blend is not marked as done either.
    // When they return, it goes on from where the cutscene's clock stands.
    if (!m_bDone && !Tavik_ClientCutscene_Actor_Camera::Disable && cutscene != nullptr) {
        const float now = cutscene->GetCurrentTime();
        float degrees = m_fFieldOfView;
        // With a blend duration of 0 this holds from the trigger time on, so the goal is set at
        // once and the division below is not reached.
        if (now >= m_fTriggerTime + m_fBlendDuration) {
            m_bDone = true;
        } else {
            // A linear blend: from 75 to 45 degrees over 2 seconds, 0.5 seconds after the trigger
            // time gives 75 - 30 * 0.5 / 2 = 67.5.
            degrees = m_fStartFieldOfView + (m_fFieldOfView - m_fStartFieldOfView) * (now - m_fTriggerTime) / m_fBlendDuration;
        }
        const float radians = degrees * kDegreesToRadians;
        if (m_xTargetActorName.GetLength() == 0) {
            // Without a target name the angle goes to each camera actor of the cutscene, so a
            // switch between them during the blend does not show a jump in the angle.
            for (int32_t index = 0; index < cutscene->GetActorCount(); ++index) {
                if (Tavik_Cutscene_Actor_Camera* const camera = AsCamera(cutscene->GetActor(index))) {
                    camera->SetFieldOfView(radians);
                }
            }
        } else if (Tavik_Cutscene_Actor_Camera* const camera = AsCamera(m_pxTargetActor)) {
            camera->SetFieldOfView(radians);
        }
    }
    Tavik_Cutscene_Event::UpdateAfterTrigger(cutscene);
}

void Tavik_Cutscene_Event_Trigger::Trigger(Tavik_Cutscene* cutscene) {
    // A missing block or server handler only skips the sending. The base Trigger below runs in
    // either case.
    if (m_usMessageBlock != Tavik_StaticMessage_Handler::kNoBlock &&
        Tavik_Network::s_pfnProject_ServerMessageHandler != nullptr) {
        Tavik_StaticMessage_System::s_xHandler.SendMessages(m_usMessageBlock, Tavik_Cutscene_Actor::kNoGuid, 0.0f);
    }
    Tavik_Cutscene_Event::Trigger(cutscene);
}

// The message block belongs to this event and is deleted with it. The number is then reset, so a
// later Trigger finds no block and sends nothing.
void Tavik_Cutscene_Event_Trigger::PreDestructionCleanup(Tavik_Cutscene* /*cutscene*/) {
    Tavik_StaticMessage_System::s_xHandler.DeleteMessageBlock(m_usMessageBlock);
    m_usMessageBlock = static_cast<uint16_t>(Tavik_StaticMessage_Handler::kNoBlock);
}

// Does not call the base Trigger: this event is one of those re-armed at the end, so that it can
// close the next repeat too.
void Tavik_Cutscene_Event_LoopBack::Trigger(Tavik_Cutscene* cutscene) {
    if (cutscene == nullptr) {
        return;
    }
    const float loopEnd = m_fTime;
    // The loop-start index counts only when it names an event of this cutscene.
    const Tavik_Cutscene_Event* const start =
        m_iLoopStartEvent >= 0 && m_iLoopStartEvent < cutscene->GetEventCount() ? cutscene->GetEvent(m_iLoopStartEvent)
                                                                                 : nullptr;
    if (start != nullptr) {
        // A start event overrides the length from the file. It is measured anew on each firing
        // from the current times of both events, and a start after the end counts as length 0.
        m_fLoopLength = loopEnd - start->m_fTime > 0.0f ? loopEnd - start->m_fTime : 0.0f;
    }
    const float loopStart = loopEnd - m_fLoopLength;
    const float length = loopEnd - loopStart;
    float shift = 0.0f;
    // For a loop from 6 to 10 that fires at 10.1, the rounded count is 0 and the shift is 4, so
    // the events move to 10 through 14. At 23 the count is round(3.25) = 3, the end becomes 22 and
    // the shift 16, which skips the repeats that were missed. A length of 0 leaves the shift at 0
    // and avoids the division.
    if (length != 0.0f) {
        const float now = cutscene->GetCurrentTime();
        const float loops = std::round((now - loopEnd) / length);
        float end = loopEnd + loops * length;
        if (end + length <= now) {
            end += length;
        }
        shift = end - loopStart;
    }
    // Each repeat follows the one before it directly: the events move from their own times.
    for (int32_t index = 0; index < cutscene->GetEventCount(); ++index) {
        Tavik_Cutscene_Event* const event = cutscene->GetEvent(index);
        // Only the loop's start is a bound. Events after its end move by the same shift and keep
        // their distance from it.
        if (event == nullptr || event->m_fTime < loopStart) {
            continue;
        }
        // With a target actor, only that actor's events repeat; the others keep their times.
        // Without one, the loop covers the events of all actors.
        if (m_pxTargetActor != nullptr && event->m_pxTargetActor != m_pxTargetActor) {
            continue;
        }
        event->Rearm(event->m_fTime + shift);
    }
}

void Tavik_Cutscene_Event_Attachment::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    Tavik_Cutscene_Actor_Hierarchy* const hierarchy = AsHierarchy(m_pxTargetActor);
    if (hierarchy == nullptr || m_uAttachmentId == 0) {
        return;
    }
    // One class serves three event types: 6 switches the attachment on, 7 switches it off, and 11
    // does both. An id of 0 has already been turned away above.
    switch (m_iType) {
        case 6: hierarchy->ActivateAttachment(m_uAttachmentId, true); break;
        case 7: hierarchy->ActivateAttachment(m_uAttachmentId, false); break;
        case 11:
            // Off comes before on: the other way round, the attachment would end switched off.
            hierarchy->ActivateAttachment(m_uAttachmentId, false);
            hierarchy->ActivateAttachment(m_uAttachmentId, true);
            break;
        default: break;
    }
}

void Tavik_Cutscene_Event_AttachmentControl::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    Tavik_Cutscene_Actor_Hierarchy* const hierarchy = AsHierarchy(m_pxTargetActor);
    if (hierarchy == nullptr) {
        return;
    }
    for (uint32_t index = 0; index < m_uRecordCount; ++index) {
        const Record& record = m_pxRecords[index];
        // The two tests are separate and not an either-or, because action 3 passes both: off
        // first, then on. Action 1 only activates, 2 only deactivates, and any other value does
        // nothing.
        if (record.m_uAction == 2 || record.m_uAction == 3) {
            hierarchy->ActivateAttachment(record.m_uAttachmentId, false);
        }
        if (record.m_uAction == 1 || record.m_uAction == 3) {
            hierarchy->ActivateAttachment(record.m_uAttachmentId, true);
        }
    }
}

void Tavik_Cutscene_Event_ChangeCamera::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    // The new view comes from the event's target actor. If that is not a camera, the active camera
    // stays as it is.
    if (Tavik_Cutscene_Actor_Camera* const camera = AsCamera(m_pxTargetActor); camera != nullptr && cutscene != nullptr) {
        cutscene->SetActiveCamera(camera);
    }
}

void Tavik_Cutscene_Event_ChangeCameraTarget::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    if (Tavik_Cutscene_Actor_Camera* const camera = AsCamera(m_pxTargetActor)) {
        camera->SetCameraTarget(m_xCameraTargetName.GetText());
    }
}

Tavik_Cutscene_Event_Beam::~Tavik_Cutscene_Event_Beam() {
    // The beam points at this event's template: it must not outlive it.
    Tavik_Beam_System::DeallocateBeam(m_uBeamId);
}

void Tavik_Cutscene_Event_Beam::Finish() {
    // Called without a test of the id, so DeallocateBeam has to accept 0, the value for no beam.
    // The destructor relies on this too when it follows a Finish.
    Tavik_Beam_System::DeallocateBeam(m_uBeamId);
    m_uBeamId = 0;
}

void Tavik_Cutscene_Event_Beam::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    // Returns before the fade rate below, which divides by the duration.
    if (m_fDuration == 0.0f || cutscene == nullptr) {
        return;
    }
    // The values from the file are copied into the template on each firing, so a change to the
    // arrays takes effect the next time the event fires.
    m_xTemplate.m_fRadiusBirth = m_afTemplateHead[0];
    m_xTemplate.m_fRadiusDeath = m_afTemplateHead[1];
    m_xTemplate.m_fNearSpeed = m_afTemplateHead[2];
    m_xTemplate.m_fFarSpeed = m_afTemplateHead[3];
    // The rate at which the whole fade fits into the duration: 2 seconds give 0.5 per second.
    m_xTemplate.m_fFadeRate = 1.0f / m_fDuration;
    m_xTemplate.m_uTileHash = m_uTextureHash;
    m_xTemplate.m_iTileHandle = Tavik_TiledTextureManagement::GetHandleOfTile(m_uTextureHash);
    // The sixteen floats are four colours of four channels: 0 to 3 near at birth, 4 to 7 far at
    // birth, 8 to 11 near at death and 12 to 15 far at death.
    for (int32_t channel = 0; channel < 4; ++channel) {
        m_xTemplate.m_afNearColourBirth[channel] = m_afTemplateTail[channel];
        m_xTemplate.m_afFarColourBirth[channel] = m_afTemplateTail[4 + channel];
        m_xTemplate.m_afNearColourDeath[channel] = m_afTemplateTail[8 + channel];
        m_xTemplate.m_afFarColourDeath[channel] = m_afTemplateTail[12 + channel];
    }
    // When a loop fires the event again, the earlier beam goes first. The event keeps only one id,
    // so an older beam would be left with nothing to remove it.
    Tavik_Beam_System::DeallocateBeam(m_uBeamId);
    m_uBeamId = 0;
    const Tavik_Vector_3 start(m_afStart[0], m_afStart[1], m_afStart[2]);
    const Tavik_Vector_3 end(m_afEnd[0], m_afEnd[1], m_afEnd[2]);
    // If no beam can be created, the id stays 0 and the updates pass over it.
    if (Tavik_Beam* const beam = Tavik_Beam_System::CreateBeam(start, end, &m_xTemplate)) {
        m_uBeamId = beam->m_uID;
    }
    // Starts at the event's time and not at the present, so the first time slice makes up for a
    // late firing: due at 5 and fired at 5.2, the beam ages by 0.2 at once.
    m_fLastUpdateTime = m_fTime;
    UpdateAfterTrigger(cutscene);
}

void Tavik_Cutscene_Event_Beam::UpdateAfterTrigger(Tavik_Cutscene* cutscene) {
    // The test looks at the previous update, so the slice that crosses the end of the duration is
    // still delivered. After it, no more time is given.
    if (cutscene != nullptr && m_uBeamId != 0 && m_fLastUpdateTime < m_fTime + m_fDuration) {
        // The beam ages with the cutscene's clock, not the frame's.
        const float now = cutscene->GetCurrentTime();
        Tavik_Beam_System::SetTimesliceForBeam(m_uBeamId, now - m_fLastUpdateTime);
        m_fLastUpdateTime = now;
    }
    Tavik_Cutscene_Event::UpdateAfterTrigger(cutscene);
}

uint32_t Tavik_Cutscene_Event_Fade::GetColour() const {
    // Alpha is in the top byte and fixed at full, followed by red, green and blue: components 1,
    // 0.5 and 0 give 0xFFFF8000.
    return 0xFF000000u | ColourByte(m_fRed) << 16 | ColourByte(m_fGreen) << 8 | ColourByte(m_fBlue);
}

void Tavik_Cutscene_Event_Fade::Finish() {
    if ((m_uFadeFlags & kFlagCancelAtEnd) != 0) {
        // CancelFade names no particular fade, so this ends whichever full-screen fade is running,
        // even one begun by a later event.
        Tavik_FullScreenSFX_System::CancelFade();
    }
}

void Tavik_Cutscene_Event_Fade::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    float duration = m_fDuration;
    // A 3-second fade due at 10 that fires at 12 while catching up gets the remaining 1 second; at
    // 14 it gets 0.
    if (cutscene != nullptr && cutscene->IsCatchingUp()) {
        // A fade that should already be over finishes at once.
        duration -= cutscene->GetCurrentTime() - m_fTime;
        duration = duration > 0.0f ? duration : 0.0f;
    }
    // The hold flag fades towards the colour, and without it the picture comes back from the
    // colour.
    const Tavik_FullScreenSFX_System::FADE kind = (m_uFadeFlags & kFlagHold) != 0
                                                      ? Tavik_FullScreenSFX_System::FADE_TO_COLOUR
                                                      : Tavik_FullScreenSFX_System::FADE_FROM_COLOUR;
    Tavik_FullScreenSFX_System::CancelFade();
    Tavik_FullScreenSFX_System::BeginFade(kind, duration, GetColour());
}

void Tavik_Cutscene_Event_DepthOfField::Initialise() {
    Tavik_Cutscene_Event::Initialise();
    // The whole state is saved, the planes as well as the followed entity, since Trigger may
    // change either, depending on whether the event has a target actor.
    m_fSavedNearZ = Tavik_DepthOfField_System::s_fCurrentNearZ;
    m_fSavedFarZ = Tavik_DepthOfField_System::s_fCurrentFarZ;
    m_fSavedInFront = Tavik_DepthOfField_System::s_fFollowEntityDistInFront;
    m_fSavedBehind = Tavik_DepthOfField_System::s_fFollowEntityDistBehind;
    m_uSavedFollowEntity = Tavik_DepthOfField_System::s_uFollowEntity;
}

void Tavik_Cutscene_Event_DepthOfField::Finish() {
    // An event that never fired must not write its saved values back, as that would undo settings
    // made by others since Initialise.
    if (!m_bTriggered) {
        return;
    }
    Tavik_DepthOfField_System::SetNearAndFarZ(m_fSavedNearZ, m_fSavedFarZ);
    Tavik_DepthOfField_System::SetFollowEntity(m_uSavedFollowEntity, m_fSavedInFront, m_fSavedBehind);
}

void Tavik_Cutscene_Event_DepthOfField::Trigger(Tavik_Cutscene* cutscene) {
    if (Tavik_ClientCutscene_Actor_Camera::Disable) {
        // Not fired at all: tried again on every update until the cameras are back.
        m_bTriggered = false;
        return;
    }
    Tavik_Cutscene_Event::Trigger(cutscene);
    // Two zero distances switch the effect back to its reset state. With a target actor they are
    // the distances in front of and behind that actor's entity; without one they are the near and
    // far depth.
    if (m_fFirstDistance == 0.0f && m_fSecondDistance == 0.0f) {
        Tavik_DepthOfField_System::Reset();
    } else if (m_pxTargetActor != nullptr) {
        Tavik_DepthOfField_System::SetFollowEntity(m_pxTargetActor->m_uTwinGuid, m_fFirstDistance, m_fSecondDistance);
    } else {
        // The reset comes first, so that the depths are set from a known state and not on top of
        // an earlier event's settings.
        Tavik_DepthOfField_System::Reset();
        Tavik_DepthOfField_System::SetNearAndFarZ(m_fFirstDistance, m_fSecondDistance);
    }
}

void Tavik_Cutscene_Event_TextureAnimation::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    // Only hierarchy actors take a texture animation; for another target the event fires without
    // any further effect.
    if (Tavik_Cutscene_Actor_Hierarchy* const hierarchy = AsHierarchy(m_pxTargetActor)) {
        hierarchy->ChangeTextureAnimation(m_iSequence, m_fSpeed, m_uTextureFlags);
    }
}

float Tavik_Cutscene_Event_Subtitle::GetEndTime(const Tavik_Cutscene* cutscene) const {
    // The cutscene is used without a null test, so callers must check it, as Trigger does.
    float endTime = cutscene->GetDuration() > 0.0f ? cutscene->GetDuration() : kNoEndTime;
    for (int32_t index = 0; index < cutscene->GetEventCount(); ++index) {
        const Tavik_Cutscene_Event* const event = cutscene->GetEvent(index);
        // The search stops at the first later subtitle in list order, which is the next one only
        // while the events are sorted by time. A subtitle at the same time does not count as
        // later.
        if (event != nullptr && event->GetType() == kType && event->m_fTime > m_fTime) {
            endTime = event->m_fTime;
            break;
        }
    }
    // A display duration of 0 sets no limit of its own. For a subtitle at 5 with the next at 8, a
    // duration of 2 ends it at 7, while 4 would reach 9 and so leaves the end at 8.
    if (m_fDisplayDuration != 0.0f && m_fTime + m_fDisplayDuration < endTime) {
        endTime = m_fTime + m_fDisplayDuration;
    }
    return endTime;
}

void Tavik_Cutscene_Event_Subtitle::Trigger(Tavik_Cutscene* cutscene) {
    Tavik_Cutscene_Event::Trigger(cutscene);
    if (cutscene != nullptr) {
        // The end is worked out at firing, from the event times as they stand then, which a loop
        // may have moved.
        cutscene->SetSubtitle(m_uTextId, GetEndTime(cutscene));
    }
}
