// The troop dropship with both halves on one console, over a floor: the server's own create, update and
// drop messages reach the client twin through the router, and the server reads the twin's figures. A
// landing drop sinks it to 1.5 above the ground, its riders walk out and come into play where their
// figures end, and it climbs back to its track and flies on with its engines boosting; a hit below half
// health starts the damage loop and smoke; its death silences the client, and a respawn brings the engines
// back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/ai/KX_ServerEntity_NPCSpawner.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/vehicles/KX_ClientVehicle_Virud.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "game/vehicles/KX_ServerVehicle_Virud.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "tests/engine/cutscene/CameraCutsceneTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/LevelLogicRecordWriter.h"

namespace {
namespace KX_Virud_OneConsole_test_scope {

using namespace server_player_test;
using namespace vehicle_test;
using Server = KX_ServerVehicle_Virud;
using Client = KX_ClientVehicle_Virud;
using level_logic_test::ListeningNPC;
using sound_test::SS;

constexpr uint32_t kGuid = 7250;
constexpr uint32_t kPlayer = 1000;
// A seat's number is added to these bases, so seat 1 has spawner 6101 and rider 5101.
constexpr uint32_t kFirstSpawner = 6100;
constexpr uint32_t kFirstRider = 5100;
constexpr uint32_t kTrailEffect = 0xB8D633C8u;
constexpr uint32_t kEngineEffect = 0x901F1CACu;
constexpr uint32_t kDamageEffect = 0x3F62D51Fu;
constexpr uint32_t kDustEffect = 0x9D998689u;
constexpr uint32_t kRopeSkin = 0xC9B5F217u;
// Where each seat's figure sits on the hull, and the hull's centre.
const Tavik_Vector_3 kSeatPlaces[4] = {{1.5f, 0.5f, 1.0f}, {-1.5f, 0.5f, 1.0f}, {1.5f, 0.5f, -1.0f}, {-1.5f, 0.5f, -1.0f}};
// The offset in y matters: sound or smoke placed at the hull's origin would be 0.5 out and miss
// the tight tolerance used for y below.
const Tavik_Vector_3 kCentre(0.0f, 0.5f, 0.0f);

// A test loads its track, calls Make, then Activate, then plays frames that step the server
// vehicle and its client twin together. Heights run downwards in y: the floor is at 0, and a track
// at -20 is twenty units up.
class VirudOnOneConsole : public OneConsoleWorld {
protected:
    void SetUp() override {
        OneConsoleWorld::SetUp();
        // The hull carries its seat markers and its centre marker.
        std::vector<actor_world::MarkerAt> markers;
        // The markers take their hashes from the client's own seat table, so the figures attach to
        // exactly these places. They are gathered first because the world is started with them.
        for (uint32_t seat = 0; seat < 4; ++seat) {
            markers.push_back({Client::s_axSeatLooks[seat].m_uMarker, kSeatPlaces[seat]});
        }
        markers.push_back({Client::kCentreMarker, kCentre});
        FloorWorld::Start(markers);
        for (uint32_t skin : {KX_NameID::kRivuSarge, KX_NameID::kRivu, kRopeSkin}) {
            ASSERT_NE(actor_world::SkinByHash(skin), nullptr);
        }
        // The clips come from both halves: the client table names the seated and rope clips, the
        // server table the ones for roping down and walking out.
        for (uint32_t seat = 0; seat < 4; ++seat) {
            for (uint32_t clip : {Client::s_axSeatLooks[seat].m_uSeatedAnim, Client::s_axSeatLooks[seat].m_uRopeAnim,
                                  Server::s_axSeats[seat].m_uAbseilAnim, Server::s_axSeats[seat].m_uDisembarkAnim}) {
                ASSERT_NO_FATAL_FAILURE(actor_world::ClipByHash(clip));
            }
        }
        ASSERT_NO_FATAL_FAILURE(actor_world::ClipByHash(Client::kCruiseAnimation));
        ASSERT_NO_FATAL_FAILURE(actor_world::ClipByHash(Client::kDropAnimation));
        StartEffects({kTrailEffect, kEngineEffect, kDamageEffect, kDustEffect});
        LoadSamples({Client::kEngineSoundA, Client::kEngineSoundB, Client::kDamageSound});
    }
    void TearDown() override {
        // Entities go first, while effects and sounds are still up, because the client twin holds
        // handles to both.
        ClearEntities();
        StopEffects();
        FloorWorld::Stop();
        OneConsoleWorld::TearDown();
    }

