/*
 * Turns the state and commands of one cutscene actor into messages for its client twins.
 * MakeClientUpdateMessage samples the actor's pose, track speed and clock on each call; the
 * command methods fill a payload and hand it straight to Tavik_CutsceneTwin_Send without
 * consulting the actor. Skin, animation, mode and start time are fixed at construction, so a later
 * ChangeAnimation does not alter what the updates report. Commands sent by name hash find the name
 * through the cutscene hash stored at construction.
 */
#include "engine/cutscene/Tavik_ServerEntity_ServerCutsceneActorHierarchy.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_CutsceneTwin_Send.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorHierarchy.h"

// Tavik_Entity_Server is a virtual base, so the most derived class constructs it: a subclass must
// pass the guid itself, and the twinGuid given here then goes unused. A null actor is accepted;
// hashes and flags keep their zero defaults and updates send nothing.
Tavik_ServerEntity_ServerCutsceneActorHierarchy::Tavik_ServerEntity_ServerCutsceneActorHierarchy(
    Tavik_Cutscene_Actor* actor, int32_t skinIndex, int32_t animationIndex, uint32_t animationMode, float animationStart,
    uint32_t twinGuid)
    : Tavik_Entity_Server(twinGuid),
      m_pxActor(actor),
      m_iSkinIndex(skinIndex),
      m_iAnimationIndex(animationIndex),
      m_uAnimationMode(animationMode),
      m_fAnimationStart(animationStart) {
    m_usClassification = kClassification;
    // The hash is kept by value, so AnimationHash can still look up the cutscene after the actor
    // has let go.
    if (actor != nullptr && actor->GetCutscene() != nullptr) {
        m_uCutsceneHash = actor->GetCutscene()->GetNameHash();
    }
    // The check guards the static_cast: the texture hash and render flags exist on the skinned
    // actor type, not on the base.
    if (actor != nullptr && actor->IsHierarchyActor()) {
        const auto* const skinned = static_cast<const Tavik_Cutscene_Actor_Hierarchy*>(actor);
        m_uTextureHash = skinned->m_uTextureHash;
        if ((skinned->m_uRenderFlags & Tavik_Cutscene_Actor_Hierarchy::kRenderPoseOnly) != 0) {
            m_uFlags |= kFlagPoseOnly;
        }
    }
    SetUpdateClientEveryFrame(true);
}

// The pointer is already null if ForgetActor or NotifyActorDestroyed ran first, so an actor that
// has gone is not called.
Tavik_ServerEntity_ServerCutsceneActorHierarchy::~Tavik_ServerEntity_ServerCutsceneActorHierarchy() {
    if (m_pxActor != nullptr) {
        m_pxActor->NotifyDestruction(this);
    }
}

// A notice about some other actor leaves the link alone; after one about its own actor the entity
// stays alive but sends no more updates.
void Tavik_ServerEntity_ServerCutsceneActorHierarchy::NotifyActorDestroyed(Tavik_Cutscene_Actor* actor) {
    if (actor == m_pxActor) {
        m_pxActor = nullptr;
    }
}

void Tavik_ServerEntity_ServerCutsceneActorHierarchy::MakeClientUpdateMessage() {
    if (m_pxActor == nullptr) {
        return;
    }
    // The twin's clock is the cutscene's: the speed it scales its animation by is read at that time too.
    const Tavik_Cutscene* const cutscene = m_pxActor->GetCutscene();
    // An actor without a cutscene falls back on its own time.
    const float cutsceneTime = cutscene != nullptr ? cutscene->GetCurrentTime() : m_pxActor->GetTime();
    const Tavik_Cutscene_Track* const track = m_pxActor->GetTrack(m_pxActor->GetCurrentTrackIndex());
    // No current track counts as speed 0, so the test below treats the actor as standing still.
    const float speed = track != nullptr ? track->GetSpeedFromTime(cutsceneTime) : 0.0f;
    // The twin adds the animation's own movement while the track stands still.
    const bool rootMotionOff =
        m_pxActor->IsHierarchyActor() && static_cast<const Tavik_Cutscene_Actor_Hierarchy*>(m_pxActor)->IsRootMotionOff();
    // m_uFlags outlives the call, so the bit is set or cleared on each update while the others are
    // kept: a pose-only entity at speed 0 sends 0x3, and 0x2 once the speed is 1.5. Negative
    // speeds clear it too.
    if (speed == 0.0f && !rootMotionOff) {
        m_uFlags |= kFlagRootMotion;
    } else {
        m_uFlags &= ~kFlagRootMotion;
    }
    Tavik_Msg_ServerCutsceneActorHierarchy update;
    update.m_uCutsceneHash = m_uCutsceneHash;
    // Both indices travel as 16-bit values: -1 stays -1, but an index above 32767 would not arrive
    // intact.
    update.m_sSkinIndex = static_cast<int16_t>(m_iSkinIndex);
    update.m_sAnimationIndex = static_cast<int16_t>(m_iAnimationIndex);
    update.m_iAnimationMode = static_cast<int32_t>(m_uAnimationMode);
    update.m_fAnimationStart = m_fAnimationStart;
    update.m_uFlags = m_uFlags;
    update.m_xPosition = m_pxActor->GetPosition();
    update.m_xOrientation = Tavik_Quat::FromRotationMatrix(m_pxActor->GetOrientation());
    update.m_fTrackSpeed = speed;
    update.m_fCutsceneTime = cutsceneTime;
    update.m_uTextureHash = m_uTextureHash;
    Tavik_CutsceneTwin_Send(*this, update);
}

