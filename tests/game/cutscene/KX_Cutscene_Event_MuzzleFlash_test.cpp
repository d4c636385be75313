// A cutscene's muzzle flash: one effect on the target's muzzle marker, restarted by every firing and
// finished a flash's length of game time after the last one, whatever the scene's own clock does.
#include <gtest/gtest.h>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "game/cutscene/KX_Cutscene.h"
#include "game/cutscene/KX_Cutscene_Event_Kinds.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_Cutscene_Event_MuzzleFlash_test_scope {

// A gunner whose animation the test owns, its muzzle marker a unit ahead of its root.
class Gunner : public Tavik_ClientCutscene_Actor_Hierarchy {
public:
    Gunner(Tavik_Cutscene* cutscene, Tavik_Animation* animation)
        : Tavik_ClientCutscene_Actor_Hierarchy(cutscene), m_pxOwnAnimation(animation) {}
    Tavik_Animation* GetAnimation() override { return m_pxOwnAnimation; }
    const Tavik_Animation* GetAnimation() const override { return m_pxOwnAnimation; }

private:
    Tavik_Animation* m_pxOwnAnimation;
};

class MuzzleFlashes : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        Tavik_Animation_System::Initialise();
        actor_world::MakeOneBoneSkin("gunner_skin", {{"muzzle", Tavik_Vector_3(0.0f, 0.0f, 1.0f)}});
        tools::PfxSourceTemplate source = Source("source");
        source.duration = 10.0f;
        tools::PfxEffectTemplate effect;
        effect.name = "flash";
        effect.duration = 10.0f;
        effect.sources = {Entry("source")};
        RegisterEffect(effect, {source});
    }
    void TearDown() override {
        Tavik_Animation_System::Reset();
        PfxTest::TearDown();
    }
};

TEST_F(MuzzleFlashes, EachFiringRestartsTheOneEffectUntilAFlashLengthOfGameTimeAfterTheLast) {
    KX_Cutscene scene(Tavik_String("firefight"));
    Tavik_Animation animation("gunner_skin");
    Gunner gunner(&scene, &animation);
    gunner.SetPositionAndOrientation(Tavik_Vector_3(2.0f, 0.0f, 5.0f), Tavik_Matrix_3x3());
    // Posed as its actor's drawing poses it every frame (bones only).
    animation.Render(gunner.GetPosition(), gunner.GetOrientation(), 0x03000000u);
    KX_Cutscene_Event_MuzzleFlash flash(&scene);
    flash.m_pxTargetActor = &gunner;
    flash.m_uEffectHash = Hash("flash");
    flash.m_uMarkerHash = Tavik_GetHashID("muzzle");
    flash.Initialise();

    Tavik_Vector_3 position;
    Tavik_Vector_3 direction;
    ASSERT_TRUE(flash.GetMarkerPosition(position, direction));
    EXPECT_NEAR(position.z, 6.0f, 1e-4f) << "the marker a unit ahead of the gunner";

    Tavik_Timers::s_fGameTime = 0.1f;
    flash.Trigger(&scene);
    const uint32_t effect = flash.GetEffectId();
    ASSERT_NE(effect, 0u);
    flash.UpdateAfterTrigger(&scene);
    EXPECT_FLOAT_EQ(flash.GetRemainingTime(), 0.1f);
    flash.Trigger(&scene);
    EXPECT_EQ(flash.GetEffectId(), effect) << "the same effect fires again";
    EXPECT_FLOAT_EQ(flash.GetRemainingTime(), 0.2f);
    flash.UpdateAfterTrigger(&scene);
    ASSERT_NE(Tavik_PFX_System::s_xHandler.GetEffect(effect), nullptr);
    EXPECT_NE(Tavik_PFX_System::s_xHandler.GetEffect(effect)->m_uState, Tavik_PFX_Effect::STATE_DEAD);
    flash.UpdateAfterTrigger(&scene);
    EXPECT_EQ(flash.GetEffectId(), 0u) << "0.2 s after the last firing";
    ASSERT_NE(Tavik_PFX_System::s_xHandler.GetEffect(effect), nullptr);
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(effect)->m_uState, Tavik_PFX_Effect::STATE_DEAD);

    // A server cutscene has no markers to follow: nothing is made.
    KX_Cutscene server(Tavik_String("server"));
    server.SetServerFlag(true);
    KX_Cutscene_Event_MuzzleFlash serverFlash(&server);
    serverFlash.m_pxTargetActor = &gunner;
    serverFlash.m_uMarkerHash = Tavik_GetHashID("muzzle");
    serverFlash.Trigger(&server);
    EXPECT_EQ(serverFlash.GetEffectId(), 0u);
}

}  // namespace KX_Cutscene_Event_MuzzleFlash_test_scope
}  // namespace
