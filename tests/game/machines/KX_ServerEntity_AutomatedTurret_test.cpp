// The automated turret's server half: who it targets, how far it turns, the scrambler, its messages
// and its record.
#include "game/machines/KX_ServerEntity_AutomatedTurret.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_CheatSystem.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "tests/game/machines/TurretTestSupport.h"
#include "tools/lib/TurretRecordWriter.h"

namespace {
namespace KX_ServerEntity_AutomatedTurret_test_scope {

using turret_test::TestTurret;

constexpr uint32_t kTurret = 7000;
constexpr float kDegrees = 3.14159265f / 180.0f;

// Character types of each allegiance group.
constexpr int32_t kGroup0 = 4;
// The values are character types handed to Stand and the names give the group they count as, so
// type 0 belongs to group 1 and type 4 to group 0.
constexpr int32_t kGroup1 = 0;
constexpr int32_t kGroup2 = 3;
constexpr int32_t kGroup4 = 19;
constexpr int32_t kGroup5 = 24;

// Yaw 0 lies along z and 90 degrees along x, and the height is negated because y grows downwards.
// At(30, 10) gives x 5, y 0 and z about 8.66.
Tavik_Vector_3 At(float yawDegrees, float distance, float height = 0.0f) {
    return Tavik_Vector_3(distance * std::sin(yawDegrees * kDegrees), -height,
                          distance * std::cos(yawDegrees * kDegrees));
}

float YawOf(const Tavik_Matrix_3x3& orientation) { return KX_EmplacementOrientation::SplitEuler(orientation).y; }
float PitchOf(const Tavik_Matrix_3x3& orientation) { return KX_EmplacementOrientation::SplitEuler(orientation).x; }

class Turret : public turret_test::TurretWorld {
protected:
    // A turret ready to act on its next Update. The default group 1 makes the group 0 characters
    // used below its enemies. Its GUID is the same each time, so a test that makes several deletes
    // one before the next.
    TestTurret* Make(uint32_t group = 1) {
        auto* const turret = new TestTurret(kTurret);
        turret->SetAllegianceGroup(group);
        turret->SetFlags(KX_ServerEntity_AutomatedTurret::FLAG_ACTIVE);
        turret->SetTargetingTimer(0.0f);
        return turret;
    }
    // Sends a settings message of eight bytes: four zero bytes, then the word with its highest
    // byte first. For 0x100 the last four bytes are 0, 0, 1, 0.
    static void Settings(TestTurret* turret, uint32_t word) {
        std::vector<uint8_t> data = {0, 0, 0, 0, static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                     static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
        Tavik_Message message;
        message.m_usID = KX_ServerEntity_AutomatedTurret::kMessageSettings;
        message.m_pData = data.data();
        message.m_uSize = static_cast<uint32_t>(data.size());
        EXPECT_TRUE(turret->HandleMessage(&message));
        message.m_pData = nullptr;
    }
};

// ---- Targeting table ------------------------------------------------------------------------------

struct AllegianceCase {
    uint32_t turretGroup;
    int32_t charType;
    uint32_t settings;
    bool taken;
};

std::ostream& operator<<(std::ostream& out, const AllegianceCase& c) {
    return out << "turret group " << c.turretGroup << ", char type " << c.charType << ", settings 0x" << std::hex
               << c.settings;
}

class Allegiance : public Turret, public ::testing::WithParamInterface<AllegianceCase> {};

// The character stands 10 units straight ahead, where range and cone do not decide, so the result
// depends on the groups and the settings word. Groups 1 and 2 spare each other as well as
// themselves, while a turret of group 0 or 4 spares just its own.
TEST_P(Allegiance, TheTurretTakesOnlyEnemiesItDoesNotIgnore) {
    const AllegianceCase& c = GetParam();
    TestTurret* const turret = Make(c.turretGroup);
    if (c.settings != 0) {
        Settings(turret, c.settings);
    }
    drone_test::DroneWorld::Stand(100, At(0.0f, 10.0f), c.charType);
    turret->UpdateTargeting();
    EXPECT_EQ(turret->HasTarget(), c.taken);
    EXPECT_EQ(turret->GetTarget(), c.taken ? 100u : 999u);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, Allegiance,
    ::testing::Values(AllegianceCase{0, kGroup0, 0, false}, AllegianceCase{0, kGroup1, 0, true},
                      AllegianceCase{0, kGroup2, 0, true}, AllegianceCase{0, kGroup4, 0, true},
                      AllegianceCase{0, kGroup5, 0, true}, AllegianceCase{1, kGroup0, 0, true},
                      AllegianceCase{1, kGroup1, 0, false}, AllegianceCase{1, kGroup2, 0, false},
                      AllegianceCase{1, kGroup4, 0, true}, AllegianceCase{1, kGroup5, 0, true},
                      AllegianceCase{2, kGroup0, 0, true}, AllegianceCase{2, kGroup1, 0, false},
                      AllegianceCase{2, kGroup2, 0, false}, AllegianceCase{2, kGroup5, 0, true},
                      AllegianceCase{4, kGroup0, 0, true}, AllegianceCase{4, kGroup1, 0, true},
                      AllegianceCase{4, kGroup2, 0, true}, AllegianceCase{4, kGroup4, 0, false},
                      AllegianceCase{4, kGroup5, 0, true},
                      // Bit 0x100 hides group 2 only; bit 0x200 every other group.
                      AllegianceCase{0, kGroup2, 0x100, false}, AllegianceCase{0, kGroup1, 0x100, true},
                      AllegianceCase{0, kGroup2, 0x200, true}, AllegianceCase{0, kGroup1, 0x200, false},
                      AllegianceCase{1, kGroup4, 0x200, false}));

TEST_F(Turret, AnActorTheSightLineDoesNotReachIsPassedOverForAFartherOne) {
    TestTurret* const turret = Make();
    drone_test::DroneWorld::Stand(100, At(0.0f, 5.0f), kGroup0);
    drone_test::DroneWorld::Stand(101, At(10.0f, 12.0f), kGroup0);
    // The nearer actor, at 5 units, would win on distance, so the one at 12 can only be chosen
    // because the sight line to 100 counts as blocked.
    turret->m_xBlocked.insert(100);
    turret->UpdateTargeting();
    EXPECT_EQ(turret->GetTarget(), 101u);
}

TEST_F(Turret, OfTwoActorsAtTheSameDistanceTheFirstInTheRegistryIsTaken) {
    TestTurret* const turret = Make();
    drone_test::DroneWorld::Stand(100, At(-20.0f, 10.0f), kGroup0);
    drone_test::DroneWorld::Stand(101, At(20.0f, 10.0f), kGroup0);
    uint32_t first = 999;
    // The order of a hashed list need not be the order in which the actors were made, so the
    // expected GUID is taken from the list itself.
    for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        if (it.GetCurrent() != nullptr) {
            first = it.GetCurrent()->GetGuid();
            break;
        }
    }
    turret->UpdateTargeting();
    EXPECT_EQ(turret->GetTarget(), first);
}

TEST_F(Turret, ActorsBeyondTheWeaponsRangeOrBehindAreNotTaken) {
    TestTurret* const turret = Make();
    // Each actor breaks one rule alone: the first is straight ahead but 40 units away, the second
    // is 5 units away but behind.
    drone_test::DroneWorld::Stand(100, At(0.0f, 40.0f), kGroup0);
    drone_test::DroneWorld::Stand(101, At(180.0f, 5.0f), kGroup0);
    turret->UpdateTargeting();
    EXPECT_FALSE(turret->HasTarget());
}

TEST_F(Turret, ATargetSixtyDegreesAsideIsNotTakenFromRestButKeptWhileTrackedUpToTheYawClamp) {
    TestTurret* const turret = Make();
    drone_test::StandingActor* const actor = drone_test::DroneWorld::Stand(100, At(60.0f, 10.0f), kGroup0);
    turret->UpdateTargeting();
    EXPECT_FALSE(turret->HasTarget());

    // Tracked from 30 degrees, where the search cone reaches it.
    actor->m_xPlace = At(30.0f, 10.0f);
    turret->Update();
    ASSERT_EQ(turret->GetTarget(), 100u);
    EXPECT_NEAR(YawOf(turret->GetOrientation()), 30.0f * kDegrees, 0.02f);
    // Every place is at most 35 degrees from the one before, so the turret can follow in steps to
    // where it would not look from rest. The last one shows the clamp: for 120 the yaw stays at
    // 90.
    for (float yaw : {60.0f, 85.0f, 120.0f}) {
        actor->m_xPlace = At(yaw, 10.0f);
        // Makes each Update search again, so the target is found anew and not just carried over.
        turret->SetTargetingTimer(0.0f);
        turret->Update();
        EXPECT_EQ(turret->GetTarget(), 100u) << yaw;
        EXPECT_NEAR(YawOf(turret->GetOrientation()), std::fmin(yaw, 90.0f) * kDegrees, 0.02f) << yaw;
    }
}

TEST_F(Turret, ATargetHighAboveHoldsThePitchAtTwentyTwoAndAHalfDegreesAndStillFires) {
    TestTurret* const turret = Make();
    // 10 up at a distance of 3 is an elevation of about 73 degrees, far past the limit of 22.5.
    drone_test::DroneWorld::Stand(100, At(0.0f, 3.0f, 10.0f), kGroup0);
    turret->SetTarget(100);
    // The target is set by hand, and 5 on the timer keeps the search from running in this Update
    // and replacing it.
    turret->SetTargetingTimer(5.0f);
    turret->Update();
    EXPECT_NEAR(std::fabs(PitchOf(turret->GetOrientation())), 22.5f * kDegrees, 1e-3f);
    EXPECT_TRUE(turret->GetWeapon()->IsFiring() || turret->GetFireDelay() > 1.0f);
    EXPECT_GE(turret->GetFireDelay(), 1.5f);
    EXPECT_LE(turret->GetFireDelay(), 3.0f);
}

TEST_F(Turret, WithTheMachinesIgnorePlayersCheatASearchKeepsTheCurrentTarget) {
    TestTurret* const turret = Make();
    drone_test::DroneWorld::Stand(100, At(0.0f, 10.0f), kGroup0);
    // No entity with GUID 555 is made here. A search that ran would find actor 100 ahead and take
    // it instead, so 555 can remain only if the cheat ends the search early.
    turret->SetTarget(555);
    KX_CheatSystem::s_abCheatStatus[8] = true;
    turret->UpdateTargeting();
    EXPECT_EQ(turret->GetTarget(), 555u);
    EXPECT_TRUE(turret->HasTarget());
}

TEST_F(Turret, InactiveDisabledOrWeaponlessTurretsDoNothing) {
    for (int variant = 0; variant < 3; ++variant) {
        TestTurret* const turret = Make();
        drone_test::DroneWorld::Stand(100 + variant, At(0.0f, 10.0f), kGroup0);
        if (variant == 0) {
            turret->SetFlags(0);
        } else if (variant == 1) {
            Settings(turret, 0x1);
        } else {
            turret->DropWeapon();
        }
        turret->Update();
        EXPECT_FALSE(turret->HasTarget()) << variant;
        // The next round makes a turret with the same GUID, so this one has to go first.
        delete turret;
    }
}

TEST_F(Turret, TheSettingsMessageSetsBeforeItClearsAndAShortOneChangesNothing) {
    TestTurret* const turret = Make();
    // 0x1 and 0x10 set a flag, 0x2 and 0x20 clear the same two. With both bits of a pair present
    // the flag ends up set.
    Settings(turret, 0x1 | 0x2 | 0x10 | 0x20);
    EXPECT_NE(turret->GetFlags() & KX_ServerEntity_AutomatedTurret::FLAG_DISABLED, 0u);
    EXPECT_NE(turret->GetFlags() & KX_ServerEntity_AutomatedTurret::FLAG_TARGETING_OFF, 0u);
    Settings(turret, 0x2 | 0x20);
    EXPECT_EQ(turret->GetFlags(), KX_ServerEntity_AutomatedTurret::FLAG_ACTIVE);
    // Two bytes fewer than the eight that Settings sends. Both messages are still reported as
    // handled but leave the group and the flags as they were.
    uint8_t shortData[6] = {0, 0, 0, 0, 0, 1};
    Tavik_Message message;
    message.m_usID = KX_ServerEntity_AutomatedTurret::kMessageAllegiance;
    message.m_pData = shortData;
    message.m_uSize = sizeof(shortData);
    EXPECT_TRUE(turret->HandleMessage(&message));
    EXPECT_EQ(turret->GetAllegianceGroup(), 1u);
    message.m_usID = KX_ServerEntity_AutomatedTurret::kMessageSettings;
    EXPECT_TRUE(turret->HandleMessage(&message));
    EXPECT_EQ(turret->GetFlags(), KX_ServerEntity_AutomatedTurret::FLAG_ACTIVE);
    message.m_pData = nullptr;
}

TEST_F(Turret, DeathWithoutAWeaponIsClean) {
    TestTurret* const turret = Make();
    turret->DropWeapon();
    turret->MakeDeadByMessage(nullptr);
    EXPECT_LE(turret->GetHealth(), 0.0f);
}

// ---- Scrambler --------------------------------------------------------------------------------------

class Scrambler : public Turret {
protected:
    void TearDown() override {
        // Upgrade levels are shared by the whole program. Without this reset the level set in a
        // test would give later grenades the wider radius.
        KX_Upgradeable_Object::Initialise();
        Turret::TearDown();
    }
    static KX_ServerEntity_ScramblerGrenade* GoneOff(uint32_t guid, const Tavik_Vector_3& place) {
        auto* const grenade = new KX_ServerEntity_ScramblerGrenade(guid);
        grenade->SetPosition(place);
        grenade->SetGoneOff();
        return grenade;
    }
};

TEST_F(Scrambler, TheFirstGrenadesRadiusIsLatchedForALaterWiderOne) {
    TestTurret* const turret = Make();
    // At 100 units this grenade is too far to scramble, yet it fixes the shared squared radius at
    // 12 times 12, 144.
    GoneOff(200, Tavik_Vector_3(0.0f, 0.0f, 100.0f));
    turret->Update();
    EXPECT_FLOAT_EQ(KX_ServerEntity_AutomatedTurret::s_fScramblerRadiusSqrd, 144.0f);
    EXPECT_LE(turret->GetScrambledTimer(), 0.0f);

    KX_Upgradeable_Object::SetUpgradeLevel(KX_ServerEntity_ScramblerGrenade::kUpgradeType, 2, 0, 999);
    // Its own radius of 18 would reach 15 units, but 15 squared is 225 and more than the kept 144.
    // At 11 units the square is 121, and the turret is scrambled.
    KX_ServerEntity_ScramblerGrenade* const wide = GoneOff(201, Tavik_Vector_3(0.0f, 0.0f, 15.0f));
    ASSERT_FLOAT_EQ(wide->GetBlastRadius(), 18.0f);
    turret->Update();
    EXPECT_LE(turret->GetScrambledTimer(), 0.0f);
    wide->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 11.0f));
    turret->Update();
    // The same Update that starts the 10 seconds already counts its own frame off.
    EXPECT_FLOAT_EQ(turret->GetScrambledTimer(), 10.0f - Tavik_Timers::s_fGameTime);
}

