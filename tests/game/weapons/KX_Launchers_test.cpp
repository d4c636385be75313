// The grenade launchers and their mortar shells and bomblets, the boat mortar, the Vizaz launcher and the
// Vizaz: the arc the server solves, the bursts' fans, the fuses, the homing, the blasts and the saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "game/actors/KX_ClientActor_ArmouredSupport.h"
#include "game/actors/KX_ClientActor_ArmouredTactical.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ClientEntity_Vizaz.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_ServerEntity_BoatMortarBomblet.h"
#include "game/weapons/KX_ServerEntity_BoatMortarShell.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarBomblet.h"
#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"
#include "game/weapons/KX_ServerEntity_Vizaz.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"
#include "game/weapons/KX_Weapon_UnderslungGrenadeLauncher.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_Launchers_test_scope {

// The owner given to the launchers. Several tests make no actor with this GUID; those that need a
// real player create one under it.
constexpr uint32_t kPlayer = 4100;
// Belongs to no entity here and stands for no target, no owner or no carrier. It is also the value
// the grenade launcher reports when it fires at nothing.
constexpr uint32_t kNobody = 999;
constexpr uint32_t kTargetGuid = 7700;

// The network takes a plain function pointer with no user data, so what it sends has to be kept in
// statics. They outlive a test, which is why SetUp empties them.
std::vector<Tavik_Message>& Sent() {
    static std::vector<Tavik_Message> sent;
    return sent;
}

// Entry n holds the bytes of message n in Sent(). They are copied because the recorded message
// keeps only a pointer, which is no use once the sender has destroyed its buffer.
std::vector<std::vector<uint8_t>>& SentData() {
    static std::vector<std::vector<uint8_t>> data;
    return data;
}

// Adds an empty entry even for a message without data, so that both lists keep the same length and
// one index serves for both. Returning true reports the message as delivered.
bool Record(Tavik_Message* message) {
    Sent().push_back(*message);
    SentData().emplace_back();
    if (message->m_pData != nullptr) {
        SentData().back().assign(message->m_pData, message->m_pData + message->m_uSize);
    }
    return true;
}

// Counts since the lists were last emptied, over whichever routes lead to Record: network sends,
// client entities and, unless a test switches it, server entities.
int CountSent(uint16_t id) {
    int count = 0;
    for (const Tavik_Message& message : Sent()) {
        count += message.m_usID == id ? 1 : 0;
    }
    return count;
}

// The projectiles of a type, in the order they were made (run-time GUIDs only grow).
template <class T>
std::vector<T*> Live(uint16_t type) {
    // T must be the class made for the type, since the cast below is unchecked. Projectiles that
    // have gone off but are not yet removed are returned too.
    std::vector<T*> found;
    for (Tavik_Hashed_List_ConstIt<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList); !it.Done();
         it.Next()) {
        if (it.GetCurrent()->GetClassification() == type) {
            found.push_back(static_cast<T*>(it.GetCurrent()));
        }
    }
    // The hashed list does not promise creation order, so the pointers are sorted by GUID. Tests
    // then take index n as bomblet n and back() as the newest shell.
    std::sort(found.begin(), found.end(), [](const T* a, const T* b) { return a->GetGuid() < b->GetGuid(); });
    return found;
}

// A server object of the level; bodiless when asked.
class ServerObject : public KX_ServerEntity_PhysicalObject {
public:
    // Both classes named here are virtual bases, so the most derived class has to construct them
    // itself. The -1 leaves the object without a body, as the bodiless target needs.
    explicit ServerObject(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {}
};

// A client target whose auto-aim points are where the test puts them.
class ClientTarget : public KX_ClientEntity_PhysicalObject {
public:
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override {
        // An index out of range gives point 1, not point 0, so a Vizaz that passed a bad index
        // straight through would be seen to head for the wrong point.
        out = m_axPoints[index < 2 ? index : 1];
    }
    uint32_t GetNumAutoTargetPositions() const override { return 2; }
    Tavik_Vector_3 m_axPoints[2];
};

class LauncherWorld : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        // Keeps the delivery functions of the entity world before the network is restarted, so
        // that DeliverToServerEntities can bring the real server delivery back.
        m_xEntityDelivery = Tavik_Network::s_xEntityDelivery;
        Tavik_Network::Shutdown();
        Tavik_Network::Initialise(false, true, actor_world::IgnoreMessage, &Record, 1, 1, 1, nullptr);
        Tavik_Dynamics_System::Initialise();
        Tavik_Network_EntityDelivery delivery;
        // Both entity routes end in Record, so by default a blast or damage message is noted but
        // changes no entity.
        delivery.m_pfnDeliverToServerEntity = &Record;
        delivery.m_pfnDeliverToClientEntity = &Record;
        Tavik_Network::SetEntityDelivery(delivery);
        Sent().clear();
        SentData().clear();
        // Upgrade levels are static. Resetting them before and after each test keeps a level set
        // in one from changing bomblet counts or damage in another.
        KX_Upgradeable_Object::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // In these tests s_fGameTime is the length of a frame, here a sixtieth of a second. The
        // old value is put back in TearDown.
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        KX_Upgradeable_Object::Initialise();
        Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
        // The entities go before the dynamics system is shut down, because their bodies belong to
        // it.
        actor_world::StopEntityWorld();
        Tavik_Dynamics_System::Shutdown();
    }

    ClientTarget* MakeClientTarget(uint32_t guid, const Tavik_Vector_3& point) {
        // The constructor takes its GUID from this counter. Using a server entity's GUID makes the
        // new object the client half of that entity.
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const target = new ClientTarget();
        target->m_axPoints[0] = point;
        // y points down, so the second point lies one unit above the first. Tests can tell from
        // the y of a steered flight which point was used.
        target->m_axPoints[1] = point + Tavik_Vector_3(0.0f, -1.0f, 0.0f);
        return target;
    }

    // A 0x8049 as a firing copy builds it.
    static Tavik_Message* HitMessage(const Tavik_Vector_3& point, const Tavik_Vector_3& normal, uint32_t target,
                                     uint32_t weapon, uint32_t extra) {
        // Fixes the fields these tests do not vary. The caller owns the result and returns it with
        // Tavik_Network::DestroyMessage; extra is the index of the target point, or kNoExtra.
        return KX_Msg_WeaponHit::CreateMsgAndFillInData(nullptr, point, normal, target, 0, 0, -1, false, weapon, extra);
    }

    // Messages for server entities reach them, as the entity system delivers them (the fixture otherwise
    // only records them).
    void DeliverToServerEntities() {
        // Starts from the present delivery and replaces the server side alone. Client messages
        // still reach Record, so explosions can be counted while damage really arrives.
        Tavik_Network_EntityDelivery delivery = Tavik_Network::s_xEntityDelivery;
        delivery.m_pfnDeliverToServerEntity = m_xEntityDelivery.m_pfnDeliverToServerEntity;
        Tavik_Network::SetEntityDelivery(delivery);
    }

    float m_fSavedStep = 0.0f;
    Tavik_Network_EntityDelivery m_xEntityDelivery;
};

