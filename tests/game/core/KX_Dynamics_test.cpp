// The independent dynamics system: slaves placed by the master's placement, riding along as it moves,
// simulated in its frame, the find-polygon callback of that frame, and the requests it refuses (a fifth
// slave, a stranger's teleport, a second master).
#include "game/core/KX_Dynamics.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"

namespace {
namespace KX_Dynamics_test_scope {

// The GUID the fixture registers its master under; kMaster + 1 stands for a GUID that has no
// system.
constexpr uint32_t kMaster = 4000;
// Set as the game time of a frame, so 50 updates cover one second and 20 updates 0.4 seconds.
constexpr float kFrame = 0.02f;

// A quarter turn about y: local +x points along world -z.
const Tavik_Matrix_3x3 kQuarterTurnY(0, 0, 1, 0, 1, 0, -1, 0, 0);
// A quarter turn about z: the master's own "down" (+y) points along world -x.
const Tavik_Matrix_3x3 kQuarterTurnZ(0, -1, 0, 1, 0, 0, 0, 0, 1);

// Compares each component by itself. The default tolerance absorbs float rounding from the matrix
// transforms; tests in which a slave settles by simulation pass a wider one of 0.02.
void ExpectVector(const Tavik_Vector_3& xActual, const Tavik_Vector_3& xExpected, float fTolerance = 1e-4f) {
    EXPECT_NEAR(xActual.x, xExpected.x, fTolerance);
    EXPECT_NEAR(xActual.y, xExpected.y, fTolerance);
    EXPECT_NEAR(xActual.z, xExpected.z, fTolerance);
}

void ExpectMatrix(const Tavik_Matrix_3x3& xActual, const Tavik_Matrix_3x3& xExpected) {
    for (int iRow = 0; iRow < 3; ++iRow) {
        for (int iColumn = 0; iColumn < 3; ++iColumn) {
            EXPECT_NEAR(xActual.m[iRow][iColumn], xExpected.m[iRow][iColumn], 1e-5f) << iRow << "," << iColumn;
        }
    }
}

// Each test starts with one master already registered. The dynamics system, the timers and
// KX_Dynamics are static state shared by the whole process, so the fixture has to put them into a
// known condition and restore them itself.
class IndependentDynamics : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before Make, which allocates its blocks from this system.
        Tavik_Dynamics_System::Initialise();
        Tavik_Dynamics_System::s_fGravity = 20.0f;
        // Saved before it is overwritten on the next line, so that TearDown can put back the value
        // found here.
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kFrame;
        // Clears any system still registered. Since a second master is refused, a leftover one
        // would make the AddIndependentDynamicsSystem call below do nothing.
        KX_Dynamics::Shutdown();
        m_pxMaster = Make(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
        // The master is handed the address of a fixture member, so the deck must outlive the
        // master's use of it. It does: TearDown runs before the fixture's members are destroyed.
        m_pxMaster->SetCollisionObject(&m_xDeck);
        // The turn makes the master's axes differ from the world's, so a slave placed without
        // applying the master's orientation would end up somewhere else and fail the checks.
        m_pxMaster->SetOrientation(kQuarterTurnY);
        m_pxMaster->SetPosition({100, -5, 0});
        KX_Dynamics::AddIndependentDynamicsSystem(kMaster, m_pxMaster);
    }
    // Undoes SetUp from the top layer down: KX_Dynamics was given blocks allocated from the
    // dynamics system, so it is shut down before that system is.
    void TearDown() override {
        KX_Dynamics::Shutdown();
        Tavik_Dynamics_System::Reset();
        Tavik_Dynamics_System::Shutdown();
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
    }

