/*
 * Keeps a client-side object in step with what the server reports and draws it. Updates and
 * messages are written into the shape instance, whose shape or animation then serves drawing,
 * shadows and line-of-sight tests. Health and model changes carry a time and are dropped when
 * older than the last one applied, so late records cannot undo newer ones. While a parent GUID is
 * set, the parent's animation places the object: poses in updates are passed over and Render
 * copies the pose back from the animation. The parent is held by GUID, not by pointer, and is
 * looked up in the shared list when needed.
 */
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Sticky.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entities/Tavik_Msg_TextureAnimationChange.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "engine/sound/Tavik_ShapeSound_System.h"

Tavik_Hashed_List<Tavik_ClientEntity_PhysicalObject> Tavik_ClientEntity_PhysicalObject::s_xList(32);

namespace {

using namespace Tavik_PhysicalObjectMessages;
using Flags = Tavik_ServerEntity_PhysicalObject;

// Physical-object flags and the shape-instance flags clients turn them into.
struct FlagMapping {
    uint32_t m_uPhysicalObjectFlag;
    uint32_t m_uShapeInstanceFlag;
};
// ProcessClientUpdate walks this table and sets or clears the second flag of each row, because the
// shape instance keeps its flags between updates. A new pair needs only a new row.
constexpr FlagMapping kShapeInstanceFlags[] = {
    {Flags::FLAG_PHYSICS, 0x2},
    {Flags::FLAG_IGNORE_MODULES, Tavik_Shape_Instance::FLAG_IGNORE_MODULES},
    {Flags::FLAG_FLAT_GREY, Tavik_Shape_Instance::FLAG_FLAT_GREY},
    {Flags::FLAG_ROOT_MOTION, Tavik_Shape_Instance::FLAG_ROOT_MOTION},
};

// A chain of parents longer than this is treated as a cycle.
constexpr uint32_t kMaxParentChain = 1024;

// Halves away from zero. The value comes from a message: std::round keeps a NaN or a huge value a float
// instead of converting it to an integer it does not fit.
float NearestWhole(float value) { return std::round(value); }

}  // namespace

Tavik_ClientEntity_PhysicalObject::Tavik_ClientEntity_PhysicalObject() { s_xList.AddToList(this); }

Tavik_ClientEntity_PhysicalObject::~Tavik_ClientEntity_PhysicalObject() {
    // Must run before the object leaves s_xList and while the shape instance is alive, since
    // unlinking reads its animation. Members are destroyed only after this body.
    if (IsLinked() && s_xList.FindObject(m_uParentGuid) != nullptr) {
        // Virtual dispatch inside a destructor stops at this class, so an override in a derived
        // class is not run from here.
        UnlinkFromParent();
    }
    s_xList.Remove(this);
}

// ---- Updates ---------------------------------------------------------------------------------------------------

void Tavik_ClientEntity_PhysicalObject::UpdateHealth(float health, float time) {
    // Strictly older reports are dropped and equal ones taken: with 5.0 stored, a report stamped
    // 4.9 is ignored while a second one stamped 5.0 still applies.
    if (time < m_fHealthTime) {
        return;
    }
    // The stamp moves on even when the value is unchanged, so that an older report with a
    // different value is still refused afterwards.
    m_fHealthTime = time;
    if (health == m_fHealth) {
        return;
    }
    // Only the step from positive to zero or below is a death. Going from 10 to -5 calls MakeDead
    // and stores 0; a repeated 0 then leaves at the equality test above.
    if (m_fHealth > 0.0f && health <= 0.0f) {
        MakeDead();
        m_fHealth = 0.0f;
        return;
    }
    // Called before the new value is stored, so an override can compare its argument with the old
    // health. MakeDead above also still sees the old value.
    HealthChanged(health);
    m_fHealth = health;
}

void Tavik_ClientEntity_PhysicalObject::HealthChanged(float /*health*/) {}

