// The map tab: world positions on the map picture, the player's heading, the objective count taken from
// the markers (bounded) and paging through the objectives.
#include "game/menus/KX_Digimap_Menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/entities/KX_ClientEntity_MarkerPoint.h"
#include "game/entities/KX_Msg_MarkerPoint_Update.h"
#include "game/hud/KX_Chunk_HUDMap.h"
#include "game/hud/KX_Digimap_Data.h"
#include "game/menus/KX_ManufactureMenu.h"
#include "game/menus/KX_MenuElement_Arrow.h"
#include "game/menus/KX_UpgradeMenu.h"
#include "tests/game/menus/DigipadTestSupport.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoDigipadWriter.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/DemoPeripheryWriter.h"
#include "tools/lib/FrontEndTileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_Digimap_Menu_test_scope {

using menus_test::MenusTest;

// The map data is static, so each test starts and ends with it reset.
class MapData : public testing::Test {
protected:
    void SetUp() override { KX_Digimap_Data::Reset(); }
    void TearDown() override { KX_Digimap_Data::Reset(); }
};

// A position is taken from the map's origin, divided by the map's dimensions and scaled to the
// picture, 0.76 wide and 0.47 high, about its centre. World x 35 with origin 10 and width 100 is
// 0.25 of the width: 0.5 + 0.25 * 0.76 = 0.69. Screen y grows downwards, so going up subtracts.
// Portrait swaps the axes, and a dimension of 0 gives (0, 0) instead of a division by zero.
TEST_F(MapData, PositionsOnTheMapPicture) {
    struct Case {
        const char* name;
        Tavik_Vector_2 dimensions;
        bool portrait;
        Tavik_Vector_3 world;
        Tavik_Vector_2 expected;
    };
    // The picture spans (0.12, 0.17) to (0.88, 0.64); its centre is (0.5, 0.405).
    const Case cases[] = {
        {"no map dimensions", {0.0f, 100.0f}, false, {50.0f, 0.0f, 50.0f}, {0.0f, 0.0f}},
        {"the origin is the centre", {100.0f, 100.0f}, false, {10.0f, 0.0f, 20.0f}, {0.5f, 0.405f}},
        {"+x goes right", {100.0f, 100.0f}, false, {35.0f, 0.0f, 20.0f}, {0.5f + 0.25f * 0.76f, 0.405f}},
        {"+z goes up", {100.0f, 100.0f}, false, {10.0f, 0.0f, 45.0f}, {0.5f, 0.405f - 0.25f * 0.47f}},
        {"portrait: +x goes up", {100.0f, 100.0f}, true, {35.0f, 0.0f, 20.0f}, {0.5f, 0.405f - 0.25f * 0.47f}},
        {"portrait: +z goes left", {100.0f, 100.0f}, true, {10.0f, 0.0f, 45.0f}, {0.5f - 0.25f * 0.76f, 0.405f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KX_Digimap_Data::s_xMapOrigin = Tavik_Vector_3(10.0f, 0.0f, 20.0f);
        KX_Digimap_Data::s_xMapDimensions = c.dimensions;
        KX_Digimap_Data::s_bPortrait = c.portrait;
        // Starts at a value no case expects, so a result that was never written shows, even where
        // (0, 0) is right.
        Tavik_Vector_2 out(-1.0f, -1.0f);
        KX_Digimap_Menu::GetPositionOnMap(out, c.world);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
    }
}

TEST(DigimapHeading, FollowsTheYawIncludingStraightUpAndDown) {
    const float pi = std::numbers::pi_v<float>;
    // A new matrix is the identity, so only the four entries that turn x and z are set.
    Tavik_Matrix_3x3 turned;  // a quarter turn about the vertical axis
    turned.m[0][0] = 0.0f;
    turned.m[0][2] = 1.0f;
    turned.m[2][0] = -1.0f;
    turned.m[2][2] = 0.0f;
    EXPECT_NEAR(KX_Digimap_Menu::GetHeading(turned), pi / 2.0f, 1e-5f);
    EXPECT_NEAR(KX_Digimap_Menu::GetHeading(Tavik_Matrix_3x3()), 0.0f, 1e-6f);

    // Entries are counted row by row: m5 is m[1][2] and m6 is m[2][0]. Looking straight up,
    // m[0][2] and m[2][2] are both 0 and give no direction, so others must serve: m6 = -1 with m0
    // = 0 is a quarter turn. The diagonal is cleared by hand because the braces still give the
    // identity.
    Tavik_Matrix_3x3 up{};  // m5 = 1: the heading comes from m6 and m0
    up.m[0][0] = 0.0f;
    up.m[1][1] = 0.0f;
    up.m[2][2] = 0.0f;
    up.m[1][2] = 1.0f;
    up.m[2][0] = -1.0f;
    EXPECT_NEAR(KX_Digimap_Menu::GetHeading(up), pi / 2.0f, 1e-5f);

    // Straight down, m1 and m7 are both 1, and equal parts make an eighth of a turn, pi / 4.
    Tavik_Matrix_3x3 down{};  // m5 = -1: from m1 and m7
    down.m[0][0] = 0.0f;
    down.m[1][1] = 0.0f;
    down.m[2][2] = 0.0f;
    down.m[1][2] = -1.0f;
    down.m[0][1] = 1.0f;
    down.m[2][1] = 1.0f;
    EXPECT_NEAR(KX_Digimap_Menu::GetHeading(down), pi / 4.0f, 1e-5f);
}

// The count is the highest index among the shown markers, not how many there are: 1 and 3 give 3,
// although objective 2 has no marker. Index 16 still counts, 1000000 does not, and a null list
// gives 0 whatever count comes with it.
TEST(DigimapObjectives, CountTheShownMarkersUpToTheBoxes) {
    const std::vector<KX_Digimap_Marker> markers = {
        {1, KX_Digimap_Menu::kStateCompleted, {}},
        {3, KX_Digimap_Menu::kStateActive, {}},
        {7, 0, {}},  // hidden: never counts
        {1000000, KX_Digimap_Menu::kStateActive, {}},
    };
    EXPECT_EQ(KX_Digimap_Menu::CountObjectives(markers.data(), 3), 3u);
    EXPECT_EQ(KX_Digimap_Menu::CountObjectives(markers.data(), 4), 3u) << "an index past the boxes is not counted";
    const KX_Digimap_Marker sixteen{16, KX_Digimap_Menu::kStateActive, {}};
    EXPECT_EQ(KX_Digimap_Menu::CountObjectives(&sixteen, 1), 16u);
    EXPECT_EQ(KX_Digimap_Menu::CountObjectives(nullptr, 5), 0u);
}

TEST_F(MenusTest, MapPagingWrapsBothWaysAndStartsOnTheHighestActiveObjective) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Menus::RequestMenuGroups(5);
    auto* map = static_cast<KX_Digimap_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIMAP));
    ASSERT_NE(map, nullptr);
    const std::vector<KX_Digimap_Marker> markers = {
        {1, KX_Digimap_Menu::kStateCompleted, {}},
        {2, KX_Digimap_Menu::kStateActive, {}},
        {3, KX_Digimap_Menu::kStateActive, {}},
        {1000000, KX_Digimap_Menu::kStateActive, {}},
    };
    map->SetMarkers(markers.data(), static_cast<uint32_t>(markers.size()));
    map->OnActivate();
    EXPECT_EQ(map->m_uObjectiveCount, 3u);
    EXPECT_EQ(map->m_uCurrentObjective, 3u);
    struct Step {
        uint32_t item;
        uint32_t expected;
    };
    // Objectives are numbered from 1 and there are three. From 3, next wraps to 1 and then goes to
    // 2; previous goes to 1 and then wraps to 3; the last next wraps to 1 again.
    const Step steps[] = {{KX_Digimap_Menu::ITEM_NEXT, 1},     {KX_Digimap_Menu::ITEM_NEXT, 2},
                          {KX_Digimap_Menu::ITEM_PREVIOUS, 1}, {KX_Digimap_Menu::ITEM_PREVIOUS, 3},
                          {KX_Digimap_Menu::ITEM_NEXT, 1}};
    for (const Step& step : steps) {
        EXPECT_TRUE(map->DoItemAction(step.item));
        EXPECT_EQ(map->m_uCurrentObjective, step.expected);
    }
    map->OnDeactivate();
    // The page keeps the pointer it was given, so it is taken back before the vector goes out of
    // scope.
    map->SetMarkers(nullptr, 0);
}