// ---- The grenade launcher's arc ----

TEST_F(LauncherWorld, TheArcSearchStartsAtThreeQuartersOfTheDistanceOrTwentyAndStepsByEight) {
    struct Row {
        const char* name;
        float distance;
        float height;
        bool found;
        float speed;
    };
    // The search tries the larger of 20 and three quarters of the distance, then adds 8 until the
    // height is reached: 40 gives 30, 10 gives 20 instead of 7.5. From 20 it runs 28, 36 and so on
    // to 92, and stops before 100. Heights are negative because y points down.
    const Row rows[] = {
        {"FortyOnLevelGroundTriesThirtyFirst", 40.0f, 0.0f, true, 30.0f},
        {"TenStartsAtTwentyNotSevenAndAHalf", 10.0f, 0.0f, true, 20.0f},
        {"FiftyAboveNeedsTwentyEight", 20.0f, -50.0f, true, 28.0f},
        {"NinetyAboveNeedsThirtySix", 20.0f, -90.0f, true, 36.0f},
        // Reached at 100 but not at 92: the search never asks at 100.
        {"OnlyAHundredWouldReach", 20.0f, -900.0f, false, 0.0f},
    };
    // Read once before the loop and compared after each row, the failing one included, so a search
    // that gives up must restore the shared gravity as well.
    const float gravity = Tavik_Dynamics_System::s_fGravity;
    for (const Row& row : rows) {
        float speed = 0.0f;
        float elevation = 0.0f;
        EXPECT_EQ(KX_Weapon_GrenadeLauncher::FindLaunchSpeed(row.distance, row.height, speed, elevation), row.found)
            << row.name;
        // The speed is compared only when an arc was found; on failure the test asks nothing of
        // the output values.
        if (row.found) {
            EXPECT_FLOAT_EQ(speed, row.speed) << row.name;
        }
        EXPECT_EQ(Tavik_Dynamics_System::s_fGravity, gravity) << row.name << ": the world's gravity comes back";
    }
}

TEST_F(LauncherWorld, AShellAtATargetFortyAwayFusesAtOnePointOneTimesItsFlight) {
    // Serves only as a body with a position. It is a local, so it leaves the world before TearDown
    // stops it.
    KX_ServerEntity_Projectile target(kTargetGuid, 0x8099);
    target.SetPosition({0.0f, 0.0f, 40.0f});
    KX_Weapon_GrenadeLauncher launcher(kPlayer);
    // Level with the lifted aim point: the body's position lifted by 4.
    const KX_Weapon_GrenadeLauncher::Launch launch = launcher.SolveLaunch({0.0f, -4.0f, 0.0f}, kTargetGuid);
    ASSERT_TRUE(launch.m_bHasTarget);
    EXPECT_EQ(launch.m_xAimPoint, Tavik_Vector_3(0.0f, -4.0f, 40.0f));
    EXPECT_NEAR(launch.m_xVelocity.Length(), 30.0f, 1.0e-4f);
    const float horizontal = std::sqrt(launch.m_xVelocity.x * launch.m_xVelocity.x + launch.m_xVelocity.z * launch.m_xVelocity.z);
    // The time is the horizontal distance over the horizontal part of the speed; using the full 30
    // would give too short a flight for a lobbed shell.
    EXPECT_NEAR(launch.m_fFlightTime, 40.0f / horizontal, 1.0e-5f);
    EXPECT_LT(launch.m_xVelocity.y, 0.0f) << "lobbed upwards (y points down)";

    // A client half's auto-aim point takes over, lifted by 2.
    MakeClientTarget(kTargetGuid, {0.0f, -1.0f, 40.0f});
    // The client point's y of -1 lifted by 2 is -3. The server body alone gave -4, so the result
    // shows which of the two was used.
    EXPECT_EQ(launcher.SolveLaunch({0.0f, -4.0f, 0.0f}, kTargetGuid).m_xAimPoint, Tavik_Vector_3(0.0f, -3.0f, 40.0f));
}

