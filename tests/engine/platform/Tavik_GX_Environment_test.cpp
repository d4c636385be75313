// The level geometry: reading the resource (totals checked before anything is placed), drawing per camera
// and visible module as the recorder logs it, the photon lighting and the mirrored water pass, and one
// whole picture of a small generated level drawn by the executor.
#include "engine/platform/Tavik_GX_Environment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/PictureFixture.h"
#include "tools/lib/LevelGeometryWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TplWriter.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_GX_Environment_test_scope {

using tools::LevelGeometry;
using tools::LevelGeometryMesh;
using tools::LevelGeometryWriter;
using Env = Tavik_GX_Environment;

// The payload is destroyed on return, so whatever a test reads or draws afterwards has to lie in
// memory the environment owns.
bool Load(const LevelGeometry& geometry) {
    const std::vector<uint8_t> payload = LevelGeometryWriter::Payload(geometry);
    return Env::Initialise(payload.data(), static_cast<uint32_t>(payload.size()));
}

// A floor quad of side 2 around (x, 0, z), its corners in the order drawn from above.
LevelGeometryMesh FloorTile(float x, float z, int32_t material = 0) {
    // The corner with the smallest x comes first, so a tile at x = 10 starts with a vertex at x =
    // 9. DrawLog relies on this to tell the tiles apart.
    return LevelGeometryWriter::Quad({x - 1, 0, z - 1}, {x + 1, 0, z - 1}, {x + 1, 0, z + 1}, {x - 1, 0, z + 1},
                                     material);
}

// The word is put together by shifts, so the result does not depend on the byte order of the
// machine running the test.
float BigEndianFloat(const uint8_t* bytes) {
    const uint32_t word = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// ---- Reading ---------------------------------------------------------------------------------------------------

class EnvironmentReading : public testing::Test {
protected:
    void SetUp() override {
        Tavik_Material_System::Initialise();
        // Taken after the material system is up, so that system's own allocations cannot count as
        // blocks of the environment.
        allocationsBefore_ = Tavik_Wii_MEM2::s_uNumAllocations;
    }
    // The environment goes first and the count is compared before the material system shuts down,
    // which keeps the balance to the environment's blocks alone.
    void TearDown() override {
        Env::Shutdown();
        EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, allocationsBefore_) << "every block of the bank is given back";
        Tavik_Material_System::Shutdown();
    }
    uint32_t allocationsBefore_ = 0;
};