TEST_F(MenusTest, MapTakesTheLevelsMarkerPointsWhenItOpens) {
    // Marker points are entities, so both systems have to be running before any are made or the
    // map looks for them.
    Tavik_ClassifiedList_System::Initialise();
    Tavik_Entity_System::Initialise();
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Menus::RequestMenuGroups(5);
    auto* map = static_cast<KX_Digimap_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIMAP));
    ASSERT_NE(map, nullptr);
    // Handed records stand while the level has no marker points.
    const std::vector<KX_Digimap_Marker> handed = {{1, KX_Digimap_Menu::kStateActive, {}}};
    map->SetMarkers(handed.data(), 1);
    map->OnActivate();
    // The same address, not a copy: whoever hands records over must keep them alive while the page
    // has them.
    EXPECT_EQ(map->m_paxMarkers, handed.data());
    map->OnDeactivate();

    // Marker points of the level, made by their updates: objective 2 active, objective 1 complete, then
    // (second opening) many more than a level usually holds, the last of them the highest active one.
    const auto makePoint = [](uint32_t guid, uint32_t objective, uint32_t state) {
        // Builds the message by hand: the update is written into a buffer of exactly its data
        // size, and the message only points at that buffer, which lives until this lambda returns.
        KX_Msg_MarkerPoint_Update update;
        // Gives each point its own x: guid 8800 stands at 0 and 8801 at 1. The subtraction is
        // unsigned, so a guid must not be below 8800.
        update.m_xPosition = {static_cast<float>(guid - 8800), 0.0f, 5.0f};
        update.m_uObjectiveNumber = objective;
        update.m_uState = state;
        std::vector<uint8_t> data(KX_Msg_MarkerPoint_Update::kDataSize);
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        if (!update.Write(writer)) {
            return false;
        }
        Tavik_Message message;
        message.m_usID = 84;
        message.m_usClassification = KX_ClientEntity_MarkerPoint::kClassification;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.data();
        // Create takes the guid from here. It is put back to none straight after, so that a later
        // entity does not pick up the same one.
        Tavik_Entity_System::NextClientGuid = guid;
        const bool made = KX_ClientEntity_MarkerPoint::Create(&message) != nullptr;
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        return made;
    };
    // Objective 2 is made before objective 1, so the result cannot depend on the markers coming in
    // order of their numbers.
    ASSERT_TRUE(makePoint(8800, 2, KX_Digimap_Menu::kStateActive));
    ASSERT_TRUE(makePoint(8801, 1, KX_Digimap_Menu::kStateCompleted));
    map->OnActivate();
    ASSERT_EQ(map->m_uNumMarkers, 2u);
    // The handed record is still set, but marker points of the level take its place, held in the
    // page's own array.
    EXPECT_EQ(map->m_paxMarkers, map->m_paxLevelMarkers);
    EXPECT_EQ(map->m_uObjectiveCount, 2u);
    EXPECT_EQ(map->m_uCurrentObjective, 2u) << "the highest active objective";
    map->OnDeactivate();

    // 100 points in all: every one is taken, wherever the walk meets the active objective 9.
    constexpr uint32_t kPoints = 100;
    // Runs over guids 8802 to 8898, which is 97 points; with the two from before and the one made
    // below there are 100.
    for (uint32_t guid = 8802; guid < 8800 + kPoints - 1; ++guid) {
        ASSERT_TRUE(makePoint(guid, 1, KX_Digimap_Menu::kStateCompleted));
    }
    ASSERT_TRUE(makePoint(8800 + kPoints - 1, 9, KX_Digimap_Menu::kStateActive));
    map->OnActivate();
    ASSERT_EQ(map->m_uNumMarkers, kPoints);
    EXPECT_EQ(map->m_uCurrentObjective, 9u);
    // Again the highest index: objectives 3 to 8 have no marker, yet the count is 9.
    EXPECT_EQ(map->m_uObjectiveCount, 9u);
    map->OnDeactivate();
    map->SetMarkers(nullptr, 0);
    // Entities are destroyed while their systems still run, and the systems go in the reverse
    // order of their start.
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Entity_System::Reset();
    Tavik_ClassifiedList_System::Shutdown();
}

