/*
 * Drives a skinned animation on the client from the messages of a server cutscene's actor.
 * HandleMessage takes poses itself and passes commands to HandleCommand, which starts animations
 * or changes the attachment list. Render then advances the animation by the cutscene time gained
 * since the last draw, and only after that places the attachments at their markers. Skin and
 * animation names come from the cutscene's tables, and the cutscene is looked up by hash whenever
 * it is needed. The twin owns its animation and its attachments.
 */
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"
#include "engine/cutscene/Tavik_ServerCutscene_ClientAttachment.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Texture_Management.h"

namespace {

// Flag bits that Render hands to the animation's Update. The first two go with every draw; the
// third depends on the cutscene's flags and the fourth on the twin's own.
constexpr uint32_t kRenderSkinned = 0x01000000u;
constexpr uint32_t kRenderNoShadow = 0x40000000u;
constexpr uint32_t kRenderIgnoreModules = 0x20000000u;
constexpr uint32_t kRenderPoseOnly = 0x02000000u;
// Update's step meaning "the game's frame time".
constexpr float kFrameStep = -1.0f;

bool HasText(const char* text) { return text != nullptr && text[0] != '\0'; }

}  // namespace

Tavik_ClientEntity_ServerCutsceneActorHierarchy::Tavik_ClientEntity_ServerCutsceneActorHierarchy(
    uint32_t cutsceneHash, int16_t skinIndex, int16_t animationIndex, int32_t animationMode, float animationStart,
    uint32_t flags, uint32_t textureHash, bool /*attached*/)
    : m_uCutsceneHash(cutsceneHash),
      m_sSkinIndex(skinIndex),
      m_sAnimationIndex(animationIndex),
      m_iAnimationMode(animationMode),
      m_fAnimationStart(animationStart),
      m_uFlags(flags),
      m_uTextureHash(textureHash) {
    m_usClassification = kClassification;
    const Tavik_Cutscene* const cutscene = GetCutscene();
    // Leaving here, or at the two tests below, keeps m_pxAnimation null. The methods that use the
    // animation test for that, so the twin still takes poses.
    if (cutscene == nullptr) {
        return;
    }
    const char* const skin = cutscene->m_xSkinNames.Get(skinIndex);
    if (!HasText(skin)) {
        return;
    }
    m_pxAnimation = new (std::nothrow) Tavik_Animation(skin);
    if (m_pxAnimation == nullptr) {
        return;
    }
    m_pxAnimation->m_bTimersBeforeRender = true;
    // Hash 0 means no replacement, and the skin keeps the texture it came with.
    if (textureHash != 0) {
        m_pxAnimation->SetSkinTexture(Tavik_Texture_Management::GetIndexFromHashID(textureHash));
    }
    // With no usable name the animation object still exists and can be started later by a command.
    // The first clip starts without a tween, at the given start time.
    if (const char* const animation = AnimationName(animationIndex)) {
        m_pxAnimation->StartAnim2(animation, animationMode, 0.0f, animationStart);
    }
}

Tavik_ClientEntity_ServerCutsceneActorHierarchy::~Tavik_ClientEntity_ServerCutsceneActorHierarchy() {
    // Linked skins unlink from the animation before it goes.
    while (m_pxAttachments != nullptr) {
        // The next pointer is read first because it goes with the deleted attachment.
        Tavik_ServerCutscene_ClientAttachment* const next = m_pxAttachments->m_pxNext;
        delete m_pxAttachments;
        m_pxAttachments = next;
    }
    delete m_pxAnimation;
}

Tavik_Cutscene* Tavik_ClientEntity_ServerCutsceneActorHierarchy::GetCutscene() const {
    return Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(m_uCutsceneHash);
}

// Gives null when the cutscene is gone or the entry is null or empty, so callers need a single
// test. An index of -1 does not give null by itself: the table answers it with entry 0.
const char* Tavik_ClientEntity_ServerCutsceneActorHierarchy::AnimationName(int32_t index) const {
    const Tavik_Cutscene* const cutscene = GetCutscene();
    const char* const name = cutscene != nullptr ? cutscene->m_xAnimationNames.Get(index) : nullptr;
    return HasText(name) ? name : nullptr;
}

