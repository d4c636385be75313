// The support suit's goal: the attack suit's in every decision, under its own goal type.
#pragma once

#include "game/ai/goals/KX_AI_LTG_ArmouredAttack.h"

class KX_AI_LTG_ArmouredSupport : public KX_AI_LTG_ArmouredAttack {
public:
    explicit KX_AI_LTG_ArmouredSupport(KX_AI_System* owner) : KX_AI_LTG_ArmouredAttack(owner, KX_AI_LTG_ARMOURED_SUPPORT) {}
};