// Two tiles with four corners each share one block for positions, one for texture coordinates and
// one for display lists. The second mesh has to start exactly where the first one's share ends.
TEST_F(EnvironmentReading, MeshesTakeTheirShareOfTheSharedBlocksInFileOrder) {
    Tavik_Material_System::NewConversionList(2);
    // The argument is the number the file uses for the material; the returned index is what the
    // strips must hold after loading. The second tile below names material 1.
    const int32_t translucent = Tavik_Material_System::CreateMaterial(1);
    ASSERT_NE(translucent, -1);
    // This bit on the material is what the second mesh's FLAG_TRANSLUCENT is expected to come
    // from; the mesh data carries no such mark here.
    Tavik_Material_System::GetMaterial(translucent)->m_uFlags = 0x2;

    LevelGeometry geometry;
    geometry.exportFlags = LevelGeometry::kNormalTable;
    geometry.normals = {{0, -1, 0}, {1, 0, 0}};
    geometry.meshes = {FloorTile(0, 0, 0), FloorTile(10, 0, 1)};
    geometry.meshes[1].strips[0].keptWord = 0xABCD;
    // A strip whose vertex count and list disagree: 9 vertices but no list bytes. The count must
    // be kept as written and the list pointer left null.
    tools::LevelGeometryStrip empty;
    empty.material = 0;
    empty.vertexCountField = 9;
    empty.displayList = std::vector<uint8_t>{};
    geometry.meshes[1].strips.push_back(empty);
    ASSERT_TRUE(Load(geometry));

    ASSERT_TRUE(Env::IsLoaded());
    ASSERT_EQ(Env::s_uNumberOfMeshes, 2u);
    ASSERT_NE(Env::s_pxNormalTable, nullptr);
    EXPECT_EQ(Env::s_uNormalTableEntries, 2u);
    // An entry's y lies 4 bytes in, after x, so this reads the -1 of the first normal (0, -1, 0).
    EXPECT_EQ(BigEndianFloat(Env::s_pxNormalTable + 4), -1.0f) << "the table is kept big-endian for the GPU";
    const Tavik_GX_Env_Mesh& first = *Env::GetMesh(0);
    const Tavik_GX_Env_Mesh& second = *Env::GetMesh(1);
    EXPECT_EQ(first.m_pucPositions, Env::s_pxAllPositions);
    // A position takes 12 bytes, three floats, so the second mesh starts at byte 48. A texture
    // coordinate takes 4 bytes, which puts its start at byte 16.
    EXPECT_EQ(second.m_pucPositions, Env::s_pxAllPositions + 4 * 12);
    EXPECT_EQ(second.m_pucTexCoords, Env::s_psAllTexCoords + 4 * 4);
    EXPECT_EQ(BigEndianFloat(second.m_pucPositions), 9.0f) << "the second tile's first corner x";
    EXPECT_EQ(second.m_xBoundingBox.minX, 9.0f);
    EXPECT_EQ(second.m_xBoundingBox.maxZ, 1.0f);
    EXPECT_EQ(first.m_pxStrips[0].m_pucDisplayList, Env::s_pvDisplayListMem);
    // Lists lie back to back with no gap: the second starts at the first one's length, which
    // therefore has to include any padding stored with it.
    EXPECT_EQ(second.m_pxStrips[0].m_pucDisplayList, Env::s_pvDisplayListMem + first.m_pxStrips[0].m_uDisplayListLength);
    EXPECT_EQ(second.m_pxStrips[0].m_uKeptWord, 0xABCDu);
    EXPECT_EQ(second.m_pxStrips[0].m_iMaterial, translucent) << "the file's material number is converted";
    EXPECT_EQ(second.m_pxStrips[1].m_pucDisplayList, nullptr) << "a list of length 0 reads nothing";
    EXPECT_EQ(second.m_pxStrips[1].m_uVertexCount, 9u);
    EXPECT_EQ(first.m_ucFlags & Tavik_GX_Env_Mesh::FLAG_TRANSLUCENT, 0);
    EXPECT_EQ(second.m_ucFlags & Tavik_GX_Env_Mesh::FLAG_TRANSLUCENT, Tavik_GX_Env_Mesh::FLAG_TRANSLUCENT);

    // After Reset the fixture still calls Shutdown, so this also covers shutting down an
    // environment that has already been emptied.
    Env::Reset();
    EXPECT_FALSE(Env::IsLoaded());
    EXPECT_EQ(Env::s_uNumberOfMeshes, 0u);
}

TEST_F(EnvironmentReading, WithoutTheNormalFlagThereIsNoNormalTable) {
    LevelGeometry geometry;
    geometry.meshes = {FloorTile(0, 0)};
    ASSERT_TRUE(Load(geometry));
    EXPECT_EQ(Env::s_pxNormalTable, nullptr);
    EXPECT_EQ(Env::s_uNormalTableEntries, 0u);
}

