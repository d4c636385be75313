#include "game/entities/KX_ClientEntity_Ephemeron.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_PFX_Record.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/entities/KX_ClientEntity_ShellCasing.h"
#include "game/entities/KX_ClientEntity_WeaponEphemeron.h"
#include "tests/engine/physics/SweepTestSupport.h"

namespace {
namespace KX_ClientEntity_Ephemeron_test_scope {

using sweep_test::kFrame;
using sweep_test::MeshBuilder;

constexpr uint32_t kShape = 0x1234ABCDu;
constexpr float kLongLife = 100.0f;

Tavik_Matrix_3x3 Level() { return Tavik_Matrix_3x3(); }

// A piece whose rest and destruction a test can see, and which a test can knock while it rests.
class ProbePiece : public KX_ClientEntity_Ephemeron {
public:
    ProbePiece(const Tavik_Vector_3& position, const Tavik_Vector_3& velocity, bool floorMode, float bounce,
               float life = kLongLife, float spin = 3.0f, bool* destroyed = nullptr)
        : KX_ClientEntity_Ephemeron(kShape, Level(), position, velocity, floorMode, life, spin),
          m_pbDestroyed(destroyed) {
        SetBounce(bounce);
    }
    ~ProbePiece() override {
        if (m_pbDestroyed != nullptr) {
            *m_pbDestroyed = true;
        }
    }
    void ResolveToFloor() override {
        ++m_iRests;
        m_fVerticalSpeedAtRest = m_xVelocity.y;
        KX_ClientEntity_Ephemeron::ResolveToFloor();
    }
    // Something hits the resting piece: it moves again with this vertical speed.
    void Knock(float verticalSpeed) {
        m_bMoving = true;
        m_xVelocity = Tavik_Vector_3(0.0f, verticalSpeed, 0.0f);
    }

    int m_iRests = 0;
    float m_fVerticalSpeedAtRest = 0.0f;
    bool* m_pbDestroyed = nullptr;
};

// A level of its own per test (dynamics at game gravity, frames of 1/30 s), the entity registries, a
// one-console network, the shared random stream from its start and no floor remembered from another
// test.
class Ephemerons : public sweep_test::EntitySweepTest {
protected:
    void SetUp() override {
        EntitySweepTest::SetUp();
        Tavik_PFX_Record::Reset();
        KX_ClientEntity_Ephemeron::ForgetLastGroundHeight();
        KX_ClientEntity_Ephemeron::ResetNumLOSTestsDone();
    }
    void AfterEntitiesStopped() override {
        Tavik_Shape_System::Reset();
        KX_ClientEntity_Ephemeron::ForgetLastGroundHeight();
    }

    // A floor at y = 0 across x and z from -50 to 50.
    void LoadFlatFloor() { LoadLevel(MeshBuilder().Floor(0.0f, 50.0f)); }