TEST_F(LauncherWorld, TheServerLaunchesTheShellWithFuseCountDamageAndAimPoint) {
    KX_Weapon_GrenadeLauncher launcher(kPlayer);
    launcher.SetServer(true);
    {
        // No target: the default arc at 20 along the tilted forward axis, flying 1.5 s.
        Tavik_Message* const message = HitMessage({1.0f, 2.0f, 3.0f}, {}, kNobody, 9, KX_Msg_WeaponHit::kNoExtra);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(launcher.HandleHitMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
    std::vector<KX_ServerEntity_FragmentMortarShell*> shells = Live<KX_ServerEntity_FragmentMortarShell>(0x801F);
    ASSERT_EQ(shells.size(), 1u);
    KX_ServerEntity_FragmentMortarShell* const shell = shells[0];
    // With no target the flight counts as 1.5 seconds, and the fuse is 1.1 times that: 1.65.
    EXPECT_FLOAT_EQ(shell->GetTimer(), 1.65f);
    EXPECT_EQ(shell->GetBombletCount(), 5u);
    // Slot 4 holds the second argument of KX_DamageBlock, as the save test below shows, and is the
    // figure the damage checks here compare.
    EXPECT_FLOAT_EQ(shell->GetBombletDamage()[4], 20.0f);
    EXPECT_FALSE(shell->HasTarget());
    EXPECT_EQ(shell->GetPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    // The forward axis tilted up by half, then brought to length 1. At a speed of 20 that is about
    // 8.9 upwards and 17.9 forwards.
    Tavik_Vector_3 expected(0.0f, -0.5f, 1.0f);
    expected.Normalise();
    EXPECT_NEAR((shell->GetVelocity() - expected * 20.0f).Length(), 0.0f, 1.0e-4f);

    // A short report and a report with a point that is not a number launch nothing.
    Tavik_Message* const shortOne = Tavik_Network::CreateMessage(KX_Msg_WeaponHit::kMessageID, 12, 0, nullptr);
    // Twelve bytes are fewer than the 24 of the smallest report a launcher sends below, so the hit
    // point and target cannot be read whole.
    ASSERT_NE(shortOne, nullptr);
    launcher.HandleHitMessage(shortOne);
    Tavik_Network::DestroyMessage(shortOne);
    Tavik_Message* const notANumber = HitMessage({std::nanf(""), 0.0f, 0.0f}, {}, kNobody, 9, KX_Msg_WeaponHit::kNoExtra);
    launcher.HandleHitMessage(notANumber);
    Tavik_Network::DestroyMessage(notANumber);
    // Still the one shell from the first report. The return values of the two bad reports are left
    // unchecked; what counts is that nothing was launched.
    EXPECT_EQ(Live<KX_ServerEntity_FragmentMortarShell>(0x801F).size(), 1u);
}

TEST_F(LauncherWorld, ARidingPlayersShellTakesTheCarriersSpeedAndAStandingOnesDoesNot) {
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(kPlayer, {}, Tavik_Matrix_3x3(), false);
    ASSERT_NE(player, nullptr);
    player->SetLinImpulse({3.0f, 0.0f, 0.0f});
    // Read back from the player instead of taken as 3, so the expected sum holds however the
    // impulse turns into a velocity.
    const Tavik_Vector_3 carried = player->GetVelocity();
    KX_Weapon_GrenadeLauncher launcher(kPlayer);
    launcher.SetServer(true);
    Tavik_Vector_3 arc(0.0f, -0.5f, 1.0f);
    arc.Normalise();
    arc = arc * 20.0f;
    // The player has the same velocity in both passes, so the attachment is the one thing that can
    // account for a difference in the shell's speed.
    for (const bool riding : {false, true}) {
        KX_ServerEntity_Projectile carrier(kTargetGuid, 0x8099);
        if (riding) {
            ASSERT_TRUE(player->AttachToObject(kTargetGuid));
        }
        Tavik_Message* const message = HitMessage({0.0f, -1.0f, 0.0f}, {}, kNobody, 9, KX_Msg_WeaponHit::kNoExtra);
        launcher.HandleHitMessage(message);
        Tavik_Network::DestroyMessage(message);
        // The shell of the first pass is still alive in the second, so the newest is taken, which
        // back() gives because Live sorts by GUID.
        const KX_ServerEntity_FragmentMortarShell* const shell = Live<KX_ServerEntity_FragmentMortarShell>(0x801F).back();
        EXPECT_NEAR((shell->GetVelocity() - (riding ? arc + carried : arc)).Length(), 0.0f, 1.0e-4f)
            << (riding ? "riding" : "standing");
        // Detaches the player before the carrier, a local of this pass, goes out of scope;
        // otherwise the player would still be attached to an object that is gone.
        player->AttachToObject(kNobody);
    }
    delete player;
}

TEST_F(LauncherWorld, TheUnderslungLauncherScattersThreeAtFiftyThenFiveAtSixty) {
    for (const uint32_t level : {0u, 1u, 2u, 3u}) {
        // Set before the launcher is built, so the result holds whether the level is read in the
        // constructor or later.
        KX_Upgradeable_Object::SetUpgradeLevel(5, level, 0, kPlayer);
        KX_Weapon_UnderslungGrenadeLauncher launcher(kPlayer, nullptr);
        // Both figures change together at level 2: levels 0 and 1 give three bomblets at 50,
        // levels 2 and 3 give five at 60.
        const bool high = level >= 2;
        EXPECT_EQ(launcher.GetNumBomblets(), high ? 5u : 3u) << "level " << level;
        EXPECT_FLOAT_EQ((*launcher.GetDamage())[4], high ? 60.0f : 50.0f) << "level " << level;
        EXPECT_EQ(launcher.GetType(), 9u);
        EXPECT_EQ(launcher.GetClipSize(), 6u);
    }
    // Upgrade 5 is still at level 3 for this player, so unchanged figures here show that the
    // stand-alone launcher does not follow the underslung one's upgrade.
    KX_Weapon_GrenadeLauncher standAlone(kPlayer);
    EXPECT_EQ(standAlone.GetNumBomblets(), 5u);
    EXPECT_FLOAT_EQ((*standAlone.GetDamage())[4], 20.0f);
}

TEST_F(LauncherWorld, TheFiringCopiesReportTheTargetInTheirOwnImages) {
    // The grenade launcher: the target word only (24 bytes, flag 0x1), even for no target.
    KX_Weapon_GrenadeLauncher launcher(kPlayer);
    launcher.SetAI(true);
    // Exactly one round, so the second FireRound must fail, and the single report counted below
    // shows that the failed shot sent nothing.
    launcher.SetAmmoInWeapon(1);
    launcher.SetPosition({5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(launcher.FireRound());
    EXPECT_FALSE(launcher.FireRound()) << "the clip is empty";
    ASSERT_EQ(CountSent(KX_Msg_WeaponHit::kMessageID), 1);
    EXPECT_EQ(SentData().back().size(), 24u);
    KX_Msg_WeaponHit hit;
    Tavik_DataReader reader(SentData().back().data(), static_cast<uint32_t>(SentData().back().size()));
    ASSERT_TRUE(hit.Read(reader));
    EXPECT_EQ(hit.m_usFlags, KX_Msg_WeaponHit::FLAG_ENTITY);
    EXPECT_EQ(hit.m_uEntityGUID, kNobody);
    // The weapon stands at x 5 and faces along +z, so one unit ahead of it is (5, 0, 1).
    EXPECT_EQ(hit.m_xHitPoint, Tavik_Vector_3(5.0f, 0.0f, 1.0f)) << "no muzzle marker: a reach ahead of the weapon";

    // The Vizaz launcher: target and target point (28 bytes), and the lock is spent.
    KX_Weapon_VizazLauncher vizaz(kPlayer, nullptr);
    vizaz.SetAI(true);
    // Set so that the check after firing means something: the lock has to be there before the shot
    // can use it up.
    vizaz.SetLockedOn(true);
    ASSERT_TRUE(vizaz.FireRound());
    EXPECT_FALSE(vizaz.IsLockedOn());
    EXPECT_EQ(SentData().back().size(), 28u);
    Tavik_DataReader vizazReader(SentData().back().data(), static_cast<uint32_t>(SentData().back().size()));
    ASSERT_TRUE(hit.Read(vizazReader));
    // The extra flag announces one more 32-bit word, the target point, which takes the report from
    // 24 to 28 bytes. The same hit object is read into again.
    EXPECT_EQ(hit.m_usFlags, KX_Msg_WeaponHit::FLAG_ENTITY | KX_Msg_WeaponHit::FLAG_EXTRA);
    EXPECT_EQ(hit.m_ucWeapon, 5u);
}

// ---- Fragment mortar ----

struct FanRow {
    const char* name;
    uint32_t count;
    // A full turn divided by the count: 360 / 5 = 72 and 360 / 3 = 120. The row without bomblets
    // has 0, which is never used because its loop does not run.
    float spacingDegrees;
};

class FragmentFan : public LauncherWorld, public ::testing::WithParamInterface<FanRow> {};

TEST_P(FragmentFan, EachBombletLeavesWithinAQuarterStepOfItsOwnDirection) {
    const FanRow& row = GetParam();
    auto* const shell = static_cast<KX_ServerEntity_FragmentMortarShell*>(
        KX_ServerEntity_Projectile::CreateAndLaunch(0x801F, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f}, kNobody, false, {}));
    ASSERT_NE(shell, nullptr);
    shell->SetBombletCount(row.count);
    shell->SetBombletDamage(KX_DamageBlock(0.0f, 50.0f, 0.0f, 0.0f, 0.0f));
    // Taken just before the burst, so that messages from launching the shell are not mistaken for
    // the burst effect.
    const int effectsBefore = static_cast<int>(Sent().size());
    shell->TimerReachedZero();
    // Asked a second time on purpose, as when a contact and the fuse fall together. The first call
    // marks the shell destroyed, and no second fan may follow.
    shell->TimerReachedZero();
    EXPECT_TRUE(shell->IsDestroyed());
    const std::vector<KX_ServerEntity_FragmentMortarBomblet*> bomblets =
        Live<KX_ServerEntity_FragmentMortarBomblet>(0x8020);
    ASSERT_EQ(bomblets.size(), row.count) << "one burst, however often asked";
    EXPECT_GT(static_cast<int>(Sent().size()), effectsBefore) << "the burst effect goes out";
    for (uint32_t index = 0; index < row.count; ++index) {
        const Tavik_Vector_3 velocity = bomblets[index]->GetVelocity();
        // The shell flew at 20 along +z, so a bomblet that took over any noticeable part of that
        // would not have a horizontal speed of exactly 3.
        EXPECT_NEAR(std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z), 3.0f, 1.0e-4f);
        // Measured from +z towards +x, so bomblet 0 lies near 0 degrees. atan2 answers within -180
        // to 180, while the centres run up to 288, so the loops below turn the angle to the side
        // of its centre: -144 becomes 216 for bomblet 3.
        float yaw = std::atan2(velocity.x, velocity.z) * 180.0f / Tavik_Maths::PI;
        const float centre = row.spacingDegrees * static_cast<float>(index);
        while (yaw - centre > 180.0f) yaw -= 360.0f;
        while (yaw - centre < -180.0f) yaw += 360.0f;
        // A quarter step is 18 degrees for five and 30 for three. Neighbouring ranges therefore
        // keep half a step between them, and no two bomblets can share a direction.
        EXPECT_LE(std::fabs(yaw - centre), row.spacingDegrees / 4.0f + 1.0e-3f) << "bomblet " << index;
        // Bomblets leave mostly upwards: y points down, so the range runs from one unit a second
        // up to just under a tenth down.
        EXPECT_GE(velocity.y, -1.0f);
        EXPECT_LT(velocity.y, 0.1f);
        EXPECT_FLOAT_EQ(bomblets[index]->GetDamage()[4], 50.0f);
        // The shell's velocity is not passed on: it starts half a unit out along its own.
        EXPECT_NEAR((bomblets[index]->GetPosition() - velocity.Normalised() * 0.5f).Length(), 0.0f, 1.0e-4f);
    }
}

// The row with no bomblets still has to burst, send its effect and be destroyed, but leaves
// nothing for the loop to check.
INSTANTIATE_TEST_SUITE_P(Table, FragmentFan,
                         ::testing::Values(FanRow{"FiveAt72", 5, 72.0f}, FanRow{"ThreeAt120", 3, 120.0f},
                                           FanRow{"NoneOnlyTheEffect", 0, 0.0f}),
                         [](const ::testing::TestParamInfo<FanRow>& info) { return std::string(info.param.name); });

TEST_F(LauncherWorld, AShellBurstsWithinOneUnitOfItsAimPointHorizontallyWhateverItsHeight) {
    struct Row {
        const char* name;
        float x;
        bool bursts;
    };
    // The shell hangs 30 units above its aim point without moving. A distance that counted height
    // would be over 30 in both rows, so a burst at 0.99 shows that x and z alone decide.
    for (const Row& row : {Row{"JustInside", 0.99f, true}, Row{"JustOutside", 1.01f, false}}) {
        auto* const shell = static_cast<KX_ServerEntity_FragmentMortarShell*>(
            KX_ServerEntity_Projectile::CreateAndLaunch(0x801F, {row.x, -30.0f, 0.0f}, {}, kNobody, false, {}));
        ASSERT_NE(shell, nullptr);
        shell->SetTargetPos({0.0f, 0.0f, 0.0f});
        shell->Update();
        EXPECT_EQ(shell->IsDestroyed(), row.bursts) << row.name;
    }
}

TEST_F(LauncherWorld, TheShellPullsItselfDownAtHalfGravity) {
    auto* const shell = static_cast<KX_ServerEntity_FragmentMortarShell*>(
        KX_ServerEntity_Projectile::CreateAndLaunch(0x801F, {}, {0.0f, -5.0f, 10.0f}, kNobody, false, {}));
    ASSERT_NE(shell, nullptr);
    // The engine's own gravity must be off for the shell, or its pull would come on top of the
    // half the shell adds in Update.
    EXPECT_FALSE(shell->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));
    shell->Update();
    // One frame adds half of gravity times a sixtieth of a second. If gravity were 10, the upward
    // 5 would shrink by about 0.083 to 4.917.
    EXPECT_NEAR(shell->GetDynamicObject()->GetLinImpulse().y, -5.0f + 0.5f * Tavik_Dynamics_System::s_fGravity / 60.0f,
                1.0e-5f);
}

TEST_F(LauncherWorld, BombletFusesAreThreeSecondsForNPCsAndTenForAPlayer) {
    // The longer fuse depends on the owner's GUID belonging to a player, so a real one has to
    // exist before a bomblet is launched in its name.
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(kPlayer, {}, Tavik_Matrix_3x3(), false);
    ASSERT_NE(player, nullptr);
    // The timer is read straight after the launch with no Update between, so these are the full
    // fuses before anything has been counted down.
    EXPECT_FLOAT_EQ(KX_ServerEntity_Projectile::CreateAndLaunch(0x8020, {}, {}, kNobody, false, {})->GetTimer(), 3.0f);
    EXPECT_FLOAT_EQ(KX_ServerEntity_Projectile::CreateAndLaunch(0x8020, {}, {}, kPlayer, false, {})->GetTimer(), 10.0f);
    EXPECT_FLOAT_EQ(KX_ServerEntity_Projectile::CreateAndLaunch(0x8040, {}, {}, kNobody, false, {})->GetTimer(), 3.0f);
    delete player;
}

// A blast reaches its neighbours through the damage system as it is dealt: a fragment bomblet's leaves the
// other fragment bomblets of the fan lying, while boat bomblets and grenades go off from it, and another
// grenade's blast sets a fragment bomblet off. Every blast names the firer as its attacker.
// A bomblet set off at the end of a chain of grenades, each going off from the one before, deals its blast
// so deep in nested deliveries that it reaches its neighbour only in the next frame, after the bomblet that
// went off has been deleted: its kind still comes with the blast.
TEST_F(LauncherWorld, AFragmentBombletsBlastNeverSetsOffAnotherFragmentBomblet) {
    constexpr uint32_t kFirer = 4200;
    // A grenade's blast (radius 6) reaches the next one 4 along, never the one after it, nor the neighbour.
    constexpr float kLinkSpacing = 4.0f;
    // Within the blast radius of 6 from the bomblet that is to go off, yet 6.5 from the neighbour
    // one unit beyond it. The next link back is 9.5 away, so each blast sets off one thing.
    constexpr float kLastLinkToExploding = 5.5f;
    struct Row {
        const char* name;
        uint16_t exploding;
        uint16_t neighbour;
        bool neighbourGoesOff;
        uint32_t grenadesBefore;  // a chain that sets the exploding one off, each link from the one before
    };
    const Row rows[] = {{"FragmentBombletBesideAnother", 0x8020, 0x8020, false, 0},
                        {"FragmentBombletBesideABoatBomblet", 0x8020, 0x8040, true, 0},
                        {"FragmentBombletBesideAGrenade", 0x8020, 0x8002, true, 0},
                        {"GrenadeBesideAFragmentBomblet", 0x8002, 0x8020, true, 0},
                        {"FragmentBombletBesideAnotherDeepInAChain", 0x8020, 0x8020, false,
                         Tavik_Entity_System::kMaxDeliveryDepth}};
    // Without this the blasts would only be recorded, and no neighbour could go off or be hurt.
    DeliverToServerEntities();
    for (const Row& row : rows) {
        if (row.grenadesBefore > 0) {
            // A frame of its own: the frame's budget of nested deliveries starts afresh.
            Tavik_Entity_System::Update();
        }
        // Emptied for each row, so the explosion count at the end belongs to that row alone.
        Sent().clear();
        SentData().clear();
        KX_ServerEntity_Projectile* exploding = nullptr;
        if (row.exploding == 0x8020) {
            // A shell's burst makes the bomblet and hands it the shell's damage.
            auto* const shell = static_cast<KX_ServerEntity_FragmentMortarShell*>(
                KX_ServerEntity_Projectile::CreateAndLaunch(0x801F, {}, {}, kFirer, false, {}));
            ASSERT_NE(shell, nullptr) << row.name;
            shell->SetBombletCount(1);
            shell->TimerReachedZero();
            const std::vector<KX_ServerEntity_FragmentMortarBomblet*> fan =
                Live<KX_ServerEntity_FragmentMortarBomblet>(0x8020);
            // Exactly one, which also relies on the row before having cleared its entities; a
            // leftover bomblet would turn up here as well.
            ASSERT_EQ(fan.size(), 1u) << row.name;
            exploding = fan[0];
        } else {
            exploding = KX_ServerEntity_Projectile::CreateAndLaunch(row.exploding, {}, {}, kFirer, false, {});
        }
        ASSERT_NE(exploding, nullptr) << row.name;
        // Kept as a number because the object is deleted part way through the chained row, when
        // the pointer may no longer be used.
        const uint32_t explodingGuid = exploding->GetGuid();
        // One unit along +x, well inside the blast, while the chain of grenades runs the other way
        // along -x.
        KX_ServerEntity_Projectile* const neighbour = KX_ServerEntity_Projectile::CreateAndLaunch(
            row.neighbour, exploding->GetPosition() + Tavik_Vector_3(1.0f, 0.0f, 0.0f), {}, kFirer, false, {});
        ASSERT_NE(neighbour, nullptr) << row.name;
        KX_ServerEntity_Projectile* first = exploding;
        // Lays the grenades at 5.5, 9.5, 13.5 and so on from the bomblet. first ends up as the
        // farthest, so the chain runs inwards; with no grenades it stays the exploding one itself.
        for (uint32_t link = 0; link < row.grenadesBefore; ++link) {
            const float back = kLastLinkToExploding + kLinkSpacing * static_cast<float>(link);
            first = KX_ServerEntity_Projectile::CreateAndLaunch(
                0x8002, exploding->GetPosition() - Tavik_Vector_3(back, 0.0f, 0.0f), {}, kFirer, false, {});
            ASSERT_NE(first, nullptr) << row.name;
        }

        first->TimerReachedZero();
        // Holds as soon as the call returns, chain included: each grenade is set off inside the
        // delivery of the blast before it.
        EXPECT_TRUE(exploding->IsDestroyed()) << row.name;
        if (row.grenadesBefore > 0) {
            // The frame ends: what went off is deleted; the next frame delivers the blast that had to wait.
            EXPECT_FALSE(neighbour->IsDestroyed()) << row.name << ": the blast reaches it only next frame";
            EXPECT_GE(Tavik_Entity_System::GetDeferredMessageCount(), 1u) << row.name;
            // The order matters: the bomblet is deleted first and the waiting blast delivered
            // after it, so the neighbour cannot find out the attacker's kind by looking it up.
            Tavik_Entity_System::PruneEntityLists();
            ASSERT_EQ(KX_ServerEntity_PhysicalObject::s_xList.FindObject(explodingGuid, true), nullptr) << row.name;
            Tavik_Entity_System::DeliverDeferredMessages();
        }
        EXPECT_EQ(neighbour->IsDestroyed(), row.neighbourGoesOff) << row.name;
        // One explosion for each grenade in the chain, one for the bomblet or grenade under test,
        // and one more if the neighbour goes off: 1 or 2 in the plain rows. The shell's burst is
        // not sent under this id.
        EXPECT_EQ(CountSent(KX_Msg_ClientExplosion::kMessageID),
                  static_cast<int>(row.grenadesBefore) + (row.neighbourGoesOff ? 2 : 1))
            << row.name;
        if (!row.neighbourGoesOff) {
            EXPECT_FLOAT_EQ(neighbour->GetHealth(), 1.0f) << row.name << ": not even hurt";
        }
        // The next row starts in an empty world; a survivor near the origin would join its blasts
        // and spoil the count.
        Tavik_Entity_System::DestroyAllEntities();
    }
}

TEST_F(LauncherWorld, ShellSavesKeepTheirFieldsByVersionAndRefuseAnOverlargeCount) {
    auto* const shell = static_cast<KX_ServerEntity_FragmentMortarShell*>(
        KX_ServerEntity_Projectile::CreateAndLaunch(0x801F, {1.0f, 2.0f, 3.0f}, {}, kNobody, false, {}));
    ASSERT_NE(shell, nullptr);
    // Differs from the 6 a fresh shell holds, so finding 4 in the copy shows that it was read and
    // not just left in place.
    shell->SetBombletCount(4);
    shell->SetBombletDamage(KX_DamageBlock(1.0f, 2.0f, 3.0f, 4.0f, 5.0f));
    shell->SetTargetPos({7.0f, 8.0f, 9.0f});
    std::vector<uint8_t> bytes(shell->GetChunkBufferSize());
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(shell->FillInChunkBuffer(writer));

    KX_ServerEntity_FragmentMortarShell copy(kNobody);
    // The reader gets only the bytes actually written, which may be fewer than the buffer's size.
    Tavik_DataReader reader(bytes.data(), writer.GetPosition());
    ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(copy.GetBombletCount(), 4u);
    // The five damage values are all different, so slot 4 holding 2 shows that the block came back
    // in its own order.
    EXPECT_FLOAT_EQ(copy.GetBombletDamage()[4], 2.0f);
    EXPECT_TRUE(copy.HasTarget());
    EXPECT_EQ(copy.GetTargetPos(), Tavik_Vector_3(7.0f, 8.0f, 9.0f));

    // A count above 16 is refused.
    const uint32_t countOffset = writer.GetPosition() - 40;
    // The count starts 40 bytes before the end and is stored high byte first, so this is its
    // lowest byte: the saved 4 becomes 17, one above the limit.
    bytes[countOffset + 3] = 17;
    KX_ServerEntity_FragmentMortarShell hostile(kNobody);
    Tavik_DataReader hostileReader(bytes.data(), writer.GetPosition());
    EXPECT_FALSE(hostile.InitialiseFromChunkBuffer(hostileReader));
    // The refused count was not stored: the shell still has the 6 it was built with.
    EXPECT_EQ(hostile.GetBombletCount(), 6u);
}

// ---- Boat mortar ----

TEST_F(LauncherWorld, TheBoatShellsThreeBombletsFanAThirdOfATurnApartAndTakeAQuarterOfItsSpeed) {
    auto* const shell = static_cast<KX_ServerEntity_BoatMortarShell*>(KX_ServerEntity_Projectile::CreateAndLaunch(
        0x803F, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f}, kNobody, false, {0.0f, 0.0f, 500.0f}));
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetTargetPosition(), Tavik_Vector_3(0.0f, 0.0f, 500.0f)) << "the factory hands the aim point over";
    EXPECT_TRUE(shell->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS));
    shell->TimerReachedZero();
    const std::vector<KX_ServerEntity_BoatMortarBomblet*> bomblets = Live<KX_ServerEntity_BoatMortarBomblet>(0x8040);
    ASSERT_EQ(bomblets.size(), 3u);
    // Each bomblet has a window of 60 degrees, centred on 0, 120 and 240, and these are the lower
    // ends. The windows leave 60 degrees between them, so a bomblet cannot pass in another's
    // place.
    const float lows[] = {-30.0f, 90.0f, 210.0f};
    for (uint32_t index = 0; index < 3; ++index) {
        // A quarter of the shell's 50 along +z is 12.5. Taking it off leaves the bomblet's own
        // push, whose direction is then measured.
        const Tavik_Vector_3 own = bomblets[index]->GetVelocity() - Tavik_Vector_3(0.0f, 0.0f, 12.5f);
        float yaw = std::atan2(own.x, own.z) * 180.0f / Tavik_Maths::PI;
        // atan2 gives the third bomblet's 240 as -120, which lies below its window, so a full turn
        // is added. The small allowance keeps an angle right on the lower end from being turned
        // away.
        if (yaw < lows[index] - 1.0e-3f) {
            yaw += 360.0f;
        }
        EXPECT_GE(yaw, lows[index] - 1.0e-3f) << "bomblet " << index;
        EXPECT_LT(yaw, lows[index] + 60.0f) << "bomblet " << index;
    }
}