using digipad_test::DigipadTest;
using digipad_test::TextureOf;
using widget_test::Drawn;
using widget_test::QuadLog;

// Plain quads of the given size (screen fractions) with their top at y.
std::vector<Drawn> PlainQuads(const QuadLog& log, float width, float top) {
    std::vector<Drawn> quads;
    // Texture -1 stands for quads without a texture. Left edge and height are not compared, so
    // width and top must be enough to tell the wanted quads from others.
    for (const Drawn& quad : log.WithTexture(-1)) {
        if (std::fabs(quad.Right() - quad.Left() - width) < 1e-4f && std::fabs(quad.Top() - top) < 1e-4f) {
            quads.push_back(quad);
        }
    }
    return quads;
}

TEST_F(DigipadTest, MapDrawsThePictureTheShownMarkersAndABoxPerObjective) {
    auto* map = Get<KX_Digimap_Menu>(KX_MENUPAGE_DIGIMAP);
    ASSERT_NE(map, nullptr);
    KX_Digimap_Data::s_uMapTextureHash = Tavik_GetHashID("map_picture.tga");
    KX_Digimap_Data::s_xMapDimensions = Tavik_Vector_2(100.0f, 100.0f);
    const std::vector<KX_Digimap_Marker> markers = {
        {1, KX_Digimap_Menu::kStateCompleted, {-25.0f, 0.0f, 0.0f}, u"Start"},
        {2, KX_Digimap_Menu::kStateActive, {25.0f, 0.0f, 0.0f}, u"Gate"},
        {5, 0, {}, u"Hidden"},
        {1000000, KX_Digimap_Menu::kStateActive, {}, u"Stray"},
    };
    map->SetMarkers(markers.data(), static_cast<uint32_t>(markers.size()));
    map->OnActivate();
    // Full opacity is set by hand, because the box colours compared below have FF as their alpha.
    map->m_fAlpha = 1.0f;
    QuadLog log;
    map->Render();

    const std::vector<Drawn> picture = log.WithTexture(TextureOf("map_picture.tga"));
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_NEAR(picture[0].Left(), 0.12f, 1e-4f);
    EXPECT_NEAR(picture[0].Bottom(), 0.64f, 1e-4f);
    // The hidden marker draws nothing; the stray index is still drawn, at the centre of the map.
    EXPECT_EQ(log.WithTexture(TextureOf("digimap_objective_icon.tga")).size(), 2u);
    const std::vector<Drawn> completed = log.WithTexture(TextureOf("digimap_objective_complete_icon.tga"));
    ASSERT_EQ(completed.size(), 1u);
    // The completed marker lies at x -25 on a map 100 wide, a quarter of the picture left of its
    // centre: 0.5 - 0.19 = 0.31.
    EXPECT_NEAR(0.5f * (completed[0].Left() + completed[0].Right()), 0.5f - 0.25f * 0.76f, 2e-3f);

    // Two boxes (the stray index and the hidden marker count for none), ending left of x 0.85.
    EXPECT_EQ(map->m_uObjectiveCount, 2u);
    const std::vector<Drawn> boxes = PlainQuads(log, 0.025f, 0.65f);
    ASSERT_EQ(boxes.size(), 2u);
    // Two boxes take 0.06 back from x 0.85, so the first is centred on 0.79, and half its width of
    // 0.025 puts its left edge at 0.7775.
    EXPECT_NEAR(boxes[0].Left(), 0.85f - 0.06f - 0.0125f, 1e-4f);
    EXPECT_EQ(boxes[0].colour, 0xFF293A30u);
    EXPECT_EQ(boxes[1].colour, 0xFF344A40u) << "objective 2 is the current one";
    // The label box gives up the same 0.06 to the boxes, which leaves it 0.82 - 0.06 - 0.13 = 0.63
    // wide. With more objectives it would be narrower.
    EXPECT_EQ(PlainQuads(log, 0.82f - 0.06f - 0.13f, 0.65f).size(), 1u) << "the label box";
    const std::u16string text = log.Text();
    EXPECT_NE(text.find(digipad_test::Shadowed(u"Gate")), std::u16string::npos);
    // The stray marker is drawn on the map, but the label shown is that of the current objective,
    // so its name must not appear.
    EXPECT_EQ(text.find(digipad_test::Shadowed(u"Stray")), std::u16string::npos);
    // The numbers in the boxes, 1 and 2, are drawn one after the other and so stand together in
    // the logged text.
    EXPECT_NE(text.find(u"12"), std::u16string::npos);

    // Paged to the completed one, its text is marked done.
    map->DoItemAction(KX_Digimap_Menu::ITEM_PREVIOUS);
    // Without this the log would still hold the first drawing, and the search below would cover
    // both.
    log.Clear();
    map->Render();
    EXPECT_NE(log.Text().find(digipad_test::Shadowed(u": Start")), std::u16string::npos);
    map->OnDeactivate();
    map->SetMarkers(nullptr, 0);
}