TEST_F(Scrambler, ADetonationInRangeResetsTheFireDelayOnlyWhenNotYetScrambled) {
    TestTurret* const turret = Make();
    // After a single frame a delay of 2 would still be near 2, so finding 0.5 or less proves that
    // it was reset.
    turret->SetFireDelay(2.0f);
    GoneOff(200, Tavik_Vector_3(0.0f, 0.0f, 5.0f));
    turret->Update();
    // The delay was reset, so a random burst started this very frame with its own short delay.
    EXPECT_TRUE(turret->GetWeapon()->IsFiring() || turret->GetFireDelay() <= 0.5f);
    EXPECT_LE(turret->GetFireDelay(), 0.5f);
    EXPECT_FALSE(turret->HasTarget());
}

TEST_F(Scrambler, ScramblingClearsTheTargetFlagButKeepsTheTarget) {
    TestTurret* const turret = Make();
    drone_test::DroneWorld::Stand(100, At(0.0f, 10.0f), kGroup0);
    turret->Update();
    ASSERT_TRUE(turret->HasTarget());
    GoneOff(200, Tavik_Vector_3(0.0f, 0.0f, 5.0f));
    turret->Update();
    EXPECT_FALSE(turret->HasTarget());
    EXPECT_EQ(turret->GetTarget(), 100u);
    // The sweep never leaves 54 degrees either side of the rest yaw.
    for (int frame = 0; frame < 60; ++frame) {
        turret->Update();
        // 0.942478 is 54 degrees in radians; the small addition leaves room for rounding.
        EXPECT_LE(std::fabs(YawOf(turret->GetOrientation())), 0.942478f + 1e-4f);
    }
}

