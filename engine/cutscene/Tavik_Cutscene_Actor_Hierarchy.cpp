/*
 * Runs a skinned cutscene actor from its saved record to its end. A record is read first, then the
 * skin and animation files are loaded by name, then Initialise places the actor and starts its
 * animation or its server entity. Update moves the actor along its tracks, adds root motion and
 * poses the bones before the attachments read them. The client side keeps one shared clock,
 * m_fLastAdvanceTime, against which both timer updates and start delays are measured. The server
 * side has no animation here and turns the same calls into requests to its entity, which are
 * dropped while there is no entity.
 */
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"

#include <cstdio>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_ResourceAllocator.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorHierarchy.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Strings = Tavik_Cutscene_ChunkStrings;

namespace {

// These bits go to Tavik_Animation::Render and are a different set from the actor's own
// m_uRenderFlags (0x1 and 0x2). The client Render translates one into the other, so the two must
// not be mixed.
constexpr uint32_t kRenderAlwaysUpdateBones = 0x01000000u;
constexpr uint32_t kRenderBonesOnly = 0x02000000u;
constexpr uint32_t kRenderNoModuleCulling = 0x20000000u;
constexpr uint32_t kRenderNoShadowFlag = 0x40000000u;
// ORed into the mode of a secondary animation when the caller passes extraMode.
constexpr int32_t kSecondaryExtraMode = 0x8;

bool HasText(const char* text) { return text != nullptr && text[0] != '\0'; }

// Formats a resource path; false (nothing to load) when it does not fit, since a cut path would name
// another file.
template <typename... Args>
bool FormatPath(char (&path)[Tavik_Cutscene_Actor_Hierarchy::kPathCapacity], const char* format, Args... args) {
    // snprintf returns the length the whole text needs, without its NUL, even when it had to cut
    // it. With 200 bytes a path of 199 characters passes and one of 200 is refused; a negative
    // result is a formatting error.
    const int written = std::snprintf(path, sizeof(path), format, args...);
    return written > 0 && static_cast<uint32_t>(written) < sizeof(path);
}

bool LoadPath(const char* path) { return Tavik_ChunkLoading_System::LoadTavikFile(path, nullptr); }

}  // namespace

// ---- Common to both flavours ----------------------------------------------------------------------------

Tavik_Cutscene_Actor_Hierarchy::Tavik_Cutscene_Actor_Hierarchy(Tavik_Cutscene* cutscene)
    : Tavik_Cutscene_Actor(kKindHierarchy, cutscene) {}

// The actor owns its attachments. Slots from m_iAttachmentsRead onwards are still null, so the
// loop stops at the number stored and not at the number allocated.
Tavik_Cutscene_Actor_Hierarchy::~Tavik_Cutscene_Actor_Hierarchy() {
    // LoadFromChunk allocates the array with resource 4 pushed, so it is released under the same
    // one. Each push needs its matching pop.
    Tavik_ResourceAllocator::PushResource(4);
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        delete m_ppxAttachments[index];
    }
    delete[] m_ppxAttachments;
    Tavik_ResourceAllocator::PopResource();
}

// The count is checked and the new array obtained before anything old is freed, so a false result
// leaves the present attachments as they were.
bool Tavik_Cutscene_Actor_Hierarchy::AllocateAttachments(int32_t count) {
    if (count < 0 || count > kMaxAttachments) {
        return false;
    }
    // A count of 0 still allocates one slot, so success always gives a real array;
    // m_iAttachmentCount stays 0, so AddAttachment refuses to use that slot. The trailing
    // parentheses set the slots to null.
    auto** const attachments = new (std::nothrow) Tavik_Cutscene_Attachment*[count > 0 ? count : 1]();
    if (attachments == nullptr) {
        return false;
    }
    // From here the call can't fail. The attachments already stored are deleted with the old
    // array, so pointers to them held elsewhere become invalid.
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        delete m_ppxAttachments[index];
    }
    delete[] m_ppxAttachments;
    m_ppxAttachments = attachments;
    m_iAttachmentCount = count;
    m_iAttachmentsRead = 0;
    return true;
}

// On true the actor takes ownership and deletes the attachment later; on false it stays with the
// caller. With 3 slots and 2 stored, the next one goes into slot 2 and the one after that is
// refused.
bool Tavik_Cutscene_Actor_Hierarchy::AddAttachment(Tavik_Cutscene_Attachment* attachment) {
    if (attachment == nullptr || m_iAttachmentsRead >= m_iAttachmentCount) {
        return false;
    }
    m_ppxAttachments[m_iAttachmentsRead++] = attachment;
    return true;
}

