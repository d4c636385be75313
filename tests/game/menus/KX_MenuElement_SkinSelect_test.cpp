// The character preview over real skins: the chosen character's skin, the helmet that only character 1
// wears (added and removed exactly once, the unlinked helmet freed once), a drawing that leaves the
// current camera as it found it, and the part of the screen the model is drawn into, inside the frame the
// lobby draws round it in 4:3 and 16:9.
#include "game/menus/KX_MenuElement_SkinSelect.h"

#include <gtest/gtest.h>

#include "console/graphics_recorder.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/render/Tavik_Camera.h"
#include "game/core/KX_GameRules.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/core/KX_NameIDs.h"
#include "tests/engine/animation/AnimationTestCharacter.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_MenuElement_SkinSelect_test_scope {

class SkinSelectTest : public AnimationCharacterTest {
protected:
    void SetUp() override {
        AnimationCharacterTest::SetUp();
        // Character 1's skin and the helmet are keyed by fixed ids, not their names' hashes: they are
        // written under names with those hashes.
        const std::string zoru = tools::NameForHash(KX_NameID::kGIZoru, "gi_", "");
        const std::string helmet = tools::NameForHash(KX_NameID::kZoru, "helmet_", "");
        tools::ChunkWriter chunks;
        for (const std::string& name : {std::string("tolvo_skirmer"), zoru, helmet}) {
            tools::SkinRecord skin = character_.skin;
            skin.name = name;
            tools::SkeletalChunkWriter::Skin(chunks, skin);
        }
        tools::SkeletalChunkWriter::MarkerPoints(chunks, zoru, {{.position = {0.0f, 0.2f, 0.0f}, .bone = 2, .name = helmet}});
        tools::ClipRecord idle = character_.walk;
        idle.name = "TolvoIdle";
        tools::SkeletalChunkWriter::Anim(chunks, idle);
        idle.name = "standard_rest_anim";
        tools::SkeletalChunkWriter::Anim(chunks, idle);
        ASSERT_TRUE(Load(chunks, "fechars.tvkBE"));
        m_pxElement = new KX_MenuElement_SkinSelect(&m_xLayer);
    }
    void TearDown() override {
        delete m_pxElement;
        AnimationCharacterTest::TearDown();
    }
    int Helmets() const {
        int count = 0;
        const int id = static_cast<int>(KX_NameID::kZoru);
        for (Tavik_AnimationAttachment* a = m_pxElement->GetModel()->GetAttachments(); a != nullptr; a = a->m_pxNext) {
            count += a->GetID() == id ? 1 : 0;
        }
        return count;
    }

    Tavik_MenuLayer m_xLayer;
    KX_MenuElement_SkinSelect* m_pxElement = nullptr;
};

TEST_F(SkinSelectTest, OnlyCharacter1WearsTheHelmetAddedAndRemovedOnce) {
    const int expected[] = {1, 0, 1, 0};
    const int32_t characters[] = {1, 0, 1, 2};
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        m_pxElement->SetCharacterType(characters[step], false);
        ASSERT_NE(m_pxElement->GetModel(), nullptr);
        EXPECT_EQ(m_pxElement->GetModel()->GetSkin(),
                  Tavik_Animation_System::s_xHandler.GetSkinByHash(KX_GameRules::GetCharacterSkin(characters[step])));
        EXPECT_EQ(Helmets(), expected[step]);
    }
    // Deactivating frees the model with whatever it carries; activating builds it again.
    m_pxElement->SetCharacterType(1, false);
    m_pxElement->OnDeactivate();
    EXPECT_EQ(m_pxElement->GetModel(), nullptr);
    m_pxElement->OnActivate();
    ASSERT_NE(m_pxElement->GetModel(), nullptr);
    EXPECT_EQ(Helmets(), 1);
}

TEST_F(SkinSelectTest, TheSameCharacterUnforcedChangesNothing) {
    m_pxElement->SetCharacterType(1, false);
    Tavik_Animation* model = m_pxElement->GetModel();
    Tavik_AnimationAttachment* helmet = model->GetAttachments();
    m_pxElement->SetCharacterType(1, false);
    EXPECT_EQ(m_pxElement->GetModel(), model);
    EXPECT_EQ(model->GetAttachments(), helmet);
    // Forced, the idle is asked for again, and the helmet still comes only once.
    m_pxElement->SetCharacterType(1, true);
    EXPECT_EQ(m_pxElement->GetModel(), model);
    EXPECT_EQ(Helmets(), 1);
    EXPECT_NE(model->GetPrimaryStatus(), nullptr);
}

