// Depth-of-field focus: the near and far depths around the followed entity, the camera when it cannot
// be found, and the depths set directly when nothing is followed.
#include "engine/render/Tavik_DepthOfField_System.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/render/Tavik_Camera.h"
#include "tests/engine/render/CameraTestSupport.h"

namespace {
namespace Tavik_DepthOfField_System_test_scope {

// The simplest renderable that can exist: an empty Render leaves its GUID, position and destroyed
// flag as what the focus code has to work on.
class Marker : public Tavik_Entity_Renderable {
public:
    void Render() override {}
};

// Focus state, cameras and the next GUID are globals, so the fixture resets them before and after
// each test. Tests follow a marker by its GUID or set the depths, call Update and read the static
// results.
class DepthOfField : public testing::Test {
protected:
    void SetUp() override {
        // The renderable registry takes its nodes from the classified lists' pools.
        startedLists_ = Tavik_ClassifiedList_System::s_pxClassifiedNodePool == nullptr;
        // The flag above has to be taken before this call, as the pool exists afterwards whoever
        // created it.
        Tavik_ClassifiedList_System::Initialise();
        camera_test::ResetCameras();
        Tavik_DepthOfField_System::Reset();
    }
    void TearDown() override {
        Tavik_DepthOfField_System::Reset();
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        camera_test::ResetCameras();
        // Lists that were already running belong to someone else and stay up.
        if (startedLists_) {
            Tavik_ClassifiedList_System::Shutdown();
        }
    }
    // A new entity takes its GUID from NextClientGuid, so that is set before construction. The
    // caller owns the marker, which must outlive the updates that look it up.
    static std::unique_ptr<Marker> MakeMarker(uint32_t guid, const Tavik_Vector_3& position) {
        Tavik_Entity_System::NextClientGuid = guid;
        auto marker = std::make_unique<Marker>();
        marker->TeleportTo(position, Tavik_Matrix_3x3());
        return marker;
    }

    bool startedLists_ = false;
};

TEST_F(DepthOfField, ResetForgetsTheFocus) {
    // These values and the depths below differ from the defaults, so a Reset that skipped one of
    // them would be noticed.
    Tavik_DepthOfField_System::SetFollowEntity(4242, 2.0f, 3.0f);
    Tavik_DepthOfField_System::SetNearAndFarZ(5.0f, 9.0f);
    Tavik_DepthOfField_System::Reset();
    EXPECT_EQ(Tavik_DepthOfField_System::s_uFollowEntity, 999u);
    EXPECT_EQ(Tavik_DepthOfField_System::s_fFollowEntityDistInFront, 1.0f);
    EXPECT_EQ(Tavik_DepthOfField_System::s_fFollowEntityDistBehind, 1.0f);
    EXPECT_EQ(Tavik_DepthOfField_System::s_fCurrentNearZ, 0.0f);
    EXPECT_EQ(Tavik_DepthOfField_System::s_fCurrentFarZ, 0.0f);
    EXPECT_EQ(Tavik_DepthOfField_System::s_fCurrentSize, 4.0f);
    EXPECT_EQ(Tavik_DepthOfField_System::s_fCurrentStrength, 0.5f);
}

// Near is the depth minus 2 and far the depth plus 3, each held at 0 or above. Depth 10 gives 8
// and 13; depth 1 gives -1, held at 0, and 4; depth -5 gives -7 and -2, both held at 0. The first
// row stands one unit to the side, where the straight-line distance would be about 10.05, so it
// also shows that depth is measured along the view.
TEST_F(DepthOfField, FocusDepthsFollowTheEntityOrTheCamera) {
    auto marker = MakeMarker(4242, Tavik_Vector_3(1.0f, 0.0f, 10.0f));
    ASSERT_EQ(marker->GetGuid(), 4242u);
    struct Case {
        const char* name;
        Tavik_Vector_3 position;
        bool destroyed;
        float nearZ;
        float farZ;
    };
    const Case cases[] = {
        {"AheadOfTheCamera", {1.0f, 0.0f, 10.0f}, false, 8.0f, 13.0f},
        {"NearerThanTheDistanceInFront", {0.0f, 0.0f, 1.0f}, false, 0.0f, 4.0f},
        {"BehindTheCamera", {0.0f, 0.0f, -5.0f}, false, 0.0f, 0.0f},
        // A destroyed entity is not followed: the camera's own depth, 0, is the focus.
        {"DestroyedFallsBackToTheCamera", {0.0f, 0.0f, 10.0f}, true, 0.0f, 3.0f},
    };
    Tavik_DepthOfField_System::SetFollowEntity(4242, 2.0f, 3.0f);
    for (const Case& row : cases) {
        marker->TeleportTo(row.position, Tavik_Matrix_3x3());
        if (row.destroyed) {
            // Nothing revives the marker, so the destroyed row has to stay last in the table.
            marker->SetAsDestroyed();
        }
        Tavik_DepthOfField_System::Update();
        EXPECT_NEAR(Tavik_DepthOfField_System::s_fCurrentNearZ, row.nearZ, 1e-4f) << row.name;
        EXPECT_NEAR(Tavik_DepthOfField_System::s_fCurrentFarZ, row.farZ, 1e-4f) << row.name;
    }
}

TEST_F(DepthOfField, WithoutAFollowedEntityTheDepthsSetStay) {
    // The marker exists but SetFollowEntity is not called after the fixture's Reset, so Update
    // must leave the depths alone and not pick up an entity by itself.
    auto marker = MakeMarker(4242, Tavik_Vector_3(0.0f, 0.0f, 10.0f));
    Tavik_DepthOfField_System::SetNearAndFarZ(5.0f, 9.0f);
    Tavik_DepthOfField_System::Update();
    EXPECT_EQ(Tavik_DepthOfField_System::s_fCurrentNearZ, 5.0f);
    EXPECT_EQ(Tavik_DepthOfField_System::s_fCurrentFarZ, 9.0f);
}

}  // namespace Tavik_DepthOfField_System_test_scope
}  // namespace
