// What the shared behaviours have in common: the one-in-three draw, speaking, the idle remark, polling
// the action in slot 0, and the registration of their classes in the behaviour slots.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/ai/KX_AI_Action.h"
#include "game/ai/KX_AI_Behaviour.h"

class KX_AI_System;
class KX_AI_LongTermGoal;
class Tavik_Vector_3;
struct KX_AI_GuardParameters;

class KX_AI_Behaviour_Shared {
public:
    // Speech categories and animation requests the shared behaviours use.
    static constexpr uint32_t kSpeechPanicRun = 1;
    static constexpr uint32_t kSpeechPanicStand = 2;
    static constexpr uint32_t kSpeechGrenade = 15;
    static constexpr uint32_t kSpeechIdle = 16;
    static constexpr uint32_t kSpeechSergeantGrenade = 22;
    static constexpr uint32_t kAnimPanic = 53;

    // Behaviours 6 to 12.
    static void RegisterClasses();

    // The next value of the shared generator, shifted right by one, divisible by 3.
    static bool OneInThree();
    static void Speak(KX_AI_System& ai, uint32_t category);
    // Said on reaching a guard or patrol point while the whole level is still quiet, when the team has
    // a leader and the NPC is not of type 9 or 10.
    static void IdleRemark(KX_AI_System& ai);
    // Whether the action of slot 0 has finished (an empty slot counts as finished).
    static bool ActionFinished(const KX_AI_System& ai, KX_AI_ACTION_ID id);
    // Asks the goal for a state: a request of type 1 from the NPC (nothing without a goal).
    static void RequestState(const KX_AI_System& ai, KX_AI_LongTermGoal* goal, uint32_t state, uint32_t target,
                             const Tavik_Vector_3& position, uint32_t alertSource);
    // The first live scrambler grenade, in list order, that has gone off and whose blast reaches the
    // position; 999 when none does.
    static uint32_t FindScramblerReaching(const Tavik_Vector_3& position);
};

// The idle guarding behaviours (guard area, guard patrol): phases driven over the AI's guard parameters.
class KX_AI_Behaviour_Shared_Guarding : public KX_AI_Behaviour {
public:
    // The parameter is the AI's guard parameters; finished at once without them.
    KX_AI_Behaviour_Shared_Guarding(KX_AI_System* owner, KX_AI_BEHAVIOUR_ID id, void* parameter)
        : KX_AI_Behaviour(owner, id), m_pxGuard(static_cast<KX_AI_GuardParameters*>(parameter)) {
        m_bFinished = m_pxGuard == nullptr;
    }
    void SwitchAllGuidKnowledge(uint32_t, uint32_t) override {}

    int32_t GetPhase() const { return m_iPhase; }

protected:
    int32_t m_iPhase = 0;
    KX_AI_GuardParameters* m_pxGuard = nullptr;
};
