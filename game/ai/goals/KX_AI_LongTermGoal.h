// The top layer of an NPC's mind: a long-term goal decides, from what the NPC knows and what its AI team
// tells it, which behaviours run. An AI holds a stack of goals; the head is the active goal, the only
// one that is updated. The base answers every question neutrally.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_System;
class Tavik_DataReader;
class Tavik_DataWriter;
struct KX_AI_Team_Message;
struct KX_AI_TM_StateRequest;
struct Tavik_Message;

enum KX_AI_LTG_TYPE : int32_t {
    KX_AI_LTG_INFANTRYMAN = 0,
    KX_AI_LTG_DODEZA_TURRET = 1,
    KX_AI_LTG_DODEZA_GI = 2,
    KX_AI_LTG_DAZIDI_GI = 3,
    KX_AI_LTG_DEFAULT_4 = 4,
    KX_AI_LTG_SERGEANT = 5,
    KX_AI_LTG_ARMOURED_TACTICAL = 6,
    KX_AI_LTG_SHOTGUNMAN = 7,
    KX_AI_LTG_EMPLACEMENTMAN = 8,
    KX_AI_LTG_SNIPER = 9,
    KX_AI_LTG_DEFAULT = 10,
    KX_AI_LTG_EMP = 11,
    KX_AI_LTG_ZOVADAZMAN = 12,
    KX_AI_LTG_ELITE_SKIRMER = 13,
    KX_AI_LTG_CREATURE = 14,
    KX_AI_LTG_MORTARMAN = 15,
    KX_AI_LTG_ARMOURED_SUPPORT = 16,
    KX_AI_LTG_ARMOURED_ATTACK = 17,
    KX_AI_LTG_DUZARER = 18,
    KX_AI_LTG_ZORU_GI = 19,
    KX_AI_LTG_DIVURO = 20,
};

// The status an NPC shows its client half.
using KX_OBJ_STATUS = int32_t;

class KX_AI_LongTermGoal {
public:
    static constexpr uint32_t kChunkVersion = 4;

    KX_AI_LongTermGoal(KX_AI_System* owner, KX_AI_LTG_TYPE type) : m_pxOwner(owner), m_eType(type) {}
    virtual ~KX_AI_LongTermGoal() = default;

    KX_AI_LongTermGoal(const KX_AI_LongTermGoal&) = delete;
    KX_AI_LongTermGoal& operator=(const KX_AI_LongTermGoal&) = delete;

    virtual void Restart() {}
    // True when the goal has finished.
    virtual bool Update() = 0;
    // Every AI update, before the goal timer is checked.
    virtual void ApplyFlags() {}
    virtual bool HandleMessage(KX_AI_Team_Message* /*message*/) { return false; }
    // A scripted order from the AI system.
    virtual void ImplementBehaviour(KX_AI_BEHAVIOUR_ID /*id*/, Tavik_Message* /*order*/) {}
    virtual void NPCHasDied(bool /*alertsTeam*/, uint32_t /*killerGuid*/) {}
    virtual void SwitchAllGuidKnowledge(uint32_t /*a*/, uint32_t /*b*/) {}
    virtual bool CanBeScrambled() const { return false; }
    virtual bool IsAfraidOfGrenades() const { return false; }
    virtual bool HasAirTank() const { return false; }
    virtual bool RunsAboutWhenBurning() const { return false; }
    virtual bool IsDangerous() const { return false; }
    virtual bool IsScrambled() const { return false; }
    virtual KX_OBJ_STATUS GetStatus() const { return 0; }
    // The goal's save block: the base's is its version word alone. Reading returns false (the reader
    // in error) when the block is short.
    virtual bool InitialiseFromChunkBuffer(Tavik_DataReader& reader);
    virtual bool FillInChunkBuffer(Tavik_DataWriter& writer);
    virtual uint32_t GetChunkBufferSize() { return 4; }
    virtual void SetIsBeingScripted(bool /*scripted*/) {}
    virtual bool GetIsBeingScripted() const { return false; }
    virtual void SetStopScriptingOnCombat(bool /*stop*/) {}
    virtual bool GetStopScriptingOnCombat() const { return false; }
    virtual void RequestStateChange(const KX_AI_TM_StateRequest& /*request*/) {}
    virtual void ProcessArrivalAction(uint32_t /*action*/) {}

    KX_AI_System* GetOwner() const { return m_pxOwner; }
    KX_AI_LTG_TYPE GetType() const { return m_eType; }

protected:
    KX_AI_System* m_pxOwner;
    KX_AI_LTG_TYPE m_eType;
};
