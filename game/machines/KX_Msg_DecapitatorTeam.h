// The messages between a drone team's server half and its client half: the create message with the
// state, the hidden flag and the members, a state change, and a member's destruction. A shorter payload
// fails its read and is treated as no message.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_FieldList.h"

struct KX_Msg_DecapitatorTeam_Create : Tavik_Payload<KX_Msg_DecapitatorTeam_Create, 0x8066, 56> {
    static constexpr uint32_t kMemberCount = 12;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uState, m_ucHidden);
        archive.Pad(3);
        archive(m_auMembers);
    }

    uint32_t m_uState = 0;
    uint8_t m_ucHidden = 0;
    uint32_t m_auMembers[kMemberCount] = {999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999, 999};
};

struct KX_Msg_DecapitatorTeam_State : Tavik_Payload<KX_Msg_DecapitatorTeam_State, 0x8067, 4> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uState); }

    uint32_t m_uState = 0;
};

struct KX_Msg_DecapitatorTeam_MemberDestroyed : Tavik_Payload<KX_Msg_DecapitatorTeam_MemberDestroyed, 0x8068, 4> {
    template <class Archive> void Fields(Archive& archive) { archive(m_uGuid); }

    uint32_t m_uGuid = 999;
};
