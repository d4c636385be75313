// The troop dropship on the server: drops at the track's drop points (each rider released once), the
// hover attacks against a player near enough and in view, the cannon's target search, hits on riders,
// death and its record.
#include "game/vehicles/KX_ServerVehicle_Virud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/ai/KX_ServerEntity_NPCSpawner.h"
#include "game/core/KX_Msg_Damage.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "game/weapons/KX_Weapon.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {
namespace KX_ServerVehicle_Virud_test_scope {

using namespace server_player_test;
using namespace vehicle_test;
using Virud = KX_ServerVehicle_Virud;

constexpr uint32_t kGuid = 7200;

class ServerVirud : public ServerPlayerWorld {
protected:
    // A step of 0.1 s is not exact in binary, so the counts of updates below stay a little to one
    // side of each time limit instead of landing on it.
    void SetUp() override {
        ServerPlayerWorld::SetUp();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        m_fSavedClock = Tavik_Timers::s_fLocalScaledTime;
        Tavik_Timers::s_fGameTime = 0.1f;
        Tavik_Timers::s_fLocalScaledTime = 100.0f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Timers::s_fLocalScaledTime = m_fSavedClock;
        ServerPlayerWorld::TearDown();
        KX_Vehicle_Track::DeleteAll();
    }
    // A dropship on the track with the seats configured, already active.
    static Virud* MakeVirud(const char* track, uint32_t configured) {
        auto* virud = new Virud(kGuid);
        virud->SetTrackName(track);
        // The top four bits say which seats are configured, seat 0 highest, and the four below say
        // which are occupied. Shifting by four fills the configured ones: 0xC0000000 becomes
        // 0xCC000000, seats 0 and 1 aboard. The whole flag word is replaced, so 0 gives an empty
        // dropship, and any lower bit in the argument would spill into other flags.
        virud->SetVehicleFlags(configured | (configured >> 4));
        return virud;
    }
    // Runs updates, the clock moving with them.
    static void Run(Virud& virud, int32_t updates) {
        for (int32_t i = 0; i < updates; ++i) {
            // The clock moves first, so an update sees the time it is meant to run at.
            Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
            virud.Update();
        }
    }
    // Gives the first word of the state messages in the order sent since the outbox was last
    // cleared. In these tests 1 marks the start of a hover and 2 the moment the dropship moves on,
    // after a hover or a drop.
    static std::vector<uint32_t> Modes() {
        std::vector<uint32_t> modes;
        for (const Sent& sent : SentOf(KX_MSG_VIRUD_PFX_STATE, Route::CLIENT_ENTITY)) {
            modes.push_back(sent.Word(0));
        }
        return modes;
    }
    float m_fSavedStep = 0.0f;
    float m_fSavedClock = 0.0f;
};

TEST_F(ServerVirud, BuiltAsATroopDropship) {
    Virud* virud = new Virud(kGuid);
    EXPECT_EQ(virud->GetClassification(), 0x8024);
    EXPECT_EQ(virud->GetCharType(), 14);
    EXPECT_EQ(virud->GetSkin(), 0x05EDB3FAu);
    EXPECT_FLOAT_EQ(virud->GetHealth(), 200.0f);
    // A new dropship has its four seats both configured and occupied, which is why MakeVirud
    // overwrites the flags.
    EXPECT_EQ(virud->GetVehicleFlags(), 0xFF000000u);
    ASSERT_NE(virud->GetCurrentWeapon(), nullptr);
    // Construction alone makes it findable by guid, through its own lookup and through the general
    // vehicle one.
    EXPECT_EQ(Virud::FindVirud(kGuid), virud);
    EXPECT_EQ(KX_ServerActor_Vehicle::FindVehicle(kGuid), virud);
}

TEST_F(ServerVirud, TwoRidersAbseilEachReleasedOnceAndItMovesOnAfterFiveSeconds) {
    tools::VehicleTrack track = StraightTrack("drop", {0.0f, 1.0f, 100.0f});
    // On a track point 0x1000 asks for an abseiling drop; 0x2000, used by the landing tests, asks
    // it to set down.
    track.points[1].flags |= 0x1000;
    LoadTrack(track);
    Virud* virud = MakeVirud("drop", 0xC0000000u);
    ASSERT_TRUE(virud->IsAnySeatOccupied());
    Run(*virud, 2);  // at point 1
    EXPECT_EQ(virud->GetState(), 0u);
    Run(*virud, 1);  // past it
    EXPECT_EQ(virud->GetState(), static_cast<uint32_t>(Virud::STATE_ABSEILING));
    EXPECT_EQ(SentOf(KX_MSG_VIRUD_ABSEIL, Route::CLIENT_ENTITY).size(), 1u);
    // The distance along the track is compared again near the end of the drop, exactly, since a
    // dropship that holds still must not creep even by a rounding error.
    const float heldAt = virud->GetDistance();
    // With no client twin to wait for, the riders go at once; each exactly once however long it hovers.
    Run(*virud, 48);
    EXPECT_FALSE(virud->IsAnySeatOccupied());
    // The messages name a rider by the hash of its seat: 0x06825FC2 is seat 0 and 0xC206D6B5 is
    // seat 1, released in that order.
    const std::vector<Sent> released = SentOf(KX_MSG_VIRUD_PASSENGER_GONE, Route::CLIENT_ENTITY);
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].Word(0), 0x06825FC2u);
    EXPECT_EQ(released[1].Word(0), 0xC206D6B5u);
    EXPECT_TRUE(released[0].reliable);
    // The update that entered the drop plus the 48 since make 49, or 4.9 s. Two more give 5.1 s,
    // past the five-second limit whatever the rounding.
    EXPECT_EQ(virud->GetState(), static_cast<uint32_t>(Virud::STATE_ABSEILING)) << "4.9 s in the drop";
    EXPECT_EQ(virud->GetDistance(), heldAt) << "it holds still";
    EXPECT_TRUE(Modes().empty());
    Run(*virud, 2);
    EXPECT_EQ(virud->GetState(), 0u);
    EXPECT_EQ(Modes(), (std::vector<uint32_t>{2}));
    // Asked for without a route, this counts the release messages on all of them, so leaving the
    // drop must not have released anybody a second time.
    EXPECT_EQ(SentOf(KX_MSG_VIRUD_PASSENGER_GONE).size(), 2u);
    EXPECT_TRUE(virud->GetAnimFlags().CheckFlag(0x39));
}

