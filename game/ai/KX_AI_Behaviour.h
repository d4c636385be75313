// The middle layer of an NPC's mind: a behaviour runs in one of its AI's three behaviour slots, chosen by
// the long-term goal, and drives actions. Every behaviour is built in place in its slot's buffer with its
// owner and a parameter whose meaning belongs to the class.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_AI_System;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_AI_Team_Message;

// A slot number 0 to 2; 3 means any slot and is taken only by the searches.
enum KX_AI_Slot_Descriptor : int32_t {
    KX_AI_SLOT_0 = 0,
    KX_AI_SLOT_1 = 1,
    KX_AI_SLOT_2 = 2,
    KX_AI_SLOT_ANY = 3,
};

// 0 none; 6 to 45 name the behaviour classes; 1 to 5 name none.
enum KX_AI_BEHAVIOUR_ID : int32_t {
    KX_AI_BEHAVIOUR_NONE = 0,
    KX_AI_BEHAVIOUR_FIRST = 6,
    KX_AI_BEHAVIOUR_SHARED_GUARD_AREA = 6,
    KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL = 7,
    KX_AI_BEHAVIOUR_SHARED_LEAK_PANIC = 8,
    KX_AI_BEHAVIOUR_SHARED_STATIC_SUSPICIOUS = 9,
    KX_AI_BEHAVIOUR_SHARED_STICKY_PANIC = 10,
    KX_AI_BEHAVIOUR_SHARED_FLEE = 11,
    KX_AI_BEHAVIOUR_SHARED_SCRAMBLED = 12,
    KX_AI_BEHAVIOUR_IM_INVESTIGATE = 13,
    KX_AI_BEHAVIOUR_IM_ATTACK_ENEMIES = 14,
    KX_AI_BEHAVIOUR_IM_SUSPICIOUS = 15,
    KX_AI_BEHAVIOUR_IM_DEFEND = 16,
    KX_AI_BEHAVIOUR_DODEZA_TURRET = 17,
    KX_AI_BEHAVIOUR_DAZIDI_TOP_UP_PLAYER = 18,
    KX_AI_BEHAVIOUR_AN_SUSPICIOUS = 19,
    KX_AI_BEHAVIOUR_AN_ATTACK_ENEMIES = 20,
    KX_AI_BEHAVIOUR_AN_FLEE = 21,
    KX_AI_BEHAVIOUR_AT_INVESTIGATE = 22,
    KX_AI_BEHAVIOUR_AT_ATTACK_ENEMIES = 23,
    KX_AI_BEHAVIOUR_AT_SCRAMBLED = 24,
    KX_AI_BEHAVIOUR_SGM_ATTACK_ENEMIES = 25,
    KX_AI_BEHAVIOUR_EM_GUARD = 26,
    KX_AI_BEHAVIOUR_EM_SUSPICIOUS = 27,
    KX_AI_BEHAVIOUR_EM_DEFEND = 28,
    KX_AI_BEHAVIOUR_S_SUSPICIOUS = 29,
    KX_AI_BEHAVIOUR_S_DEFEND = 30,
    KX_AI_BEHAVIOUR_EMP_DEFEND = 31,
    KX_AI_BEHAVIOUR_LZM_DEFEND = 32,
    KX_AI_BEHAVIOUR_ET_ATTACK_ENEMIES = 33,
    KX_AI_BEHAVIOUR_CREATURE_ATTACK_ENEMIES = 34,
    KX_AI_BEHAVIOUR_MM_DEFEND = 35,
    KX_AI_BEHAVIOUR_DUZARER_ATTACK_ENEMIES = 36,
    KX_AI_BEHAVIOUR_DUZARER_GRAZE = 37,
    KX_AI_BEHAVIOUR_DIVURO = 38,
    KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION = 39,
    KX_AI_BEHAVIOUR_SCR_GET_TO_COVER = 40,
    KX_AI_BEHAVIOUR_SCR_FOLLOW_ACTOR = 41,
    KX_AI_BEHAVIOUR_SCR_STAY_PUT = 42,
    KX_AI_BEHAVIOUR_SCR_FIGHT_IN_COMBAT_ZONE = 43,
    KX_AI_BEHAVIOUR_SCR_USE_EMPLACEMENT = 44,
    KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE = 45,
    KX_AI_BEHAVIOUR_LAST = 45,
};

class KX_AI_Behaviour {
public:
    KX_AI_Behaviour(KX_AI_System* owner, KX_AI_BEHAVIOUR_ID id) : m_pxOwner(owner), m_eId(id) {}
    // Each behaviour releases what it holds and, as a rule, empties the action slots.
    virtual ~KX_AI_Behaviour() = default;

    KX_AI_Behaviour(const KX_AI_Behaviour&) = delete;
    KX_AI_Behaviour& operator=(const KX_AI_Behaviour&) = delete;

    virtual bool HandleMessage(KX_AI_Team_Message* /*message*/) { return false; }
    // The same id asked for again in the same slot: reuse this object with the new parameter.
    virtual void Restart(void* /*parameter*/) {}
    virtual void Update() = 0;
    virtual void SwitchAllGuidKnowledge(uint32_t a, uint32_t b) = 0;
    virtual bool InitialiseFromChunkBuffer(Tavik_DataReader& /*reader*/) { return true; }
    virtual bool FillInChunkBuffer(Tavik_DataWriter& /*writer*/) { return true; }
    virtual uint32_t GetChunkBufferSize() { return 0; }

    KX_AI_System* GetOwner() const { return m_pxOwner; }
    KX_AI_BEHAVIOUR_ID GetId() const { return m_eId; }
    bool IsFinished() const { return m_bFinished; }
    bool HasFailed() const { return m_bFailed; }

protected:
    KX_AI_System* m_pxOwner;
    bool m_bFinished = false;
    bool m_bFailed = false;
    KX_AI_BEHAVIOUR_ID m_eId;
};