TEST_F(LauncherWorld, TheBoatShellPassesThroughBodiesForTwoSecondsAndBurstsNearItsAimPoint) {
    auto* const shell = static_cast<KX_ServerEntity_BoatMortarShell*>(
        KX_ServerEntity_Projectile::CreateAndLaunch(0x803F, {}, {}, kNobody, false, {0.0f, 0.0f, 100.0f}));
    ASSERT_NE(shell, nullptr);
    // Steps of a whole second: after the first Update one second has passed and bodies are still
    // ignored, after the second the two seconds are up.
    Tavik_Timers::s_fGameTime = 1.0f;
    shell->Update();
    EXPECT_TRUE(shell->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS));
    shell->Update();
    EXPECT_FALSE(shell->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS));
    EXPECT_FALSE(shell->IsDestroyed());
    // Put there by hand, since the shell was launched without speed. It is 9.5 short of the aim
    // point, near enough to burst, whereas at 100 away it did not.
    shell->SetPosition({0.0f, 0.0f, 90.5f});
    shell->Update();
    EXPECT_TRUE(shell->IsDestroyed());
}

// ---- The Vizaz ----

class VizazFlight : public LauncherWorld {
protected:
    KX_ServerEntity_Vizaz* Launch(uint32_t target) {
        auto* const vizaz = static_cast<KX_ServerEntity_Vizaz*>(
            KX_ServerEntity_Projectile::CreateAndLaunch(0x801C, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, kNobody, false, {}));
        if (vizaz != nullptr) {
            // The target is handed over after the launch, as a separate step. On a failed launch
            // the null is passed on for the caller's ASSERT to catch.
            vizaz->SetTarget(target, 0);
        }
        return vizaz;
    }
    // Frames of the given step, moving the body as the dynamics would.
    static void Fly(KX_ServerEntity_Vizaz& vizaz, float seconds, float step) {
        Tavik_Timers::s_fGameTime = step;
        // The small allowance absorbs rounding in the running sum, so 0.2 seconds in steps of 0.01
        // gives twenty frames and not twenty-one. The flight also ends once the Vizaz has gone
        // off.
        for (float flown = 0.0f; flown + 1.0e-6f < seconds && !vizaz.IsDestroyed(); flown += step) {
            // No dynamics step runs in these tests, so the body is moved by hand before Update
            // looks at its position. The linear impulse serves as its velocity.
            vizaz.SetPosition(vizaz.GetPosition() + vizaz.GetDynamicObject()->GetLinImpulse() * step);
            vizaz.Update();
        }
    }
};

