/*
 * Runs the server side of a physical object: its body, model, animation, parent link and the
 * waypoint links it blocks. Pose lives in the dynamic object, while the other values are members
 * that are copied into client updates and records. Messages change those members and are passed
 * on, or rebuilt, for the client twins. Level data comes in through ReadPart, which handles old
 * versions, and saves go through the chunk stream pair; both end in ApplyRecord. Flag changes
 * should go through SetPhysicalObjectFlags, which keeps the body's collision flag in step.
 */
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"

#include <cmath>
#include <new>

#include "engine/ai/Tavik_AI_Navigation_Handler.h"
#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_FieldWords.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "engine/entities/Tavik_LevelDataCursor.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entities/Tavik_Msg_TextureAnimationChange.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_Fragment_System.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

Tavik_Hashed_List<Tavik_ServerEntity_PhysicalObject> Tavik_ServerEntity_PhysicalObject::s_xList(32);

namespace {

using namespace Tavik_PhysicalObjectMessages;

constexpr uint32_t kOwnFixedBytes = 80;  // version word and the 76-byte record
constexpr uint32_t kEventEntryBytes = 4;
constexpr uint16_t kNoCollisionFlag = Tavik_Dynamic_Object::FLAG_INACTIVE;
constexpr uint32_t kRouteClientTwins = Tavik_Network::ROUTE_CLIENT_ENTITY;
// A chain of parents longer than this is treated as a cycle: no level builds one, and a walk that
// never ends must not hang the frame.
constexpr uint32_t kMaxParentChain = 1024;

// Tests the listed objects against one line of sight. An ignored GUID of kGuidNone skips nobody.
// The walk ends early when the walker has no output to fill or when OnHit returns false, so the
// walker decides whether one hit is enough.
void WalkInLOS(const Tavik_LOS_InputData* input, uint32_t ignoredGuid, Tavik_Entity_System::LOSWalker& walker) {
    for (Tavik_Hashed_List_It<Tavik_ServerEntity_PhysicalObject> it(Tavik_ServerEntity_PhysicalObject::s_xList, false);
         !it.Done(); it.Next(false)) {
        const Tavik_ServerEntity_PhysicalObject* const object = it.GetCurrent();
        if (ignoredGuid != Tavik_Entity::kGuidNone && object->GetGuid() == ignoredGuid) {
            continue;
        }
        Tavik_LOS_OutputData* const output = walker.GetOutput();
        if (output == nullptr) {
            return;
        }
        if (object->LOSTest(input, output) && !walker.OnHit(object->GetClassification())) {
            return;
        }
    }
}

// The old event table (count and entries, no version word) of versions 9 to 14.
bool ReadOldEventTable(Tavik_DataReader& reader, Tavik_Entity_Server& entity) {
    if (reader.IsInError()) {
        return false;
    }
    if (!entity.ReadEventsFromChunkBuffer(reader)) {
        reader.SetError();
        return false;
    }
    return true;
}

bool ReadOldEventTable(Tavik_Chunk_Stream& stream, Tavik_Entity_Server& entity) {
    Tavik_Field_S32 countWord;
    if (stream.IsInError() || !Tavik_FieldList::Read(stream, countWord)) {
        return false;
    }
    const int32_t count = countWord.m_xValue;
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // one. The room test also bounds the count before it is multiplied into a buffer size.
    if (count < 0 || !Tavik_LevelDataCursor::HasRoomFor(stream, static_cast<uint32_t>(count), kEventEntryBytes)) {
        stream.SetError();
        return false;
    }
    // The count is bounded by the record now: the table is taken whole and read through the buffer
    // reader, so both cursors share one table reader.
    const uint32_t bytes = 4 + kEventEntryBytes * static_cast<uint32_t>(count);
    uint8_t* const buffer = new (std::nothrow) uint8_t[bytes];
    if (buffer == nullptr) {
        stream.SetError();
        return false;
    }
    Tavik_DataWriter writer(buffer, bytes);
    // The buffer reader expects the count in front of the entries, but the stream has already
    // moved past it, so it is put back first. Three entries make a buffer of 4 + 12 = 16 bytes.
    writer.WriteS32(count);
    bool read = stream.ReadData(buffer + 4, bytes - 4);
    if (read) {
        Tavik_DataReader reader(buffer, bytes);
        read = entity.ReadEventsFromChunkBuffer(reader);
    }
    // The buffer is freed on success and failure alike before the result is examined.
    delete[] buffer;
    if (!read) {
        stream.SetError();
    }
    return read;
}

// Converts a speed factor to whole percent, rounded half away from zero. A speed of 1.5 becomes
// 150.5 and is cut to 150; -0.256 becomes -25.6, then -26.1, and is cut to -26.
int16_t SpeedPercentage(float speed) {
    float percent = 100.0f * speed;
    percent = percent > 0.0f ? percent + 0.5f : percent - 0.5f;
    // Outside data: a speed past the s16 range (or not a number) must not reach the conversion.
    if (!(percent >= -32768.0f)) {
        return percent != percent ? 0 : -32768;
    }
    if (percent > 32767.0f) {
        return 32767;
    }
    return static_cast<int16_t>(percent);
}

}  // namespace

