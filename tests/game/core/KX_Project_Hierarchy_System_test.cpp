// The game's skin and hierarchy draw hooks choose one draw per instance: nothing of their own while the
// late pass lays down depth, a hologram for an entity in the holographic set (judged by the root of the
// chain of parents), the normal draw with the alpha below full alpha, else the opaque draw, and for an
// opaque rigid hierarchy that asks for it the destructible draw (empty on this console). Skin draws wear the
// instance's skin texture.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/platform/Tavik_GX_RecordedDraws.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "tools/lib/OneBoneSkin.h"

namespace {
namespace KX_Project_Hierarchy_System_test_scope {

using Draw = Tavik_GX_RecordedDraw;
using System = Tavik_Hierarchy_System;

constexpr uint32_t kHologramGuid = 4100;
constexpr uint32_t kSolidGuid = 4200;
constexpr int32_t kSkinTexture = 7;

class DrawHooks : public ::testing::Test {
protected:
    void SetUp() override {
        KX_Special_Skin_Renderer::Initialise();
        Tavik_GX_RecordedDraws::Enable(true);
        Tavik_GX_RecordedDraws::Clear();
        const Tavik_Hierarchy_Skin* const skin = tools::NewOneBoneSkin("hooked");
        ASSERT_NE(skin, nullptr);
        skinHash_ = skin->m_uNameHash;
        holder_ = std::make_unique<Tavik_Animation>(skinHash_);
        held_ = std::make_unique<Tavik_Animation>(skinHash_);
        held_->m_pxParent = holder_.get();
        KX_Special_Skin_Renderer::AddHolographicEntity(kHologramGuid);
    }
    void TearDown() override {
        held_.reset();
        holder_.reset();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_GX_RecordedDraws::Clear();
        Tavik_GX_RecordedDraws::Enable(false);
        KX_Special_Skin_Renderer::Initialise();
    }

    uint32_t skinHash_ = 0;
    std::unique_ptr<Tavik_Animation> holder_;
    std::unique_ptr<Tavik_Animation> held_;
};

TEST_F(DrawHooks, EachInstanceGetsExactlyTheDrawItsStateChooses) {
    struct Row {
        const char* name;
        bool skin;           // else a rigid hierarchy
        bool depthOnly;
        uint32_t rootGuid;   // the holder's entity; the held instance is drawn
        float alpha;         // the held instance's
        uint32_t flags;
        std::optional<Draw::Kind> expected;
        float expectedAlpha;
    };
    constexpr uint32_t kNoShadow = System::RENDERFLAG_NO_SHADOW;
    constexpr uint32_t kDestructible = System::RENDERFLAG_DESTRUCTIBLE;
    const Row rows[] = {
        {"depth-only pass, skin", true, true, kHologramGuid, 0.5f, kNoShadow, std::nullopt, 0.0f},
        {"depth-only pass, hierarchy", false, true, kSolidGuid, 1.0f, 0, std::nullopt, 0.0f},
        {"hologram by the parent's GUID, skin", true, false, kHologramGuid, 0.5f, kNoShadow, Draw::HOLOGRAM_SKIN, 0.8f},
        {"hologram by the parent's GUID, hierarchy", false, false, kHologramGuid, 1.0f, kDestructible,
         Draw::HOLOGRAM_HIERARCHY, 0.8f},
        {"alpha 0.5, skin", true, false, kSolidGuid, 0.5f, kNoShadow, Draw::SMOOTH_SKIN, 0.5f},
        {"alpha 0.5, hierarchy", false, false, kSolidGuid, 0.5f, 0, Draw::HIERARCHY, 0.5f},
        {"alpha 0.5 beats the destructible flag", false, false, kSolidGuid, 0.5f, kDestructible, Draw::HIERARCHY, 0.5f},
        {"opaque skin", true, false, kSolidGuid, 1.0f, kNoShadow, Draw::SMOOTH_SKIN, 1.0f},
        {"opaque hierarchy", false, false, kSolidGuid, 1.0f, 0, Draw::HIERARCHY, 1.0f},
        {"opaque destructible hierarchy (flag bit 0)", false, false, kSolidGuid, 1.0f, kDestructible, std::nullopt, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tavik_GX_RecordedDraws::Clear();
        KX_Special_Skin_Renderer::s_bRenderDepthOnly = row.depthOnly;
        holder_->m_uOwnerGUID = row.rootGuid;
        holder_->SetAlpha(0.8f, false);
        held_->m_uOwnerGUID = kHologramGuid + 1;  // the held instance's own entity is not what counts
        held_->SetAlpha(row.alpha, false);
        held_->SetSkinTexture(kSkinTexture);
        if (row.skin) {
            System::Project_RenderSkin(held_.get(), 0x1, row.flags, {}, 1.0f);
        } else {
            System::Project_RenderHierarchy(held_.get(), 0x1, row.flags, {}, 1.0f);
        }
        KX_Special_Skin_Renderer::s_bRenderDepthOnly = false;
        if (!row.expected) {
            EXPECT_EQ(Tavik_GX_RecordedDraws::GetCount(), 0u);
            continue;
        }
        ASSERT_EQ(Tavik_GX_RecordedDraws::GetCount(), 1u);
        const Draw& draw = Tavik_GX_RecordedDraws::Get(0);
        EXPECT_EQ(draw.m_eKind, *row.expected);
        EXPECT_EQ(draw.m_uSkinHash, skinHash_);
        EXPECT_EQ(draw.m_uCameraMask, 0x1u);
        EXPECT_FLOAT_EQ(draw.m_fAlpha, row.expectedAlpha);
        // Every skin draw wears the instance's texture; a rigid hierarchy takes no override.
        EXPECT_EQ(draw.m_iTextureOverride, row.skin ? kSkinTexture : -1);
    }
}

}  // namespace KX_Project_Hierarchy_System_test_scope
}  // namespace
