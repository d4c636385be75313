// The launchers of soldiers and emplacements: the hell cannon's alternating barrels, the Zovadaz's launch
// point and bolt by firer, the mortar's sound widening, and the server's refusal of a launch report that is
// not whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/resource/Tavik_Chunk_Dummy_Stream.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/weapons/KX_Msg_WeaponLaunch.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_HellCannon.h"
#include "game/weapons/KX_Weapon_Mortar.h"
#include "game/weapons/KX_Weapon_Zovadaz.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_Weapon_Launchers_test_scope {

// Fires the launcher weapons directly, without a running game: copies marked as AI go through
// FireRound, while copies marked as server are handed launch messages built in memory by Report
// and Launch. Every weapon is built for the same owner GUID, but an actor with that GUID exists
// only where a test makes one, and several results turn on that difference. An emplacement or a
// vehicle is likewise added only by the test that needs it, and is deleted before that test ends.
constexpr uint32_t kOwner = 1000;
constexpr uint32_t kGun = 4100;

class Launchers : public client_actor_test::ClientActorWorld {};

TEST_F(Launchers, TheHellCannonFiresFromBarrelOneThenZeroThenOneAndKeepsItsRound) {
    KX_Weapon_HellCannon cannon(kOwner);
    cannon.SetAI(true);
    cannon.SetAmmoInWeapon(cannon.GetClipSize());
    const uint8_t expected[] = {1, 0, 1, 0};
    // GetBarrel is read after each shot, so the list pins the state a shot leaves behind: 1 after
    // the first round, 0 after the second.
    for (uint8_t barrel : expected) {
        ASSERT_TRUE(cannon.FireRound());
        EXPECT_EQ(cannon.GetBarrel(), barrel);
    }
    EXPECT_EQ(cannon.GetAmmoInWeapon(), 1u) << "a launcher's clip of one never empties";
}

TEST_F(Launchers, AZovadazAndAMortarKeepTheirRoundHoweverOftenTheyFire) {
    // The bearer has to exist before the first shot, because the mortar refuses to fire without
    // one, as the next test shows.
    client_actor_test::LayerActor* const owner = MakeActor(kOwner);
    ASSERT_NE(owner, nullptr);
    KX_Weapon_Zovadaz zovadaz(kOwner);
    KX_Weapon_Mortar mortar(kOwner);
    // The casts give both elements one pointer type; a braced list of two different types could
    // not be deduced for the loop.
    for (KX_Weapon* weapon : {static_cast<KX_Weapon*>(&zovadaz), static_cast<KX_Weapon*>(&mortar)}) {
        weapon->SetAI(true);
        weapon->SetAmmoInWeapon(1);
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(weapon->FireRound());
        }
        EXPECT_EQ(weapon->GetAmmoInWeapon(), 1u) << weapon->GetType();
    }
}

TEST_F(Launchers, AMortarWithoutItsBearersBodyFiresNothing) {
    KX_Weapon_Mortar mortar(kOwner);
    // The AI flag and the loaded round match the test above, so the missing actor is the only
    // reason left for the refusal.
    mortar.SetAI(true);
    mortar.SetAmmoInWeapon(1);
    EXPECT_FALSE(mortar.FireRound());
}