TEST_F(ServerVirud, DropPointsWithEmptySeatsArePassed) {
    tools::VehicleTrack track = StraightTrack("drop", {0.0f, 1.0f, 2.0f, 100.0f});
    // One point of each kind, abseiling and landing, with nobody aboard. Ending beyond 2.5 shows
    // that both were passed without stopping.
    track.points[1].flags |= 0x1000;
    track.points[2].flags |= 0x2000;
    LoadTrack(track);
    Virud* virud = MakeVirud("drop", 0);
    Run(*virud, 10);
    EXPECT_EQ(virud->GetState(), 0u);
    EXPECT_TRUE(SentOf(KX_MSG_VIRUD_ABSEIL).empty());
    EXPECT_GT(virud->GetDistance(), 2.5f);
}

TEST_F(ServerVirud, ActivationLoadsTheConfiguredSeats) {
    LoadTrack(StraightTrack("drop", {0.0f, 100.0f}));
    Virud* virud = MakeVirud("drop", 0xA0000000u);
    // MakeVirud has already filled the seats, so the flags are set again with the occupied bits
    // clear. It must also be inactive, because activation does nothing to the seats of an active
    // dropship.
    virud->SetVehicleFlags(0xA0000000u);  // configured, not yet loaded
    virud->SetActive(false);
    Tavik_Message activate;
    activate.m_usID = 3;
    EXPECT_TRUE(virud->HandleMessage(&activate));
    // Activation copies the configured bits down into the occupied ones: 0xA0000000 becomes
    // 0xAA000000.
    EXPECT_EQ(virud->GetVehicleFlags() & 0xFF000000u, 0xAA000000u);
    const std::vector<Sent> seats = SentOf(KX_MSG_VIRUD_SEATS, Route::CLIENT_ENTITY);
    ASSERT_EQ(seats.size(), 1u);
    // The message counts seats from the low end, seat 0 as bit 0, the reverse of the flag word:
    // seats 0 and 2 give 1 + 4 = 5.
    EXPECT_EQ(seats[0].Word(0), 0x5u) << "seats 0 and 2";
    EXPECT_TRUE(seats[0].reliable);
    EXPECT_TRUE(virud->HandleMessage(&activate));
    EXPECT_EQ(SentOf(KX_MSG_VIRUD_SEATS).size(), 1u) << "an active dropship changes nothing";
    EXPECT_FALSE(virud->HandleMessage(nullptr));
}

TEST_F(ServerVirud, HoversAgainstAPlayerWithin25Units) {
    struct Case {
        const char* name;
        float distance;
        uint32_t seats;
        bool hovers;
    };
    // The limit itself is outside the range: 25 units does not start a hover. The last case is
    // near enough but has an occupied seat, which holds the hover back.
    for (const Case& c : {Case{"24 units", 24.0f, 0, true}, Case{"25 units", 25.0f, 0, false},
                          Case{"24 units with a rider aboard", 24.0f, 0x80000000u, false}}) {
        LoadTrack(StraightTrack("route", {0.0f, 1000.0f}));
        Virud* virud = MakeVirud("route", c.seats);
        // With no speed the dropship stays at the start of its track, so the distance in the table
        // remains the distance to the player.
        virud->SetSpeed(0.0f);
        virud->SetTargetSpeed(0.0f);
        MakeServerPlayer(1000, Tavik_Vector_3(c.distance, 0.0f, 0.0f));
        Run(*virud, 1);  // the hover timer starts at 0: a hover may come once it is below
        EXPECT_EQ(virud->GetState(), 0u);
        Run(*virud, 1);
        EXPECT_EQ(virud->GetState() == Virud::STATE_HOVERING, c.hovers) << c.name;
        if (c.hovers) {
            EXPECT_GE(virud->GetHoverTimer(), 1.0f - 1e-5f);
            EXPECT_LE(virud->GetHoverTimer(), 3.0f);
            EXPECT_EQ(Modes(), (std::vector<uint32_t>{1}));
            Run(*virud, 10);
            // Column 2 is the forward direction. Along the track its z is near 1, and the player
            // stands off to the side, so a value under 0.9 means a turn of more than about 26
            // degrees within a second.
            EXPECT_LT(virud->GetOrientation().GetColumn(2).z, 0.9f) << "turned towards the player";
            // Six more seconds cover the longest hover of three seconds and the turn back. The cap
            // keeps a dropship that never turns back from looping for ever, and the next check
            // reports it.
            for (int32_t update = 0; update < 60 && virud->GetState() != 0; ++update) {
                Run(*virud, 1);  // the hover runs out and it turns back to its track
            }
            EXPECT_EQ(virud->GetState(), 0u) << c.name;
            // |q . track| >= 0.99: within about 16 degrees of its track's heading.
            EXPECT_GT(virud->GetOrientation().GetColumn(2).z, 0.95f) << "it moves on only once it faces along its track";
            EXPECT_EQ(Modes().back(), 2u);
            EXPECT_NEAR(virud->GetHoverTimer(), 10.0f, 6.0f);
            // The count is kept rather than the list cleared: another hover would add a message to
            // it.
            const size_t modes = Modes().size();
            Run(*virud, 50);  // less than 10 s: no new hover
            EXPECT_EQ(Modes().size(), modes) << c.name;
        }
        Tavik_Entity_System::DestroyAllEntities();
        KX_Vehicle_Track::DeleteAll();
        // Modes and SentOf read all that was sent since the last clear, so a case has to start
        // with an empty outbox or it would count the messages of the one before.
        Outbox().clear();
    }
}

