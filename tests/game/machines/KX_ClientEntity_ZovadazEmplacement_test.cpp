// The Zovadaz launcher's lock-on as its holder sees it: which point of the Vizaz list it takes, how
// holding and releasing fire count and fire, what breaks a lock, and the beeps and the tone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/machines/ZovadazTestSupport.h"

namespace {
namespace KX_ClientEntity_ZovadazEmplacement_test_scope {

using namespace zovadaz_test;

// Tests on this fixture start with the player already holding the launcher, so their first frame
// can take a target. By the numbers below a frame lasts an eighth of a second: eight held ones
// fill a lock, and one without the button takes back a quarter of it.
class LockOn : public LauncherWorld {
protected:
    void SetUp() override {
        // The base world comes first, since TakeUp needs the launcher and the player to be there.
        LauncherWorld::SetUp();
        TakeUp();
    }
    KX_Weapon& Weapon() { return *m_pxLauncher->GetWeapon(); }
};

// ---- Holding and releasing fire ----------------------------------------------------------------------

TEST_F(LockOn, OneSecondOfHeldFireOnOnePointLocksAndTheReleaseFires) {
    AddTarget({OnScreen(0.0f, 0.0f, 40.0f)});
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 1.0f) << "no holder has counted yet";
    // The frame that takes the target only starts the count and adds nothing to it. Four held
    // frames after it give 4 x 0.125 = 0.5 and eight give 1.0, hence one Frame and then Hold(8)
    // for a full lock.
    Frame(true, false);
    EXPECT_EQ(m_pxLauncher->GetLockedTargetGUID(), kFirstTarget);
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 0.0f) << "a new target starts the count";
    Hold(4);
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 0.5f);
    Hold(4);
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 1.0f) << "one second on the point";
    // GetLockOn runs the other way from the percentage, from 1 down to 0. The comparison is exact,
    // so a lock that stops a rounding error short of 0 does not pass.
    EXPECT_EQ(m_pxLauncher->GetLockOn(), 0.0f) << "exactly 0 once locked";
    Hold(3);
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 1.0f) << "held, the lock stays";
    EXPECT_EQ(m_pxLauncher->GetTargetPosition(), OnScreen(0.0f, 0.0f, 40.0f));
    const int refused = Playing(Launcher::kSoundRefused);
    SetKeySlot(KX_ClientEntity_GunEmplacement::kSlotFire, 1, 0);
    // Called by itself and not through Frame, so that the fire flag can be read before the rest of
    // a frame has run.
    m_pxLauncher->HandleFiring();
    EXPECT_TRUE(Weapon().HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE)) << "released at a full lock";
    EXPECT_EQ(Playing(Launcher::kSoundRefused), refused);
}

TEST_F(LockOn, ReleasedHalfwayItPlaysTheRefusalAndDoesNotFire) {
    AddTarget({OnScreen(0.0f, 0.0f, 40.0f)});
    Frame(true, false);
    Hold(4);
    ASSERT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 0.5f);
    const int refused = Playing(Launcher::kSoundRefused);
    Frame(false, true);
    EXPECT_FALSE(Weapon().HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE_LAST | KX_Weapon::FLAG_PRIMARY_FIRE));
    EXPECT_EQ(Playing(Launcher::kSoundRefused), refused + 1);
    // Without the button the lock falls back at twice the speed.
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 0.25f);
    // Each idle frame takes off 2 x 0.125, so the lock goes from 0.5 over 0.25 to 0.
    Frame(false, false);
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 0.0f);
}

TEST_F(LockOn, AnotherPointOfTheSameTargetRestartsTheCount) {
    // Two points a little either side of the aim; the aim moves from one to the other.
    AddTarget({OnScreen(-0.05f, 0.0f, 40.0f), OnScreen(0.05f, 0.0f, 40.0f)});
    // An aim of 0.45 sits on the first point and 0.1 from the second; 0.55 turns that round. Both
    // points stay within reach of either aim, so the switch comes from nearness and not from
    // losing the first point.
    m_pxPlayer->m_xAimPosition.Set(0.45f, 0.5f);
    Frame(true, false);
    EXPECT_EQ(m_pxLauncher->GetLockedPointIndex(), 0u);
    Hold(6);
    ASSERT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 0.75f);
    m_pxPlayer->m_xAimPosition.Set(0.55f, 0.5f);
    Hold(1);
    EXPECT_EQ(m_pxLauncher->GetLockedTargetGUID(), kFirstTarget);
    EXPECT_EQ(m_pxLauncher->GetLockedPointIndex(), 1u);
    // The GUID is the same and only the index has moved, yet the 0.75 is gone: a lock belongs to a
    // target and a point together.
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 0.0f);
    Hold(8);
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 1.0f) << "a full second again";
}

