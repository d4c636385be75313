// The local player's rifle plant spot and plant request, the hologram's fading and end requests, the
// decoy's permission and the bio-chip queries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/ai/Tavik_Chunk_Navigation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/actors/KX_ClientActor_DummyTolvo.h"
#include "game/core/KX_Settings.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Msg_PlantDodeza.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/NavigationWriter.h"

namespace {
namespace KX_ClientActor_Player_Biochips_test_scope {

using Player = KX_ClientActor_Player;
using Skin = KX_Special_Skin_Renderer;

// Checks the client player's side of planting the rifle, steering the hologram and using the
// bio-chips. The base fixture starts the global systems, fixes the time step at 0.1 and makes one
// player; tests then write its fields directly, run a single query or update and read the result.
// Requests to the server are caught by an entity that shares the player's guid, either a recorder
// that keeps each message or the real server actor. A derived fixture adds a room, a waypoint and
// physics for judging plant spots.
constexpr uint32_t kDummyGuid = 200300;

// The player with the cover and animation state the tests set.
class TestPlayer : public Player {
public:
    TestPlayer() : Player(0, Tavik_GetHashID("tolvo_skirmer")) {}
    // Writes the distance that the plant spot is worked out from, so no wall has to be built and
    // probed.
    void SetWallDistance(float distance) { m_xWallData.m_fDistance = distance; }
    void SetPrimary(uint32_t anim) { m_uPrimaryAnim = anim; }
};

// The player's server half as far as these tests need it: the messages it is sent.
class RecordingServer : public Tavik_Entity_Server {
public:
    // Classified as the player's server half, so that the entity system's reset deletes it.
    explicit RecordingServer(uint32_t guid) : Tavik_Entity_Server(guid) {
        m_usClassification = KX_ServerActor_Player::kClassification;
    }
    bool HandleMessage(const Tavik_Message* message) override {
        // The payload is copied, since the message belongs to the caller and the test reads the
        // record after the call has returned.
        Received received{message->m_usID, message->m_uSource, (message->m_uFlags & Tavik_Message::kFlagReliable) != 0,
                          std::vector<uint8_t>(message->m_pData, message->m_pData + message->m_uSize)};
        m_axReceived.push_back(received);
        return true;
    }
    struct Received {
        uint16_t id;
        uint32_t source;
        bool reliable;
        std::vector<uint8_t> data;
    };
    int Count(uint16_t id) const {
        int count = 0;
        for (const Received& received : m_axReceived) {
            count += received.id == id ? 1 : 0;
        }
        return count;
    }
    std::vector<Received> m_axReceived;
};

class PlayerBiochips : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        Tavik_Dynamics_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        Skin::Initialise();
        // The step is global, so it is saved here and put back in TearDown. At 0.1 each update
        // takes a round tenth off a timer, which the expected values below build on.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.1f;
        Tavik_Entity_System::NextClientGuid = Player::kGuidNone;
        m_pxPlayer = new TestPlayer();
        // Upgrade levels, the double and the server halves are all tied to the player through this
        // guid.
        m_uGuid = m_pxPlayer->GetGuid();
        m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        m_pxPlayer->m_xPlayerOrientation = Tavik_Matrix_3x3();
    }
    void TearDown() override {
        // The entities go first, while the dynamics and animation systems they may use are still
        // up. The two Initialise calls further down wipe the upgrade levels and flicker values
        // that a test has changed.
        Tavik_Entity_System::Reset();
        Player::DeleteAll();
        actor_world::StopEntityWorld();
        Tavik_Dynamics_System::Shutdown();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
        Skin::Initialise();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
    }