// With its track gone a hover that has run out cannot turn back: the dropship hangs as it is.
TEST_F(ServerVirud, WithoutItsTrackAHoverThatHasRunOutHangsInPlace) {
    LoadTrack(StraightTrack("route", {0.0f, 1000.0f}));
    Virud* virud = MakeVirud("route", 0);
    virud->SetSpeed(0.0f);
    virud->SetTargetSpeed(0.0f);
    KX_ServerActor_Player* const player = MakeServerPlayer(1000, Tavik_Vector_3(20.0f, 0.0f, 0.0f));
    // The first update takes the timer from 0 to below it and the second starts the hover, the
    // player being 20 units away and no seat occupied.
    Run(*virud, 2);
    ASSERT_EQ(virud->GetState(), static_cast<uint32_t>(Virud::STATE_HOVERING));
    Run(*virud, 3);  // turning towards the player
    KX_Vehicle_Track::DeleteAll();
    player->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 400.0f));  // gone from view: the hover orientation stays
    // The updates continue just until the timer has run out. From then on the dropship would turn
    // back to its track, if there were one.
    while (virud->GetHoverTimer() > 0.0f) {
        Run(*virud, 1);
    }
    // Taken after the hover has expired, so the exact comparison two seconds later covers the
    // stretch in which the turn back would happen.
    const Tavik_Matrix_3x3 hung = virud->GetOrientation();
    Run(*virud, 20);
    EXPECT_EQ(virud->GetState(), static_cast<uint32_t>(Virud::STATE_HOVERING));
    EXPECT_EQ(virud->GetOrientation(), hung) << "no turn without a track to turn to";
    // Message 2 is missing because the dropship never moves on; it stays in the hovering state.
    EXPECT_EQ(Modes(), (std::vector<uint32_t>{1}));
}

// The level's sighting messages (the set it gives for the sighting) go out the first time a player becomes
// the cannon's target after each activation, and not again until the next.
TEST_F(ServerVirud, AFirstPlayerTargetSendsTheSightingSetOncePerActivation) {
    Tavik_StaticMessage_System::Initialise();
    // Set 0 is empty and set 1 holds one message, 0x7A7A to entity 8800. Giving the dropship set 1
    // makes each sending countable in the outbox.
    ASSERT_TRUE(trigger_test::LoadStaticMessages({{}, {trigger_test::MessageTo(8800, 0x7A7A)}}));
    Virud* const virud = MakeVirud("none", 0);
    virud->SetStaticMessageSet(KX_NPCACTOR_STATICMESSAGE_SIGHTING, 1);
    KX_ServerActor_Player* const player = MakeServerPlayer(1000, Tavik_Vector_3(0.5f, 0.0f, 40.0f));
    Run(*virud, 6);
    ASSERT_EQ(virud->GetGunTarget(), 1000u);
    EXPECT_EQ(SentOf(0x7A7A).size(), 1u);
    // Far out of range, so that when the hold ends the search cannot take the same player straight
    // back.
    player->SetPosition(Tavik_Vector_3(0.5f, 0.0f, 400.0f));
    // Four seconds, one more than the hold. The test needs a real loss of the target, since a
    // player that merely stays the target would prove nothing about a second sighting.
    Run(*virud, 40);  // held, then let go
    ASSERT_EQ(virud->GetGunTarget(), 999u);
    player->SetPosition(Tavik_Vector_3(0.5f, 0.0f, 40.0f));
    Run(*virud, 6);  // taken again
    ASSERT_EQ(virud->GetGunTarget(), 1000u);
    EXPECT_EQ(SentOf(0x7A7A).size(), 1u) << "once per activation";
    // An active dropship does not take an activation as a new one, so it is switched off first.
    virud->SetActive(false);
    Tavik_Message activate;
    activate.m_usID = 3;
    ASSERT_TRUE(virud->HandleMessage(&activate));
    // The player is still the target from before the activation. It has to be let go and taken
    // again, because the messages go out at the moment a player becomes the target.
    player->SetPosition(Tavik_Vector_3(0.5f, 0.0f, 400.0f));
    Run(*virud, 40);
    player->SetPosition(Tavik_Vector_3(0.5f, 0.0f, 40.0f));
    Run(*virud, 6);
    ASSERT_EQ(virud->GetGunTarget(), 1000u);
    EXPECT_EQ(SentOf(0x7A7A).size(), 2u) << "again after the next activation";
    Tavik_StaticMessage_System::Shutdown();
}

TEST_F(ServerVirud, APlayerStraightBelowTheHoverPitchesItDownOnlyAnEighthOfAHalfTurn) {
    // The last argument is the height. Up is negative y, so the track runs 20 units above zero.
    LoadTrack(StraightTrack("route", {0.0f, 1000.0f}, -20.0f));
    Virud* virud = MakeVirud("route", 0);
    virud->SetSpeed(0.0f);
    virud->SetTargetSpeed(0.0f);
    // This update puts the dropship on its track, so the position read next is the real one, and
    // takes the hover timer below 0. The player is then placed 20 units down, inside the hover
    // range.
    Run(*virud, 1);
    MakeServerPlayer(1000, virud->GetPosition() + Tavik_Vector_3(0.0f, 20.0f, 0.0f));
    Run(*virud, 1);
    ASSERT_EQ(virud->GetState(), static_cast<uint32_t>(Virud::STATE_HOVERING));
    Run(*virud, 1);
    // The orientation the hover is aiming for is checked, not the one reached so far, so the
    // result does not depend on how fast the dropship turns.
    const Tavik_Matrix_3x3 facing = virud->GetHoverOrientation().ToMatrix();
    Tavik_Euler_3 angles;
    angles.FromMatrix(facing);
    // Facing a player straight below would take a pitch of 90 degrees. The limit is 180 / 8 = 22.5
    // degrees, 0.392699 in radians; the sign is left open by taking the absolute value.
    EXPECT_NEAR(std::fabs(angles.x), 0.392699f, 1e-3f) << "pitch clamped to 22.5 degrees";
    EXPECT_NEAR(angles.z, 0.0f, 1e-3f);
}