TEST_F(DigipadTest, MapArrowsShowOnlyWithMoreThanOneObjective) {
    // The arrow takes its size from its tile, so the tile has to be known before the extents are
    // compared.
    widget_test::AddTile(Tavik_GetHashID(KX_MenuElement_Arrow::kTileName), 160);
    auto* map = Get<KX_Digimap_Menu>(KX_MENUPAGE_DIGIMAP);
    for (uint32_t highest : {1u, 2u}) {
        SCOPED_TRACE(highest);
        // One marker is enough: the count is the highest index, so a single marker numbered 2
        // makes two objectives and brings out the arrows.
        const std::vector<KX_Digimap_Marker> markers = {{highest, KX_Digimap_Menu::kStateCompleted, {}, nullptr}};
        map->SetMarkers(markers.data(), 1);
        map->OnActivate();
        EXPECT_EQ(map->m_pxLeftArrow->IsHidden(), highest == 1);
        EXPECT_EQ(map->m_pxRightArrow->IsHidden(), highest == 1);
        EXPECT_EQ(map->m_pxRightArrow->GetExtent().x > 0.0f, highest > 1);
        map->OnDeactivate();
    }
    map->SetMarkers(nullptr, 0);
}

// The demo level's map: its HUD-map chunk, read from the level's chunks by the game's reader, names the
// map picture of the digipad's icon file, which the start-up loads; the tab draws that picture, and the
// level's objective, its rooms and its start lie on it.
class DemoLevelMap : public DigipadTest {
protected:
    // The order matters: the tile files are written first, then the disc folder is pointed at
    // them, then file access and textures start, and the tiles come last because loading them uses
    // all of these.
    void SetUp() override {
        DigipadTest::SetUp();
        console::os::SetReportSink([](const char*) {});
        // The front end's tiles and the digipad's are written separately, and the start-up hook
        // needs both on the disc.
        ASSERT_TRUE(tools::WriteFrontEndTiles(m_xDisc.Path()));
        ASSERT_TRUE(tools::DemoDigipadWriter::Write(m_xDisc.Path()));
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Texture_Management::Initialise();
        // Shut down first, so that Initialise starts afresh and loads the files just written.
        Tavik_TiledTextureManagement::Shutdown();
        // Its start-up hook loads the front end's tile files, the digipad's among them.
        Tavik_TiledTextureManagement::Initialise();
        Tavik_TiledTextureManagement::SetTextureHandlesFromNames();
    }
    void TearDown() override {
        // Undone in reverse: tiles before the textures they lie on, textures before file access,
        // and the folder only once nothing reads from it.
        Tavik_TiledTextureManagement::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
        DigipadTest::TearDown();
    }
    // Runs the game's reader over the level's HUD-map chunk; false when the level has none.
    static bool ReadLevelMap() {
        const std::vector<uint8_t> level = tools::DemoLevelChunks();
        // The stream is given the vector's memory, so level has to outlive it.
        Tavik_Chunk_Memory_Stream stream(level.data(), static_cast<uint32_t>(level.size()));
        Tavik_Chunk_Header header;
        bool read = false;
        // Each turn reads a chunk's id, then the rest of its header, and closes the chunk with
        // ReadChunk_End. Chunks other than the map's go through the same steps without their body
        // being read, because the stream reaches the next chunk only when the current one is
        // ended.
        while (stream.ReadChunk_GetNextID(header)) {
            if (header.GetID() == tools::ChunkWriter::TagID("hmap")) {
                EXPECT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));
                read = KX_Chunk_HUDMap(header).Process(stream);
            } else {
                EXPECT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));
            }
            EXPECT_TRUE(stream.ReadChunk_End());
        }
        return read;
    }
    tools::ScratchDisc m_xDisc;
};

