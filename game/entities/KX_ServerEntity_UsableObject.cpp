#include "game/entities/KX_ServerEntity_UsableObject.h"

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/entities/KX_UsableFrame.h"

Tavik_Hashed_List<KX_ServerEntity_UsableObject> KX_ServerEntity_UsableObject::s_xList(4);

namespace {

constexpr uint16_t kNoMessageSet = 0xFFFF;
constexpr uint32_t kHeldMessageSets = KX_USABLE_MESSAGE_BLOCK_COUNT;
constexpr uint32_t kMessageSetBytes = 2;

// The use part's fixed head, after the physical object's part: the use volume (box, then orientation),
// the use position, the volume's centre, the use yaw, the three animations, the usable flags and the
// number of message sets that follow it.
struct UseHead {
    Tavik_OrientedVolume m_xVolume;
    Tavik_Vector_3 m_xUsePosition;
    Tavik_Vector_3 m_xVolumeCentre;
    float m_fUseYaw = 0.0f;
    uint32_t m_auAnims[3] = {0, 0, 0};
    uint32_t m_uFlags = 0;
    uint32_t m_uSetCount = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_xVolume.m_xBox, m_xVolume.m_xOrientation, m_xUsePosition, m_xVolumeCentre, m_fUseYaw, m_auAnims,
                m_uFlags, m_uSetCount);
    }
};

}  // namespace

// The engine bases are named here only for the case where this class is the most derived one.
KX_ServerEntity_UsableObject::KX_ServerEntity_UsableObject()
    : Tavik_Entity_Server(kGuidNone),
      Tavik_ServerEntity_PhysicalObject(-1),
      m_xUseVolume(Tavik_Bounding_Box(-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f), Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
}

KX_ServerEntity_UsableObject::~KX_ServerEntity_UsableObject() { s_xList.Remove(this); }

// ---- Chunk buffer -------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_UsableObject::GetChunkBufferSize() {
    return KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + kRecordSize;
}

bool KX_ServerEntity_UsableObject::FillInChunkBuffer(Tavik_DataWriter& writer) {
    if (!writer.WriteU32(kRecordVersion) || !KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer)) {
        return false;
    }
    // A riding object saves its use data in the world frame, as if it had stopped riding, so that the
    // record means the same whichever parent it rides when it is read back.
    Tavik_OrientedVolume volume = m_xUseVolume;
    Tavik_Vector_3 usePosition = m_xUsePosition;
    Tavik_Vector_3 volumeCentre = m_xVolumeCentre;
    float useYaw = m_fUseYaw;
    if (IsRidingParent()) {
        const Tavik_Matrix_3x3 orientation = GetUsableOrientForParentRelativeDynamics();
        const Tavik_Vector_3 position = GetPosition();
        usePosition = orientation.Transform(m_xUsePosition) + position;
        volume = KX_UsableFrame::VolumeToWorld(m_xUseVolume, m_xVolumeCentre, orientation, position);
        useYaw = KX_UsableFrame::AddYaw(m_fUseYaw, KX_UsableFrame::YawOf(orientation));
        volumeCentre = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    }
    UseHead head;
    head.m_xVolume = volume;
    head.m_xUsePosition = usePosition;
    head.m_xVolumeCentre = volumeCentre;
    head.m_fUseYaw = useYaw;
    head.m_auAnims[0] = m_uUseAnim;
    head.m_auAnims[1] = m_uSwitchOffAnim;
    head.m_auAnims[2] = m_uRefusedAnim;
    head.m_uFlags = m_uUsableFlags;
    head.m_uSetCount = kHeldMessageSets;
    return Tavik_FieldList::Write(writer, head) && writer.WriteU16(m_ausMessageSets[0]) &&
           writer.WriteU16(m_ausMessageSets[1]);
}

bool KX_ServerEntity_UsableObject::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    if (version < 2) {
        return true;
    }
    if (version >= 3 && !KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(reader)) {
        return false;
    }
    // Everything is read into locals first, so that a short record leaves the object as it was.
    UseHead head;
    if (!Tavik_FieldList::Read(reader, head)) {
        return false;
    }
    const uint32_t setCount = head.m_uSetCount;
    // The count comes from level data: it is checked against what the record still holds before any
    // set is read, and sets past the two this object holds are stepped over, never stored.
    if (!reader.HasRoomFor(setCount, kMessageSetBytes)) {
        reader.SetError();
        return false;
    }
    uint16_t sets[kHeldMessageSets] = {kNoMessageSet, kNoMessageSet};
    const uint32_t heldCount = setCount < kHeldMessageSets ? setCount : kHeldMessageSets;
    for (uint32_t index = 0; index < heldCount; ++index) {
        if (!reader.ReadU16(sets[index])) {
            return false;
        }
    }
    if (setCount > heldCount && !reader.Skip((setCount - heldCount) * kMessageSetBytes)) {
        return false;
    }
    m_xUseVolume = head.m_xVolume;
    m_xUsePosition = head.m_xUsePosition;
    m_xVolumeCentre = head.m_xVolumeCentre;
    m_fUseYaw = head.m_fUseYaw;
    m_uUseAnim = head.m_auAnims[0];
    m_uSwitchOffAnim = head.m_auAnims[1];
    m_uRefusedAnim = head.m_auAnims[2];
    m_uUsableFlags = head.m_uFlags;
    m_ausMessageSets[0] = sets[0];
    m_ausMessageSets[1] = sets[1];
    // Records hold world-frame use data; an object that comes back riding (its parent and riding flag
    // restored with the physical part) holds it in its own frame, as riding would have made it.
    if (IsRidingParent()) {
        TransformUseDataToObjectFrame();
    }
    return true;
}

