// The shotgun and the shotgun under the rifle: a blast of pellets per round, each with its own hit report,
// inside the blast's cone; one round and one recoil step per blast whatever the pellets; the underslung
// shotgun's pellets and damage by its upgrade level, its reserve and its save block.
#include "game/weapons/KX_Weapon_Shotgun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_UnderslungShotgun.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_Weapon_Shotgun_test_scope {

// Fires shotguns whose pellet traces are answered by a script, and catches the hit reports at the
// point where the network would deliver them. FireRound calls CastPellet for each pellet, Scripted
// notes the origin and direction and returns a hit or a miss, and the reports for hits pass
// through Record into one shared list. That list outlives each test, so it is cleared in SetUp and
// again between cases that count reports. The fixture has to install the delivery hook before a
// shot is fired.
constexpr uint32_t kOwner = 1000;
constexpr uint32_t kVictim = 2000;

// The delivery hook is a plain function pointer with no access to the fixture, so the list is a
// static that both sides reach through this function. Entries stay in order of delivery.
std::vector<KX_Msg_WeaponHit>& Reports() {
    static std::vector<KX_Msg_WeaponHit> reports;
    return reports;
}

// Keeps only hit messages that are addressed to the shooter and can be read. Anything else is
// dropped but still answered with true, so a report sent to the victim instead would show up as a
// missing entry.
bool Record(Tavik_Message* message) {
    KX_Msg_WeaponHit hit;
    if (message->m_usID == KX_Msg_WeaponHit::kMessageID && message->m_uDestination == kOwner &&
        Tavik_MessageData::Read(*message, hit)) {
        Reports().push_back(hit);
    }
    return true;
}

// Every pellet meets what the test says: a soldier at point blank, or nothing (the sky).
template <class Gun>
class Scripted : public Gun {
public:
    // KX_Weapon is a virtual base, so this most derived class has to construct it, and the type 6
    // given here replaces whatever Gun would pass. The remaining arguments go to Gun unchanged.
    template <class... Arguments>
    explicit Scripted(bool soldier, Arguments... arguments) : KX_Weapon(kOwner, 6), Gun(arguments...), m_bSoldier(soldier) {
        // Copies start as AI because those trace their pellets; tests of other kinds of copy
        // switch the flag off again. The explicit this is needed to find members of a base that
        // depends on the template parameter.
        this->SetAI(true);
        this->SetAmmoInWeapon(this->GetClipSize());
    }
    Tavik_LOS_OutputData CastPellet(const Tavik_LOS_InputData& input) override {
        m_axDirections.push_back(input.m_xDirection);
        m_axOrigins.push_back(input.m_xOrigin);
        Tavik_LOS_OutputData output;
        if (m_bSoldier) {
            // The muzzle test relies on this distance to work out where each reported hit should
            // lie.
            output.m_fDistance = 0.5f;
            output.m_uEntityGUID = kVictim;
            output.m_iPart = 2;
            output.m_xNormal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
        } else {
            // A miss is the full trace length with no entity filled in.
            output.m_fDistance = input.m_fMaxDistance;
        }
        return output;
    }
    bool m_bSoldier;
    std::vector<Tavik_Vector_3> m_axDirections;
    std::vector<Tavik_Vector_3> m_axOrigins;
};

class ShotgunWorld : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Reports().clear();
        Tavik_Network_EntityDelivery delivery;
        delivery.m_pfnDeliverToServerEntity = &Record;
        delivery.m_pfnDeliverToClientEntity = &Record;
        Tavik_Network::SetEntityDelivery(delivery);
        KX_Upgradeable_Object::Initialise();
    }
    void TearDown() override {
        // The hook is taken out before the world stops, so messages sent during the shutdown do
        // not reach the shared list.
        Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
        KX_Upgradeable_Object::Initialise();
        actor_world::StopEntityWorld();
    }
};

float Degrees(const Tavik_Vector_3& a, const Tavik_Vector_3& b) {
    const float cosine = a.Dot(b) / (a.Length() * b.Length());
    // Rounding can lift the cosine of two nearly parallel vectors just above 1, where acos gives
    // NaN and the cone checks would fail. The factor turns radians into degrees.
    return std::acos(cosine > 1.0f ? 1.0f : cosine) * 57.29578f;
}

