// Line of sight against the level (sidedness, ignore and test-for masks, materials, the nearest of
// several modules, modules without geometry) and against the level and then the entities.
#include "engine/physics/Tavik_LOS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_Maths.h"
#include "engine/entities/Tavik_ServerEntity_PhysicalObject.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/render/Tavik_Material_System.h"
#include "tests/engine/physics/LOSTestSupport.h"

namespace {
namespace Tavik_LOS_test_scope {

using los_test::kAlongX;
using los_test::kRayY;
using los_test::kRayZ;
using los_test::Wall;

// ---- The records -----------------------------------------------------------------------------------

struct InitialiseCase {
    // Becomes part of the test's name, so it has to be unique within its table and made of
    // letters, digits or underscores.
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; they
    // reach kOrigin and kDirection as constants of the namespace.
    void (*initialise)(Tavik_LOS_InputData& xInput);
    float maxDistance;
    uint32_t options;
    uint32_t ignoreMask;
    uint32_t testForMask;
};

// The components differ from one another and from the 9s written beforehand, so a swapped or
// forgotten one shows.
const Tavik_Vector_3 kOrigin(1, 2, 3);
const Tavik_Vector_3 kDirection(0, 0, 2);  // kept as given, not normalised

const InitialiseCase kInitialiseCases[] = {
    {"OriginDirectionGuid", [](Tavik_LOS_InputData& x) { x.Initialise(kOrigin, kDirection, 7); }, 1.0e30f, 0, 8,
     0xFFFFFFFFu},
    {"MaxDistance", [](Tavik_LOS_InputData& x) { x.Initialise(kOrigin, kDirection, 7, 25.0f); }, 25.0f, 0, 8,
     0xFFFFFFFFu},
    {"CoarseFlag", [](Tavik_LOS_InputData& x) { x.Initialise(kOrigin, kDirection, 7, true); }, 1.0e30f, 0x80000000u, 8,
     0xFFFFFFFFu},
    {"MaxDistanceAndFlag", [](Tavik_LOS_InputData& x) { x.Initialise(kOrigin, kDirection, 7, 25.0f, true); }, 25.0f,
     0x80000000u, 8, 0xFFFFFFFFu},
    {"IgnoreMask", [](Tavik_LOS_InputData& x) { x.Initialise(kOrigin, kDirection, 7, 25.0f, false, 0x30u); }, 25.0f, 0,
     0x30, 0xFFFFFFFFu},
    {"TestForMask",
     [](Tavik_LOS_InputData& x) { x.Initialise(kOrigin, kDirection, 7, 25.0f, true, 0x30u, 0x100u); }, 25.0f,
     0x80000000u, 0x30, 0x100},
    {"Constructor", [](Tavik_LOS_InputData& x) { x = Tavik_LOS_InputData(kOrigin, kDirection, 7, 25.0f, true); },
     25.0f, 0x80000000u, 8, 0xFFFFFFFFu},
};

// Each row calls one overload, and the fourth argument's type selects it: 25.0f is a maximum
// distance, a bare true is the flag, which ends up as the top bit of the options. What a form does
// not take must come out as the default: 1.0e30 for the distance, 8 for the ignore mask and all
// bits for the test-for mask.
class InitialiseForms : public ::testing::TestWithParam<InitialiseCase> {};

// Every form sets every field, so a reused request keeps nothing of its last use.
TEST_P(InitialiseForms, SetEveryField) {
    const InitialiseCase& xCase = GetParam();
    Tavik_LOS_InputData xInput;
    xInput.Initialise({9, 9, 9}, {9, 9, 9}, 9, 9.0f, true, 0xFFu, 0xFFu);
    // This bit appears in no expected value. A form that only set or cleared its own flag bit
    // would leave it standing and fail the comparison of the options.
    xInput.m_uOptions = 0x40000000u;
    xCase.initialise(xInput);
    los_test::ExpectVector(xInput.m_xOrigin, kOrigin);
    los_test::ExpectVector(xInput.m_xDirection, kDirection);
    EXPECT_EQ(xInput.m_uIgnoreGUID, 7u);
    EXPECT_EQ(xInput.m_fMaxDistance, xCase.maxDistance);
    EXPECT_EQ(xInput.m_uOptions, xCase.options);
    EXPECT_EQ(xInput.m_uPolyFlagsToIgnore, xCase.ignoreMask);
    EXPECT_EQ(xInput.m_uPolyFlagsToTestFor, xCase.testForMask);
}

INSTANTIATE_TEST_SUITE_P(Cases, InitialiseForms, ::testing::ValuesIn(kInitialiseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LOSOutputRecord, ResetClearsTheHitButKeepsModuleAndPolygon) {
    Tavik_LOS_OutputData xOutput;
    // Every field is first given a value that differs from its reset value, so a field that
    // Reset() forgets cannot pass by chance.
    xOutput.RecordSurfaceHit(3.0f, 0x0101, 1005, {0, -1, 0});
    xOutput.m_uEntityGUID = 44;
    xOutput.m_iPart = 2;
    xOutput.m_iSubPart = 3;
    xOutput.m_bHitEnvironment = true;
    xOutput.m_bStartedInside = true;
    xOutput.m_iModule = 6;
    xOutput.m_iPoly = 17;
    xOutput.Reset(12.0f);
    // The distance takes the argument and not 0, so a cleared record reads as nothing found up to
    // that distance.
    EXPECT_EQ(xOutput.m_fDistance, 12.0f);
    EXPECT_EQ(xOutput.m_uEntityGUID, 0u);
    EXPECT_EQ(xOutput.m_iPart, -1);
    EXPECT_EQ(xOutput.m_iSubPart, -1);
    EXPECT_EQ(xOutput.m_sMaterial, -1);
    EXPECT_EQ(xOutput.m_uPolyFlags, 0);
    los_test::ExpectVector(xOutput.m_xNormal, {0, 0, 0});
    EXPECT_FALSE(xOutput.m_bHitEnvironment);
    EXPECT_FALSE(xOutput.m_bStartedInside);
    // Module and polygon survive a reset, so after a miss they can still describe an earlier hit.
    // Read them only when m_bHitEnvironment is set.
    EXPECT_EQ(xOutput.m_iModule, 6);
    EXPECT_EQ(xOutput.m_iPoly, 17);
}

// ---- The level cast -------------------------------------------------------------------------------

class LevelLOS : public los_test::LOSLevelTest {};

struct LevelCase {
    const char* name;
    // Flags of the wall's polygon, as opposed to meshFlags, which apply to the module's whole
    // mesh.
    uint16_t wallFlags;
    uint16_t meshFlags;
    // Gives the wall a texture file whose material lets shots through, while the polygon's own
    // flags stay as wallFlags says.
    bool shootThroughMaterial;
    // Only x varies between the rows; y and z are fixed at kRayY and kRayZ, a line that meets the
    // wall.
    float originX;
    float directionX;
    float maxDistance;
    uint32_t ignoreMask;
    uint32_t testForMask;
    bool hit;
    // Measured from originX and compared only when hit is true; the rows that miss carry 0 here.
    float distance;
};

// Short names for the defaults of a request. A row that names them behaves like a ray for which
// the caller chose no masks and no distance.
constexpr uint32_t kDefaultIgnore = Tavik_LOS_InputData::DEFAULT_POLY_FLAGS_TO_IGNORE;
constexpr uint32_t kAll = Tavik_LOS_InputData::TEST_FOR_ALL;
constexpr float kFar = Tavik_LOS_InputData::DEFAULT_MAX_DISTANCE;

// One wall at x = 5 whose front face looks towards -x.
const LevelCase kLevelCases[] = {
    {"FrontFaceStops", 0, 0, false, 0, 1, kFar, kDefaultIgnore, kAll, true, 5},
    {"BackOfOneSidedPasses", 0, 0, false, 10, -1, kFar, kDefaultIgnore, kAll, false, 0},
    {"BackOfTwoSidedStops", 0x0001, 0, false, 10, -1, kFar, kDefaultIgnore, kAll, true, 5},
    {"ShootThroughFlagPassesDefaultRay", 0x0008, 0, false, 0, 1, kFar, kDefaultIgnore, kAll, false, 0},
    {"ShootThroughFlagStopsWithoutIgnoreMask", 0x0008, 0, false, 0, 1, kFar, 0, kAll, true, 5},
    {"ShootThroughMaterialPassesDefaultRay", 0, 0, true, 0, 1, kFar, kDefaultIgnore, kAll, false, 0},
    {"ShootThroughMaterialStopsWithoutIgnoreMask", 0, 0, true, 0, 1, kFar, 0, kAll, true, 5},
    {"TestForMaskFindsItsKind", 0x0100, 0, false, 0, 1, kFar, kDefaultIgnore, 0x0100, true, 5},
    {"TestForMaskPassesOtherKinds", 0x0200, 0, false, 0, 1, kFar, kDefaultIgnore, 0x0100, false, 0},
    {"TestForAllHitsEveryKind", 0x0200, 0, false, 0, 1, kFar, kDefaultIgnore, kAll, true, 5},
    {"TestForMaskFindsNothingUnflagged", 0, 0, false, 0, 1, kFar, kDefaultIgnore, 0x0100, false, 0},
    {"MeshFlagsIgnoredSkipTheModule", 0, 0x0040, false, 0, 1, kFar, 0x0040, kAll, false, 0},
    {"MeshFlagsNotIgnoredStillHit", 0, 0x0040, false, 0, 1, kFar, kDefaultIgnore, kAll, true, 5},
    {"StartOnThePlaneHitsAtZero", 0, 0, false, 5, 1, kFar, kDefaultIgnore, kAll, true, 0},
    {"BeyondMaximumDistanceMisses", 0, 0, false, 0, 1, 4.9f, kDefaultIgnore, kAll, false, 0},
    {"JustWithinMaximumDistanceHits", 0, 0, false, 0, 1, 5.1f, kDefaultIgnore, kAll, true, 5},
};

// The level fixture is not parameterised itself, so the parameter comes in through
// WithParamInterface as a second base.
class LevelCastTable : public los_test::LOSLevelTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelCastTable, OneWall) {
    const LevelCase& xCase = GetParam();
    // File index -1 leaves the wall without a material, which is why the material check below
    // expects -1 for such walls.
    tools::LevelModule xWall = Wall(5.0f, xCase.wallFlags, xCase.shootThroughMaterial ? kShootThroughFile : -1);
    // Set before Load(), because the cast works on the module as it was handed over. A bit shared
    // with the ignore mask rules out the whole module, whatever its polygons carry.
    xWall.mesh->flags = xCase.meshFlags;
    Load({xWall});