TEST_F(LockOn, AWeaponNotReadyToFireLetsTheLockFallBackAndStaysSilent) {
    AddTarget({OnScreen(0.0f, 0.0f, 40.0f)});
    Frame(true, false);
    Hold(6);
    ASSERT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 0.75f);
    // After six held frames the lock-on stands at 0.25, and the beep played there sets a timer of
    // 0.125 s. The next frame would therefore bring another beep, so an unchanged count shows that
    // it was held back.
    const int beeps = Playing(Launcher::kSoundBeep);
    // Put away, the weapon stays so until it is drawn.
    Weapon().SetState(KX_Weapon::STATE_HOLSTERED);
    // The button is still held in this frame; the weapon's state alone turns the count round.
    Hold(1);
    ASSERT_FALSE(Weapon().IsReadyToFire());
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 0.5f) << "rises by 2 dt";
    EXPECT_EQ(Playing(Launcher::kSoundBeep), beeps) << "no beep while not ready";
}

struct ReleaseRow {
    const char* name;
    // Measured ahead of the launcher. With the 1.5 in height the rows come to 29.04 and 31.04
    // units, so the height does not carry the first one past thirty.
    float distance;
    bool fires;
};

class LockedRelease : public LockOn, public testing::WithParamInterface<ReleaseRow> {};

TEST_P(LockedRelease, NothingWithinThirtyUnitsIsFiredAt) {
    const ReleaseRow& row = GetParam();
    // Straight ahead of the launcher at the row's distance.
    AddTarget({kStand + Tavik_Vector_3(0.0f, -1.5f, row.distance)});
    Frame(true, false);
    Hold(8);
    // Both rows reach a full lock. The distance to a near point is judged at the release, not
    // while counting.
    ASSERT_EQ(m_pxLauncher->GetLockOn(), 0.0f);
    const int refused = Playing(Launcher::kSoundRefused);
    SetKeySlot(KX_ClientEntity_GunEmplacement::kSlotFire, 1, 0);
    m_pxLauncher->HandleFiring();
    EXPECT_EQ(Weapon().HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE), row.fires);
    EXPECT_EQ(Playing(Launcher::kSoundRefused), refused + (row.fires ? 0 : 1));
}

// The point stands 1.5 above the launcher, so its distance is a little over the row's.
INSTANTIATE_TEST_SUITE_P(Table, LockedRelease,
                         testing::Values(ReleaseRow{"TwentyNineUnitsPlaysTheRefusal", 29.0f, false},
                                         ReleaseRow{"ThirtyOneUnitsFires", 31.0f, true}),
                         [](const testing::TestParamInfo<ReleaseRow>& info) { return std::string(info.param.name); });

// ---- What breaks a lock --------------------------------------------------------------------------------

struct BreakRow {
    const char* name;
    // A plain function pointer, so the rows' lambdas cannot capture anything and act only on the
    // target they are handed.
    void (*breakIt)(Target& target);
};

class LockBreak : public LockOn, public testing::WithParamInterface<BreakRow> {};

TEST_P(LockBreak, TheLockIsLostAndTheCountStartsAgain) {
    Target* const target = AddTarget({OnScreen(0.0f, 0.0f, 40.0f)});
    Frame(true, false);
    Hold(8);
    ASSERT_EQ(m_pxLauncher->GetLockOn(), 0.0f);
    GetParam().breakIt(*target);
    // The button stays held through the break. A lock that merely fell back would still read 0.75
    // after this one frame, so 0 means it was dropped at once.
    Hold(1);
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 0.0f);
    EXPECT_EQ(m_pxLauncher->GetLockedTargetGUID(), 999u) << "nothing else to take";
    EXPECT_EQ(Playing(Launcher::kSoundLockTone), 0) << "the tone stops";
}

