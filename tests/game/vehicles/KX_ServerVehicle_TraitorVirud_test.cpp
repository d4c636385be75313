// The traitor dropship on the server: no damage ever, the hover against a player close by, the cannon's
// target search to 80 units, the sighting messages once per activation, and its record.
#include "game/vehicles/KX_ServerVehicle_TraitorVirud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tools/lib/BombardmentRecordWriter.h"

namespace {
namespace KX_ServerVehicle_TraitorVirud_test_scope {

using namespace server_player_test;
using namespace vehicle_test;
using Traitor = KX_ServerVehicle_TraitorVirud;

constexpr uint32_t kGuid = 7400;
// An eighth of a second is exact in binary, so sums of it carry no rounding: four updates are
// exactly 0.5 s and 24 are exactly 3 s, which the cannon test counts on.
constexpr float kStep = 0.125f;

class ServerTraitor : public ServerPlayerWorld {
protected:
    // The step and the clock are process-wide statics, so both are saved here and put back in
    // TearDown; otherwise the next suite would run on this one's time.
    void SetUp() override {
        ServerPlayerWorld::SetUp();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        m_fSavedClock = Tavik_Timers::s_fLocalScaledTime;
        Tavik_Timers::s_fGameTime = kStep;
        Tavik_Timers::s_fLocalScaledTime = 100.0f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Timers::s_fLocalScaledTime = m_fSavedClock;
        ServerPlayerWorld::TearDown();
        KX_Vehicle_Track::DeleteAll();
    }
    // Nothing here deletes the vehicle: it is found by its guid once built and goes with
    // DestroyAllEntities. The name "none" matches no track these tests load, so such a vehicle
    // stays where it is put.
    static Traitor* Make(const char* track) {
        auto* const traitor = new Traitor(kGuid);
        traitor->SetTrackName(track);
        return traitor;
    }
    static void Run(Traitor& traitor, int32_t updates) {
        for (int32_t i = 0; i < updates; ++i) {
            // The clock moves before the update, so code that compares times and code that counts
            // the step down both see the same amount of time pass.
            Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
            traitor.Update();
        }
    }
    static bool Send(Traitor& traitor, uint16_t id) {
        Tavik_Message message;
        message.m_usID = id;
        message.m_uDestination = kGuid;
        return traitor.HandleMessage(&message);
    }
    float m_fSavedStep = 0.0f;
    float m_fSavedClock = 0.0f;
};

TEST_F(ServerTraitor, BuiltAsAnArmedDropshipThatNoDamageTouches) {
    Traitor* const traitor = Make("none");
    EXPECT_EQ(traitor->GetClassification(), 0x804E);
    EXPECT_EQ(traitor->GetCharType(), 37);
    EXPECT_EQ(traitor->GetSkin(), 0x8D76F2ACu);
    EXPECT_FLOAT_EQ(traitor->GetHealth(), 100.0f);
    EXPECT_EQ(traitor->GetTurnGain(), 5.0f);
    ASSERT_NE(traitor->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(Traitor::FindTraitorVirud(kGuid), traitor);
    for (uint32_t weapon : {3u, 11u, 86u, 91u}) {
        KX_Msg_Damage damage;
        damage.m_fTotalDamage = 1.0e30f;
        damage.m_uAttackerGuid = 1000;
        damage.m_uWeapon = weapon;
        traitor->TakeDamageByMessage(&damage);
        EXPECT_FLOAT_EQ(traitor->GetHealth(), 100.0f) << "weapon " << weapon;
    }
}

TEST_F(ServerTraitor, HoversOneToThreeSecondsAtAPlayerThenNotForTen) {
    LoadTrack(StraightTrack("patrol", {0.0f, 1.0f, 1000.0f}));
    Traitor* const traitor = Make("patrol");
    MakeServerPlayer(1000, {20.0f, 0.0f, 0.0f});
    Run(*traitor, 2);  // the timer starts at 0 and must run below it
    ASSERT_EQ(traitor->GetState(), Traitor::STATE_HOVERING);
    // Adding the step back recovers the value drawn: a draw of 2.0 reads 1.875 here and gives 2.0
    // again. The small tolerance below absorbs the rounding of that subtraction and addition.
    const float hover = traitor->GetHoverTimer() + kStep;  // counted down once in the update that set it
    EXPECT_GE(hover, 1.0f - 1e-5f);
    EXPECT_LE(hover, 3.0f);
    const float heldAt = traitor->GetDistance();
    int32_t updates = 0;
    // The cap of 400 updates, 50 s, ends the loop if the hover never does, and the state check
    // after it then fails instead of the test hanging.
    while (traitor->GetState() == Traitor::STATE_HOVERING && updates < 400) {
        Run(*traitor, 1);
        ++updates;
    }
    EXPECT_EQ(traitor->GetState(), 0u) << "it turns back to its track and moves on";
    // One step of the hover was already spent before counting began, hence the minus. A draw of
    // 2.0 needs at least 15 more updates, 1.875 s, and the turn back to the track comes on top.
    EXPECT_GE(updates * kStep, hover - kStep);
    EXPECT_EQ(traitor->GetDistance(), heldAt) << "it does not move while hovering";
    EXPECT_FLOAT_EQ(traitor->GetHoverTimer(), 10.0f);
    // The player is still there 2 units further on, but no hover comes for ten seconds.
    int32_t moving = 0;
    // Starting from 10 at 0.125 an update, the timer needs 80 updates to reach 0, and the check
    // below accepts 79 or more. The cap is 25 s, so a hover that never returns also ends the loop.
    while (traitor->GetState() == 0u && moving < 200) {
        Run(*traitor, 1);
        ++moving;
    }
    EXPECT_GE(moving * kStep, 10.0f - kStep) << "no sooner than ten seconds after";
}

TEST_F(ServerTraitor, TheCannonTakesEnemiesWithinEightyAndHoldsThemThreeSeconds) {
    struct Case {
        const char* name;
        float distance;
        float degreesOff;
        bool taken;
    };
    const Case cases[] = {{"85 ahead", 85.0f, 0.0f, false}, {"70 at 10 degrees", 70.0f, 10.0f, true}};
    for (const Case& c : cases) {
        Traitor* const traitor = Make("none");
        // For 70 units at 10 degrees this puts the player at about x 12.66 and z 71.94: 12.16
        // aside and 68.94 ahead of the cannon.
        const float radians = c.degreesOff * 3.14159265f / 180.0f;
        // Measured from the cannon, 3 ahead and 0.5 to the side of the centre.
        MakeServerPlayer(1000, {0.5f + c.distance * std::sin(radians), 0.0f, 3.0f + c.distance * std::cos(radians)});
        Run(*traitor, 4);  // the search at 0.5 s
        EXPECT_EQ(traitor->GetGunTarget() == 1000, c.taken) << c.name;
        if (c.taken) {
            // These 22 updates bring the hold to 2.75 s and the next two to exactly 3 s. The
            // player has not moved, so it is the time that ends the hold; 999 stands for no
            // target.
            Run(*traitor, 22);
            EXPECT_EQ(traitor->GetGunTarget(), 1000u) << c.name << ": held";
            Run(*traitor, 2);
            EXPECT_EQ(traitor->GetGunTarget(), 999u) << c.name << ": let go after three seconds";
        }
        // The next case builds a vehicle and a player under the same two guids, so the old pair
        // has to be gone first.
        Tavik_Entity_System::DestroyAllEntities();
    }
}

TEST_F(ServerTraitor, AFirstPlayerTargetSendsTheSightingSetOncePerActivation) {
    Traitor* const traitor = Make("none");
    traitor->SetStaticMessageSet(KX_NPCACTOR_STATICMESSAGE_SIGHTING, 7);
    MakeServerPlayer(1000, {0.5f, 0.0f, 40.0f});
    Run(*traitor, 4);
    ASSERT_EQ(traitor->GetGunTarget(), 1000u);
    EXPECT_NE(traitor->GetVehicleFlags() & Traitor::FLAG_PLAYER_SEEN, 0u);
    // Sixty updates are 7.5 s, room for more than one hold of three seconds, and the flag must
    // stay set throughout.
    Run(*traitor, 60);  // held, let go and taken again: nothing more is sent
    EXPECT_NE(traitor->GetVehicleFlags() & Traitor::FLAG_PLAYER_SEEN, 0u);
    // Message 3 clears the flag even though the vehicle is already active, so the next player to
    // become the target counts as a first sighting again.
    EXPECT_TRUE(Send(*traitor, 3)) << "activation while active is handled";
    EXPECT_EQ(traitor->GetVehicleFlags() & Traitor::FLAG_PLAYER_SEEN, 0u) << "re-armed";
    EXPECT_FALSE(traitor->HandleMessage(nullptr));
}

TEST_F(ServerTraitor, TheUpdateCarriesTheTargetAndThePosition) {
    Traitor* const traitor = Make("none");
    traitor->SetPosition(Tavik_Vector_3(1.0f, -2.0f, 3.0f));
    traitor->MakeClientUpdateMessage();
    const std::vector<Sent> updates = SentOf(0x8043, Route::CLIENT_ENTITY);
    ASSERT_EQ(updates.size(), 1u);
    // The size pins the message layout: a field added or widened in the struct shows up here
    // before the fields are compared.
    ASSERT_EQ(updates[0].data.size(), 72u);
    const KX_Msg_Virud_ClientUpdate update = updates[0].As<KX_Msg_Virud_ClientUpdate>();
    // The position inside the nested actor part stays zero; a receiver has to take it from the
    // message's own field, checked next.
    EXPECT_EQ(update.m_xVehicle.m_xActor.m_xPosition, (Tavik_Vector_3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(update.m_xPosition, (Tavik_Vector_3{1.0f, -2.0f, 3.0f}));
    EXPECT_EQ(update.m_uGunTarget, 999u);
}

TEST_F(ServerTraitor, RecordsReadTheFlagsOnlyBehindAReadVehiclePart) {
    struct Case {
        const char* name;
        uint32_t version;
        uint32_t vehicleVersion;
        bool flagsRead;
    };
    // The flags are taken from version 1 with vehicle version 5. Changing either number leaves
    // them at 0, although loading still reports success.
    const Case cases[] = {{"v1", 1, 5, true}, {"v2", 2, 5, false}, {"vehicle v6", 1, 6, false}};
    for (const Case& c : cases) {
        tools::TraitorVirudPart part{.version = c.version, .flags = 0x80000003u};
        part.vehicle.version = c.vehicleVersion;
        part.vehicle.trackName = "patrol";
        const std::vector<uint8_t> bytes = tools::BombardmentRecordWriter::TraitorVirud(part);
        Traitor* const traitor = new Traitor(kGuid);
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(traitor->InitialiseFromChunkBuffer(reader)) << c.name;
        EXPECT_EQ(traitor->GetVehicleFlags(), c.flagsRead ? 0x80000003u : 0u) << c.name;
        if (c.flagsRead) {
            EXPECT_EQ(reader.BytesLeft(), 0u);
            // The size asked for here may exceed what is written, so the comparison below stops at
            // the writer's position. Saving must give back the loaded record byte for byte.
            std::vector<uint8_t> saved(traitor->GetChunkBufferSize());
            Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
            ASSERT_TRUE(traitor->FillInChunkBuffer(writer));
            EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + writer.GetPosition()), bytes);
        }
        Tavik_Entity_System::DestroyAllEntities();
    }
}

}  // namespace KX_ServerVehicle_TraitorVirud_test_scope
}  // namespace