// Builds a message with its payload already written, or returns null with nothing left allocated.
// The caller still has to set the classification and send it. Callers create the message before
// changing state when server and clients must agree.
template <class Payload>
Tavik_Message* Tavik_ServerEntity_PhysicalObject::CreatePayloadMessage(const Payload& payload, bool reliable) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(Payload::kMessageID, Payload::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return nullptr;
    }
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    if (message->m_pData == nullptr || !payload.Write(writer)) {
        Tavik_Network::DestroyMessage(message);
        return nullptr;
    }
    if (reliable) {
        message->m_uFlags |= Tavik_Message::kFlagReliable;
    }
    return message;
}

Tavik_ServerEntity_PhysicalObject::Tavik_ServerEntity_PhysicalObject(int32_t bbIndex)
    : Tavik_Entity_Server(kGuidNone), m_iBBIndex(bbIndex) {
    s_xList.AddToList(this);
    // Every constructor installs the same function, so repeating it does no harm. Line of sight
    // walks can reach these objects once the first one exists.
    Tavik_Entity_System::s_pfnWalkServerBodiesInLOS = &WalkInLOS;
}

Tavik_ServerEntity_PhysicalObject::~Tavik_ServerEntity_PhysicalObject() {
    s_xList.Remove(this);
    Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxDynamicObject);
    // The navigation marks are lifted before the array is freed, because BlockLinks reads the
    // array to know which connections to release. In the other order they would stay blocked after
    // the object is gone.
    UpdateWaypointLinkBlocks(true);
    FreeBlockedLinks();
}

// ---- Body access -------------------------------------------------------------------------------------------


Tavik_Matrix_3x3 Tavik_ServerEntity_PhysicalObject::GetOrientation() const {
    // An object without a body reports the identity orientation, and zero impulse and velocity.
    // The setters below then do nothing, so callers need no body test of their own.
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetOrientation() : Tavik_Maths::IdentityMatrix3x3;
}

Tavik_Vector_3 Tavik_ServerEntity_PhysicalObject::GetImpulse() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetLinImpulse() : Tavik_Maths::ZeroVector3;
}

void Tavik_ServerEntity_PhysicalObject::SetLinImpulse(const Tavik_Vector_3& impulse) {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetLinImpulse(impulse);
    }
}

Tavik_Vector_3 Tavik_ServerEntity_PhysicalObject::GetVelocity() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetLinVelocity() : Tavik_Maths::ZeroVector3;
}

void Tavik_ServerEntity_PhysicalObject::SetLinVelocity(const Tavik_Vector_3& velocity) {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetLinVelocity(velocity);
    }
}

void Tavik_ServerEntity_PhysicalObject::SetPosition(const Tavik_Vector_3& position) {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetPosition(position);
    }
}

void Tavik_ServerEntity_PhysicalObject::SetOrientation(const Tavik_Matrix_3x3& orientation) {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetOrientation(orientation);
    }
}

// ---- Frame and messages ------------------------------------------------------------------------------------

void Tavik_ServerEntity_PhysicalObject::Update() {
    // The clock runs only while an animation is set. It goes into client updates and records, so a
    // twin or a reloaded object can pick the animation up partway.
    if (m_uAnimationHash != 0) {
        m_fAnimationTime += Tavik_Timers::GetGameTimeSlice();
    }
    // A parent that is not found in the list leaves the body where it is and keeps the link, so
    // following resumes if the parent is found in a later frame.
    if (m_uParentGuid != kGuidNone) {
        // Only the parent's position is followed: the client twin's animation carries the orientation.
        if (Tavik_ServerEntity_PhysicalObject* const parent = s_xList.FindObject(m_uParentGuid)) {
            SetPosition(parent->GetPosition());
        }
    }
    Tavik_Entity::Update();
}

bool Tavik_ServerEntity_PhysicalObject::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageDestroy:
            // The destruction event goes out before the object and its twins are marked as
            // destroyed.
            SendMessagesForEvent(kEventDestroyed);
            SetThisAndClientsAsDestroyed();
            return true;
        case Tavik_Msg_ChangeAnimation::kMessageID: {
            Tavik_Msg_ChangeAnimation change;
            // A payload that cannot be read changes nothing, yet the message still counts as
            // handled and does not reach the base class. The other payload cases follow the same
            // rule.
            if (ReadPayload(message, change)) {
                ChangeAnim(change.m_uAnimationHash, change.m_uSecondWord, change.m_iAnimationFlags, change.m_fBlendTime,
                           change.m_fStartPosition, change.m_fEndPosition);
            }
            return true;
        }
        case Tavik_Msg_TextureAnimationChange::kMessageID: {
            Tavik_Msg_TextureAnimationChange change;
            if (!ReadPayload(message, change)) {
                return true;
            }
            // Each flag guards one field, so a message can change the sequence and leave the
            // speed, or the reverse. The server keeps both for updates and records, and the twins
            // get the original message.
            if ((change.m_uFlags & Tavik_Msg_TextureAnimationChange::kFlagSetSequence) != 0) {
                m_ucTextureAnimationSequence = static_cast<uint8_t>(change.m_uSequence & 0xFF);
            }
            if ((change.m_uFlags & Tavik_Msg_TextureAnimationChange::kFlagSetSpeed) != 0) {
                m_sTextureAnimationSpeed = SpeedPercentage(change.m_fSpeed);
            }
            Tavik_Network::Forward(message, kRouteClientTwins, GetGuid(), false);
            return true;
        }
        case kMessageInvisible:
        case kMessageVisible:
            SetPhysicalObjectFlags(message->m_usID == kMessageInvisible ? (m_uPhysicalObjectFlags | FLAG_INVISIBLE)
                                                                        : (m_uPhysicalObjectFlags & ~FLAG_INVISIBLE));
            // Setting the visibility flag sends nothing by itself, so the message is passed on for
            // the twins to change at once.
            Tavik_Network::Forward(message, kRouteClientTwins, GetGuid(), false);
            return true;
        case kMessageCollisionsOn:
        case kMessageCollisionsOff:
            SetPhysicalObjectFlags(message->m_usID == kMessageCollisionsOff
                                       ? (m_uPhysicalObjectFlags | FLAG_NO_COLLISIONS)
                                       : (m_uPhysicalObjectFlags & ~FLAG_NO_COLLISIONS));
            // Links are blocked only while the object collides, and SetPhysicalObjectFlags does
            // not touch navigation. Without this call, an object with its collisions off would go
            // on blocking its waypoint links.
            UpdateWaypointLinkBlocks(false);
            return true;
        case kMessageDamageable: {
            Tavik_Msg_Damageable damageable;
            if (ReadPayload(message, damageable)) {
                SetDamageable((damageable.m_ucDamageable & 1) != 0);
            }
            return true;
        }
        case Tavik_Msg_HideForCutscene::kMessageID: {
            Tavik_Msg_HideForCutscene hide;
            if (ReadPayload(message, hide)) {
                HandleHideForCutscene(hide.m_bHidden);
            }
            return true;
        }
        default:
            // The link messages are tried first, and the base class sees only what they leave
            // unhandled.
            return HandleLinkMessage(message, *this) || Tavik_Entity_Server::HandleMessage(message);
    }
}

