#include "engine/physics/Tavik_Physics_System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/physics/Tavik_Physics_Contact.h"
#include "engine/physics/Tavik_Physics_Environment.h"
#include "engine/physics/Tavik_Physics_EnvironmentCache.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "engine/physics/Tavik_Physics_Ragdoll_System.h"
#include "tests/engine/physics/PhysicsLevelTestSupport.h"
#include "tests/engine/physics/RagdollTestSupport.h"

namespace {
namespace Tavik_Physics_System_test_scope {

using physics_test::ExpectVector;
using physics_test::FloorModule;
using physics_test::PhysicsLevelTest;

// ---- The fixed-step clock ----------------------------------------------------------------------------

struct ClockCase {
    const char* name;
    std::vector<float> frames;         // game time step of each frame
    std::vector<int32_t> steps;        // steps each frame runs
    float timeLeftAfter;               // what is carried to the next frame
};

class PhysicsClock : public PhysicsLevelTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(PhysicsClock, RunsWholeStepsAndCarriesTheRest) {
    const ClockCase& clock = GetParam();
    for (size_t frame = 0; frame < clock.frames.size(); ++frame) {
        Frame(clock.frames[frame]);
        EXPECT_EQ(Tavik_Physics_System::GetStepsLastUpdate(), clock.steps[frame]) << "frame " << frame;
        EXPECT_LE(Tavik_Physics_System::GetStepsLastUpdate(), Tavik_Physics_System::kMaxStepsPerFrame);
    }
    EXPECT_NEAR(Tavik_Physics_System::g_fTimeLeft, clock.timeLeftAfter, 1e-6f);
    EXPECT_LT(Tavik_Physics_System::g_fTimeLeft, Tavik_Physics_System::kStepLength);
}

INSTANTIATE_TEST_SUITE_P(Frames, PhysicsClock,
                         ::testing::Values(ClockCase{"FiftyThenTen", {0.05f, 0.01f}, {2, 1}, 0.0f},
                                           ClockCase{"Hundred", {0.1f}, {4}, 0.0f},
                                           ClockCase{"EightyExactly", {0.08f}, {4}, 0.0f},
                                           ClockCase{"HalfSecondTrimmed", {0.5f}, {3}, 0.02f},
                                           ClockCase{"TwoLongFrames", {0.5f, 0.5f}, {3, 3}, 0.02f},
                                           ClockCase{"Short", {0.015f, 0.004f}, {0, 0}, 0.019f},
                                           ClockCase{"PauseKeepsTime", {0.05f, 0.0f, 0.000005f}, {2, 0, 0}, 0.01f}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsLevelTest, HalfSecondFrameKeepsJustUnderOneStep) {
    // The trim stops at just under 0.08 in single precision, so three steps run and almost a fourth waits.
    Frame(0.5f);
    EXPECT_EQ(Tavik_Physics_System::GetStepsLastUpdate(), 3);
    EXPECT_LT(Tavik_Physics_System::g_fTimeLeft, 0.02f);
    EXPECT_GT(Tavik_Physics_System::g_fTimeLeft, 0.0199f);
}

// A step that is not finite counts as none, as a pause does: the time left stays as it was, nothing
// about the step changes, and the clock runs on at the next ordinary frame.
TEST_F(PhysicsLevelTest, NonFiniteStepCountsAsNone) {
    const struct {
        const char* name;
        float step;
    } cases[] = {
        {"NotANumber", std::numeric_limits<float>::quiet_NaN()},
        {"Infinite", std::numeric_limits<float>::infinity()},
        {"MinusInfinite", -std::numeric_limits<float>::infinity()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Physics_System::Reset();
        Frame(0.05f);
        Tavik_Physics_System::s_fPhysicsTime = 0.03f;
        Frame(row.step);
        EXPECT_EQ(Tavik_Physics_System::GetStepsLastUpdate(), 0);
        EXPECT_NEAR(Tavik_Physics_System::g_fTimeLeft, 0.01f, 1e-6f);
        EXPECT_EQ(Tavik_Physics_System::s_fPhysicsTime, 0.03f);
        Frame(0.01f);
        EXPECT_EQ(Tavik_Physics_System::GetStepsLastUpdate(), 1);
        EXPECT_NEAR(Tavik_Physics_System::g_fTimeLeft, 0.0f, 1e-6f);
    }
}

// The frame's time piled onto the time left, trimmed one step at a time while more than four are left
// and then stepped: the rule in its plainest form.
struct SteppedOneAtATime {
    int32_t steps = 0;
    float timeLeft = 0.0f;
};
SteppedOneAtATime StepOneAtATime(float timeLeft) {
    const float step = Tavik_Physics_System::kStepLength;
    while (timeLeft > Tavik_Physics_System::kMaxStepsPerFrame * step) {
        timeLeft -= step;
    }
    SteppedOneAtATime result;
    while (timeLeft >= step) {
        timeLeft -= step;
        ++result.steps;
    }
    result.timeLeft = timeLeft;
    return result;
}

// A long frame's backlog ends exactly where taking one step off at a time would leave it, single-precision
// rounding and all, from just above four steps to a day's worth, across the powers of two where the rounding
// changes; and a backlog too large for one step to change it still ends, four steps run and the rest dropped.
TEST_F(PhysicsLevelTest, LongFramesKeepWhatTakingOneStepAtATimeLeaves) {
    const float frames[] = {0.0800001f, 0.1f,     0.12499999f, 0.125f,   0.13f,    0.24999999f, 0.25f,
                            0.5f,       0.73f,    1.0f,        2.0f,     2.02f,    3.9999998f,  17.3f,
                            64.0f,      100.01f,  1000.7f,     4096.0f,  65537.3f, 86400.0f};
    for (const float frame : frames) {
        SCOPED_TRACE(frame);
        Tavik_Physics_System::Reset();
        Frame(frame);
        const SteppedOneAtATime expected = StepOneAtATime(frame);
        EXPECT_EQ(Tavik_Physics_System::GetStepsLastUpdate(), expected.steps);
        EXPECT_EQ(Tavik_Physics_System::g_fTimeLeft, expected.timeLeft);
    }
    const float huge[] = {524288.0f, 4.0e7f, 1.0e30f, std::numeric_limits<float>::max()};
    for (const float frame : huge) {
        SCOPED_TRACE(frame);
        Tavik_Physics_System::Reset();
        Frame(frame);
        EXPECT_EQ(Tavik_Physics_System::GetStepsLastUpdate(), Tavik_Physics_System::kMaxStepsPerFrame);
        EXPECT_GE(Tavik_Physics_System::g_fTimeLeft, 0.0f);
        EXPECT_LT(Tavik_Physics_System::g_fTimeLeft, Tavik_Physics_System::kStepLength);
        Frame(0.02f);
        EXPECT_EQ(Tavik_Physics_System::GetStepsLastUpdate(), 1) << "ordinary frames step as before";
    }
}

TEST_F(PhysicsLevelTest, UpdateSetsStepLengthGravityAndPreviousStep) {
    Tavik_Physics_System::s_fPhysicsTime = 0.03f;
    Tavik_Physics_System::s_fTimeCorrectionScale = 0.5f;
    Frame(0.0f);  // paused: nothing changes
    EXPECT_EQ(Tavik_Physics_System::s_fPhysicsTime, 0.03f);
    EXPECT_EQ(Tavik_Physics_System::s_fTimeCorrectionScale, 0.5f);
    Frame(0.02f);
    EXPECT_EQ(Tavik_Physics_System::s_fPreviousPhysicsTime, 0.03f);
    EXPECT_EQ(Tavik_Physics_System::s_fPhysicsTime, 0.02f);
    EXPECT_EQ(Tavik_Physics_System::s_fTimeCorrectionScale, 1.0f);
    ExpectVector(g_xRagdollForceEffect, {0.0f, 0.008f, 0.0f}, 1e-7f);
}

TEST_F(PhysicsLevelTest, StepsRagdollsOncePerStep) {
    // A pooled ragdoll stepped by a frame of 0.1 s ends where a twin stepped four times by hand does.
    ragdoll_test::ChainDescription chain(3);
    const Tavik_Vector_3 positions[3] = {{0, -10, 0}, {0.25f, -10, 0}, {0.5f, -10.05f, 0}};
    const int32_t handle = Tavik_Physics_Ragdoll_System::s_xFactory.AllocateHandle();
    Tavik_Physics_Ragdoll* pooled = Tavik_Physics_Ragdoll_System::GetRagdoll(handle);
    ASSERT_NE(pooled, nullptr);
    ASSERT_TRUE(pooled->InitialiseFromPositions(chain.Get(), positions));
    Tavik_Physics_Ragdoll twin;
    ASSERT_TRUE(twin.InitialiseFromPositions(chain.Get(), positions));

    Frame(0.1f);
    for (int32_t step = 0; step < 4; ++step) {
        twin.Update();
        twin.CheckSleepiness();
    }
    for (uint32_t node = 0; node < 3; ++node) {
        EXPECT_EQ(pooled->GetNode(node).GetPosition(), twin.GetNode(node).GetPosition()) << "node " << node;
    }
    EXPECT_GT(pooled->GetNode(2).GetPosition().y, -10.05f + 0.008f * 6);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfActiveRagdolls(), 1);
}

TEST_F(PhysicsLevelTest, ResetDestroysRagdollsAndTheirContacts) {
    LoadFloor();
    ragdoll_test::ChainDescription chain(3);
    // Seventeen ragdolls need two blocks of sixteen; each rests on the floor so it holds contacts.
    for (int32_t count = 0; count < 17; ++count) {
        const Tavik_Vector_3 positions[3] = {{-1, -0.15002f, float(count) * 0.2f - 2.0f},
                                             {-0.75f, -0.15002f, float(count) * 0.2f - 2.0f},
                                             {-0.5f, -0.15002f, float(count) * 0.2f - 2.0f}};
        Tavik_Physics_Ragdoll* ragdoll =
            Tavik_Physics_Ragdoll_System::GetRagdoll(Tavik_Physics_Ragdoll_System::s_xFactory.AllocateHandle());
        ASSERT_NE(ragdoll, nullptr);
        ASSERT_TRUE(ragdoll->InitialiseFromPositions(chain.Get(), positions));
    }
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::s_xFactory.GetNumberOfBlocks(), 2);
    Frame(0.02f);
    EXPECT_GE(Tavik_Physics_Contact::GetNumberInUse(), 17u);
    Frame(0.035f);

    Tavik_Physics_System::Reset();
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::GetNumberOfRagdolls(), 0);
    EXPECT_EQ(Tavik_Physics_Ragdoll_System::s_xFactory.GetNumberOfBlocks(), 0);
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberInUse(), 0u);
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberOfBlocks(), 0u);
    EXPECT_EQ(Tavik_Physics_System::g_fTimeLeft, 0.0f);
    EXPECT_EQ(Tavik_Physics_System::s_fPhysicsTime, 0.02f);
    EXPECT_EQ(Tavik_Physics_System::s_fPreviousPhysicsTime, 0.02f);
    // The contact pool still works after the reset.
    Tavik_Physics_Contact* contact = Tavik_Physics_Contact::Create();
    EXPECT_NE(contact, nullptr);
    Tavik_Physics_Contact::Destroy(contact);
}

