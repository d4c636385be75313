// A particle effect carried at a marker of a client cutscene actor, read from the cutscene's chunks and
// played through the cutscene's own start, update and end: the effect comes with the start although the
// actor's animation has not been posed yet, stands at the marker from the first update on, is replaced
// when the attachment comes on again, fades when it goes off, and ends at once with the cutscene.
#include <gtest/gtest.h>

#include "engine/cutscene/Tavik_Cutscene_Attachment_Kinds.h"
#include "tests/engine/cutscene/CarrierSceneSupport.h"
#include "tools/lib/WordBytes.h"

namespace {
namespace Tavik_Cutscene_Attachment_PFX_test_scope {

constexpr uint32_t kAttachment = 9;

class CarriedEffect : public carried_test::CarrierScene {
protected:
    void SetUp() override {
        CarrierScene::SetUp();
        LoadScene({{.kind = 5, .name = "hand", .id = kAttachment, .kindFields = tools::WordBytes({Hash("effect")})}});
    }

    uint32_t EffectId() const {
        return static_cast<const Tavik_Cutscene_Attachment_PFX*>(m_pxBearer->GetAttachment(0))->GetEffectId();
    }
    static Tavik_PFX_Entity_Effect* Find(uint32_t id) { return Tavik_PFX_System::s_xHandler.GetEffect(id); }
};

TEST_F(CarriedEffect, AnEffectActiveAtStartIsMadeAtStartAndFollowsTheMarkerFromTheFirstUpdate) {
    m_pxScene->Initialise();
    const uint32_t id = EffectId();
    ASSERT_NE(id, 0u) << "made with the start, before the animation was ever posed";
    ASSERT_NE(Find(id), nullptr);
    EXPECT_EQ(Find(id)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);

    m_pxScene->Update(1.0f);
    ASSERT_NE(Find(id), nullptr);
    const Tavik_Vector_3 first = Marker();
    EXPECT_GT(first.x, 0.5f) << "the actor has walked away from the origin";
    EXPECT_NEAR((Find(id)->m_xPosition - first).Length(), 0.0f, 1e-3f);

    m_pxScene->Update(2.0f);
    ASSERT_NE(Find(id), nullptr);
    EXPECT_NEAR((Find(id)->m_xPosition - Marker()).Length(), 0.0f, 1e-3f) << "and keeps to it";
    EXPECT_EQ(EffectId(), id);
    m_pxScene->Finish();
}

TEST_F(CarriedEffect, SwitchedOffItFadesOnAgainItIsReplacedAndTheEndStopsItAtOnce) {
    m_pxScene->Initialise();
    m_pxScene->Update(1.0f);
    const uint32_t first = EffectId();
    ASSERT_NE(first, 0u);

    m_pxBearer->ActivateAttachment(kAttachment, false);
    ASSERT_NE(Find(first), nullptr);
    EXPECT_EQ(Find(first)->m_uState, Tavik_PFX_Effect::STATE_STOPPING) << "its particles run out";
    EXPECT_EQ(EffectId(), first) << "kept for the end to stop";

    m_pxBearer->ActivateAttachment(kAttachment, true);
    const Tavik_PFX_Entity_Effect* const old = Find(first);
    EXPECT_TRUE(old == nullptr || old->m_uState == Tavik_PFX_Effect::STATE_DEAD) << "the old one ends at once";
    const uint32_t second = EffectId();
    ASSERT_NE(second, 0u);
    ASSERT_NE(Find(second), nullptr);
    EXPECT_EQ(Find(second)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    EXPECT_NEAR((Find(second)->m_xPosition - Marker()).Length(), 0.0f, 1e-3f)
        << "a posed actor places the fresh one at once";

    m_pxBearer->ActivateAttachment(kAttachment, false);
    m_pxScene->Finish();
    const Tavik_PFX_Entity_Effect* const ended = Find(second);
    EXPECT_TRUE(ended == nullptr || ended->m_uState == Tavik_PFX_Effect::STATE_DEAD) << "even while fading";
    EXPECT_EQ(EffectId(), 0u);
}

}  // namespace Tavik_Cutscene_Attachment_PFX_test_scope
}  // namespace