    Tavik_LOS_InputData xInput;
    xInput.Initialise({xCase.originX, kRayY, kRayZ}, {xCase.directionX, 0, 0}, 999, xCase.maxDistance, false,
                      xCase.ignoreMask, xCase.testForMask);
    const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEnvironment(xInput);

    // The returned record is shared by all casts, so everything is checked before another one is
    // made.
    EXPECT_EQ(pxOutput->m_bHitEnvironment, xCase.hit);
    EXPECT_EQ(pxOutput->m_uEntityGUID, 0u);
    if (xCase.hit) {
        EXPECT_NEAR(pxOutput->m_fDistance, xCase.distance, 1e-4f);
        // The normal is that of the surface and is not turned towards the ray. In
        // BackOfTwoSidedStops the ray starts at x = 10 and travels along -x, and the normal is
        // still -x, pointing the same way as the ray.
        los_test::ExpectVector(pxOutput->m_xNormal, {-1, 0, 0});
        // The level has one module with one quad, so both indices can only be 0.
        EXPECT_EQ(pxOutput->m_iModule, 0);
        EXPECT_EQ(pxOutput->m_iPoly, 0);
        // A shoot-through material adds 0x0008 to the polygon's flags. That bit is in the default
        // ignore mask, which is how such a wall lets the default ray pass although its wallFlags
        // are 0.
        const uint16_t uExpectedFlags =
            static_cast<uint16_t>(xCase.wallFlags | (xCase.shootThroughMaterial ? 0x0008 : 0));
        EXPECT_EQ(pxOutput->m_uPolyFlags, uExpectedFlags);
        EXPECT_EQ(pxOutput->m_sMaterial, xCase.shootThroughMaterial ? m_sShootThroughMaterial : -1);
    } else {
        // Nothing hit: the record reads as reset to the maximum distance.
        EXPECT_EQ(pxOutput->m_fDistance, xCase.maxDistance);
        EXPECT_EQ(pxOutput->m_sMaterial, -1);
        EXPECT_EQ(pxOutput->m_uPolyFlags, 0);
        los_test::ExpectVector(pxOutput->m_xNormal, {0, 0, 0});
    }
    // Holds for the row that starts on the plane as well: it reports a hit at distance 0, not a
    // start inside.
    EXPECT_FALSE(pxOutput->m_bStartedInside);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelCastTable, ::testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelLOS, NearestOfSeveralModulesWhateverTheirOrder) {
    // The nearest wall is neither first nor last, so taking the first or the last module that is
    // hit would give 15 or 10 where 5 is right.
    Load({Wall(15.0f), Wall(5.0f), Wall(10.0f)});
    Tavik_LOS_InputData xInput;
    xInput.Initialise({0, kRayY, kRayZ}, kAlongX, 999);
    const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEnvironment(xInput);
    ASSERT_TRUE(pxOutput->m_bHitEnvironment);
    EXPECT_NEAR(pxOutput->m_fDistance, 5.0f, 1e-4f);
    EXPECT_EQ(pxOutput->m_iModule, 1);

    // From between the walls the next one along is found.
    xInput.Initialise({7, kRayY, kRayZ}, kAlongX, 999);
    EXPECT_NEAR(Tavik_LOS::TestAgainstEnvironment(xInput)->m_fDistance, 3.0f, 1e-4f);
    // Read from the static record, which is the one the cast returns a pointer to. The wall at 10
    // was loaded third, hence index 2, and 10 - 7 gives the distance of 3.
    EXPECT_EQ(Tavik_LOS::s_xData.m_iModule, 2);
}

TEST_F(LevelLOS, BothHalvesOfAQuadStop) {
    Load({Wall(5.0f)});
    // (y, z) points in the first triangle (P0, P1, P2) and in the second (P2, P3, P0).
    for (const Tavik_Vector_3& xStart : {Tavik_Vector_3(0, -3, 1), Tavik_Vector_3(0, -1, -1)}) {
        Tavik_LOS_InputData xInput;
        xInput.Initialise(xStart, kAlongX, 999);
        const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEnvironment(xInput);
        // The start point goes into the message because both passes share this line, and only the
        // point tells which triangle failed.
        EXPECT_TRUE(pxOutput->m_bHitEnvironment) << xStart.y << "," << xStart.z;
        EXPECT_NEAR(pxOutput->m_fDistance, 5.0f, 1e-4f);
    }
    // Past the wall's edge nothing is hit.
    Tavik_LOS_InputData xInput;
    // Same x and direction as before; only y moves off the wall, so the miss is due to its edge
    // and not to the distance.
    xInput.Initialise({0, -5, 0}, kAlongX, 999);
    EXPECT_FALSE(Tavik_LOS::TestAgainstEnvironment(xInput)->m_bHitEnvironment);
}

TEST_F(LevelLOS, ModuleWithoutCollisionMeshIsSkipped) {
    Load({Wall(5.0f), Wall(10.0f)});
    // The module tree still leads to module 0, which now has no geometry.
    Tavik_Module* const pxModule = Handler().GetModuleData(0);
    ASSERT_NE(pxModule, nullptr);
    delete pxModule->m_pxCollisionMesh;
    // The cast recognises a module without geometry by the null pointer; left as it was, the
    // pointer would lead into freed memory.
    pxModule->m_pxCollisionMesh = nullptr;

    Tavik_LOS_InputData xInput;
    xInput.Initialise({0, kRayY, kRayZ}, kAlongX, 999);
    const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEnvironment(xInput);
    ASSERT_TRUE(pxOutput->m_bHitEnvironment);
    EXPECT_EQ(pxOutput->m_iModule, 1);
    EXPECT_NEAR(pxOutput->m_fDistance, 10.0f, 1e-4f);
}

TEST_F(LevelLOS, SharedRecordCountAndMasks) {
    Load({Wall(5.0f), Wall(10.0f)});
    const uint32_t uCountBefore = Tavik_LOS::s_uLOSTestCount;
    Tavik_LOS_InputData xFirst;
    xFirst.Initialise({0, kRayY, kRayZ}, kAlongX, 999);
    Tavik_LOS_InputData xSecond;
    xSecond.Initialise({7, kRayY, kRayZ}, kAlongX, 999, kFar, false, 0x0002, 0x0F00);
    const Tavik_LOS_OutputData* const pxFirst = Tavik_LOS::TestAgainstEnvironment(xFirst);
    // Has to be read before the second cast, which overwrites the record that pxFirst points to.
    EXPECT_NEAR(pxFirst->m_fDistance, 5.0f, 1e-4f);
    const Tavik_LOS_OutputData* const pxSecond = Tavik_LOS::TestAgainstEnvironment(xSecond);
    // One record: the first answer is gone.
    EXPECT_EQ(pxFirst, pxSecond);
    EXPECT_FALSE(pxFirst->m_bHitEnvironment);  // nothing carries 0x0F00
    EXPECT_EQ(Tavik_LOS::s_uLOSTestCount, uCountBefore + 2);
    // The masks of the last cast stay for direct users of the level cast.
    EXPECT_EQ(Tavik_LOS::s_uPolyFlagsToIgnore, 0x0002u);
    EXPECT_EQ(Tavik_LOS::s_uPolyFlagsToTestFor, 0x0F00u);
}

TEST_F(LevelLOS, LevelCastWithoutRecordsTouchesNothing) {
    Load({Wall(5.0f)});
    Tavik_LOS_InputData xInput;
    xInput.Initialise({0, kRayY, kRayZ}, kAlongX, 999);
    Tavik_LOS_OutputData xOutput;
    // 77 and 42 are marks that a cast into this level would replace with 5 and 0. The module is
    // set by hand because Reset() leaves it alone.
    xOutput.Reset(77.0f);
    xOutput.m_iModule = 42;
    // Either record missing makes the call return false. Only this first call is given xOutput, so
    // the two checks at the end are about a missing request.
    EXPECT_FALSE(Handler().FindPolyInLOS_New(nullptr, &xOutput));
    EXPECT_FALSE(Handler().FindPolyInLOS_New(&xInput, nullptr));
    EXPECT_EQ(xOutput.m_fDistance, 77.0f);
    EXPECT_EQ(xOutput.m_iModule, 42);
}

TEST_F(LevelLOS, NoLevelFindsNothing) {
    // Nothing is loaded and no entity exists, so the record must come back as reset to the
    // request's 50 units.
    Tavik_LOS_InputData xInput;
    xInput.Initialise({0, kRayY, kRayZ}, kAlongX, 999, 50.0f);
    const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEverything(xInput);
    EXPECT_FALSE(pxOutput->m_bHitEnvironment);
    EXPECT_EQ(pxOutput->m_fDistance, 50.0f);
    EXPECT_EQ(pxOutput->m_uEntityGUID, 0u);
}

// ---- Level and entities ----------------------------------------------------------------------------

// A server physical object whose body is a sphere: what a machine without a client tests.
class SphereBody : public Tavik_ServerEntity_PhysicalObject {
public:
    // Tavik_Entity_Server is a virtual base, so the most derived class has to construct it. The
    // guid given here is the one that counts; whatever the physical object's constructor would
    // pass on to that base is ignored.
    SphereBody(uint32_t uGuid, uint16_t uClassification, const Tavik_Vector_3& xCentre, float fRadius)
        : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(0), m_xCentre(xCentre), m_fRadius(fRadius) {
        // An inherited member cannot stand in the initialiser list, so it is assigned here.
        m_usClassification = uClassification;
    }
    // Both pointers are followed without a check, so the caller must supply both records.
    bool LOSTest(const Tavik_LOS_InputData* pxInput, Tavik_LOS_OutputData* pxOutput) const override {
        return los_test::SphereHit(GetGuid(), m_xCentre, m_fRadius, *pxInput, *pxOutput);
    }
    Tavik_Vector_3 m_xCentre;
    float m_fRadius;
};

// One wall at x = 10.
class EverythingLOS : public los_test::LOSEntityWorld {
protected:
    void SetUp() override {
        // The override replaces the fixture's own SetUp(), so that has to be called here, and
        // before the level is loaded.
        LOSEntityWorld::SetUp();
        Load({Wall(10.0f)});
    }
};
using los_test::SphereRenderable;

TEST_F(EverythingLOS, EntityInFrontOfTheWallIsTheHit) {
    auto* const pxEntity = Sphere(20, {5, kRayY, kRayZ});
    const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEverything(Ray());
    EXPECT_EQ(pxOutput->m_uEntityGUID, pxEntity->GetGuid());
    EXPECT_NEAR(pxOutput->m_fDistance, 4.0f, 1e-4f);
    // The level is cast first and finds the wall at 10, so the flag must be taken back when the
    // nearer entity becomes the hit.
    EXPECT_FALSE(pxOutput->m_bHitEnvironment);
    los_test::ExpectVector(pxOutput->m_xNormal, {-1, 0, 0});
}

TEST_F(EverythingLOS, EntityBehindTheWallIsNotTheHit) {
    // The front of this sphere is at 14, behind the wall at 10.
    auto* const pxEntity = Sphere(20, {15, kRayY, kRayZ});
    const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEverything(Ray());
    EXPECT_EQ(pxOutput->m_uEntityGUID, 0u);
    EXPECT_NEAR(pxOutput->m_fDistance, 10.0f, 1e-4f);
    EXPECT_TRUE(pxOutput->m_bHitEnvironment);
    // It was asked, and found nothing nearer than the wall.
    EXPECT_EQ(pxEntity->m_iTests, 1);
}

TEST_F(EverythingLOS, NearestOfSeveralEntities) {
    // The spheres are met at 6, 2 and 4. The nearest was created second but has the lowest
    // classification, so neither order of creation nor a later, farther hit may decide the result.
    Sphere(30, {7, kRayY, kRayZ});
    auto* const pxNear = Sphere(20, {3, kRayY, kRayZ});
    Sphere(25, {5, kRayY, kRayZ});
    const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEverything(Ray());
    EXPECT_EQ(pxOutput->m_uEntityGUID, pxNear->GetGuid());
    EXPECT_NEAR(pxOutput->m_fDistance, 2.0f, 1e-4f);
}

TEST_F(EverythingLOS, IgnoredAndDestroyedEntitiesAreNotAsked) {
    // Both spheres stand in front of the wall, at 2 and 4, so either would be the hit if it were
    // asked. The counters at 0 show that they are passed over before their own test runs.
    auto* const pxIgnored = Sphere(20, {3, kRayY, kRayZ});
    auto* const pxDestroyed = Sphere(20, {5, kRayY, kRayZ});
    pxDestroyed->SetAsDestroyed();
    const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEverything(Ray(pxIgnored->GetGuid()));
    EXPECT_EQ(pxOutput->m_uEntityGUID, 0u);
    EXPECT_TRUE(pxOutput->m_bHitEnvironment);
    EXPECT_EQ(pxIgnored->m_iTests, 0);
    EXPECT_EQ(pxDestroyed->m_iTests, 0);
}

TEST_F(EverythingLOS, RequestIgnoringNobodyAsksAnEntityWithoutGuid) {
    // The next entity created takes this value as its guid, which gives one that a request without
    // an ignored guid could mistake for the entity to leave out.
    Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
    auto* const pxNameless = new SphereRenderable(20, {5, kRayY, kRayZ}, 1.0f);
    ASSERT_EQ(pxNameless->GetGuid(), Tavik_Entity::kGuidNone);
    Tavik_LOS::TestAgainstEverything(Ray(Tavik_LOS_InputData::NO_GUID));
    EXPECT_EQ(pxNameless->m_iTests, 1);
    // The sphere is recognised by its distance, 4 against 10 for the wall, since its guid is the
    // value that stands for none.
    EXPECT_NEAR(Tavik_LOS::s_xData.m_fDistance, 4.0f, 1e-4f);
}

TEST_F(EverythingLOS, EnvironmentCastLeavesEntitiesAlone) {
    auto* const pxEntity = Sphere(20, {5, kRayY, kRayZ});
    const Tavik_LOS_OutputData* const pxOutput = Tavik_LOS::TestAgainstEnvironment(Ray());
    EXPECT_EQ(pxOutput->m_uEntityGUID, 0u);
    EXPECT_NEAR(pxOutput->m_fDistance, 10.0f, 1e-4f);
    // At distance 4 the sphere would have beaten the wall, so a counter of 0 shows that the entity
    // pass did not run.
    EXPECT_EQ(pxEntity->m_iTests, 0);
}

TEST_F(EverythingLOS, MachineWithoutClientTestsServerBodies) {
    auto* const pxRenderable = Sphere(20, {3, kRayY, kRayZ});
    auto* const pxBody = new SphereBody(300, 7, {5, kRayY, kRayZ}, 1.0f);
    // Without a client message handler the machine counts as having no client. The pointer is a
    // process-wide static, so it is kept here and put back straight after the cast; the last check
    // depends on it.
    const Tavik_ProjectMessageHandler pfnClient = Tavik_Network::s_pfnProject_ClientMessageHandler;
    Tavik_Network::s_pfnProject_ClientMessageHandler = nullptr;
    // Copied by value, because the cast at the end of the test writes to the same shared record.
    const Tavik_LOS_OutputData xServerOnly = *Tavik_LOS::TestAgainstEverything(Ray());
    Tavik_Network::s_pfnProject_ClientMessageHandler = pfnClient;

    EXPECT_EQ(xServerOnly.m_uEntityGUID, pxBody->GetGuid());
    // The renderable would be met at 2, nearer than the body at 4, so the 4 shows that it took no
    // part.
    EXPECT_NEAR(xServerOnly.m_fDistance, 4.0f, 1e-4f);
    EXPECT_EQ(pxRenderable->m_iTests, 0);

    // With a client the renderables are the entities, and the server bodies are not asked.
    EXPECT_EQ(Tavik_LOS::TestAgainstEverything(Ray())->m_uEntityGUID, pxRenderable->GetGuid());
}

TEST_F(EverythingLOS, FindEntityInLOSWithoutRecordsDoesNothing) {
    auto* const pxEntity = Sphere(20, {5, kRayY, kRayZ});
    Tavik_LOS_InputData xInput = Ray();
    Tavik_LOS_OutputData xOutput;
    // The sphere lies on the ray, so with both records present it would be asked. Its counter
    // staying at 0 shows that either missing record ends the call before the walk over the
    // entities.
    Tavik_Entity_System::FindEntityInLOS(nullptr, &xOutput);
    Tavik_Entity_System::FindEntityInLOS(&xInput, nullptr);
    EXPECT_EQ(pxEntity->m_iTests, 0);
}

}  // namespace Tavik_LOS_test_scope
}  // namespace