// ---- Ray against triangle ----------------------------------------------------------------------------

struct RayCase {
    const char* name;
    Tavik_Vector_3 origin;
    Tavik_Vector_3 direction;
    bool hits;
    bool front;
    float t;
};

class RayIntersectsTri : public ::testing::TestWithParam<RayCase> {};

// The triangle lies in the plane y = 0 with corners (0,0,0), (2,0,0), (0,0,2); (V1 − V0) × (V2 − V0) points
// along -y (up), so rays going down (+y) meet its front.
TEST_P(RayIntersectsTri, AnswersHitSideAndDistance) {
    const RayCase& ray = GetParam();
    bool front = !ray.front;
    float t = -99.0f;
    const bool hit = Tavik_Physics_System::RayIntersectsTri(ray.origin, ray.direction, Tavik_Vector_3(0, 0, 0),
                                                           Tavik_Vector_3(2, 0, 0), Tavik_Vector_3(0, 0, 2), front, t);
    ASSERT_EQ(hit, ray.hits);
    if (ray.hits) {
        EXPECT_EQ(front, ray.front);
        EXPECT_NEAR(t, ray.t, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RayIntersectsTri,
    ::testing::Values(RayCase{"DownOntoFront", {0.5f, -3, 0.5f}, {0, 1, 0}, true, true, 3.0f},
                      RayCase{"UpOntoBack", {0.5f, 3, 0.5f}, {0, -1, 0}, true, false, 3.0f},
                      RayCase{"LongDirectionMeasuresInItsUnits", {0.5f, -3, 0.5f}, {0, 2, 0}, true, true, 1.5f},
                      RayCase{"ThroughCornerV0", {0, -1, 0}, {0, 1, 0}, true, true, 1.0f},
                      RayCase{"HitBehindOriginHasNegativeT", {0.5f, 2, 0.5f}, {0, 1, 0}, true, true, -2.0f},
                      RayCase{"AlongThePlane", {-1, 0, 0.5f}, {1, 0, 0}, false, false, 0.0f},
                      RayCase{"PastTheHypotenuse", {1.5f, -1, 1.5f}, {0, 1, 0}, false, false, 0.0f},
                      RayCase{"BesideEdgeV0V2", {-0.1f, -1, 1}, {0, 1, 0}, false, false, 0.0f}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

// ---- Contact pool ------------------------------------------------------------------------------------

TEST(PhysicsContactPool, GrowsAndShrinksByBlocksOfEight) {
    Tavik_Physics_Contact::Shutdown();
    EXPECT_EQ(Tavik_Physics_Contact::Create(), nullptr) << "no pool before Initialise";

    Tavik_Physics_Contact::Initialise();
    std::vector<Tavik_Physics_Contact*> contacts;
    for (int32_t count = 0; count < 9; ++count) {
        Tavik_Physics_Contact* contact = Tavik_Physics_Contact::Create();
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->m_ucBroken, 0);
        EXPECT_EQ(contact->m_pxPrevious, nullptr);
        EXPECT_EQ(contact->m_pxNext, nullptr);
        contact->m_ucBroken = 1;
        contacts.push_back(contact);
    }
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberOfBlocks(), 2u);
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberInUse(), 9u);

    // With contacts in use a reset frees nothing: their nodes still hold them.
    Tavik_Physics_Contact::Reset();
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberOfBlocks(), 2u);

    // The ninth went into a block of its own, which goes as soon as it empties.
    Tavik_Physics_Contact::Destroy(contacts[8]);
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberOfBlocks(), 1u);
    // A reused contact comes back cleared.
    Tavik_Physics_Contact::Destroy(contacts[3]);
    Tavik_Physics_Contact* reused = Tavik_Physics_Contact::Create();
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->m_ucBroken, 0);
    contacts[3] = reused;
    for (int32_t index = 0; index < 8; ++index) {
        Tavik_Physics_Contact::Destroy(contacts[size_t(index)]);
    }
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberOfBlocks(), 0u);
    EXPECT_EQ(Tavik_Physics_Contact::GetNumberInUse(), 0u);
    Tavik_Physics_Contact::Shutdown();
}