bool Tavik_ClientEntity_ServerCutsceneActorHierarchy::IgnoresModuleLinking() const {
    const Tavik_Cutscene* const cutscene = GetCutscene();
    return cutscene != nullptr && (cutscene->GetFlags() & Tavik_Cutscene::kFlagIgnoreModuleLinking) != 0;
}

// Takes ownership of the attachment and puts it first, so the newest is drawn first. Null is
// accepted because the callers pass the result of a non-throwing new straight in; it reports false
// and leaves the count alone.
bool Tavik_ClientEntity_ServerCutsceneActorHierarchy::AddAttachment(Tavik_ServerCutscene_ClientAttachment* attachment) {
    if (attachment == nullptr) {
        return false;
    }
    attachment->m_pxNext = m_pxAttachments;
    m_pxAttachments = attachment;
    ++m_iAttachmentCount;
    return true;
}

void Tavik_ClientEntity_ServerCutsceneActorHierarchy::RemoveAttachment(uint32_t id) {
    Tavik_ServerCutscene_ClientAttachment** link = &m_pxAttachments;
    // The walk holds the address of the pointer that leads to the current node, so the head needs
    // no special case. After a removal that pointer already leads to the next node and must not be
    // advanced. The walk goes on to the end because several attachments may share an id.
    while (*link != nullptr) {
        Tavik_ServerCutscene_ClientAttachment* const attachment = *link;
        if (attachment->m_uId == id) {
            *link = attachment->m_pxNext;
            delete attachment;
            --m_iAttachmentCount;
        } else {
            link = &attachment->m_pxNext;
        }
    }
}

bool Tavik_ClientEntity_ServerCutsceneActorHierarchy::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID == Tavik_Msg_ServerCutsceneActorHierarchy::kMessageID) {
        Tavik_Msg_ServerCutsceneActorHierarchy update;
        if (Tavik_MessageData::Read(*message, update)) {
            // A new server pose already contains the movement the client added since the last one,
            // so the sum restarts at zero; keeping it would count that movement twice. An attached
            // twin ignores the pose, and therefore keeps its sum.
            if (!m_bAttached) {
                m_xRootMotion = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
            }
            ApplyPose(update.m_xPosition, update.m_xOrientation, message->m_fTime);
            if (m_pxAnimation != nullptr) {
                m_pxAnimation->SetAnimDurationBySpeed(update.m_fTrackSpeed, 0);
            }
            // Stored even while the twin is attached, because Render measures its animation step
            // from this time whoever carries the twin.
            m_fLastServerTime = update.m_fCutsceneTime;
        }
        return true;
    }
    switch (message->m_usID) {
        case Tavik_Msg_CutsceneTwinChangeAnimation::kMessageID:
        case Tavik_Msg_CutsceneTwinSecondaryAnimation::kMessageID:
        case Tavik_Msg_CutsceneTwinAnimationToPos::kMessageID:
        case Tavik_Msg_CutsceneTwinSecondaryAnimationToPos::kMessageID:
        case Tavik_Msg_TextureAnimationChange::kMessageID:
        case Tavik_Msg_CutsceneTwinAddShape::kMessageID:
        case Tavik_Msg_CutsceneTwinAddHierarchy::kMessageID:
        case Tavik_Msg_CutsceneTwinAddActor::kMessageID:
        case Tavik_Msg_CutsceneTwinAddEntity::kMessageID:
        case Tavik_Msg_CutsceneTwinRemoveAttachment::kMessageID:
            // The result is dropped on purpose: a command for this twin counts as handled even
            // when it changed nothing.
            HandleCommand(*message);
            return true;
        default:
            return Tavik_ClientEntity_ServerCutsceneActor::HandleMessage(message);
    }
}

