// Debris: throwing a type's pieces (starts, velocities, the order of the random draws, the copy cap),
// the pieces' flight over a floor (impact, rest, fade, destruction) and the animated fragment.
#include "engine/entity/Tavik_Fragment_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/entity/Tavik_Entity_AnimatedFragment.h"
#include "engine/entity/Tavik_Entity_Fragment.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/entities/KX_Entity_Fragment.h"
#include "tests/engine/physics/SweepTestSupport.h"
#include "tools/lib/SkeletalChunkWriter.h"

namespace {
namespace Tavik_Fragment_System_test_scope {

using FS = Tavik_Fragment_System;
using sweep_test::kFrame;
using sweep_test::MeshBuilder;

// Fragment type ids the tests register. kRubble also goes into a shape's m_uFragmentType, so a
// throw can reach the type through the shape as well as directly.
constexpr uint32_t kRubble = 0x51;
constexpr uint32_t kChunk = 0xC0C0;
constexpr uint32_t kDust = 0xD057;

// Its entries are exactly 0 and ±1, so turning a vector by it adds no rounding and the tests can
// compare positions and orientations with EXPECT_EQ.
Tavik_Matrix_3x3 QuarterTurnAboutY() { return Tavik_Matrix_3x3(0, 0, 1, 0, 1, 0, -1, 0, 0); }

// The tolerance holds for each axis on its own, not for the distance between the two vectors.
void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A fragment whose impacts a test can count.
class CountingFragment : public Tavik_Entity_Fragment {
public:
    using Tavik_Entity_Fragment::Tavik_Entity_Fragment;
    // Overrides the sound so that an impact leaves only a count, which a test can read between
    // frames.
    void MakeImpactSound() override { ++m_iImpacts; }
    int m_iImpacts = 0;
};

// A one-module level with a floor at y = 0 (dynamics under game gravity, frames of 1/30 s), the entity
// registries and a one-console network, and an empty fragment store.
class Debris : public sweep_test::EntitySweepTest {
protected:
    // World y grows downward: with the floor at y = 0, a start above it has a negative y and a
    // falling piece a positive y velocity.
    void SetUp() override {
        EntitySweepTest::SetUp();
        FS::Reset();
        LoadLevel(MeshBuilder().Floor(0.0f, 50.0f));
    }
    // The fragment types and shapes a test registers are static state shared by the whole process,
    // so both stores are emptied before the next test uses the same ids.
    void AfterEntitiesStopped() override {
        FS::Reset();
        Tavik_Shape_System::Reset();
    }

    // A type of plain pieces.
    static void AddType(uint32_t id, const std::vector<Tavik_Fragment>& pieces, bool animated = false) {
        Tavik_FragmentType* type = nullptr;
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller runs
        // on without a complete type.
        ASSERT_TRUE(FS::NewFragmentType(id, type));
        ASSERT_NE(type, nullptr);
        type->m_bAnimated = animated;
        type->m_iNumFragments = static_cast<int32_t>(pieces.size());
        // An empty list leaves m_pxFragments as NewFragmentType set it, with a count of 0. The
        // animated test without a clip registers its type this way.
        if (!pieces.empty()) {
            // The type holds the only pointer to this array. The test does not free it.
            type->m_pxFragments =
                static_cast<Tavik_Fragment*>(Tavik_Malloc(sizeof(Tavik_Fragment) * pieces.size()));
            ASSERT_NE(type->m_pxFragments, nullptr);
            for (size_t index = 0; index < pieces.size(); ++index) {
                type->m_pxFragments[index] = pieces[index];
            }
        }
    }
    // A piece with FLAG_USE_OFFSET and the default zero offset starts each copy at the thrown
    // position itself, without a random start.
    static Tavik_Fragment Piece(uint32_t shape, uint32_t flags, int32_t count, Tavik_Vector_3 offset = {}) {
        Tavik_Fragment piece;
        piece.m_uShapeHash = shape;
        piece.m_xOffset = offset;
        piece.m_uFlags = flags;
        piece.m_iCount = count;
        return piece;
    }

