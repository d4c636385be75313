// Modules per camera: linking, culling, the players' bit, position and box searches and the culling
// lists, over generated levels read through the level readers.
#include "engine/physics/Tavik_Module_Handler.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/net/Tavik_Network.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {
namespace Tavik_Module_Handler_test_scope {

using level_test::LevelWorldTest;
using level_test::ReadChunks;
using level_test::ThreeModuleWorld;
using level_test::WorldChunks;

// Camera n owns bit n of each module's visible and linked-in bytes, so one byte can hold several
// cameras' results side by side.
constexpr uint8_t kCamera0 = 0x01;
constexpr uint8_t kCamera1 = 0x02;

const Tavik_Vector_3 kPlusX(1.0f, 0.0f, 0.0f);
const Tavik_Vector_3 kMinusX(-1.0f, 0.0f, 0.0f);
const Tavik_Vector_3 kPlusZ(0.0f, 0.0f, 1.0f);

// Gives the network test a non-null server message handler to install.
bool ProcessMessageNowhere(Tavik_Message* /*message*/) { return false; }

class ModuleHandlerTest : public LevelWorldTest {
protected:
    // Reads the world's chunks in one go and fails on the first refused one, naming its index. The
    // ASSERT leaves only this helper, so a calling test still runs on after a failure.
    void Load(const tools::LevelWorld& world) {
        const std::vector<bool> results = ReadChunks(WorldChunks(world));
        for (size_t chunk = 0; chunk < results.size(); ++chunk) {
            ASSERT_TRUE(results[chunk]) << "chunk " << chunk;
        }
    }
    // The camera's update as the frame runs it.
    static void UpdateCamera(uint32_t camera, const Tavik_Vector_3& position, const Tavik_Vector_3& forward) {
        // The camera has to be made current before Look, which places the current camera, and both
        // must come before Update, which works from that camera. The null second argument of
        // Update means no module index is given, so the walk starts from the camera's position.
        Tavik_Camera::SetCurrentCamera(camera);
        Look(position, forward);
        Tavik_Module_System::Update(nullptr, nullptr);
    }
    // One byte per module in index order, so a test can compare a whole level against a single
    // list.
    static std::vector<uint8_t> Visible() {
        std::vector<uint8_t> bytes;
        for (int32_t module = 0; module < Handler().GetNumModules(); ++module) {
            bytes.push_back(Handler().GetVisibleByte(module));
        }
        return bytes;
    }
    // Besides the camera bits this byte carries the players' bit, 0x80, which
    // BuildLinkedInListCallback sets.
    static std::vector<uint8_t> LinkedIn() {
        std::vector<uint8_t> bytes;
        for (int32_t module = 0; module < Handler().GetNumModules(); ++module) {
            bytes.push_back(Handler().GetLinkedInByte(module));
        }
        return bytes;
    }
};

// Four modules for overlap and scenery cases:
//   0 west  x -5..5      links 2
//   1 east  x 3..13      links 3 (overlaps west on x 3..5)
//   2 far   x 100..110   no links
//   3 scenery x 30..40   links 0 (scenery: never linked in)
tools::LevelWorld OverlapWorld() {
    tools::LevelWorld world;
    world.environmentName = "overlap";
    auto room = [](const char* name, float x, std::vector<uint32_t> links, uint32_t flags) {
        tools::LevelModule module;
        module.name = name;
        module.position = {x, 0.0f, 0.0f};
        // The room reaches 5 units to either side of its position, so east at x = 8 covers 3 to 13
        // and overlaps west's -5 to 5 between 3 and 5.
        module.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 4.0f);
        module.links = std::move(links);
        module.moduleFlags = flags;
        return module;
    };
    // Scenery has a link to west on purpose: if a walk ever started from it, west would gain a bit
    // and the tests would show it.
    world.modules = {room("west", 0.0f, {2}, 0), room("east", 8.0f, {3}, 0), room("far", 105.0f, {}, 0),
                     room("scenery", 35.0f, {0}, tools::LevelModule::kScenery)};
    return world;
}

// ---- Linking and culling per camera ------------------------------------------------------------------------