// Looks the cutscene up afresh on each call, so no pointer to it can go stale. An index that
// yields no name also gives 0, which callers take as nothing to send.
uint32_t Tavik_ServerEntity_ServerCutsceneActorHierarchy::AnimationHash(int32_t index) const {
    const Tavik_Cutscene* const cutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(m_uCutsceneHash);
    const char* const name = cutscene != nullptr ? cutscene->m_xAnimationNames.Get(index) : nullptr;
    return name != nullptr ? Tavik_GetHashID(name) : 0;
}

void Tavik_ServerEntity_ServerCutsceneActorHierarchy::ChangeAnimation(int32_t index, float time, int32_t mode,
                                                                      float tween) {
    const uint32_t hash = AnimationHash(index);
    // A command without a name is counted here and dropped. The path that sends leaves the
    // counting to the overload below, otherwise it would count twice.
    if (hash == 0) {
        ++m_iCommands;
        return;
    }
    // The unsigned hash selects the name-hash overload; a signed variable would call this method
    // again with the hash taken as an index.
    ChangeAnimation(hash, time, mode, tween);
}

// The hash is sent as given, without a check against the cutscene's table. Unlike the other
// animation commands, this one passes its time on to the twin.
void Tavik_ServerEntity_ServerCutsceneActorHierarchy::ChangeAnimation(uint32_t nameHash, float time, int32_t mode,
                                                                      float tween) {
    ++m_iCommands;
    Tavik_Msg_CutsceneTwinChangeAnimation change;
    change.m_uNameHash = nameHash;
    change.m_iMode = mode;
    change.m_fTween = tween;
    change.m_fTime = time;
    Tavik_CutsceneTwin_Send(*this, change);
}

// Sends the index itself rather than a name hash, so nothing is looked up here and the message
// goes out even if the index has no name. The index must fit 16 bits.
void Tavik_ServerEntity_ServerCutsceneActorHierarchy::PlayAnimationToPos(int32_t index, float /*time*/, float from,
                                                                         float to, int32_t mode, float tween) {
    ++m_iCommands;
    Tavik_Msg_CutsceneTwinAnimationToPos play;
    play.m_sIndex = static_cast<int16_t>(index);
    play.m_iMode = mode;
    play.m_fTween = tween;
    play.m_fFrom = from;
    play.m_fTo = to;
    Tavik_CutsceneTwin_Send(*this, play);
}

void Tavik_ServerEntity_ServerCutsceneActorHierarchy::PlaySecondaryAnimation(int32_t index, float /*time*/,
                                                                             int32_t mode, float weight, float tween) {
    // Counted before the lookup, so a command dropped for want of a name still shows in
    // GetCommandCount.
    ++m_iCommands;
    const uint32_t hash = AnimationHash(index);
    if (hash == 0) {
        return;
    }
    Tavik_Msg_CutsceneTwinSecondaryAnimation play;
    play.m_uNameHash = hash;
    play.m_iMode = mode;
    play.m_fWeight = weight;
    play.m_fTween = tween;
    Tavik_CutsceneTwin_Send(*this, play);
}