    static Tavik_Dynamic_Object* Make(TAVIK_DYNAMIC_BLOCK_TYPE eKind) {
        // Starts as null so that the check below notices an allocation that leaves the pointer
        // unset. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        Tavik_Dynamic_Object* pxObject = nullptr;
        Tavik_Dynamics_System::AllocateDynamicsBlock(pxObject, eKind);
        EXPECT_NE(pxObject, nullptr);
        return pxObject;
    }
    // A rider that stays put unless something moves it.
    static Tavik_Dynamic_Object* StillRider() {
        Tavik_Dynamic_Object* const pxRider = Make(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        // With gravity off, updates do not pull the rider down, so its relative placement stays
        // what the test gave it. Tests about falling or settling call Make directly and keep
        // gravity.
        pxRider->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
        return pxRider;
    }
    // Recomputes the world position as the master's orientation applied to the relative position,
    // plus the master's position. With the placement from SetUp, (1, -2, 0) becomes (0, -2, -1)
    // and then (100, -7, -1). It reads the master's present placement, so after moving the master
    // call Update first.
    void ExpectRidesAt(const Tavik_Dynamic_Object* pxSlave, const Tavik_Vector_3& xRelative) const {
        ExpectVector(pxSlave->GetPosition(),
                     m_pxMaster->GetOrientation().Transform(xRelative) + m_pxMaster->GetPosition());
    }
    // Looks a slave up under kMaster. Null means that the GUID is not aboard, which is how the
    // tests recognise a refused or removed slave, so check for null before dereferencing.
    static const Tavik_Vector_3* RelativePosition(uint32_t uSlave) {
        const Tavik_Matrix_3x3* pxOrientation = nullptr;
        const Tavik_Vector_3* pxPosition = nullptr;
        if (KX_Dynamics::GetPosAndOriRelativeToIndependentDynamicsSystem(kMaster, uSlave, &pxOrientation,
                                                                         &pxPosition) == nullptr) {
            return nullptr;
        }
        return pxPosition;
    }

    // The master's shape: a deck 10 wide and 1 deep whose top (y = 0) is where riders stand.
    Tavik_Collision_Box m_xDeck{-5, 5, 0, 1, -5, 5};
    // Allocated by Make from the dynamics system; the fixture does not delete it.
    Tavik_Dynamic_Object* m_pxMaster = nullptr;
    float m_fSavedGameTime = 0.0f;
};

TEST_F(IndependentDynamics, InsertPlacesTheSlaveByTheMasterAndRemoveGivesItBack) {
    Tavik_Dynamic_Object* const pxSlave = StillRider();
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 11, pxSlave, Tavik_Maths::IdentityMatrix3x3, {1, -2, 0});
    // (1, -2, 0) turned a quarter about y is (0, -2, -1).
    ExpectVector(pxSlave->GetPosition(), {100, -7, -1});
    // The slave was inserted with the identity as its relative orientation, so its world
    // orientation is the master's own.
    ExpectMatrix(pxSlave->GetOrientation(), kQuarterTurnY);
    // A slave is simulated by KX_Dynamics::Update in the master's frame. The main update has to
    // skip it, or it would be moved a second time in world space.
    EXPECT_TRUE(pxSlave->IsExcludedFromMainUpdate());