TEST_F(ModuleHandlerTest, EachCameraLinksItsModuleAndOneStepOfLinksAndCullsByItsView) {
    Load(ThreeModuleWorld());
    Tavik_Camera::SetNumberOfCameras(2);
    // Camera 0 in the hall looking along +z: the corridor (to the side) is linked in but out of view.
    UpdateCamera(0, Tavik_Vector_3(0.0f, -2.0f, 0.0f), kPlusZ);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{kCamera0, kCamera0, 0}));
    EXPECT_EQ(Visible(), (std::vector<uint8_t>{kCamera0, 0, 0}));
    // Neither field is a plain union over the linked-in modules: the corridor's flag 0x20 is
    // absent although it is linked in, and the hall's own group, 3, is absent from the mask.
    EXPECT_EQ(Current()->m_uLinkedFlags, 0x10u);
    EXPECT_EQ(Current()->m_uLinkedGroupMask, 1u << 5);

    // Camera 1 in the corridor looking back at the hall: the module without geometry is linked in by
    // the link but has nothing to see; group 40 lies outside the mask.
    UpdateCamera(1, Tavik_Vector_3(20.0f, -2.0f, 0.0f), kMinusX);
    // Camera 1's update adds its own bit and leaves camera 0's in place. Module 2 is reached
    // through the corridor's link, so it has camera 1's bit alone.
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{kCamera0 | kCamera1, kCamera0 | kCamera1, kCamera1}));
    EXPECT_EQ(Visible(), (std::vector<uint8_t>{kCamera0 | kCamera1, kCamera1, 0}));
    // The environment's fields gather over the cameras of one frame: 0x10 | 0x20 gives 0x30, and
    // group 3 joins group 5 in the mask.
    EXPECT_EQ(Current()->m_uLinkedFlags, 0x30u);
    EXPECT_EQ(Current()->m_uLinkedGroupMask, (1u << 5) | (1u << 3));

    // The environment's update clears the gathered flags and mask, so they have to be used between
    // the cameras' updates and this call.
    Tavik_Environment_System::Update();
    EXPECT_EQ(Current()->m_uLinkedFlags, 0u);
    EXPECT_EQ(Current()->m_uLinkedGroupMask, 0u);
}

TEST_F(ModuleHandlerTest, ModuleBehindTheCameraIsCulledEvenWhenLinkedIn) {
    Load(ThreeModuleWorld());
    // From the corridor the hall is one link away but lies towards -x, behind a camera that looks
    // along +x.
    UpdateCamera(0, Tavik_Vector_3(20.0f, -2.0f, 0.0f), kPlusX);
    EXPECT_EQ(LinkedIn()[0], kCamera0);
    EXPECT_EQ(Visible()[0], 0);
    EXPECT_EQ(Visible()[1], kCamera0);
}

TEST_F(ModuleHandlerTest, ANewFrameWipesTheCameraBitsButACameraOutsideEveryModuleKeepsThem) {
    Load(ThreeModuleWorld());
    UpdateCamera(0, Tavik_Vector_3(20.0f, -2.0f, 0.0f), kMinusX);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{kCamera0, kCamera0, kCamera0}));
    // From the hall the walk reaches modules 0 and 1, so module 2 must lose the bit it got from
    // the corridor a frame earlier.
    UpdateCamera(0, Tavik_Vector_3(0.0f, -2.0f, 0.0f), kPlusX);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{kCamera0, kCamera0, 0}));
    // Nowhere (and inside the module without geometry, which no search finds): last frame's bits stay.
    UpdateCamera(0, Tavik_Vector_3(60.0f, -2.0f, 0.0f), kPlusX);
    UpdateCamera(0, Tavik_Vector_3(40.0f, 0.0f, 0.0f), kPlusX);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{kCamera0, kCamera0, 0}));
}

