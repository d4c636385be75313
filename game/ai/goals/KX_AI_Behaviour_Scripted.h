// What the scripted behaviours (the orders of level scripts, behaviours 39 to 45) share: the target
// each remembers, stopping the order when combat starts, facing, the bark after a burst, the grenade
// test and throw, and their registration with the behaviour factory.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_LongTermGoal;
class KX_AI_System;
class KX_ServerEntity_Actor;

// The enemy a scripted behaviour keeps in mind, refreshed from the NPC's best knowledge.
struct KX_AI_ScriptedTarget {
    uint32_t m_uGuid = 999;
    bool m_bSighted = false;
    Tavik_Vector_3 m_xPosition;

    // The best knowledge's GUID, sight origin and position; without any, no GUID and not sighted (the
    // position stays).
    void Refresh(KX_AI_System& ai);
    void SwitchGuid(uint32_t a, uint32_t b);
    bool IsKnown() const { return m_uGuid != 999; }
    // The live actor's position, else the last known position.
    Tavik_Vector_3 GetCurrentPosition() const;
    // The live actor's head, else the last known position.
    Tavik_Vector_3 GetAimPosition() const;
};

class KX_AI_Behaviour_Scripted {
public:
    static void RegisterClasses();

    // The order message's payload type read from a behaviour's construction parameter; false for no
    // message or one too short for its layout (the no-payload path).
    template <class Payload>
    static bool ReadOrder(void* parameter, Payload& payload);

    // Hands the NPC back to its goal: no longer scripted, and a request to investigate the target.
    static void StopScripting(KX_AI_System& ai, KX_AI_LongTermGoal* goal, const KX_AI_ScriptedTarget& target);
    static void FaceTarget(KX_AI_System& ai, const KX_AI_ScriptedTarget& target);
    static void FaceTravelDirection(KX_AI_System& ai);
    // Melee is allowed within the NPC's reach of a known target.
    static bool IsInMeleeRange(KX_AI_System& ai, const KX_AI_ScriptedTarget& target);
    // One time in ten after a burst, a bark, unless the actor (if live) is a creature.
    static void BarkAfterBurst(KX_AI_System& ai, uint32_t actorGuid);
    // Whether a grenade at the target is sensible and the team allows one now.
    static bool GrenadeTest(KX_AI_System& ai, const KX_AI_ScriptedTarget& target);
    static void ThrowGrenade(KX_AI_System& ai, const KX_AI_ScriptedTarget& target);
    static void Speak(KX_AI_System& ai, uint32_t category);
    static bool ActionFinished(const KX_AI_System& ai, int32_t action);
    static float Uniform();

    // Speech categories.
    static constexpr uint32_t kSpeechBark = 5;
    static constexpr uint32_t kSpeechOrderTaken = 6;
    static constexpr uint32_t kSpeechTakingCover = 12;
    static constexpr uint32_t kSpeechGrenade = 37;
};

template <class Payload>
bool KX_AI_Behaviour_Scripted::ReadOrder(void* parameter, Payload& payload) {
    const Tavik_Message* const message = static_cast<const Tavik_Message*>(parameter);
    return message != nullptr && Tavik_MessageData::Read(*message, payload);
}