// ---- Messages and use ---------------------------------------------------------------------------------

bool KX_ServerEntity_UsableObject::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return KX_ServerEntity_PhysicalObject::HandleMessage(message);
    }
    switch (message->m_usID) {
        case kMessageActivate:
            SetUsableActive(true);
            return true;
        case kMessageDeactivate:
            SetUsableActive(false);
            return true;
        case kMessageUse:
            OnTrigger();
            return true;
        case kMessageSwitchOn:
            if (IsUsableActive() && IsToggle() && !IsOn()) {
                OnTrigger();
            }
            return true;
        case kMessageSwitchOff:
            if (IsUsableActive() && IsToggle() && IsOn()) {
                OnTrigger();
            }
            return true;
        default:
            return KX_ServerEntity_PhysicalObject::HandleMessage(message);
    }
}

uint32_t KX_ServerEntity_UsableObject::Use(uint32_t /*userGuid*/) {
    uint16_t messageID = kMessageUse;
    if (IsToggle()) {
        messageID = IsOn() ? kMessageSwitchOff : kMessageSwitchOn;
    }
    // An empty pool gives no message: the object does not react, but the user still plays an anim.
    Send(Tavik_Network::CreateMessage(messageID, 0, m_usClassification, nullptr), kGuidNone);
    if (!IsUsableActive()) {
        return m_uRefusedAnim;
    }
    if (IsToggle() && IsOn()) {
        return m_uSwitchOffAnim;
    }
    return m_uUseAnim;
}

bool KX_ServerEntity_UsableObject::CanUse(uint32_t userGuid) const {
    if (!IsUsableActive()) {
        return false;
    }
    const KX_ServerEntity_Actor* const user = KX_ServerEntity_Actor::s_xList.FindObject(userGuid);
    if (user == nullptr) {
        return false;
    }
    const Tavik_Vector_3 userPosition = user->GetPosition();
    // While riding, the volume is held about the object's origin; the test is made in the world frame
    // or a riding object could never be used.
    if (IsRidingParent()) {
        const Tavik_OrientedVolume world = KX_UsableFrame::VolumeToWorld(
            m_xUseVolume, m_xVolumeCentre, GetUsableOrientForParentRelativeDynamics(), GetPosition());
        return world.Contains(userPosition);
    }
    return m_xUseVolume.Contains(userPosition);
}

void KX_ServerEntity_UsableObject::OnTrigger() {
    if (!IsUsableActive()) {
        m_uUsableFlags |= USABLE_FLAG_REFUSED;
        return;
    }
    if (!IsToggle()) {
        SendMessageBlock(KX_USABLE_MESSAGE_BLOCK_USED);
        return;
    }
    if (IsOn()) {
        m_uUsableFlags &= ~USABLE_FLAG_ON;
        SendMessageBlock(KX_USABLE_MESSAGE_BLOCK_SWITCHED_OFF);
    } else {
        m_uUsableFlags |= USABLE_FLAG_ON;
        SendMessageBlock(KX_USABLE_MESSAGE_BLOCK_USED);
    }
}

void KX_ServerEntity_UsableObject::SendMessageBlock(KX_USABLE_MESSAGE_BLOCKS which) {
    const uint16_t messageSet = GetMessageBlock(which);
    if (messageSet != kNoMessageSet) {
        Tavik_StaticMessage_System::s_xHandler.SendMessages(messageSet, GetGuid(), 0.0f);
    }
}

uint16_t KX_ServerEntity_UsableObject::GetMessageBlock(KX_USABLE_MESSAGE_BLOCKS which) const {
    return which < KX_USABLE_MESSAGE_BLOCK_COUNT ? m_ausMessageSets[which] : kNoMessageSet;
}

void KX_ServerEntity_UsableObject::SetMessageBlock(KX_USABLE_MESSAGE_BLOCKS which, uint16_t messageSet) {
    if (which < KX_USABLE_MESSAGE_BLOCK_COUNT) {
        m_ausMessageSets[which] = messageSet;
    }
}

// ---- Settings -----------------------------------------------------------------------------------------

void KX_ServerEntity_UsableObject::SetUsableActive(bool enabled) {
    if (enabled) {
        m_uUsableFlags |= USABLE_FLAG_ENABLED;
    } else {
        m_uUsableFlags &= ~USABLE_FLAG_ENABLED;
    }
}