// Bounded by the attachments stored, not by the slots allocated, so an allocated but unfilled slot
// also gives null.
Tavik_Cutscene_Attachment* Tavik_Cutscene_Actor_Hierarchy::GetAttachment(int32_t index) const {
    return index >= 0 && index < m_iAttachmentsRead ? m_ppxAttachments[index] : nullptr;
}

const char* Tavik_Cutscene_Actor_Hierarchy::GetSkinName() const {
    if (m_iSkinIndex == -1 || m_pxCutscene == nullptr) {
        return nullptr;
    }
    const char* const name = m_pxCutscene->m_xSkinNames.Get(m_iSkinIndex);
    return HasText(name) ? name : nullptr;
}

// Null covers -1, a missing cutscene and an empty table entry alike, so callers need only one test
// before they start an animation.
const char* Tavik_Cutscene_Actor_Hierarchy::GetAnimationName(int32_t index) const {
    if (index == -1 || m_pxCutscene == nullptr) {
        return nullptr;
    }
    const char* const name = m_pxCutscene->m_xAnimationNames.Get(index);
    return HasText(name) ? name : nullptr;
}

// Stops at the first attachment with this id, so of two that share an id only the earlier one
// changes. An unknown id does nothing.
void Tavik_Cutscene_Actor_Hierarchy::ActivateAttachment(uint32_t id, bool active) {
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        if (m_ppxAttachments[index]->m_uId == id) {
            m_ppxAttachments[index]->Activate(active);
            return;
        }
    }
}

// Empties the table entries this actor refers to, names and file names both, so it has to run
// while the cutscene still exists.
void Tavik_Cutscene_Actor_Hierarchy::PreDestructionCleanup() {
    if (m_pxCutscene != nullptr) {
        if (m_iAnimationIndex != -1) {
            m_pxCutscene->m_xAnimationNames.EmptyEntry(m_iAnimationIndex);
            m_pxCutscene->m_xAnimationFileNames.EmptyEntry(m_iAnimationIndex);
        }
        if (m_iSkinIndex != -1) {
            m_pxCutscene->m_xSkinNames.EmptyEntry(m_iSkinIndex);
            m_pxCutscene->m_xSkinFileNames.EmptyEntry(m_iSkinIndex);
        }
    }
    // With both indices at -1 a second call empties nothing more, and GetSkinName then reports no
    // skin.
    m_iAnimationIndex = -1;
    m_iSkinIndex = -1;
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        m_ppxAttachments[index]->PreDestructionCleanup();
    }
}

void Tavik_Cutscene_Actor_Hierarchy::PlaceAtStart() {
    // An actor without tracks stays where the reset left it (not yet placed).
    Tavik_Cutscene_Track* const first = GetTrack(0);
    if (first == nullptr) {
        return;
    }
    first->GetPoseFromTime(0.0f, &m_xPosition, &m_xOrientation, GetTrack(1));
}

// The root motion flag is cleared here and the client sets it again from its mode bits afterwards,
// so derived classes must call this first or their setting is lost.
void Tavik_Cutscene_Actor_Hierarchy::Initialise() {
    Tavik_Cutscene_Actor::Initialise();
    PlaceAtStart();
    m_bRootMotionOff = false;
}

void Tavik_Cutscene_Actor_Hierarchy::Finish() { Tavik_Cutscene_Actor::Finish(); }

// An actor without tracks returns at once, so its attachments aren't updated either. Otherwise the
// order matters: time, then placement, then root motion, then the pose, then the attachments that
// depend on that pose.
void Tavik_Cutscene_Actor_Hierarchy::Update(float step) {
    if (GetTrackCount() == 0) {
        return;
    }
    RetryPendingHide();
    AdvanceTime(step);
    PlaceFromTrack(true);
    Tavik_Animation* const animation = GetAnimation();
    if (animation != nullptr && !m_bRootMotionOff) {
        // The timers must reach the current time before the movement offset is read, or the offset
        // would belong to the previous step.
        UpdateAnimTimers();
        Tavik_Vector_3 offset;
        const Tavik_AnimationStatus* const primary = animation->GetPrimaryStatus();
        Tavik_Cutscene_Track* const track = GetCurrentTrack();
        // Root motion moves the actor only while its track stands still.
        if (primary != nullptr && primary->GetMovementOffset(animation->GetSkin(), &offset, nullptr) && track != nullptr &&
            track->GetSpeedFromTime(m_fTime) == 0.0f) {
            // The offset is in the actor's own space, so it is turned by the orientation before it
            // is added to the position.
            m_xPosition += m_xOrientation * offset;
        }
    }
    if (animation != nullptr && m_iAttachmentsRead > 0) {
        // Needed for the case where root motion is off and the block above was skipped. If the
        // timers were already advanced, the client's UpdateAnimTimers sees an unchanged time and
        // returns.
        UpdateAnimTimers();
        // Posed, not drawn, so that the attachments read this frame's markers.
        animation->Render(m_xPosition, m_xOrientation, kRenderAlwaysUpdateBones | kRenderBonesOnly);
    }
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        m_ppxAttachments[index]->Update(step);
    }
}