// Sets health to zero and fires the destruction event, but unlike the destroy message it leaves
// the entity in existence.
void Tavik_ServerEntity_PhysicalObject::MakeDead() {
    m_fHealth = 0.0f;
    SendMessagesForEvent(kEventDestroyed);
}

void Tavik_ServerEntity_PhysicalObject::SendOnDestructionMessages() { SendMessagesForEvent(kEventDestroyed); }

void Tavik_ServerEntity_PhysicalObject::ForceUpdateMessage() {}

void Tavik_ServerEntity_PhysicalObject::HandleHideForCutscene(bool /*hide*/) {}

void Tavik_ServerEntity_PhysicalObject::HideForCutscene(bool hide) {
    Tavik_Msg_HideForCutscene payload;
    payload.m_bHidden = hide;
    // This message is addressed by hand and given straight to the network, with the object as its
    // source. It is not marked reliable.
    if (Tavik_Message* const message = CreatePayloadMessage(payload, false)) {
        message->m_usClassification = GetClassification();
        message->m_uDestination = kRouteClientTwins;
        message->m_uSource = GetGuid();
        Tavik_Network::Send(message, true, true);
    }
    // The object reacts whether or not its client twins could be told.
    HandleHideForCutscene(hide);
}

// ---- Flags, collisions and links -------------------------------------------------------------------------

Tavik_Shape* Tavik_ServerEntity_PhysicalObject::FindShape() const {
    // A skinned object has no shape to consult, even if a shape hash is set. Callers take null to
    // mean that no shape forbids collision and that there is no destroyed shape to change to.
    if (m_uSkinHash != 0 || m_uShapeHash == 0) {
        return nullptr;
    }
    return Tavik_Shape_System::s_xHandler.GetDataByHash(m_uShapeHash);
}

void Tavik_ServerEntity_PhysicalObject::SetBBIndex(int32_t bbIndex) {
    // The collision object is chosen by this index, so it has to be picked again after a change.
    m_iBBIndex = bbIndex;
    ResetCollisionObject();
}

// Picks the body's collision object from the current model. It must run after the shape hash, skin
// hash or index changes, or the body keeps colliding as the old model. Objects of
// kClassificationOwnCollision are left alone.
void Tavik_ServerEntity_PhysicalObject::ResetCollisionObject() {
    if (GetClassification() == kClassificationOwnCollision || m_pxDynamicObject == nullptr) {
        return;
    }
    const Tavik_Shape* const shape = FindShape();
    // Removed objects, and those whose flags or shape rule out collision, are only marked as not
    // colliding. The body keeps whatever collision object it had.
    if ((m_uPhysicalObjectFlags & (FLAG_REMOVED | FLAG_NO_COLLISION_OBJECT)) != 0 ||
        (shape != nullptr && (shape->m_uShapeData & Tavik_Shape::DATA_NO_COLLISION) != 0)) {
        m_pxDynamicObject->AddFlags(kNoCollisionFlag);
        return;
    }
    // A skinned object passes shape hash 0, so its collision object is chosen without regard to
    // the shape.
    m_pxDynamicObject->SetCollisionObject(
        Tavik_Dynamic_Extents::GetCollisionObject(m_iBBIndex, m_uSkinHash == 0 ? m_uShapeHash : 0u, GetGuid()));
    // Only ever sets the no-collision flag: clearing it is the flag writer's decision.
    if ((m_uPhysicalObjectFlags & FLAG_NO_COLLISIONS) != 0) {
        m_pxDynamicObject->AddFlags(kNoCollisionFlag);
    }
}

