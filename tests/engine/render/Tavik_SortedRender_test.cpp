// The sorted list of the entity pass: what it records, the order it draws in (opaque by kind and texture,
// translucent far to near per camera, equal keys spread by the recording index), the full store drawing
// early, and the distance cap. Draws are watched through the shape and skin draw replacements.
#include "engine/render/Tavik_SortedRender.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "tests/engine/render/ShapeTestSupport.h"

namespace {
namespace Tavik_SortedRender_test_scope {

struct Draw {
    const void* object;
    uint32_t cameraMask;
};
std::vector<Draw> g_draws;

void RecordShape(const Tavik_Shape_Instance* instance, uint32_t /*packedColour*/, uint32_t cameraMask) {
    g_draws.push_back({instance, cameraMask});
}
void RecordAnimation(const Tavik_Animation* instance, uint32_t cameraMask, uint32_t /*flags*/,
                     const Tavik_Vector_3& /*centre*/, float /*radius*/) {
    g_draws.push_back({instance, cameraMask});
}

const uint32_t kPlain = Tavik_GetHashID("plain_crate");
const uint32_t kRed = Tavik_GetHashID("red_crate");
const uint32_t kBlue = Tavik_GetHashID("blue_crate");

class SortedRenderTest : public testing::Test {
protected:
    void SetUp() override {
        Tavik_Material_System::Initialise();
        Tavik_Animation_System::Initialise();
        shape_test::ResetCameras();
        g_draws.clear();
        Tavik_Shape::s_pfnRenderFunction = &RecordShape;
        Tavik_Hierarchy_System::s_pfnSkinRenderFunction = &RecordAnimation;
        Tavik_Hierarchy_System::s_pfnHierarchyRenderFunction = &RecordAnimation;
        // File materials 0 and 1 show textures 7 and 3.
        Tavik_Material_System::NewConversionList(2);
        Tavik_Material_System::GetMaterial(Tavik_Material_System::CreateMaterial(0))->m_aiTextureIDs[0] = 7;
        Tavik_Material_System::GetMaterial(Tavik_Material_System::CreateMaterial(1))->m_aiTextureIDs[0] = 3;
        for (uint32_t hash : {kPlain, kRed, kBlue}) {
            ASSERT_NE(shape_test::RegisterBoxShape(hash, {-1, -1, -1}, {1, 1, 1}), nullptr);
        }
        ASSERT_TRUE(shape_test::LoadMesh(tools::ShapeMeshWriter::Box(kRed, {-1, -1, -1}, {1, 1, 1}, 0)));
        ASSERT_TRUE(shape_test::LoadMesh(tools::ShapeMeshWriter::Box(kBlue, {-1, -1, -1}, {1, 1, 1}, 1)));
        smoothSkin_ = shape_test::MakeSkin("sorted_smooth", true);
        rigidSkin_ = shape_test::MakeSkin("sorted_rigid", false);
    }
    void TearDown() override {
        Tavik_SortedRender::End();
        Tavik_Shape::s_pfnRenderFunction = nullptr;
        Tavik_Hierarchy_System::s_pfnSkinRenderFunction = nullptr;
        Tavik_Hierarchy_System::s_pfnHierarchyRenderFunction = nullptr;
        Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;
        Tavik_Hierarchy_System::s_pxSkin = nullptr;
        Tavik_Hierarchy_System::s_pxTweenStorage = nullptr;
        Tavik_Hierarchy_System::s_pxPos = nullptr;
        Tavik_Hierarchy_System::s_pxOri = nullptr;
        shapes_.clear();
        animations_.clear();
        Tavik_GX_ShapeRenderer::Reset();
        Tavik_Shape_System::Reset();
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_Material_System::Shutdown();
        shape_test::ResetCameras();
    }

    Tavik_Shape_Instance& Shape(const std::string& name, uint32_t hash, const Tavik_Vector_3& position,
                                float alpha = 1.0f) {
        shapes_.push_back(std::make_unique<Tavik_Shape_Instance>(hash));
        Tavik_Shape_Instance& instance = *shapes_.back();
        instance.SetNewPosAndOri(position, Tavik_Matrix_3x3());
        instance.SetAlpha(alpha);
        names_[&instance] = name;
        return instance;
    }
    Tavik_Animation& Animation(const std::string& name, const Tavik_Hierarchy_Skin* skin, float alpha = 1.0f) {
        animations_.push_back(std::make_unique<Tavik_Animation>(skin->m_uNameHash));
        Tavik_Animation& animation = *animations_.back();
        animation.SetAlpha(alpha, false);
        names_[&animation] = name;
        return animation;
    }
    static void AddAnimation(Tavik_Animation& animation, const Tavik_Vector_3& position, uint32_t cameraMask) {
        Tavik_SortedRender::AddAnimation(&animation, position, Tavik_Matrix_3x3(), cameraMask, 0, position, 1.0f);
    }
    // The draws so far as "name/mask".
    std::vector<std::string> Drawn() const {
        std::vector<std::string> drawn;
        for (const Draw& draw : g_draws) {
            const auto found = names_.find(draw.object);
            drawn.push_back((found != names_.end() ? found->second : "?") + "/" + std::to_string(draw.cameraMask));
        }
        return drawn;
    }