TEST_F(VizazFlight, LaunchesSlowlyAndFallingThenBoostsAndFacesItsFlight) {
    KX_ServerEntity_Vizaz* const vizaz = Launch(kNobody);
    ASSERT_NE(vizaz, nullptr);
    EXPECT_NEAR((vizaz->GetOrientation().GetColumn(2) - Tavik_Vector_3(0.0f, 0.0f, 1.0f)).Length(), 0.0f, 1.0e-5f)
        << "faces its launch";
    EXPECT_TRUE(vizaz->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));
    Fly(*vizaz, 0.2f, 0.01f);
    EXPECT_TRUE(vizaz->IsLaunching()) << "0.2 s: still slow";
    // Continues the same flight, so 0.26 seconds have passed in all. The switch from slow to
    // boosted has to fall between the two checks.
    Fly(*vizaz, 0.06f, 0.01f);
    EXPECT_FALSE(vizaz->IsLaunching()) << "0.26 s: boosted";
    // The speed goes from the launch's 10 to 40, and gravity is switched off with it, so the
    // boosted flight no longer sags.
    EXPECT_NEAR(vizaz->GetDynamicObject()->GetLinImpulse().Length(), 40.0f, 1.0e-3f);
    EXPECT_FALSE(vizaz->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_GRAVITY));
    Fly(*vizaz, 0.25f, 0.01f);
    EXPECT_FALSE(vizaz->IsDestroyed());
}