// ---- Record -----------------------------------------------------------------------------------------

class Record : public Turret {
protected:
    // True when the record is accepted without a read error and with no byte left over, so reading
    // too little is caught as well as reading too much.
    static bool ReadWhole(KX_ServerEntity_AutomatedTurret& turret, const std::vector<uint8_t>& bytes) {
        Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return turret.InitialiseFromChunkBuffer(reader) && !reader.IsInError() && reader.BytesLeft() == 0;
    }
};

TEST_F(Record, TheFirstMessageSetIsKeptOfTwoOrFiveAndTheTurretWritesItsOwnBytesBack) {
    for (const std::vector<uint16_t>& sets :
         {std::vector<uint16_t>{12, 0xFFFF}, std::vector<uint16_t>{40, 41, 42, 43, 44}}) {
        // The low byte of the flags is set on purpose: the turret must drop it and report
        // 0x88000000.
        const std::vector<uint8_t> bytes = tools::TurretRecordWriter::TurretRecord(
            {.flags = 0x88000000u | 0x00FF, .group = 2, .messageSets = sets});
        TestTurret turret(kTurret);
        ASSERT_TRUE(ReadWhole(turret, bytes));
        EXPECT_EQ(turret.GetTargetMessageSet(), sets[0]);
        EXPECT_EQ(turret.GetAllegianceGroup(), 2u);
        EXPECT_EQ(turret.GetFlags(), 0x88000000u);
        // Just the first set is kept, so a record of five cannot come back the same. The pair can,
        // because its second set is 0xFFFF, which is what the turret writes in that place.
        if (sets.size() == 2) {
            std::vector<uint8_t> written(turret.GetChunkBufferSize(), 0xEE);
            Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
            ASSERT_TRUE(turret.FillInChunkBuffer(writer));
            written.resize(writer.GetPosition());
            const std::vector<uint8_t> expected = tools::TurretRecordWriter::TurretRecord(
                {.flags = 0x88000000u, .group = 2, .messageSets = sets});
            EXPECT_EQ(written, expected);
        }
    }
}