TEST_F(ShotgunWorld, APointBlankBlastSendsAReportPerPelletAndSpendsOneRoundAndOneRecoilStep) {
    Scripted<KX_Weapon_Shotgun> shotgun(true, kOwner);
    ASSERT_TRUE(shotgun.FireRound());
    ASSERT_EQ(Reports().size(), 8u);
    for (const KX_Msg_WeaponHit& hit : Reports()) {
        EXPECT_EQ(hit.m_uEntityGUID, kVictim);
        EXPECT_EQ(hit.m_ucWeapon, 6u);
        EXPECT_EQ(hit.m_ucBone, 2u);
    }
    EXPECT_EQ(shotgun.GetAmmoInWeapon(), 11u);
    // One step for the whole blast; counting per pellet would give eight.
    EXPECT_FLOAT_EQ(shotgun.GetRecoil(), KX_Weapon_Shotgun::s_fRecoilIncreasePerRound);
    const Tavik_Vector_3 ahead = shotgun.GetOrientation().GetColumn(2);
    for (const Tavik_Vector_3& direction : shotgun.m_axDirections) {
        // The limit is measured from the forward axis, so it is half the cone's full angle; the
        // small extra allows for rounding.
        EXPECT_LE(Degrees(direction, ahead), 3.6f + 1e-3f);
    }
}

TEST_F(ShotgunWorld, ABlastIntoTheSkySendsNothingButStillSpendsARoundAndRecoils) {
    Scripted<KX_Weapon_Shotgun> shotgun(false, kOwner);
    ASSERT_TRUE(shotgun.FireRound());
    EXPECT_TRUE(Reports().empty());
    // Eight traces show that the blast did happen, so the missing reports come from the misses and
    // not from a shot that was refused.
    EXPECT_EQ(shotgun.m_axDirections.size(), 8u);
    EXPECT_EQ(shotgun.GetAmmoInWeapon(), 11u);
    EXPECT_FLOAT_EQ(shotgun.GetRecoil(), KX_Weapon_Shotgun::s_fRecoilIncreasePerRound);
}

TEST_F(ShotgunWorld, AnEmptyClipFiresNothingAndChangesNoCounter) {
    Scripted<KX_Weapon_Shotgun> shotgun(true, kOwner);
    shotgun.SetAmmoInWeapon(0);
    EXPECT_FALSE(shotgun.FireRound());
    EXPECT_TRUE(Reports().empty());
    // No direction was recorded, so the refusal comes before the first pellet is traced.
    EXPECT_TRUE(shotgun.m_axDirections.empty());
    EXPECT_EQ(shotgun.GetAmmoInWeapon(), 0u);
    EXPECT_EQ(shotgun.GetRecoil(), 0.0f);
}

TEST_F(ShotgunWorld, ServerAndMessageDrivenCopiesTraceNothing) {
    Scripted<KX_Weapon_Shotgun> server(true, kOwner);
    server.SetAI(false);
    server.SetServer(true);
    // FireRound still returns true here, unlike with an empty clip, although nothing is traced and
    // the clip stays at 12.
    EXPECT_TRUE(server.FireRound());
    Scripted<KX_Weapon_Shotgun> copy(true, kOwner);
    // With the AI flag off, and neither the server nor the player flag set, this copy has nothing
    // that lets it trace.
    copy.SetAI(false);
    EXPECT_TRUE(copy.FireRound());
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(server.GetAmmoInWeapon(), 12u);
    EXPECT_EQ(copy.GetAmmoInWeapon(), 12u);
}

TEST_F(ShotgunWorld, TheUnderslungShotgunsBlastGrowsAtLevelTwoInAWiderCone) {
    // Declared outside the loop because every shotgun below is given a pointer to it.
    KX_Weapon_Dodeza rifle(kOwner);
    // Levels 0 and 1 share one result and levels 2 and 4 another, which places the change exactly
    // between 1 and 2.
    struct Case {
        uint32_t level;
        uint32_t pellets;
        float damage;
    } cases[] = {{0, 6, 27.0f}, {1, 6, 27.0f}, {2, 9, 40.0f}, {4, 9, 40.0f}};
    for (const Case& test : cases) {
        Reports().clear();
        Scripted<KX_Weapon_UnderslungShotgun> shotgun(true, kOwner, &rifle);
        shotgun.SetFeatureLevel(0, test.level);
        ASSERT_TRUE(shotgun.FireRound());
        EXPECT_EQ(Reports().size(), test.pellets) << "level " << test.level;
        EXPECT_FLOAT_EQ(shotgun.GetDamage()->GetTotal(), test.damage) << "level " << test.level;
        const Tavik_Vector_3 ahead = shotgun.GetOrientation().GetColumn(2);
        for (const Tavik_Vector_3& direction : shotgun.m_axDirections) {
            EXPECT_LE(Degrees(direction, ahead), 5.4f + 1e-3f);
        }
    }
}