// A command that is short, or that names what an inert twin cannot resolve, changes nothing.
bool Tavik_ClientEntity_ServerCutsceneActorHierarchy::HandleCommand(const Tavik_Message& message) {
    // Removal comes before the cutscene lookup since it needs no names. Attachments can therefore
    // still be taken off after the cutscene has been destroyed.
    if (message.m_usID == Tavik_Msg_CutsceneTwinRemoveAttachment::kMessageID) {
        Tavik_Msg_CutsceneTwinRemoveAttachment remove;
        if (!Tavik_MessageData::Read(message, remove)) {
            return false;
        }
        RemoveAttachment(remove.m_uId);
        return true;
    }
    const Tavik_Cutscene* const cutscene = GetCutscene();
    if (cutscene == nullptr) {
        return false;
    }
    // These commands act on the animation the twin already has, so they come before the attachment
    // cap and still work when the list is full.
    switch (message.m_usID) {
        case Tavik_Msg_CutsceneTwinChangeAnimation::kMessageID: {
            Tavik_Msg_CutsceneTwinChangeAnimation change;
            if (m_pxAnimation == nullptr || !Tavik_MessageData::Read(message, change)) {
                return false;
            }
            // The start time is passed relative to the last rendered server time: a change stamped
            // 5.0 after a draw at 4.9 passes about 0.1.
            m_pxAnimation->StartAnim2(change.m_uNameHash, change.m_iMode, change.m_fTween,
                                      change.m_fTime - m_fLastRenderTime);
            return true;
        }
        case Tavik_Msg_CutsceneTwinSecondaryAnimation::kMessageID: {
            Tavik_Msg_CutsceneTwinSecondaryAnimation play;
            if (m_pxAnimation == nullptr || !Tavik_MessageData::Read(message, play)) {
                return false;
            }
            // The secondary mode bit is added here, whatever mode the server sent. A handle of -1
            // means no animation was started, so there is nothing to give a tween.
            const int handle =
                m_pxAnimation->AddOneShotAnim2(play.m_uNameHash, play.m_fWeight, play.m_iMode | kSecondaryMode, 0.0f);
            if (handle != -1) {
                m_pxAnimation->SetTweenDuration(play.m_fTween, handle);
            }
            return true;
        }
        case Tavik_Msg_CutsceneTwinAnimationToPos::kMessageID: {
            Tavik_Msg_CutsceneTwinAnimationToPos play;
            if (m_pxAnimation == nullptr || !Tavik_MessageData::Read(message, play)) {
                return false;
            }
            // A missing name plays nothing, yet the command still reports true because the message
            // itself was read.
            if (const char* const name = AnimationName(play.m_sIndex)) {
                m_pxAnimation->PlayAnimToPos(name, play.m_fFrom, play.m_fTo, play.m_iMode, play.m_fTween);
            }
            return true;
        }
        case Tavik_Msg_CutsceneTwinSecondaryAnimationToPos::kMessageID: {
            Tavik_Msg_CutsceneTwinSecondaryAnimationToPos play;
            if (m_pxAnimation == nullptr || !Tavik_MessageData::Read(message, play)) {
                return false;
            }
            // A missing name is turned into handle -1, the same value as a failed start, so one
            // test below covers both.
            const char* const name = AnimationName(play.m_sIndex);
            const int handle = name != nullptr ? m_pxAnimation->PlayOneShotAnimToPos(name, play.m_fWeight, play.m_fFrom,
                                                                                     play.m_fTo,
                                                                                     play.m_iMode | kSecondaryMode)
                                               : -1;
            if (handle != -1) {
                m_pxAnimation->SetTweenDuration(play.m_fTween, handle);
            }
            return true;
        }
        case Tavik_Msg_TextureAnimationChange::kMessageID: {
            // Message 26 to a twin: the same change of its skin's texture animation as any entity's.
            Tavik_Msg_TextureAnimationChange change;
            if (m_pxAnimation == nullptr || !Tavik_MessageData::Read(message, change)) {
                return false;
            }
            // The two flags are independent: one message may change the sequence, the speed, both
            // or neither.
            if ((change.m_uFlags & Tavik_Msg_TextureAnimationChange::kFlagSetSequence) != 0) {
                m_pxAnimation->m_xTextureAnimation.SetSequence(change.m_uSequence);
            }
            if ((change.m_uFlags & Tavik_Msg_TextureAnimationChange::kFlagSetSpeed) != 0) {
                m_pxAnimation->m_xTextureAnimation.m_fSpeed = change.m_fSpeed;
            }
            return true;
        }
        default:
            break;
    }
    // The adds: nothing beyond the cap.
    if (m_iAttachmentCount >= kMaxAttachments) {
        return false;
    }
    switch (message.m_usID) {
        case Tavik_Msg_CutsceneTwinAddShape::kMessageID: {
            Tavik_Msg_CutsceneTwinAddShape add;
            // The read comes first in the chain, so a short message allocates nothing.
            return Tavik_MessageData::Read(message, add) &&
                   AddAttachment(new (std::nothrow) Tavik_ServerCutscene_ClientAttachment_Shape(
                       add.m_uId, add.m_uMarkerHash, add.m_uWhat, IgnoresModuleLinking()));
        }
        case Tavik_Msg_CutsceneTwinAddHierarchy::kMessageID: {
            Tavik_Msg_CutsceneTwinAddHierarchy add;
            if (!Tavik_MessageData::Read(message, add)) {
                return false;
            }
            auto* const attachment =
                new (std::nothrow) Tavik_ServerCutscene_ClientAttachment_Hierarchy(add.m_uId, add.m_uMarkerHash, m_pxAnimation);
            if (attachment == nullptr) {
                return false;
            }
            const char* const skin = cutscene->m_xSkinNames.Get(add.m_iSkinIndex);
            const char* const animation = AnimationName(add.m_iAnimationIndex);
            // Both indices are compared with -1 because the name tables answer an index outside
            // their range with entry 0; without the tests, "none" would show the first skin or
            // animation. The twin's own animation is needed too, as the new skin is linked to one
            // of its markers.
            if (m_pxAnimation != nullptr && add.m_iSkinIndex != -1 && add.m_iAnimationIndex != -1 && HasText(skin)) {
                attachment->m_pxAnimation = new (std::nothrow) Tavik_Animation(skin);
                if (attachment->m_pxAnimation != nullptr) {
                    if (animation != nullptr) {
                        attachment->m_pxAnimation->StartAnim2(animation, 1, 0.2f, 0.0f);
                    }
                    m_pxAnimation->LinkAnimation(attachment->m_pxAnimation, add.m_uMarkerHash, false, 0);
                }
            }
            // The attachment joins the list even when no skin was made for it. It then counts
            // towards the cap and can be removed by its id like any other.
            return AddAttachment(attachment);
        }
        case Tavik_Msg_CutsceneTwinAddActor::kMessageID: {
            Tavik_Msg_CutsceneTwinAddActor add;
            return Tavik_MessageData::Read(message, add) &&
                   AddAttachment(new (std::nothrow)
                                     Tavik_ServerCutscene_ClientAttachment_Actor(add.m_uId, add.m_uMarkerHash, add.m_uWhat));
        }
        case Tavik_Msg_CutsceneTwinAddEntity::kMessageID: {
            Tavik_Msg_CutsceneTwinAddEntity add;
            return Tavik_MessageData::Read(message, add) &&
                   AddAttachment(new (std::nothrow) Tavik_ServerCutscene_ClientAttachment_Entity(
                       add.m_uId, add.m_uMarkerHash, add.m_uWhat, IgnoresModuleLinking()));
        }
        default:
            return false;
    }
}