TEST_F(Record, ACountBeyondSixteenOrTheBytesLeftIsRefused) {
    for (int64_t count : {int64_t{17}, int64_t{3}, int64_t{0x40000000}}) {
        const std::vector<uint8_t> bytes = tools::TurretRecordWriter::TurretRecord(
            {.count = count, .messageSets = count == 17 ? std::vector<uint16_t>(17, 5) : std::vector<uint16_t>{5, 6}});
        // Without the base part a count of 3 runs past the end.
        std::vector<uint8_t> cut = bytes;
        if (count == 3) {
            // Leaves 4 bytes for the sets, enough for two of two bytes each, where a count of 3
            // asks for 6.
            cut.resize(16 + 4);
        }
        TestTurret turret(kTurret);
        Tavik_DataReader reader(cut.data(), static_cast<uint32_t>(cut.size()));
        EXPECT_FALSE(turret.InitialiseFromChunkBuffer(reader)) << count;
        EXPECT_TRUE(reader.IsInError()) << count;
    }
}

TEST_F(Record, AnotherVersionKeepsTheDefaultsAndReadsOnlyItsWord) {
    const std::vector<uint8_t> bytes = tools::TurretRecordWriter::TurretRecord({.version = 2});
    // The writer puts out the version word alone for version 2, so ReadWhole succeeds only if the
    // turret reads nothing further.
    ASSERT_EQ(bytes.size(), 4u);
    TestTurret turret(kTurret);
    ASSERT_TRUE(ReadWhole(turret, bytes));
    EXPECT_EQ(turret.GetFlags(), 0u);
    EXPECT_EQ(turret.GetTargetMessageSet(), 0xFFFF);
    EXPECT_FLOAT_EQ(turret.GetHealth(), 100.0f);
}

}  // namespace KX_ServerEntity_AutomatedTurret_test_scope
}  // namespace