// The last row moves the point straight out along the aim, from a depth of 40 to 301, so its place
// on the screen stays the same and only the distance can break the lock.
INSTANTIATE_TEST_SUITE_P(
    Table, LockBreak,
    testing::Values(BreakRow{"TheTargetDies", [](Target& target) { target.Kill(); }},
                    BreakRow{"TheTargetHides", [](Target& target) { target.SetInvisibleFlag(true); }},
                    BreakRow{"TheTargetPassesThreeHundredUnits",
                             [](Target& target) { target.m_axPoints[0] = OnScreen(0.0f, 0.0f, 301.0f); }}),
    [](const testing::TestParamInfo<BreakRow>& info) { return std::string(info.param.name); });

// ---- Beeps and the tone --------------------------------------------------------------------------------

TEST_F(LockOn, BeepsComeEveryHalfSecondUnlocked) {
    AddTarget({OnScreen(0.0f, 0.0f, 40.0f)});
    Frame(false, false);
    EXPECT_EQ(Playing(Launcher::kSoundBeep), 1);
    EXPECT_FLOAT_EQ(m_pxLauncher->GetBeepTimer(), 0.5f) << "half a second at no lock";
    // The first beep plays at once. These three frames use 0.375 s of its half second, and the
    // fourth completes it.
    for (int frame = 0; frame < 3; ++frame) {
        Frame(false, false);
    }
    EXPECT_EQ(Playing(Launcher::kSoundBeep), 1) << "not before the half second";
    Frame(false, false);
    EXPECT_EQ(Playing(Launcher::kSoundBeep), 2);
    EXPECT_EQ(Playing(Launcher::kSoundLockTone), 0);
}

TEST_F(LockOn, TheBeepsQuickenToATenthOfASecondNearTheLockThenTheToneHolds) {
    AddTarget({OnScreen(0.0f, 0.0f, 40.0f)});
    // Beeps at lock-on 1 (0.5 s), 0.5 (0.25 s), 0.25 (0.125 s) and 0.125 (0.1 s, the shortest).
    Frame(true, false);
    Hold(7);
    ASSERT_FLOAT_EQ(m_pxLauncher->GetLockOn(), 0.125f);
    // The beeps fall on the first frame and on held frames 4, 6 and 7, as the timers of 0.5, 0.25
    // and 0.125 s run out after four, two and one frames. The last timer would be 0.5 x 0.125 =
    // 0.0625 s and is raised to 0.1.
    EXPECT_EQ(Playing(Launcher::kSoundBeep), 4);
    EXPECT_FLOAT_EQ(m_pxLauncher->GetBeepTimer(), 0.1f);
    EXPECT_EQ(Playing(Launcher::kSoundLockTone), 0);
    // The 0.1 s timer runs out within this frame too, so it is the lock that keeps the fifth beep
    // from playing.
    Hold(1);
    ASSERT_EQ(m_pxLauncher->GetLockOn(), 0.0f);
    EXPECT_EQ(Playing(Launcher::kSoundBeep), 4) << "no beep once locked";
    EXPECT_EQ(Playing(Launcher::kSoundLockTone), 1) << "the locked tone";
    EXPECT_TRUE(Tavik_Sound_System::SoundIsLooping(m_pxLauncher->GetLockTone()));
    Hold(2);
    EXPECT_EQ(Playing(Launcher::kSoundLockTone), 1) << "started once";
}

TEST_F(LockOn, LettingGoStopsTheToneAndClearsTheLock) {
    AddTarget({OnScreen(0.0f, 0.0f, 40.0f)});
    Frame(true, false);
    Hold(8);
    ASSERT_EQ(Playing(Launcher::kSoundLockTone), 1);
    m_pxLauncher->SendReturnFocusMessage();
    // The message only asks to let go; the server's update has to run before the holder is
    // cleared.
    m_pxServer->MakeClientUpdateMessage();
    EXPECT_EQ(m_pxLauncher->GetHolderGUID(), 999u);
    EXPECT_EQ(Playing(Launcher::kSoundLockTone), 0);
    EXPECT_EQ(m_pxLauncher->GetLockedTargetGUID(), 999u);
    EXPECT_FLOAT_EQ(m_pxLauncher->GetLockOnPercent(), 1.0f) << "between holders the value rests at 0";
}