TEST_F(VizazFlight, SteeringPullsTheHeadingByATenthAFrameAtSixtyFrames) {
    const Tavik_Vector_3 steered =
        KX_ServerEntity_Vizaz::Steer({0.0f, 0.0f, 40.0f}, {1.0f, 0.0f, 0.0f}, 1.0f / 60.0f);
    // The heading gains a tenth of the target's direction and is then scaled back to the old speed
    // of 40, giving about 3.98 across and 39.8 ahead. Steering turns the flight without speeding
    // it up.
    Tavik_Vector_3 expected(0.1f, 0.0f, 1.0f);
    expected.Normalise();
    EXPECT_NEAR((steered - expected * 40.0f).Length(), 0.0f, 1.0e-4f);
}

TEST_F(VizazFlight, ExplodesNearAFrozenBodilessOrGoneTargetButMustTouchAMovingOne) {
    struct Row {
        const char* name;
        int kind;  // 0 moving body, 1 frozen body, 2 no body, 3 no server half
        bool explodes;
    };
    const Row rows[] = {{"Moving", 0, false}, {"Frozen", 1, true}, {"Bodiless", 2, true}, {"Gone", 3, true}};
    uint32_t guid = kTargetGuid;
    for (const Row& row : rows) {
        // A new GUID for each row, because the client target of the row before is not deleted and
        // would clash with the next.
        ++guid;
        KX_ServerEntity_Projectile* body = nullptr;
        ServerObject* bodiless = nullptr;
        if (row.kind == 0 || row.kind == 1) {
            body = new KX_ServerEntity_Projectile(guid, 0x8099);
            if (row.kind == 1) {
                // An inactive body counts as frozen. It will not move into the Vizaz, so coming
                // near it has to be enough.
                body->GetDynamicObject()->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
            }
        } else if (row.kind == 2) {
            bodiless = new ServerObject(guid);
        }
        // One and a half units ahead of the launch point. The Vizaz measures its distance to this
        // client point in all four rows, whatever the server half is.
        MakeClientTarget(guid, {0.0f, 0.0f, 1.5f});
        KX_ServerEntity_Vizaz* const vizaz = Launch(guid);
        ASSERT_NE(vizaz, nullptr);
        // Winds the timer on past the slow launch, so the very first Update already homes without
        // the Vizaz having to be flown there.
        vizaz->SetTimer(59.4f);
        // With a frame of no length nothing moves and no fuse runs down, so an explosion can come
        // only from the distance to the target.
        Tavik_Timers::s_fGameTime = 0.0f;
        vizaz->Update();
        EXPECT_EQ(vizaz->IsDestroyed(), row.explodes) << row.name;
        delete body;
        delete bodiless;
    }
}