// ---- Face cache and its filler -----------------------------------------------------------------------

std::set<Tavik_Physics_FaceKey> KeysOf(const Tavik_Physics_EnvironmentCache& cache) {
    std::set<Tavik_Physics_FaceKey> keys;
    for (const Tavik_Physics_FaceEntry* entry = cache.GetFirstFace(); entry != nullptr; entry = entry->m_pxNext) {
        EXPECT_TRUE(keys.insert(entry->m_uFaceKey).second) << "key held twice: " << entry->m_uFaceKey;
    }
    return keys;
}

using PhysicsFaceCache = PhysicsLevelTest;

TEST_F(PhysicsFaceCache, RefillsOnlyWhenTheBoxLeavesTheCachedRegion) {
    LoadFloor();
    Tavik_Physics_EnvironmentCache cache;
    const Tavik_Bounding_Box box(-1, 1, -1, 0.1f, -1, 1);
    cache.Update(box, 0.2f);
    EXPECT_EQ(cache.GetBox(), Tavik_Bounding_Box(-1.2f, 1.2f, -1.2f, 0.3f, -1.2f, 1.2f));
    EXPECT_EQ(KeysOf(cache), (std::set<Tavik_Physics_FaceKey>{0, 1}));

    // A marker key shows whether the list was refilled.
    const Tavik_Physics_FaceKey marker = Tavik_Physics_Environment::MakeFaceKey(7, 3, 0);
    cache.AddFaceToCache(marker);
    cache.AddFaceToCache(marker);
    EXPECT_EQ(cache.GetNumberOfFaces(), 3u) << "a key is held once";
    cache.Update(Tavik_Bounding_Box(-1.1f, 1.1f, -1.1f, 0.2f, -1.1f, 1.1f), 0.2f);
    EXPECT_TRUE(cache.HoldsFace(marker)) << "a box inside the cached region refills nothing";

    Tavik_Bounding_Box moved = box;
    moved.Translate({0.3f, 0.0f, 0.0f});
    cache.Update(moved, 0.2f);
    EXPECT_FALSE(cache.HoldsFace(marker));
    EXPECT_EQ(KeysOf(cache), (std::set<Tavik_Physics_FaceKey>{0, 1}));
    EXPECT_NEAR(cache.GetBox().minX, -0.9f, 1e-6f);
    EXPECT_NEAR(cache.GetBox().maxX, 1.5f, 1e-6f);

    // A box beyond the floor's edge finds nothing.
    cache.Update(Tavik_Bounding_Box(20, 21, -1, 0, 20, 21), 0.2f);
    EXPECT_EQ(cache.GetFirstFace(), nullptr);

    cache.Flush();
    EXPECT_EQ(cache.GetFirstFace(), nullptr);
    EXPECT_GT(cache.GetBox().minX, cache.GetBox().maxX) << "a flushed cache holds no region";
    EXPECT_EQ(cache.GetIgnoreFlags(), 0x0004);
}

