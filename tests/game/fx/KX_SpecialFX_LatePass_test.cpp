// The game's late effects pass: which players and holograms are drawn over the translucent effects, and
// in which of the depth-only and colour passes.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/fx/Tavik_SpecialFX_System.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/player/KX_ClientActor_Player.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_SpecialFX_LatePass_test_scope {

using Drawn = std::vector<std::pair<uint32_t, bool>>;  // GUID, depth only

// Filled in call order by LatePlayer::RenderLate, so the position of an entry shows when it was
// drawn.
Drawn g_xDrawn;

class LatePlayer : public KX_ClientActor_Player {
public:
    explicit LatePlayer(uint32_t localIndex) : KX_ClientActor_Player(localIndex, 0) {}
    // The depth-only flag is read at the moment of the call, which is what tells the two passes
    // apart in the record.
    void RenderLate() override { g_xDrawn.emplace_back(GetGuid(), KX_Special_Skin_Renderer::s_bRenderDepthOnly); }
    void SetAlphas(float overall, float weapon) {
        m_fRenderAlpha = overall;
        m_fWeaponRenderAlpha = weapon;
    }
    void BecomeDecoy() { m_bDecoy = true; }
    bool IsHoloDecoy() const override { return m_bDecoy; }

private:
    bool m_bDecoy = false;
};

class LatePassTest : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        KX_Special_Skin_Renderer::Initialise();
        g_xDrawn.clear();
    }
    void TearDown() override {
        KX_Special_Skin_Renderer::Initialise();
        // The tests never delete the players they make with new; they go here, while the entity
        // world is still running.
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
    }
    static LatePlayer* Make(uint32_t index) { return new LatePlayer(index); }
    static Drawn Run() {
        g_xDrawn.clear();
        Tavik_SpecialFX_System::Project_RenderLate();
        // Checked after each run, since a flag left set would turn later drawing into depth-only
        // drawing.
        EXPECT_FALSE(KX_Special_Skin_Renderer::s_bRenderDepthOnly);
        return g_xDrawn;
    }
};

TEST_F(LatePassTest, SeeThroughPlayersAreDrawnDepthOnlyThenInColourAndOpaqueOnesAreLeftToTheWorldPass) {
    LatePlayer* const opaque = Make(0);
    LatePlayer* const faded = Make(1);
    LatePlayer* const weaponFaded = Make(2);
    // One alpha below 1 is enough: the first player fades as a whole, the second only by its
    // weapon. The opaque player keeps the alphas it was constructed with.
    faded->SetAlphas(0.5f, 1.0f);
    weaponFaded->SetAlphas(1.0f, 0.25f);
    const Drawn drawn = Run();
    for (const auto& entry : drawn) {
        EXPECT_NE(entry.first, opaque->GetGuid());
    }
    // Each see-through player once in each pass, the depth pass wholly first.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_TRUE(drawn[0].second);
    EXPECT_TRUE(drawn[1].second);
    EXPECT_FALSE(drawn[2].second);
    EXPECT_FALSE(drawn[3].second);
    // The order of the two players within a pass is left open, but both passes must use the same
    // one.
    EXPECT_EQ(drawn[0].first, drawn[2].first);
    EXPECT_EQ(drawn[1].first, drawn[3].first);
}

// A decoy is a hologram: the hologram passes draw it, never the see-through ones.
TEST_F(LatePassTest, ADecoyIsNeverDrawnAsASeeThroughPlayer) {
    LatePlayer* const decoy = Make(0);
    decoy->SetAlphas(0.5f, 0.5f);
    // The alphas of 0.5 would qualify it as see-through, so only the decoy answer keeps it out. It
    // was not added as a holographic entity either, so the record stays empty.
    decoy->BecomeDecoy();
    EXPECT_TRUE(Run().empty());
}

TEST_F(LatePassTest, HologramsAreDrawnInSetOrderInBothPassesAndAGoneGuidIsSkipped) {
    LatePlayer* const first = Make(0);
    LatePlayer* const second = Make(1);
    // The second player is added first, so the expected order cannot come from the order of
    // creation. The two guids with no player behind them are accepted here and passed over only
    // when drawing.
    ASSERT_TRUE(KX_Special_Skin_Renderer::AddHolographicEntity(second->GetGuid()));
    ASSERT_TRUE(KX_Special_Skin_Renderer::AddHolographicEntity(424242));
    ASSERT_TRUE(KX_Special_Skin_Renderer::AddHolographicEntity(Tavik_Entity::kGuidNone));
    ASSERT_TRUE(KX_Special_Skin_Renderer::AddHolographicEntity(first->GetGuid()));
    const Drawn expected = {{second->GetGuid(), true},
                            {first->GetGuid(), true},
                            {second->GetGuid(), false},
                            {first->GetGuid(), false}};
    EXPECT_EQ(Run(), expected);
}

}  // namespace KX_SpecialFX_LatePass_test_scope
}  // namespace
