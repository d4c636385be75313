// The payloads of the messages a physical object's halves exchange with fixed layouts: change of
// animation (8), damageable (38), hide for a cutscene (107) and the three links to a parent (134 to 136).
// The senders, the receivers and the tests share these layouts; a payload shorter than its layout fails
// Read, and the handler then treats the message as carrying no data.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

struct Tavik_Msg_ChangeAnimation : Tavik_Payload<Tavik_Msg_ChangeAnimation, 8, 24, Tavik_ShortRead::KEEP> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uAnimationHash, m_uSecondWord, m_iAnimationFlags, m_fBlendTime, m_fStartPosition, m_fEndPosition);
    }

    // Animation flag bits the client reads.
    static constexpr int32_t kFlagLoop = 0x1;
    static constexpr int32_t kFlagReverse = 0x4;
    static constexpr int32_t kFlagPlayToPosition = static_cast<int32_t>(0x40000000);
    static constexpr int32_t kFlagEndPosition = static_cast<int32_t>(0x80000000u);

    uint32_t m_uAnimationHash = 0;
    uint32_t m_uSecondWord = 0;
    int32_t m_iAnimationFlags = 0;
    float m_fBlendTime = 0.0f;
    float m_fStartPosition = 0.0f;
    float m_fEndPosition = 1.0f;
};

// Whether the object takes damage: bit 0 of the byte.
struct Tavik_Msg_Damageable : Tavik_Payload<Tavik_Msg_Damageable, 38, 1, Tavik_ShortRead::KEEP> {
    template <class Archive> void Fields(Archive& archive) { archive(m_ucDamageable); }

    uint8_t m_ucDamageable = 0;
};

struct Tavik_Msg_HideForCutscene : Tavik_Payload<Tavik_Msg_HideForCutscene, 107, 1, Tavik_ShortRead::KEEP> {
    template <class Archive> void Fields(Archive& archive) { archive(m_bHidden); }

    bool m_bHidden = false;
};

// Link to a marker (bone hash) of the parent's skin.
struct Tavik_Msg_LinkToParent : Tavik_Payload<Tavik_Msg_LinkToParent, 134, 8, Tavik_ShortRead::KEEP> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uParentGuid, m_uBoneHash); }

    uint32_t m_uParentGuid = 999;
    uint32_t m_uBoneHash = 0;
};

// Link at an offset and rotation in a bone's frame (a bone index, not a hash).
struct Tavik_Msg_LinkToParentBoneRelative
    : Tavik_Payload<Tavik_Msg_LinkToParentBoneRelative, 135, 36, Tavik_ShortRead::KEEP> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uParentGuid, m_uBone, m_xOffset, m_xRotation); }

    uint32_t m_uParentGuid = 999;
    uint32_t m_uBone = 0;
    Tavik_Vector_3 m_xOffset;
    Tavik_Quat m_xRotation;
};

// Stuck where it hit the parent: the world point at the moment of sticking.
struct Tavik_Msg_LinkToParentSticky : Tavik_Payload<Tavik_Msg_LinkToParentSticky, 136, 24, Tavik_ShortRead::KEEP> {
    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uParentGuid, m_uBoneHash, m_uStickyValue, m_xOffset);
    }

    uint32_t m_uParentGuid = 999;
    uint32_t m_uBoneHash = 0;
    uint32_t m_uStickyValue = 0;
    Tavik_Vector_3 m_xOffset;
};

namespace Tavik_PhysicalObjectMessages {
constexpr uint16_t kMessageDestroy = 2;
constexpr uint16_t kMessageInvisible = 27;
constexpr uint16_t kMessageVisible = 28;
constexpr uint16_t kMessageCollisionsOn = 29;
constexpr uint16_t kMessageCollisionsOff = 30;
constexpr uint16_t kMessageDamageable = 38;
constexpr uint16_t kMessageClientUpdate = 84;
constexpr uint16_t kMessageUnlinkFromParent = 137;

// Reads a fixed-layout payload from a message: not read for a message without data or a short one.
template <class Payload>
Tavik_MessageRead ReadPayload(const Tavik_Message* message, Payload& payload) {
    if (message == nullptr || !message->HasData(Payload::kDataSize)) {
        return Tavik_MessageRead::NOT_READ;
    }
    return Tavik_MessageData::Read(*message, payload);
}

// The link messages (134 to 137) mean the same to both halves, each linking through its own
// LinkToParent forms. False when the message is not one of them; a short payload is ignored (true).
template <class Object>
bool HandleLinkMessage(const Tavik_Message* message, Object& object) {
    switch (message->m_usID) {
        case Tavik_Msg_LinkToParent::kMessageID: {
            Tavik_Msg_LinkToParent link;
            if (ReadPayload(message, link)) {
                object.LinkToParent(link.m_uParentGuid, link.m_uBoneHash);
            }
            return true;
        }
        case Tavik_Msg_LinkToParentBoneRelative::kMessageID: {
            Tavik_Msg_LinkToParentBoneRelative link;
            if (ReadPayload(message, link)) {
                object.LinkToParent(link.m_uParentGuid, link.m_xOffset, link.m_xRotation, link.m_uBone);
            }
            return true;
        }
        case Tavik_Msg_LinkToParentSticky::kMessageID: {
            Tavik_Msg_LinkToParentSticky link;
            if (ReadPayload(message, link)) {
                object.LinkToParent(link.m_uParentGuid, link.m_uBoneHash, link.m_uStickyValue, link.m_xOffset);
            }
            return true;
        }
        case kMessageUnlinkFromParent:
            object.UnlinkFromParent();
            return true;
        default:
            return false;
    }
}
}  // namespace Tavik_PhysicalObjectMessages