    // Every client entity that updates, in walk order.
    static std::vector<Tavik_Entity_Client*> Updating() {
        // The pointers are gathered before anything is done with them, so no walk is open while
        // frames run. They are not owned: a frame that destroys an entity leaves its pointer
        // dangling, so call this again after Frames.
        std::vector<Tavik_Entity_Client*> entities;
        Tavik_Classified_List_Walk<Tavik_Entity_Client> walk(Tavik_Entity_Client::s_xUpdateableList);
        while (Tavik_Entity_Client* const entity = walk.Next()) {
            entities.push_back(entity);
        }
        return entities;
    }
    static std::vector<Tavik_Entity_Fragment*> Pieces() {
        std::vector<Tavik_Entity_Fragment*> pieces;
        for (Tavik_Entity_Client* entity : Updating()) {
            // Animated fragments and other client entities fail the cast and are left out. The
            // order of the walk is kept, which the replay of the random draws depends on.
            if (auto* const piece = dynamic_cast<Tavik_Entity_Fragment*>(entity)) {
                pieces.push_back(piece);
            }
        }
        return pieces;
    }

    // One frame of the entity system: every updating client entity, then the destroy list.
    static void Frames(int count, float step = kFrame) {
        // Entities take their time step from this global. It keeps the value after the call, so a
        // direct Update would run with the last step used here.
        Tavik_Timers::s_fGameTime = step;
        for (int frame = 0; frame < count; ++frame) {
            Tavik_Entity_System::Update();
        }
    }
};

// ---- What is thrown ------------------------------------------------------------------------------------

struct NothingCase {
    const char* name;
    // Held as a function because the cases are built when the tests are registered, before SetUp
    // has made a level or the test body has added the types.
    std::function<void()> generate;
};

class NothingThrown : public Debris, public testing::WithParamInterface<NothingCase> {};

// All the types and shapes are registered for every case, and the parameter then picks a single
// throw. A case that makes nothing therefore does so with valid types present in the store.
TEST_P(NothingThrown, MakesNoEntity) {
    AddType(kRubble, {Piece(0x100, Tavik_Fragment::FLAG_DESTROYED_SHAPE, 3),
                      Piece(0x200, Tavik_Fragment::FLAG_DESTROYED_SHAPE | Tavik_Fragment::FLAG_USE_OFFSET, 1)});
    // A negative count must behave like 0. Turned into an unsigned number, -5 would become a huge
    // count of copies.
    AddType(kChunk, {Piece(0x300, 0, 0), Piece(0x400, 0, -5)});
    // A shape that names no fragment type and one that names an unknown type.
    Tavik_Shape_System::s_xHandler.AddNode(0xAAAA)->m_uFragmentType = 0;
    Tavik_Shape_System::s_xHandler.AddNode(0xBBBB)->m_uFragmentType = 0x999;

    GetParam().generate();
    // Checks all updating entities rather than Pieces(), so an animated fragment made by mistake
    // would fail the test too.
    EXPECT_TRUE(Updating().empty());
}

// The last argument turns each case's name into the suffix of its test name, so the names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Debris, NothingThrown,
    testing::Values(
        NothingCase{"EveryPieceIsTheDestroyedShape",
                    [] {
                        // A pointer to a zero velocity is not the same as a null pointer: the
                        // pointer, not the value, picks the way pieces are thrown. The case covers
                        // both ways.
                        const Tavik_Vector_3 velocity(0.0f, 0.0f, 0.0f);
                        FS::GenerateFragments(kRubble, {}, {}, nullptr, &velocity, 5.0f);
                        FS::GenerateFragments(kRubble, {}, {}, nullptr, nullptr, 5.0f);
                    }},
        NothingCase{"CountsOfZeroOrLess", [] { FS::GenerateFragments(kChunk, {}, {}, nullptr, nullptr, 5.0f); }},
        NothingCase{"UnknownType", [] { FS::GenerateFragments(0x12345, {}, {}, nullptr, nullptr, 5.0f); }},
        NothingCase{"InstanceWithoutShape", [] { FS::GenerateFragments(Tavik_Shape_Instance(0), nullptr, 5.0f); }},
        NothingCase{"InstanceOfAnUnknownShape",
                    [] { FS::GenerateFragments(Tavik_Shape_Instance(0x7777), nullptr, 5.0f); }},
        NothingCase{"ShapeWithoutFragmentType",
                    [] { FS::GenerateFragments(Tavik_Shape_Instance(0xAAAA), nullptr, 5.0f); }},
        NothingCase{"ShapeNamingAnUnknownType",
                    [] { FS::GenerateFragments(Tavik_Shape_Instance(0xBBBB), nullptr, 5.0f); }}),
    [](const testing::TestParamInfo<NothingCase>& info) { return std::string(info.param.name); });

TEST_F(Debris, CopiesAtTheOffsetShareTheirStartAndFlyApart) {
    // Four copies are asked for in all, and the one with FLAG_DESTROYED_SHAPE must not appear,
    // which leaves three.
    AddType(kRubble, {Piece(0x100, Tavik_Fragment::FLAG_DESTROYED_SHAPE, 1),
                      Piece(0x200, Tavik_Fragment::FLAG_USE_OFFSET, 3, {1.0f, 0.0f, 0.0f})});
    // The turned offset (0, 0, -1) added to this position gives the expected start (2, -1, -1).
    const Tavik_Vector_3 position(2.0f, -1.0f, 0.0f);
    const Tavik_Vector_3 velocity(0.0f, -2.0f, 0.0f);
    FS::GenerateFragments(kRubble, position, QuarterTurnAboutY(), nullptr, &velocity, 5.0f);

    const std::vector<Tavik_Entity_Fragment*> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u) << "the destroyed shape is never thrown";
    for (size_t index = 0; index < pieces.size(); ++index) {
        Tavik_Entity_Fragment* const piece = pieces[index];
        const std::string which = "piece " + std::to_string(index);
        // The offset is turned by the orientation: +x becomes -z.
        EXPECT_EQ(piece->GetCurrentPosition(), Tavik_Vector_3(2.0f, -1.0f, -1.0f)) << which;
        EXPECT_EQ(piece->GetCurrentOrientation(), QuarterTurnAboutY()) << which;
        EXPECT_EQ(piece->GetShapeInstance().GetShapeHash(), 0x200u) << which;
        EXPECT_EQ(piece->GetClassification(), Tavik_Entity_Fragment::kClassification) << which;
        // The system must create pieces as the game's derived class. A plain Tavik_Entity_Fragment
        // would pass the other checks here but fail this one.
        EXPECT_NE(dynamic_cast<KX_Entity_Fragment*>(piece), nullptr) << which << ": the game's class";
        EXPECT_TRUE(piece->IsMoving()) << which;
        // Read before any frame has run, so this is the full life in seconds. The fade test counts
        // down from it.
        EXPECT_EQ(piece->GetLife(), 3.0f) << which;
        // Compares each pair once. Copies that shared one random direction would have equal
        // velocities, since start, speed and base velocity are the same for all.
        for (size_t other = 0; other < index; ++other) {
            EXPECT_NE(piece->GetVelocity(), pieces[other]->GetVelocity()) << which;
        }
    }
}