void KX_ServerEntity_UsableObject::SetToggle(bool toggle) {
    if (toggle) {
        m_uUsableFlags |= USABLE_FLAG_TOGGLE;
    } else {
        m_uUsableFlags &= ~USABLE_FLAG_TOGGLE;
    }
}

void KX_ServerEntity_UsableObject::SetUsePosition(const Tavik_Vector_3& position) { m_xUsePosition = position; }

void KX_ServerEntity_UsableObject::SetUseVolume(const Tavik_OrientedVolume& volume) { m_xUseVolume = volume; }

void KX_ServerEntity_UsableObject::SetUseOrientY(float yaw) { m_fUseYaw = yaw; }

void KX_ServerEntity_UsableObject::SetUseAnims(uint32_t useAnim, uint32_t switchOffAnim, uint32_t refusedAnim) {
    m_uUseAnim = useAnim;
    m_uSwitchOffAnim = switchOffAnim;
    m_uRefusedAnim = refusedAnim;
}

Tavik_Vector_3 KX_ServerEntity_UsableObject::GetUsePosition(uint32_t /*userGuid*/) { return m_xUsePosition; }

float KX_ServerEntity_UsableObject::GetUseOrientY(uint32_t /*userGuid*/) { return m_fUseYaw; }

void KX_ServerEntity_UsableObject::StoreWorldUsePosition(const Tavik_Vector_3& position) {
    m_xUsePosition = position;
    if (IsRidingParent()) {
        m_xUsePosition = GetUsableOrientForParentRelativeDynamics().TransposeTransform(position - GetPosition());
    }
}

void KX_ServerEntity_UsableObject::StoreWorldUseYaw(float yaw) {
    m_fUseYaw = yaw;
    if (IsRidingParent()) {
        m_fUseYaw = KX_UsableFrame::SubtractYaw(yaw, KX_UsableFrame::YawOf(GetUsableOrientForParentRelativeDynamics()));
    }
}

// ---- Riding a parent ----------------------------------------------------------------------------------

bool KX_ServerEntity_UsableObject::IsRidingParent() const {
    // Only the independent dynamics system moves the use data into the object's frame; a rigid
    // attachment leaves it in the world frame.
    return GetParentEntity() != kGuidNone && (GetPhysicalObjectFlags() & FLAG_PARENT_RELATIVE) != 0;
}

Tavik_Matrix_3x3 KX_ServerEntity_UsableObject::GetUsableOrientForParentRelativeDynamics() const {
    return GetOrientation();
}

void KX_ServerEntity_UsableObject::UseParentRelativeDynamics(uint32_t parentGuid,
                                                             const Tavik_Matrix_3x3& relativeOrientation,
                                                             const Tavik_Vector_3& relativePosition) {
    // The data is turned about the place the object has now: joining the parent's dynamics may move the
    // body, and turning afterwards would pin the use spot to its old world place. Only a change into
    // riding turns it (turning twice would lose its world placement); no parent means no ride.
    if (!IsRidingParent() && parentGuid != kGuidNone) {
        TransformUseDataToObjectFrame();
    }
    KX_ServerEntity_PhysicalObject::UseParentRelativeDynamics(parentGuid, relativeOrientation, relativePosition);
}

void KX_ServerEntity_UsableObject::StopUsingParentRelativeDynamics() {
    if (IsRidingParent()) {
        TransformUseDataToWorldFrame();
    }
    KX_ServerEntity_PhysicalObject::StopUsingParentRelativeDynamics();
}

void KX_ServerEntity_UsableObject::TransformUseDataToObjectFrame() {
    const Tavik_Matrix_3x3 orientation = GetUsableOrientForParentRelativeDynamics();
    const Tavik_Vector_3 position = GetPosition();
    m_xUsePosition = orientation.TransposeTransform(m_xUsePosition - position);
    Tavik_Bounding_Box& box = m_xUseVolume.m_xBox;
    const Tavik_Vector_3 centre = box.GetCentre();
    box.Translate(-centre);
    m_xVolumeCentre = orientation.TransposeTransform(centre - position);
    m_xUseVolume.m_xOrientation = KX_UsableFrame::QuatOf(orientation).Conjugate() * m_xUseVolume.m_xOrientation;
    m_fUseYaw = KX_UsableFrame::SubtractYaw(m_fUseYaw, KX_UsableFrame::YawOf(orientation));
}

void KX_ServerEntity_UsableObject::TransformUseDataToWorldFrame() {
    const Tavik_Matrix_3x3 orientation = GetUsableOrientForParentRelativeDynamics();
    const Tavik_Vector_3 position = GetPosition();
    m_xUsePosition = orientation.Transform(m_xUsePosition) + position;
    m_xUseVolume = KX_UsableFrame::VolumeToWorld(m_xUseVolume, m_xVolumeCentre, orientation, position);
    m_fUseYaw = KX_UsableFrame::AddYaw(m_fUseYaw, KX_UsableFrame::YawOf(orientation));
    m_xVolumeCentre = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
}