// Without a skin name nothing is loaded, not even the animation. A skin that is already registered
// skips its file search but still goes on to the animation.
void Tavik_Cutscene_Actor_Hierarchy::LoadFiles() {
    const char* const skin = GetSkinName();
    if (skin == nullptr) {
        return;
    }
    if (Tavik_Animation_System::s_xHandler.GetSkin(skin) == nullptr) {
        // The skin-file table is read with its own count: a record may name a skin it has no file entry
        // for, which is an empty entry, not a place to write.
        Tavik_Cutscene_StringTable& files = m_pxCutscene->m_xSkinFileNames;
        Tavik_String* const file =
            files.m_iCapacity > 0 ? &files.m_pxEntries[m_iSkinIndex >= 0 && m_iSkinIndex < files.m_iCapacity ? m_iSkinIndex : 0]
                                  : nullptr;
        char path[kPathCapacity] = {};
        // A file name already in the table is the only one tried; the folder search below runs
        // only when there is none.
        if (file != nullptr && file->GetLength() > 0) {
            LoadPath(file->GetText());
        } else {
            // For a skin "Guard" in a cutscene folder "Intro" this tries
            // Characters\Guard\Guard.tvk first and then Cutscenes\Intro\Props\Guard.tvk.
            bool loaded = FormatPath(path, "Characters\\%s\\%s.tvk", skin, skin) && LoadPath(path);
            if (!loaded && m_pxCutscene->m_xFolderName.GetLength() > 0) {
                loaded = FormatPath(path, "Cutscenes\\%s\\Props\\%s.tvk", m_pxCutscene->m_xFolderName.GetText(), skin) &&
                         LoadPath(path);
            }
            // A file can load without containing the wanted skin, so the path is remembered only
            // once the skin is registered. Later loads can then go straight to it.
            if (loaded && file != nullptr && Tavik_Animation_System::s_xHandler.GetSkin(skin) != nullptr) {
                file->Set(path);
            }
        }
    }
    // Both tables need at least one entry because entry 0 is the fallback for an index past the
    // end of either. Their capacities are separate, so the index is compared with each on its own.
    if (m_iAnimationIndex != -1 && m_pxCutscene->m_xAnimationNames.m_iCapacity > 0 &&
        m_pxCutscene->m_xAnimationFileNames.m_iCapacity > 0) {
        const int32_t nameIndex = m_iAnimationIndex < m_pxCutscene->m_xAnimationNames.m_iCapacity ? m_iAnimationIndex : 0;
        const int32_t fileIndex = m_iAnimationIndex < m_pxCutscene->m_xAnimationFileNames.m_iCapacity ? m_iAnimationIndex : 0;
        LoadAnimFile(m_pxCutscene->m_xAnimationNames.m_pxEntries[nameIndex],
                     m_pxCutscene->m_xAnimationFileNames.m_pxEntries[fileIndex]);
    }
}