struct SpeedCase {
    const char* name;
    Tavik_Vector_3 velocity;
};

class ThrownAtSpeed : public Debris, public testing::WithParamInterface<SpeedCase> {};

// The speed is measured relative to the given velocity, so pieces from a moving object keep its
// motion and add 5 in a random direction. Pieces with and without an offset, 24 + 8 = 32, follow
// the same rule.
TEST_P(ThrownAtSpeed, EveryPieceLeavesAtExactlyTheSpeedAroundTheVelocity) {
    AddType(kRubble, {Piece(0x100, 0, 24), Piece(0x200, Tavik_Fragment::FLAG_USE_OFFSET, 8)});
    const Tavik_Vector_3 velocity = GetParam().velocity;
    FS::GenerateFragments(kRubble, {0.0f, -3.0f, 0.0f}, QuarterTurnAboutY(), nullptr, &velocity, 5.0f);

    const std::vector<Tavik_Entity_Fragment*> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 32u);
    Tavik_Vector_3 sum(0.0f, 0.0f, 0.0f);
    for (Tavik_Entity_Fragment* piece : pieces) {
        const Tavik_Vector_3 relative = piece->GetVelocity() - velocity;
        EXPECT_NEAR(relative.Length(), 5.0f, 1e-4f);
        // Dividing by the speed leaves unit vectors, so the length of the sum shows how far the
        // directions agree.
        sum += relative / 5.0f;
    }
    // Random directions, not one direction 32 times.
    EXPECT_LT(sum.Length(), 16.0f);
}

