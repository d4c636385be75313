/*
 * Holds the client's copy of an object's use data and answers the player's questions from it.
 * Position, yaw and volume are stored in the world frame or in the object's own frame, as the
 * parent-relative bit says; the getters convert outwards and the StoreWorld methods convert
 * inwards. Use sends a request and picks an animation but leaves the copy alone, and
 * ApplyServerUsableFlags brings in the server's state. Data and bit must therefore agree, or the
 * getters give wrong places.
 */
#include "game/entities/KX_ClientEntity_UsableObject.h"

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/entities/KX_UsableFrame.h"

Tavik_Hashed_List<KX_ClientEntity_UsableObject> KX_ClientEntity_UsableObject::s_xList(4);

namespace {

constexpr uint16_t kMessageUse = 5;
constexpr uint16_t kMessageSwitchOn = 15;
constexpr uint16_t kMessageSwitchOff = 16;

}  // namespace

KX_ClientEntity_UsableObject::KX_ClientEntity_UsableObject()
    : m_xUseVolume(Tavik_Bounding_Box(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f)) {
    // In a usable static object this replaces the 7 set by the static object's constructor, and
    // the derived constructor's body then sets the final value.
    m_usClassification = kClassification;
    s_xList.AddToList(this);
}

KX_ClientEntity_UsableObject::~KX_ClientEntity_UsableObject() { s_xList.Remove(this); }

uint32_t KX_ClientEntity_UsableObject::Use(uint32_t /*userGuid*/) {
    // The choice follows the client's copy: a toggle the server has already switched still gets the
    // message the player meant, and the server ignores it when it no longer matches.
    uint16_t messageID = kMessageUse;
    if (IsToggle()) {
        messageID = IsOn() ? kMessageSwitchOff : kMessageSwitchOn;
    }
    // Sent before the enabled test, so a disabled object still sends its request while the player
    // sees the refusal. Flags 0xB0000000 (enabled, toggle, on) send 16 and return the switch-off
    // animation; 0x30000000 also send 16 but return the refused one.
    Send(Tavik_Network::CreateMessage(messageID, 0, m_usClassification, nullptr), kGuidNone);
    if (!IsUsableActive()) {
        return m_uRefusedAnim;
    }
    if (IsToggle() && IsOn()) {
        return m_uSwitchOffAnim;
    }
    return m_uUseAnim;
}

void KX_ClientEntity_UsableObject::AbortUse() {}

bool KX_ClientEntity_UsableObject::CanUse(uint32_t userGuid) const {
    if (!IsUsableActive()) {
        return false;
    }
    // Only a known character is held to the volume; the server's test has the last word anyway.
    const KX_ClientEntity_Actor* const user =
        userGuid == kUserNone ? nullptr : KX_ClientEntity_Actor::s_xList.FindObject(userGuid);
    if (user == nullptr) {
        return true;
    }
    Tavik_OrientedVolume volume;
    // Fetched through the getter and not from the member, because the user's position is in the
    // world frame and the stored volume may not be.
    GetUseVolume(volume);
    return volume.Contains(user->GetCurrentPosition());
}

uint32_t KX_ClientEntity_UsableObject::GetNumUseMessages() const { return 1; }

const char16_t* KX_ClientEntity_UsableObject::GetUseMessage(uint32_t /*index*/) const {
    return Tavik_LocalisedText::GetString(static_cast<int32_t>(kUsePromptText));
}

void KX_ClientEntity_UsableObject::FinishUsing(uint32_t /*userGuid*/) {}

// A use here is a single message with no lasting state, so it counts as finished at once, and
// AbortUse and FinishUsing have nothing to undo.
bool KX_ClientEntity_UsableObject::IsFinishedUsing() const { return true; }

bool KX_ClientEntity_UsableObject::IsOn() const { return (m_uUsableFlags & USABLE_FLAG_ON) != 0; }

void KX_ClientEntity_UsableObject::GetUsePosition(Tavik_Vector_3& out, uint32_t /*userGuid*/) {
    out = m_xUsePosition;
    if (IsParentRelative()) {
        // Rotate first, then add the object's position: with no rotation, a stored (1, 0, 0) on an
        // object at (10, 0, 5) gives (11, 0, 5).
        out = GetUsableOrientForParentRelativeDynamics().Transform(m_xUsePosition) + GetCurrentPosition();
    }
}

float KX_ClientEntity_UsableObject::GetUseOrientation(uint32_t /*userGuid*/) {
    if (!IsParentRelative()) {
        return m_fUseYaw;
    }
    // The stored yaw is relative to the object's heading, so that heading is added back, undoing
    // the subtraction in StoreWorldUseYaw.
    return KX_UsableFrame::AddYaw(m_fUseYaw, KX_UsableFrame::YawOf(GetUsableOrientForParentRelativeDynamics()));
}

void KX_ClientEntity_UsableObject::StoreWorldUsePosition(const Tavik_Vector_3& position) {
    m_xUsePosition = position;
    if (IsParentRelative()) {
        // The exact reverse of GetUsePosition: subtract the position, then apply the transpose,
        // which is the inverse of a rotation. The parent-relative bit must be up to date before
        // the call, as it decides the frame.
        m_xUsePosition = GetUsableOrientForParentRelativeDynamics().TransposeTransform(position - GetCurrentPosition());
    }
}

void KX_ClientEntity_UsableObject::StoreWorldUseYaw(float yaw) {
    m_fUseYaw = yaw;
    if (IsParentRelative()) {
        m_fUseYaw = KX_UsableFrame::SubtractYaw(yaw, KX_UsableFrame::YawOf(GetUsableOrientForParentRelativeDynamics()));
    }
}

int32_t KX_ClientEntity_UsableObject::GetUsePriority(uint32_t /*userGuid*/) const { return 0; }

void KX_ClientEntity_UsableObject::GetUseVolume(Tavik_OrientedVolume& out) const {
    if (!IsParentRelative()) {
        out = m_xUseVolume;
        return;
    }
    // The separate centre matters only for a riding object; a world-frame volume is returned as
    // stored.
    out = KX_UsableFrame::VolumeToWorld(m_xUseVolume, m_xVolumeCentre, GetUsableOrientForParentRelativeDynamics(),
                                        GetCurrentPosition());
}

// The getters and the StoreWorld methods take the frame from here, so an override changes both
// directions together.
Tavik_Matrix_3x3 KX_ClientEntity_UsableObject::GetUsableOrientForParentRelativeDynamics() const {
    return GetCurrentOrientation();
}

void KX_ClientEntity_UsableObject::ApplyServerUsableFlags(uint32_t serverUsableFlags, uint32_t physicalObjectFlags) {
    // Clears bits 31 to 27 and keeps the lower ones. Old flags 0x88000001 with server flags
    // 0xA0000003 give 0xA0000001, or 0xA8000001 when the physical flags hold 0x20000. Stored use
    // data is not converted when bit 27 changes, so the caller must supply data for the new frame.
    uint32_t flags = (m_uUsableFlags & ~(kServerFlagMask | USABLE_FLAG_PARENT_RELATIVE)) |
                     (serverUsableFlags & kServerFlagMask);
    if ((physicalObjectFlags & kPhysicalFlagParentRelative) != 0) {
        flags |= USABLE_FLAG_PARENT_RELATIVE;
    }
    m_uUsableFlags = flags;
}

void KX_ClientEntity_UsableObject::SetUseAnims(uint32_t useAnim, uint32_t switchOffAnim, uint32_t refusedAnim) {
    m_uUseAnim = useAnim;
    m_uSwitchOffAnim = switchOffAnim;
    m_uRefusedAnim = refusedAnim;
}