TEST_F(DemoLevelMap, TheMapTabShowsTheHallWithItsObjectiveOnIt) {
    ASSERT_TRUE(ReadLevelMap());
    const InternalTiledTextureInfo* const picture =
        Tavik_TiledTextureManagement::GetTileInfoByHash(KX_Digimap_Data::s_uMapTextureHash);
    ASSERT_NE(picture, nullptr) << "the level names a tile of the start-up files";
    // Checked before the index is used on the storage array just below.
    ASSERT_GE(picture->m_iTextureIndex, 0);
    ASSERT_NE(Tavik_GX_Texture_Management::s_apxTextureStorage[picture->m_iTextureIndex], nullptr);

    // A metre is as long across the map as up it.
    const Tavik_Vector_2& dimensions = KX_Digimap_Data::s_xMapDimensions;
    // The picture covers 0.76 * 640 = 486.4 by 0.47 * 480 = 225.6 pixels. Each is divided by the
    // map's dimension on that axis to give pixels per metre, and the two may differ by 2 percent
    // at most, or the hall would look stretched.
    EXPECT_NEAR((0.76f * 640.0f / dimensions.x) / (0.47f * 480.0f / dimensions.y), 1.0f, 0.02f);

    // The objective, the four corners of the hall and of the side room, and the level's start.
    const auto& marker = tools::DemoPeripheryWriter::kMarkerPosition;
    using Plan = tools::DemoHallPlan;
    // The rooms are given as a centre and a full size, so half the size reaches from the centre to
    // a wall. The hall is centred on the origin.
    const float hall = 0.5f * Plan::kHallSize;
    const float sideRoomEast = Plan::kSideRoomCentreX + 0.5f * Plan::kSideRoomSize;
    const float sideRoom = 0.5f * Plan::kSideRoomSize;
    const Tavik_Vector_3 places[] = {
        {marker[0], marker[1], marker[2]}, {-hall, 0.0f, -hall},          {-hall, 0.0f, hall},
        {hall, 0.0f, -hall},               {hall, 0.0f, hall},            {sideRoomEast, 0.0f, -sideRoom},
        {sideRoomEast, 0.0f, sideRoom},    {0.0f, -0.2f, 0.0f},
    };
    for (const Tavik_Vector_3& place : places) {
        SCOPED_TRACE(testing::Message() << place.x << ", " << place.z);
        Tavik_Vector_2 onMap;
        KX_Digimap_Menu::GetPositionOnMap(onMap, place);
        EXPECT_GT(onMap.x, 0.12f);
        EXPECT_LT(onMap.x, 0.12f + 0.76f);
        EXPECT_GT(onMap.y, 0.17f);
        EXPECT_LT(onMap.y, 0.17f + 0.47f);
    }
    Tavik_Vector_2 objective;
    KX_Digimap_Menu::GetPositionOnMap(objective, {marker[0], marker[1], marker[2]});
    Tavik_Vector_2 start;
    KX_Digimap_Menu::GetPositionOnMap(start, {0.0f, -0.2f, 0.0f});
    // Screen y grows downwards, so the smaller y is further up the map.
    EXPECT_LT(objective.y, start.y) << "the objective lies north of the start, up the map";

    auto* map = Get<KX_Digimap_Menu>(KX_MENUPAGE_DIGIMAP);
    ASSERT_NE(map, nullptr);
    const KX_Digimap_Marker markers[] = {{1, KX_Digimap_Menu::kStateActive, {marker[0], marker[1], marker[2]}, u""}};
    map->SetMarkers(markers, 1);
    map->OnActivate();
    map->m_fAlpha = 1.0f;
    QuadLog log;
    map->Render();
    const std::vector<Drawn> drawn = log.WithTexture(picture->m_iTextureIndex);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].Left(), 0.12f, 1e-3f);
    EXPECT_NEAR(drawn[0].Right(), 0.88f, 1e-3f);
    // The objective's icon stands where the objective is, as large as its tile.
    const InternalTiledTextureInfo* const icon =
        Tavik_TiledTextureManagement::GetTileInfoByHash(Tavik_GetHashID("digimap_objective_icon.tga"));
    ASSERT_NE(icon, nullptr);
    int icons = 0;
    // Tiles share textures, so another tile's quad can carry the same texture index. The top left
    // texture coordinates decide whether a quad is the icon; std::min finds that corner whichever
    // way round the quad was mapped.
    for (const Drawn& quad : log.WithTexture(icon->m_iTextureIndex)) {
        // The icon's corners are snapped to whole texels as it is drawn.
        const float texel = 1.0f / icon->m_fWidth;
        if (std::fabs(std::min(quad.u0, quad.u1) - icon->m_fLeft) > texel ||
            std::fabs(std::min(quad.v0, quad.v1) - icon->m_fTop) > texel) {
            continue;
        }
        ++icons;
        EXPECT_NEAR(0.5f * (quad.Left() + quad.Right()), objective.x, 2e-3f);
        EXPECT_NEAR(0.5f * (quad.Top() + quad.Bottom()), objective.y, 3e-3f);
        // The lower-case members are in pixels, while Left() and Right() are fractions of the
        // screen. The tile's width as a fraction times the texture's width gives its texels, so
        // this asks for one pixel to a texel.
        EXPECT_NEAR(quad.right - quad.left, (icon->m_fRight - icon->m_fLeft) * icon->m_fWidth, 0.5f);
        EXPECT_GE(quad.right - quad.left, 12.0f) << "large enough to be seen";
    }
    // Without the count the loop would pass unnoticed when no quad matched.
    EXPECT_EQ(icons, 1);
    map->OnDeactivate();
    map->SetMarkers(nullptr, 0);
}

