// The drone launcher's server half: arming, the trigger test, the weak point, the crush and its record.
#include "game/machines/KX_ServerEntity_DecapLauncher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/machines/KX_Msg_DecapitatorTeam.h"
#include "game/machines/KX_ServerEntity_Decapitator.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"
#include "tests/game/machines/DroneTestSupport.h"

namespace {
namespace KX_ServerEntity_DecapLauncher_test_scope {

using drone_test::CountSent;
using drone_test::SentMessages;

constexpr uint32_t kLauncher = 6300;
constexpr uint32_t kTeam = 6000;
constexpr uint32_t kDrone = 6100;
constexpr uint32_t kShooter = 50;  // a player holding the rifle
constexpr float kDegrees = 3.14159265f / 180.0f;

// A launcher whose head faces where the test says and whose emerge event the test sets off.
class TestLauncher : public KX_ServerEntity_DecapLauncher {
public:
    // The first two are virtual bases, which C++ makes the most derived class construct, so they
    // are named here beside the launcher itself.
    explicit TestLauncher(uint32_t guid)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_DecapLauncher(guid) {}

    bool m_bHasHead = false;
    Tavik_Vector_3 m_xFacing{0.0f, 0.0f, 1.0f};
    bool m_bEmerged = false;

protected:
    bool GetHeadFacing(Tavik_Vector_3& facing) const override {
        facing = m_xFacing;
        return m_bHasHead;
    }
    bool HasEmergedThisFrame() const override { return m_bEmerged; }
};

class Launcher : public drone_test::DroneWorld {
protected:
    // An armed launcher at the origin whose arm delay is over, with a team of one drone.
    TestLauncher* MakeArmed() {
        // The link stands in both directions: the drone stores the team's GUID and slot 0 of the
        // team stores the drone's. The launcher itself is told of the team alone.
        auto* const team = new KX_ServerEntity_DecapitatorTeam(kTeam);
        auto* const drone = new KX_ServerEntity_Decapitator(kDrone);
        drone->SetTeam(kTeam);
        team->SetMember(0, kDrone);
        auto* const launcher = new TestLauncher(kLauncher);
        launcher->SetTeamGuid(kTeam);
        launcher->SetState(KX_ServerEntity_DecapLauncher::STATE_ARMED);
        launcher->SetArmTimer(0.0f);
        SentMessages().clear();
        return launcher;
    }
    static Tavik_Vector_3 AtAngle(float degrees, float distance) {
        return {distance * std::sin(degrees * kDegrees), 0.0f, distance * std::cos(degrees * kDegrees)};
    }
    // A hit counts as one on the head by its passed word. The weapon decides how much it takes
    // from the weak point; the damage of 1 is the same for each.
    static KX_Msg_Damage HeadHit(uint32_t weapon) {
        KX_Msg_Damage damage;
        damage.m_uPassedWord = KX_ServerEntity_DecapLauncher::kHeadBone;
        damage.m_uWeapon = weapon;
        damage.m_fTotalDamage = 1.0f;
        damage.m_uAttackerGuid = 999;
        return damage;
    }
    // Builds a real message, copies the bytes in, expects it to be handled and destroys it. The
    // function must return void, as ASSERT_NE leaves it with a plain return.
    static void Send(KX_ServerEntity_DecapLauncher* launcher, uint16_t id, const std::vector<uint8_t>& data = {}) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        ASSERT_NE(message, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            message->m_pData[index] = data[index];
        }
        EXPECT_TRUE(launcher->HandleMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
};

// ---- Trigger test ----

struct TriggerCase {
    const char* name;
    bool hasHead;
    float degrees;
    float distance;
    // Type 0 counts as group 1, 3 as group 2 and 4 as group 0, which does not set the launcher off
    // even at 1.9 units.
    int32_t charType;
    bool launches;
};

void PrintTo(const TriggerCase& row, std::ostream* out) { *out << row.name; }

class Triggers : public Launcher, public ::testing::WithParamInterface<TriggerCase> {};

// There are two ways to set it off. At 1.9 units the angle and the head do not matter, while at 5
// units there must be a head that faces the actor: 11 degrees off still launches, 12 does not. At
// 10 units even an actor straight ahead is too far.
TEST_P(Triggers, CloseActorsOrOnesTheHeadFacesLaunchTheDrones) {
    const TriggerCase& row = GetParam();
    TestLauncher* const launcher = MakeArmed();
    launcher->m_bHasHead = row.hasHead;
    Stand(8000, AtAngle(row.degrees, row.distance), row.charType);
    launcher->Update();
    EXPECT_EQ(launcher->GetState(), row.launches ? 2u : 1u);
    const KX_ServerEntity_Decapitator* const drone = KX_ServerEntity_Decapitator::s_xList.FindObject(kDrone);
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ((drone->GetFlags() & KX_ServerEntity_Decapitator::FLAG_LAUNCHING) != 0, row.launches);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Triggers,
    ::testing::Values(TriggerCase{"CloseWithoutAHead", false, 180.0f, 1.9f, 0, true},
                      TriggerCase{"CloseGroupTwo", false, 90.0f, 1.9f, 3, true},
                      TriggerCase{"CloseGroupZero", false, 0.0f, 1.9f, 4, false},
                      TriggerCase{"ElevenDegreesOff", true, 11.0f, 5.0f, 0, true},
                      TriggerCase{"TwelveDegreesOff", true, 12.0f, 5.0f, 0, false},
                      TriggerCase{"FacedButOutOfRange", true, 0.0f, 10.0f, 0, false},
                      TriggerCase{"FacedWithoutAHead", false, 0.0f, 5.0f, 0, false}),
    [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

TEST_F(Launcher, OnlyTheNearestCountedActorIsTestedAgainstTheFacing) {
    TestLauncher* const launcher = MakeArmed();
    launcher->m_bHasHead = true;
    Stand(8000, AtAngle(90.0f, 4.0f), 0);
    Stand(8001, AtAngle(0.0f, 7.0f), 0);
    // The actor at 7 units is straight ahead and could launch, but the one at 4 is nearer and 90
    // degrees off. It is the one tested, so nothing happens.
    launcher->Update();
    EXPECT_EQ(launcher->GetState(), 1u);
    // Ignoring group 1 makes a group-2 actor in the fan the nearest one counted.
    Stand(8002, AtAngle(0.0f, 6.0f), 3);
    // The last four bytes make 0x200, which takes both type 0 actors out of the count. What
    // remains is 8002, straight ahead at 6 units.
    Send(launcher, KX_ServerEntity_DecapLauncher::kMessageSettings, {0, 0, 0, 0, 0, 0, 0x02, 0x00});
    launcher->Update();
    EXPECT_EQ(launcher->GetState(), 2u);
}

TEST_F(Launcher, IgnoredGroupTwoCannotHideAFartherGroupOneActor) {
    TestLauncher* const launcher = MakeArmed();
    launcher->m_bHasHead = true;
    Stand(8000, AtAngle(90.0f, 4.0f), 3);
    Stand(8001, AtAngle(0.0f, 7.0f), 0);
    // This time the word is 0x100 and removes the nearer actor, which is of group 2. If it were
    // dropped after the nearest had been picked, the one at 7 units would not be reached.
    Send(launcher, KX_ServerEntity_DecapLauncher::kMessageSettings, {0, 0, 0, 0, 0, 0, 0x01, 0x00});
    EXPECT_NE(launcher->GetFlags() & KX_ServerEntity_DecapLauncher::FLAG_IGNORE_GROUP_2, 0u);
    launcher->Update();
    EXPECT_EQ(launcher->GetState(), 2u);
}

TEST_F(Launcher, ArmingWorksOnceAndWaitsFiveSeconds) {
    auto* const launcher = new TestLauncher(kLauncher);
    // At 1 unit the actor is close enough to set off an armed launcher, so the state shows whether
    // the launcher tests at all.
    Stand(8000, {1.0f, 0.0f, 0.0f}, 0);
    launcher->Update();
    EXPECT_EQ(launcher->GetState(), 0u);
    Send(launcher, KX_ServerEntity_DecapLauncher::kMessageArm);
    EXPECT_EQ(launcher->GetState(), 1u);
    EXPECT_FLOAT_EQ(launcher->GetArmTimer(), 5.0f);
    // Shortened so that a second arming message that restarted the delay would show as 5 again.
    // Time is also still left at the last Update, which must not launch.
    launcher->SetArmTimer(2.0f);
    Send(launcher, KX_ServerEntity_DecapLauncher::kMessageArm);
    EXPECT_FLOAT_EQ(launcher->GetArmTimer(), 2.0f);
    launcher->Update();
    EXPECT_EQ(launcher->GetState(), 1u);
}

TEST_F(Launcher, TheSettingsMessageSetsWinsOverClearAndAShortOneChangesNothing) {
    auto* const launcher = new TestLauncher(kLauncher);
    // 0x33 carries the set and the clear bit of both flags and the set bits win; 0x22 carries just
    // the clear bits. The last message has seven bytes instead of eight.
    Send(launcher, KX_ServerEntity_DecapLauncher::kMessageSettings, {0, 0, 0, 0, 0, 0, 0, 0x33});
    EXPECT_EQ(launcher->GetFlags(),
              KX_ServerEntity_DecapLauncher::FLAG_AI_DISABLED | KX_ServerEntity_DecapLauncher::FLAG_TARGETING_OFF);
    Send(launcher, KX_ServerEntity_DecapLauncher::kMessageSettings, {0, 0, 0, 0, 0, 0, 0, 0x22});
    EXPECT_EQ(launcher->GetFlags(), 0u);
    Send(launcher, KX_ServerEntity_DecapLauncher::kMessageSettings, {0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(launcher->GetFlags(), 0u);
}

// ---- Damage ----

TEST_F(Launcher, TenHeadHitsOrOneOfWeaponFourDisableItAndLaunch) {
    TestLauncher* const launcher = MakeArmed();
    // The weak point starts at 20 and a hit of weapon 1 takes 2, so nine hits leave 2 and the
    // tenth brings it to 0.
    for (int hit = 0; hit < 9; ++hit) {
        const KX_Msg_Damage damage = HeadHit(1);
        launcher->TakeDamageByMessage(&damage);
    }
    EXPECT_FALSE(launcher->IsDisabled());
    const KX_Msg_Damage tenth = HeadHit(1);
    launcher->TakeDamageByMessage(&tenth);
    EXPECT_TRUE(launcher->IsDisabled());
    EXPECT_EQ(launcher->GetState(), 2u);

    auto* const other = new TestLauncher(kLauncher + 1);
    // A hidden launcher takes no damage, so the state is set to armed first. No team is given
    // here.
    other->SetState(1);
    const KX_Msg_Damage sniper = HeadHit(4);
    other->TakeDamageByMessage(&sniper);
    EXPECT_TRUE(other->IsDisabled());
}

// What a real rifle shot reports: the head's attachment id in the passed word, a small bone number in
// the bone word.
TEST_F(Launcher, ARealRifleHitOnTheBodyLeavesItAndOneOnTheHeadDisablesIt) {
    TestLauncher* const launcher = MakeArmed();
    // The body comes first because a disabled launcher stays disabled, and the head hit would then
    // make the check of the body fail.
    for (const bool head : {false, true}) {
        SCOPED_TRACE(head ? "head" : "body");
        KX_Msg_Damage damage;
        ASSERT_TRUE(drone_test::RealWeaponHitDamage(4, kShooter, kLauncher,
                                                    head ? KX_ServerEntity_DecapLauncher::kHeadBone : 0u, 5,
                                                    Tavik_Vector_3(0.0f, 1.0f, 0.0f), damage));
        launcher->TakeDamageByMessage(&damage);
        EXPECT_EQ(launcher->IsDisabled(), head);
    }
}

TEST_F(Launcher, AHeadHitOnADisabledLauncherLaunchesNothingAgain) {
    TestLauncher* const launcher = MakeArmed();
    const KX_Msg_Damage sniper = HeadHit(4);
    launcher->TakeDamageByMessage(&sniper);
    // One state message to the team marks one launch. Twelve more hits, enough to disable a fresh
    // launcher, must leave the count at 1.
    ASSERT_EQ(CountSent(KX_Msg_DecapitatorTeam_State::kMessageID, kTeam), 1);
    launcher->TakeDamageByMessage(&sniper);
    const KX_Msg_Damage other = HeadHit(1);
    for (int hit = 0; hit < 12; ++hit) {
        launcher->TakeDamageByMessage(&other);
    }
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorTeam_State::kMessageID, kTeam), 1);
}

TEST_F(Launcher, ADisablingAfterATriggerLaunchStillRelaunches) {
    TestLauncher* const launcher = MakeArmed();
    launcher->LaunchDecaps();
    const KX_Msg_Damage sniper = HeadHit(4);
    launcher->TakeDamageByMessage(&sniper);
    EXPECT_EQ(CountSent(KX_Msg_DecapitatorTeam_State::kMessageID, kTeam), 2);
}

TEST_F(Launcher, WhileHiddenDamageChangesNothing) {
    // The state is left hidden, as built. The damage of 500 would be well over the health of 120,
    // so untouched values show that the hit was ignored and not just reduced.
    auto* const launcher = new TestLauncher(kLauncher);
    KX_Msg_Damage damage = HeadHit(4);
    damage.m_fTotalDamage = 500.0f;
    launcher->TakeDamageByMessage(&damage);
    EXPECT_FALSE(launcher->IsDisabled());
    EXPECT_FLOAT_EQ(launcher->GetHealth(), 120.0f);
    EXPECT_FLOAT_EQ(launcher->GetWeakPointPoints(), 20.0f);
}

// ---- Crush ----

struct CrushCase {
    const char* name;
    float distance;
    bool dies;
};

void PrintTo(const CrushCase& row, std::ostream* out) { *out << row.name; }

class Crushes : public Launcher, public ::testing::WithParamInterface<CrushCase> {};

// The emerge event kills a drone nearer than 3 units; at exactly 3.0 it lives, so the border
// itself is outside.
TEST_P(Crushes, BurstingOutKillsWhatStandsWithinThreeUnits) {
    auto* const launcher = new TestLauncher(kLauncher);
    auto* const drone = new KX_ServerEntity_Decapitator(kDrone);
    drone->SetPosition({GetParam().distance, 0.0f, 0.0f});
    launcher->GetDynamicObject()->AddFlags(0x400);
    launcher->m_bEmerged = true;
    launcher->Update();
    EXPECT_EQ(drone->IsDestroyed(), GetParam().dies);
    EXPECT_FALSE(launcher->GetDynamicObject()->HasFlags(0x400));
    EXPECT_EQ(drone_test::CountId(0x8094), GetParam().dies ? 2 : 1);  // the drone's own blast too
}

INSTANTIATE_TEST_SUITE_P(Table, Crushes,
                         ::testing::Values(CrushCase{"At2_99", 2.99f, true}, CrushCase{"At3_0", 3.0f, false}),
                         [](const ::testing::TestParamInfo<CrushCase>& info) { return std::string(info.param.name); });

// ---- Record ----

TEST_F(Launcher, ARecordRoundTripsAndVersionTwoKeepsTheWeakPoint) {
    TestLauncher written(kLauncher);
    written.SetState(1);
    written.SetTeamGuid(kTeam);
    written.SetLaunchRange(12.0f);
    const KX_Msg_Damage hit = HeadHit(1);
    written.TakeDamageByMessage(&hit);
    std::vector<uint8_t> bytes(written.GetChunkBufferSize(), 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(written.FillInChunkBuffer(writer));
    ASSERT_EQ(writer.GetPosition(), bytes.size());

    // The team must exist before the record is read: reading finds it by its GUID and sets its
    // target radius, 22 for a launch range of 12.
    auto* const team = new KX_ServerEntity_DecapitatorTeam(kTeam);
    TestLauncher read(kLauncher + 1);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(read.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(read.GetState(), 1u);
    EXPECT_FLOAT_EQ(read.GetWeakPointPoints(), 18.0f);
    EXPECT_FLOAT_EQ(team->GetTargetRadius(), 22.0f);

    // Version 2: no weak point; the flags are the fifth word after the base part.
    std::vector<uint8_t> old(bytes.begin(), bytes.end() - 8);
    // Words have their highest byte first, so byte 3 is the low byte of the version. The 8 bytes
    // cut from the end were the flags and the weak point, and the flags alone are put back.
    old[3] = 2;
    // The word 0x80000055: its top bit is the disabled flag, and the low bits have to be dropped
    // on reading.
    const uint8_t flags[4] = {0x80, 0, 0, 0x55};
    old.insert(old.end(), flags, flags + 4);
    TestLauncher older(kLauncher + 2);
    Tavik_DataReader oldReader(old.data(), static_cast<uint32_t>(old.size()));
    ASSERT_TRUE(older.InitialiseFromChunkBuffer(oldReader));
    EXPECT_FLOAT_EQ(older.GetWeakPointPoints(), 20.0f);
    EXPECT_EQ(older.GetFlags(), KX_ServerEntity_DecapLauncher::FLAG_DISABLED);

    // A state from outside that names none of the three is hidden.
    bytes[bytes.size() - 24 + 3] = 7;
    // The six words at the end take 24 bytes and begin with the state, whose low byte now holds 7.
    TestLauncher odd(kLauncher + 3);
    Tavik_DataReader oddReader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(odd.InitialiseFromChunkBuffer(oddReader));
    EXPECT_EQ(odd.GetState(), 0u);
}

}  // namespace KX_ServerEntity_DecapLauncher_test_scope
}  // namespace