void Tavik_ClientEntity_PhysicalObject::MakeDead() {
    const uint32_t modelHash = m_xShapeInstance.GetShapeOrSkinHashID();
    if (modelHash != 0) {
        Tavik_ShapeSound_System::s_xHandler.PlayDestroyedSound(modelHash, GetCurrentPosition());
    }
}

void Tavik_ClientEntity_PhysicalObject::SetShapeID(uint32_t shapeHash, float time) {
    // Shapes and skins share m_fModelTime, so the newest model wins whatever its kind: a skin set
    // at 8.0 is not replaced by a shape stamped 7.5.
    if (time < m_fModelTime) {
        return;
    }
    m_fModelTime = time;
    m_xShapeInstance.SetShape(shapeHash);
}

void Tavik_ClientEntity_PhysicalObject::SetSkinAndAnimID(uint32_t skinHash, uint32_t animHash, int32_t animFlags,
                                                         float animTime, float time) {
    if (time < m_fModelTime) {
        return;
    }
    m_fModelTime = time;
    m_xShapeInstance.SetSkinAndAnimID(skinHash, animHash, animFlags, animTime);
}

void Tavik_ClientEntity_PhysicalObject::ProcessClientUpdate(const Tavik_Message_PhysicalObject_ClientUpdate* update,
                                                            float time, bool takePosition) {
    // A null record changes nothing. Otherwise the model is settled before the pose and the
    // texture settings, because both of those steps ask the shape instance which shape or
    // animation it now holds.
    if (update == nullptr) {
        return;
    }
    const uint32_t flags = update->m_uPhysicalObjectFlags;
    // Health goes first, while the old model is still in place: a death reported together with a
    // removal then plays its sound by the old model's hash, before SetShapeID(0, time) below
    // replaces it.
    UpdateHealth(update->m_fHealth, time);

    // Either flag outranks the hashes in the record: the model is set to hash 0 whatever they say.
    if ((flags & (Flags::FLAG_REMOVED | Flags::FLAG_NO_COLLISION_OBJECT)) != 0) {
        SetShapeID(0, time);
    } else if (update->m_uAnimationHash != 0 || (flags & Flags::FLAG_SKINNED) != 0) {
        // Reached through the flag as well as the hash, so a skinned object with animation hash 0
        // still has its model hash used as a skin and not as a shape.
        SetSkinAndAnimID(update->m_uModelHash, update->m_uAnimationHash, update->m_iAnimationFlags,
                         update->m_fAnimationTime, time);
        // Fetched after the call above, which may have changed the animation. If that call was
        // refused as too old, this is the animation that was already there.
        Tavik_Animation* const animation = m_xShapeInstance.GetAnimation();
        if ((update->m_iAnimationFlags & Tavik_Msg_ChangeAnimation::kFlagEndPosition) != 0 && animation != nullptr) {
            // The end time follows the server's only when it differs by more than whole loops.
            const float difference = update->m_fAnimationEnd - animation->GetEndTime(0);
            // The signed distance to the nearest whole number: a difference of 3.25 leaves 0.25,
            // 2.75 leaves -0.25 and 3.0 leaves 0. The test below allows 0.001 either way for float
            // rounding.
            const float offWhole = difference - NearestWhole(difference);
            if (animation->GetLooped(0) || offWhole > 0.001f || offWhole < -0.001f) {
                animation->SetEndTime(update->m_fAnimationEnd);
            }
        }
        if (animation != nullptr) {
            // Set again on each such update, because the model step may have put a different
            // animation in place.
            animation->m_uOwnerGUID = GetGuid();
        }
    } else {
        SetShapeID(update->m_uModelHash, time);
    }

    for (const FlagMapping& mapping : kShapeInstanceFlags) {
        if ((flags & mapping.m_uPhysicalObjectFlag) != 0) {
            m_xShapeInstance.AddFlags(mapping.m_uShapeInstanceFlag);
        } else {
            m_xShapeInstance.ClearFlags(mapping.m_uShapeInstanceFlag);
        }
    }
    m_ucNoLineOfSight = (flags & Flags::FLAG_NO_LINE_OF_SIGHT) != 0 ? 1 : 0;

    if (!IsLinked()) {
        // takePosition counts only for objects without the static flag. A static one decides by
        // m_ucPositionTaken and m_ucAnimationChanged instead.
        if ((flags & Flags::FLAG_STATIC) != 0) {
            // A static object takes its position once, and once more after each change of animation.
            if (m_ucPositionTaken == 0 || m_ucAnimationChanged != 0) {
                ProcessNewPositionAndOrientationData(update->m_xPosition, update->m_xOrientation, time);
                // Render passes the pose to the model only while the entity is moving, so a static
                // model is placed here directly.
                if (m_xShapeInstance.GetShape() != nullptr || m_xShapeInstance.GetAnimation() != nullptr) {
                    m_xShapeInstance.SetNewPosAndOri(update->m_xPosition,
                                                     Flags::MatrixFromQuat(update->m_xOrientation));
                    // Module lists are kept for shapes without an animation only, the same rule
                    // that SetEntityCurrentlyMoving follows.
                    if (m_xShapeInstance.GetAnimation() == nullptr) {
                        m_xShapeInstance.CalculateModuleList();
                    }
                }
                m_ucPositionTaken = 1;
                // HandleMessage raises this mark for each animation change. Clearing it here means
                // that two changes before the next update lead to a single new placement.
                m_ucAnimationChanged = 0;
            } else {
                // Only the state flag is cleared. SetEntityCurrentlyMoving is not used, so the
                // model's pose and module list stay as they were.
                SetStateFlag(kStateCurrentlyMoving, false);
            }
        } else if (takePosition) {
            ProcessNewPositionAndOrientationData(update->m_xPosition, update->m_xOrientation, time);
        }
    }

    SetInvisibleByPhysicalFlag((flags & Flags::FLAG_INVISIBLE) != 0);

    if (m_xShapeInstance.GetAnimation() != nullptr) {
        // The record holds the speed in hundredths: 150 becomes 1.5.
        m_xShapeInstance.SetTextureAnimSpeed(static_cast<float>(update->m_sTextureAnimationSpeed) / 100.0f);
        m_xShapeInstance.SetTextureAnimSequence(update->m_ucTextureAnimationSequence);
    }
}