TEST_F(ModuleHandlerTest, AGivenModuleIndexStartsTheWalkWhereverTheCameraIs) {
    Load(ThreeModuleWorld());
    Tavik_Camera::SetCurrentCamera(0);
    Look(Tavik_Vector_3(0.0f, -2.0f, 0.0f), kPlusX);
    // The camera stands in the hall, whose links stop at the corridor. Module 2 gets its bit only
    // if the walk starts from the given index instead of the camera's position.
    const int32_t corridor = 1;
    Tavik_Module_System::Update(nullptr, &corridor);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{kCamera0, kCamera0, kCamera0}));
    // An index past the three modules still wipes the camera's bits and then links nothing,
    // whereas a camera found in no module, with no index given, keeps them.
    const int32_t outside = 7;
    Tavik_Module_System::Update(nullptr, &outside);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(ModuleHandlerTest, WithoutLinksEveryModuleIsDrawnAndNoneIsCulled) {
    Load(ThreeModuleWorld());
    Tavik_Module_System::UseModLinks = false;
    UpdateCamera(0, Tavik_Vector_3(0.0f, -2.0f, 0.0f), kPlusZ);
    // The same view culls the corridor when links are in use. Here even the module without
    // geometry is marked visible, while the linked-in bytes stay 0.
    EXPECT_EQ(Visible(), (std::vector<uint8_t>{kCamera0, kCamera0, kCamera0}));
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(ModuleHandlerTest, WithoutFrustumCullingEveryLinkedInModuleIsVisible) {
    Load(ThreeModuleWorld());
    // The hall behind the camera and the module without geometry both stay invisible with culling
    // on, so their bits show that linking alone decides now.
    Handler().m_bFrustumCull = false;
    UpdateCamera(0, Tavik_Vector_3(20.0f, -2.0f, 0.0f), kPlusX);
    EXPECT_EQ(Visible(), (std::vector<uint8_t>{kCamera0, kCamera0, kCamera0}));
}

TEST_F(ModuleHandlerTest, CullingFromAFixedPositionUsesItInPlaceOfTheCamera) {
    Load(ThreeModuleWorld());
    Handler().m_bCullFromFixedPosition = true;
    // The camera stands in the corridor looking +x; culling as if it stood 60 units back along -x sees
    // the hall in front of it.
    Handler().m_xFixedCullPosition = Tavik_Vector_3(-60.0f, -2.0f, 0.0f);
    UpdateCamera(0, Tavik_Vector_3(20.0f, -2.0f, 0.0f), kPlusX);
    // The same camera place and direction leave the hall culled when no fixed position is used.
    EXPECT_EQ(Visible()[0], kCamera0);
    // The camera must hold its own position again once culling is done, or the frame would be
    // drawn from the culling point.
    EXPECT_EQ(Tavik_Camera::s_pxCurrentCamera->m_xPosition, Tavik_Vector_3(20.0f, -2.0f, 0.0f));
}

TEST_F(ModuleHandlerTest, OverlappingModulesBothLinkInAndSceneryLinksNothing) {
    Load(OverlapWorld());
    // x = 4 lies in west's -5 to 5 and in east's 3 to 13, so the walk starts from two modules at
    // once.
    UpdateCamera(0, Tavik_Vector_3(4.0f, -2.0f, 0.0f), kPlusZ);
    // West and east contain the camera; their links add far and (by east's own link) the scenery module.
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{kCamera0, kCamera0, kCamera0, kCamera0}));
    // A camera standing only in the scenery module starts no walk: nothing is linked in for it.
    UpdateCamera(1, Tavik_Vector_3(35.0f, -2.0f, 0.0f), kPlusZ);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{kCamera0, kCamera0, kCamera0, kCamera0}));
    // Camera 1 is still current. Naming the scenery module by index starts no walk for it either,
    // so its bit 0x02 appears nowhere, not even on west, to which scenery links.
    const int32_t scenery = 3;
    Tavik_Module_System::Update(nullptr, &scenery);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{kCamera0, kCamera0, kCamera0, kCamera0}));
}

// ---- The players' bit -------------------------------------------------------------------------------------