TEST_F(VizazFlight, WithoutATargetItHoldsItsHeadingAndNeverExplodesByProximity) {
    KX_ServerEntity_Vizaz* const vizaz = Launch(kNobody);
    ASSERT_NE(vizaz, nullptr);
    // The flight starts at the world origin, where a missing target taken for a position of zero
    // would look close enough to explode at.
    Fly(*vizaz, 1.0f, 0.01f);
    EXPECT_FALSE(vizaz->IsDestroyed()) << "near the world origin, with nothing to home on";
    const Tavik_Vector_3 heading = vizaz->GetDynamicObject()->GetLinImpulse();
    EXPECT_NEAR(heading.x, 0.0f, 1.0e-4f);
    EXPECT_GT(heading.z, 39.0f);
}

TEST_F(VizazFlight, ContactAndTimerInOneFrameExplodeOnceWithTheLaunchersDamage) {
    KX_ServerEntity_Vizaz* const vizaz = Launch(kNobody);
    ASSERT_NE(vizaz, nullptr);
    vizaz->SetDamage(KX_DamageBlock(0.0f, 300.0f, 0.0f, 0.0f, 0.0f));
    // The contact and the fuse ask for the explosion one after the other, as they can in one
    // frame. The second must do nothing, or the damage would be dealt twice.
    vizaz->ProcessImpact();
    vizaz->TimerReachedZero();
    EXPECT_EQ(CountSent(KX_Msg_ClientExplosion::kMessageID), 1);
    KX_Msg_ClientExplosion explosion;
    for (size_t index = 0; index < Sent().size(); ++index) {
        if (Sent()[index].m_usID == KX_Msg_ClientExplosion::kMessageID) {
            // Sent() and SentData() are filled in step, so the index of the message also finds its
            // bytes.
            Tavik_DataReader reader(SentData()[index].data(), static_cast<uint32_t>(SentData()[index].size()));
            ASSERT_TRUE(explosion.Read(reader));
        }
    }
    EXPECT_FLOAT_EQ(explosion.m_fRadius, 6.0f);
}