    // The arguments are object, level, feature and owner; object 0 with feature 0 is the Zoru
    // chip's entry.
    void SetZoruLevel(uint32_t level) { KX_Upgradeable_Object::SetUpgradeLevel(0, level, 0, m_uGuid); }
    // The player's double at a place.
    KX_ClientActor_DummyTolvo* MakeDouble(const Tavik_Vector_3& position) {
        KX_Msg_DummyTolvo_Create fields;
        fields.m_xPosition = position;
        fields.m_uOwnerGUID = m_uGuid;
        fields.m_uDecoyMode = DECOY_MODE_BODY;
        // The double gets a fixed guid of its own, and the owner guid in the fields ties it to the
        // player.
        Tavik_Entity_System::NextClientGuid = kDummyGuid;
        return KX_ClientActor_DummyTolvo::Create(&fields);
    }
    // The hologram steered away from its body.
    void BecomeHologram() {
        m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_HOLO_DECOY;
        m_pxPlayer->m_uHoloDecoyMode = Player::kDecoyModePlayerIsHologram;
        // With the decoy timer running the hologram is dimmed to 0.3 and may not fire, so the flag
        // is cleared to let the distance alone decide the alpha.
        m_pxPlayer->SetPlayerFlag(Player::kFlagDecoyTimerRunning, false);
    }

    TestPlayer* m_pxPlayer = nullptr;
    uint32_t m_uGuid = 0;
    float m_fSavedStep = 0.0f;
};

// ---- Plant spot --------------------------------------------------------------------------------------

TEST_F(PlayerBiochips, ThePlantSpotStandsShortOfTheWallAlongTheLevelForward) {
    struct Case {
        const char* name;
        float wallDistance;
        Tavik_Vector_3 forward;  // the orientation's third column
        Tavik_Vector_3 expected;
    };
    const float s = std::sqrt(0.5f);
    // The spot lies 0.6 short of the wall but at most 1 metre ahead: 1.2 - 0.6 = 0.6, and 0.5 -
    // 0.6 = -0.1, which is behind the player. In the slanted row the height is dropped and the
    // rest brought back to length 1, giving x = 1.0 rather than 0.707.
    const Case cases[] = {
        {"no wall: a metre ahead", 1.0e30f, {0, 0, 1}, {0, 0, 1.0f}},
        {"wall at 1.2: 0.6 ahead", 1.2f, {0, 0, 1}, {0, 0, 0.6f}},
        {"wall at 0.5: 0.1 behind", 0.5f, {0, 0, 1}, {0, 0, -0.1f}},
        {"looking down at a slant: the height is removed", 1.0e30f, {s, s, 0}, {1.0f, 0, 0}},
    };
    for (const Case& row : cases) {
        m_pxPlayer->SetWallDistance(row.wallDistance);
        Tavik_Matrix_3x3 orientation;
        orientation.SetColumn(2, row.forward);
        m_pxPlayer->m_xPlayerOrientation = orientation;
        m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(0.0f, -0.1f, 0.0f);
        Tavik_Vector_3 spot;
        // Starts as true, so the expected false has to be written by the call.
        bool valid = true;
        m_pxPlayer->GetDodezaPlantPos(spot, &valid);
        EXPECT_NEAR(spot.x, row.expected.x, 1e-5f) << row.name;
        EXPECT_NEAR(spot.y, -0.1f, 1e-6f) << row.name << ": the player's height";
        EXPECT_NEAR(spot.z, row.expected.z, 1e-5f) << row.name;
        EXPECT_FALSE(valid) << row.name << ": no waypoints, no floor";
    }
}