// The local player's copy fires from the muzzle its render pass keeps, and its reports place each hit
// along the pellet from there; an NPC's copy, whose muzzle nothing keeps, fires from the gun itself.
TEST_F(ShotgunWorld, PelletsLeaveFromThePlayersMuzzleAndFromAnNPCsGun) {
    KX_Weapon_Dodeza rifle(kOwner);
    // Gun and muzzle differ by 0.1 in y and 0.8 in z, so an origin taken from the wrong one fails
    // the comparison.
    const Tavik_Vector_3 gun(1.0f, -1.2f, 3.0f);
    const Tavik_Vector_3 muzzle(1.0f, -1.3f, 3.8f);
    struct Case {
        const char* name;
        bool player;
        Tavik_Vector_3 origin;
    } cases[] = {{"the player's copy", true, muzzle}, {"an NPC's copy", false, gun}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Reports().clear();
        Scripted<KX_Weapon_UnderslungShotgun> shotgun(true, kOwner, &rifle);
        // The constructor marked the copy as AI, so the flag has to come off for the player's
        // case.
        shotgun.SetAI(!test.player);
        shotgun.SetPlayer(test.player);
        shotgun.SetPositionAndOrientation(gun, Tavik_Matrix_3x3());
        // Set in both cases, so the NPC's copy has to ignore a muzzle position it was given.
        shotgun.SetMuzzlePosition(muzzle);
        ASSERT_TRUE(shotgun.FireRound());
        ASSERT_FALSE(shotgun.m_axOrigins.empty());
        EXPECT_EQ(shotgun.m_axOrigins.front(), test.origin) << "the first pellet";
        for (const Tavik_Vector_3& origin : shotgun.m_axOrigins) {
            EXPECT_EQ(origin, test.origin);
        }
        // The counts have to match before the loop pairs report and direction by index, which
        // relies on reports arriving in pellet order.
        ASSERT_EQ(Reports().size(), shotgun.m_axDirections.size());
        for (size_t pellet = 0; pellet < Reports().size(); ++pellet) {
            // The scripted hit lies 0.5 along the pellet. A pellet going straight ahead from the
            // player's muzzle would hit at (1, -1.3, 4.3), and from the NPC's gun at (1, -1.2,
            // 3.5).
            const Tavik_Vector_3 expected = test.origin + shotgun.m_axDirections[pellet] * 0.5f;
            EXPECT_NEAR((Reports()[pellet].m_xHitPoint - expected).Length(), 0.0f, 1.0e-4f) << "pellet " << pellet;
        }
    }
}

TEST_F(ShotgunWorld, OnlyTheLocalPlayersCopiesDrawOnAReserve) {
    KX_Weapon_Dodeza rifle(kOwner);
    KX_Weapon_UnderslungShotgun underslung(kOwner, &rifle);
    EXPECT_EQ(underslung.GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo) << "the server's copy is endless";
    underslung.SetPlayer(true);
    // Zero and kNoInventoryAmmo are different answers: zero is a reserve that has run out, the
    // constant means that no reserve is counted.
    EXPECT_EQ(underslung.GetAmmoInInventory(), 0u) << "a local player without an inventory has no shells";
    std::unique_ptr<KX_Weapon> shotgun(KX_Weapon::CreateServerWeapon(kOwner, 6));
    ASSERT_NE(shotgun, nullptr);
    EXPECT_EQ(shotgun->GetType(), 6u);
    EXPECT_EQ(shotgun->GetClipSize(), 12u);
    EXPECT_EQ(shotgun->GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo);
}

TEST_F(ShotgunWorld, TheUnderslungShotgunsSaveBlockKeepsItsClipAndLevel) {
    KX_Weapon_Dodeza rifle(kOwner);
    KX_Weapon_UnderslungShotgun saved(kOwner, &rifle);
    saved.SetAmmoInWeapon(7);
    saved.SetFeatureLevel(0, 3);
    // The filler is not zero, so a byte the save leaves unwritten does not pass for a saved zero.
    std::vector<uint8_t> bytes(saved.GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(saved.FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), bytes.size()) << "the size and the block agree";

    KX_Weapon_UnderslungShotgun loaded(kOwner, &rifle);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(KX_Weapon::SetupFromChunkBuffer(&loaded, reader));
    EXPECT_EQ(loaded.GetAmmoInWeapon(), 7u);
    EXPECT_EQ(loaded.GetUpgradeLevel(0), 3u);

    // Tries every shorter length from 0 up to one byte below the full block, with a new weapon
    // each time so that nothing carries over from an earlier failed load.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        KX_Weapon_UnderslungShotgun partial(kOwner, &rifle);
        Tavik_DataReader short_reader(bytes.data(), static_cast<uint32_t>(cut));
        EXPECT_FALSE(KX_Weapon::SetupFromChunkBuffer(&partial, short_reader)) << "cut at " << cut;
    }
}

}  // namespace KX_Weapon_Shotgun_test_scope
}  // namespace