INSTANTIATE_TEST_SUITE_P(Debris, ThrownAtSpeed,
                         testing::Values(SpeedCase{"FromRest", {0.0f, 0.0f, 0.0f}},
                                         SpeedCase{"FromAMovingObject", {10.0f, -4.0f, 1.0f}}),
                         [](const testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST_F(Debris, WithoutVelocityPiecesStartNearTheCentreAndFlyOutwardAtTwiceTheSpeed) {
    AddType(kRubble, {Piece(0x100, 0, 40)});
    const Tavik_Vector_3 centre(5.0f, -2.0f, 5.0f);
    FS::GenerateFragments(kRubble, centre, QuarterTurnAboutY(), nullptr, nullptr, 3.0f);

    const std::vector<Tavik_Entity_Fragment*> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 40u);
    for (Tavik_Entity_Fragment* piece : pieces) {
        const Tavik_Vector_3 offset = piece->GetCurrentPosition() - centre;
        // With neither a box nor an offset, the random start lies within 0.2 of the centre on each
        // axis.
        EXPECT_LE(std::fabs(offset.x), 0.2f);
        EXPECT_LE(std::fabs(offset.y), 0.2f);
        EXPECT_LE(std::fabs(offset.z), 0.2f);
        // Away from the centre, at 2 × 3 times a unit direction jittered by up to 0.3 on each axis.
        EXPECT_GT(piece->GetVelocity().Dot(offset), 0.0f);
        const float speed = piece->GetVelocity().Length();
        // For a speed of 3 the limits are about 2.88 and 9.12: 6 × (1 − 0.52) and 6 × (1 + 0.52).
        EXPECT_GE(speed, 6.0f * (1.0f - 0.3f * std::sqrt(3.0f)));
        EXPECT_LE(speed, 6.0f * (1.0f + 0.3f * std::sqrt(3.0f)));
    }
}

TEST_F(Debris, AShapeInstanceThrowsItsTypeFromItsPoseWithinTheShapesBounds) {
    AddType(kRubble, {Piece(0x100, 0, 30)});
    Tavik_Shape* const shape = Tavik_Shape_System::s_xHandler.AddNode(0xCAFE);
    ASSERT_NE(shape, nullptr);
    shape->m_uFragmentType = kRubble;
    // The arguments are the minimum and maximum of x, then y, then z. The three ranges differ, so
    // swapping axes or leaving out the quarter turn would put pieces outside the box.
    shape->SetMeshBounds(Tavik_Bounding_Box(1.0f, 3.0f, -2.0f, -1.0f, 0.0f, 0.5f));
    Tavik_Shape_Instance instance(0xCAFE);
    instance.SetNewPosAndOri({10.0f, -5.0f, 0.0f}, QuarterTurnAboutY());

    FS::GenerateFragments(instance, nullptr, 2.0f);
    const std::vector<Tavik_Entity_Fragment*> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 30u);
    for (Tavik_Entity_Fragment* piece : pieces) {
        // Back into the shape's own space: inside its box.
        const Tavik_Vector_3 local =
            QuarterTurnAboutY().TransposeTransform(piece->GetCurrentPosition() - Tavik_Vector_3(10.0f, -5.0f, 0.0f));
        // The transpose of a rotation is its inverse, which undoes the pose. The small slack
        // covers the rounding from adding the instance's position and taking it off again.
        EXPECT_GE(local.x, 1.0f - 1e-5f);
        EXPECT_LE(local.x, 3.0f + 1e-5f);
        EXPECT_GE(local.y, -2.0f - 1e-5f);
        EXPECT_LE(local.y, -1.0f + 1e-5f);
        EXPECT_GE(local.z, 0.0f - 1e-5f);
        EXPECT_LE(local.z, 0.5f + 1e-5f);
        EXPECT_EQ(piece->GetCurrentOrientation(), QuarterTurnAboutY());
    }
}