// ---- Messages --------------------------------------------------------------------------------------------------

void Tavik_ClientEntity_PhysicalObject::ChangeAnimation(const Tavik_Msg_ChangeAnimation& change) {
    // Three cases are tried in order: play to a position, an end position alone, and neither. The
    // message's start position is used in the first case only.
    const int32_t flags = change.m_iAnimationFlags;
    const bool endGiven = (flags & Tavik_Msg_ChangeAnimation::kFlagEndPosition) != 0;
    const bool reverse = (flags & Tavik_Msg_ChangeAnimation::kFlagReverse) != 0;
    if ((flags & Tavik_Msg_ChangeAnimation::kFlagPlayToPosition) != 0) {
        // A given end wins. Without one the animation runs to the edge it is heading for, 0.0 in
        // reverse and 1.0 forward.
        const float end = endGiven ? change.m_fEndPosition : (reverse ? 0.0f : 1.0f);
        // A fixed end rules out looping, so the loop bit is removed. Without a given end the flags
        // pass unchanged and the animation may still loop.
        const int32_t mode = endGiven ? (flags & ~Tavik_Msg_ChangeAnimation::kFlagLoop) : flags;
        m_xShapeInstance.ChangeAnimation(change.m_uAnimationHash, mode, change.m_fBlendTime, change.m_fStartPosition,
                                         end);
    } else if (endGiven) {
        Tavik_Animation* const animation = m_xShapeInstance.GetAnimation();
        // When this animation is already the primary one, only its end moves. It is not started
        // again, and the blend time and other flags are not used.
        if (animation != nullptr && animation->GetPrimaryAnimHashID() == change.m_uAnimationHash) {
            animation->SetEndTime(change.m_fEndPosition);
        } else {
            // A different animation starts at the edge its direction leaves from. In reverse with
            // an end of 0.25 it runs from 1.0 down to 0.25.
            m_xShapeInstance.ChangeAnimation(change.m_uAnimationHash, flags & ~Tavik_Msg_ChangeAnimation::kFlagLoop,
                                             change.m_fBlendTime, reverse ? 1.0f : 0.0f, change.m_fEndPosition);
        }
    } else {
        m_xShapeInstance.ChangeAnimation(change.m_uAnimationHash, flags, change.m_fBlendTime);
    }
}