TEST_F(VizazFlight, TheLauncherSendsTheCreatureWithTargetPointAndDamage) {
    // Level 2 of upgrade 6 is what makes the damage 300 below; a Vizaz that was handed none keeps
    // 150, as the save test shows.
    KX_Upgradeable_Object::SetUpgradeLevel(6, 2, 0, kPlayer);
    KX_Weapon_VizazLauncher launcher(kPlayer, nullptr);
    launcher.SetServer(true);
    // The second vector sits in the normal's place but gives the direction of flight here: the
    // Vizaz leaves along +x at 10. The last 1 is the index of the target point.
    Tavik_Message* const message = HitMessage({1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, kTargetGuid, 5, 1);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(launcher.HandleHitMessage(message));
    Tavik_Network::DestroyMessage(message);
    const std::vector<KX_ServerEntity_Vizaz*> made = Live<KX_ServerEntity_Vizaz>(0x801C);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetTarget(), kTargetGuid);
    EXPECT_EQ(made[0]->GetTargetPointIndex(), 1u);
    EXPECT_FLOAT_EQ(made[0]->GetDamage()[4], 300.0f);
    EXPECT_NEAR((made[0]->GetVelocity() - Tavik_Vector_3(10.0f, 0.0f, 0.0f)).Length(), 0.0f, 0.05f);
}

TEST_F(VizazFlight, SavesVersionOneWholeAndAnotherVersionKeepsTheDefaults) {
    KX_ServerEntity_Vizaz* const vizaz = Launch(kTargetGuid);
    ASSERT_NE(vizaz, nullptr);
    // Launch set point 0, which is also the default. Point 1 makes sure the copy's value came from
    // the save.
    vizaz->SetTarget(kTargetGuid, 1);
    vizaz->SetDamage(KX_DamageBlock(0.0f, 300.0f, 0.0f, 0.0f, 0.0f));
    // Long enough to pass the boost, so the saved launching state is false while a fresh Vizaz
    // starts with true.
    Fly(*vizaz, 0.3f, 0.01f);
    std::vector<uint8_t> bytes(vizaz->GetChunkBufferSize());
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(vizaz->FillInChunkBuffer(writer));
    {
        KX_ServerEntity_Vizaz copy(kNobody);
        Tavik_DataReader reader(bytes.data(), writer.GetPosition());
        ASSERT_TRUE(copy.InitialiseFromChunkBuffer(reader));
        EXPECT_FALSE(copy.IsLaunching());
        EXPECT_EQ(copy.GetTarget(), kTargetGuid);
        EXPECT_EQ(copy.GetTargetPointIndex(), 1u);
        EXPECT_FLOAT_EQ(copy.GetDamage()[4], 300.0f);
    }
    // The version comes first and is stored high byte first, so this changes 1 to 2 and leaves the
    // rest of the save as it was.
    bytes[3] = 2;
    KX_ServerEntity_Vizaz other(kNobody);
    Tavik_DataReader reader(bytes.data(), writer.GetPosition());
    // An unknown version is no failure: the load succeeds, but the Vizaz's own fields keep the
    // values they were built with, as the checks below list.
    ASSERT_TRUE(other.InitialiseFromChunkBuffer(reader));
    EXPECT_TRUE(other.IsLaunching());
    EXPECT_EQ(other.GetTarget(), kNobody);
    EXPECT_EQ(other.GetTargetPointIndex(), 0u);
    EXPECT_FLOAT_EQ(other.GetDamage()[4], 150.0f);
}

TEST_F(VizazFlight, AnOutOfRangeTargetPointHomesOnTheFirstPoint) {
    MakeClientTarget(kTargetGuid, {10.0f, 0.0f, 0.0f});
    KX_ServerEntity_Vizaz* const vizaz = Launch(kTargetGuid);
    ASSERT_NE(vizaz, nullptr);
    // Far outside the two points. ClientTarget would answer it with point 1, so the Vizaz itself
    // has to fall back to point 0.
    vizaz->SetTarget(kTargetGuid, 0x7FFFFFFF);
    vizaz->SetTimer(59.4f);
    Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    vizaz->Update();
    EXPECT_GT(vizaz->GetDynamicObject()->GetLinImpulse().x, 0.0f) << "pulled towards point 0";
    // Point 1 lies a unit higher, at y -1, so steering for it would give an upward part. None
    // shows that point 0 was chosen.
    EXPECT_NEAR(vizaz->GetDynamicObject()->GetLinImpulse().y, 0.0f, 1.0e-4f);
}

// ---- The Vizaz target list ----

TEST_F(LauncherWorld, ArmouredSuitsJoinTheVizazListWhileTheyLiveAndLeaveItWhollyWhenDeleted) {
    Tavik_Entity_System::NextClientGuid = 9100;
    auto* const support = new KX_ClientActor_ArmouredSupport();
    Tavik_Entity_System::NextClientGuid = 9101;
    auto* const tactical = new KX_ClientActor_ArmouredTactical();
    // The suits are already listed by being constructed, so this adds the same one again. It must
    // not leave a second entry that would outlive the suit.
    KX_Weapon_VizazLauncher::AddToVizazTargetList(support);
    EXPECT_EQ(KX_Weapon_VizazLauncher::s_xVizazTargetList.FindObject(9100), support);
    EXPECT_EQ(KX_Weapon_VizazLauncher::s_xVizazTargetList.FindObject(9101), tactical);
    // Counted after the repeated add and compared as a difference, so other entries in the static
    // list do not matter.
    const int32_t listed = KX_Weapon_VizazLauncher::s_xVizazTargetList.GetEntryCount();
    delete support;
    delete tactical;
    // Exactly two fewer: each suit had a single entry and its deletion took it out, so the list
    // holds no pointer to a deleted suit.
    EXPECT_EQ(KX_Weapon_VizazLauncher::s_xVizazTargetList.GetEntryCount(), listed - 2);
    EXPECT_EQ(KX_Weapon_VizazLauncher::s_xVizazTargetList.FindObject(9100), nullptr);
}

}  // namespace KX_Launchers_test_scope
}  // namespace