    // Removal has two effects: the object returns to the main update, and its GUID is no longer
    // found in the system.
    KX_Dynamics::RemoveFromIndependentDynamicsSystem(kMaster, 11);
    EXPECT_FALSE(pxSlave->IsExcludedFromMainUpdate());
    EXPECT_EQ(RelativePosition(11), nullptr);
}

TEST_F(IndependentDynamics, FifthSlaveIsRefused) {
    // Keeps the objects so that one of them can be inserted again once all four slots are taken.
    std::vector<Tavik_Dynamic_Object*> xRiders;
    for (uint32_t uSlave = 0; uSlave < 4; ++uSlave) {
        xRiders.push_back(StillRider());
        KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 20 + uSlave, xRiders.back(),
                                                         Tavik_Maths::IdentityMatrix3x3,
                                                         {static_cast<float>(uSlave), 0, 0});
    }
    Tavik_Dynamic_Object* const pxFifth = StillRider();
    // A position unlike the requested (7, 7, 7), so that a refused insert can be seen to have left
    // the object alone.
    pxFifth->SetPosition({1, 2, 3});
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 99, pxFifth, Tavik_Maths::IdentityMatrix3x3, {7, 7, 7});

    // A refusal must have no side effects: no entry for the GUID, no exclusion from the main
    // update (nothing would simulate the object then), and no change of position.
    EXPECT_EQ(RelativePosition(99), nullptr);
    EXPECT_FALSE(pxFifth->IsExcludedFromMainUpdate());
    ExpectVector(pxFifth->GetPosition(), {1, 2, 3});
    for (uint32_t uSlave = 0; uSlave < 4; ++uSlave) {
        ASSERT_NE(RelativePosition(20 + uSlave), nullptr);
        ExpectVector(*RelativePosition(20 + uSlave), {static_cast<float>(uSlave), 0, 0});
    }

    // A rider already aboard may still be placed again while the system is full.
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 22, xRiders[2], Tavik_Maths::IdentityMatrix3x3,
                                                     {0, -3, 0});
    // GUID 22 went in at (2, 0, 0). Inserting it again replaces that placement instead of needing
    // a fifth slot, and the object moves at once, without an Update.
    ExpectVector(*RelativePosition(22), {0, -3, 0});
    ExpectRidesAt(xRiders[2], {0, -3, 0});
}

TEST_F(IndependentDynamics, TeleportMovesOnlySlavesOfTheSystem) {
    Tavik_Dynamic_Object* const pxSlave = StillRider();
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 11, pxSlave, Tavik_Maths::IdentityMatrix3x3, {0, 0, 0});
    Tavik_Dynamic_Object* const pxStranger = StillRider();
    pxStranger->SetPosition({1, 2, 3});

    // GUID 12 was never inserted, so the call finds no slave to move; both the outside object and
    // the real slave must keep their places.
    KX_Dynamics::TeleportRelativeToIndependentDynamicsSystem(kMaster, 12, kQuarterTurnY, {2, 0, 0});
    ExpectVector(pxStranger->GetPosition(), {1, 2, 3});
    ExpectVector(*RelativePosition(11), {0, 0, 0});
    ExpectRidesAt(pxSlave, {0, 0, 0});
    // The wrong master moves nobody either.
    KX_Dynamics::TeleportRelativeToIndependentDynamicsSystem(kMaster + 1, 11, kQuarterTurnY, {2, 0, 0});
    ExpectVector(*RelativePosition(11), {0, 0, 0});

    // Master and slave both match now. The move takes effect without an Update: (2, 0, 0) turns to
    // (0, 0, -2), which puts the slave at (100, -5, -2) in the world.
    KX_Dynamics::TeleportRelativeToIndependentDynamicsSystem(kMaster, 11, kQuarterTurnY, {2, 0, 0});
    ExpectVector(*RelativePosition(11), {2, 0, 0});
    ExpectRidesAt(pxSlave, {2, 0, 0});
    // The world orientation combines the master's quarter turn with the slave's own relative one,
    // giving a half turn about y.
    ExpectMatrix(pxSlave->GetOrientation(), kQuarterTurnY * kQuarterTurnY);
}