bool Tavik_ClientEntity_PhysicalObject::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return Tavik_Entity::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageDestroy:
            SetAsDestroyed();
            return true;
        case Tavik_Msg_ChangeAnimation::kMessageID: {
            Tavik_Msg_ChangeAnimation change;
            if (ReadPayload(message, change)) {
                ChangeAnimation(change);
                // Lets a static object take its pose once more from the next update. It is raised
                // only when the payload could be read.
                m_ucAnimationChanged = 1;
            }
            return true;
        }
        case Tavik_Msg_TextureAnimationChange::kMessageID: {
            Tavik_Msg_TextureAnimationChange change;
            if (m_xShapeInstance.GetAnimation() != nullptr && ReadPayload(message, change)) {
                // Each flag guards its own field, so one message can set the sequence, the speed,
                // both or neither.
                if ((change.m_uFlags & Tavik_Msg_TextureAnimationChange::kFlagSetSequence) != 0) {
                    m_xShapeInstance.SetTextureAnimSequence(change.m_uSequence);
                }
                if ((change.m_uFlags & Tavik_Msg_TextureAnimationChange::kFlagSetSpeed) != 0) {
                    // Passed on as it comes, unlike the speed in the update record, which is
                    // divided by 100.
                    m_xShapeInstance.SetTextureAnimSpeed(change.m_fSpeed);
                }
            }
            return true;
        }
        case kMessageInvisible:
            SetInvisibleByPhysicalFlag(true);
            return true;
        case kMessageVisible:
            SetInvisibleByPhysicalFlag(false);
            return true;
        case Tavik_Msg_HideForCutscene::kMessageID: {
            Tavik_Msg_HideForCutscene hide;
            if (ReadPayload(message, hide)) {
                SetInvisibleByCutscene(hide.m_bHidden);
            }
            return true;
        }
        default:
            // Link messages are tried first. The entity sees only what HandleLinkMessage turns
            // down.
            return HandleLinkMessage(message, *this) || Tavik_Entity::HandleMessage(message);
    }
}

void Tavik_ClientEntity_PhysicalObject::HideForCutscene(bool hide) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(Tavik_Msg_HideForCutscene::kMessageID,
                                                                Tavik_Msg_HideForCutscene::kDataSize,
                                                                GetClassification(), nullptr);
    if (message != nullptr) {
        Tavik_Msg_HideForCutscene payload;
        payload.m_bHidden = hide;
        Tavik_DataWriter writer(message->m_pData, message->m_uSize);
        // The buffer test stands before Write, so nothing is written when the message has no data.
        if (message->m_pData != nullptr && payload.Write(writer)) {
            // Addressed to this GUID, so that it reaches the server twin.
            message->m_uDestination = GetGuid();
            message->m_uSource = GetGuid();
            Tavik_Network::Send(message, true, true);
        } else {
            // A message that could not be filled is never sent, so it must be destroyed here.
            // After Send it is not touched again.
            Tavik_Network::DestroyMessage(message);
        }
    }
    // Runs whether or not a message went out, so a failed allocation or write does not keep the
    // object from changing on this client.
    SetInvisibleByCutscene(hide);
}