void Tavik_ServerEntity_PhysicalObject::SetPhysicalObjectFlags(uint32_t flags) {
    // The XOR leaves a bit set for each flag that differs from the current word. Passing the
    // current word again therefore does no work on the body and asks for no update.
    const uint32_t changed = m_uPhysicalObjectFlags ^ flags;
    // FLAG_SKINNED is not the caller's to choose: whatever is passed in, it is made to follow the
    // skin hash.
    m_uPhysicalObjectFlags = m_uSkinHash != 0 ? (flags | FLAG_SKINNED) : (flags & ~FLAG_SKINNED);
    if ((changed & FLAG_NO_COLLISIONS) != 0 && m_pxDynamicObject != nullptr) {
        if ((m_uPhysicalObjectFlags & FLAG_NO_COLLISIONS) != 0) {
            m_pxDynamicObject->AddFlags(kNoCollisionFlag);
        } else {
            const Tavik_Shape* const shape = FindShape();
            const bool shapeHasNoCollision =
                shape != nullptr && (shape->m_uShapeData & Tavik_Shape::DATA_NO_COLLISION) != 0;
            // Turning collisions back on frees the body only if nothing else forbids them. A
            // removed object, or a shape marked as having no collision, keeps the body's flag set.
            if ((m_uPhysicalObjectFlags & FLAG_REMOVED) == 0 && !shapeHasNoCollision) {
                m_pxDynamicObject->ClearFlags(kNoCollisionFlag);
            }
        }
    }
    // Comes after the flag word is stored, so that an update built here carries the new flags.
    if ((changed & FLAG_NO_COLLISION_OBJECT) != 0) {
        ForceUpdateMessage();
        MakeClientUpdateMessage();
    }
}

void Tavik_ServerEntity_PhysicalObject::SetNoCollisionsFlag(bool noCollisions) {
    SetPhysicalObjectFlags(noCollisions ? (m_uPhysicalObjectFlags | FLAG_NO_COLLISIONS)
                                        : (m_uPhysicalObjectFlags & ~FLAG_NO_COLLISIONS));
}

void Tavik_ServerEntity_PhysicalObject::SetBlockWaypointLinksFlag(bool block) {
    // Changes only the flag. The navigation system sees the new choice at the next
    // UpdateWaypointLinkBlocks(false).
    SetPhysicalObjectFlags(block ? (m_uPhysicalObjectFlags | FLAG_BLOCKS_LINKS)
                                 : (m_uPhysicalObjectFlags & ~FLAG_BLOCKS_LINKS));
}

// Keeps the rule that FLAG_SKINNED is set exactly when the skin hash is not zero. The collision
// object is not picked again here, so a caller that needs that must call ResetCollisionObject.
void Tavik_ServerEntity_PhysicalObject::SetSkinHash(uint32_t skinHash) {
    m_uSkinHash = skinHash;
    m_uPhysicalObjectFlags = skinHash != 0 ? (m_uPhysicalObjectFlags | FLAG_SKINNED)
                                           : (m_uPhysicalObjectFlags & ~FLAG_SKINNED);
}

// Marks or releases each stored pair of waypoint and link in the navigation system. With a count
// of zero it does nothing, so the array may be null.
void Tavik_ServerEntity_PhysicalObject::BlockLinks(bool block) const {
    for (uint32_t index = 0; index < m_ucBlockedLinkCount; ++index) {
        Tavik_AI_NavConnection_Index connection;
        connection.m_uWaypoint = m_pxBlockedLinks[index].m_usWaypoint;
        connection.m_uConnection = m_pxBlockedLinks[index].m_usLink;
        Tavik_AI_Navigation_System::s_xHandler.MarkConnectionAsBlocked(connection, block);
    }
}

// Brings the navigation marks into line with the flags. With release set, every link is freed
// whatever the flags say. Otherwise links are blocked only if the object is meant to block them
// and its collisions are on, and in every other case they are released, so the call can be
// repeated freely.
void Tavik_ServerEntity_PhysicalObject::UpdateWaypointLinkBlocks(bool release) {
    if (release) {
        BlockLinks(false);
        return;
    }
    BlockLinks((m_uPhysicalObjectFlags & FLAG_BLOCKS_LINKS) != 0 && (m_uPhysicalObjectFlags & FLAG_NO_COLLISIONS) == 0);
}

