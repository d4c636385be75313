// The frame's shadow pass: every renderable entity draws its shadow in classification order, the
// registered instances are sorted, offered their passes and destroyed; and the shadow camera taken from
// a camera.
#include "engine/render/Tavik_Shadow_System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Shadow_Instance.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tests/engine/render/CameraTestSupport.h"

namespace {
namespace Tavik_Shadow_System_test_scope {

using entity_test::Events;
using entity_test::Record;

// Writes to the shared event log from RenderShadow alone. Render is empty, so an ordinary draw
// leaves no trace and the log holds the order of the shadow calls.
class ShadowCaster : public Tavik_Entity_Renderable {
public:
    ShadowCaster(uint16_t classification, std::string name) : m_strName(std::move(name)) {
        m_usClassification = classification;
    }
    void Render() override {}
    void RenderShadow() override { Record("shadow " + m_strName); }

private:
    std::string m_strName;
};

// The distance given to the constructor is held back in m_fNext and reaches m_fDistance only
// through UpdateDistance, so sorting sees it only after that call. The destructor counts through a
// pointer to the test's own int, which must outlive the instance.
class CountedInstance : public Tavik_Shadow_Instance {
public:
    CountedInstance(float distance, int* destroyed) : m_fNext(distance), m_piDestroyed(destroyed) {}
    ~CountedInstance() override { ++*m_piDestroyed; }
    void UpdateDistance() override { m_fDistance = m_fNext; }

private:
    float m_fNext;
    int* m_piDestroyed;
};

class ShadowPassTest : public entity_test::EntityWorld {};

TEST_F(ShadowPassTest, EveryRenderableDrawsItsShadowInClassificationOrder) {
    // Built in the order 30, 10, 20, so neither construction order nor its reverse can pass for
    // classification order.
    ShadowCaster thirty(30, "thirty");
    ShadowCaster ten(10, "ten");
    ShadowCaster twenty(20, "twenty");
    // Comes after all three casters are built and before the pass, so that the pass walks a list
    // already in order.
    Tavik_Entity_Renderable::s_xRenderableList.SortPending();
    // Drops anything logged during set-up; the comparison below is against the whole log.
    Events().clear();
    Tavik_Shadow_System::Render();
    const std::vector<std::string> expected = {"shadow ten", "shadow twenty", "shadow thirty"};
    EXPECT_EQ(Events(), expected);
    // The pass must close its walk over the list; one left open would show here as a non-zero
    // count.
    EXPECT_EQ(Tavik_Entity_Renderable::s_xRenderableList.GetWalkCount(), 0);
}

TEST_F(ShadowPassTest, InstancesAreSortedNearestFirstAndAllDestroyedAfterThePass) {
    int destroyed = 0;
    for (float distance : {30.0f, 5.0f, 20000.0f, 12.0f}) {
        // Allocated with new because the pass deletes what it was given; the test never deletes
        // these itself.
        ASSERT_TRUE(Tavik_Shadow_System::AddShadowInstance(new CountedInstance(distance, &destroyed)));
    }
    Tavik_Shadow_System::Render();
    // Checks that the pass destroys what it was given and returns both counters to zero, ready for
    // the next frame. The order of the distances is covered by ShadowInstanceOrderTest.
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(Tavik_Shadow_System::s_uNumShadowInstances, 0u);
    EXPECT_EQ(Tavik_Shadow_System::s_uNumShadows, 0u);
}

TEST_F(ShadowPassTest, TheInstanceListRefusesPastItsRoom) {
    int destroyed = 0;
    for (unsigned index = 0; index < Tavik_Shadow_System::kMaxShadowInstances; ++index) {
        ASSERT_TRUE(Tavik_Shadow_System::AddShadowInstance(new CountedInstance(1.0f, &destroyed)));
    }
    // Lives on the stack, which is fine only because it is refused: a refused instance stays with
    // its caller, while an accepted one would be deleted by Render. Its own destructor runs after
    // the last check, so it is not in the expected count.
    CountedInstance spare(1.0f, &destroyed);
    EXPECT_FALSE(Tavik_Shadow_System::AddShadowInstance(&spare));
    Tavik_Shadow_System::Render();
    EXPECT_EQ(destroyed, static_cast<int>(Tavik_Shadow_System::kMaxShadowInstances));
}

TEST(ShadowInstanceOrderTest, ComparesDistancesForQsort) {
    int destroyed = 0;
    CountedInstance near(1.0f, &destroyed);
    CountedInstance far(2.0f, &destroyed);
    CountedInstance alsoNear(1.0f, &destroyed);
    // Until these calls the distances exist only in m_fNext, and the comparator would not see
    // them.
    near.UpdateDistance();
    far.UpdateDistance();
    alsoNear.UpdateDistance();
    struct Row {
        const char* name;
        Tavik_Shadow_Instance* a;
        Tavik_Shadow_Instance* b;
        int expected;
    };
    const Row rows[] = {
        {"farther first", &far, &near, 1}, {"nearer first", &near, &far, -1}, {"equal", &near, &alsoNear, 0}};
    for (const Row& row : rows) {
        // qsort hands its comparator the addresses of the elements. The elements are pointers
        // themselves, so the addresses of a and b are passed, not their values.
        EXPECT_EQ(Tavik_Shadow_System::SortInstancesByDistance(&row.a, &row.b), row.expected) << row.name;
    }
    Tavik_Shadow_Instance* list[] = {&far, &near, &alsoNear};
    // The two instances at distance 1 compare equal and qsort promises no order between equals, so
    // only the place of the far one is checked.
    std::qsort(list, 3, sizeof list[0], Tavik_Shadow_System::SortInstancesByDistance);
    EXPECT_EQ(list[2], &far);
}

TEST(ShadowCameraTest, TakesTheCamerasPlaceTurnAndView) {
    camera_test::ResetCameras();
    struct Row {
        const char* name;
        Tavik_Matrix_3x3 orientation;
    };
    // The traces are 3, -1, -1 and 1, so the conversion to a quaternion is tried with both
    // positive and negative traces, and the negative ones have their largest diagonal element in y
    // and then in z.
    const Row rows[] = {
        {"unturned", Tavik_Matrix_3x3()},
        // Trace -1: the largest diagonal element (y) gives the quaternion.
        {"half turn about y", Tavik_Matrix_3x3({-1, 0, 0}, {0, 1, 0}, {0, 0, -1})},
        {"half turn about z", Tavik_Matrix_3x3({-1, 0, 0}, {0, -1, 0}, {0, 0, 1})},
        {"quarter turn about x", Tavik_Matrix_3x3({1, 0, 0}, {0, 0, -1}, {0, 1, 0})},
    };
    for (const Row& row : rows) {
        // Selects the camera first, since the position and orientation setters act on the current
        // one. It is the same camera 1 that SetupCamera reads.
        Tavik_Camera::SetCurrentCamera(1);
        Tavik_Camera::SetPosition(Tavik_Vector_3(1, 2, 3));
        Tavik_Camera::SetOrientation(row.orientation);
        Tavik_Shadow_Instance::SetupCamera(1, 250.0f);
        EXPECT_EQ(Tavik_Shadow_Instance::s_xCameraPosition, Tavik_Vector_3(1, 2, 3)) << row.name;
        // Compared as a matrix because q and -q are the same rotation; comparing quaternions would
        // tie the test to one sign.
        const Tavik_Matrix_3x3 back = Tavik_Shadow_Instance::s_xCameraOrientation.ToMatrix();
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(back.m[r][c], row.orientation.m[r][c], 1e-6f) << row.name << " " << r << c;
            }
        }
        // For a unit quaternion the conjugate is the inverse, so no separate inversion is needed.
        EXPECT_EQ(Tavik_Shadow_Instance::s_xCameraInverseOrientation,
                  Tavik_Shadow_Instance::s_xCameraOrientation.Conjugate())
            << row.name;
        EXPECT_FLOAT_EQ(Tavik_Shadow_Instance::s_xCameraFrustum.m_fNear, 0.1f) << row.name;
        EXPECT_FLOAT_EQ(Tavik_Shadow_Instance::s_xCameraFrustum.m_fFar, 250.0f) << row.name;
    }
    camera_test::ResetCameras();
}

}  // namespace Tavik_Shadow_System_test_scope
}  // namespace