// Each case takes a good level of two tiles and spoils one number in it. The sums are chosen to be
// close or extreme: the tiles have 8 positions against a total of 7, and 8 texture coordinates
// against 4, so the second mesh is the one that no longer fits.
TEST_F(EnvironmentReading, MalformedTotalsAndCountsAreRefusedWithNothingLoaded) {
    struct Case {
        const char* name;
        void (*spoil)(LevelGeometry&);
    };
    // The huge totals guard the size arithmetic. 0x40000000 positions of 12 bytes are 0x300000000
    // bytes, whose low 32 bits are 0, so a 32-bit product would look like an empty block.
    const Case cases[] = {
        {"positions beyond their total", [](LevelGeometry& g) { g.totalPositions = 7; }},
        {"texture coordinates beyond their total", [](LevelGeometry& g) { g.totalTexCoords = 4; }},
        {"display lists beyond their total", [](LevelGeometry& g) { g.totalDisplayListBytes = 40; }},
        {"a total the payload cannot hold", [](LevelGeometry& g) { g.totalPositions = 0x40000000u; }},
        {"a list total the payload cannot hold", [](LevelGeometry& g) { g.totalDisplayListBytes = 0xFFFFFFF0u; }},
        {"more meshes than the payload holds", [](LevelGeometry& g) { g.meshCountField = 1000; }},
        {"more normals than the payload holds",
         [](LevelGeometry& g) {
             g.exportFlags = LevelGeometry::kNormalTable;
             // One normal is really present while the count field claims 0x10000001 of them.
             g.normals.resize(1);
             g.normalCountField = 0x10000001u;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelGeometry geometry;
        geometry.meshes = {FloorTile(0, 0), FloorTile(4, 0)};
        // Spoiled after the meshes are set, so the writer still lays out both tiles in full and
        // only the chosen field is wrong.
        c.spoil(geometry);
        const std::vector<uint8_t> payload = LevelGeometryWriter::Payload(geometry);
        EXPECT_FALSE(Env::Initialise(payload.data(), static_cast<uint32_t>(payload.size())));
        EXPECT_FALSE(Env::IsLoaded());
        EXPECT_EQ(Env::s_uNumberOfMeshes, 0u);
        // Checked inside the loop: blocks reserved before the error was noticed have to be
        // returned at once, not at the fixture's Shutdown.
        EXPECT_EQ(Tavik_Wii_MEM2::s_uNumAllocations, allocationsBefore_);
    }
}

// Cuts the payload after every byte, so the end falls once inside each header, table and list. The
// full length must still load afterwards, which shows that the refused attempts left nothing
// behind that blocks a later one.
TEST_F(EnvironmentReading, ATruncatedPayloadIsRefusedAtEveryLength) {
    LevelGeometry geometry;
    geometry.exportFlags = LevelGeometry::kNormalTable;
    geometry.normals = {{0, -1, 0}};
    geometry.meshes = {FloorTile(0, 0), FloorTile(4, 0)};
    const std::vector<uint8_t> payload = LevelGeometryWriter::Payload(geometry);
    for (size_t length = 0; length < payload.size(); ++length) {
        ASSERT_FALSE(Env::Initialise(payload.data(), static_cast<uint32_t>(length))) << length;
    }
    EXPECT_TRUE(Env::Initialise(payload.data(), static_cast<uint32_t>(payload.size())));
}

// ---- Drawing ----------------------------------------------------------------------------------------------------

// The back end and a loaded module world (ThreeModuleWorld: a hall at the origin, a corridor at x 20 and
// a module without collision data), cameras at their defaults.
class EnvironmentDrawing : public BackEndTest {
protected:
    // The systems are initialised before the chunks are read, because the chunks fill them.
    // ResetWorld stands between the two so that no module or camera of an earlier test remains.
    void SetUp() override {
        BackEndTest::SetUp();
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        Tavik_Material_System::Initialise();
        Tavik_Photon_System::Initialise();
        ResetWorld();
        const std::vector<bool> results = level_test::ReadChunks(level_test::WorldChunks(level_test::ThreeModuleWorld()));
        for (bool result : results) ASSERT_TRUE(result);
    }
    // The environment is released while the material and photon systems still exist, and the back
    // end is taken down last.
    void TearDown() override {
        Env::Shutdown();
        Tavik_Water_System::Reset();
        Tavik_Photon_System::Shutdown();
        Tavik_Material_System::Shutdown();
        ResetWorld();
        BackEndTest::TearDown();
    }
    static void ResetWorld() {
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
        level_test::ResetCameras();
    }
    // Places a camera and chooses its modules as the frame does; a split screen, top and bottom half.
    static void PlaceCamera(uint32_t camera, const Tavik_Vector_3& position, const Tavik_Vector_3& forward) {
        // The setters below take no camera number and act on the current camera, so it has to be
        // chosen first.
        Tavik_Camera::SetCurrentCamera(camera);
        Tavik_ViewingArea area;
        // Each view takes half of the screen's height: camera 0 starts at 0 and camera 1 at 0.5,
        // which the viewport log shows as y 0 and y 240.
        area.m_fHeight = 0.5f;
        area.m_fY = 0.5f * static_cast<float>(camera);
        Tavik_Camera::SetViewingArea(area);
        // World y points down, so the camera's down axis is +y. Its right axis follows as down x
        // forward: looking along (0, 0, 1) gives (1, 0, 0), looking along (-1, 0, 0) gives (0, 0,
        // 1).
        const Tavik_Vector_3 down(0.0f, 1.0f, 0.0f);
        Tavik_Matrix_3x3 orientation;
        orientation.SetColumn(0, down.Cross(forward));
        orientation.SetColumn(1, down);
        orientation.SetColumn(2, forward);
        Tavik_Camera::SetPosition(position);
        Tavik_Camera::SetOrientation(orientation);
        // Visibility is worked out from the camera's place and direction, so this has to follow
        // both; called earlier it would use the old view.
        Tavik_Module_System::Update(nullptr, nullptr);
    }
    // Two cameras: 0 in the hall looking along +z sees the hall only; 1 in the corridor looking back
    // sees both.
    static void PlaceTwoCameras() {
        Tavik_Camera::SetNumberOfCameras(2);
        PlaceCamera(0, {0.0f, -2.0f, 0.0f}, {0, 0, 1});
        PlaceCamera(1, {20.0f, -2.0f, 0.0f}, {-1, 0, 0});
    }
    // The module whose tile a draw shows: tiles sit at x = 10 x module.
    static std::vector<std::string> DrawLog() {
        // Viewports and draws go into one list in the order they were logged, so a tile belongs to
        // the camera entry before it. The tile number comes from the first vertex: x = 9 gives (9
        // + 1) / 10 = 1 and x = -1 gives 0.
        std::vector<std::string> entries;
        for (const gfx::Command& command : gfx::GetLog()) {
            if (command.op == gfx::Op::SetViewport) {
                entries.push_back("camera at y " + std::to_string(static_cast<int>(command.f[1])));
            } else if (command.op == gfx::Op::Draw && !command.vertices.empty()) {
                entries.push_back("tile " + std::to_string(static_cast<int>(command.vertices[0].position[0] + 1) / 10));
            }
        }
        return entries;
    }
    static uint32_t Count(gfx::Op op) { return static_cast<uint32_t>(gfx::GetLogged(op).size()); }
};

TEST_F(EnvironmentDrawing, EachActiveCameraDrawsTheMeshesOfTheModulesItSees) {
    PlaceTwoCameras();
    const Tavik_Module_Handler& handler = Tavik_Module_System::s_xHandler;
    // One bit per camera: 0x3 means both see the hall, 0x2 means only camera 1 sees the corridor,
    // and 0x0 means neither sees the third module. The expected logs below rest on these values.
    ASSERT_EQ(handler.GetVisibleByte(0), 0x3);
    ASSERT_EQ(handler.GetVisibleByte(1), 0x2);
    ASSERT_EQ(handler.GetVisibleByte(2), 0x0);

    struct Case {
        const char* name;
        uint32_t meshes;
        bool secondCameraActive;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a mesh per module", 3, true, {"camera at y 0", "tile 0", "camera at y 240", "tile 0", "tile 1"}},
        // Mesh i belongs to module i: a visible module beyond the meshes has nothing to draw.
        {"fewer meshes than modules", 1, true, {"camera at y 0", "tile 0", "camera at y 240", "tile 0"}},
        {"the second camera switched off", 3, false, {"camera at y 0", "tile 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelGeometry geometry;
        // Mesh i lies at x = 10 x i, which is what lets DrawLog name it.
        for (uint32_t mesh = 0; mesh < c.meshes; ++mesh) geometry.meshes.push_back(FloorTile(10.0f * mesh, 0));
        ASSERT_TRUE(Load(geometry));
        // Set in every case, as the flag lives in static camera storage and would otherwise carry
        // over from the case before.
        Tavik_Camera::s_axCameraStorage[1].m_bActive = c.secondCameraActive;
        const int32_t trianglesBefore = Tavik_Render::s_aiNumberOfTrianglesRendered[0];
        gfx::ClearLog();
        Env::Render(false);
        EXPECT_EQ(DrawLog(), c.expected);
        // A list that stops early could still log a draw, so the decoder's result is checked as
        // well.
        for (const gfx::Command& call : gfx::GetLogged(gfx::Op::CallDisplayList)) {
            EXPECT_EQ(call.i[2], static_cast<int32_t>(gfx::DisplayListResult::Complete)) << call.Describe();
        }
        // The camera entries are taken off the expected log and each remaining tile counts two
        // triangles: the first case has 5 - 2 = 3 tiles and 6 triangles, the last 2 - 1 = 1 tile
        // and 2. The counter runs on between cases, hence the difference.
        EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[0] - trianglesBefore,
                  2 * static_cast<int32_t>(c.expected.size() - (c.secondCameraActive ? 2 : 1)));
        EXPECT_FALSE(Tavik_GX::s_bDisableTranslucency) << "cleared when the pass ends";
    }
}

// The cameras are placed and see modules, so the empty log can be due only to the missing level.
// Not even a viewport may be set, in the plain pass or in the mirrored one.
TEST_F(EnvironmentDrawing, NothingIsDrawnWithoutAnEnvironment) {
    PlaceTwoCameras();
    gfx::ClearLog();
    Env::Render(false);
    Env::Render(true);
    EXPECT_TRUE(gfx::GetLog().empty());
}

TEST_F(EnvironmentDrawing, AListWithAnIndexPastItsMeshStopsAtTheDecoder) {
    PlaceTwoCameras();
    LevelGeometry geometry;
    geometry.meshes = {FloorTile(0, 0)};
    geometry.meshes[0].strips[0].vertices[2].position = 4;  // the mesh has positions 0 to 3
    ASSERT_TRUE(Load(geometry));
    gfx::ClearLog();
    Env::Render(false);
    const std::vector<gfx::Command> calls = gfx::GetLogged(gfx::Op::CallDisplayList);
    // Both cameras see the hall, so the bad list is called twice; each call is cut off before a
    // draw is logged.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].i[2], static_cast<int32_t>(gfx::DisplayListResult::IndexOutOfRange)) << calls[0].Describe();
    EXPECT_EQ(Count(gfx::Op::Draw), 0u);
}

// The numbers grow with the photons used, at most three: lights are 1 + photons and matrices 2 x
// photons. Two photons give 3 and 4; five are cut to three and give 4 and 6. The second colour
// channel is enabled once there is a photon at all.
TEST_F(EnvironmentDrawing, NearbyPhotonsBecomeLightsAndFallOffStagesAheadOfTheMaterial) {
    Tavik_Camera::SetNumberOfCameras(1);
    PlaceCamera(0, {0.0f, -2.0f, 0.0f}, {0, 0, 1});
    LevelGeometry geometry;
    geometry.meshes = {FloorTile(0, 0)};
    ASSERT_TRUE(Load(geometry));
    struct Case {
        const char* name;
        int photons;
        uint32_t lightsLoaded;  // the sun's specular light and one per photon
        uint32_t textureMatrices;
        uint8_t channelsAtDraw;
    };
    const Case cases[] = {
        {"no photon", 0, 1, 0, 1},
        {"two photons", 2, 3, 4, 2},
        {"five photons: the three strongest", 5, 4, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the photons of the previous case, which would otherwise add to this one's count.
        Tavik_Photon_System::Reset();
        for (int i = 0; i < c.photons; ++i) {
            Tavik_Photon* photon = Tavik_Photon_System::CreatePhoton();
            // The photons stand 0.1 apart just above the tile with a range of 5, so all five reach
            // it and the limit of three is what drops two of them.
            photon->m_xPosition = {0.0f, -1.0f, static_cast<float>(i) * 0.1f};
            photon->m_fRange = 5.0f;
            photon->m_fRed = photon->m_fGreen = photon->m_fBlue = 1.0f;
        }
        gfx::ClearLog();
        Env::Render(false);
        EXPECT_EQ(Count(gfx::Op::LoadLightObj), c.lightsLoaded);
        EXPECT_EQ(Count(gfx::Op::LoadTexMtx), c.textureMatrices);
        const std::vector<gfx::Command> channels = gfx::GetLogged(gfx::Op::SetNumChans);
        ASSERT_FALSE(channels.empty());
        // The last setting logged is taken as the one in force when the tile is drawn.
        EXPECT_EQ(channels.back().i[0], c.channelsAtDraw);
    }
}

// One photon at a time: the fall-off matrices map a position to the light's texture coordinates (0.5 at
// the photon, 0 and 1 at its range), its constant colour is its colour in bytes (darkened by the shadow
// scale for a photon made from an authored light), and its hardware light carries 128 in red alone.
TEST_F(EnvironmentDrawing, APhotonsFallOffMatricesAndConstantColourFollowItsPlaceRangeAndColour) {
    Tavik_Camera::SetNumberOfCameras(1);
    PlaceCamera(0, {0.0f, -2.0f, 0.0f}, {0, 0, 1});
    LevelGeometry geometry;
    geometry.meshes = {FloorTile(0, 0)};
    ASSERT_TRUE(Load(geometry));
    struct Case {
        const char* name;
        Tavik_Vector_3 position;
        float range;
        float red, green, blue;
        bool fromAuthoredLight;
        float horizontal[8];  // two rows of four: u, then v
        float vertical[8];
        int konst[3];
    };
    // The matrix entries are a scale of 0.5 / range and an offset of 0.5 - position x scale. For
    // range 4 at x = 1 that is 0.125 and 0.5 - 0.125 = 0.375; z = 0.5 gives 0.4375 and y = -1
    // gives 0.625. Colours are clamped to 0..1, multiplied by 255 and cut down to whole numbers:
    // 0.5 gives 127 and 0.25 gives 63.
    const Case cases[] = {
        {"range 4 at (1, -1, 0.5)", {1.0f, -1.0f, 0.5f}, 4.0f, 1.0f, 0.5f, 0.25f, false,
         {0.125f, 0, 0, 0.375f, 0, 0, 0.125f, 0.4375f},
         {0, 0.125f, 0, 0.625f, 0, 0, 0, 0.5f},
         {255, 127, 63}},
        {"range 2 at (0, -1, 0), colours clamped", {0.0f, -1.0f, 0.0f}, 2.0f, 2.0f, -1.0f, 0.999f, false,
         {0.25f, 0, 0, 0.5f, 0, 0, 0.25f, 0.5f},
         {0, 0.25f, 0, 0.75f, 0, 0, 0, 0.5f},
         {255, 0, 254}},
        {"an authored light's photon, shadow scale 0.5", {-1.0f, -0.5f, 1.0f}, 1.0f, 1.0f, 1.0f, 0.5f, true,
         {0.5f, 0, 0, 1.0f, 0, 0, 0.5f, 0.0f},
         {0, 0.5f, 0, 0.75f, 0, 0, 0, 0.5f},
         {127, 127, 63}},
        // A light of a corrupt level: no red rather than an undefined colour byte.
        {"a red that is not a number", {1.0f, -1.0f, 0.5f}, 4.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f,
         0.25f, false,
         {0.125f, 0, 0, 0.375f, 0, 0, 0.125f, 0.4375f},
         {0, 0.125f, 0, 0.625f, 0, 0, 0, 0.5f},
         {0, 127, 63}},
    };
    // The scale is a static that other tests also see, so it is put back at the end. At 0.5 it
    // halves the authored photon's red from 255 to 127, while the other cases must come out
    // unscaled.
    const float savedScale = Tavik_Photon_System::s_fShadowVolumeScale;
    Tavik_Photon_System::s_fShadowVolumeScale = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Photon_System::Reset();
        Tavik_Photon* photon = Tavik_Photon_System::CreatePhoton();
        ASSERT_NE(photon, nullptr);
        photon->m_xPosition = c.position;
        photon->m_fRange = c.range;
        photon->m_fRed = c.red;
        photon->m_fGreen = c.green;
        photon->m_fBlue = c.blue;
        if (c.fromAuthoredLight) {
            // This flag is what marks a photon as made from an authored light and so brings in the
            // shadow scale.
            photon->m_uFlags |= Tavik_Photon::FLAG_STATIC;
        }
        gfx::ClearLog();
        Env::Render(false);
        const std::vector<gfx::Command> matrices = gfx::GetLogged(gfx::Op::LoadTexMtx);
        // One pair for the single photon: the first matrix maps x and z to u and v, the second
        // maps y to u and holds v at 0.5.
        ASSERT_EQ(matrices.size(), 2u);
        EXPECT_EQ(matrices[0].i[0], 1) << "the first photon's pair is matrices 1 and 2";
        EXPECT_EQ(matrices[1].i[0], 2);
        for (int entry = 0; entry < 8; ++entry) {
            EXPECT_FLOAT_EQ(matrices[0].f[entry], c.horizontal[entry]) << "horizontal entry " << entry;
            EXPECT_FLOAT_EQ(matrices[1].f[entry], c.vertical[entry]) << "vertical entry " << entry;
        }
        const std::vector<gfx::Command> konst = gfx::GetLogged(gfx::Op::SetTevKColour);
        // The last constant colour written is the photon's; earlier entries may set other
        // registers.
        ASSERT_FALSE(konst.empty());
        EXPECT_EQ(konst.back().i[0], 1) << "constant colour 1 for the first photon";
        for (int component = 0; component < 3; ++component) {
            EXPECT_EQ(konst.back().i[1 + component], c.konst[component]) << "component " << component;
        }
        EXPECT_EQ(konst.back().i[4], 255);
        const std::vector<gfx::Command> lights = gfx::GetLogged(gfx::Op::LoadLightObj);
        // Entry 0 is the sun's specular light, so the photon is entry 1 and also uses light number
        // 1.
        ASSERT_EQ(lights.size(), 2u);
        EXPECT_EQ(lights[1].i[0], 1);
        // Red, green, blue and alpha of the light object. They are the same in every case: the
        // photon's own colour reaches the hardware through the constant colour checked above.
        EXPECT_EQ(std::vector<int>(lights[1].i + 1, lights[1].i + 5), (std::vector<int>{128, 0, 0, 0}));
    }
    Tavik_Photon_System::s_fShadowVolumeScale = savedScale;
}

TEST_F(EnvironmentDrawing, TheReflectionMirrorsTheModulesAboveTheWater) {
    PlaceTwoCameras();
    // Camera 0 keeps its place in the hall, from which the corridor is hidden. The second mesh is
    // therefore never drawn, and the count is 1 at most.
    Tavik_Camera::SetNumberOfCameras(1);
    LevelGeometry geometry;
    geometry.meshes = {FloorTile(0, 0), FloorTile(10, 0)};
    ASSERT_TRUE(Load(geometry));
    struct Case {
        const char* name;
        float waterY;  // y points down: the rooms span y -4 .. 0
        uint32_t drawn;
    };
    const Case cases[] = {
        {"water at the floor", 0.0f, 1},
        {"water above the rooms' tops", -5.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the packet of the previous case, so that a single water height is in play.
        Tavik_Water_System::Reset();
        Tavik_Water_Packet* packet = Tavik_Water_System::AllocateWaterPacket();
        ASSERT_NE(packet, nullptr);
        packet->m_fSurfaceHeight = c.waterY;
        // The hall's water: the height counts only for water in a module the camera sees.
        packet->m_uModuleIndex = 0;
        gfx::ClearLog();
        Env::Render(true);
        // With water at 0 the hall, from -4 to 0, lies above the surface and is mirrored. With
        // water at -5 even its top at -4 is below the surface, so there is nothing to reflect.
        EXPECT_EQ(Count(gfx::Op::CallDisplayList), c.drawn);
        if (c.drawn != 0) {
            // The position matrix mirrors y about the water: the view times y' = 2 water - y.
            const std::vector<gfx::Command> matrices = gfx::GetLogged(gfx::Op::LoadPositionMatrix);
            ASSERT_FALSE(matrices.empty());
            // Entry 5 is row 1, column 1 of the rows of four. Mirroring y to 2 water - y turns the
            // sign of the view's y column, and the water height goes into the translation only.
            EXPECT_FLOAT_EQ(matrices.back().f[5], -Tavik_GX::s_xViewMatrix[1][1]) << matrices.back().Describe();
            EXPECT_EQ(Count(gfx::Op::LoadLightObj), 0u) << "the reflection is not lit";
            EXPECT_EQ(Count(gfx::Op::SetFog), 1u);
        }
    }
}

// ---- One picture -----------------------------------------------------------------------------------------------

class EnvironmentPicture : public TexturedPictureTest<EnvironmentDrawing> {
protected:
    // Two flat halves make a mirrored or turned texture visible at once, because red and blue
    // would change places.
    void SetUp() override {
        // The floor's texture: red on its left half, blue on its right.
        tools::TplImage halves = tools::TplImage::Filled(8, 8, gfx::TexelFormat::RGBA8, {255, 0, 0, 255});
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 4; x < 8; ++x) halves.Set(x, y, {0, 0, 255, 255});
        }
        SetUpWithTexture("halves", halves);
    }
};

// Takes a level through loading, visibility, drawing and the executor, and compares the finished
// pixels. Unlike the tests above it draws through the module system, so the environment's place in
// the frame is covered too.
TEST_F(EnvironmentPicture, ATexturedFloorSeenFromAboveGivesTheExpectedPixels) {
    ASSERT_NE(texture_, -1);
    Tavik_Material_System::NewConversionList(1);
    const int32_t material = Tavik_Material_System::CreateMaterial(0);
    ASSERT_NE(material, -1);
    // The strip refers to file material 0, and this gives that material the two-coloured texture.
    Tavik_Material_System::GetMaterial(material)->m_aiTextureIDs[0] = texture_;
    // A floor 4 x 4 in the middle of the hall.
    LevelGeometry geometry;
    geometry.meshes = {LevelGeometryWriter::Quad({-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}, 0)};
    ASSERT_TRUE(Load(geometry));

    // The camera 3.9 above the floor's centre looking straight down, the screen's top towards +z.
    Tavik_Camera::SetCurrentCamera(0);
    // The columns are the camera's right, down and forward axes: right is +x, screen down is -z so
    // that +z is at the top, and forward is +y, which points to the floor.
    Tavik_Matrix_3x3 orientation;
    orientation.SetColumn(0, {1, 0, 0});
    orientation.SetColumn(1, {0, 0, -1});
    orientation.SetColumn(2, {0, 1, 0});
    Tavik_Camera::SetPosition({0.0f, -3.9f, 0.0f});
    Tavik_Camera::SetOrientation(orientation);
    // The frame is opened before visibility is worked out and drawn from; Render then uses the
    // modules Update has chosen for this camera.
    Tavik_Render::BeginFrame();
    Tavik_Module_System::Update(nullptr, nullptr);
    // Bit 0 is camera 0. Without it the hall would be skipped and the picture would show nothing
    // but the clear colour.
    ASSERT_EQ(Tavik_Module_System::s_xHandler.GetVisibleByte(0) & 1, 1);
    Tavik_Module_System::Render();
    // The corner samples below lie 9 pixels inside the computed edges, 145 against 136 and 65
    // against 56, so rounding at an edge cannot decide the result.
    Tavik_Render::EndFrame();

    // At distance 3.9 the floor's half-width 2 covers x = 320 +- 320 x (2 / 3.9) / 0.891 = 136 .. 504
    // (the horizontal half-angle's tangent is 0.891) and y = 240 +- 240 x (2 / 3.9) / 0.668 = 56 .. 424;
    // its left half shows the texture's red half, its right half the blue one; around it the clear colour.
    ExpectPixels({
                     {"left of the centre", 200, 240, {255, 0, 0}},
                     {"right of the centre", 440, 240, {0, 0, 255}},
                     {"near the top left corner", 145, 65, {255, 0, 0}},
                     {"near the bottom right corner", 495, 415, {0, 0, 255}},
                     {"left of the floor", 120, 240, {0, 0, 0}},
                     {"above the floor", 320, 40, {0, 0, 0}},
                     {"below the floor", 320, 440, {0, 0, 0}}},
                 8);
}

// A dynamic light in one corner lights the floor only within its reach: elsewhere the floor keeps the
// colours it has without any light (a light once turned everything outside its reach black).
TEST_F(EnvironmentPicture, ADynamicLightLeavesTheFloorOutsideItsReachAsItWas) {
    // The scene is that of the test before with three photons added, and the expected colours are
    // the same numbers, so any influence beyond a photon's range shows as a difference.
    ASSERT_NE(texture_, -1);
    Tavik_Material_System::NewConversionList(1);
    const int32_t material = Tavik_Material_System::CreateMaterial(0);
    ASSERT_NE(material, -1);
    Tavik_Material_System::GetMaterial(material)->m_aiTextureIDs[0] = texture_;
    LevelGeometry geometry;
    geometry.meshes = {LevelGeometryWriter::Quad({-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}, 0)};
    ASSERT_TRUE(Load(geometry));
    // Three of the four corners get a light; the one at x = -1.8, z = 1.8, the top left of the
    // picture, stays free and is sampled. Each light is 0.5 above the floor with range 1, so it
    // reaches sqrt(1 - 0.25) = 0.87 along it. The samples at x = 200 and x = 440 lie near x = -1.3
    // and x = 1.3 at z = 0, about 1.87 from the nearest light.
    const Tavik_Vector_3 corners[] = {{1.8f, -0.5f, -1.8f}, {1.8f, -0.5f, 1.8f}, {-1.8f, -0.5f, -1.8f}};
    for (const Tavik_Vector_3& corner : corners) {
        // Three photons are as many as one draw takes, so all the fall-off stages are in use while
        // the unlit parts are compared.
        Tavik_Photon* const light = Tavik_Photon_System::CreatePhoton();
        ASSERT_NE(light, nullptr);
        light->m_xPosition = corner;
        light->m_fRange = 1.0f;
        // A red above 1 is clamped to a full byte when the constant colour is made.
        light->m_fRed = 1.5f;
        light->m_fGreen = 0.75f;
        light->m_fBlue = 0.375f;
    }

    // The same view as in the test before, straight down from 3.9 above the centre, so its pixel
    // positions hold here as well.
    Tavik_Camera::SetCurrentCamera(0);
    Tavik_Matrix_3x3 orientation;
    orientation.SetColumn(0, {1, 0, 0});
    orientation.SetColumn(1, {0, 0, -1});
    orientation.SetColumn(2, {0, 1, 0});
    Tavik_Camera::SetPosition({0.0f, -3.9f, 0.0f});
    Tavik_Camera::SetOrientation(orientation);
    Tavik_Render::BeginFrame();
    Tavik_Module_System::Update(nullptr, nullptr);
    Tavik_Module_System::Render();
    Tavik_Render::EndFrame();

    // The first two samples must stay pure red and the third pure blue; a fall-off that multiplied
    // the floor by 0 outside its range would turn them black.
    ExpectPixels({{"left of the centre", 200, 240, {255, 0, 0}},
                  {"near the top left corner", 145, 65, {255, 0, 0}},
                  {"right of the centre", 440, 240, {0, 0, 255}},
                  {"left of the floor", 120, 240, {0, 0, 0}}},
                 8);
}

}  // namespace Tavik_GX_Environment_test_scope
}  // namespace