bool Tavik_ServerEntity_PhysicalObject::SetBlockedLinks(const BlockedLink* links, uint32_t count) {
    // The old array goes first, so a refused or failed call leaves no links at all. It also means
    // the links passed in must not point into this object's own array.
    FreeBlockedLinks();
    if (count > kMaxBlockedLinks || (count != 0 && links == nullptr)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    m_pxBlockedLinks = new (std::nothrow) BlockedLink[count];
    if (m_pxBlockedLinks == nullptr) {
        return false;
    }
    for (uint32_t index = 0; index < count; ++index) {
        m_pxBlockedLinks[index] = links[index];
    }
    // The count is stored only once the array exists, so a failed allocation leaves null and 0,
    // which the loops over the links can handle.
    m_ucBlockedLinkCount = static_cast<uint8_t>(count);
    return true;
}

void Tavik_ServerEntity_PhysicalObject::FreeBlockedLinks() {
    delete[] m_pxBlockedLinks;
    m_pxBlockedLinks = nullptr;
    m_ucBlockedLinkCount = 0;
}

// ---- Model ---------------------------------------------------------------------------------------------------

void Tavik_ServerEntity_PhysicalObject::ChangeAnim(uint32_t animHash, uint32_t secondWord, int32_t animFlags,
                                                   float blendTime, float startPosition, float endPosition) {
    // The server's own values are set before the message is attempted, so updates and records show
    // the new animation even if no message can be made. The time starts again at zero.
    m_uAnimationHash = animHash;
    m_iAnimationFlags = animFlags;
    m_fAnimationEndPosition = endPosition;
    m_fAnimationTime = 0.0f;
    Tavik_Msg_ChangeAnimation change;
    change.m_uAnimationHash = animHash;
    change.m_uSecondWord = secondWord;
    change.m_iAnimationFlags = animFlags;
    change.m_fBlendTime = blendTime;
    change.m_fStartPosition = startPosition;
    change.m_fEndPosition = endPosition;
    if (Tavik_Message* const message = CreatePayloadMessage(change, false)) {
        message->m_usClassification = GetClassification();
        Send(message, kRouteClientTwins);
    }
}

bool Tavik_ServerEntity_PhysicalObject::ChangeToDestroyedShape() {
    // Only an unskinned, unremoved object with a shape can change. The shape's fragment type
    // selects the replacement, and a type or a hash of zero means there is none, in which case
    // nothing has been altered yet.
    if (m_uSkinHash != 0 || m_uShapeHash == 0 || (m_uPhysicalObjectFlags & FLAG_REMOVED) != 0) {
        return false;
    }
    const Tavik_Shape* const shape = FindShape();
    if (shape == nullptr || shape->m_uFragmentType == 0) {
        return false;
    }
    const uint32_t destroyedHash = Tavik_Fragment_System::GetDestroyedShapeHash(shape->m_uFragmentType);
    if (destroyedHash == 0) {
        return false;
    }
    // The new hash has to be in place before ResetCollisionObject, which looks the collision
    // object up by it. The animation is cleared because it belonged to the old model, and the
    // requested update tells the clients of the change.
    m_uShapeHash = destroyedHash;
    m_uSkinHash = 0;
    m_uAnimationHash = 0;
    m_uSecondAnimationWord = 0;
    m_uPhysicalObjectFlags &= ~FLAG_SKINNED;
    ResetCollisionObject();
    RequestClientUpdate();
    return true;
}

// ---- Line of sight -------------------------------------------------------------------------------------------

bool Tavik_ServerEntity_PhysicalObject::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) const {
    // An object is passed over if the query ignores its GUID, if it is removed or exempt from line
    // of sight, or if it has no body.
    if (input == nullptr || output == nullptr || input->m_uIgnoreGUID == GetGuid() ||
        (m_uPhysicalObjectFlags & (FLAG_REMOVED | FLAG_NO_LINE_OF_SIGHT)) != 0 || m_pxDynamicObject == nullptr) {
        return false;
    }
    const Tavik_Collision_Object* const collision = m_pxDynamicObject->GetCollisionObject();
    if (collision == nullptr ||
        !collision->LOSTest(m_pxDynamicObject->GetPosition(), m_pxDynamicObject->GetOrientation(), *input, *output)) {
        return false;
    }
    // The GUID is filled in only after a hit, so a miss does not name this object in the output.
    output->m_uEntityGUID = GetGuid();
    return true;
}

// ---- Parent links --------------------------------------------------------------------------------------------

bool Tavik_ServerEntity_PhysicalObject::WouldCloseCycle(uint32_t parentGuid) const {
    // 999 would record "not linked" while the clients were told of a link.
    if (parentGuid == kGuidNone || parentGuid == GetGuid()) {
        return true;
    }
    uint32_t guid = parentGuid;
    // Climbs from the proposed parent towards the root, looking for this object. If A is linked to
    // B and B to C, linking C to A visits A and B, then finds C and is refused. A parent missing
    // from the list ends the chain and the link is allowed.
    for (uint32_t step = 0; step < kMaxParentChain; ++step) {
        const Tavik_ServerEntity_PhysicalObject* const object = s_xList.FindObject(guid, true);
        if (object == nullptr || object->m_uParentGuid == kGuidNone) {
            return false;
        }
        guid = object->m_uParentGuid;
        if (guid == GetGuid()) {
            return true;
        }
    }
    // The chain was too long to follow to its end, so the link is refused as if it were a cycle.
    return true;
}

// Finishes a link for the three LinkToParent overloads. The message is already built when this
// runs, so if it is null nothing has changed and the server does not record a link that the
// clients never heard of. parentGuid refers to the object's own member, and setting it is what
// makes the link take effect.
template <class Payload>
static bool SendLink(Tavik_ServerEntity_PhysicalObject& object, const Payload& payload, uint32_t& parentGuid,
                     Tavik_Dynamic_Object* dynamicObject, Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    parentGuid = payload.m_uParentGuid;
    if (dynamicObject != nullptr) {
        // A linked object is moved by its parent, so its body stops colliding until
        // UnlinkFromParent clears the flag again.
        dynamicObject->AddFlags(kNoCollisionFlag);
    }
    message->m_usClassification = object.GetClassification();
    object.Send(message, kRouteClientTwins);
    return true;
}