// Looks for the animation in order of cost: already registered, the recorded file, the skin's
// folder, then the cutscene's folder. Unlike the skin search in LoadFiles, a recorded file that
// fails to load falls through to the folders.
bool Tavik_Cutscene_Actor_Hierarchy::LoadAnimFile(const Tavik_String& name, Tavik_String& file) {
    if (name.GetLength() == 0) {
        return false;
    }
    // Asked again after loading, because only registration under the name's hash proves that a
    // file held this animation.
    auto registered = [&name]() {
        return Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID(name.GetText())) != nullptr;
    };
    if (registered()) {
        return true;
    }
    if (file.GetLength() > 0 && LoadPath(file.GetText())) {
        return true;
    }
    char path[kPathCapacity] = {};
    const char* const skin = GetSkinName();
    // For a skin "Guard", a folder "Intro" and an animation "Wave" this is
    // Characters\Guard\Anims\Wave.tvk; the next attempt is Cutscenes\Intro\Wave.tvk. An actor
    // without a skin goes straight to the second.
    bool loaded = skin != nullptr && FormatPath(path, "Characters\\%s\\Anims\\%s.tvk", skin, name.GetText()) && LoadPath(path);
    if (!loaded && m_pxCutscene != nullptr && m_pxCutscene->m_xFolderName.GetLength() > 0) {
        // The result is dropped on purpose, since the registration check below decides.
        FormatPath(path, "Cutscenes\\%s\\%s.tvk", m_pxCutscene->m_xFolderName.GetText(), name.GetText()) && LoadPath(path);
    }
    // The path buffer holds the last path formatted, which is the one that supplied the animation,
    // and it replaces whatever the file entry held.
    if (registered()) {
        file.Set(path);
        return true;
    }
    return false;
}

// The fields are read in the order WriteToChunkStream writes them, and the first failed read
// refuses the record. Only the number of attachments is read here; the attachments themselves are
// stored later through AddAttachment.
bool Tavik_Cutscene_Actor_Hierarchy::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    int32_t attachmentCount = 0;
    if (!Tavik_Cutscene_Actor::LoadFromChunk(header, stream) || !Tavik_ReadChunkS32(stream, m_iSkinIndex, Strings::kBounds) ||
        !Tavik_ReadChunkS32(stream, m_iAnimationIndex, Strings::kBounds) || !Tavik_ReadChunkU32(stream, m_uAnimationMode, Strings::kBounds) ||
        !Tavik_ReadChunkFloat(stream, m_fAnimationStart, Strings::kBounds) || !Tavik_ReadChunkS32(stream, attachmentCount, Strings::kBounds) ||
        !Tavik_ReadChunkU32(stream, m_uRenderFlags, Strings::kBounds)) {
        return false;
    }
    // Records before version 11 carry no texture hash. They get 0, for which the client's
    // Initialise sets no texture.
    m_uTextureHash = 0;
    if (header.GetVersion() >= 11 && !Tavik_ReadChunkU32(stream, m_uTextureHash, Strings::kBounds)) {
        return false;
    }
    Tavik_ResourceAllocator::PushResource(4);
    // The count comes from the record and is checked in AllocateAttachments, so -1 or 65 refuses
    // the whole record. The result is kept in a variable so that the resource is popped on failure
    // too.
    const bool allocated = AllocateAttachments(attachmentCount);
    Tavik_ResourceAllocator::PopResource();
    return allocated;
}

// Writes the number of attachments stored, not the number of slots, so a reload gets exactly the
// slots it will fill. The texture hash is written unconditionally, so the header must carry
// version 11 or higher for it to be read back.
bool Tavik_Cutscene_Actor_Hierarchy::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_Cutscene_Actor::WriteToChunkStream(stream) && stream.WriteS32(m_iSkinIndex) &&
           stream.WriteS32(m_iAnimationIndex) && stream.WriteU32(m_uAnimationMode) && stream.WriteFloat(m_fAnimationStart) &&
           stream.WriteS32(m_iAttachmentsRead) && stream.WriteU32(m_uRenderFlags) && stream.WriteU32(m_uTextureHash);
}

// 28 is seven fields of 4 bytes: skin index, animation index, mode, start time, attachment count,
// render flags and texture hash. A new field must be added here, in both writers and in
// LoadFromChunk.
uint32_t Tavik_Cutscene_Actor_Hierarchy::GetChunkSize() const { return Tavik_Cutscene_Actor::GetChunkSize() + 28; }

void Tavik_Cutscene_Actor_Hierarchy::SaveToChunk(char*& cursor) const {
    Tavik_Cutscene_Actor::SaveToChunk(cursor);
    // The cast keeps the bits, so an index of -1 is stored as 0xFFFFFFFF and reads back as -1.
    Strings::SaveU32(cursor, static_cast<uint32_t>(m_iSkinIndex));
    Strings::SaveU32(cursor, static_cast<uint32_t>(m_iAnimationIndex));
    Strings::SaveU32(cursor, m_uAnimationMode);
    Strings::SaveFloat(cursor, m_fAnimationStart);
    Strings::SaveU32(cursor, static_cast<uint32_t>(m_iAttachmentsRead));
    Strings::SaveU32(cursor, m_uRenderFlags);
    Strings::SaveU32(cursor, m_uTextureHash);
}