// Every icon the manufacture and upgrade records ask for is a tile of the start-up files, on a loaded
// texture and 32 pixels square as the cells draw it.
TEST_F(DemoLevelMap, EveryItemsIconIsATileOfTheStartUpFiles) {
    std::vector<uint32_t> hashes;
    for (const KX_ManufactureData& record : g_aaxManufactureData) {
        // A negative item marks a record that holds no item, so its icon hash is not looked up.
        if (record.m_eItem >= 0) {
            hashes.push_back(record.m_uIconHash);
        }
    }
    for (const KX_UpgradeData& record : g_axUpgradeData) {
        hashes.push_back(record.m_uIconHash);
    }
    for (const uint32_t hash : hashes) {
        SCOPED_TRACE(testing::Message() << std::hex << hash);
        const InternalTiledTextureInfo* const icon = Tavik_TiledTextureManagement::GetTileInfoByHash(hash);
        ASSERT_NE(icon, nullptr);
        ASSERT_GE(icon->m_iTextureIndex, 0);
        EXPECT_NE(Tavik_GX_Texture_Management::s_apxTextureStorage[icon->m_iTextureIndex], nullptr);
        // Turns the tile's width from a fraction into texels: on a texture 256 wide, 0.125 would
        // make 32.
        EXPECT_NEAR((icon->m_fRight - icon->m_fLeft) * icon->m_fWidth, 32.0f, 1e-3f);
    }
}

}  // namespace KX_Digimap_Menu_test_scope
}  // namespace