    Tavik_Hierarchy_Skin* smoothSkin_ = nullptr;
    Tavik_Hierarchy_Skin* rigidSkin_ = nullptr;
    std::vector<std::unique_ptr<Tavik_Shape_Instance>> shapes_;
    std::vector<std::unique_ptr<Tavik_Animation>> animations_;
    std::map<const void*, std::string> names_;
};

TEST_F(SortedRenderTest, OpaqueShapesComeFirstByTextureThenTranslucentItemsFarToNear) {
    Tavik_SortedRender::Start();
    // Camera 0 at the origin: distances are the positions' z.
    AddAnimation(Animation("near skin", smoothSkin_, 0.5f), {0, 0, 5}, 1);
    Tavik_SortedRender::AddShape(&Shape("red", kRed, {0, 0, 80}), 1);
    Tavik_SortedRender::AddShape(&Shape("faded blue", kBlue, {0, 0, 20}, 0.5f), 1);
    Tavik_SortedRender::AddShape(&Shape("blue", kBlue, {0, 0, 1}), 1);
    AddAnimation(Animation("far hierarchy", rigidSkin_, 0.25f), {0, 0, 50}, 1);
    Tavik_SortedRender::AddShape(&Shape("plain", kPlain, {0, 0, 2}), 1);
    EXPECT_TRUE(g_draws.empty()) << "nothing draws while recording";
    EXPECT_EQ(Tavik_SortedRender::s_iQueueSize, 6);
    EXPECT_EQ(Tavik_SortedRender::s_uStorageUsed, 4 * 24u + 2 * 92u);

    Tavik_SortedRender::End();
    // Untextured (key 0), texture 3 (key 4), texture 7 (key 8); then 50, 20, 5 units away.
    const std::vector<std::string> expected = {"plain/1",         "blue/1",         "red/1",
                                               "far hierarchy/1", "faded blue/1", "near skin/1"};
    EXPECT_EQ(Drawn(), expected);
    EXPECT_FALSE(Tavik_SortedRender::m_bActive);
    EXPECT_EQ(Tavik_SortedRender::s_iQueueSize, 0);
}

TEST_F(SortedRenderTest, EqualKeysAreSpreadByTheBitsOfTheRecordingIndex) {
    // Eight items with one key: item i turns right at its j-th tie when bit j of i is set. The tree
    // (A; B right of A, C left; D right of B; E left of C; F left of B; G right of C; H right of D)
    // reads E C G A F B D H in order.
    Tavik_SortedRender::Start();
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
        Tavik_SortedRender::AddShape(&Shape(name, kRed, {0, 0, 10}), 1);
    }
    Tavik_SortedRender::End();
    const std::vector<std::string> expected = {"E/1", "C/1", "G/1", "A/1", "F/1", "B/1", "D/1", "H/1"};
    EXPECT_EQ(Drawn(), expected);
}

TEST_F(SortedRenderTest, ATranslucentItemSeenByTwoCamerasIsRecordedOncePerCamera) {
    Tavik_Camera::SetNumberOfCameras(2);
    shape_test::PlaceCamera(0, {0, 0, 0});
    shape_test::PlaceCamera(1, {0, 0, -40});
    Tavik_SortedRender::Start();
    Tavik_SortedRender::AddShape(&Shape("glass", kRed, {0, 0, 10}, 0.5f), 3);
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 0u) << "the lowest camera that got an item is current";
    Tavik_SortedRender::AddShape(&Shape("crate", kRed, {0, 0, 30}), 3);
    // A mask bit beyond the cameras in use records nothing.
    Tavik_SortedRender::AddShape(&Shape("unseen glass", kRed, {0, 0, 10}, 0.5f), 4);
    ASSERT_EQ(Tavik_SortedRender::s_iQueueSize, 3);
    Tavik_SortedRender::End();
    // The opaque crate once with both bits; the glass 50 from camera 1, then 10 from camera 0.
    const std::vector<std::string> expected = {"crate/3", "glass/2", "glass/1"};
    EXPECT_EQ(Drawn(), expected);
}

TEST_F(SortedRenderTest, AnAnimationForTheCurrentCameraOnlyGetsThatCamerasItem) {
    Tavik_Camera::SetNumberOfCameras(2);
    shape_test::PlaceCamera(0, {0, 0, 0});
    shape_test::PlaceCamera(1, {0, 0, -40});
    Tavik_Hierarchy_System::s_bJustRenderForCurCam = true;
    Tavik_SortedRender::Start();
    AddAnimation(Animation("ghost", smoothSkin_, 0.5f), {0, 0, 10}, 3);
    Tavik_SortedRender::End();
    const std::vector<std::string> expected = {"ghost/2"};
    EXPECT_EQ(Drawn(), expected);
}