// A 10 x 10 room with its floor at y 0, one waypoint of radius 1 a metre ahead of the player, and the
// dynamics to place boxes against.
class PlantSpotInARoom : public PlayerBiochips {
protected:
    void SetUp() override {
        PlayerBiochips::SetUp();
        // No wall ahead, as the frame's probe would find in the open room.
        m_pxPlayer->ResetWallDetection();
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        // Clears any level left in the global systems before the room is read into them.
        ResetLevel();
        tools::LevelWorld world;
        tools::LevelModule room;
        room.name = "room";
        room.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 4.0f);
        world.modules = {room};
        for (bool result : level_test::ReadChunks(level_test::WorldChunks(world))) {
            ASSERT_TRUE(result);
        }
        tools::NavigationGraph graph;
        graph.waypoints = {{{0.0f, 0.0f, 1.0f}, 1.0f}};
        tools::ChunkWriter writer;
        tools::NavigationWriter::Write(writer, graph);
        Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
        Tavik_Chunk_Header header;
        // The header is read in two steps, because the size of its remainder depends on the id
        // read first.
        ASSERT_TRUE(stream.ReadChunk_GetNextID(header));
        ASSERT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID())));
        ASSERT_TRUE(Tavik_RunChunkReader<Tavik_Chunk_Navigation>(header, stream));
    }
    void TearDown() override {
        // Torn down in reverse: the navigation and the level go before the systems the base
        // fixture started.
        Tavik_AI_Navigation_System::s_xHandler.Reset();
        ResetLevel();
        PlayerBiochips::TearDown();
    }
    static void ResetLevel() {
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
    }
    // A post under the spot whose top is `height` above the floor. It is narrower than the turret: the
    // box test finds crossing faces, so a turret wholly inside a wider block would read as fitting.
    void PlaceStep(float height) {
        // Height grows towards negative y here, so a post 0.28 high reaches from y -0.28 down to
        // the floor at 0.
        m_xStep = Tavik_Collision_Box(-0.2f, 0.2f, -height, 0.0f, -0.2f, 0.2f);
        Tavik_Dynamic_Object* step = nullptr;
        Tavik_Dynamics_System::AllocateDynamicsBlock(step, TAVIK_DYNAMIC_BLOCK_STATIC);
        ASSERT_NE(step, nullptr);
        // The object is handed the address of the box, which is why the box is a member: it has to
        // outlive this function and last until the dynamics are shut down.
        step->SetCollisionObject(&m_xStep);
        step->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 1.0f));
    }
    Tavik_Collision_Box m_xStep{0, 0, 0, 0, 0, 0};
};

struct PlantCase {
    const char* name;
    float stepHeight;  // 0: none
    Tavik_Vector_3 playerPosition;
    bool facingAway;  // looking along -z, away from the waypoint
    bool valid;
};

// GoogleTest finds this function by its name and prints the row's name instead of its raw bytes.
void PrintTo(const PlantCase& row, std::ostream* out) { *out << row.name; }

class PlantSpotCases : public PlantSpotInARoom, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantSpotCases, TheSpotIsValidOnAWaypointOverFloorWhereTheTurretFitsWithinHalfAMetre) {
    const PlantCase& row = GetParam();
    if (row.stepHeight > 0.0f) {
        PlaceStep(row.stepHeight);
    }
    m_pxPlayer->m_xPlayerOrientation =
        row.facingAway ? Tavik_Matrix_3x3(-1, 0, 0, 0, 1, 0, 0, 0, -1) : Tavik_Matrix_3x3();
    m_pxPlayer->m_xPlayerPosition = row.playerPosition;
    Tavik_Vector_3 spot;
    // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails in
    // every row.
    bool valid = !row.valid;
    m_pxPlayer->GetDodezaPlantPos(spot, &valid);
    EXPECT_EQ(valid, row.valid);
    EXPECT_FLOAT_EQ(spot.y, row.playerPosition.y) << "the height is put back";
    // Without a validity question the waypoint's height stays.
    m_pxPlayer->GetDodezaPlantPos(spot, nullptr);
    EXPECT_FLOAT_EQ(spot.y, 0.0f);
}

// The limit is half a metre both ways. A post of 0.28 is cleared by raising the turret 0.3, one of
// 0.58 would need 0.6. A player at y -2.0 is 2 metres above the floor. Facing away puts the spot
// at z -1, 2 metres from a waypoint of radius 1. The names use an underscore for the decimal point
// because GoogleTest does not allow a point in them.
INSTANTIATE_TEST_SUITE_P(
    Table, PlantSpotCases,
    ::testing::Values(PlantCase{"FlatFloor", 0.0f, {0, -0.1f, 0}, false, true},
                      PlantCase{"FitsOnceRaised0_3", 0.28f, {0, -0.1f, 0}, false, true},
                      PlantCase{"WouldNeed0_6", 0.58f, {0, -0.1f, 0}, false, false},
                      PlantCase{"OffTheWaypoint", 0.0f, {0, -0.1f, 0}, true, false},
                      PlantCase{"NoFloorWithinHalfAMetre", 0.0f, {0, -2.0f, 0}, false, false}),
    [](const ::testing::TestParamInfo<PlantCase>& info) { return std::string(info.param.name); });

// ---- Plant request -------------------------------------------------------------------------------------

