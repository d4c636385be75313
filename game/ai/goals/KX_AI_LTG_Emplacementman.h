// The emplacement gunner's long-term goal: an infantryman whose post is a gun emplacement. On guard he
// stands behind his gun, anything he notices makes him only suspicious (he goes to the gun or to cover
// and watches), and when defending he mans the gun and fires it. Attack, investigate and the panics are
// the infantryman's; he takes no part in his team's behaviour polls.
#pragma once

#include "engine/core/Tavik_Vector_3.h"
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"

class KX_ServerEntity_TakeFocusObject;
struct KX_AI_PointAndFacing;

class KX_AI_LTG_Emplacementman : public KX_AI_LTG_Infantryman {
public:
    // Speech of the gunner's own switches.
    static constexpr uint32_t kSpeechNoticed = 3;

    explicit KX_AI_LTG_Emplacementman(KX_AI_System* owner) : KX_AI_LTG_Infantryman(owner, KX_AI_LTG_EMPLACEMENTMAN) {}

    // Registers goal type 8 and behaviours 26 to 28.
    static void RegisterClasses();

    // Where a gunner stands to man an emplacement: 1.28 along its local y and 1.5 behind it, arriving
    // along its forward axis.
    static void UsePlace(const KX_ServerEntity_TakeFocusObject& emplacement, KX_AI_PointAndFacing& place);

    // Team polls leave the gunner at his post.
    void CheckForGuardBehaviourChange(KX_AI_Team_Event /*event*/) override {}
    void CheckForSuspiciousBehaviourChange(KX_AI_Team_Event /*event*/) override {}
    void CheckForDefendingBehaviourChange(KX_AI_Team_Event /*event*/) override {}
    // Anything noticed makes a guard suspicious, never more.
    void UpdateGuardState() override;
    void UpdateSuspiciousState() override;
    void UpdateDefendingState() override;
    void SwitchToState(KX_AI_TM_SwitchState* message) override;

    // Whether the goal was defending at its last switch (the suspicious behaviour then asks to defend
    // again at first sight).
    bool GetCameFromDefending() const { return m_bCameFromDefending; }

private:
    bool m_bCameFromDefending = false;
};