TEST_F(Debris, TheRandomDrawsComeOffsetThenDirectionThenSpin) {
    AddType(kRubble, {Piece(0x100, 0, 2)});
    const Tavik_Bounding_Box box(-1.0f, 1.0f, -4.0f, 0.0f, 2.0f, 6.0f);
    const Tavik_Vector_3 position(0.0f, -10.0f, 0.0f);
    const Tavik_Vector_3 velocity(1.0f, 0.0f, 0.0f);
    // A copy of the generator's state, taken before the throw. It yields the same numbers the
    // throw will use, so it must not move below GenerateFragments, and no other draw may come
    // between.
    Tavik_RandomGenerator replay = Tavik_Random::s_xSharedGenerator;
    FS::GenerateFragments(kRubble, position, Tavik_Matrix_3x3(), &box, &velocity, 4.0f);

    std::vector<Tavik_Entity_Fragment*> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    // Both pieces share a classification; the walk meets the later one first.
    std::swap(pieces[0], pieces[1]);
    // One generator runs through both passes: all of the first piece's draws come before the
    // second's, so one draw too many or too few upsets everything after it.
    for (Tavik_Entity_Fragment* piece : pieces) {
        Tavik_Vector_3 start;
        // Each axis is the box's minimum plus its extent times a draw from 0 to 1. For z, a draw
        // of 0.5 gives 2 + 4 × 0.5 = 4.
        start.x = -1.0f + 2.0f * replay.GetUniformFloat();
        start.y = -4.0f + 4.0f * replay.GetUniformFloat();
        start.z = 2.0f + 4.0f * replay.GetUniformFloat();
        Tavik_Vector_3 direction;
        // Redraws points outside the unit sphere or closer than 0.1 to its centre, such as (0.9,
        // 0.9, 0) with a squared length of 1.62. Each retry uses three more draws, so these limits
        // must match the throw's own or the sequences drift apart.
        do {
            direction.x = 2.0f * replay.GetUniformFloat() - 1.0f;
            direction.y = 2.0f * replay.GetUniformFloat() - 1.0f;
            direction.z = 2.0f * replay.GetUniformFloat() - 1.0f;
        } while (direction.LengthSquared() > 1.0f || direction.LengthSquared() < 0.01f);
        Tavik_Vector_3 rates;
        // The spin is drawn z first and x last, each between -kSpin and kSpin.
        rates.z = (replay.GetUniformFloat() - 0.5f) * 2.0f * Tavik_Entity_Fragment::kSpin;
        rates.y = (replay.GetUniformFloat() - 0.5f) * 2.0f * Tavik_Entity_Fragment::kSpin;
        rates.x = (replay.GetUniformFloat() - 0.5f) * 2.0f * Tavik_Entity_Fragment::kSpin;

        // The orientation is the identity, so the start inside the box is added to the position
        // unturned.
        ExpectNear(piece->GetCurrentPosition(), position + start, 1e-5f, "start");
        ExpectNear(piece->GetVelocity(), velocity + direction.Normalised() * 4.0f, 1e-4f, "velocity");
        ExpectNear(piece->GetAngularRates(), rates, 1e-5f, "spin");
    }
}

TEST_F(Debris, APiecesCopiesAreCapped) {
    AddType(kRubble, {Piece(0x100, Tavik_Fragment::FLAG_USE_OFFSET, 1000), Piece(0x200, 0, 2)});
    FS::GenerateFragments(kRubble, {}, {}, nullptr, nullptr, 1.0f);
    // The cap applies to each piece and not to the whole type: the first is cut from 1000 copies,
    // and the second still throws both of its own.
    EXPECT_EQ(Pieces().size(), size_t(Tavik_FragmentType::MAX_COPIES_PER_PIECE) + 2u);
}

// ---- Flight -------------------------------------------------------------------------------------------

struct BounceCase {
    const char* name;
    float height;     // above the floor
    float fallSpeed;  // downward at the start
    bool rests;       // after the first impact
};

class Bounce : public Debris, public testing::WithParamInterface<BounceCase> {};