TEST_F(ServerVirud, TheCannonSearchesAheadWithinItsRange) {
    struct Case {
        const char* name;
        Tavik_Vector_3 target;
        uint32_t flags;
        bool taken;
    };
    // The cannon sits at x 0.5 and z 3, so the third case lies 40 ahead of it and 40 x 0.577 =
    // 23.1 aside, exactly 30 degrees off. That is about 46 units away, within range, so the angle
    // alone rules it out.
    const float side30 = std::tan(30.0f * 3.14159265f / 180.0f);
    const Case cases[] = {
        {"85 ahead", {0.0f, 0.0f, 85.0f}, 0, false},
        {"85 ahead at long range", {0.0f, 0.0f, 85.0f}, Virud::FLAG_LONG_RANGE, true},
        {"30 degrees off", {40.0f * side30 + 0.5f, 0.0f, 43.0f}, Virud::FLAG_LONG_RANGE, false},
        {"50 ahead", {0.5f, 0.0f, 53.0f}, 0, true},
        {"ignoring players", {0.5f, 0.0f, 53.0f}, Virud::FLAG_IGNORE_PLAYERS, false},
    };
    for (const Case& c : cases) {
        Virud* virud = MakeVirud("none", 0);
        // The case's flag is added to those already there, so the dropship stays otherwise as
        // MakeVirud left it.
        virud->SetVehicleFlags(virud->GetVehicleFlags() | c.flags);
        KX_ServerActor_Player* player = MakeServerPlayer(1000, c.target);
        Run(*virud, 6);
        EXPECT_EQ(virud->GetGunTarget() == 1000, c.taken) << c.name;
        // The hold is followed for the plain case alone. After 2.5 s the dead player is still the
        // target; at 3.5 s it has been let go, and being dead it is not taken again.
        if (c.taken && c.flags == 0) {
            // Held for 3 s even after it dies.
            player->SetHealth(0.0f);
            Run(*virud, 25);
            EXPECT_EQ(virud->GetGunTarget(), 1000u) << c.name;
            Run(*virud, 10);
            EXPECT_EQ(virud->GetGunTarget(), 999u) << c.name;
        }
        Tavik_Entity_System::DestroyAllEntities();
    }
}

// An inaccurate cannon aims at its target moved on each axis by -3 + u or 2 + u: one draw of the shared
// generator picks the side (negative when the draw's bit 0x2 is clear), the next gives u; x, y, then z.
TEST_F(ServerVirud, AnInaccurateCannonAimsOffItsTargetByTheSharedGeneratorsDraws) {
    for (const bool inaccurate : {false, true}) {
        SCOPED_TRACE(inaccurate ? "inaccurate" : "accurate");
        Virud* const virud = MakeVirud("none", 0);
        virud->SetVehicleFlags(virud->GetVehicleFlags() | (inaccurate ? Virud::FLAG_INACCURATE : 0u));
        const Tavik_Vector_3 target(0.5f, 0.0f, 53.0f);
        MakeServerPlayer(1000, target);
        Run(*virud, 6);
        ASSERT_EQ(virud->GetGunTarget(), 1000u);
        for (int32_t update = 0; update < 4; ++update) {
            // A copy of the generator, taken before the update, replays the numbers the update
            // will draw. This holds as long as the aim makes the first draws of the update;
            // another draw ahead of it would shift all three axes.
            Tavik_RandomGenerator draws = Tavik_Random::s_xSharedGenerator;
            Run(*virud, 1);
            Tavik_Vector_3 aim = target - virud->GetCannonPosition();
            if (inaccurate) {
                for (float* axis : {&aim.x, &aim.y, &aim.z}) {
                    // The side and the amount use separate draws, in this order, so an axis
                    // consumes two and the aim six. Swapping them or the axes gives a different
                    // aim from the same generator state.
                    const bool negative = (draws.Step() & 0x2) == 0;
                    const float u = draws.GetUniformFloat();
                    *axis += negative ? -3.0f + u : 2.0f + u;
                }
            }
            // The weapon's forward direction has length 1, so the expected aim is scaled to match
            // before the axes are compared.
            aim.Normalise();
            const Tavik_Vector_3 forward = virud->GetCurrentWeapon()->GetOrientation().GetColumn(2);
            EXPECT_NEAR(forward.x, aim.x, 1e-5f) << update;
            EXPECT_NEAR(forward.y, aim.y, 1e-5f) << update;
            EXPECT_NEAR(forward.z, aim.z, 1e-5f) << update;
        }
        Tavik_Entity_System::DestroyAllEntities();
    }
}