TEST_F(IndependentDynamics, OneMasterAtATime) {
    Tavik_Dynamic_Object* const pxOther = Make(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    pxOther->SetPosition({-50, 0, 0});
    // The fixture's master is already registered, so this one is refused; the queries below show
    // that the first master's placement still answers.
    KX_Dynamics::AddIndependentDynamicsSystem(kMaster + 1, pxOther);
    const Tavik_Matrix_3x3* pxOrientation = nullptr;
    const Tavik_Vector_3* pxPosition = nullptr;
    KX_Dynamics::GetIndependentDynamicsSystemPosAndOri(kMaster, &pxOrientation, &pxPosition);
    ExpectVector(*pxPosition, {100, -5, 0});
    ExpectMatrix(*pxOrientation, kQuarterTurnY);

    // Any other GUID: identity and zero.
    KX_Dynamics::GetIndependentDynamicsSystemPosAndOri(kMaster + 1, &pxOrientation, &pxPosition);
    ExpectVector(*pxPosition, {0, 0, 0});
    ExpectMatrix(*pxOrientation, Tavik_Maths::IdentityMatrix3x3);

    // Deleting by a GUID that is not the registered master's leaves the system in use; the
    // matching GUID then frees it.
    KX_Dynamics::DeleteIndependentDynamicsSystem(kMaster + 1);
    EXPECT_TRUE(KX_Dynamics::g_axIndependentSystems[0].IsInUse());
    KX_Dynamics::DeleteIndependentDynamicsSystem(kMaster);
    EXPECT_FALSE(KX_Dynamics::g_axIndependentSystems[0].IsInUse());
}

TEST_F(IndependentDynamics, ReinsertedSlaveKeepsItsPlacementInTheFirstSlot) {
    Tavik_Dynamic_Object* const pxA = StillRider();
    Tavik_Dynamic_Object* const pxB = StillRider();
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 1, pxA, Tavik_Maths::IdentityMatrix3x3, {1, 0, 0});
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 2, pxB, Tavik_Maths::IdentityMatrix3x3, {2, 0, 0});
    // Frees slot 0 while B stays in slot 1, which leaves a free slot ahead of B's existing entry.
    KX_Dynamics::RemoveFromIndependentDynamicsSystem(kMaster, 1);
    // Slot 0 is free again: B takes it as well, and its new placement goes to slot 0.
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 2, pxB, Tavik_Maths::IdentityMatrix3x3, {3, 0, 0});
    const KX_Dynamics_IndependentSystem& xSystem = KX_Dynamics::g_axIndependentSystems[0];
    // The insert took the free slot 0 before reaching B's entry in slot 1, so GUID 2 now occupies
    // both. The lookup answers with slot 0's placement, (3, 0, 0). A change to the slot search or
    // to the lookup order has to keep the two in agreement.
    EXPECT_EQ(xSystem.m_axSlaves[0].m_uGUID, 2u);
    EXPECT_EQ(xSystem.m_axSlaves[1].m_uGUID, 2u);
    ExpectVector(xSystem.m_axSlaves[0].m_xRelativePosition, {3, 0, 0});
    ExpectVector(*RelativePosition(2), {3, 0, 0});
}

TEST_F(IndependentDynamics, SlaveRidesAlongAsTheMasterMoves) {
    // Made with gravity left on, because the slave has to settle on the deck by simulation.
    Tavik_Dynamic_Object* const pxSlave = Make(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    // Just above the deck: it settles on it, and is carried however the master moves.
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 11, pxSlave, Tavik_Maths::IdentityMatrix3x3,
                                                     {2, -0.01f, 1});
    for (int iFrame = 0; iFrame < 10; ++iFrame) {
        // The master moves before each Update, so the update carries the slave to the new
        // placement. Ten steps of 1.5 take the master from x = 100 to x = 115.
        m_pxMaster->SetPosition(m_pxMaster->GetPosition() + Tavik_Vector_3(1.5f, 0, 0));
        KX_Dynamics::Update();
    }
    // Changes the master's orientation in a single step. The relative position must survive it:
    // (2, 0, 1) now turns to (0, 2, 1), so the slave belongs near (115, -3, 1).
    m_pxMaster->SetOrientation(kQuarterTurnZ);
    KX_Dynamics::Update();

    ASSERT_NE(RelativePosition(11), nullptr);
    ExpectVector(*RelativePosition(11), {2, 0, 1}, 0.02f);
    // Uses the relative position as measured, not the ideal one, so the small settling error drops
    // out and the default tight tolerance can apply.
    ExpectRidesAt(pxSlave, *RelativePosition(11));
    ExpectMatrix(pxSlave->GetOrientation(), kQuarterTurnZ);
    EXPECT_TRUE(pxSlave->IsExcludedFromMainUpdate());
}