    // Every updating client entity, then the destroy list.
    static void Frames(int count, float step = kFrame) {
        Tavik_Timers::s_fGameTime = step;
        for (int frame = 0; frame < count; ++frame) {
            Tavik_Entity_System::Update();
        }
    }
    // Frames until the piece rests, at most limit; the frames it took (limit + 1 when it never rested).
    static int FramesUntilRest(const KX_ClientEntity_Ephemeron& piece, int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            Frames(1);
            if (!piece.IsMoving()) {
                return frame;
            }
        }
        return limit + 1;
    }
};

// ---- The floor under a floor-mode piece -------------------------------------------------------------------

struct FloorCase {
    const char* name;
    Tavik_Vector_3 first;
    Tavik_Vector_3 second;
    int raysForSecond;
    float secondFloor;
};

class FloorSharing : public Ephemerons, public testing::WithParamInterface<FloorCase> {};

// A floor at y = 0 with a platform 1.0 higher over x from 0.3 to 3 (z from -3 to 3).
TEST_P(FloorSharing, SecondPieceSharesOrMeasuresTheFloor) {
    LoadLevel(MeshBuilder().Floor(0.0f, 50.0f).Quad(
        {{{0.3f, -1.0f, -3.0f}, {3.0f, -1.0f, -3.0f}, {3.0f, -1.0f, 3.0f}, {0.3f, -1.0f, 3.0f}}}, {0, -1, 0}));
    const FloorCase& row = GetParam();
    auto* first = KX_ClientEntity_Ephemeron::Create(kShape, Level(), row.first, {}, true, kLongLife, 1.0f, 0.25f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(KX_ClientEntity_Ephemeron::GetNumLOSTestsDone(), 1);
    const int before = KX_ClientEntity_Ephemeron::GetNumLOSTestsDone();
    auto* second = KX_ClientEntity_Ephemeron::Create(kShape, Level(), row.second, {}, true, kLongLife, 1.0f, 0.25f);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(KX_ClientEntity_Ephemeron::GetNumLOSTestsDone() - before, row.raysForSecond);
    EXPECT_NEAR(second->GetGroundHeight(), row.secondFloor, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Ephemeron, FloorSharing,
    testing::Values(
        // The first piece, near the origin before any ray was cast, measures its own floor (the platform).
        FloorCase{"FirstNearOriginMeasures", {1.0f, -1.2f, 0.0f}, {10.0f, -1.2f, 0.0f}, 1, 0.0f},
        // 1.0 on, over the platform, it still takes the floor of the piece before.
        FloorCase{"OneAwayTakesPreviousFloor", {-0.5f, -3.0f, 0.0f}, {0.5f, -3.0f, 0.0f}, 0, 0.0f},
        FloorCase{"TwoAwayCastsItsOwn", {-0.5f, -3.0f, 0.0f}, {1.5f, -3.0f, 0.0f}, 1, -1.0f}),
    [](const testing::TestParamInfo<FloorCase>& info) { return std::string(info.param.name); });

TEST_F(Ephemerons, BurstOfThirtyCastsOneRay) {
    LoadFlatFloor();
    for (int casing = 0; casing < 30; ++casing) {
        // Spread over a disc of radius 1.4 around the gun, within sqrt(2.5) of the first.
        const float angle = 0.7f * static_cast<float>(casing);
        const float radius = 1.4f * static_cast<float>(casing) / 30.0f;
        auto* piece = KX_ClientEntity_ShellCasing::Create(
            kShape, Level(), {radius * std::cos(angle), -1.5f, radius * std::sin(angle)}, {1.0f, -1.0f, 0.0f}, true,
            kLongLife, 5.0f);
        ASSERT_NE(piece, nullptr);
        EXPECT_FLOAT_EQ(piece->GetGroundHeight(), 0.0f) << casing;
    }
    EXPECT_EQ(KX_ClientEntity_Ephemeron::GetNumLOSTestsDone(), 1);
}

TEST_F(Ephemerons, FloorModePieceFallingPastALedgeFindsTheLowerFloor) {
    // An upper floor at y = -2 for x below 0, the level floor at y = 0 everywhere.
    LoadLevel(MeshBuilder().Floor(0.0f, 50.0f).Quad(
        {{{-10.0f, -2.0f, -5.0f}, {0.0f, -2.0f, -5.0f}, {0.0f, -2.0f, 5.0f}, {-10.0f, -2.0f, 5.0f}}}, {0, -1, 0}));
    auto* piece = new ProbePiece({-0.5f, -2.5f, 0.0f}, {3.0f, 0.0f, 0.0f}, true, 0.0f);
    EXPECT_FLOAT_EQ(piece->GetGroundHeight(), -2.0f);
    ASSERT_LE(FramesUntilRest(*piece, 120), 120);
    EXPECT_GT(piece->GetCurrentPosition().x, 0.0f);
    // On the lower floor's surface, not sunk into it by the ledge test's lift.
    EXPECT_NEAR(piece->GetGroundHeight(), 0.0f, 1e-4f);
    EXPECT_NEAR(piece->GetCurrentPosition().y, 0.0f, 1e-4f);
}

// ---- Bouncing and resting ---------------------------------------------------------------------------------

struct RestCase {
    const char* name;
    bool floorMode;
    float bounce;
};

class Resting : public Ephemerons, public testing::WithParamInterface<RestCase> {};

TEST_P(Resting, ComesToRestOnTheFloor) {
    LoadFlatFloor();
    const RestCase& row = GetParam();
    auto* piece = new ProbePiece({0.0f, -2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, row.floorMode, row.bounce);
    // Counts the bounces: the vertical speed turning from down to up.
    int bounces = 0;
    float lastVertical = 0.0f;
    int frame = 0;
    for (; frame < 300 && piece->IsMoving(); ++frame) {
        Frames(1);
        if (lastVertical > 0.0f && piece->GetVelocity().y < 0.0f) {
            ++bounces;
            // Every bounce the piece rose from left it at least 0.1 upward.
            EXPECT_GE(-piece->GetVelocity().y, 0.1f) << "bounce " << bounces;
        }
        lastVertical = piece->GetVelocity().y;
        // Asked as any entity, the piece answers the velocity it flies with.
        Tavik_Vector_3 asked;
        static_cast<const Tavik_Entity_Renderable&>(*piece).GetCurrentVelocity(asked);
        EXPECT_EQ(asked, piece->GetVelocity());
    }
    ASSERT_FALSE(piece->IsMoving()) << "still moving after " << frame << " frames";
    EXPECT_EQ(piece->m_iRests, 1);
    EXPECT_TRUE(piece->IsResting());
    EXPECT_LT(std::fabs(piece->m_fVerticalSpeedAtRest), 0.1f);
    EXPECT_NEAR(piece->GetCurrentPosition().y, 0.0f, 0.01f);
    if (row.bounce == 0.0f) {
        EXPECT_EQ(bounces, 0) << "bounce 0 rests on the first impact";
    } else {
        EXPECT_GE(bounces, 2);
    }
    // Resting is final: more frames neither move nor turn it.
    const Tavik_Vector_3 position = piece->GetCurrentPosition();
    const Tavik_Vector_3 angles = piece->GetAngles();
    Frames(10);
    EXPECT_FLOAT_EQ(piece->GetCurrentPosition().y, position.y);
    EXPECT_FLOAT_EQ(piece->GetAngles().x, angles.x);
}

INSTANTIATE_TEST_SUITE_P(Ephemeron, Resting,
                         testing::Values(RestCase{"FloorModeNoBounce", true, 0.0f},
                                         RestCase{"FloorModeBounce", true, 0.25f},
                                         RestCase{"ParticleNoBounce", false, 0.0f},
                                         RestCase{"ParticleBounce", false, 0.25f}),
                         [](const testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

struct KnockCase {
    const char* name;
    float verticalSpeed;
    bool tumbles;
};

class Knocked : public Ephemerons, public testing::WithParamInterface<KnockCase> {};

TEST_P(Knocked, RestingPieceTumblesOnlyWhenKnockedHard) {
    LoadFlatFloor();
    auto* piece = new ProbePiece({0.0f, -1.0f, 0.0f}, {}, true, 0.0f);
    ASSERT_LE(FramesUntilRest(*piece, 120), 120);
    // Upward (y points down), from well above the floor so that the frame has no impact.
    piece->TeleportTo({0.0f, -3.0f, 0.0f}, piece->GetCurrentOrientation());
    piece->Knock(GetParam().verticalSpeed);
    Frames(1);
    const Tavik_Vector_3 rates = piece->GetAngularRates();
    if (GetParam().tumbles) {
        EXPECT_FALSE(piece->IsResting());
        EXPECT_FALSE(rates.x == 0.0f && rates.y == 0.0f && rates.z == 0.0f);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(rates[axis], -5.0f);
            EXPECT_LT(rates[axis], 5.0f);
        }
    } else {
        EXPECT_TRUE(piece->IsResting());
        EXPECT_EQ(rates.LengthSquared(), 0.0f);
        // A resting piece in the air loses 2.0 x dt of its velocity each frame, after gravity.
        const float expected = (GetParam().verticalSpeed + 5.0f * kFrame) * (1.0f - 2.0f * kFrame);
        EXPECT_NEAR(piece->GetVelocity().y, expected, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Ephemeron, Knocked,
                         testing::Values(KnockCase{"AboveKnockLooseSpeed", -1.2f, true},
                                         KnockCase{"BelowKnockLooseSpeed", -0.5f, false}),
                         [](const testing::TestParamInfo<KnockCase>& info) { return std::string(info.param.name); });

// ---- Fading -----------------------------------------------------------------------------------------------

TEST_F(Ephemerons, LifetimeTwoIsOpaqueForOneAndAHalfSecondsThenFadesAndGoes) {
    LoadFlatFloor();
    bool destroyed = false;
    auto* piece = new ProbePiece({0.0f, -0.5f, 0.0f}, {}, true, 0.0f, 2.0f, 1.0f, &destroyed);
    // Steps of 1/8 s add up exactly.
    const float step = 0.125f;
    for (int frame = 1; frame <= 12; ++frame) {
        Frames(1, step);
        ASSERT_FLOAT_EQ(piece->GetShapeInstance().GetAlpha(), 1.0f) << "frame " << frame;
    }
    const float fading[3] = {0.75f, 0.5f, 0.25f};
    for (float alpha : fading) {
        Frames(1, step);
        ASSERT_FALSE(destroyed);
        EXPECT_FLOAT_EQ(piece->GetShapeInstance().GetAlpha(), alpha);
    }
    Frames(1, step);
    EXPECT_TRUE(destroyed);
}

// ---- How each kind lies down ------------------------------------------------------------------------------

struct SideCase {
    const char* name;
    float roll;
    float restingRoll;
};

class WeaponSide : public Ephemerons, public testing::WithParamInterface<SideCase> {};

TEST_P(WeaponSide, WeaponLiesOnTheNearerSide) {
    LoadFlatFloor();
    const Tavik_Vector_3 angles{0.4f, 1.1f, GetParam().roll};
    // No spin, so that the angles it lands with are the ones it was thrown with.
    auto* weapon = KX_ClientEntity_WeaponEphemeron::Create(
        kShape, KX_ClientEntity_Ephemeron::OrientationFromAngles(angles), {0.0f, -1.0f, 0.0f}, {}, true, kLongLife,
        0.0f);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetBounce(), 0.0f);
    ASSERT_LE(FramesUntilRest(*weapon, 120), 120);
    EXPECT_NEAR(weapon->GetAngles().z, GetParam().restingRoll, 1e-5f);
    EXPECT_NEAR(weapon->GetAngles().x, 0.0f, 1e-6f);
    EXPECT_NEAR(weapon->GetAngles().y, 1.1f, 1e-4f);
    // Lifted clear of the floor (y points down).
    EXPECT_NEAR(weapon->GetCurrentPosition().y, -0.05f, 1e-5f);
    EXPECT_TRUE(weapon->IsResting());
}

INSTANTIATE_TEST_SUITE_P(Ephemeron, WeaponSide,
                         testing::Values(SideCase{"RolledSlightlyLeft", -1.0f, 0.25f},
                                         SideCase{"JustAboveHalfway", -1.30f, 0.25f},
                                         SideCase{"JustBelowHalfway", -1.35f, 0.25f - 3.14159265f},
                                         SideCase{"RolledRight", 2.0f, 0.25f},
                                         SideCase{"UpsideDown", -3.0f, 0.25f - 3.14159265f}),
                         [](const testing::TestParamInfo<SideCase>& info) { return std::string(info.param.name); });

TEST_F(Ephemerons, ShellCasingTrailsItsEffectAndLiesFlat) {
    LoadFlatFloor();
    const Tavik_Vector_3 angles{0.6f, -0.7f, 0.3f};
    auto* casing = KX_ClientEntity_ShellCasing::Create(
        kShape, KX_ClientEntity_Ephemeron::OrientationFromAngles(angles), {2.0f, -1.0f, 3.0f}, {}, true, kLongLife,
        0.0f);
    ASSERT_NE(casing, nullptr);
    EXPECT_EQ(casing->GetBounce(), 0.25f);
    EXPECT_EQ(casing->GetShapeInstance().GetFlags() & 0x102u, 0x102u);
    Frames(1);
    ASSERT_EQ(Tavik_PFX_Record::CountHeld(Tavik_PFX_Record::Kind::Effect, KX_ClientEntity_ShellCasing::kTrailTemplate),
              1u);
    const Tavik_PFX_Record::Entry* trail = Tavik_PFX_Record::GetRecent(0);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->uFlags, 0x0F);
    EXPECT_NEAR(trail->xPosition.x, casing->GetCurrentPosition().x, 1e-5f);
    EXPECT_NEAR(trail->xPosition.y, casing->GetCurrentPosition().y, 1e-5f);
    EXPECT_NEAR(trail->xPosition.z, casing->GetCurrentPosition().z, 1e-5f);

    ASSERT_LE(FramesUntilRest(*casing, 300), 300);
    EXPECT_NEAR(casing->GetAngles().x, 0.0f, 1e-6f);
    EXPECT_NEAR(casing->GetAngles().y, angles.y, 1e-4f);
    EXPECT_NEAR(casing->GetAngles().z, angles.z, 1e-4f);
    EXPECT_NEAR(casing->GetCurrentPosition().y, 0.0f, 1e-5f);
}

}  // namespace KX_ClientEntity_Ephemeron_test_scope
}  // namespace
