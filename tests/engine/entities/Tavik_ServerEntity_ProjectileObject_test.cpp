// The server projectile: its timer firing once when it runs out, spinning and reading the spin back
// from the body, impacts reported only while alive, and its 48-byte record (any version word, refused
// when short).
#include "engine/entities/Tavik_ServerEntity_ProjectileObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "tests/engine/entities/Tavik_DoorTestSupport.h"

namespace door_test {
namespace Tavik_ServerEntity_ProjectileObject_test_scope {
namespace {

using Projectile = Tavik_ServerEntity_ProjectileObject;

// The impact test spells this number out in its expected event, "impact 5200", so the two must
// change together.
constexpr uint32_t kProjectile = 5200;

class ProjectileObject : public BodyWorld {};

// ---- Timer --------------------------------------------------------------------------------------------

struct TimerCase {
    const char* name;
    float timer;
    float step;
    // Counted from 1, as the loop in the test counts its frames.
    int firesInFrame;  // 0: never
};

// With 0.25 and steps of 0.1 the timer goes 0.15, 0.05, -0.05 and so fires in frame 3. The value
// 0.125 is exact in binary, so that row lands on 0 itself and shows that reaching 0 is enough. A
// timer that starts at 0 is off, while a negative one fires at the first update.
const TimerCase kTimerCases[] = {
    {"ShorterThanAFrame", 0.05f, 0.1f, 1},
    {"ThreeFrames", 0.25f, 0.1f, 3},
    {"ExactlyOneFrame", 0.125f, 0.125f, 1},
    {"NoTimer", 0.0f, 0.1f, 0},
    {"AlreadyPast", -1.0f, 0.1f, 1},
};

class ProjectileTimer : public ProjectileObject, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(ProjectileTimer, FiresOnceInTheFrameItRunsOut) {
    const TimerCase& row = GetParam();
    // Update takes its step from this static, so it has to be set before the first frame.
    Tavik_Timers::s_fGameTime = row.step;
    TestProjectile* const projectile = new TestProjectile(kProjectile);
    projectile->SetTimer(row.timer);
    Events().clear();
    std::vector<int> firedIn;
    // Ten frames run well past the latest expected one, so a timer that fired again would add a
    // second entry to the list.
    for (int frame = 1; frame <= 10; ++frame) {
        projectile->Update();
        // Take removes the events it returns, so each frame sees only its own and a firing is not
        // counted again in the next.
        if (!Take("timer").empty()) {
            firedIn.push_back(frame);
        }
    }
    EXPECT_EQ(firedIn, row.firesInFrame == 0 ? std::vector<int>{} : std::vector<int>{row.firesInFrame});
    // The timer is left at exactly 0, not at the remainder of, say, -0.05. As 0 means off and a
    // negative value would fire, this is what keeps it from firing twice.
    EXPECT_EQ(projectile->GetTimer(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Timers, ProjectileTimer, ::testing::ValuesIn(kTimerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Spin ---------------------------------------------------------------------------------------------

TEST_F(ProjectileObject, SpinsItsBodyBySpinVelocityTimesTheStep) {
    TestProjectile* const projectile = new TestProjectile(kProjectile);
    projectile->SetSpinVelocity(Tavik_Vector_3(1.0f, -2.0f, 3.0f));
    projectile->Update();
    projectile->Update();
    // Two updates with a step of 0.1 give velocity times 0.2: 1 becomes 0.2, -2 becomes -0.4 and 3
    // becomes 0.6.
    const Tavik_Vector_3 angles = projectile->GetSpinAngles();
    EXPECT_FLOAT_EQ(angles.x, 0.2f);
    EXPECT_FLOAT_EQ(angles.y, -0.4f);
    EXPECT_FLOAT_EQ(angles.z, 0.6f);
    // Built from the projectile's own angles, so the check is that the body's orientation and the
    // stored angles agree after an update.
    const Tavik_Matrix_3x3 expected = Projectile::MatrixFromSpinAngles(angles);
    const Tavik_Matrix_3x3& body = projectile->GetDynamicObject()->GetOrientation();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_FLOAT_EQ(body.m[row][column], expected.m[row][column]) << row << column;
        }
    }
}

TEST_F(ProjectileObject, AProjectileWithoutSpinLeavesItsOrientationAlone) {
    TestProjectile* const projectile = new TestProjectile(kProjectile);
    // A quarter turn about z that the spin angles know nothing of. If Update rebuilt the
    // orientation from zero angles, it would become the identity and m[0][1] would read 0 instead
    // of -1.
    Tavik_Matrix_3x3 turned;
    turned.m[0][0] = 0.0f;
    turned.m[0][1] = -1.0f;
    turned.m[1][0] = 1.0f;
    turned.m[1][1] = 0.0f;
    projectile->SetOrientation(turned);
    projectile->Update();
    EXPECT_EQ(projectile->GetDynamicObject()->GetOrientation().m[0][1], -1.0f);
}

struct SpinCase {
    const char* name;
    Tavik_Vector_3 angles;
};

// The first rows turn about one axis at most. The last turns about all three, where the order of
// the rotations matters, so it fails if building the matrix and reading it back disagree on that
// order.
const SpinCase kSpinCases[] = {
    {"Zero", {0.0f, 0.0f, 0.0f}},
    {"AboutX", {0.7f, 0.0f, 0.0f}},
    {"AboutY", {0.0f, -1.1f, 0.0f}},
    {"AboutZ", {0.0f, 0.0f, 2.5f}},
    {"AllThree", {0.3f, -0.5f, 1.2f}},
};

class ProjectileSpinAngles : public ProjectileObject, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(ProjectileSpinAngles, AreReadBackFromTheBody) {
    const Tavik_Vector_3 angles = GetParam().angles;
    TestProjectile* const projectile = new TestProjectile(kProjectile);
    // Only the body is given the rotation. The angles checked below therefore have to come from
    // UpdateSpinAngle taking the body's matrix apart, with a small tolerance for rounding on the
    // way there and back.
    projectile->SetOrientation(Projectile::MatrixFromSpinAngles(angles));
    projectile->UpdateSpinAngle();
    EXPECT_NEAR(projectile->GetSpinAngles().x, angles.x, 1e-5f);
    EXPECT_NEAR(projectile->GetSpinAngles().y, angles.y, 1e-5f);
    EXPECT_NEAR(projectile->GetSpinAngles().z, angles.z, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Angles, ProjectileSpinAngles, ::testing::ValuesIn(kSpinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileObject, NoSpinGivesTheIdentity) {
    const Tavik_Matrix_3x3 matrix = Projectile::MatrixFromSpinAngles(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    // Compared exactly, which also shows that a default-constructed matrix is the identity.
    EXPECT_EQ(matrix, Tavik_Matrix_3x3());
}

// ---- Impacts ------------------------------------------------------------------------------------------

TEST_F(ProjectileObject, ReportsImpactsOnlyWhileAlive) {
    TestProjectile* const projectile = new TestProjectile(kProjectile);
    Tavik_Dynamic_Object* const body = projectile->GetDynamicObject();
    projectile->SetHealth(1.0f);
    Events().clear();
    projectile->Update();
    EXPECT_TRUE(Take("impact").empty()) << "no collision";
    // Set by hand in place of a real collision, since Update looks at this flag on the body to
    // decide whether there is an impact to report.
    body->AddFlags(Tavik_Dynamic_Object::FLAG_COLLIDED);
    projectile->Update();
    EXPECT_EQ(Take("impact"), Strings{"impact 5200"});
    projectile->SetHealth(0.0f);
    projectile->Update();
    EXPECT_TRUE(Take("impact").empty()) << "a dead projectile";
    // The health is raised again so that it cannot be what holds the report back; only the
    // destroyed mark is left to do so.
    projectile->SetHealth(1.0f);
    projectile->SetAsDestroyed();
    projectile->Update();
    EXPECT_TRUE(Take("impact").empty()) << "a destroyed projectile";
}

// ---- Record -------------------------------------------------------------------------------------------

TEST_F(ProjectileObject, TheRecordIsReadWhateverItsVersionWord) {
    tools::ProjectilePart part;
    // An arbitrary word: the loader must not choose a layout by it or refuse the record because of
    // it.
    part.version = 0xDEADBEEF;
    part.owner = 1000;
    part.impulse = {1.0f, -2.0f, 3.0f};
    part.spinVelocity = {0.5f, 0.0f, 0.0f};
    part.spinAngles = {0.0f, 0.25f, 0.0f};
    part.timer = 3.0f;
    Bytes data;
    tools::DoorRecordWriter::Projectile(data, part);
    ASSERT_EQ(data.size(), Projectile::kChunkBytes);
    TestProjectile* const projectile = Load<TestProjectile>(kProjectile, kProjectileType, data);
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->GetOwnerGuid(), 1000u);
    EXPECT_EQ(projectile->GetImpulse(), Tavik_Vector_3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(projectile->GetSpinVelocity(), Tavik_Vector_3(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(projectile->GetSpinAngles(), Tavik_Vector_3(0.0f, 0.25f, 0.0f));
    EXPECT_EQ(projectile->GetTimer(), 3.0f);

    // Written back, it is the same record but for the version word, which the writer sets to 0.
    EXPECT_EQ(projectile->Projectile::GetChunkBufferSize(), Projectile::kChunkBytes);
    Bytes written(Projectile::kChunkBytes);
    Tavik_DataWriter writer(written.data(), Projectile::kChunkBytes);
    // Qualified so that only the projectile's own 48 bytes are written, without anything an
    // override in the test class might do.
    ASSERT_TRUE(projectile->Projectile::FillInChunkBuffer(writer));
    part.version = 0;
    Bytes expected;
    tools::DoorRecordWriter::Projectile(expected, part);
    EXPECT_EQ(written, expected);
}

TEST_F(ProjectileObject, AShortRecordIsRefusedAndChangesNothing) {
    Bytes data;
    tools::DoorRecordWriter::Projectile(data, {.owner = 1000, .timer = 3.0f});
    // Leaves 47 of the 48 bytes. Loading must then give null and also leave no entity listed under
    // the guid.
    data.pop_back();
    EXPECT_EQ(Load<TestProjectile>(kProjectile, kProjectileType, data), nullptr);
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kProjectile), nullptr);

    // The second half calls the reader directly on a living projectile, under another guid. The
    // record holds owner 1000 and timer 3, yet both fields must keep their initial values, so a
    // refusal may not leave a half-read record behind.
    TestProjectile* const projectile = new TestProjectile(kProjectile + 1);
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_FALSE(projectile->Projectile::InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(projectile->GetOwnerGuid(), Tavik_Entity::kGuidNone);
    EXPECT_EQ(projectile->GetTimer(), 0.0f);
}

}  // namespace
}  // namespace Tavik_ServerEntity_ProjectileObject_test_scope
}  // namespace door_test

namespace door_test {
namespace Tavik_ServerEntity_ProjectileObject_alone_test_scope {
namespace {

// A projectile made on its own has no classification: the classified lists keep it pending and never
// walk it. Tearing the world down must still delete it, or its pending nodes outlive the node pools
// and the next world's first sort reads freed memory.
class ProjectileAlone : public BodyWorld {};

TEST_F(ProjectileAlone, IsNeverWalkedButTheWorldsResetDeletesIt) {
    auto* const projectile = new Tavik_ServerEntity_ProjectileObject();
    // Copied now because Reset deletes the projectile. After that the pointer must not be used,
    // and the guid is the only way left to ask for it.
    const uint32_t guid = projectile->GetGuid();
    // No guid was passed in, so the entity was given one from the range that starts at 200000.
    EXPECT_GE(guid, 200000u);
    EXPECT_EQ(projectile->GetClassification(), 0u);
    projectile->SetTimer(0.05f);
    Tavik_Entity_System::Update();
    EXPECT_EQ(projectile->GetTimer(), 0.05f) << "an unclassified entity is not updated";

    Tavik_Entity_System::Reset();
    EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(guid, true), nullptr);
    // Both lists must drop their pending nodes, the classified one and the updateable one, since a
    // node left in either would still refer to the deleted projectile.
    EXPECT_FALSE(Tavik_Entity_Server::s_xList.GetClassified().HasPending());
    EXPECT_FALSE(Tavik_Entity_Server::s_xUpdateableList.HasPending());
}

}  // namespace
}  // namespace Tavik_ServerEntity_ProjectileObject_alone_test_scope
}  // namespace door_test