// ---- Drawing and line of sight ----------------------------------------------------------------------------------

namespace {

// Without a shape the answer is false, so an object that has only an animation is not held back by
// this test.
bool ShapeIsNotDrawn(const Tavik_Shape_Instance& instance) {
    const Tavik_Shape* const shape = instance.GetShape();
    return shape != nullptr && (shape->m_uShapeData & Tavik_Shape::DATA_NOT_DRAWN) != 0;
}

}  // namespace

void Tavik_ClientEntity_PhysicalObject::Render() {
    if (IsLinked()) {
        // The parent's animation carries this one: the entity follows where it was put.
        if (const Tavik_Animation* const animation = m_xShapeInstance.GetAnimation()) {
            // Here the pose flows from the animation to the entity. This keeps GetCurrentPosition,
            // which the line-of-sight test and the destroyed sound use, in step with the parent.
            TeleportTo(animation->m_xPosition, Flags::MatrixFromQuat(animation->m_xOrientation));
        }
        // A linked object does not draw itself; RenderShadow stops for linked objects too.
        return;
    }
    // A resting model keeps the pose it was last given. The pose is passed on before the
    // visibility test, so a hidden object that moves is in the right place when it is shown again.
    if (IsCurrentlyMoving()) {
        m_xShapeInstance.SetNewPosAndOri(GetCurrentPosition(), GetCurrentOrientation());
    }
    if (GetInvisibleFlags() == 0 && !ShapeIsNotDrawn(m_xShapeInstance)) {
        m_xShapeInstance.Render(0);
    }
}

void Tavik_ClientEntity_PhysicalObject::RenderShadow() {
    if (!IsLinked() && GetInvisibleFlags() == 0 && !ShapeIsNotDrawn(m_xShapeInstance)) {
        m_xShapeInstance.RenderShadow(0);
    }
}

bool Tavik_ClientEntity_PhysicalObject::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    if (GetInvisibleFlags() != 0 || m_ucNoLineOfSight != 0 || input == nullptr || output == nullptr ||
        input->m_uIgnoreGUID == GetGuid()) {
        return false;
    }
    if (!m_xShapeInstance.LOSTest(GetCurrentPosition(), GetCurrentOrientation(), input, output)) {
        return false;
    }
    // Written only after a hit, so a miss leaves the GUID of an earlier hit alone when the caller
    // uses one output for several objects.
    output->m_uEntityGUID = GetGuid();
    return true;
}

void Tavik_ClientEntity_PhysicalObject::SetEntityCurrentlyMoving(bool moving) {
    if (m_xShapeInstance.GetShape() != nullptr && m_xShapeInstance.GetAnimation() == nullptr) {
        // This reads the old state, because the new one is stored last. An object that was moving
        // is put at the last reported pose and its module list is computed there. One that was at
        // rest drops its list, which movement would make stale. The argument is not compared with
        // the old state, so the method suits calls that change it.
        if (IsCurrentlyMoving()) {
            Tavik_Matrix_3x3 orientation;
            GetLastReportedOrientationMatrix(orientation);
            m_xShapeInstance.SetNewPosAndOri(GetLastReportedPosition(), orientation);
            m_xShapeInstance.CalculateModuleList();
        } else {
            m_xShapeInstance.InvalidateModuleList();
        }
    }
    SetStateFlag(kStateCurrentlyMoving, moving);
}

// ---- Parent links ------------------------------------------------------------------------------------------------