// Each configured seat's rider is the first NPC of its spawner: a live one lends its skin, texture and
// weapon's skin; one that does not exist leaves the seat's default skin; a seat without a spawner, or not
// configured, carries no rider.
TEST_F(ServerVirud, TheCreateMessageCarriesEachSeatsRider) {
    // The spawner of a seat is 6000 plus its number and lists NPC 5000 plus its number. Seat 2 is
    // left out, and of the NPCs only 5000 is created.
    for (uint32_t seat : {0u, 1u, 3u}) {
        ASSERT_NE(Load<KX_ServerEntity_NPCSpawner>(6000 + seat, 0x8023,
                                                   tools::LevelLogicRecordWriter::Spawner({.npcs = {5000 + seat}})),
                  nullptr);
    }
    auto* const rider = MakeNPC(5000, Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    rider->SetSkin(0x12345678u);
    rider->SetTextureHash(0x0BADC0DEu);
    KX_Weapon* const rifle = KX_Weapon::CreateServerWeapon(5000, 4);
    ASSERT_NE(rifle, nullptr);
    // A hash of 0 is what a seat without a weapon sends, so the rifle's must differ for the
    // comparison below to mean anything.
    ASSERT_NE(rifle->GetSkinHash(), 0u);
    rider->SetCurrentWeapon(rifle);
    Virud* const virud = MakeVirud("none", 0xE0000000u);  // seats 0-2 configured; seat 3 has a spawner only
    for (uint32_t seat : {0u, 1u, 3u}) {
        virud->SetSpawner(seat, 6000 + seat);
    }
    virud->SetPosition(Tavik_Vector_3(1.0f, -20.0f, 3.0f));
    virud->MakeCreateMessage();
    const std::vector<Sent> sent = SentOf(KX_MSG_VIRUD_CREATE, Route::CLIENT_ENTITY);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].data.size(), 96u);
    const KX_Msg_Virud_Create create = sent[0].As<KX_Msg_Virud_Create>();
    EXPECT_EQ(create.m_xPosition, Tavik_Vector_3(1.0f, -20.0f, 3.0f));
    EXPECT_FLOAT_EQ(create.m_fHealth, 200.0f);
    // The message carries the configured bits alone, although the seats are also occupied and the
    // flag word is 0xEE000000.
    EXPECT_EQ(create.m_uConfigured, 0xE0000000u);
    // One row for each seat. A guid of 999 means no rider, and then the looks are 0. Seat 1 still
    // sends the guid its spawner lists, although no such NPC exists, and falls back on the seat's
    // default skin.
    const struct {
        uint32_t guid, skin, texture, weapon;
    } expected[4] = {
        {5000, 0x12345678u, 0x0BADC0DEu, rifle->GetSkinHash()},  // a live rider
        {5001, KX_NameID::kRivu, 0, 0},                         // its NPC is not there: the seat's own look
        {999, 0, 0, 0},                                          // configured, no spawner
        {999, 0, 0, 0},                                          // a spawner, not configured
    };
    for (uint32_t seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        EXPECT_EQ(create.m_auRiderGuids[seat], expected[seat].guid);
        EXPECT_EQ(create.m_auRiderSkins[seat], expected[seat].skin);
        EXPECT_EQ(create.m_auRiderTextures[seat], expected[seat].texture);
        EXPECT_EQ(create.m_auRiderWeaponSkins[seat], expected[seat].weapon);
    }
}

TEST_F(ServerVirud, AShotAtASeatKillsThatRiderAndHurtsTheHull) {
    Virud* virud = MakeVirud("none", 0xF0000000u);
    KX_Msg_Damage damage;
    damage.m_fTotalDamage = 10.0f;
    damage.m_uAttackerGuid = 1000;
    // The passed word names the part that was hit, and this hash is seat 2. Its occupied bit is
    // 0x02000000, so 0x0F000000 becomes 0x0D000000.
    damage.m_uPassedWord = 0xC206D6B6u;
    virud->TakeDamageByMessage(&damage);
    EXPECT_EQ(virud->GetVehicleFlags() & Virud::FLAG_SEATS_OCCUPIED, 0x0D000000u) << "seat 2 emptied";
    EXPECT_LT(virud->GetHealth(), 200.0f);
    // A word that matches no seat leaves the seats alone.
    damage.m_uPassedWord = 0x12345678u;
    virud->TakeDamageByMessage(&damage);
    EXPECT_EQ(virud->GetVehicleFlags() & Virud::FLAG_SEATS_OCCUPIED, 0x0D000000u) << "not a seat";
    // No expectation follows: a null message must simply be survived.
    virud->TakeDamageByMessage(nullptr);
}

TEST_F(ServerVirud, AKilledRiderIsToldByAReliableDeadlyDamageMessage) {
    const std::vector<uint8_t> record = tools::LevelLogicRecordWriter::Spawner({.npcs = {5001}});
    ASSERT_NE(Load<KX_ServerEntity_NPCSpawner>(6000, 0x8023, record), nullptr);
    Virud* virud = MakeVirud("none", 0xF0000000u);
    virud->SetPosition(Tavik_Vector_3(1.0f, -8.0f, 2.0f));
    // Seat 2 alone is linked to a spawner. That link is how the dropship learns which NPC, 5001,
    // has to be told of its death.
    virud->SetSpawner(2, 6000);
    // Cleared after the setup, so the one damage message counted below comes from the kill.
    Outbox().clear();
    virud->KillPassenger(0xC206D6B6u);
    const std::vector<Sent> sent = SentOf(KX_Msg_Damage::kMessageID);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, 5001u);
    EXPECT_EQ(sent[0].source, kGuid);
    EXPECT_TRUE(sent[0].reliable);
    const KX_Msg_Damage damage = sent[0].As<KX_Msg_Damage>();
    EXPECT_EQ(damage.m_fTotalDamage, 1.0e30f);
    EXPECT_EQ(damage.m_uFlags, 0x10u);
    EXPECT_EQ(damage.m_uWeapon, 91u);
    EXPECT_EQ(damage.m_uAttackerGuid, kGuid);
    EXPECT_EQ(damage.m_xDirection.y, -8.0f) << "the dropship's position rides in the direction field";
    // A seat whose spawner is missing is only emptied.
    virud->KillPassenger(0xC206D6B5u);
    EXPECT_EQ(SentOf(KX_Msg_Damage::kMessageID).size(), 1u);
    // Seat 1 was emptied without a message to anyone: 0x0D000000 less 0x04000000 is 0x09000000.
    EXPECT_EQ(virud->GetVehicleFlags() & Virud::FLAG_SEATS_OCCUPIED, 0x09000000u);
    // A hash that names no seat kills nobody.
    virud->KillPassenger(0x12345678u);
    EXPECT_EQ(SentOf(KX_Msg_Damage::kMessageID).size(), 1u);
    EXPECT_EQ(virud->GetVehicleFlags() & Virud::FLAG_SEATS_OCCUPIED, 0x09000000u);
}