TEST_F(PhysicsFaceCache, KeysQuadsTwiceTrianglesOnceAndSkipsIgnoredSurfaces) {
    // Module 0 has no geometry, module 1 a quad and a triangle, module 2 a quad of the pass-through
    // material, module 3 a quad with polygon flag 0x0004, module 4 a mesh whose own flags carry 0x0004.
    tools::LevelModule empty;
    empty.polygonTree = false;
    tools::LevelModule mixed = FloorModule({0, 0, 0});
    mixed.mesh->vertices.push_back({0, -1, 0});
    mixed.mesh->vertices.push_back({1, -1, 0});
    mixed.mesh->vertices.push_back({0, -1, 1});
    mixed.mesh->polygons.push_back(tools::CollisionPolygon{{4, 5, 6, tools::CollisionPolygon::kTriangle}});
    mixed.mesh->polygonFlags.push_back(0);
    tools::LevelModule passThrough = FloorModule({0, -0.5f, 0}, 5.0f, 0, kPassThroughFile);
    tools::LevelModule flagged = FloorModule({0, -0.7f, 0}, 5.0f, 0x0004);
    tools::LevelModule flaggedMesh = FloorModule({0, -0.9f, 0});
    flaggedMesh.mesh->flags = 0x0004;
    Load({empty, mixed, passThrough, flagged, flaggedMesh});

    Tavik_Physics_EnvironmentCache cache;
    cache.Update(Tavik_Bounding_Box(-2, 2, -2, 1, -2, 2), 0.2f);
    const std::set<Tavik_Physics_FaceKey> keys = KeysOf(cache);
    ASSERT_EQ(keys.size(), 3u);

    // Which polygon index each shape got depends on the tree's leaf order: find them by their corner count.
    const Tavik_CollisionMesh* mesh = Tavik_Module_System::s_xHandler.GetCollisionMeshForModule(1);
    ASSERT_NE(mesh, nullptr);
    const uint32_t quad = mesh->IsQuad(0) ? 0 : 1;
    const uint32_t triangle = 1 - quad;
    const Tavik_Physics_FaceKey base = Tavik_Physics_FaceKey(1) << 32;
    EXPECT_EQ(keys, (std::set<Tavik_Physics_FaceKey>{base + 2 * quad, base + 2 * quad + 1, base + 2 * triangle}));

    // The quad's second triangle is (P2, P3, P0); both halves share the quad's upward normal.
    Tavik_Physics_Face face;
    ASSERT_TRUE(Tavik_Physics_Environment::GetFace(base + 2 * quad + 1, face));
    ExpectVector(face.m_axCorner[0], {5, 0, 5});
    ExpectVector(face.m_axCorner[1], {-5, 0, 5});
    ExpectVector(face.m_axCorner[2], {-5, 0, -5});
    ExpectVector(face.m_xNormal, {0, -1, 0});
    EXPECT_FALSE(Tavik_Physics_Environment::GetFace(base + 2 * triangle + 1, face)) << "a triangle has no second half";
    EXPECT_FALSE(Tavik_Physics_Environment::GetFace(Tavik_Physics_Environment::MakeFaceKey(9, 0, 0), face));
    EXPECT_FALSE(Tavik_Physics_Environment::GetFace(Tavik_Physics_Environment::MakeFaceKey(1, 2, 0), face));
}