Tavik_ClientEntity_PhysicalObject* Tavik_ClientEntity_PhysicalObject::FindParentToLink(uint32_t parentGuid) const {
    if (parentGuid == GetGuid()) {
        return nullptr;
    }
    Tavik_ClientEntity_PhysicalObject* const parent = s_xList.FindObject(parentGuid);
    if (parent == nullptr) {
        return nullptr;
    }
    // Linking under an object that already hangs (at any depth) below this one would close a cycle of
    // animations that each carry the other.
    uint32_t guid = parent->m_uParentGuid;
    // Walks up from the candidate's own parent. If this object is 5 and the candidate 9 hangs on
    // 7, which hangs on 5, the walk sees 7, then 5, and refuses. Reaching kGuidNone means the top
    // was found without meeting this object.
    for (uint32_t step = 0; guid != kGuidNone; ++step) {
        // The step limit matters when the chain above already loops without passing through this
        // object, where comparing GUIDs would never end the walk.
        if (guid == GetGuid() || step >= kMaxParentChain) {
            return nullptr;
        }
        const Tavik_ClientEntity_PhysicalObject* const above = s_xList.FindObject(guid, true);
        if (above == nullptr) {
            // An ancestor that is not in the list ends the chain like a top one, and the candidate
            // is accepted.
            break;
        }
        guid = above->m_uParentGuid;
    }
    return parent;
}

bool Tavik_ClientEntity_PhysicalObject::LinkToParent(uint32_t parentGuid, uint32_t boneHash) {
    // A linked object gets no parent here, so an existing link is never overwritten; it must be
    // undone with UnlinkFromParent first.
    Tavik_ClientEntity_PhysicalObject* const parent = IsLinked() ? nullptr : FindParentToLink(parentGuid);
    Tavik_Animation* const animation = m_xShapeInstance.GetAnimation();
    // The link is made between two animations, so an object showing only a shape can neither hang
    // on another nor carry one.
    if (parent == nullptr || animation == nullptr || parent->GetAnimation() == nullptr) {
        return false;
    }
    auto* const attachment = new (std::nothrow) Tavik_AnimationAttachment_Animation(animation, false);
    // A failed link has deleted the attachment itself: nothing is kept and nothing deleted here.
    if (attachment == nullptr || !attachment->LinkAttachment(parent->GetAnimation(), boneHash, true)) {
        return false;
    }
    // Both fields are stored only once the link holds, so a failure leaves the object unlinked.
    m_pxAttachment = attachment;
    // Setting the GUID makes IsLinked() true, which hands the pose over to the parent's animation
    // in Render and ProcessClientUpdate.
    m_uParentGuid = parentGuid;
    return true;
}

bool Tavik_ClientEntity_PhysicalObject::LinkToParent(uint32_t parentGuid, const Tavik_Vector_3& offset,
                                                     const Tavik_Quat& rotation, uint32_t bone) {
    Tavik_ClientEntity_PhysicalObject* const parent = IsLinked() ? nullptr : FindParentToLink(parentGuid);
    Tavik_Animation* const animation = m_xShapeInstance.GetAnimation();
    if (parent == nullptr || animation == nullptr || parent->GetAnimation() == nullptr ||
        !parent->GetAnimation()->LinkAnimation_BoneRelativeObjectSpace(animation, offset, rotation,
                                                                        static_cast<int>(bone), false, 0)) {
        return false;
    }
    // This form gets no attachment pointer back and leaves m_pxAttachment alone, so
    // GetAttachment() can be null while IsLinked() is true.
    m_uParentGuid = parentGuid;
    return true;
}

bool Tavik_ClientEntity_PhysicalObject::LinkToParent(uint32_t parentGuid, uint32_t boneHash, uint32_t stickyValue,
                                                     const Tavik_Vector_3& offset) {
    Tavik_ClientEntity_PhysicalObject* const parent = IsLinked() ? nullptr : FindParentToLink(parentGuid);
    Tavik_Animation* const animation = m_xShapeInstance.GetAnimation();
    if (parent == nullptr || animation == nullptr || parent->GetAnimation() == nullptr) {
        return false;
    }
    // Checks and ownership match the bone form above; only the kind of attachment differs, which
    // also takes the value and the offset.
    auto* const attachment = new (std::nothrow) Tavik_AnimationAttachment_Sticky(animation, false, stickyValue, offset);
    if (attachment == nullptr || !attachment->LinkAttachment(parent->GetAnimation(), boneHash, true)) {
        return false;
    }
    m_pxAttachment = attachment;
    m_uParentGuid = parentGuid;
    return true;
}