TEST_F(Launchers, AZovadazOnAnEmplacementReleasesItsBoltFiveUnitsAheadOfTheMuzzleAndShowsNoModel) {
    client_actor_test::LayerActor* const owner = MakeActor(kOwner);
    ASSERT_NE(owner, nullptr);
    Tavik_Message create;
    create.m_usClassification = KX_ClientEntity_GunEmplacement::kClassZovadaz;
    // Set before the constructor runs, because the new entity takes its GUID from here; the
    // FindEntity check confirms that it did.
    Tavik_Entity_System::NextClientGuid = kGun;
    std::unique_ptr<KX_ClientEntity_GunEmplacement> gun(new KX_ClientEntity_GunEmplacement(create));
    ASSERT_EQ(KX_ClientEntity_GunEmplacement::FindEntity(kGun), gun.get());
    Tavik_Vector_3 muzzle;
    gun->GetMuzzleFlashPosition(muzzle, 0, nullptr);

    KX_Weapon_Zovadaz zovadaz(kOwner);
    // The rows are written one after another, so the third column, the forward axis, is (1, 0, 0).
    // Five units ahead therefore changes x alone.
    const Tavik_Matrix_3x3 aimedEast(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    // The gun is put away from the muzzle, so a launch measured from its own position would not
    // match.
    zovadaz.SetPositionAndOrientation(Tavik_Vector_3(9.0f, 9.0f, 9.0f), aimedEast);
    EXPECT_EQ(zovadaz.GetSkinHash(), KX_Weapon_Zovadaz::kSkin) << "in a soldier's hands it shows its model";
    owner->SetTakeFocusObject(kGun);
    const Tavik_Vector_3 launch = zovadaz.GetLaunchPoint();
    EXPECT_NEAR(launch.x, muzzle.x + 5.0f, 1e-5f);
    EXPECT_NEAR(launch.y, muzzle.y, 1e-5f);
    EXPECT_NEAR(launch.z, muzzle.z, 1e-5f);
    EXPECT_EQ(zovadaz.GetSkinHash(), 0u) << "the emplacement shows the gun";
    // Points the bearer at a GUID this test gives to no entity, so it no longer names the gun when
    // the unique_ptr deletes it.
    owner->SetTakeFocusObject(999);
}

TEST_F(Launchers, AZovadazWithNoBodyToNameAMuzzleLaunchesFromItself) {
    KX_Weapon_Zovadaz zovadaz(kOwner);
    zovadaz.SetPosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    // With no actor for the owner, the point is the weapon's own position exactly, without the
    // five-unit lead used on an emplacement.
    const Tavik_Vector_3 launch = zovadaz.GetLaunchPoint();
    EXPECT_EQ(launch.x, 1.0f);
    EXPECT_EQ(launch.y, 2.0f);
    EXPECT_EQ(launch.z, 3.0f);
}

TEST_F(Launchers, EveryZovadazBoltLeavesAlongTheAimAtFifteenUnitsASecond) {
    KX_Weapon_Zovadaz zovadaz(kOwner);
    // The forward axis has length 2 here, so an aim that was not normalised would give a speed of
    // 30 instead of 15.
    zovadaz.SetOrientation(Tavik_Matrix_3x3(2.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f));
    const Tavik_Vector_3 velocity = zovadaz.GetBoltVelocity();
    EXPECT_NEAR(velocity.Length(), 15.0f, 1e-4f);
    EXPECT_NEAR(velocity.z, 15.0f, 1e-4f);
}

TEST_F(Launchers, AWaveNPCsBoltSeeksTheDropshipOnlyWhileTheLevelsVehicleIsOne) {
    EXPECT_EQ(KX_Weapon_Zovadaz::GetWaveNPCBoltType(), KX_Weapon_Zovadaz::kTrainSeekingBolt) << "no vehicle";
    KX_ServerCutscene_Actor_SimpleVehicle actor(nullptr);
    const uint32_t shapes[] = {0};
    const uint32_t train[] = {0x12345678u};
    const uint32_t dropship[] = {KX_Weapon_Zovadaz::kDropshipSkin};
    ASSERT_TRUE(actor.SetParts(shapes, train, 1));
    KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const vehicle = KX_ServerEntity_Cutscene_Actor_SimpleVehicle::Create(&actor);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(KX_Weapon_Zovadaz::GetWaveNPCBoltType(), KX_Weapon_Zovadaz::kTrainSeekingBolt) << "the train";
    // The same vehicle gets another skin through its actor, so the bolt type has to be worked out
    // on each call and not kept from the vehicle's creation.
    ASSERT_TRUE(actor.SetParts(shapes, dropship, 1));
    EXPECT_EQ(KX_Weapon_Zovadaz::GetWaveNPCBoltType(), KX_Weapon_Zovadaz::kVirudSeekingBolt) << "the dropship";
    // The vehicle was created from the local actor, so it is deleted while that actor still
    // exists. This also clears the static pointer, leaving no vehicle for later tests.
    delete vehicle;
    EXPECT_EQ(KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis, nullptr);
}

// A launch report as bytes, cut or spoilt as the case asks.
std::vector<uint8_t> Report(uint32_t size, float launchX = 1.0f) {
    std::vector<uint8_t> bytes(KX_Msg_WeaponLaunch::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const KX_Msg_WeaponLaunch launch{Tavik_Vector_3(launchX, 0.0f, 0.0f), Tavik_Vector_3(0.0f, 0.0f, 40.0f)};
    EXPECT_TRUE(launch.Write(writer));
    // The report is written whole and then cut, so a short one is a true prefix of a good one.
    bytes.resize(size);
    return bytes;
}

// A true result means the message was taken, not that anything was launched: refused reports
// return true as well, so callers check the fired flag and the projectile count. Empty input
// becomes a null pointer with size zero.
bool Launch(KX_Weapon& weapon, std::vector<uint8_t> bytes) {
    Tavik_Message message;
    message.m_usID = KX_Msg_WeaponLaunch::kMessageID;
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    message.m_pData = bytes.empty() ? nullptr : bytes.data();
    return weapon.HandleMessage(&message);
}

TEST_F(Launchers, AReportThatIsNotWholeOrNotFiniteLaunchesNothing) {
    KX_Weapon_Zovadaz zovadaz(kOwner);
    zovadaz.SetServer(true);
    KX_Weapon_Mortar mortar(kOwner);
    mortar.SetServer(true);
    KX_Weapon_HellCannon cannon(kOwner);
    cannon.SetServer(true);
    const int32_t before = KX_ServerEntity_Projectile::GetList().GetEntryCount();
    for (KX_Weapon* weapon : {static_cast<KX_Weapon*>(&zovadaz), static_cast<KX_Weapon*>(&mortar)}) {
        EXPECT_TRUE(Launch(*weapon, Report(23)));
        // This report has its full 24 bytes, so only the NaN can be the reason it is refused; the
        // one before it is a single byte short.
        EXPECT_TRUE(Launch(*weapon, Report(24, std::numeric_limits<float>::quiet_NaN())));
        EXPECT_TRUE(Launch(*weapon, {}));
        EXPECT_FALSE(weapon->HasFlag(KX_Weapon::FLAG_ROUND_FIRED)) << weapon->GetType();
    }
    EXPECT_TRUE(Launch(cannon, Report(19)));
    EXPECT_FALSE(cannon.HasFlag(KX_Weapon::FLAG_ROUND_FIRED));
    EXPECT_EQ(KX_ServerEntity_Projectile::GetList().GetEntryCount(), before);
}

// Both ends are excluded: a level has to be above 0 and below 0.5 to be widened.
TEST(MortarSound, IsWidenedOnlyWhenHeardBelowHalfLevel) {
    EXPECT_FALSE(KX_Weapon_Mortar::ShouldWidenSound(0.0f)) << "not heard at all";
    EXPECT_TRUE(KX_Weapon_Mortar::ShouldWidenSound(0.25f));
    EXPECT_FALSE(KX_Weapon_Mortar::ShouldWidenSound(0.5f)) << "heard well enough";
    EXPECT_FALSE(KX_Weapon_Mortar::ShouldWidenSound(1.0f));
}

}  // namespace KX_Weapon_Launchers_test_scope
}  // namespace
