// The scripted orders a level script gives an NPC: go to a point (0x800A), take cover (0x800B), follow
// an actor (0x800C), stay put (0x800D), fight in a combat zone (0x800E), man a gun emplacement (0x800F)
// and deliver a line of dialogue (0x801B). Word 0 of every order is read by nobody; it keeps its place.
// An order shorter than its layout fails its Read and is carried out as an order without a payload.
#pragma once

#include "engine/core/Tavik_FieldList.h"

// 0x800A: go to a position (or stay where one is) and then carry out an arrival action.
struct KX_Msg_AI_ScrGetToPosition : Tavik_Payload<KX_Msg_AI_ScrGetToPosition, 0x800A, 52> {
    static constexpr uint32_t FLAG_GO_TO_POSITION = 0x1;
    static constexpr uint32_t FLAG_FACE_HEADING = 0x2;
    static constexpr uint32_t FLAG_SHOOT_WHILE_MOVING = 0x4;
    static constexpr uint32_t FLAG_STOP_ON_COMBAT = 0x8;
    static constexpr uint32_t FLAG_SEND_STATIC_MESSAGES = 0x10;

    uint32_t m_uReserved = 0;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    float m_fHeading = 0.0f;
    float m_fScatterRadius = 0.0f;
    uint32_t m_uFlags = 0;
    uint32_t m_uSpeed = 0;
    uint32_t m_uArrivalAction = 0;
    uint32_t m_uRepeatCount = 0;
    uint32_t m_uAnimationKind = 0;
    uint32_t m_uSubjectGuid = 999;
    int32_t m_iStaticMessageIndex = -1;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uReserved, m_fX, m_fY, m_fZ, m_fHeading, m_fScatterRadius, m_uFlags, m_uSpeed, m_uArrivalAction,
                m_uRepeatCount, m_uAnimationKind, m_uSubjectGuid, m_iStaticMessageIndex);
    }
};

// 0x800B: go to a coverpoint (or the nearest cover) and hold it or fight from it.
struct KX_Msg_AI_ScrGetToCover : Tavik_Payload<KX_Msg_AI_ScrGetToCover, 0x800B, 24> {
    static constexpr uint32_t FLAG_STOP_ON_ANY_COMBAT = 0x1;
    static constexpr uint32_t FLAG_STOP_ON_COMBAT_IN_RANGE = 0x2;

    uint32_t m_uReserved = 0;
    int32_t m_iCoverpointIndex = -1;
    uint32_t m_uFlags = 0;
    float m_fCombatRange = 0.0f;
    uint32_t m_uSpeed = 0;
    uint32_t m_uFightMode = 0;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uReserved, m_iCoverpointIndex, m_uFlags, m_fCombatRange, m_uSpeed, m_uFightMode);
    }
};

// 0x800C: keep within a band of distances around a leader.
struct KX_Msg_AI_ScrFollowActor : Tavik_Payload<KX_Msg_AI_ScrFollowActor, 0x800C, 20> {
    static constexpr uint32_t FLAG_ENGAGE = 0x1;

    uint32_t m_uReserved = 0;
    uint32_t m_uFlags = 0;
    uint32_t m_uLeaderGuid = 999;
    float m_fNearDistance = 0.0f;
    float m_fFarDistance = 0.0f;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uReserved, m_uFlags, m_uLeaderGuid, m_fNearDistance, m_fFarDistance);
    }
};

// 0x800D: stay at the spot the order found the NPC; bit 0 allows shooting.
struct KX_Msg_AI_ScrStayPut : Tavik_Payload<KX_Msg_AI_ScrStayPut, 0x800D, 8> {
    static constexpr uint32_t FLAG_SHOOT = 0x1;

    uint32_t m_uReserved = 0;
    uint32_t m_uFlags = 0;

    template <class Archive> void Fields(Archive& archive) { archive(m_uReserved, m_uFlags); }
};

// 0x800E: fight inside a combat zone.
struct KX_Msg_AI_ScrFightInCombatZone : Tavik_Payload<KX_Msg_AI_ScrFightInCombatZone, 0x800E, 8> {
    uint32_t m_uReserved = 0;
    uint32_t m_uCombatZoneGuid = 999;

    template <class Archive> void Fields(Archive& archive) { archive(m_uReserved, m_uCombatZoneGuid); }
};

// 0x800F: man a gun emplacement.
struct KX_Msg_AI_ScrUseEmplacement : Tavik_Payload<KX_Msg_AI_ScrUseEmplacement, 0x800F, 8> {
    uint32_t m_uReserved = 0;
    uint32_t m_uEmplacementGuid = 999;

    template <class Archive> void Fields(Archive& archive) { archive(m_uReserved, m_uEmplacementGuid); }
};

// 0x801B: speak a line to an actor, optionally after walking up to it.
struct KX_Msg_AI_ScrDeliverDialogue : Tavik_Payload<KX_Msg_AI_ScrDeliverDialogue, 0x801B, 28> {
    static constexpr uint32_t FLAG_WALK_UP = 0x1;
    static constexpr uint32_t FLAG_SEND_STATIC_MESSAGES = 0x2;

    uint32_t m_uReserved = 0;
    uint32_t m_uSound = 0;
    uint32_t m_uAddresseeGuid = 999;
    uint32_t m_uFlags = 0;
    uint32_t m_uSpeechWord = 0;
    float m_fTalkDistanceSq = 0.0f;
    int32_t m_iStaticMessageIndex = -1;

    template <class Archive>
    void Fields(Archive& archive) {
        archive(m_uReserved, m_uSound, m_uAddresseeGuid, m_uFlags, m_uSpeechWord, m_fTalkDistanceSq,
                m_iStaticMessageIndex);
    }
};