TEST_F(SkinSelectTest, DrawingLeavesTheCurrentCameraAsItWas) {
    m_pxElement->SetPositionAndExtent({0.14f, 0.41f}, {0.28f, 0.35f});
    m_pxElement->SetCharacterType(0, false);
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_ViewingArea area;
    area.m_fX = 0.5f;
    area.m_fY = 0.0f;
    area.m_fWidth = 0.5f;
    area.m_fHeight = 0.5f;
    Tavik_Camera::SetViewingArea(area);
    Tavik_Camera::SetPosition({3.0f, -2.0f, 7.0f});
    Tavik_Matrix_3x3 turned(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    Tavik_Camera::SetOrientation(turned);
    Tavik_Camera::SetHorizontalFieldOfView(1.2f, 1.0f);
    const Tavik_CameraData before = *Tavik_Camera::s_pxCurrentCamera;

    EXPECT_TRUE(m_pxElement->Render());
    const Tavik_CameraData& after = *Tavik_Camera::s_pxCurrentCamera;
    EXPECT_EQ(after.m_xViewingArea.m_fX, before.m_xViewingArea.m_fX);
    EXPECT_EQ(after.m_xViewingArea.m_fY, before.m_xViewingArea.m_fY);
    EXPECT_EQ(after.m_xViewingArea.m_fWidth, before.m_xViewingArea.m_fWidth);
    EXPECT_EQ(after.m_xViewingArea.m_fHeight, before.m_xViewingArea.m_fHeight);
    EXPECT_EQ(after.m_xPosition.x, before.m_xPosition.x);
    EXPECT_EQ(after.m_xPosition.z, before.m_xPosition.z);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(after.m_xOrientation.m[row][column], before.m_xOrientation.m[row][column]);
        }
    }
    EXPECT_FLOAT_EQ(after.m_fHalfHorizontalFOV, before.m_fHalfHorizontalFOV);
}

// The lobby's character tab places the preview in an inner frame; the page's drawing squeezes both about
// the screen's middle in 16:9. The viewport and scissor the model is drawn through (the GPU draws nothing of
// it outside the scissor) lie inside that frame as the screen shows it, in either aspect.
TEST_F(SkinSelectTest, TheModelIsDrawnInsideTheFrameRoundItInEitherAspect) {
    ASSERT_TRUE(StartBackEndForTests());
    console::gfx::KeepLogAcrossFrames(true);
    const Tavik_Vector_2 framePosition{0.13f, 0.4f};
    const Tavik_Vector_2 frameExtent{0.3f, 0.37f};
    m_pxElement->SetPositionAndExtent({0.14f, 0.41f}, {0.28f, 0.35f});
    m_pxElement->SetCharacterType(0, false);
    Tavik_Camera::SetCurrentCamera(0);
    const bool savedWidescreen = Tavik_Camera::s_bIsWidescreen;
    for (const bool widescreen : {false, true}) {
        SCOPED_TRACE(widescreen ? "16:9" : "4:3");
        // The console set to 16:9, and the menu system drawing the pages.
        Tavik_Camera::s_bIsWidescreen = widescreen;
        Tavik_Render::s_bRenderForWidescreen = widescreen;
        const auto onScreen = [widescreen](float x) {
            return 640.0f * (widescreen ? Tavik_Render::SqueezedScreenFraction(x) : x);
        };
        const float frameLeft = onScreen(framePosition.x);
        const float frameRight = onScreen(framePosition.x + frameExtent.x);
        const float frameTop = 480.0f * framePosition.y;
        const float frameBottom = 480.0f * (framePosition.y + frameExtent.y);
        console::gfx::ClearLog();
        EXPECT_TRUE(m_pxElement->Render());
        // The first viewing area set is the model's; the camera's own comes back after it.
        const std::vector<console::gfx::Command> viewports = console::gfx::GetLogged(console::gfx::Op::SetViewport);
        const std::vector<console::gfx::Command> scissors = console::gfx::GetLogged(console::gfx::Op::SetScissor);
        ASSERT_GE(viewports.size(), 2u);
        ASSERT_GE(scissors.size(), 2u);
        const console::gfx::Command& viewport = viewports[0];
        EXPECT_GE(viewport.f[0], frameLeft);
        EXPECT_LE(viewport.f[0] + viewport.f[2], frameRight);
        EXPECT_GE(viewport.f[1], frameTop);
        EXPECT_LE(viewport.f[1] + viewport.f[3], frameBottom);
        // The scissor is the viewport's.
        const console::gfx::Command& scissor = scissors[1];
        EXPECT_EQ(static_cast<float>(scissor.i[0]), viewport.f[0]);
        EXPECT_EQ(static_cast<float>(scissor.i[2]), viewport.f[2]);
        // The model keeps the preview's shape as the page keeps its frame's: squeezed in 16:9 by as much.
        EXPECT_NEAR(viewport.f[2] / (frameRight - frameLeft), 0.28f / 0.3f, 0.01f);
    }
    Tavik_Render::s_bRenderForWidescreen = false;
    Tavik_Camera::s_bIsWidescreen = savedWidescreen;
    console::gfx::KeepLogAcrossFrames(false);
    Tavik_GX::Shutdown();
    Tavik_Texture_Management::Shutdown();
}

}  // namespace KX_MenuElement_SkinSelect_test_scope
}  // namespace