bool Tavik_ClientEntity_PhysicalObject::UnlinkFromParent() {
    if (!IsLinked()) {
        return false;
    }
    Tavik_ClientEntity_PhysicalObject* const parent = s_xList.FindObject(m_uParentGuid);
    Tavik_Animation* const animation = m_xShapeInstance.GetAnimation();
    // On each of these failures the method returns before changing anything, so the GUID stays set
    // and the object still counts as linked.
    if (parent == nullptr || animation == nullptr || parent->GetAnimation() == nullptr ||
        !parent->GetAnimation()->UnlinkAnimation(animation)) {
        return false;
    }
    // The entity takes over the pose the animation had under the parent, so it carries on from
    // there and not from an older pose of its own.
    TeleportTo(animation->m_xPosition, Flags::MatrixFromQuat(animation->m_xOrientation));
    m_uParentGuid = kGuidNone;
    // The animation system disposed of the attachment when it was unlinked.
    m_pxAttachment = nullptr;
    return true;
}

// ---- Level data ------------------------------------------------------------------------------------------------

bool Tavik_ClientEntity_PhysicalObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadPart(reader); }

bool Tavik_ClientEntity_PhysicalObject::ReadLevelData(Tavik_Chunk_Stream& data) { return ReadPart(data); }

template <class Cursor>
bool Tavik_ClientEntity_PhysicalObject::ReadPart(Cursor& cursor) {
    uint32_t version = 0;
    bool read = !cursor.IsInError() && cursor.ReadU32(version);
    // Another version is not an error: nothing is applied, the result stays true and the cursor
    // stands just behind the version word.
    if (read && version == kPartVersion) {
        Tavik_Vector_3 position;
        Tavik_Quat rotation;
        float health = 0.0f;
        uint32_t shapeHash = 0;
        uint32_t skinHash = 0;
        uint32_t animHash = 0;
        int32_t animFlags = 0;
        // The fields a client has no use for are passed over: second word, box index, damageable word,
        // flags, animation time, texture settings, link count and end position.
        read = cursor.ReadVector3(position) && cursor.ReadQuat(rotation) && cursor.ReadFloat(health) &&
               cursor.ReadU32(shapeHash) && cursor.ReadU32(skinHash) && cursor.ReadU32(animHash) &&
               Tavik_LevelDataCursor::Skip(cursor, 4) && cursor.ReadS32(animFlags) &&
               Tavik_LevelDataCursor::Skip(cursor, 24);
        // Everything is read into locals first, so a short record leaves the object unchanged. The
        // 76 bytes are position 12, rotation 16, health 4, three hashes 12, 4 passed over,
        // animation flags 4 and 24 passed over.
        if (read) {
            m_fHealth = health;
            if (skinHash != 0) {
                // A skin wins over a shape when both hashes are given. The instance is set
                // directly, without touching m_fModelTime, so level data does not hold back later
                // server updates. The animation starts at 0 because the record's own time is
                // passed over.
                m_xShapeInstance.SetSkinAndAnimID(skinHash, animHash, animFlags, 0.0f);
            } else {
                m_xShapeInstance.SetShape(shapeHash);
            }
            ProcessNewPositionAndOrientationData(position, rotation, 0.01f);
        }
    }
    if (Tavik_Animation* const animation = m_xShapeInstance.GetAnimation()) {
        animation->m_uOwnerGUID = GetGuid();
    }
    if (!read) {
        cursor.SetError();
    }
    return read;
}