// A real rifle's hit, reported by the client weapon the way its line of sight names the part (the seat's
// attachment id, the small bone number it hangs on) and dealt by the server weapon, reaches the dropship
// through the entity system: a shot at a seat kills that seat's rider, a shot at the hull kills nobody.
TEST_F(ServerVirud, ARealRifleHitOnASeatKillsThatRiderAndOneOnTheHullKillsNone) {
    constexpr uint32_t kRifle = 4;
    constexpr uint32_t kShooter = 1000;
    constexpr uint32_t kRider = 5001;
    // For each part hit, the seats left and the number of deadly messages to the rider. Seat 0
    // loses its bit, 0x0F000000 less 0x08000000, yet sends no such message because no spawner is
    // linked to it.
    const struct {
        const char* name;
        uint32_t part;
        uint32_t occupiedAfter;
        size_t riderKills;
    } cases[] = {
        {"seat 2", 0xC206D6B6u, 0x0D000000u, 1},
        {"seat 0", 0x06825FC2u, 0x07000000u, 0},  // its spawner is not linked: only emptied
        {"the hull", 0, 0x0F000000u, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> record = tools::LevelLogicRecordWriter::Spawner({.npcs = {kRider}});
        ASSERT_NE(Load<KX_ServerEntity_NPCSpawner>(6000, 0x8023, record), nullptr);
        Virud* virud = MakeVirud("none", 0xF0000000u);
        virud->SetSpawner(2, 6000);
        MakeServerPlayer(kShooter, Tavik_Vector_3(0.0f, 0.0f, -30.0f));
        // The two calls take their arguments in opposite order: the client one the weapon then the
        // owner, the server one the owner then the weapon. Both are plain integers, so the
        // compiler would not notice a swap.
        KX_Weapon* const client = KX_Weapon::CreateClientWeapon(kRifle, kShooter);
        KX_Weapon* const server = KX_Weapon::CreateServerWeapon(kShooter, kRifle);
        ASSERT_NE(client, nullptr);
        ASSERT_NE(server, nullptr);
        Tavik_LOS_InputData input;
        Tavik_LOS_OutputData output;
        output.m_uEntityGUID = kGuid;
        output.m_iPart = 7;
        // The seat hash exceeds the largest signed value and turns negative here, but its bits are
        // unchanged, so it still matches the seat when read back as unsigned.
        output.m_iSubPart = static_cast<int32_t>(row.part);
        output.m_xNormal = Tavik_Vector_3(0.0f, 1.0f, 0.0f);
        // The returned message belongs to the caller: it is handed to the server weapon and
        // destroyed afterwards.
        Tavik_Message* const hit = client->ProcessHit(kRifle, virud->GetPosition(), input, output, false);
        ASSERT_NE(hit, nullptr);
        // Emptied after the client's part is done, so that what is counted below comes from the
        // server weapon and the dropship.
        Outbox().clear();
        server->HandleMessage(hit);
        Tavik_Network::DestroyMessage(hit);
        // The rifle's damage reaches the dropship through the entity system, so queued messages
        // are delivered before the seats are looked at.
        Tavik_Entity_System::DeliverDeferredMessages();
        std::vector<Sent> toHull;
        std::vector<Sent> toRider;
        // Damage not addressed to the dropship is put down to the rider, so a message to a wrong
        // entity would also upset the count.
        for (const Sent& sent : SentOf(KX_Msg_Damage::kMessageID)) {
            (sent.destination == kGuid ? toHull : toRider).push_back(sent);
        }
        ASSERT_EQ(toHull.size(), 1u) << "the rifle's own damage to the dropship";
        EXPECT_EQ(virud->GetVehicleFlags() & Virud::FLAG_SEATS_OCCUPIED, row.occupiedAfter);
        ASSERT_EQ(toRider.size(), row.riderKills);
        if (row.riderKills != 0) {
            EXPECT_EQ(toRider[0].destination, kRider);
            EXPECT_EQ(toRider[0].As<KX_Msg_Damage>().m_fTotalDamage, 1.0e30f);
        }
        // The test made both weapons itself and destroys them itself, while their owner still
        // exists.
        KX_Weapon::DestroyWeapon(client);
        KX_Weapon::DestroyWeapon(server);
        Tavik_Entity_System::DestroyAllEntities();
        Outbox().clear();
    }
}

// A dropship over a floor with its client twin in the same process (a host): the landing measures the
// ground under the twin's model.
class VirudOverAFloor : public ServerVirud {
protected:
    // The floor starts after the world is up, and TearDown stops it before the world goes down.
    void SetUp() override {
        ServerVirud::SetUp();
        FloorWorld::Start();
    }
    void TearDown() override {
        FloorWorld::Stop();
        ServerVirud::TearDown();
    }
    // The twin has the server dropship's guid, which ties the two together.
    static KX_ClientVehicle_Virud* MakeTwin(const Virud& virud) { return FloorWorld::MakeClient(virud.GetGuid(), virud.GetPosition()); }
    // The twin does not move by itself here. It has to be posed before an update, or the landing
    // would measure the ground from where the twin was earlier.
    static void Follow(KX_ClientVehicle_Virud& twin, const Virud& virud) { FloorWorld::Pose(twin, virud.GetPosition()); }
};

TEST_F(VirudOverAFloor, ALandingFromTwentyUpTakesAboutSixSecondsAndEndsExactlyOneAndAHalfUp) {
    tools::VehicleTrack track = StraightTrack("land", {0.0f, 1.0f, 100.0f}, -20.0f);
    track.points[1].flags |= 0x2000;
    LoadTrack(track);
    Virud* virud = MakeVirud("land", 0x80000000u);
    KX_ClientVehicle_Virud* const twin = MakeTwin(*virud);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->GetPosableAnimation(), nullptr);
    int32_t frames = 0;
    for (; frames < 200 && virud->GetState() != Virud::STATE_DISEMBARKING; ++frames) {
        Follow(*twin, *virud);
        Run(*virud, 1);
        // Leaving the loop here keeps the update that began the landing as the last one run. It
        // has already moved the dropship one step, 3 x 0.1 = 0.3, from -20 to -19.7.
        if (virud->GetState() == Virud::STATE_LANDING_OR_CLIMBING) {
            break;
        }
    }
    ASSERT_EQ(virud->GetState(), static_cast<uint32_t>(Virud::STATE_LANDING_OR_CLIMBING));
    EXPECT_NEAR(virud->GetPosition().y, -19.7f, 1e-3f) << "the first step down at 3 a second";
    // Starts at 1 to include the landing step already taken in the loop above.
    int32_t landing = 1;
    for (; landing < 200 && virud->GetState() == Virud::STATE_LANDING_OR_CLIMBING; ++landing) {
        Follow(*twin, *virud);
        Run(*virud, 1);
    }
    EXPECT_EQ(virud->GetState(), static_cast<uint32_t>(Virud::STATE_DISEMBARKING));
    // 18.5 units at 3 a second, in steps of 0.1 s, then the frame that measures 1.5 or less.
    EXPECT_NEAR(static_cast<float>(landing) * 0.1f, 6.2f, 0.15f);
    // Sixty-two steps of 0.3 go down 18.6, from 20 to 1.4, a little too low. The exact 1.5 shows
    // that the height is set at the end and not left where the last step fell.
    EXPECT_FLOAT_EQ(virud->GetPosition().y, -1.5f) << "exactly 1.5 above the floor";
    EXPECT_EQ(SentOf(KX_MSG_VIRUD_LANDED, Route::CLIENT_ENTITY).size(), 1u);
}