bool Tavik_ServerEntity_PhysicalObject::LinkToParent(uint32_t parentGuid, uint32_t boneHash) {
    // An object has one parent at a time: a second link is refused until the first is undone. The
    // other overloads apply the same test and differ only in the payload, which says how the
    // object sits on its parent.
    if (m_uParentGuid != kGuidNone || WouldCloseCycle(parentGuid)) {
        return false;
    }
    Tavik_Msg_LinkToParent payload;
    payload.m_uParentGuid = parentGuid;
    payload.m_uBoneHash = boneHash;
    return SendLink(*this, payload, m_uParentGuid, m_pxDynamicObject, CreatePayloadMessage(payload, true));
}

bool Tavik_ServerEntity_PhysicalObject::LinkToParent(uint32_t parentGuid, const Tavik_Vector_3& offset,
                                                     const Tavik_Quat& rotation, uint32_t bone) {
    if (m_uParentGuid != kGuidNone || WouldCloseCycle(parentGuid)) {
        return false;
    }
    Tavik_Msg_LinkToParentBoneRelative payload;
    payload.m_uParentGuid = parentGuid;
    payload.m_uBone = bone;
    payload.m_xOffset = offset;
    payload.m_xRotation = rotation;
    return SendLink(*this, payload, m_uParentGuid, m_pxDynamicObject, CreatePayloadMessage(payload, true));
}

bool Tavik_ServerEntity_PhysicalObject::LinkToParent(uint32_t parentGuid, uint32_t boneHash, uint32_t stickyValue,
                                                     const Tavik_Vector_3& offset) {
    if (m_uParentGuid != kGuidNone || WouldCloseCycle(parentGuid)) {
        return false;
    }
    Tavik_Msg_LinkToParentSticky payload;
    payload.m_uParentGuid = parentGuid;
    payload.m_uBoneHash = boneHash;
    payload.m_uStickyValue = stickyValue;
    payload.m_xOffset = offset;
    return SendLink(*this, payload, m_uParentGuid, m_pxDynamicObject, CreatePayloadMessage(payload, true));
}

bool Tavik_ServerEntity_PhysicalObject::UnlinkFromParent() {
    if (m_uParentGuid == kGuidNone) {
        return false;
    }
    // The message is made before any state changes. If that fails, the object stays linked on the
    // server just as it does on the clients.
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageUnlinkFromParent, 0, GetClassification(), nullptr);
    if (message == nullptr) {
        return false;
    }
    // The client twin's animation followed the parent while linked: the body takes the pose it left at.
    const Tavik_ClientEntity_PhysicalObject* const twin = Tavik_ClientEntity_PhysicalObject::s_xList.FindObject(GetGuid());
    // With no twin or no animation to copy from, the body keeps the position that Update last took
    // from the parent, and its own orientation.
    if (twin != nullptr && twin->GetAnimation() != nullptr) {
        SetPosition(twin->GetAnimation()->m_xPosition);
        SetOrientation(MatrixFromQuat(twin->GetAnimation()->m_xOrientation));
    }
    m_uParentGuid = kGuidNone;
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->ClearFlags(kNoCollisionFlag);
    }
    // Marked reliable like the link messages, since a twin that missed it would go on following
    // the old parent.
    message->m_uFlags |= Tavik_Message::kFlagReliable;
    Send(message, kRouteClientTwins);
    return true;
}

// ---- Updates ---------------------------------------------------------------------------------------------------

void Tavik_ServerEntity_PhysicalObject::FillInClientUpdate(Tavik_Message_PhysicalObject_ClientUpdate& update) const {
    update.m_xOrientation = Tavik_Quat::FromRotationMatrix(GetOrientation());
    update.m_xPosition = GetPosition();
    update.m_fHealth = m_fHealth;
    update.m_uPhysicalObjectFlags = m_uPhysicalObjectFlags;
    update.m_uModelHash = GetModelHash();
    update.m_uAnimationHash = m_uAnimationHash;
    // The animation flags mean nothing without an animation, so they go out as zero when no hash
    // is set.
    update.m_iAnimationFlags = m_uAnimationHash != 0 ? m_iAnimationFlags : 0;
    update.m_fAnimationTime = m_fAnimationTime;
    update.m_fAnimationEnd = m_fAnimationEndPosition;
    update.m_uParentGuid = m_uParentGuid;
    update.m_sTextureAnimationSpeed = m_sTextureAnimationSpeed;
    update.m_ucTextureAnimationSequence = m_ucTextureAnimationSequence;
}

// ---- Level and save data ---------------------------------------------------------------------------------------

bool Tavik_ServerEntity_PhysicalObject::CanBeSavedToChunk() const { return true; }

uint32_t Tavik_ServerEntity_PhysicalObject::GetChunkBufferSize() {
    // Has to match what FillInChunkBuffer writes: the base class's part, the version word and
    // 76-byte record that make up kOwnFixedBytes, and then the links. A new field in the record
    // changes that constant too.
    return Tavik_Entity_Server::GetChunkBufferSize() + kOwnFixedBytes + kBlockedLinkBytes * m_ucBlockedLinkCount;
}

bool Tavik_ServerEntity_PhysicalObject::FillInChunkBuffer(Tavik_DataWriter& writer) {
    // Version word, event table, record, links: this is the order ReadPart expects from version 15
    // on.
    if (!Tavik_FieldList::Write(writer, Tavik_Field_U32{kPartVersion}) || !Tavik_Entity_Server::FillInChunkBuffer(writer) ||
        !Tavik_FieldList::Write(writer, MakeRecord())) {
        return false;
    }
    for (uint32_t index = 0; index < m_ucBlockedLinkCount; ++index) {
        Tavik_FieldList::Write(writer, m_pxBlockedLinks[index]);
    }
    // The results of the link writes are not tested one by one. A write that failed shows up here
    // through the writer's error state.
    return !writer.IsInError();
}