// ---- Client ---------------------------------------------------------------------------------------------

Tavik_ClientCutscene_Actor_Hierarchy::~Tavik_ClientCutscene_Actor_Hierarchy() { delete m_pxAnimation; }

// The cutscene's clock is preferred; the actor's own time serves only when it has no cutscene.
float Tavik_ClientCutscene_Actor_Hierarchy::CutsceneTime() const {
    return m_pxCutscene != nullptr ? m_pxCutscene->GetCurrentTime() : m_fTime;
}

void Tavik_ClientCutscene_Actor_Hierarchy::Initialise() {
    Tavik_Cutscene_Actor_Hierarchy::Initialise();
    const char* const skin = GetSkinName();
    if (skin == nullptr) {
        // Without a skin no animation starts.
        return;
    }
    // An animation that is already set, such as one passed to BorrowAnimation, is kept and not
    // replaced.
    if (m_pxAnimation == nullptr) {
        m_pxAnimation = new (std::nothrow) Tavik_Animation(skin);
    }
    if (m_pxAnimation == nullptr) {
        return;
    }
    if (m_uTextureHash != 0) {
        m_pxAnimation->SetSkinTexture(Tavik_Texture_Management::GetIndexFromHashID(m_uTextureHash));
    }
    // The clock starts at cutscene time 0, so the first timer update covers all the time since
    // then.
    m_fLastAdvanceTime = 0.0f;
    m_pxAnimation->m_bTimersBeforeRender = true;
    if (const char* const animation = GetAnimationName(m_iAnimationIndex)) {
        // The saved mode also carries the root motion bit, which is masked off before the
        // animation sees it. A mode of 0x40000001 starts the animation with mode 1 and turns root
        // motion off.
        m_pxAnimation->StartAnim2(animation, static_cast<int>(m_uAnimationMode & kModeBits), 0.0f, m_fAnimationStart);
        m_bRootMotionOff = (m_uAnimationMode & kModeRootMotionOff) != 0;
    }
}

void Tavik_ClientCutscene_Actor_Hierarchy::InitialiseAttachments() {
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        m_ppxAttachments[index]->Initialise();
    }
}

// The attachments finish while the animation still exists. The pointer is then cleared so that the
// destructor doesn't free it again and a later Initialise makes a new one. A borrowed animation
// must be returned before this runs.
void Tavik_ClientCutscene_Actor_Hierarchy::Finish() {
    Tavik_Cutscene_Actor_Hierarchy::Finish();
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        m_ppxAttachments[index]->Finish();
    }
    delete m_pxAnimation;
    m_pxAnimation = nullptr;
}

// The caller must have checked m_pxAnimation. At speed 0, or without a current track, the duration
// stays as it was.
void Tavik_ClientCutscene_Actor_Hierarchy::ScaleToTrackSpeed() {
    Tavik_Cutscene_Track* const track = GetCurrentTrack();
    const float speed = track != nullptr ? track->GetSpeedFromTime(m_fTime) : 0.0f;
    if (speed > 0.0f) {
        m_pxAnimation->SetAnimDurationBySpeed(speed, 0);
    }
}

void Tavik_ClientCutscene_Actor_Hierarchy::UpdateAnimTimers() {
    // The exact float comparison works because m_fLastAdvanceTime is a copy of the same clock.
    // From 1.50 to 1.54 the first call advances by 0.04; a second call at 1.54 returns here, as
    // does a call while the cutscene stands still.
    if (GetTrackCount() == 0 || m_pxAnimation == nullptr || m_fLastAdvanceTime == CutsceneTime()) {
        return;
    }
    ScaleToTrackSpeed();
    // Animations advance by cutscene time, once per cutscene time step however often they are asked.
    m_pxAnimation->UpdateTimers(CutsceneTime() - m_fLastAdvanceTime);
    m_fLastAdvanceTime = CutsceneTime();
}

