// The zovadaz-man's long-term goal: a crouching rocket soldier with the sniper's post-keeping table
// (guard, suspicious, defending, the panics and scripting; never investigate or attack). It is always
// animated crouched, fears no grenade, carries no air tank and does not run about when burning.
#pragma once

#include "game/ai/goals/KX_AI_LTG_Sniper.h"

class KX_AI_LTG_Zovadazman : public KX_AI_LTG_Sniper {
public:
    static constexpr uint32_t kAnimCrouched = 0;

    explicit KX_AI_LTG_Zovadazman(KX_AI_System* owner);

    // Registers goal type 12 and the defend behaviour (the suspicious one is the sniper's).
    static void RegisterClasses();

    void ApplyFlags() override;
    bool IsAfraidOfGrenades() const override { return false; }
    bool HasAirTank() const override { return false; }
    bool RunsAboutWhenBurning() const override { return false; }
    void HandleStateRequestMessage() override;
};