TEST_F(PlayerBiochips, APlantGoesToTheOwnServerHalfOnlyWithAValidSpotAndTheRifleInHand) {
    // Sharing the player's guid is what brings the player's messages to this entity. The entity
    // system's reset deletes it.
    auto* const server = new RecordingServer(m_uGuid);
    ASSERT_NE(m_pxPlayer->GetWeapon(), nullptr);
    ASSERT_EQ(m_pxPlayer->GetWeapon()->GetType(), Player::kRifleWeaponId);
    // These values are distinctive so that they can be recognised again in the message and in the
    // selected usable.
    m_pxPlayer->m_uTurretGUID = 4321;
    m_pxPlayer->m_xDodezaPlantSpot = Tavik_Vector_3(1.0f, -0.5f, 2.0f);
    m_pxPlayer->m_fYaw = 0.75f;

    // An invalid spot: nothing sent, but the choosing ends.
    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_PLANTING_DODEZA;
    m_pxPlayer->SetPlayerFlag(Player::kFlagDodezaPlantSpotValid, false);
    m_pxPlayer->FreePlantDodeza();
    EXPECT_EQ(server->Count(KX_Msg_PlantDodeza::kMessageID), 0);
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL);
    EXPECT_EQ(m_pxPlayer->m_uSelectedUsableGUID, Player::kGuidNone);

    m_pxPlayer->m_ePlayerState = KX_PLAYER_STATE_PLANTING_DODEZA;
    m_pxPlayer->SetPlayerFlag(Player::kFlagDodezaPlantSpotValid, true);
    m_pxPlayer->FreePlantDodeza();
    // An ASSERT, because the next line takes the last record of the list.
    ASSERT_EQ(server->Count(KX_Msg_PlantDodeza::kMessageID), 1);
    const RecordingServer::Received& sent = server->m_axReceived.back();
    EXPECT_EQ(sent.source, m_uGuid);
    EXPECT_TRUE(sent.reliable);
    Tavik_DataReader reader(sent.data.data(), static_cast<uint32_t>(sent.data.size()));
    KX_Msg_PlantDodeza plant;
    ASSERT_TRUE(plant.Read(reader));
    EXPECT_EQ(plant.m_xSpot, Tavik_Vector_3(1.0f, -0.5f, 2.0f));
    EXPECT_FLOAT_EQ(plant.m_fYaw, 0.75f);
    // Planting also selects the turret and requests its use, whereas the invalid spot above left
    // no usable selected.
    EXPECT_EQ(m_pxPlayer->m_uSelectedUsableGUID, 4321u);
    EXPECT_TRUE(m_pxPlayer->TestPlayerFlag(Player::kFlagUseRequested));
    EXPECT_EQ(m_pxPlayer->m_ePlayerState, KX_PLAYER_STATE_NORMAL);
}

// ---- Hologram ------------------------------------------------------------------------------------------