// ---- Which point it takes -------------------------------------------------------------------------------

struct ScoreRow {
    const char* name;
    // Up to two candidates: dx, dy on the screen and depth from the eye; a depth of 0 is no candidate.
    float first[3];
    float second[3];
    bool wall;
    // 0 none, 1 the first, 2 the second.
    int chosen;
};

class Scoring : public LockOn, public testing::WithParamInterface<ScoreRow> {};

TEST_P(Scoring, TheBestVisiblePointInsideTheRectangleWins) {
    const ScoreRow& row = GetParam();
    AddTarget({OnScreen(row.first[0], row.first[1], row.first[2])});
    if (row.second[2] != 0.0f) {
        AddTarget({OnScreen(row.second[0], row.second[1], row.second[2])});
    }
    if (row.wall) {
        m_pxPlayer->SetWall(kEye + Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Vector_3(0.0f, 0.0f, -1.0f), 3.0f, 5.0f, false);
    }
    // Taking a point needs no button, only counting does, so one idle frame is enough to see the
    // choice.
    Frame(false, false);
    // GUIDs follow the order of the AddTarget calls: chosen 1 is kFirstTarget, chosen 2 the one
    // after it, and 999 stands for no target.
    const uint32_t expected = row.chosen == 0 ? 999u : kFirstTarget + static_cast<uint32_t>(row.chosen - 1);
    EXPECT_EQ(m_pxLauncher->GetLockedTargetGUID(), expected);
}

// The rows at 0.16 and 0.17 close in on the rectangle's edge from both sides. In the last row both
// candidates sit on the aim and draw there, so the weight of 10 for distance decides: 1 - 50/300
// gives 8.3 and 1 - 200/300 only 3.3.
INSTANTIATE_TEST_SUITE_P(
    Table, Scoring,
    testing::Values(
        ScoreRow{"InsideTheRectangle", {0.16f, 0.0f, 40.0f}, {0.0f, 0.0f, 0.0f}, false, 1},
        ScoreRow{"APointOutsideItHorizontallyNever", {0.17f, 0.0f, 40.0f}, {0.0f, 0.0f, 0.0f}, false, 0},
        ScoreRow{"APointOutsideItVerticallyNever", {0.0f, -0.17f, 40.0f}, {0.0f, 0.0f, 0.0f}, false, 0},
        ScoreRow{"BehindThePlayerNever", {0.0f, 0.0f, -40.0f}, {0.0f, 0.0f, 0.0f}, false, 0},
        ScoreRow{"BeyondThreeHundredNever", {0.0f, 0.0f, 302.0f}, {0.0f, 0.0f, 0.0f}, false, 0},
        ScoreRow{"BehindAWallNever", {0.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 0.0f}, true, 0},
        // Near the aim but far (20 x 0.96 + 10 x 0.2 = 21.2) beats near in space but off the aim
        // (20 x 0.36 + 10 x 0.97 = 16.9): nearness to the aim weighs twice as much.
        ScoreRow{"NearnessToTheAimBeatsNearnessInSpace", {0.01f, 0.0f, 240.0f}, {0.15f, 0.0f, 10.0f}, false, 1},
        ScoreRow{"TheNearerOfTwoOnTheAimWins", {0.0f, 0.0f, 200.0f}, {0.0f, 0.0f, 50.0f}, false, 2}),
    [](const testing::TestParamInfo<ScoreRow>& info) { return std::string(info.param.name); });

TEST_F(LockOn, FriendsAreNeverTaken) {
    // An enemy at this same spot is taken in the tests above, so the second argument alone makes
    // the difference.
    AddTarget({OnScreen(0.0f, 0.0f, 40.0f)}, false);
    Frame(false, false);
    EXPECT_EQ(m_pxLauncher->GetLockedTargetGUID(), 999u);
}

}  // namespace KX_ClientEntity_ZovadazEmplacement_test_scope
}  // namespace
