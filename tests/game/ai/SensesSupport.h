// A world for the senses: the AI world with the real knowledge system (not the test's answers), a
// line-of-sight cast that is counted and may advance the sense budget's clock, and enemy players.
#pragma once

#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "game/ai/KX_AI_Vision.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace ai_test {

struct LOSClock {
    static LOSClock& Get() {
        static LOSClock clock;
        return clock;
    }
    int m_iTests = 0;
    // Each cast moves the sense update's start back by this much, as if the cast took that long.
    float m_fSecondsPerTest = 0.0f;
    // A cast reports a hit this far along; a large value is a clear line.
    float m_fHitDistance = 1.0e30f;
};

inline float CountedLOS(const Tavik_LOS_InputData& input) {
    LOSClock& clock = LOSClock::Get();
    ++clock.m_iTests;
    KX_AI_UpdateScheduler::s_fAIUpdateStartTime -= clock.m_fSecondsPerTest;
    return clock.m_fHitDistance < input.m_fMaxDistance ? clock.m_fHitDistance : input.m_fMaxDistance;
}

class SensesWorld : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        m_xKnowledgeHooks->pfnUpdate = nullptr;
        m_xKnowledgeHooks->pfnGetClosestKnowledgeClass = nullptr;
        m_xVisionHooks->pfnTestLOS = &CountedLOS;
        LOSClock::Get() = LOSClock();
        Tavik_Timers::s_fLocalScaledTime = 100.0f;
    }

    KX_ServerActor_Player* MakePlayer(uint32_t guid, const Tavik_Vector_3& position) {
        KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(guid, position, Tavik_Matrix_3x3(), false);
        EXPECT_NE(player, nullptr);
        return player;
    }
    // Places the player so that the point an NPC looks at on him is there.
    static void PutPlayerPointAt(KX_ServerActor_Player& player, const KX_AI_Vision& vision, const Tavik_Vector_3& point) {
        player.SetPosition({0, 0, 0});
        Tavik_Vector_3 offset;
        vision.GetCorrectPlayerPosition(offset, player.GetGuid());
        player.SetPosition(point - offset);
    }

    Tavik_ProjectHooksOverride<KX_AI_Vision::Hooks> m_xVisionHooks{KX_AI_Vision::s_xHooks};
};

}  // namespace ai_test