void Tavik_ClientEntity_ServerCutsceneActorHierarchy::Render() {
    // An attached twin is not drawn from here; the two-argument form draws it at a pose the caller
    // supplies.
    if (!m_bAttached) {
        Render(GetCurrentPosition(), GetCurrentOrientation());
    }
}

void Tavik_ClientEntity_ServerCutsceneActorHierarchy::Render(const Tavik_Vector_3& position,
                                                             const Tavik_Matrix_3x3& orientation) {
    if (m_pxAnimation == nullptr) {
        return;
    }
    uint32_t flags = kRenderSkinned | kRenderNoShadow;
    if (IgnoresModuleLinking()) {
        flags |= kRenderIgnoreModules;
    }
    if ((m_uFlags & kFlagPoseOnly) != 0) {
        flags |= kRenderPoseOnly;
    }
    const Tavik_Cutscene* const cutscene = GetCutscene();
    const bool playing = cutscene != nullptr && cutscene->IsPlaying();
    // While the cutscene plays on this machine, the step is the server time gained since the last
    // draw: 12.30 after 12.25 gives 0.05, and no new message gives 0. Otherwise the animation runs
    // on the game's frame time.
    m_pxAnimation->Update(position, orientation, playing ? m_fLastServerTime - m_fLastRenderTime : kFrameStep, flags);
    m_fLastRenderTime = m_fLastServerTime;
    // Markers are read after the Update above so that attachments follow the pose of this draw,
    // not the one before.
    for (Tavik_ServerCutscene_ClientAttachment* attachment = m_pxAttachments; attachment != nullptr;
         attachment = attachment->m_pxNext) {
        // Cleared first, so an attachment whose marker is not found keeps its old pose but is
        // marked as not placed. Its Render is called either way.
        attachment->m_bPlacedThisFrame = false;
        Tavik_Vector_3 markerPosition;
        Tavik_Matrix_3x3 markerOrientation;
        if (m_pxAnimation->GetMarkerLocationFromHash(attachment->m_uMarkerHash, &markerPosition, &markerOrientation,
                                                     false)) {
            // The marker's pose is relative to the twin: its offset is turned by the twin's
            // orientation and then added to the twin's position.
            attachment->m_xWorldPosition = position + orientation * markerPosition;
            attachment->m_xWorldOrientation = orientation * markerOrientation;
            attachment->m_bPlacedThisFrame = true;
        }
        attachment->Render();
    }
}