TEST_F(IndependentDynamics, SlaveFallsOntoTheDeckAlongTheMastersOwnDown) {
    // Tilts the deck so that world down and the master's down differ. Gravity along world +y would
    // act along the master's +x and change the slave's relative x, which is expected to stay 1.
    m_pxMaster->SetOrientation(kQuarterTurnZ);
    Tavik_Dynamic_Object* const pxSlave = Make(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 11, pxSlave, Tavik_Maths::IdentityMatrix3x3, {1, -1, 2});
    // Taking 20 as the acceleration, a fall of one unit lasts about 0.32 seconds, or some 16
    // frames of 0.02. Fifty frames leave time to come to rest as well.
    for (int iFrame = 0; iFrame < 50; ++iFrame) {
        KX_Dynamics::Update();
    }
    // One unit along the master's y, onto the deck's top; nothing sideways.
    ASSERT_NE(RelativePosition(11), nullptr);
    ExpectVector(*RelativePosition(11), {1, 0, 2}, 0.02f);
    ExpectRidesAt(pxSlave, *RelativePosition(11));
}

TEST_F(IndependentDynamics, InactiveAndNonDynamicSlavesAreCarriedButNotSimulated) {
    Tavik_Dynamic_Object* const pxInactive = Make(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    // Gravity stays on, so it is the inactive flag that has to keep this slave from falling; the
    // turret below is left out because of its block type.
    pxInactive->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    Tavik_Dynamic_Object* const pxTurret = Make(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 11, pxInactive, Tavik_Maths::IdentityMatrix3x3,
                                                     {1, -1, 0});
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 12, pxTurret, Tavik_Maths::IdentityMatrix3x3,
                                                     {-1, -1, 0});
    // Twenty frames are 0.4 seconds, longer than the roughly 0.32 a one-unit fall takes, so a
    // slave simulated by mistake would have reached the deck by the end.
    for (int iFrame = 0; iFrame < 20; ++iFrame) {
        m_pxMaster->SetPosition(m_pxMaster->GetPosition() + Tavik_Vector_3(0, 0, 1));
        KX_Dynamics::Update();
    }
    // Still a unit above the deck, and where the master now is.
    ExpectVector(*RelativePosition(11), {1, -1, 0});
    ExpectVector(*RelativePosition(12), {-1, -1, 0});
    // The master ends at (100, -5, 20), so this slave's (1, -1, 0) belongs at (100, -6, 19):
    // carried the whole way although it was not simulated.
    ExpectRidesAt(pxInactive, {1, -1, 0});
    ExpectRidesAt(pxTurret, {-1, -1, 0});
}