TEST_F(ModuleHandlerTest, PlayersBitMarksTheModulesAroundAPointAndTheirLinks) {
    Load(ThreeModuleWorld());
    // Equal corners make a box of no size, so the tree query becomes a point query. It hits the
    // corridor, and the callback marks that module and the two it links to.
    Handler().TestModuleTree(Tavik_Bounding_Box(Tavik_Vector_3(20, -1, 0), Tavik_Vector_3(20, -1, 0)),
                             &Tavik_Module_System::BuildLinkedInListCallback);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{0x80, 0x80, 0x80}));
    Handler().ClearPlayersBit();
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{0, 0, 0}));
    // Out-of-range and scenery modules are left alone.
    Tavik_Module_System::BuildLinkedInListCallback(9);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(ModuleHandlerTest, SceneryModulesGetNoPlayersBit) {
    Load(OverlapWorld());
    // Neither scenery nor west, the module it links to, is marked.
    Tavik_Module_System::BuildLinkedInListCallback(3);
    EXPECT_EQ(LinkedIn(), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(ModuleHandlerTest, SeenByAnyCameraAsksTheActiveCamerasOrThePlayersBitOnANetwork) {
    Load(ThreeModuleWorld());
    Tavik_Camera::SetNumberOfCameras(2);
    // Camera 1 looks along +z from the hall, so the corridor is linked in for it but outside its
    // view. The query below still answers true, which shows that it goes by the linked-in bits.
    UpdateCamera(1, Tavik_Vector_3(0.0f, -2.0f, 0.0f), kPlusZ);
    // Makes a camera without bits current, so the query has to look through the other cameras to
    // find module 1.
    Tavik_Camera::SetCurrentCamera(0);
    EXPECT_TRUE(Handler().IsModuleSeenByAnyCamera(1));
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 1u);  // the camera asked last stays current
    EXPECT_FALSE(Handler().IsModuleSeenByAnyCamera(2));
    // The corridor still carries camera 1's bit, but an inactive camera is not asked, so the
    // answer changes without another update.
    Tavik_Camera::s_axCameraStorage[1].m_bActive = false;
    EXPECT_FALSE(Handler().IsModuleSeenByAnyCamera(1));

    // Both are process-wide. They are saved here and put back at the end, and the checks between
    // are EXPECTs, which do not return, so the restoring lines are reached.
    const bool savedExternal = Tavik_Network::s_bExternalNetworkActive;
    const auto savedHandler = Tavik_Network::s_pfnProject_ServerMessageHandler;
    Tavik_Network::s_bExternalNetworkActive = true;
    Tavik_Network::s_pfnProject_ServerMessageHandler = &ProcessMessageNowhere;
    // On an external network the players' bit decides, and no module has it yet.
    EXPECT_FALSE(Handler().IsModuleSeenByAnyCamera(1));
    // Marks the hall and, through its link, the corridor, which is the module asked about next.
    Tavik_Module_System::BuildLinkedInListCallback(0);
    EXPECT_TRUE(Handler().IsModuleSeenByAnyCamera(1));
    Tavik_Network::s_bExternalNetworkActive = savedExternal;
    Tavik_Network::s_pfnProject_ServerMessageHandler = savedHandler;
}

// ---- Searches -----------------------------------------------------------------------------------------------

TEST_F(ModuleHandlerTest, ModuleIndexFromPosition) {
    Load(OverlapWorld());
    struct Case {
        const char* name;
        Tavik_Vector_3 point;
        int32_t hint;
        bool includeScenery;
        // A list, because a point inside two overlapping modules may be answered with either one;
        // which comes first depends on the tree.
        std::vector<int32_t> accepted;
    };
    // Faces count as inside: (13, 0, 5) lies on the edge of east and is still found. A hint is
    // used only if that module exists and contains the point; otherwise the search goes on as if
    // there were none.
    const Case cases[] = {
        {"InsideWest", {-4.0f, -1.0f, 0.0f}, -1, false, {0}},
        {"OnEastsFarFace", {13.0f, 0.0f, 5.0f}, -1, false, {1}},
        {"HintContainingThePointWins", {4.0f, -1.0f, 0.0f}, 1, false, {1}},
        {"HintOutsideIsIgnored", {-4.0f, -1.0f, 0.0f}, 2, false, {0}},
        {"HintOutOfRangeIsIgnored", {-4.0f, -1.0f, 0.0f}, 40, false, {0}},
        {"InsideBothWithoutHint", {4.0f, -1.0f, 0.0f}, -1, false, {0, 1}},
        {"SceneryOnlyWhenAsked", {35.0f, -1.0f, 0.0f}, -1, false, {-1}},
        {"SceneryWhenAsked", {35.0f, -1.0f, 0.0f}, -1, true, {3}},
        {"Nowhere", {60.0f, -1.0f, 0.0f}, -1, true, {-1}},
    };
    for (const Case& row : cases) {
        const int32_t found = Handler().GetModuleIndexFromPosition(row.point, row.hint, row.includeScenery);
        EXPECT_NE(std::find(row.accepted.begin(), row.accepted.end(), found), row.accepted.end())
            << row.name << ": " << found;
    }
}

TEST_F(ModuleHandlerTest, ModuleWithoutGeometryIsFoundByNoSearch) {
    Load(ThreeModuleWorld());
    // The hint names the very module the point and box lie in, so this also shows that a hint
    // cannot stand in for missing geometry.
    int32_t hint = 2;
    EXPECT_EQ(Handler().GetModuleIndexFromPosition(Tavik_Vector_3(40.0f, 0.0f, 0.0f), 2, true), -1);
    EXPECT_FALSE(Handler().IsPointInVisibleModule(Tavik_Vector_3(40.0f, 0.0f, 0.0f), hint));
    Tavik_Bounding_Box box;
    EXPECT_FALSE(Handler().GetBoundingBoxOfModule(2, box));
    EXPECT_FALSE(Handler().DoesBBIntersectVisibleModule(Tavik_Bounding_Box(39, 41, -1, 1, -1, 1), hint));
    // A failed search writes -1 into the hint, so a caller that passes it on to the next search
    // starts afresh.
    EXPECT_EQ(hint, -1);
}

TEST_F(ModuleHandlerTest, VisibleAndLinkedInBoxAndPointSearches) {
    Load(ThreeModuleWorld());
    UpdateCamera(0, Tavik_Vector_3(0.0f, -2.0f, 0.0f), kPlusZ);
    int32_t hint = -1;
    EXPECT_TRUE(Handler().IsPointInVisibleModule(Tavik_Vector_3(16.0f, -1.0f, 0.0f), hint));
    EXPECT_EQ(hint, 1);  // linked in for camera 0, though out of its view
    hint = -1;
    // The box search goes by the visible bits, unlike the point search above, which accepts a
    // module that is merely linked in. The same box inside the corridor is therefore found by the
    // linked-in search below.
    EXPECT_FALSE(Handler().DoesBBIntersectVisibleModule(Tavik_Bounding_Box(15, 16, -1, 0, 0, 1), hint));
    EXPECT_EQ(hint, -1);
    // Stretched back to x = 4, the box reaches the visible hall, and the hint reports module 0
    // although the box also covers part of the corridor.
    EXPECT_TRUE(Handler().DoesBBIntersectVisibleModule(Tavik_Bounding_Box(4, 16, -1, 0, 0, 1), hint));
    EXPECT_EQ(hint, 0);
    EXPECT_TRUE(Handler().DoesBBIntersectLinkedInModule(Tavik_Bounding_Box(15, 16, -1, 0, 0, 1)));
    EXPECT_FALSE(Handler().DoesBBIntersectLinkedInModule(Tavik_Bounding_Box(50, 60, -1, 0, 0, 1)));
    EXPECT_TRUE(Handler().DoesBBIntersectLinkedInModule(Tavik_Bounding_Box(15, 16, -1, 0, 0, 1), 1));
}

TEST_F(ModuleHandlerTest, SearchesBeforeALevelFindNothing) {
    // Module 0 does not exist yet, so the searches must check the hint before using it.
    int32_t hint = 0;
    EXPECT_EQ(Handler().GetModuleIndexFromPosition(Tavik_Vector_3(), 0, true), -1);
    EXPECT_FALSE(Handler().IsPointInVisibleModule(Tavik_Vector_3(), hint));
    EXPECT_FALSE(Handler().DoesBBIntersectVisibleModule(Tavik_Bounding_Box(-1, 1, -1, 1, -1, 1), hint));
    EXPECT_FALSE(Handler().DoesBBIntersectLinkedInModule(Tavik_Bounding_Box(-1, 1, -1, 1, -1, 1)));
    EXPECT_EQ(Handler().GetCollisionMeshForModule(0), nullptr);
}

TEST_F(ModuleHandlerTest, PolygonTreeQueryOfOneModule) {
    Load(ThreeModuleWorld());
    // Static so that the lambda can use it without a capture and still convert to a plain function
    // pointer. It outlives a run of the test, hence the clear that follows.
    static std::vector<uint32_t> polygons;
    polygons.clear();
    // A box around the corridor's floor centre touches the floor (and nothing else) in the level's space.
    Handler().TestTreeForModule(1, Tavik_Bounding_Box(19.5f, 20.5f, -0.5f, 0.5f, -0.5f, 0.5f),
                                [](uint32_t polygon) { polygons.push_back(polygon); });
    ASSERT_EQ(polygons.size(), 1u);
    // Any index below 5 will do, because the order of the room's polygons is not fixed here.
    EXPECT_LT(polygons[0], 5u);
    polygons.clear();
    // Without a polygon tree the query reports nothing, even for a box that spans the whole level.
    Handler().TestTreeForModule(2, Tavik_Bounding_Box(-1e6f, 1e6f, -1e6f, 1e6f, -1e6f, 1e6f),
                                [](uint32_t polygon) { polygons.push_back(polygon); });
    EXPECT_TRUE(polygons.empty());
}

// ---- Culling lists ----------------------------------------------------------------------------------------

TEST_F(ModuleHandlerTest, FixedCullingListOverflowsIntoMinusOne) {
    Load(OverlapWorld());
    const Tavik_Bounding_Box everything(-1e6f, 1e6f, -1e6f, 1e6f, -1e6f, 1e6f);
    // Filled with 9, which is no module index here, so an entry that was not written stands out.
    int16_t list[4] = {9, 9, 9, 9};
    Handler().TestModuleTree(everything, &Tavik_Module_Handler::CullingListModuleCallback);
    Tavik_Module_Handler::FillModuleList(list);
    // Scenery is skipped: three modules and the terminator.
    std::vector<int16_t> found(list, list + 3);
    // Sorted because the order in which the tree reports modules is not part of what is tested.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int16_t>{0, 1, 2}));
    EXPECT_EQ(list[3], -1);

    // Five modules reported: entry 0 becomes -1, the count stays 4 and no terminator is written.
    for (uint32_t module : {0u, 1u, 2u, 0u, 1u}) {
        // The callbacks are static and reach the modules through this pointer, so it has to be set
        // when they are called directly.
        Tavik_Module_Handler::s_pxCallbackHandler = &Handler();
        Tavik_Module_Handler::CullingListModuleCallback(module);
    }
    Tavik_Module_Handler::s_pxCallbackHandler = nullptr;
    EXPECT_EQ(Tavik_Module_Handler::s_usNumModulesInList, 4u);
    int16_t overflowed[5] = {9, 9, 9, 9, 9};
    Tavik_Module_Handler::FillModuleList(overflowed);
    // Modules 0, 1, 2 and 0 fill the four entries; the fifth does not fit and turns entry 0 into
    // -1. Repeated modules are kept, and the last 9 shows that nothing was written past the four.
    EXPECT_EQ(std::vector<int16_t>(overflowed, overflowed + 5), (std::vector<int16_t>{-1, 1, 2, 0, 9}));
    // Filling the list also empties it, so the next query starts from a count of 0.
    EXPECT_EQ(Tavik_Module_Handler::s_usNumModulesInList, 0u);
}

TEST_F(ModuleHandlerTest, VariableCullingListKeepsItsLimit) {
    Load(OverlapWorld());
    Tavik_Module_Handler::SetLengthOfVariableLengthCullingList(20);
    // A limit of 20 is cut to 16, the most the variable list takes.
    EXPECT_EQ(Tavik_Module_Handler::s_usMaxNumModulesInVariableList, 16u);
    Tavik_Module_Handler::SetLengthOfVariableLengthCullingList(2);
    // Reaches into west (-5 to 5) and east (3 to 13) and no other module, so the query reports
    // exactly two.
    const Tavik_Bounding_Box westAndEast(-1, 6, -1, 0, -1, 1);
    int16_t list[16];
    Handler().TestModuleTree(westAndEast, &Tavik_Module_Handler::VariableLengthCullingListCallback);
    EXPECT_TRUE(Tavik_Module_Handler::FillVariableLengthModuleList(list));
    // Two modules fill entries 0 and 1, exactly the limit, which still counts as fitting, and the
    // terminator follows them.
    EXPECT_EQ(list[2], -1);
    Tavik_Module_Handler::SetLengthOfVariableLengthCullingList(1);
    Handler().TestModuleTree(westAndEast, &Tavik_Module_Handler::VariableLengthCullingListCallback);
    // Two modules against a limit of 1: the call returns false and entry 0 is -1, so a caller that
    // ignores the result reads an empty list.
    EXPECT_FALSE(Tavik_Module_Handler::FillVariableLengthModuleList(list));
    EXPECT_EQ(list[0], -1);
    // The limit is static and would carry over into later tests, so it goes back to 16.
    Tavik_Module_Handler::SetLengthOfVariableLengthCullingList(16);
}

TEST_F(ModuleHandlerTest, CullingListsIgnoreModulesBeforePreLoad) {
    // The handler is set but has no modules loaded, so the callbacks must ignore index 0 instead
    // of adding it to their lists.
    Tavik_Module_Handler::s_pxCallbackHandler = &Handler();
    Tavik_Module_Handler::CullingListModuleCallback(0);
    Tavik_Module_Handler::VariableLengthCullingListCallback(0);
    Tavik_Module_Handler::s_pxCallbackHandler = nullptr;
    EXPECT_EQ(Tavik_Module_Handler::s_usNumModulesInList, 0u);
    EXPECT_EQ(Tavik_Module_Handler::s_usNumModulesInVariableList, 0u);
}

}  // namespace Tavik_Module_Handler_test_scope
}  // namespace