TEST_F(PlayerBiochips, BeyondHalfItsRangeTheHologramFadesAndIsGoneAtItsRange) {
    SetZoruLevel(3);
    ASSERT_FLOAT_EQ(m_pxPlayer->GetHoloDecoyMaxRange(), 60.0f);
    // The body stands at the origin, so the player's x is the distance between the two.
    KX_ClientActor_DummyTolvo* const body = MakeDouble(Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(body, nullptr);
    BecomeHologram();
    struct Case {
        float distance;
        float alpha;
        float flickerRate;
    };
    // The fade starts at half of 60. At 45 the way through it is (45 - 30) / 30 = 0.5, and the
    // alpha is (1 - 0.5)^2 = 0.25. The flicker rate falls by the other 0.75: 1.5 - 1.499 * 0.75 =
    // 0.37575. At exactly 30 the fade has not begun and the rate keeps its default of 3.
    const Case cases[] = {
        {20.0f, 1.0f, 3.0f},
        {30.0f, 1.0f, 3.0f},
        {45.0f, 0.25f, 1.5f - 1.499f * 0.75f},
        {60.0f, 0.0f, 1.5f - 1.499f},
        {90.0f, 0.0f, 1.5f - 1.499f},  // past the range it stays gone rather than coming back
    };
    for (const Case& row : cases) {
        // The rate is shared static state, and the rows without a fade expect its defaults, so
        // each row starts from them.
        Skin::ResetFlickerRate();
        m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(row.distance, 0.0f, 0.0f);
        m_pxPlayer->UpdateHoloDecoy();
        EXPECT_NEAR(m_pxPlayer->m_fRenderAlpha, row.alpha, 1e-5f) << row.distance;
        EXPECT_NEAR(Skin::s_fFlickerRate, row.flickerRate, 1e-5f) << row.distance;
        EXPECT_NEAR(Skin::s_fFlickerRateVariance, row.flickerRate == 3.0f ? 2.0f : 0.66666f * row.flickerRate, 1e-5f)
            << row.distance;
    }
    // While the decoy timer runs the hologram is faint and may not fire.
    m_pxPlayer->SetPlayerFlag(Player::kFlagDecoyTimerRunning, true);
    m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(45.0f, 0.0f, 0.0f);
    m_pxPlayer->UpdateHoloDecoy();
    // The two factors multiply: 0.3 for the timer times 0.25 for the distance gives 0.075.
    EXPECT_NEAR(m_pxPlayer->m_fRenderAlpha, 0.3f * 0.25f, 1e-5f);
    EXPECT_TRUE(m_pxPlayer->GetWeapon()->IsFiringDisabled());
}

TEST_F(PlayerBiochips, TheRangeFollowsTheZoruLevelAndNeedsAHud) {
    // Levels 0 and 1 give 30, each further one up to 4 adds 15, and level 5, past the last, falls
    // back to 30.
    const float expected[] = {30.0f, 30.0f, 45.0f, 60.0f, 75.0f, 30.0f};
    for (uint32_t level = 0; level < 6; ++level) {
        SetZoruLevel(level);
        EXPECT_FLOAT_EQ(m_pxPlayer->GetHoloDecoyMaxRange(), expected[level]) << "level " << level;
    }
    // Level 4 would give 75, so the 30 below can only come from the absent HUD.
    SetZoruLevel(4);
    KX_HUD* const hud = m_pxPlayer->m_pxHUD;
    m_pxPlayer->m_pxHUD = nullptr;
    EXPECT_FLOAT_EQ(m_pxPlayer->GetHoloDecoyMaxRange(), 30.0f) << "no HUD";
    m_pxPlayer->m_pxHUD = hud;
}

TEST_F(PlayerBiochips, TheEndIsAskedOnEveryUpdateUntilTheServerAnswers) {
    SetZoruLevel(1);
    auto* const server = new RecordingServer(m_uGuid);
    BecomeHologram();
    // The first update leaves 0.05, so nothing is asked. The second and the third find the time
    // used up and each send a request, which makes two.
    m_pxPlayer->m_fHoloDecoyTimeLeft = 0.15f;
    m_pxPlayer->UpdateHoloDecoy();
    EXPECT_EQ(server->Count(0x8093), 0);
    m_pxPlayer->UpdateHoloDecoy();
    m_pxPlayer->UpdateHoloDecoy();
    EXPECT_EQ(server->Count(0x8093), 2);
    EXPECT_TRUE(server->m_axReceived.back().reliable);

    // A fried chip ends it at once, whatever time is left.
    server->m_axReceived.clear();
    m_pxPlayer->m_fHoloDecoyTimeLeft = 30.0f;
    m_pxPlayer->m_axBiochips[KX_BIOCHIP_ZORU].m_fDisabledTime = 7.5f;
    m_pxPlayer->UpdateHoloDecoy();
    EXPECT_EQ(server->Count(0x8093), 1);

    // While the fade runs no end is asked.
    server->m_axReceived.clear();
    // The chip is still disabled from the step before, so an end would be due; the running fade
    // alone holds it back. One update takes the fade from 0.75 to 0.65, and the alpha is what is
    // left of it.
    m_pxPlayer->m_fHoloDecoyFadeTime = 0.75f;
    m_pxPlayer->UpdateHoloDecoy();
    EXPECT_EQ(server->Count(0x8093), 0);
    EXPECT_NEAR(m_pxPlayer->m_fRenderAlpha, 0.65f / 0.75f, 1e-5f);
}

TEST_F(PlayerBiochips, TheCooldownRunsOnlyWhileNoDecoyIsActive) {
    m_pxPlayer->m_fHoloDecoyCooldown = 0.25f;
    m_pxPlayer->UpdateHoloDecoy();
    EXPECT_NEAR(m_pxPlayer->m_fHoloDecoyCooldown, 0.15f, 1e-6f);
    // From 0.15 two more updates would reach -0.05, so the value has to be held at 0.
    m_pxPlayer->UpdateHoloDecoy();
    m_pxPlayer->UpdateHoloDecoy();
    EXPECT_FLOAT_EQ(m_pxPlayer->m_fHoloDecoyCooldown, 0.0f) << "not below 0";

    m_pxPlayer->m_fHoloDecoyCooldown = 0.25f;
    // In any active mode, here the return, the cooldown has to stand still at 0.25.
    m_pxPlayer->m_uHoloDecoyMode = Player::kDecoyModeReturning;
    m_pxPlayer->UpdateHoloDecoy();
    EXPECT_FLOAT_EQ(m_pxPlayer->m_fHoloDecoyCooldown, 0.25f);
}

TEST_F(PlayerBiochips, TheRadarShowsTheDoubleOrThePlayerHimself) {
    m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(3.0f, 0.0f, 0.0f);
    // Asked before a double exists, so the player's own position is the answer; once the double is
    // made, its position takes over.
    EXPECT_EQ(m_pxPlayer->GetDummyTolvoPosition(), Tavik_Vector_3(3.0f, 0.0f, 0.0f));
    ASSERT_NE(MakeDouble(Tavik_Vector_3(-2.0f, 0.0f, 5.0f)), nullptr);
    EXPECT_EQ(m_pxPlayer->GetDummyTolvoPosition(), Tavik_Vector_3(-2.0f, 0.0f, 5.0f));
}

// ---- Permission and chips --------------------------------------------------------------------------------

TEST_F(PlayerBiochips, TheDecoyIsRefusedForEachMissingCondition) {
    SetZoruLevel(1);
    // The decoy is allowed to begin with, so each refusal below is due to the one condition its
    // row spoils.
    ASSERT_TRUE(m_pxPlayer->CanUseHoloDecoy());
    struct Case {
        const char* name;
        void (*spoil)(TestPlayer&);
    };
    const Case cases[] = {
        {"chip not carried", [](TestPlayer& p) { p.m_axBiochips[KX_BIOCHIP_ZORU].m_uWord = 0; }},
        {"chip disabled", [](TestPlayer& p) { p.m_axBiochips[KX_BIOCHIP_ZORU].m_fDisabledTime = 1.0f; }},
        {"peeking", [](TestPlayer& p) { p.SetPrimary(24); }},
        {"peeking up", [](TestPlayer& p) { p.SetPrimary(27); }},
        {"cooling down", [](TestPlayer& p) { p.m_fHoloDecoyCooldown = 0.5f; }},
        {"riding a platform", [](TestPlayer& p) { p.m_uParentDynamicsGUID = 5000; }},
    };
    for (const Case& row : cases) {
        const Player::BiochipRecord saved = m_pxPlayer->m_axBiochips[KX_BIOCHIP_ZORU];
        row.spoil(*m_pxPlayer);
        EXPECT_FALSE(m_pxPlayer->CanUseHoloDecoy()) << row.name;
        // All four values are put back, whichever of them the row changed, and the check after
        // that shows that no row affects the next.
        m_pxPlayer->m_axBiochips[KX_BIOCHIP_ZORU] = saved;
        m_pxPlayer->SetPrimary(0);
        m_pxPlayer->m_fHoloDecoyCooldown = 0.0f;
        m_pxPlayer->m_uParentDynamicsGUID = Player::kGuidNone;
        EXPECT_TRUE(m_pxPlayer->CanUseHoloDecoy()) << row.name << " put back";
    }
    SetZoruLevel(0);
    EXPECT_FALSE(m_pxPlayer->CanUseHoloDecoy()) << "never installed";
}

TEST_F(PlayerBiochips, ChipQueriesReadTheRecordsAndEachChipsOwnFeature) {
    struct Feature {
        uint32_t object, feature;
    };
    // Indexed by chip number: chip 0 is feature 0 of object 0, chip 1 feature 0 of object 2, and
    // chip 2 feature 1 of object 1.
    const Feature features[] = {{0, 0}, {2, 0}, {1, 1}};
    for (uint32_t chip = 0; chip < 3; ++chip) {
        const auto id = static_cast<KX_BIOCHIP>(chip);
        EXPECT_TRUE(m_pxPlayer->IsCarryingChip(id)) << chip;
        EXPECT_FALSE(m_pxPlayer->IsChipDisabled(id)) << chip;
        EXPECT_FALSE(m_pxPlayer->HasChipBeenInstalled(id)) << chip;
        // Another chip's feature does not install this one.
        KX_Upgradeable_Object::SetUpgradeLevel(features[(chip + 1) % 3].object, 1, features[(chip + 1) % 3].feature + 5,
                                               m_uGuid);
        // The upgrade just made belongs to the next chip's object under an unrelated feature. For
        // chip 0 that is object 2, feature 5. When the loop reaches chip 1 that entry is still
        // set, so the check before it also shows that the right object with the wrong feature does
        // not count.
        EXPECT_FALSE(m_pxPlayer->HasChipBeenInstalled(id)) << chip;
        KX_Upgradeable_Object::SetUpgradeLevel(features[chip].object, 1, features[chip].feature, m_uGuid);
        EXPECT_TRUE(m_pxPlayer->HasChipBeenInstalled(id)) << chip;
        m_pxPlayer->m_axBiochips[chip].m_uWord &= ~Player::kChipCarried;
        // However little time is left, the chip counts as disabled.
        m_pxPlayer->m_axBiochips[chip].m_fDisabledTime = 0.01f;
        EXPECT_FALSE(m_pxPlayer->IsCarryingChip(id)) << chip;
        EXPECT_TRUE(m_pxPlayer->IsChipDisabled(id)) << chip;
    }
    // Feature 0 of the rifle object is the sniper clip, not the chip.
    KX_Upgradeable_Object::Initialise();
    KX_Upgradeable_Object::SetUpgradeLevel(1, 2, 0, m_uGuid);
    EXPECT_FALSE(m_pxPlayer->HasChipBeenInstalled(KX_BIOCHIP_DODEZA));
    // A number past the chips answers false everywhere.
    const auto beyond = static_cast<KX_BIOCHIP>(3);
    // The chips are numbered 0 to 2, so 3 is the first number past the records and must be turned
    // away before it is used as an index.
    EXPECT_FALSE(m_pxPlayer->IsCarryingChip(beyond));
    EXPECT_FALSE(m_pxPlayer->IsChipDisabled(beyond));
    EXPECT_FALSE(m_pxPlayer->HasChipBeenInstalled(beyond));
}

TEST_F(PlayerBiochips, AttractReachesThePlayersOwnServerHalf) {
    // The real server actor is used here because it keeps the count and the last code of the
    // events it has handled.
    KX_ServerActor_Player* const server = KX_ServerActor_Player::Create(m_uGuid, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    m_pxPlayer->DoZoruAttract();
    EXPECT_EQ(server->GetBiochipEventCount(), 1u);
    EXPECT_EQ(server->GetLastBiochipEvent(), 5u);
}

TEST_F(PlayerBiochips, TheHealthPackEventReachesThePlayersOwnServerHalf) {
    KX_ServerActor_Player* const server = KX_ServerActor_Player::Create(m_uGuid, Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    const int32_t gameType = KX_Settings::s_eGameType;
    // The companion event is sent only outside multiplayer, so the game type is forced to 0 for
    // the call and put back before the checks.
    KX_Settings::s_eGameType = 0;
    m_pxPlayer->UseHealthPack();
    KX_Settings::s_eGameType = gameType;
    EXPECT_EQ(server->GetBiochipEventCount(), 1u);
    EXPECT_EQ(server->GetLastBiochipEvent(), KX_Msg_BiochipEvent::kCodeHealthPack);
}

}  // namespace KX_ClientActor_Player_Biochips_test_scope
}  // namespace