TEST_F(SortedRenderTest, AFullStoreDrawsWhatItHoldsBeforeRecordingMore) {
    // Shape items count 24 bytes and animation items 92 of the 30,000: the queue's 350 entries run out
    // first for shapes, the bytes after 326 animations.
    struct Case {
        const char* name;
        int animations;  // recorded first
        int shapes;
        int drawnEarlyAfter;  // the item whose recording drew the ones before it
    };
    const Case cases[] = {
        {"351 shapes", 0, 351, 351},
        {"327 animations", 327, 0, 327},
        {"320 animations leave room for 23 shapes", 320, 24, 344},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_draws.clear();
        Tavik_Animation& ghost = Animation("ghost", rigidSkin_, 0.5f);
        Tavik_Shape_Instance& crate = Shape("crate", kRed, {0, 0, 10});
        Tavik_SortedRender::Start();
        int recorded = 0;
        int flushedAt = 0;
        size_t drawnEarly = 0;
        const auto Recorded = [&] {
            ++recorded;
            if (flushedAt == 0 && !g_draws.empty()) {
                flushedAt = recorded;
                drawnEarly = g_draws.size();
            }
        };
        for (int item = 0; item < c.animations; ++item) {
            AddAnimation(ghost, {0, 0, 10}, 1);
            Recorded();
        }
        for (int item = 0; item < c.shapes; ++item) {
            Tavik_SortedRender::AddShape(&crate, 1);
            Recorded();
        }
        EXPECT_EQ(flushedAt, c.drawnEarlyAfter);
        EXPECT_EQ(drawnEarly, static_cast<size_t>(c.drawnEarlyAfter - 1));
        EXPECT_TRUE(Tavik_SortedRender::m_bActive) << "recording goes on after the early draw";
        EXPECT_EQ(Tavik_SortedRender::s_iQueueSize, 1);
        Tavik_SortedRender::End();
        EXPECT_EQ(g_draws.size(), static_cast<size_t>(c.animations + c.shapes));
    }
}

TEST_F(SortedRenderTest, DistancesBeyondTheCapSortAsTheCap) {
    Tavik_SortedRender::Start();
    Tavik_SortedRender::AddShape(&Shape("far", kRed, {0, 0, 3.0e6f}, 0.5f), 1);
    Tavik_SortedRender::AddShape(&Shape("farther", kRed, {0, 0, 2.5e7f}, 0.5f), 1);
    Tavik_SortedRender::AddShape(&Shape("near", kRed, {0, 0, 0.25f}, 0.5f), 1);
    ASSERT_EQ(Tavik_SortedRender::s_iQueueSize, 3);
    EXPECT_EQ(Tavik_SortedRender::s_apxRenderQueue[0]->m_uKey, 0xFFFFFFFFu - 2000000000u);
    EXPECT_EQ(Tavik_SortedRender::s_apxRenderQueue[1]->m_uKey, 0xFFFFFFFFu - 2000000000u);
    EXPECT_EQ(Tavik_SortedRender::s_apxRenderQueue[2]->m_uKey, 0xFFFFFFFFu - 250u);
    Tavik_SortedRender::End();
    // The two capped ones tie: the second (index 1) goes right of the first.
    const std::vector<std::string> expected = {"far/1", "farther/1", "near/1"};
    EXPECT_EQ(Drawn(), expected);
}

TEST_F(SortedRenderTest, NothingIsRecordedOrDrawnOutsideStartAndEnd) {
    Tavik_Shape_Instance& crate = Shape("crate", kRed, {0, 0, 10});
    Tavik_SortedRender::AddShape(&crate, 1);
    AddAnimation(Animation("ghost", smoothSkin_), {0, 0, 10}, 1);
    EXPECT_EQ(Tavik_SortedRender::s_iQueueSize, 0);
    Tavik_SortedRender::End();
    EXPECT_TRUE(g_draws.empty());

    // An empty batch draws nothing, and a second End does not draw the batch again.
    Tavik_SortedRender::Start();
    Tavik_SortedRender::End();
    Tavik_SortedRender::Start();
    Tavik_SortedRender::AddShape(&crate, 1);
    Tavik_SortedRender::End();
    Tavik_SortedRender::End();
    EXPECT_EQ(g_draws.size(), 1u);
}

TEST_F(SortedRenderTest, AShapeInstanceDrawnWhileRecordingIsQueuedAndDrawnAtTheEnd) {
    Tavik_Shape_Instance& crate = Shape("crate", kRed, {0, 0, 10});
    Tavik_SortedRender::Start();
    crate.Render(1);
    EXPECT_TRUE(g_draws.empty());
    EXPECT_EQ(Tavik_SortedRender::s_iQueueSize, 1);
    Tavik_SortedRender::End();
    const std::vector<std::string> expected = {"crate/1"};
    EXPECT_EQ(Drawn(), expected);
}

}  // namespace Tavik_SortedRender_test_scope
}  // namespace