void Tavik_ClientCutscene_Actor_Hierarchy::Render() {
    if (m_bAttached || GetTrackCount() == 0 || m_pxAnimation == nullptr) {
        return;
    }
    // When UpdateAnimTimers has already run for this time, the scaling is done and the timer step
    // below is zero.
    if (m_fLastAdvanceTime != CutsceneTime()) {
        ScaleToTrackSpeed();
    }
    uint32_t flags = kRenderAlwaysUpdateBones;
    if (m_pxCutscene != nullptr && (m_pxCutscene->GetFlags() & Tavik_Cutscene::kFlagIgnoreModuleLinking) != 0) {
        flags |= kRenderNoModuleCulling;
    }
    if ((m_uRenderFlags & kRenderNoShadow) != 0) {
        flags |= kRenderNoShadowFlag;
    }
    // Without a first animation the actor is posed for its attachments but never drawn.
    if ((m_uRenderFlags & kRenderPoseOnly) != 0 || m_iAnimationIndex == -1) {
        flags |= kRenderBonesOnly;
    }
    // Same step as in UpdateAnimTimers, so the time is not counted twice if both run in one frame.
    // m_fLastAdvanceTime must be set after it, or the next step would include this one again.
    m_pxAnimation->UpdateTimers(CutsceneTime() - m_fLastAdvanceTime);
    m_pxAnimation->Render(m_xPosition, m_xOrientation, flags);
    m_pxAnimation->PlaySoundsForLastFrame();
    m_fLastAdvanceTime = CutsceneTime();
    // Attachments follow the owner's render, which has updated the bones even when the owner
    // itself isn't drawn.
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        m_ppxAttachments[index]->Render();
    }
}

void Tavik_ClientCutscene_Actor_Hierarchy::RenderShadow() {
    // Returning here also leaves out the shadows of the attachments.
    if (m_bAttached || m_pxAnimation == nullptr || (m_uRenderFlags & (kRenderNoShadow | kRenderPoseOnly)) != 0) {
        return;
    }
    m_pxAnimation->RenderShadow(m_xPosition, m_xOrientation, 0);
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        m_ppxAttachments[index]->RenderShadow();
    }
}

uint32_t Tavik_ClientCutscene_Actor_Hierarchy::GetAnimationFlagsForLastFrame() const {
    return m_pxAnimation != nullptr ? m_pxAnimation->GetFlagsForAllAnimsLastFrame(true) : 0;
}

void Tavik_ClientCutscene_Actor_Hierarchy::GetSoundPosition(Tavik_Vector_3& position) const {
    // Set first, so that without an animation or an offset the sound comes from the actor's own
    // position.
    position = m_xPosition;
    Tavik_Vector_3 offset;
    if (m_pxAnimation != nullptr && m_pxAnimation->GetOffsetFromCompassPoint(offset)) {
        position += m_xOrientation * offset;
    }
}

// The last argument is relative to the animation's clock, not to the cutscene's start. A change
// due at 2.10 when the timers last ran at 2.00 passes 0.10. Root motion isn't touched here;
// SetRootMotionOff does that.
void Tavik_ClientCutscene_Actor_Hierarchy::ChangeAnimation(int32_t index, float time, int32_t mode, float tween) {
    const char* const name = GetAnimationName(index);
    if (m_pxAnimation != nullptr && name != nullptr) {
        m_pxAnimation->StartAnim2(name, mode, tween, time - m_fLastAdvanceTime);
    }
}

void Tavik_ClientCutscene_Actor_Hierarchy::ChangeAnimation(uint32_t nameHash, float time, int32_t mode, float tween) {
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->StartAnim2(static_cast<unsigned int>(nameHash), mode, tween, time - m_fLastAdvanceTime);
    }
}

void Tavik_ClientCutscene_Actor_Hierarchy::PlayAnimationToPos(int32_t index, float time, float from, float to,
                                                              int32_t mode, float tween) {
    const char* const name = GetAnimationName(index);
    if (m_pxAnimation == nullptr || name == nullptr) {
        return;
    }
    m_pxAnimation->PlayAnimToPos(name, from, to, mode, tween);
    // PlayAnimToPos takes no time, so the delay is set afterwards on the primary status, which is
    // fetched after the call for that reason.
    if (Tavik_AnimationStatus* const primary = m_pxAnimation->GetPrimaryStatus()) {
        primary->SetTimeDelay(time - m_fLastAdvanceTime);
    }
}