// The first call in a frame adds that frame's movement to the running sum; later calls in the same
// frame only read it. That is why the two fields are mutable, and why any number of callers may
// ask without moving the twin further. With an offset of 0.05 a frame, three frames give 0.15 on
// top of the server's position until the next applied pose resets it.
Tavik_Vector_3 Tavik_ClientEntity_ServerCutsceneActorHierarchy::GetCurrentPosition() const {
    if (m_uRootMotionFrame != Tavik_Timers::s_uFrameNumber) {
        m_uRootMotionFrame = Tavik_Timers::s_uFrameNumber;
        // The primary animation's movement-track offset, as a client-only actor adds it; the posed root
        // bone is not the clip's movement and would move twins that a client-only actor leaves in place.
        Tavik_Vector_3 offset;
        const Tavik_AnimationStatus* const primary = m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryStatus() : nullptr;
        if ((m_uFlags & kFlagRootMotion) != 0 && primary != nullptr &&
            primary->GetMovementOffset(m_pxAnimation->GetSkin(), &offset, nullptr)) {
            // The offset is in the twin's own space, so it is turned into the world before it is
            // summed.
            m_xRootMotion = m_xRootMotion + GetCurrentOrientation() * offset;
        }
    }
    return Tavik_ClientEntity_ServerCutsceneActor::GetCurrentPosition() + m_xRootMotion;
}

// Either output may be null when the caller does not want it, and both stay untouched when the
// result is false. The position includes root motion, so this call may be the one that adds the
// frame's movement.
bool Tavik_ClientEntity_ServerCutsceneActorHierarchy::GetMarkerPosAndOri(uint32_t markerHash, Tavik_Vector_3* position,
                                                                         Tavik_Matrix_3x3* orientation) const {
    Tavik_Vector_3 markerPosition;
    Tavik_Matrix_3x3 markerOrientation;
    if (m_pxAnimation == nullptr ||
        !m_pxAnimation->GetMarkerLocationFromHash(markerHash, &markerPosition, &markerOrientation, false)) {
        return false;
    }
    const Tavik_Matrix_3x3 current = GetCurrentOrientation();
    if (position != nullptr) {
        *position = GetCurrentPosition() + current * markerPosition;
    }
    if (orientation != nullptr) {
        *orientation = current * markerOrientation;
    }
    return true;
}