    // A dropship on the track with the seats configured, each seat's spawner (but those of the seats in
    // `withoutSpawner`) holding one inactive rider of the seat's skin; not yet active, and its client twin
    // made by its own create message.
    void Make(const char* track, uint32_t configured, float speed = 10.0f, uint32_t withoutSpawner = 0) {
        // Example: configured 0xC0000000 with withoutSpawner 0x40000000 gives seat 0 a spawner and
        // rider, skips seat 1 here though its bit is still set on the dropship, and leaves seats 2
        // and 3 empty.
        for (uint32_t seat = 0; seat < 4; ++seat) {
            if ((configured & Server::ConfiguredBit(seat)) == 0 || (withoutSpawner & Server::ConfiguredBit(seat)) != 0) {
                continue;
            }
            const uint32_t spawner = kFirstSpawner + seat;
            ASSERT_NE(Load<KX_ServerEntity_NPCSpawner>(spawner, 0x8023,
                                                       tools::LevelLogicRecordWriter::Spawner({.npcs = {kFirstRider + seat}})),
                      nullptr);
            // The rider waits at z 50, well away from any landing place, so coming into play at
            // the figure's end cannot be mistaken for staying where it was.
            ListeningNPC* const rider = MakeNPC(kFirstRider + seat, Tavik_Vector_3(0.0f, 0.0f, 50.0f));
            rider->SetSkin(Server::s_axSeats[seat].m_uDefaultSkin);
            rider->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_ACTIVE, false);
            m_apxRiders[seat] = rider;
        }
        m_pxServer = new Server(kGuid);
        m_pxServer->SetTrackName(track);
        // The full set of bits is passed on, including seats that have no spawner; that is how a
        // configured seat without a rider is made.
        m_pxServer->SetVehicleFlags(configured);
        for (uint32_t seat = 0; seat < 4; ++seat) {
            if ((configured & ~withoutSpawner & Server::ConfiguredBit(seat)) != 0) {
                m_pxServer->SetSpawner(seat, kFirstSpawner + seat);
            }
        }
        m_pxServer->SetStartSpeed(speed);
        m_pxServer->SetActive(false);
        // Track, flags, spawners, speed and the inactive state are set before this message goes
        // out, since the twin is made from it. The twin is then found by the GUID it shares with
        // the server.
        m_pxServer->MakeCreateMessage();
        m_pxClient = Client::FindVirud(kGuid);
        ASSERT_NE(m_pxClient, nullptr) << "the create message makes the client twin";
    }
    // The level's activation: the configured seats are loaded and it sets off.
    void Activate() { OneConsoleWorld::Activate(*m_pxServer); }
    void Frame() { PlayFrame(*m_pxServer, *m_pxClient); }
    void Frames(int32_t count) {
        for (int32_t frame = 0; frame < count; ++frame) {
            Frame();
        }
    }
    // Frames until the server's state is the one given (at most the count); whether it got there.
    bool RunUntilState(uint32_t state, int32_t most) {
        // The state is tested before each frame, so no frame is played if it is already right, and
        // the limit keeps a dropship that gets stuck from hanging the test.
        for (int32_t frame = 0; frame < most && m_pxServer->GetState() != state; ++frame) {
            Frame();
        }
        return m_pxServer->GetState() == state;
    }
    // Null when the seat has no figure, as for a configured seat without a spawner.
    Tavik_Animation* Figure(uint32_t seat) const {
        return m_pxClient->GetAttachments()->GetAnimAttachment(Client::s_axSeatLooks[seat].m_uAttachment);
    }
    bool FigureHidden(uint32_t seat) const {
        return m_pxClient->GetAttachments()->IsAttachmentHidden(Client::s_axSeatLooks[seat].m_uAttachment);
    }
    static Tavik_PFX_Entity_Effect* Effect(uint32_t id) { return Tavik_PFX_System::s_xHandler.GetEffect(id); }
    static std::vector<uint32_t> Modes() {
        std::vector<uint32_t> modes;
        // The modes are listed in the order they were sent. In the tests below 1 is idle and 2 is
        // boost.
        for (const Sent& sent : SentOf(KX_MSG_VIRUD_PFX_STATE, Route::CLIENT_ENTITY)) {
            modes.push_back(sent.Word(0));
        }
        return modes;
    }
    static KX_ClientActor_Player* MakeLocalPlayer(const Tavik_Vector_3& place) {
        return OneConsoleWorld::MakeLocalPlayer(kPlayer, place);
    }
    // A hit on the hull as the damage system deals it.
    void Hit(float damage) {
        KX_Msg_Damage hit;
        hit.m_fTotalDamage = damage;
        hit.m_uAttackerGuid = kPlayer;
        hit.m_uWeapon = 4;
        // The hit goes through the server's normal damage handling, so health, the death and the
        // messages to the client all follow from it.
        m_pxServer->TakeDamageByMessage(&hit);
    }