// Carries the index like PlayAnimationToPos, whereas PlaySecondaryAnimation carries the name hash;
// the two payloads are not interchangeable.
void Tavik_ServerEntity_ServerCutsceneActorHierarchy::PlaySecondaryAnimationToPos(int32_t index, float /*time*/,
                                                                                  float from, float to, int32_t mode,
                                                                                  float weight, float tween) {
    ++m_iCommands;
    Tavik_Msg_CutsceneTwinSecondaryAnimationToPos play;
    play.m_sIndex = static_cast<int16_t>(index);
    play.m_iMode = mode;
    play.m_fWeight = weight;
    play.m_fTween = tween;
    play.m_fFrom = from;
    play.m_fTo = to;
    Tavik_CutsceneTwin_Send(*this, play);
}

void Tavik_ServerEntity_ServerCutsceneActorHierarchy::ChangeTextureAnimation(int32_t sequence, float speed,
                                                                             uint32_t which) {
    ++m_iCommands;
    Tavik_Msg_TextureAnimationChange change;
    // Both values are always sent, and the flags tell which of them is meant: which = 2 sets just
    // the speed flag, 3 sets both, and 0 sends a message with neither.
    change.m_uFlags = ((which & 0x1) != 0 ? Tavik_Msg_TextureAnimationChange::kFlagSetSequence : 0) |
                      ((which & 0x2) != 0 ? Tavik_Msg_TextureAnimationChange::kFlagSetSpeed : 0);
    change.m_uSequence = static_cast<uint32_t>(sequence);
    change.m_fSpeed = speed;
    Tavik_CutsceneTwin_Send(*this, change);
}

namespace {

// Fills the payloads that share the id, marker and m_uWhat layout. m_uWhat holds a shape hash, an
// actor guid or an entity guid depending on the payload type, which callers must name because it
// cannot be deduced from the arguments.
template <class Payload>
Payload Attachment(uint32_t id, uint32_t markerHash, uint32_t what) {
    Payload add;
    add.m_uId = id;
    add.m_uMarkerHash = markerHash;
    add.m_uWhat = what;
    return add;
}

}  // namespace

void Tavik_ServerEntity_ServerCutsceneActorHierarchy::AddAttachment_Shape(uint32_t id, uint32_t markerHash,
                                                                          uint32_t shapeHash) {
    ++m_iCommands;
    Tavik_CutsceneTwin_Send(*this, Attachment<Tavik_Msg_CutsceneTwinAddShape>(id, markerHash, shapeHash));
}

// Needs two values, skin and animation index, where Attachment has room for one, so the payload is
// filled by hand.
void Tavik_ServerEntity_ServerCutsceneActorHierarchy::AddAttachment_Hierarchy(uint32_t id, uint32_t markerHash,
                                                                              int32_t skinIndex,
                                                                              int32_t animationIndex) {
    ++m_iCommands;
    Tavik_Msg_CutsceneTwinAddHierarchy add;
    add.m_uId = id;
    add.m_uMarkerHash = markerHash;
    add.m_iSkinIndex = skinIndex;
    add.m_iAnimationIndex = animationIndex;
    Tavik_CutsceneTwin_Send(*this, add);
}

void Tavik_ServerEntity_ServerCutsceneActorHierarchy::AddAttachment_Actor(uint32_t id, uint32_t markerHash,
                                                                          uint32_t actorGuid) {
    ++m_iCommands;
    Tavik_CutsceneTwin_Send(*this, Attachment<Tavik_Msg_CutsceneTwinAddActor>(id, markerHash, actorGuid));
}

void Tavik_ServerEntity_ServerCutsceneActorHierarchy::AddAttachment_Entity(uint32_t id, uint32_t markerHash,
                                                                           uint32_t entityGuid) {
    ++m_iCommands;
    Tavik_CutsceneTwin_Send(*this, Attachment<Tavik_Msg_CutsceneTwinAddEntity>(id, markerHash, entityGuid));
}

// The entity keeps no list of attachments, so the caller must pass the id it used when adding; an
// unknown id is sent all the same.
void Tavik_ServerEntity_ServerCutsceneActorHierarchy::RemoveAttachment(uint32_t id) {
    ++m_iCommands;
    Tavik_Msg_CutsceneTwinRemoveAttachment remove;
    remove.m_uId = id;
    Tavik_CutsceneTwin_Send(*this, remove);
}