TEST_P(Bounce, TheFirstImpactRestsThePieceUnlessItRisesFast) {
    const BounceCase& bounce = GetParam();
    const Tavik_Vector_3 start(0.0f, -bounce.height, 0.0f);
    // The new piece joins the updating entities by itself, so Frames moves it. The sideways 0.5
    // gives the resting case some motion to clear besides the fall.
    auto* const piece = new CountingFragment(0x100, start, Tavik_Matrix_3x3(), {0.5f, bounce.fallSpeed, 0.0f});
    int frames = 0;
    // The limit only ends the loop if no impact comes. Both cases should reach the floor in well
    // under ten frames.
    while (piece->m_iImpacts == 0 && frames < 90) {
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(piece->m_iImpacts, 1) << "it reached the floor";
    EXPECT_LE(piece->GetCurrentPosition().y, 0.0f) << "never through the floor";
    EXPECT_EQ(piece->IsMoving(), !bounce.rests);
    if (bounce.rests) {
        EXPECT_EQ(piece->GetVelocity(), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(piece->GetAngularRates(), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
        // At rest it stays where it is, turned as it is, until it goes.
        const Tavik_Vector_3 place = piece->GetCurrentPosition();
        const Tavik_Matrix_3x3 orientation = piece->GetCurrentOrientation();
        // A third of a second more, well inside the piece's life of 3 s, so the pointer stays
        // valid and any movement would show.
        Frames(10);
        EXPECT_EQ(piece->GetCurrentPosition(), place);
        EXPECT_EQ(piece->GetCurrentOrientation(), orientation);
        // A piece at rest on the floor must not count further impacts frame after frame.
        EXPECT_EQ(piece->m_iImpacts, 1);
    } else {
        // Upward is negative y, so a fast rise lies below -kRestingRiseSpeed. The two cases sit on
        // either side of that threshold.
        EXPECT_LT(piece->GetVelocity().y, -Tavik_Entity_Ephemeron::kRestingRiseSpeed) << "rising";
    }
}

INSTANTIATE_TEST_SUITE_P(Debris, Bounce,
                         testing::Values(
                             // Meets the floor at about 1.3: bounces up at about 0.6.
                             BounceCase{"SlowBounceRests", 0.05f, 0.0f, true},
                             // Meets it at over 6: bounces up at about 3.
                             BounceCase{"FastBounceFliesOn", 1.0f, 5.0f, false}),
                         [](const testing::TestParamInfo<BounceCase>& info) { return std::string(info.param.name); });

TEST_F(Debris, AFlyingPieceTumblesWithItsSpeed) {
    // The x angle lies within ±π/2, so the angles read back from the matrix are these same three
    // numbers rather than another set for the same orientation.
    const Tavik_Matrix_3x3 start = Tavik_Entity_Ephemeron::OrientationFromAngles({0.3f, -1.2f, 2.0f});
    auto* const piece = new CountingFragment(0x100, {0.0f, -20.0f, 0.0f}, start, {3.0f, 0.0f, 0.0f});
    ExpectNear(piece->GetAngles(), {0.3f, -1.2f, 2.0f}, 1e-5f, "angles of the starting orientation");
    // The spin is random, so the test reads the rates back and works out the expected angles from
    // them.
    const Tavik_Vector_3 rates = piece->GetAngularRates();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_LE(std::fabs(rates[axis]), Tavik_Entity_Fragment::kSpin);
    }

    Frames(1);
    // Turned by the rates times the speed after the move, before drag.
    const float speed = Tavik_Vector_3(3.0f, 20.0f * kFrame, 0.0f).Length();
    ExpectNear(piece->GetAngles(), Tavik_Vector_3(0.3f, -1.2f, 2.0f) + rates * (speed * kFrame), 1e-4f, "angles");
    const Tavik_Matrix_3x3 orientation = piece->GetCurrentOrientation();
    // The orientation must be the one rebuilt from the new angles. If the two were updated
    // separately, they could drift apart.
    const Tavik_Matrix_3x3 expected = Tavik_Entity_Ephemeron::OrientationFromAngles(piece->GetAngles());
    for (int row = 0; row < 3; ++row) {
        ExpectNear(orientation.GetRow(row), expected.GetRow(row), 1e-6f, "row " + std::to_string(row));
    }
    // Drag scales the velocity by 1 − 2/30, about 0.933, giving roughly (2.8, 0.62, 0). Applied
    // before gravity, it would leave a larger y.
    ExpectNear(piece->GetVelocity(), Tavik_Vector_3(3.0f, 20.0f * kFrame, 0.0f) * (1.0f - 2.0f * kFrame), 1e-5f,
               "gravity, then drag");
    EXPECT_EQ(piece->m_iImpacts, 0);
}

TEST_F(Debris, APieceFadesOverItsLastSecondAndIsThenDestroyed) {
    AddType(kRubble, {Piece(0x100, Tavik_Fragment::FLAG_USE_OFFSET, 1)});
    FS::GenerateFragments(kRubble, {0.0f, -1.0f, 0.0f}, {}, nullptr, nullptr, 1.0f);
    ASSERT_EQ(Pieces().size(), 1u);
    Tavik_Entity_Fragment* const piece = Pieces()[0];

    std::vector<float> alphas;
    for (int frame = 0; frame < 11; ++frame) {
        Frames(1, 0.25f);
        // Stops the test before the next line reads a piece that has already been destroyed.
        ASSERT_EQ(Pieces().size(), 1u) << "after frame " << frame;
        alphas.push_back(piece->GetShapeInstance().GetAlpha());
    }
    // Alpha is the remaining life, held at 1 while a second or more is left. After frame 8 the
    // life is 3 − 8 × 0.25 = 1, and after frame 9 it is 0.75. Steps of 0.25 are exact in binary,
    // so the floats can be compared for equality.
    EXPECT_EQ(alphas, (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f}));
    Frames(1, 0.25f);
    EXPECT_TRUE(Pieces().empty()) << "destroyed when its life reaches 0";
    // The piece must leave the full list of client entities too, not just the list of those that
    // update.
    EXPECT_EQ(Tavik_Entity_Client::s_xList.GetHashed().GetEntryCount(), 0);
}

struct AngleCase {
    const char* name;
    Tavik_Vector_3 angles;
};

// Needs no level or entities, as the conversions are static functions on plain values.
class Angles : public testing::TestWithParam<AngleCase> {};

// Compares matrices and not angles, because several sets of angles can describe one orientation.
// At x = ±π/2 the original y and z cannot be recovered, yet the rebuilt matrix must still match.
TEST_P(Angles, TheAnglesOfAnOrientationRebuildIt) {
    const Tavik_Matrix_3x3 orientation = Tavik_Entity_Ephemeron::OrientationFromAngles(GetParam().angles);
    const Tavik_Matrix_3x3 rebuilt =
        Tavik_Entity_Ephemeron::OrientationFromAngles(Tavik_Entity_Ephemeron::AnglesFromOrientation(orientation));
    for (int row = 0; row < 3; ++row) {
        ExpectNear(rebuilt.GetRow(row), orientation.GetRow(row), 2e-6f, "row " + std::to_string(row));
    }
}

INSTANTIATE_TEST_SUITE_P(Ephemeron, Angles,
                         testing::Values(AngleCase{"Identity", {0.0f, 0.0f, 0.0f}},
                                         AngleCase{"General", {0.4f, -2.5f, 1.1f}},
                                         AngleCase{"UpsideDown", {-1.2f, 3.0f, -3.0f}},
                                         // x = ±π/2: only y − z (or y + z) is defined, and z comes back 0.
                                         AngleCase{"PitchedDown", {1.5707964f, 0.7f, 0.2f}},
                                         AngleCase{"PitchedUp", {-1.5707964f, -0.7f, 0.5f}}),
                         [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

// ---- The animated fragment ----------------------------------------------------------------------------

class AnimatedDebris : public Debris {
protected:
    // The level and entity registries come up first and the animation system last. TearDown takes
    // them down in the reverse order.
    void SetUp() override {
        Debris::SetUp();
        Tavik_Animation_System::Initialise();
    }
    void TearDown() override {
        // The entities hold instances of the skin: they go before it.
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Animation_System::Reset();
        Debris::TearDown();
    }

    // A one-bone skin and a half-second clip under one name, as an animated fragment type needs.
    static uint32_t LoadSkinAndClip(const std::string& name) {
        // The skin and clip are written as chunks in memory and loaded through the level's chunk
        // reader, so they are registered the way loaded data is.
        tools::ChunkWriter chunks;
        tools::SkeletalChunkWriter::Skin(chunks, {.name = name, .parents = {-1}, .restFrames = {{}}});
        tools::ClipRecord clip;
        clip.name = name;
        clip.duration = 0.5f;
        // Both keys hold the same rotation and the position is constant, so the clip moves
        // nothing. Only its length matters to the fade.
        clip.tracks = {{.keys = {{Tavik_Quat(), 0.0f}, {Tavik_Quat(), 1.0f}},
                        .constantPosition = true,
                        .positions = {{0.0f, 0.0f, 0.0f}}}};
        tools::SkeletalChunkWriter::Anim(chunks, clip);
        for (bool read : level_test::ReadChunks(chunks)) {
            EXPECT_TRUE(read);
        }
        // The hash of the shared name serves as the fragment type's id, which ties the type to its
        // skin and clip.
        return Tavik_GetHashID(name.c_str());
    }

    static Tavik_Entity_AnimatedFragment* Animated() {
        const std::vector<Tavik_Entity_Client*> entities = Updating();
        // Null means no entity, more than one, or one of another class. A non-null result
        // therefore also proves that the throw made a single entity.
        return entities.size() == 1 ? dynamic_cast<Tavik_Entity_AnimatedFragment*>(entities[0]) : nullptr;
    }
};

TEST_F(AnimatedDebris, PlaysItsClipThenFadesForASecondAndGoes) {
    const uint32_t id = LoadSkinAndClip("debris_dust");
    // The piece asks for five copies, but an animated type ignores its pieces and makes one
    // fragment.
    AddType(id, {Piece(0x100, 0, 5)}, true);
    const Tavik_Vector_3 velocity(0.0f, 0.0f, 0.0f);
    FS::GenerateFragments(id, {4.0f, -1.0f, 2.0f}, QuarterTurnAboutY(), nullptr, &velocity, 5.0f);

    Tavik_Entity_AnimatedFragment* const fragment = Animated();
    ASSERT_NE(fragment, nullptr) << "one animated fragment in place of the pieces";
    EXPECT_NE(fragment->GetClassification(), 0) << "walked by the update and render lists";
    EXPECT_EQ(fragment->GetCurrentPosition(), Tavik_Vector_3(4.0f, -1.0f, 2.0f));
    // The animation is reached through the fragment's shape instance, so the pointer is used only
    // while Animated() still finds the fragment.
    Tavik_Animation* const animation = fragment->GetShapeInstance().GetAnimation();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->GetSkin(), nullptr);
    EXPECT_EQ(animation->GetSkin()->m_uNameHash, id);
    EXPECT_EQ(animation->GetPrimaryAnimHashID(), id);

    // Drawing advances the clip; the test advances it as a draw would, a tenth of a second a frame.
    auto frame = [&] {
        ++Tavik_Timers::s_uFrameNumber;
        // The clip moves on before the entity update, so the update in the same frame already sees
        // the end of the clip.
        animation->UpdateTimers(0.1f);
        Frames(1, 0.1f);
    };
    // Four frames bring the clip to 0.4 s of its 0.5 s, so the fade must not have begun.
    for (int played = 0; played < 4; ++played) {
        frame();
        EXPECT_EQ(fragment->GetFade(), 1.0f) << "while the clip plays";
    }
    // The clip reaches its end in the fifth frame; from then on the fade falls by the game step, and
    // the instance shows it.
    float expected = 1.0f;
    int fadingFrames = 0;
    while (Animated() != nullptr && fadingFrames < 20) {
        frame();
        ++fadingFrames;
        expected -= 0.1f;
        // Asked again because the frame just run may have destroyed the fragment, and reading its
        // fade would then use a dead pointer.
        if (Animated() != nullptr) {
            EXPECT_NEAR(fragment->GetFade(), expected, 1e-5f) << "fading frame " << fadingFrames;
            EXPECT_EQ(fragment->GetShapeInstance().GetAlpha(), fragment->GetFade());
        }
    }
    // A fade of 1 falling by 0.1 takes ten frames, but 0.1 is not exact in binary. A tiny
    // remainder above 0 after the tenth may cost one more.
    EXPECT_GE(fadingFrames, 10);
    EXPECT_LE(fadingFrames, 11);
    EXPECT_EQ(Animated(), nullptr) << "destroyed a second after the clip's end";
    EXPECT_EQ(Tavik_Entity_Client::s_xList.GetHashed().GetEntryCount(), 0);
}

TEST_F(AnimatedDebris, WithoutAClipItIsDestroyedAtItsFirstUpdate) {
    // No skin or clip is loaded under this id and the type has no pieces, yet the throw still
    // makes the fragment. With no clip to wait for, it skips the second of fading.
    AddType(kDust, {}, true);
    FS::GenerateFragments(kDust, {}, {}, nullptr, nullptr, 1.0f);
    ASSERT_NE(Animated(), nullptr);
    Frames(1);
    EXPECT_EQ(Animated(), nullptr);
}

}  // namespace Tavik_Fragment_System_test_scope
}  // namespace