    // Stretches a clip to the length given.
    static void Lengthen(uint32_t clip, float seconds) {
        // The length is changed on the clip held by the animation system, not on one figure's
        // copy, so tests call this before the rider starts to move.
        Tavik_Hierarchy_Anim* const anim = Tavik_Animation_System::s_xHandler.GetAnimationByHash(clip);
        ASSERT_NE(anim, nullptr);
        anim->m_fDuration = seconds;
    }

    Server* m_pxServer = nullptr;
    Client* m_pxClient = nullptr;
    // Entries stay null for seats that were given no rider.
    ListeningNPC* m_apxRiders[4] = {};
};

// Twenty units above the floor, a landing point at z 1.
class LandingDrop : public VirudOnOneConsole {
protected:
    void SetUp() override {
        VirudOnOneConsole::SetUp();
        tools::VehicleTrack track = StraightTrack("landing", {0.0f, 1.0f, 100.0f}, -20.0f);
        // 0x2000 is the landing type bit. It is added before the track is loaded, as the loaded
        // track is built from this description.
        track.points[1].flags |= 0x2000;
        LoadTrack(track);
        // 0xC0000000 is the bits of seats 0 and 1, so two riders are aboard.
        ASSERT_NO_FATAL_FAILURE(Make("landing", 0xC0000000u));
        Activate();
    }
};

TEST_F(LandingDrop, ItSinksIdlingAndStandsOneAndAHalfAboveTheGround) {
    ASSERT_TRUE(RunUntilState(Server::STATE_LANDING_OR_CLIMBING, 20));
    EXPECT_EQ(Modes(), (std::vector<uint32_t>{1})) << "the engines idle";
    // One more frame lets the client act on the idle message before its engine targets are read.
    Frame();
    EXPECT_EQ(m_pxClient->GetEngineSpeedTarget(), 0.0f);
    EXPECT_EQ(m_pxClient->GetEngineSizeTarget(), 0.2f);
    // From 20 up to 1.5 up is 18.5 units, a little over six seconds at 3 a second, hence the
    // larger frame limit.
    ASSERT_TRUE(RunUntilState(Server::STATE_DISEMBARKING, 100));
    // The server measures the ground under the model as it was last drawn: within one step of 1.5 up.
    EXPECT_NEAR(m_pxServer->GetPosition().y, -1.5f, 3.0f * kStep + 1e-3f);
    EXPECT_EQ(SentOf(KX_MSG_VIRUD_LANDED, Route::CLIENT_ENTITY).size(), 1u);
    for (uint32_t seat = 0; seat < 2; ++seat) {
        ASSERT_NE(Figure(seat), nullptr) << "seat " << seat;
        EXPECT_EQ(Figure(seat)->GetPrimaryAnimHashID(), Server::s_axSeats[seat].m_uDisembarkAnim) << "seat " << seat;
    }
    EXPECT_EQ(m_pxClient->GetPosableAnimation()->GetPrimaryAnimHashID(), Client::kDropAnimation);
}

TEST_F(LandingDrop, EachRiderComesIntoPlayOnceWhereHisFigureEndsItsWalk) {
    ASSERT_TRUE(RunUntilState(Server::STATE_DISEMBARKING, 120));
    Frame();
    EXPECT_TRUE(m_pxServer->IsAnySeatOccupied()) << "the figures are still walking out";
    EXPECT_TRUE(SentOf(KX_MSG_VIRUD_PASSENGER_GONE).empty());
    // Stops at the first frame on which both seats are empty, so the places below are compared
    // with the hull as it stood when the riders got down.
    for (int32_t frame = 0; frame < 12 && m_pxServer->IsAnySeatOccupied(); ++frame) {
        Frame();
    }
    ASSERT_FALSE(m_pxServer->IsAnySeatOccupied()) << "a second's walk, then both are down";
    // The client's position is used because the server takes each landing place from the twin's
    // figures. The track runs straight along z, so the hull is not turned and a seat's offset can
    // simply be added: seat 0 ends at hull plus (1.5, 0.5, 1).
    const Tavik_Vector_3 hull = m_pxClient->GetCurrentPosition();
    for (uint32_t seat = 0; seat < 2; ++seat) {
        SCOPED_TRACE(seat);
        const KX_ServerEntity_NPCSpawner* const spawner = KX_ServerEntity_NPCSpawner::s_xList.FindObject(kFirstSpawner + seat);
        ASSERT_NE(spawner, nullptr);
        const Tavik_Vector_3 end = hull + kSeatPlaces[seat];
        EXPECT_NEAR(spawner->GetPosition().x, end.x, 1e-3f);
        EXPECT_NEAR(spawner->GetPosition().y, end.y, 1e-3f);
        EXPECT_NEAR(spawner->GetPosition().z, end.z, 1e-3f);
        EXPECT_EQ(m_apxRiders[seat]->m_iRespawns, 1) << "the spawner brings its rider into play there";
        EXPECT_NEAR(m_apxRiders[seat]->m_xRespawnPosition.y, end.y, 1e-3f);
        EXPECT_TRUE(FigureHidden(seat)) << "the client hides the figure of a rider put down";
    }
    const std::vector<Sent> gone = SentOf(KX_MSG_VIRUD_PASSENGER_GONE, Route::CLIENT_ENTITY);
    ASSERT_EQ(gone.size(), 2u);
    // The message names the attachment to hide, not the seat's index.
    EXPECT_EQ(gone[0].Word(0), Client::s_axSeatLooks[0].m_uAttachment);
    // It is sent once per rider, so a lost one would not be made good by a later message; that is
    // why it must be reliable.
    EXPECT_TRUE(gone[0].reliable);
    // Further frames show that an emptied seat is not handled again while the dropship is still on
    // the ground.
    Frames(10);
    EXPECT_EQ(SentOf(KX_MSG_VIRUD_PASSENGER_GONE).size(), 2u) << "each rider once";
    EXPECT_EQ(m_apxRiders[0]->m_iRespawns, 1);
}

TEST_F(LandingDrop, AfterThreeSecondsOnTheGroundItClimbsBackToItsTrackAndFliesOnBoosting) {
    ASSERT_TRUE(RunUntilState(Server::STATE_DISEMBARKING, 120));
    const float landed = m_pxServer->GetPosition().y;
    int32_t onGround = 0;
    // The frames are counted to measure the stay; the limit of 60 ends the loop if the dropship
    // never leaves.
    while (m_pxServer->GetState() == Server::STATE_DISEMBARKING && onGround < 60) {
        Frame();
        ++onGround;
    }
    // Landing and climbing share one state. Reached from disembarking, it means the climb.
    ASSERT_EQ(m_pxServer->GetState(), static_cast<uint32_t>(Server::STATE_LANDING_OR_CLIMBING));
    EXPECT_NEAR(static_cast<float>(onGround) * kStep, 3.0f, kStep + 1e-3f) << "three seconds on the ground";
    EXPECT_EQ(m_pxClient->GetPosableAnimation()->GetPrimaryAnimHashID(), Client::kCruiseAnimation)
        << "the end of the drop sets the cruise clip going again";
    // Climbing at 3 a second until it is above its track at 20 up.
    Frame();
    EXPECT_NEAR(m_pxServer->GetPosition().y, landed - 3.0f * kStep, 1e-3f);
    // Taken during the climb, to show that progress along the track stands still until the
    // dropship is back at its height.
    const float distance = m_pxServer->GetDistance();
    // State 0 is flying along the track.
    ASSERT_TRUE(RunUntilState(0, 80));
    EXPECT_LT(m_pxServer->GetPosition().y, -20.0f);
    // The climb ends on the first step that passes -20, so the overshoot is at most the 3 * kStep
    // of one step.
    EXPECT_GT(m_pxServer->GetPosition().y, -20.0f - 3.0f * kStep - 1e-3f);
    EXPECT_EQ(m_pxServer->GetDistance(), distance) << "it climbs straight up";
    EXPECT_EQ(Modes(), (std::vector<uint32_t>{1, 2})) << "idle for the landing, boost when it flies on";
    Frame();
    EXPECT_GT(m_pxServer->GetDistance(), distance) << "on along its track";
    // The client's engines boost for three seconds, then cruise.
    EXPECT_EQ(m_pxClient->GetEngineSpeedTarget(), 3.0f);
    // The target changes at once, but the effect's scale blends towards it, so ten frames are
    // allowed before it is compared.
    Frames(10);
    const Tavik_PFX_Entity_Effect* const engine = Effect(m_pxClient->GetEngineEffect(0));
    ASSERT_NE(engine, nullptr);
    EXPECT_GT(engine->m_fVelocityScale, 2.5f) << "blending up to 3";
    EXPECT_EQ(Effect(m_pxClient->GetEngineEffect(1))->m_fVelocityScale, engine->m_fVelocityScale);
    // This makes 36 frames since it flew on, enough for the boost to run out. The target drops
    // back first, and the next 15 frames let the scale blend down to it.
    Frames(25);
    EXPECT_EQ(m_pxClient->GetEngineSpeedTarget(), 1.0f) << "the boost ends after 3 seconds";
    Frames(15);
    EXPECT_NEAR(engine->m_fVelocityScale, 1.0f, 1e-3f);
}

// A rider whose walk out takes longer than the three seconds on the ground holds the dropship there.
TEST_F(LandingDrop, ASlowRiderHoldsItOnTheGroundUntilHeIsOut) {
    // Four seconds outlasts the three on the ground, so the stay is now set by the clip. The
    // length has to be changed before the figure starts its walk.
    ASSERT_NO_FATAL_FAILURE(Lengthen(Server::s_axSeats[1].m_uDisembarkAnim, 4.0f));
    ASSERT_TRUE(RunUntilState(Server::STATE_DISEMBARKING, 120));
    int32_t onGround = 0;
    while (m_pxServer->GetState() == Server::STATE_DISEMBARKING && onGround < 80) {
        Frame();
        ++onGround;
    }
    // The respawn shows that the dropship left because the rider was out, not because its time had
    // run out.
    EXPECT_EQ(m_apxRiders[1]->m_iRespawns, 1);
    EXPECT_NEAR(static_cast<float>(onGround) * kStep, 4.0f, 2.0f * kStep + 1e-3f) << "until the slow rider is out";
}

TEST_F(LandingDrop, WithoutItsTrackItStaysOnTheGroundInsteadOfClimbing) {
    ASSERT_TRUE(RunUntilState(Server::STATE_DISEMBARKING, 120));
    // The second visit to this state is the climb, so the track is removed when the dropship is
    // about to need its height.
    ASSERT_TRUE(RunUntilState(Server::STATE_LANDING_OR_CLIMBING, 60));
    KX_Vehicle_Track::DeleteAll();
    const float landed = m_pxServer->GetPosition().y;
    Frames(10);
    EXPECT_EQ(m_pxServer->GetState(), static_cast<uint32_t>(Server::STATE_LANDING_OR_CLIMBING));
    EXPECT_EQ(m_pxServer->GetPosition().y, landed);
    // The boost message goes with flying on, so just the idle one from the landing is there.
    EXPECT_EQ(Modes(), (std::vector<uint32_t>{1}));
}

// Twenty units above the floor, an abseil point at z 1; seat 0 has its rider, seat 1 is configured but its
// spawner is missing from the level.
class AbseilDrop : public VirudOnOneConsole {
protected:
    void SetUp() override {
        VirudOnOneConsole::SetUp();
        tools::VehicleTrack track = StraightTrack("abseil", {0.0f, 1.0f, 100.0f}, -20.0f);
        // 0x1000 is the abseil type bit; the dropship stops here at the height of its track and
        // does not sink.
        track.points[1].flags |= 0x1000;
        LoadTrack(track);
        // The last argument takes the spawner away from seat 1 while its configured bit stays set.
        ASSERT_NO_FATAL_FAILURE(Make("abseil", 0xC0000000u, 10.0f, 0x40000000u));
        Activate();
    }
};

TEST_F(AbseilDrop, TheRiderRopesDownForASecondAndASeatWithoutAFigureHoldsNothingUp) {
    ASSERT_TRUE(RunUntilState(Server::STATE_ABSEILING, 20));
    EXPECT_EQ(SentOf(KX_MSG_VIRUD_ABSEIL, Route::CLIENT_ENTITY).size(), 1u);
    ASSERT_NE(Figure(0), nullptr);
    EXPECT_EQ(Figure(1), nullptr) << "no rider's look for a seat without a spawner";
    // The ropes start with the next frame, on which the seat without a figure is also emptied.
    Frame();
    EXPECT_EQ(Figure(0)->GetPrimaryAnimHashID(), Server::s_axSeats[0].m_uAbseilAnim);
    EXPECT_EQ(m_apxRiders[0]->m_iRespawns, 0) << "still on his rope";
    const std::vector<Sent> atOnce = SentOf(KX_MSG_VIRUD_PASSENGER_GONE, Route::CLIENT_ENTITY);
    ASSERT_EQ(atOnce.size(), 1u) << "a seat with no figure to wait for is emptied at once";
    EXPECT_EQ(atOnce[0].Word(0), Client::s_axSeatLooks[1].m_uAttachment);
    // Ends on the frame the rider comes into play, so the twin's position read below is the one
    // his place was worked out from.
    for (int32_t frame = 0; frame < 12 && m_apxRiders[0]->m_iRespawns == 0; ++frame) {
        Frame();
    }
    ASSERT_EQ(m_apxRiders[0]->m_iRespawns, 1) << "down once his rope's clip has played";
    const Tavik_Vector_3 end = m_pxClient->GetCurrentPosition() + kSeatPlaces[0];
    EXPECT_NEAR(m_apxRiders[0]->m_xRespawnPosition.x, end.x, 1e-3f);
    EXPECT_NEAR(m_apxRiders[0]->m_xRespawnPosition.y, end.y, 1e-3f);
    EXPECT_NEAR(m_apxRiders[0]->m_xRespawnPosition.z, end.z, 1e-3f);
    ASSERT_TRUE(RunUntilState(0, 60)) << "five seconds, then on";
    // Hovering sends no idle mode, unlike a landing; the single message is the boost on leaving.
    EXPECT_EQ(Modes(), (std::vector<uint32_t>{2}));
}

// A rider still on his rope after the five seconds keeps the dropship hovering until he is down.
TEST_F(AbseilDrop, ARiderStillOnHisRopeAfterFiveSecondsHoldsItThere) {
    // Six seconds outlasts the five of the hover, so the rope's clip decides when the dropship
    // leaves.
    ASSERT_NO_FATAL_FAILURE(Lengthen(Server::s_axSeats[0].m_uAbseilAnim, 6.0f));
    ASSERT_TRUE(RunUntilState(Server::STATE_ABSEILING, 20));
    int32_t hovering = 0;
    while (m_pxServer->GetState() == Server::STATE_ABSEILING && hovering < 100) {
        Frame();
        ++hovering;
    }
    EXPECT_EQ(m_apxRiders[0]->m_iRespawns, 1);
    EXPECT_NEAR(static_cast<float>(hovering) * kStep, 6.0f, 2.0f * kStep + 1e-3f) << "until he is down";
}

// ---- Damage, death and respawn -------------------------------------------------------------------------

class FlyingVirud : public VirudOnOneConsole {
protected:
    void SetUp() override {
        VirudOnOneConsole::SetUp();
        // A long track without type bits on its points, so the dropship keeps flying for the whole
        // test.
        LoadTrack(StraightTrack("flight", {0.0f, 1000.0f}, -20.0f));
    }
};

TEST_F(FlyingVirud, BelowHalfHealthTheDamageLoopAndSmokeFollowItsCentre) {
    // No seats are configured, so no riders take part in this test.
    ASSERT_NO_FATAL_FAILURE(Make("flight", 0));
    Activate();
    Frames(3);
    EXPECT_EQ(m_pxClient->GetDamageEffect(), 0u) << "at full health";
    Hit(110.0f);
    Frames(2);
    ASSERT_LT(m_pxClient->GetHealth(), 100.0f);
    const uint32_t smoke = m_pxClient->GetDamageEffect();
    ASSERT_NE(Effect(smoke), nullptr);
    EXPECT_EQ(Effect(smoke)->GetTemplate(), Tavik_PFX_System::GetEffectTempByHash(kDamageEffect));
    Frame();
    const Tavik_Vector_3 centre = m_pxClient->GetCurrentPosition() + kCentre;
    EXPECT_EQ(m_pxClient->GetDamageEffect(), smoke) << "one smoke, moved with the hull";
    // The hull moves along z, so the smoke may trail it by about a step and gets a loose
    // tolerance. In level flight y does not change, so the next check can be tight.
    EXPECT_NEAR(Effect(smoke)->m_xPosition.z, centre.z, 1.5f);
    EXPECT_NEAR(Effect(smoke)->m_xPosition.y, centre.y, 1e-2f);
    // The damage loop plays at the centre too.
    const int32_t loop = m_pxClient->GetDamageSound();
    ASSERT_TRUE(SS::SoundHandleIsInUse(loop));
    EXPECT_EQ(SS::GetSoundID(loop), Client::kDamageSound);
    EXPECT_TRUE(SS::SoundIsLooping(loop));
    EXPECT_NEAR(SS::s_pxActiveSoundList[loop].m_xPosition.y, centre.y, 1e-2f);
    Frame();
    EXPECT_EQ(m_pxClient->GetDamageSound(), loop) << "one loop, kept at the centre";
    // A smoke that burnt out is made anew.
    Effect(smoke)->m_uState = Tavik_PFX_Effect::STATE_DEAD;
    // Rendering is what clears a dead effect away; after it the handle finds nothing, and the twin
    // has to notice that.
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    ASSERT_EQ(Effect(smoke), nullptr);
    // Two frames give the twin time to let go of the old handle and start a new smoke.
    Frame();
    Frame();
    EXPECT_NE(m_pxClient->GetDamageEffect(), 0u);
    EXPECT_NE(Effect(m_pxClient->GetDamageEffect()), nullptr);
}

TEST_F(FlyingVirud, ItsDeathSilencesTheClientAndEndsItsSmokeAndShake) {
    // The player is made first and near the start of the track, so that there is a camera for the
    // passing dropship to shake.
    KX_ClientActor_Player* const player = MakeLocalPlayer(Tavik_Vector_3(0.0f, 0.0f, -30.0f));
    ASSERT_NO_FATAL_FAILURE(Make("flight", 0xC0000000u));
    Activate();
    // 150 leaves it alive but below half health, so the smoke is running when the second hit kills
    // it.
    Hit(150.0f);
    Frames(3);
    ASSERT_EQ(player->GetCamera()->GetNumActiveShakes(), 1u);
    // The handles are kept from before the death, because the twin clears its own and could no
    // longer be asked for the old ones.
    const int32_t engine = m_pxClient->GetEngineSound(0);
    ASSERT_TRUE(SS::SoundHandleIsInUse(engine));
    const uint32_t smoke = m_pxClient->GetDamageEffect();
    ASSERT_NE(Effect(smoke), nullptr);
    const uint32_t engineEffect = m_pxClient->GetEngineEffect(0);

    Hit(100.0f);
    EXPECT_LE(m_pxServer->GetHealth(), 0.0f);
    // No frame is played between the hit and this check, so the silence comes from the message
    // itself and not from a later update.
    EXPECT_FALSE(SS::SoundHandleIsInUse(engine)) << "the death message reaches the client at once";
    EXPECT_EQ(player->GetCamera()->GetNumActiveShakes(), 0u);
    EXPECT_EQ(Effect(smoke)->m_uState, Tavik_PFX_Effect::STATE_DEAD);
    EXPECT_EQ(m_pxClient->GetDamageEffect(), 0u);
    // The engine effect is stopped but still exists, so that a respawn can set the same one
    // running again.
    EXPECT_NE(Effect(engineEffect)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    EXPECT_FALSE(m_pxClient->AreTrailsRunning());
    // Both riders still aboard die with it: a deadly damage message each.
    size_t riderKills = 0;
    // The messages are picked by destination, the riders of seats 0 and 1, because the hull's own
    // damage may be in the record too.
    for (const Sent& sent : SentOf(KX_Msg_Damage::kMessageID)) {
        riderKills += sent.destination == kFirstRider || sent.destination == kFirstRider + 1 ? 1 : 0;
    }
    EXPECT_EQ(riderKills, 2u);
    // A second blow that kills outright finds it dead: no second death message, no second wreck.
    const size_t deaths = SentOf(0x804F).size();
    const size_t wrecks = SentOf(0x8048).size();  // a wreck's first projectile update
    // Makes sure that a wreck was launched at all; otherwise the equal counts below would prove
    // nothing.
    ASSERT_GT(wrecks, 0u);
    KX_Msg_Damage kill;
    kill.m_fTotalDamage = 1.0f;
    // The flag makes the blow deadly whatever its damage, so it is the dropship being dead already
    // that must stop a second death.
    kill.m_uFlags = KX_ServerEntity_PhysicalObject::DAMAGE_FLAG_KILL;
    m_pxServer->TakeDamageByMessage(&kill);
    EXPECT_EQ(SentOf(0x804F).size(), deaths);
    EXPECT_EQ(SentOf(0x8048).size(), wrecks);
    Frames(3);
    EXPECT_EQ(m_pxClient->GetEngineSound(0), -1) << "a dead dropship makes no sound";
}

TEST_F(FlyingVirud, ARespawnBringsItsEnginesBackWithTheCruiseClipAndTheTurretInLine) {
    LoadTrack(TrackAlongX("east", {0.0f, 1000.0f}, -20.0f));  // the hull's yaw is a quarter turn
    // The track from SetUp is loaded as well; the name picks the one that runs along x.
    ASSERT_NO_FATAL_FAILURE(Make("east", 0));
    Activate();
    Frames(2);
    const uint32_t engineEffect = m_pxClient->GetEngineEffect(0);
    ASSERT_NE(Effect(engineEffect), nullptr);
    // 300 kills it in one blow from full health.
    Hit(300.0f);
    ASSERT_NE(Effect(engineEffect)->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    Frames(2);
    // The level wakes it again: it comes back at the start of its track.
    Activate();
    // Health is checked on both halves before a frame is played, so the client must have been told
    // during the activation.
    EXPECT_GT(m_pxServer->GetHealth(), 0.0f);
    EXPECT_GT(m_pxClient->GetHealth(), 0.0f);
    // The same handle is asked for as before the death: the old effect is restarted, not replaced.
    EXPECT_EQ(Effect(engineEffect)->m_uState, Tavik_PFX_Effect::STATE_RUNNING) << "the engines burn again";
    EXPECT_EQ(m_pxClient->GetPosableAnimation()->GetPrimaryAnimHashID(), Client::kCruiseAnimation);
    Tavik_Euler_3 hull;
    hull.FromMatrix(m_pxClient->GetCurrentOrientation());
    // A quarter turn, about 1.5708 radians, makes the turret check meaningful: a turret merely
    // reset to 0 would not match the hull.
    ASSERT_NEAR(hull.y, 1.5707963f, 1e-3f);
    EXPECT_NEAR(m_pxClient->GetTurretAngles().y, hull.y, 1e-4f) << "the turret lines up with the hull";
    // The engine sounds are started by the client's updates, so they need frames after the
    // respawn.
    Frames(3);
    EXPECT_TRUE(SS::SoundHandleIsInUse(m_pxClient->GetEngineSound(0)));
}

TEST_F(FlyingVirud, WhileACutsceneHidesItItsSoundsAndEffectsStopAndTheyComeBackAfter) {
    KX_ClientActor_Player* const player = MakeLocalPlayer(Tavik_Vector_3(0.0f, 0.0f, -30.0f));
    ASSERT_NO_FATAL_FAILURE(Make("flight", 0, 80.0f));
    Activate();
    Frames(3);
    const int32_t engine = m_pxClient->GetEngineSound(0);
    ASSERT_TRUE(SS::SoundHandleIsInUse(engine));
    ASSERT_TRUE(m_pxClient->AreTrailsRunning());
    ASSERT_EQ(player->GetCamera()->GetNumActiveShakes(), 1u);
    // The pointer is kept across the cutscene, because the effect is stopped and later restarted,
    // not deleted.
    const Tavik_PFX_Entity_Effect* const jet = Effect(m_pxClient->GetEngineEffect(0));
    ASSERT_NE(jet, nullptr);
    {
        camera_cutscene_test::CameraCutscene scene(1);
        scene.Initialise();
        // The cutscene system has to be updated before the frame, so that the scene is playing
        // when the dropship checks whether it is hidden.
        Tavik_Cutscene_System::Update();
        Frame();
        EXPECT_FALSE(SS::SoundHandleIsInUse(engine));
        EXPECT_FALSE(m_pxClient->AreTrailsRunning());
        Frames(3);
        EXPECT_FALSE(SS::SoundHandleIsInUse(m_pxClient->GetEngineSound(0))) << "nothing plays while it is hidden";
        // The scene is reset while its data is still alive; that data goes at the end of this
        // block.
        Tavik_Cutscene_System::Reset();
    }
    Frame();
    EXPECT_EQ(jet->m_uState, Tavik_PFX_Effect::STATE_RUNNING) << "the engine effects start again";
    const int32_t again = m_pxClient->GetEngineSound(0);
    ASSERT_TRUE(SS::SoundHandleIsInUse(again));
    // The volume rises by 1 a second, so after a single frame it equals kStep.
    EXPECT_NEAR(SS::s_pxActiveSoundList[again].m_fVolume, kStep, 1e-5f) << "the engines fade in from silence";
    EXPECT_TRUE(m_pxClient->AreTrailsRunning());
}

// Each row gives a player position, a number of local players and the pitch expected for them.
class VirudEnginePitch : public FlyingVirud, public testing::WithParamInterface<PitchRow> {};

// The dropship flies along +z at 80 units a second, hit below half health so that its damage loop is
// pitched with its engines.
TEST_P(VirudEnginePitch, FollowsTheApproachToTheOnlyLocalPlayer) {
    const PitchRow& row = GetParam();
    // Set before the player and dropship are made, because the pitch depends on how many local
    // players there are.
    KX_Settings::s_uNumberOfLocalPlayers = row.localPlayers;
    MakeLocalPlayer(row.player);
    ASSERT_NO_FATAL_FAILURE(Make("flight", 0, 80.0f));
    Activate();
    // Below half health the damage loop plays too, which gives a third sound to compare.
    Hit(150.0f);
    Frames(10);
    EXPECT_NEAR(m_pxClient->GetLastPitch(), row.pitch, 0.02f);
    for (uint32_t which = 0; which < 2; ++which) {
        const int32_t engine = m_pxClient->GetEngineSound(which);
        ASSERT_TRUE(SS::SoundHandleIsInUse(engine));
        // Compared exactly, with no tolerance: one pitch is worked out and handed to both engines
        // and the damage loop.
        EXPECT_EQ(SS::s_pxActiveSoundList[engine].m_fPitch, m_pxClient->GetLastPitch());
    }
    ASSERT_TRUE(SS::SoundHandleIsInUse(m_pxClient->GetDamageSound()));
    EXPECT_EQ(SS::s_pxActiveSoundList[m_pxClient->GetDamageSound()].m_fPitch, m_pxClient->GetLastPitch());
}

INSTANTIATE_TEST_SUITE_P(Table, VirudEnginePitch, testing::ValuesIn(EnginePitchRows()), PitchRowName);

}  // namespace KX_Virud_OneConsole_test_scope
}  // namespace