TEST_F(VirudOverAFloor, WithoutATwinALandingWaitsInTheAir) {
    tools::VehicleTrack track = StraightTrack("land", {0.0f, 1.0f, 100.0f}, -20.0f);
    track.points[1].flags |= 0x2000;
    LoadTrack(track);
    Virud* virud = MakeVirud("land", 0x80000000u);
    // Ten updates are enough to pass the landing point. The ten after that must leave the height
    // exactly as it was, because without a twin there is no ground measurement to descend by.
    Run(*virud, 10);
    ASSERT_EQ(virud->GetState(), static_cast<uint32_t>(Virud::STATE_LANDING_OR_CLIMBING));
    const float height = virud->GetPosition().y;
    Run(*virud, 10);
    EXPECT_EQ(virud->GetPosition().y, height);
}

// A rider standing where the test puts it, keeping the respawn requests it is sent.
class RespawnedRider : public KX_ServerEntity_Actor {
public:
    // The actor is the direct base; the other two in the list are virtual bases, which C++ has the
    // most derived class construct. This is why the guid is passed here and not through the actor.
    RespawnedRider(uint32_t guid, const Tavik_Vector_3& place)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), m_xPlace(place) {
        SetCharType(4);
        SetBBIndex(-1);
        SetRespawnHealth(60.0f);
    }
    Tavik_Vector_3 GetPosition() const override { return m_xPlace; }
    bool HandleMessage(const Tavik_Message* message) override {
        KX_Msg_Actor_Respawn respawn;
        // A request counts once its data has been read successfully; anything else goes on to the
        // ordinary actor handling.
        if (message != nullptr && message->m_usID == KX_Msg_Actor_Respawn::kMessageID &&
            Tavik_MessageData::Read(*message, respawn)) {
            m_axRespawns.push_back(respawn);
            s_auOrder().push_back(GetGuid());
            return true;
        }
        return KX_ServerEntity_Actor::HandleMessage(message);
    }
    // Shared by all riders, so it shows the order between them, which their own lists cannot. It
    // outlives a test, so a test using it clears it first.
    static std::vector<uint32_t>& s_auOrder() {
        static std::vector<uint32_t> order;
        return order;
    }

    Tavik_Vector_3 m_xPlace;
    std::vector<KX_Msg_Actor_Respawn> m_axRespawns;
};

TEST_F(ServerVirud, ARespawnRefillsTheSeatsAndRevivesEachRiderWhereItStandsInactive) {
    RespawnedRider::s_auOrder().clear();
    ASSERT_NE(Load<KX_ServerEntity_NPCSpawner>(6000, 0x8023, tools::LevelLogicRecordWriter::Spawner({.npcs = {5001}})), nullptr);
    ASSERT_NE(Load<KX_ServerEntity_NPCSpawner>(6001, 0x8023, tools::LevelLogicRecordWriter::Spawner({.npcs = {5002}})), nullptr);
    // Seat 2's spawner lists an NPC the level does not hold: that seat is passed over.
    ASSERT_NE(Load<KX_ServerEntity_NPCSpawner>(6002, 0x8023, tools::LevelLogicRecordWriter::Spawner({.npcs = {5003}})), nullptr);
    auto* const first = new RespawnedRider(5001, Tavik_Vector_3(3.0f, 0.0f, 4.0f));
    auto* const second = new RespawnedRider(5002, Tavik_Vector_3(-2.0f, 0.0f, 7.0f));
    LoadTrack(StraightTrack("drop", {0.0f, 100.0f}));
    Virud* virud = MakeVirud("drop", 0xC0000000u);
    virud->SetSpawner(0, 6000);
    virud->SetSpawner(1, 6001);
    virud->SetSpawner(2, 6002);
    // Both riders were put down, and a player was seen.
    virud->SetVehicleFlags(0xC0000000u | Virud::FLAG_PLAYER_SEEN);
    virud->Respawn(nullptr, nullptr);
    // The mask keeps the eight seat bits and the one below them. The occupied bits were clear
    // before the call and are filled again from the configured ones: 0xC0000000 gives 0xCC000000.
    EXPECT_EQ(virud->GetVehicleFlags() & 0xFF800000u, 0xCC000000u) << "seats refilled, the sighting forgotten";
    EXPECT_EQ(virud->GetGunTarget(), 999u);
    EXPECT_EQ(virud->GetHoverTimer(), 0.0f);
    EXPECT_EQ(RespawnedRider::s_auOrder(), (std::vector<uint32_t>{5002, 5001})) << "seats 1, 2, 3, then 0";
    for (const RespawnedRider* rider : {first, second}) {
        ASSERT_EQ(rider->m_axRespawns.size(), 1u);
        const KX_Msg_Actor_Respawn& respawn = rider->m_axRespawns[0];
        EXPECT_EQ(respawn.m_xPosition, rider->m_xPlace);
        // The health asked for is the rider's own respawn health, 60, as set in its constructor.
        EXPECT_EQ(respawn.m_fHealth, 60.0f);
        EXPECT_EQ(respawn.m_ucStayInactive, 1u) << "the next drop brings it into play";
    }
    for (const Sent& sent : SentOf(KX_Msg_Actor_Respawn::kMessageID)) {
        EXPECT_EQ(sent.source, kGuid) << "only the dropship's own; the riders' are handed over, never sent";
        EXPECT_NE(sent.destination, 5001u);
        EXPECT_NE(sent.destination, 5002u);
    }
}