// Returns the handle that RemoveSecondaryAnimation takes, or -1 when nothing was started. The
// tween is set in a second call and only for a valid handle.
int32_t Tavik_ClientCutscene_Actor_Hierarchy::PlaySecondaryAnimation(int32_t index, float time, int32_t mode,
                                                                     float weight, float tween, bool extraMode) {
    const char* const name = GetAnimationName(index);
    if (m_pxAnimation == nullptr || name == nullptr) {
        return -1;
    }
    const int handle = m_pxAnimation->AddOneShotAnim2(name, weight, mode | (extraMode ? kSecondaryExtraMode : 0),
                                                      time - m_fLastAdvanceTime);
    if (handle != -1) {
        m_pxAnimation->SetTweenDuration(tween, handle);
    }
    return handle;
}

int32_t Tavik_ClientCutscene_Actor_Hierarchy::PlaySecondaryAnimationToPos(int32_t index, float time, float from,
                                                                          float to, int32_t mode, float weight,
                                                                          float tween, bool extraMode) {
    const char* const name = GetAnimationName(index);
    if (m_pxAnimation == nullptr || name == nullptr) {
        return -1;
    }
    const int handle =
        m_pxAnimation->PlayOneShotAnimToPos(name, weight, from, to, mode | (extraMode ? kSecondaryExtraMode : 0));
    // Neither the delay nor the tween is an argument of the play call, so both are applied through
    // the handle.
    if (handle != -1) {
        m_pxAnimation->SetTimeDelay(time - m_fLastAdvanceTime, handle);
        m_pxAnimation->SetTweenDuration(tween, handle);
    }
    return handle;
}

void Tavik_ClientCutscene_Actor_Hierarchy::RemoveSecondaryAnimation(int32_t handle) {
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->RemoveOneShotAnim(handle);
    }
}

// The low two bits of which choose what changes: 1 the sequence, 2 the speed, 3 both, and 0
// nothing.
void Tavik_ClientCutscene_Actor_Hierarchy::ChangeTextureAnimation(int32_t sequence, float speed, uint32_t which) {
    if (m_pxAnimation == nullptr) {
        return;
    }
    if ((which & 0x1) != 0) {
        m_pxAnimation->m_xTextureAnimation.SetSequence(static_cast<uint32_t>(sequence));
    }
    if ((which & 0x2) != 0) {
        m_pxAnimation->m_xTextureAnimation.m_fSpeed = speed;
    }
}

// ---- Server ---------------------------------------------------------------------------------------------

Tavik_ServerCutscene_Actor_Hierarchy::~Tavik_ServerCutscene_Actor_Hierarchy() {
    // The entity was given a pointer to this actor in CreateEntity, so it is told to forget the
    // actor before its destruction is requested. After Finish the pointer is null and this is
    // skipped.
    if (m_pxEntity != nullptr) {
        m_pxEntity->ForgetActor();
        m_pxEntity->SetThisAndClientsAsDestroyed();
    }
}

// Passes table indices instead of names, and the mode without its top two bits. The result can be
// null, which is why uses of m_pxEntity are guarded.
Tavik_ServerEntity_ServerCutsceneActorHierarchy* Tavik_ServerCutscene_Actor_Hierarchy::CreateEntity() {
    return new (std::nothrow) Tavik_ServerEntity_ServerCutsceneActorHierarchy(
        this, m_iSkinIndex, m_iAnimationIndex, m_uAnimationMode & kModeBits, m_fAnimationStart, m_uTwinGuid);
}

// Filters commands before they reach the entity: -1 and empty names are dropped here.
bool Tavik_ServerCutscene_Actor_Hierarchy::HasName(int32_t index) const { return GetAnimationName(index) != nullptr; }

void Tavik_ServerCutscene_Actor_Hierarchy::Initialise() {
    Tavik_Cutscene_Actor_Hierarchy::Initialise();
    // A repeated Initialise keeps the existing entity and only asks it for another update message.
    if (m_pxEntity == nullptr) {
        m_pxEntity = CreateEntity();
    }
    if (m_pxEntity != nullptr) {
        m_pxEntity->MakeClientUpdateMessage();
    }
}

void Tavik_ServerCutscene_Actor_Hierarchy::InitialiseAttachments() {
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        m_ppxAttachments[index]->Initialise();
    }
}

// The entity is let go before the attachments finish, so a RemoveAttachment one of them sends at
// that point finds no entity and does nothing.
void Tavik_ServerCutscene_Actor_Hierarchy::Finish() {
    Tavik_Cutscene_Actor_Hierarchy::Finish();
    if (m_pxEntity != nullptr) {
        m_pxEntity->ForgetActor();
        m_pxEntity->SetThisAndClientsAsDestroyed();
        m_pxEntity = nullptr;
    }
    for (int32_t index = 0; index < m_iAttachmentsRead; ++index) {
        m_ppxAttachments[index]->Finish();
    }
}