TEST_F(IndependentDynamics, FindPolygonsGivesTheDeckThenTheOtherRiders) {
    Tavik_Dynamic_Object* const pxMover = StillRider();
    Tavik_Dynamic_Object* const pxOther = StillRider();
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 11, pxMover, Tavik_Maths::IdentityMatrix3x3, {0, 0, 0});
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 12, pxOther, Tavik_Maths::IdentityMatrix3x3, {3, -1, 0});
    // The callback takes the derived type. The cast holds because StillRider asks for a
    // TAVIK_DYNAMIC_BLOCK_DYNAMIC block.
    auto* const pxMoverObject = static_cast<Tavik_Dynamic_DynamicObject*>(pxMover);
    // Covers just the middle of the deck, yet all twelve of the deck's triangles are expected,
    // including those of its sides at x = -5 and 5: the callback does not cut the deck down to
    // this box.
    const Tavik_Bounding_Box xAnywhere(-1, 1, -1, 1, -1, 1);

    // The callback finds its system and the moving slave through these statics, so the test sets
    // them by hand to call it outside Update. The GUID is what lets it leave out the mover's own
    // box.
    KX_Dynamics_IndependentSystem::s_pxCurSystem = &KX_Dynamics::g_axIndependentSystems[0];
    KX_Dynamics_IndependentSystem::s_uCurSlaveGUID = 11;
    std::vector<Tavik_Collision_Poly> xPolys(64);
    const uint32_t uAll =
        KX_Dynamics_IndependentSystem::FindCollisionPolyCallback(pxMoverObject, xAnywhere, xPolys.data(), 64);
    // The deck's twelve triangles at the origin, then the other rider's box (not the mover's own).
    ASSERT_EQ(uAll, 24u);
    // The bounds are the deck's own, around the origin, although the master stands at x = 100: the
    // polygons are given in the master's frame, in which the slaves are simulated.
    for (uint32_t uPoly = 0; uPoly < 12; ++uPoly) {
        for (const Tavik_Vector_3& xVertex : xPolys[uPoly].m_axVertex) {
            EXPECT_TRUE(xVertex.x >= -5 && xVertex.x <= 5 && xVertex.y >= 0 && xVertex.y <= 1) << uPoly;
        }
    }
    // The other rider's box where it stands in the master's frame.
    Tavik_Bounding_Box xRiderBox = pxOther->GetCollisionObject()->GetBoundingBox();
    xRiderBox.Translate({3, -1, 0});
    for (uint32_t uPoly = 12; uPoly < 24; ++uPoly) {
        for (const Tavik_Vector_3& xVertex : xPolys[uPoly].m_axVertex) {
            EXPECT_TRUE(xVertex.x >= xRiderBox.minX - 1e-4f && xVertex.x <= xRiderBox.maxX + 1e-4f &&
                        xVertex.y >= xRiderBox.minY - 1e-4f && xVertex.y <= xRiderBox.maxY + 1e-4f)
                << uPoly;
        }
    }
    // A mover that ignores objects meets only the deck; the offered space is never exceeded.
    pxMover->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    // The deck does not count as an object for this flag; without it a rider that ignores objects
    // would fall through the floor.
    EXPECT_EQ(KX_Dynamics_IndependentSystem::FindCollisionPolyCallback(pxMoverObject, xAnywhere, xPolys.data(), 64),
              12u);
    pxMover->ClearFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    // Room for 15 holds the deck's 12 triangles and 3 of the other rider's 12, so the limit can
    // cut a box short and must be checked per polygon, not per object.
    EXPECT_EQ(KX_Dynamics_IndependentSystem::FindCollisionPolyCallback(pxMoverObject, xAnywhere, xPolys.data(), 15),
              15u);
    // Static state outlives the test, so it is put back to its idle values; the null system is
    // also the condition for the last check.
    KX_Dynamics_IndependentSystem::s_pxCurSystem = nullptr;
    KX_Dynamics_IndependentSystem::s_uCurSlaveGUID = KX_Dynamics_IndependentSystem::NO_GUID;
    // Outside the system's update nothing is offered.
    EXPECT_EQ(KX_Dynamics_IndependentSystem::FindCollisionPolyCallback(pxMoverObject, xAnywhere, xPolys.data(), 64),
              0u);
}

TEST_F(IndependentDynamics, UpdateLeavesNoCallbackInstalled) {
    Tavik_Dynamic_Object* const pxSlave = Make(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    // Inserted a unit above the deck with gravity on, so the update has an active slave to
    // simulate.
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, 11, pxSlave, Tavik_Maths::IdentityMatrix3x3, {0, -1, 0});
    KX_Dynamics::Update();
    // These hooks belong to the shared dynamics system. Left installed, they would have ordinary
    // objects in the main update tested against the master's deck and riders, in the wrong frame.
    EXPECT_EQ(Tavik_Dynamics_System::g_pfnFindCollObjCB, nullptr);
    EXPECT_EQ(Tavik_Dynamics_System::g_pfnFindCollPolyCB, nullptr);
    // The current system and slave are cleared too, so a callback arriving between updates offers
    // no polygons.
    EXPECT_EQ(KX_Dynamics_IndependentSystem::s_pxCurSystem, nullptr);
    EXPECT_EQ(KX_Dynamics_IndependentSystem::s_uCurSlaveGUID, KX_Dynamics_IndependentSystem::NO_GUID);
}

}  // namespace KX_Dynamics_test_scope
}  // namespace