TEST_F(ServerVirud, RecordsOfOtherVersionsReadNothing) {
    struct Case {
        const char* name;
        uint32_t version;
        bool read;
    };
    for (const Case& c : {Case{"v6", 6, false}, Case{"v7", 7, true}, Case{"v8", 8, false}}) {
        // The low 20 bits of the flags are set on purpose: 0x4FF12345 has to come back as
        // 0x4FF00000.
        tools::VirudPart part{.version = c.version, .flags = 0x4FF12345u, .stateTimer = 2.0f,
                              .spawners = {5001, 5002, 999, 999}, .hoverTimer = 4.0f};
        part.vehicle.state = 1001;
        part.vehicle.trackName = "flight";
        part.vehicle.actor.engine.health = 50.0f;
        const std::vector<uint8_t> bytes = tools::VehicleRecordWriter::VirudRecord(part);
        Virud* virud = new Virud(kGuid);
        // Neither the 50 in the record nor the full 200, so the health afterwards tells the
        // outcomes apart: 200 after a load, 20 if the record was passed over.
        virud->SetHealth(20.0f);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(virud->InitialiseFromChunkBuffer(reader)) << c.name;
        if (c.read) {
            EXPECT_EQ(virud->GetVehicleFlags(), 0x4FF00000u) << c.name << ": run-time bits cleared";
            EXPECT_EQ(virud->GetSpawner(1), 5002u);
            EXPECT_FLOAT_EQ(virud->GetHoverTimer(), 4.0f);
            EXPECT_EQ(virud->GetState(), 1001u);
            EXPECT_EQ(virud->GetTrackHash(), Tavik_GetHashID("flight"));
            EXPECT_FLOAT_EQ(virud->GetHealth(), 200.0f) << "health is 200 after a load";
            EXPECT_EQ(reader.BytesLeft(), 0u);
        } else {
            // Four bytes are the version number, and nothing after it is consumed. Loading still
            // reports success, and the flags remain those of a new dropship.
            EXPECT_EQ(reader.GetPosition(), 4u) << c.name;
            EXPECT_EQ(virud->GetVehicleFlags(), 0xFF000000u) << c.name;
            EXPECT_FLOAT_EQ(virud->GetHealth(), 20.0f) << c.name;
        }
        Tavik_Entity_System::DestroyAllEntities();
    }
    // A record cut short is refused and leaves the dropship as it was.
    {
        tools::VirudPart part{.version = 7, .flags = 0x4FF12345u, .spawners = {5001, 5002, 999, 999}, .hoverTimer = 4.0f};
        const std::vector<uint8_t> whole = tools::VehicleRecordWriter::VirudRecord(part);
        // Two bytes end inside the version number; twenty hold it but end before the record does.
        // In both cases the flags, spawners and timer must keep their initial values, so a partial
        // read must not leak into the dropship.
        for (const uint32_t size : {2u, 20u}) {
            SCOPED_TRACE(size);
            Virud* virud = new Virud(kGuid);
            Tavik_DataReader reader(whole.data(), size);
            EXPECT_FALSE(virud->InitialiseFromChunkBuffer(reader));
            EXPECT_EQ(virud->GetVehicleFlags(), 0xFF000000u);
            EXPECT_EQ(virud->GetSpawner(0), 999u);
            EXPECT_EQ(virud->GetHoverTimer(), 0.0f);
            Tavik_Entity_System::DestroyAllEntities();
        }
    }
    // A stored state the dropship does not know reads as 0.
    tools::VirudPart part;
    // Unlike 1001 above, which is kept, this number is replaced by 0. That is no failure: the load
    // still returns true.
    part.vehicle.state = 1004;
    const std::vector<uint8_t> bytes = tools::VehicleRecordWriter::VirudRecord(part);
    Virud* virud = new Virud(kGuid);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(virud->InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(virud->GetState(), 0u);
}

TEST_F(ServerVirud, TheUpdateCarriesTheTargetAndThePositionInItsOwnFields) {
    Virud* virud = MakeVirud("none", 0);
    virud->SetPosition(Tavik_Vector_3(4.0f, -6.0f, 8.0f));
    virud->MakeClientUpdateMessage();
    const std::vector<Sent> updates = SentOf(0x8043, Route::CLIENT_ENTITY);
    ASSERT_EQ(updates.size(), 1u);
    ASSERT_EQ(updates[0].data.size(), 72u);
    const KX_Msg_Virud_ClientUpdate update = updates[0].As<KX_Msg_Virud_ClientUpdate>();
    // The x set above is 4, yet the nested actor part holds 0: the position travels in the
    // message's own field alone.
    EXPECT_EQ(update.m_xVehicle.m_xActor.m_xPosition.x, 0.0f);
    EXPECT_EQ(update.m_xPosition.y, -6.0f);
    EXPECT_EQ(update.m_uGunTarget, 999u);
}

}  // namespace KX_ServerVehicle_Virud_test_scope
}  // namespace