// Only clears the pointer, since the entity is already going. Without this the actor would later
// call into a destroyed entity.
void Tavik_ServerCutscene_Actor_Hierarchy::NotifyDestruction(const Tavik_Entity_Server* entity) {
    if (entity == m_pxEntity) {
        m_pxEntity = nullptr;
    }
}

void Tavik_ServerCutscene_Actor_Hierarchy::ChangeAnimation(int32_t index, float time, int32_t mode, float tween) {
    if (m_pxEntity != nullptr && HasName(index)) {
        m_pxEntity->ChangeAnimation(index, time, mode, tween);
    }
}

void Tavik_ServerCutscene_Actor_Hierarchy::ChangeAnimation(uint32_t nameHash, float time, int32_t mode, float tween) {
    // A hash can't be looked up in the name table as an index can, so only 0 is filtered out.
    if (m_pxEntity != nullptr && nameHash != 0) {
        m_pxEntity->ChangeAnimation(nameHash, time, mode, tween);
    }
}

void Tavik_ServerCutscene_Actor_Hierarchy::PlayAnimationToPos(int32_t index, float time, float from, float to,
                                                              int32_t mode, float tween) {
    if (m_pxEntity != nullptr && HasName(index)) {
        m_pxEntity->PlayAnimationToPos(index, time, from, to, mode, tween);
    }
}

int32_t Tavik_ServerCutscene_Actor_Hierarchy::PlaySecondaryAnimation(int32_t index, float time, int32_t mode,
                                                                     float weight, float tween, bool /*extraMode*/) {
    if (m_pxEntity != nullptr && HasName(index)) {
        m_pxEntity->PlaySecondaryAnimation(index, time, mode, weight, tween);
    }
    // The animation isn't played on this object, so there is no handle to give. Callers get -1
    // even when the command was forwarded, and RemoveSecondaryAnimation does nothing on this side.
    return -1;
}

int32_t Tavik_ServerCutscene_Actor_Hierarchy::PlaySecondaryAnimationToPos(int32_t index, float time, float from,
                                                                          float to, int32_t mode, float weight,
                                                                          float tween, bool /*extraMode*/) {
    if (m_pxEntity != nullptr && HasName(index)) {
        m_pxEntity->PlaySecondaryAnimationToPos(index, time, from, to, mode, weight, tween);
    }
    return -1;
}

void Tavik_ServerCutscene_Actor_Hierarchy::ChangeTextureAnimation(int32_t sequence, float speed, uint32_t which) {
    if (m_pxEntity != nullptr) {
        m_pxEntity->ChangeTextureAnimation(sequence, speed, which);
    }
}

// Requests made without an entity are lost, not queued, so Initialise has to create the entity
// before attachments send theirs. The id is what RemoveAttachment later uses to name the same
// attachment.
void Tavik_ServerCutscene_Actor_Hierarchy::AddAttachment_Shape(uint32_t id, uint32_t markerHash, uint32_t shapeHash) {
    if (m_pxEntity != nullptr) {
        m_pxEntity->AddAttachment_Shape(id, markerHash, shapeHash);
    }
}

void Tavik_ServerCutscene_Actor_Hierarchy::AddAttachment_Hierarchy(uint32_t id, uint32_t markerHash, int32_t skinIndex,
                                                                   int32_t animationIndex) {
    if (m_pxEntity != nullptr) {
        m_pxEntity->AddAttachment_Hierarchy(id, markerHash, skinIndex, animationIndex);
    }
}

void Tavik_ServerCutscene_Actor_Hierarchy::AddAttachment_Actor(uint32_t id, uint32_t markerHash, uint32_t actorGuid) {
    if (m_pxEntity != nullptr) {
        m_pxEntity->AddAttachment_Actor(id, markerHash, actorGuid);
    }
}

void Tavik_ServerCutscene_Actor_Hierarchy::AddAttachment_Entity(uint32_t id, uint32_t markerHash, uint32_t entityGuid) {
    if (m_pxEntity != nullptr) {
        m_pxEntity->AddAttachment_Entity(id, markerHash, entityGuid);
    }
}

void Tavik_ServerCutscene_Actor_Hierarchy::RemoveAttachment(uint32_t id) {
    if (m_pxEntity != nullptr) {
        m_pxEntity->RemoveAttachment(id);
    }
}
