// The world the humanoid tests build on: the animation registry, game time at full speed and unpaused,
// the shared random stream from its start, the entity world and the animation system; and one client
// frame of an actor. Each suite makes its own character after SetUp.
#pragma once

#include <gtest/gtest.h>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace human_world {

class HumanWorldTest : public animation_play_test::AnimationRegistryTest {
protected:
    void SetUp() override {
        AnimationRegistryTest::SetUp();
        m_fSavedScale = Tavik_Timers::s_fGameTimeScale;
        m_bSavedPause = Tavik_Timers::s_bSystemPause;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Random::Initialise();
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
    }
    void TearDown() override {
        actor_world::StopEntityWorld();
        AfterWorldStopped();
        Tavik_Animation_System::Reset();
        Tavik_Timers::s_fGameTimeScale = m_fSavedScale;
        Tavik_Timers::s_bSystemPause = m_bSavedPause;
        AnimationRegistryTest::TearDown();
    }
    // A suite's own checks and releases once every entity is gone, before the animation system resets.
    virtual void AfterWorldStopped() {}

    // One client frame: the actor's update, then the drawing pass that advances its clips.
    static void Frame(KX_ClientEntity_Actor& actor, float step = 0.1f) {
        Tavik_Timers::s_fGameTime = step;
        NextFrame();
        actor.Update();
        if (actor.GetPosableAnimation() != nullptr) {
            actor.GetPosableAnimation()->UpdateTimers(step);
        }
    }

private:
    float m_fSavedScale = 1.0f;
    bool m_bSavedPause = false;
};

}  // namespace human_world