bool Tavik_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) { return ReadPart(reader); }

bool Tavik_ServerEntity_PhysicalObject::ReadLevelData(Tavik_Chunk_Stream& data) { return ReadPart(data); }

Tavik_PhysicalObject_Record Tavik_ServerEntity_PhysicalObject::MakeRecord() const {
    Tavik_PhysicalObject_Record record;
    // The pose comes from the body and not from stored members, so the record shows where the
    // object is now. Without a body the orientation is written as the identity.
    record.m_xPosition = GetPosition();
    record.m_xRotation = Tavik_Quat::FromRotationMatrix(GetOrientation());
    record.m_fHealth = m_fHealth;
    record.m_uShapeHash = m_uShapeHash;
    record.m_uSkinHash = m_uSkinHash;
    record.m_uAnimationHash = m_uAnimationHash;
    record.m_uSecondAnimationWord = m_uSecondAnimationWord;
    record.m_iAnimationFlags = m_iAnimationFlags;
    record.m_iBBIndex = m_iBBIndex;
    record.m_uDamageable = m_uDamageable;
    record.m_uPhysicalObjectFlags = m_uPhysicalObjectFlags;
    record.m_fAnimationTime = m_fAnimationTime;
    record.m_sTextureAnimationSpeed = m_sTextureAnimationSpeed;
    record.m_ucTextureAnimationSequence = m_ucTextureAnimationSequence;
    record.m_ucBlockedLinkCount = m_ucBlockedLinkCount;
    record.m_fAnimationEndPosition = m_fAnimationEndPosition;
    return record;
}

void Tavik_ServerEntity_PhysicalObject::ApplyRecord(const Tavik_PhysicalObject_Record& record) {
    // Copies the record into the body and the members. The link count is left out on purpose,
    // because it must change together with the array, which SetBlockedLinks does. Picking a
    // collision object is also left to the caller.
    SetPosition(record.m_xPosition);
    SetOrientation(MatrixFromQuat(record.m_xRotation));
    m_fHealth = record.m_fHealth;
    m_uShapeHash = record.m_uShapeHash;
    m_uSkinHash = record.m_uSkinHash;
    m_uAnimationHash = record.m_uAnimationHash;
    m_uSecondAnimationWord = record.m_uSecondAnimationWord;
    m_iAnimationFlags = record.m_iAnimationFlags;
    m_iBBIndex = record.m_iBBIndex;
    m_uPhysicalObjectFlags = record.m_uPhysicalObjectFlags;
    m_uDamageable = record.m_uDamageable;
    m_fAnimationTime = record.m_fAnimationTime;
    m_fAnimationEndPosition = record.m_fAnimationEndPosition;
    m_sTextureAnimationSpeed = record.m_sTextureAnimationSpeed;
    m_ucTextureAnimationSequence = record.m_ucTextureAnimationSequence;
}

// Reads level data of every version from either kind of cursor. From version 15 the event table
// comes before the record; versions 9 to 14 have it after the record, and links follow from
// version 13. Versions below 9 and above 15 apply no record at all, but still pass through the
// fix-ups at the end.
template <class Cursor>
bool Tavik_ServerEntity_PhysicalObject::ReadPart(Cursor& cursor) {
    Tavik_Field_U32 versionWord;
    bool read = !cursor.IsInError() && Tavik_FieldList::Read(cursor, versionWord);
    const uint32_t version = versionWord.m_xValue;
    if (read && version >= 15) {
        read = Tavik_LevelDataCursor::ReadEventTable(cursor, *this);
    }
    if (read && version >= 9 && version <= 15) {
        Tavik_PhysicalObject_Record record;
        // The version is passed along because older records hold fewer fields. Before
        // kFirstVersionWithEnd there is no end position, so the object's present one is put into
        // the record, or ApplyRecord would overwrite it with a default.
        read = Tavik_FieldList::Read(cursor, record, version);
        // A record cut short applies nothing: half a record would place the object from zeros.
        if (read) {
            if (version < Tavik_PhysicalObject_Record::kFirstVersionWithEnd) {
                record.m_fAnimationEndPosition = m_fAnimationEndPosition;
            }
            ApplyRecord(record);
            // Level data sets the collision object up from the model just read; a save stream leaves the
            // body's collision object as it stands.
            ResetCollisionObject();
            if (version < 15) {
                read = ReadOldEventTable(cursor, *this);
            }
            // Before version 13 the link count is not a count: those versions block no links.
            const uint8_t linkCount = record.m_ucBlockedLinkCount;
            // The links are collected in a local array and handed over only when all of them have
            // been read. A count of zero clears any links the object already had, and a count
            // larger than the remaining data fails before any link is read.
            if (read && version >= 13) {
                if (linkCount == 0) {
                    FreeBlockedLinks();
                } else if (!Tavik_LevelDataCursor::HasRoomFor(cursor, linkCount, kBlockedLinkBytes)) {
                    read = false;
                } else {
                    BlockedLink links[kMaxBlockedLinks];
                    for (uint32_t index = 0; read && index < linkCount; ++index) {
                        read = Tavik_FieldList::Read(cursor, links[index]);
                    }
                    if (read && !SetBlockedLinks(links, linkCount)) {
                        // A failed allocation is not a read error, so the cursor would not know of
                        // it unless told.
                        cursor.SetError();
                        read = false;
                    }
                }
            }
        }
    }
    // The fix-ups hold for every version, whatever was read.
    m_uDamageable &= kDamageableBit;
    // An old word of 0x00012305 is shifted to 0x01230500, masked to 0x01230000 and given back its
    // low byte, which makes 0x01230005.
    if (version < 10) {
        // Old flag words kept bits 8 to 23 one byte lower.
        m_uPhysicalObjectFlags = ((m_uPhysicalObjectFlags << 8) & 0xFFFF0000u) | (m_uPhysicalObjectFlags & 0xFFu);
    }
    // This and the next fix-up use the present flag layout, so they have to follow the shift
    // above.
    if (version < 7) {
        m_uPhysicalObjectFlags |= FLAG_PHYSICS;
    }
    if (version < 8) {
        m_uPhysicalObjectFlags &= ~FLAG_NO_COLLISIONS;
    }
    // The record's flag word was copied as it came, so the skinned flag is made to agree with the
    // skin hash here.
    m_uPhysicalObjectFlags = m_uSkinHash != 0 ? (m_uPhysicalObjectFlags | FLAG_SKINNED)
                                              : (m_uPhysicalObjectFlags & ~FLAG_SKINNED);
    // Runs last because it depends on both the final flags and the links just stored.
    UpdateWaypointLinkBlocks(false);
    if (!read) {
        cursor.SetError();
    }
    return read;
}