TEST_F(PhysicsFaceCache, PolygonsFromIndex32768OnGetKeysOfTheirOwn) {
    // A strip of 32,800 triangles along x, two per 0.1 column; the cache box covers the far end. With a
    // 15-bit polygon field their keys would decode to polygons at the near end, far outside the box.
    constexpr uint32_t kColumns = 16400;
    tools::CollisionMeshData mesh;
    for (uint32_t column = 0; column <= kColumns; ++column) {
        mesh.vertices.push_back({0.1f * float(column), 0, 0});
        mesh.vertices.push_back({0.1f * float(column), 0, 0.1f});
    }
    for (uint32_t column = 0; column < kColumns; ++column) {
        const uint16_t a = uint16_t(2 * column);
        const uint16_t b = uint16_t(a + 1);
        mesh.polygons.push_back(tools::CollisionPolygon{{a, uint16_t(a + 2), b, tools::CollisionPolygon::kTriangle}});
        mesh.polygons.push_back(
            tools::CollisionPolygon{{b, uint16_t(a + 2), uint16_t(b + 2), tools::CollisionPolygon::kTriangle}});
    }
    tools::LevelModule strip;
    strip.mesh = mesh;
    Load({strip});
    ASSERT_EQ(Tavik_Module_System::s_xHandler.GetCollisionMeshForModule(0)->GetNumPolys(), 2 * kColumns);

    // Wherever the tree's leaf order put polygon 32,790, a box around it finds it under its own key.
    const Tavik_CollisionMesh* loaded = Tavik_Module_System::s_xHandler.GetCollisionMeshForModule(0);
    constexpr uint32_t kHigh = 32790;
    Tavik_Bounding_Box box;
    box.SetEmpty();
    for (int32_t corner = 0; corner < 3; ++corner) {
        box.AddPoint(loaded->GetVertices()[loaded->GetPoly(kHigh).m_auVertex[corner]]);
    }
    Tavik_Physics_EnvironmentCache cache;
    cache.Update(box, 0.0f);
    const std::set<Tavik_Physics_FaceKey> keys = KeysOf(cache);
    EXPECT_EQ(keys.count(Tavik_Physics_Environment::MakeFaceKey(0, kHigh, 0)), 1u);
    for (const Tavik_Physics_FaceKey key : keys) {
        Tavik_Physics_Face face;
        ASSERT_TRUE(Tavik_Physics_Environment::GetFace(key, face));
        Tavik_Bounding_Box faceBox;
        faceBox.SetEmpty();
        for (const Tavik_AVector3& corner : face.m_axCorner) {
            faceBox.AddPoint(corner);
        }
        EXPECT_TRUE(faceBox.Overlaps(Tavik_Bounding_Box(box.minX - 0.2f, box.maxX + 0.2f, -1, 1, -1, 1)))
            << "key " << key << " names a triangle far from the box";
    }
}

}  // namespace Tavik_Physics_System_test_scope
}  // namespace