bool Tavik_ServerEntity_PhysicalObject::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    Tavik_PhysicalObject_Record record = MakeRecord();
    // The saved rotation is brought to unit length. A zero quaternion has no length to divide by,
    // so it is written as it is.
    if (record.m_xRotation.LengthSquared() != 0.0f) {
        record.m_xRotation.Normalise();
    }
    bool written = Tavik_FieldList::Write(stream, Tavik_Field_U32{kPartVersion}) &&
                   Tavik_Entity_Server::WriteToChunkStream(stream) && Tavik_FieldList::Write(stream, record);
    // Pads to the next multiple of four. At position 10 the remainder is 2 and 2 bytes are added;
    // at position 12 the inner result is 4, and the outer remainder turns it into 0 instead of a
    // wasted word.
    const uint32_t padding = (4 - stream.GetPosition() % 4) % 4;
    written = written && stream.WritePadding(padding, Tavik_Chunk_Stream::s_ucPaddingValue);
    for (uint32_t index = 0; written && index < m_ucBlockedLinkCount; ++index) {
        written = Tavik_FieldList::Write(stream, m_pxBlockedLinks[index]);
    }
    return written;
}

bool Tavik_ServerEntity_PhysicalObject::ReadFromChunkStream(Tavik_Chunk_Stream& stream) {
    // The record and its links are read whole before anything is kept, so a record cut short leaves the
    // object as it was rather than half overwritten.
    Tavik_Field_S32 version;
    Tavik_PhysicalObject_Record record;
    bool read = Tavik_FieldList::Read(stream, version) && Tavik_Entity_Server::ReadFromChunkStream(stream) &&
                Tavik_FieldList::Read(stream, record);
    if (read) {
        // The same sum as in WriteToChunkStream, so the links are looked for exactly where they
        // were written.
        read = stream.SkipPadding((4 - stream.GetPosition() % 4) % 4);
    }
    const uint8_t linkCount = record.m_ucBlockedLinkCount;
    BlockedLink links[kMaxBlockedLinks];
    if (read && linkCount != 0) {
        read = Tavik_LevelDataCursor::HasRoomFor(stream, linkCount, kBlockedLinkBytes);
        for (uint32_t index = 0; read && index < linkCount; ++index) {
            read = Tavik_FieldList::Read(stream, links[index]);
        }
    }
    // Storing the links is the last step that can fail, so it comes before ApplyRecord, which
    // cannot. A count of zero also goes through SetBlockedLinks, which drops the links the object
    // had before.
    if (!read || !SetBlockedLinks(links, linkCount)) {
        return false;
    }
    ApplyRecord(record);
    return true;
}

// ---- Rotations -----------------------------------------------------------------------------------------------

Tavik_Matrix_3x3 Tavik_ServerEntity_PhysicalObject::MatrixFromQuat(const Tavik_Quat& q) {
    // Expects a unit quaternion; other lengths would scale and skew the result. With w and z both
    // about 0.7071, a quarter turn about z, the top row becomes 0, -1, 0 and the second row 1, 0,
    // 0. An all-zero quaternion makes every product zero and so gives the identity.
    Tavik_Matrix_3x3 m;
    m.m[0][0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    m.m[0][1] = 2.0f * (q.x * q.y - q.w * q.z);
    m.m[0][2] = 2.0f * (q.x * q.z + q.w * q.y);
    m.m[1][0] = 2.0f * (q.x * q.y + q.w * q.z);
    m.m[1][1] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    m.m[1][2] = 2.0f * (q.y * q.z - q.w * q.x);
    m.m[2][0] = 2.0f * (q.x * q.z - q.w * q.y);
    m.m[2][1] = 2.0f * (q.y * q.z + q.w * q.x);
    m.m[2][2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return m;
}

