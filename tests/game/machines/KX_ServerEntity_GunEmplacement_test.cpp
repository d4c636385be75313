/*
 * Checks the server side of a mounted gun, using the heavy machine gun as the concrete type: aim
 * limits, use, level records, change of holder, the holder's commands and the data sent out. Guns
 * are built directly for the geometry tests and loaded from records where holder, weapon or saving
 * matter. Control arrives as messages given to HandleMessage, and the results are read back from
 * the gun and from the player, whose focus and stance must agree with it. The GUID 999 stands for
 * no holder throughout. Angles are radians, with pitch in x and yaw in y of the Euler triple.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/machines/KX_Msg_TakeFocus.h"
#include "game/machines/KX_ServerEntity_HeavyMachineGunEmplacement.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/machines/EmplacementTestSupport.h"

namespace {
namespace KX_ServerEntity_GunEmplacement_test_scope {

using namespace emplacement_test;
using Orientation = KX_EmplacementOrientation;

constexpr float kPi = Orientation::kPi;

// A message as the router hands it to an entity: its data kept by the test.
struct HeldMessage {
    // Its data pointer leads into the vector beside it, so the object has to outlive the call that
    // handles the message, and a plain copy would still point at the first object's bytes.
    Tavik_Message message;
    Bytes data;

    // The payload is first written whole into a buffer of its full size and then resized, so a
    // smaller size cuts off the tail exactly as a short message would arrive.
    template <class Payload>
    HeldMessage(uint16_t id, uint32_t source, uint32_t destination, const Payload& payload, uint32_t size) {
        data.assign(Payload::kDataSize, 0);
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_TRUE(payload.Write(writer));
        data.resize(size);
        message.m_usID = id;
        message.m_uSource = source;
        message.m_uDestination = destination;
        // Taken after the resize, because resizing may move the vector's storage. An empty buffer
        // is passed as null.
        message.m_pData = data.empty() ? nullptr : data.data();
        message.m_uSize = static_cast<uint32_t>(data.size());
    }
};

// The source defaults to the gun because the gun obeys this message when it comes from itself; a
// test passes another source to see it swallowed.
HeldMessage TakeFocusMessage(uint32_t user, uint32_t source = kGun) {
    return HeldMessage(KX_Msg_TakeFocus::kMessageID, source, kGun, KX_Msg_TakeFocus(user), KX_Msg_TakeFocus::kDataSize);
}

// Player commands that name the emplacement they are meant for. The default of 32 bytes includes
// the emplacement GUID; a smaller size is used to cut into it.
HeldMessage Commands(uint32_t emplacement, bool crouched, float yaw, float pitch, uint32_t size = 32) {
    KX_Msg_Player_Commands commands;
    commands.m_fYaw = yaw;
    commands.m_fPitch = pitch;
    commands.m_xPosition = Tavik_Vector_3(1.0f, 2.0f, 3.0f);
    commands.m_uEmplacementGUID = emplacement;
    commands.SetCommands(crouched ? KX_Msg_Player_Commands::COMMAND_CROUCHED : 0);
    return HeldMessage(KX_Msg_Player_Commands::kMessageID, kPlayer, kPlayer, commands, size);
}

// Wraps the angle so it can be compared with the tables: a yaw of -0.2 reads as 2 pi - 0.2, about
// 6.083.
float YawOf(const Tavik_Matrix_3x3& orientation) { return Orientation::WrapPositive(Orientation::SplitEuler(orientation).y); }
float PitchOf(const Tavik_Matrix_3x3& orientation) {
    return Orientation::WrapPositive(Orientation::SplitEuler(orientation).x);
}

class GunServer : public EmplacementWorld {};

// ---- Aim limits ---------------------------------------------------------------------------------------------

struct ClampRow {
    const char* name;
    float rest;
    // Direction asked for; it may be negative or lie outside the limits.
    float aim;
    float expected;  // in [0, 2 pi)
};

// Yaw and pitch get a class each so that they can run different tables through the same row type.
class ClampYaw : public GunServer, public testing::WithParamInterface<ClampRow> {};
class ClampPitch : public GunServer, public testing::WithParamInterface<ClampRow> {};

// The limits are offsets from the rest direction, not absolute angles. With the rest at 3.0 the
// gun may turn from 2.5 to 3.5; an aim of 0 is 2.5 away from the low end and about 2.78 from the
// high end the other way round, so it ends at 2.5.
TEST_P(ClampYaw, KeepsTheGunInsideLimitsThatMayWrapThroughZero) {
    const ClampRow& row = GetParam();
    KX_ServerEntity_HeavyMachineGunEmplacement gun(kGun);
    gun.SetRestOrientation(Orientation::BuildEuler(Tavik_Euler_3(0.0f, row.rest, 0.0f)));
    gun.ClampAndSetOrientation(Orientation::BuildEuler(Tavik_Euler_3(0.0f, row.aim, 0.0f)), -0.5f, 0.5f, -0.5f, 0.5f);
    EXPECT_NEAR(YawOf(gun.GetOrientation()), row.expected, 2.0e-4f);
}

// The same rule on the x axis. With the rest at 0.2 the low limit is -0.3, which wraps to about
// 5.983, so the allowed range runs from there through zero up to 0.7. An aim of -1.0 is about
// 5.283, 0.7 short of the low limit, and goes there.
TEST_P(ClampPitch, KeepsTheGunInsideLimitsThatMayWrapThroughZero) {
    const ClampRow& row = GetParam();
    KX_ServerEntity_HeavyMachineGunEmplacement gun(kGun);
    gun.SetRestOrientation(Orientation::BuildEuler(Tavik_Euler_3(row.rest, 0.0f, 0.0f)));
    gun.ClampAndSetOrientation(Orientation::BuildEuler(Tavik_Euler_3(row.aim, 0.0f, 0.0f)), -0.5f, 0.5f, -0.5f, 0.5f);
    EXPECT_NEAR(PitchOf(gun.GetOrientation()), row.expected, 2.0e-4f);
}

// Here the low limit is larger than the high one, so the forbidden part is the gap between 0.7 and
// about 5.983, with its middle near 3.342. One float below the middle goes to the high limit and
// one above goes to the low limit. Exact comparison is intended, since the change happens within a
// single float step.
TEST(ClampWrapped, TheExactMiddleOfTheGapStaysAndItsNeighboursGoToTheNearerLimit) {
    const float low = 2.0f * kPi - 0.3f;
    const float high = 0.7f;
    const float middle = high + 0.5f * (low - high);
    EXPECT_EQ(Orientation::ClampWrapped(middle, low, high), middle);
    EXPECT_EQ(Orientation::ClampWrapped(std::nextafter(middle, 0.0f), low, high), high);
    EXPECT_EQ(Orientation::ClampWrapped(std::nextafter(middle, 7.0f), low, high), low);
    EXPECT_EQ(Orientation::ClampWrapped(high, low, high), high) << "the limits themselves stay";
    EXPECT_EQ(Orientation::ClampWrapped(low, low, high), low);
}

// In the first row -3.0 wraps to about 3.283, which lies between 2.5 and 3.5 and is left alone. In
// the fourth, 4.0 is about 1.98 below the low limit and 3.3 above the high one, so the low limit
// wins.
INSTANTIATE_TEST_SUITE_P(Table, ClampYaw,
                         testing::Values(ClampRow{"Rest3AimInsideAfterWrapStays", 3.0f, -3.0f, 2.0f * kPi - 3.0f},
                                         ClampRow{"Rest3AimAtZeroGoesToTheLowLimit", 3.0f, 0.0f, 2.5f},
                                         ClampRow{"WrappedRangeNearTheHighLimit", 0.2f, 1.0f, 0.7f},
                                         ClampRow{"WrappedRangeNearTheLowLimit", 0.2f, 4.0f, 2.0f * kPi - 0.3f},
                                         ClampRow{"WrappedRangeInside", 0.2f, -0.2f, 2.0f * kPi - 0.2f}),
                         [](const testing::TestParamInfo<ClampRow>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Table, ClampPitch,
                         testing::Values(ClampRow{"UpPastTheHighLimit", 0.2f, 1.0f, 0.7f},
                                         ClampRow{"DownPastTheLowLimit", 0.2f, -1.0f, 2.0f * kPi - 0.3f},
                                         ClampRow{"Inside", 0.2f, 0.5f, 0.5f}),
                         [](const testing::TestParamInfo<ClampRow>& info) { return std::string(info.param.name); });

// ---- Use and bearing ----------------------------------------------------------------------------------------

TEST_F(GunServer, TheRestPeriodEndsOnlyAfterTenSecondsAndTheGunBearsWithin45Degrees) {
    // The gun stands away from the origin so that a bearing computed from the target's position
    // alone, without subtracting the gun's, would give wrong answers.
    KX_ServerEntity_HeavyMachineGunEmplacement gun(kGun);
    gun.SetPosition(Tavik_Vector_3(0.0f, 0.0f, 10.0f));
    // The clock is set by hand. 5, 15 and 15.5 are exact as floats, so the difference at the
    // second reading is exactly ten and tests the boundary itself: ten seconds is not yet expired.
    Tavik_Timers::s_fLocalScaledTime = 5.0f;
    gun.Use(kPlayer);
    Tavik_Timers::s_fLocalScaledTime = 15.0f;
    EXPECT_FALSE(gun.NoUsePeriodExpired()) << "exactly ten seconds";
    Tavik_Timers::s_fLocalScaledTime = 15.5f;
    EXPECT_TRUE(gun.NoUsePeriodExpired());

    // A point 20 units from the gun at its own height, with the angle measured from the +z axis: 0
    // degrees gives (0, 0, 30) and 90 degrees gives (20, 0, 10).
    const auto at = [](float degrees) {
        const float radians = degrees * kPi / 180.0f;
        return Tavik_Vector_3(20.0f * std::sin(radians), 0.0f, 10.0f + 20.0f * std::cos(radians));
    };
    EXPECT_TRUE(gun.CanShootAt(at(45.0f)));
    EXPECT_FALSE(gun.CanShootAt(at(46.0f)));
    // There is no direction from the gun to itself, so the zero offset has to be answered with a
    // refusal.
    EXPECT_FALSE(gun.CanShootAt(Tavik_Vector_3(0.0f, 0.0f, 10.0f))) << "its own position";
    // Half a turn puts the aim opposite the target while the rest direction is unchanged; the
    // target must still count as in front.
    gun.SetOrientation(Orientation::BuildEuler(Tavik_Euler_3(0.0f, kPi, 0.0f)));
    EXPECT_TRUE(gun.CanShootAt(at(0.0f))) << "the rest facing counts, not the aim";
}

// ---- Level records ----------------------------------------------------------------------------------------

struct VersionRow {
    const char* name;
    uint32_t version;
    // Expected low yaw limit, which tells whether the limits came from the record (-0.5) or are
    // the built-in ones (-0.785398).
    float minYaw;
    float restYaw;
};

class GunRecords : public GunServer, public testing::WithParamInterface<VersionRow> {};

// The three possible sources of the rest are given different yaws so that the result names its
// source: 1.0 comes from the record's own rest, 0.4 from the body and 0 from the built-in value.
TEST_P(GunRecords, LoadThroughTheChunkLoader) {
    const VersionRow& row = GetParam();
    tools::GunEmplacementRecord record = GunRecord(row.version, 1.0f);
    record.usableStaticRecord = UsablePart(0.4f);
    KX_ServerEntity_HeavyMachineGunEmplacement* const gun = LoadGun(record);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetClassification(), kHeavyMachineGunType);
    EXPECT_FLOAT_EQ(gun->GetMinYaw(), row.minYaw);
    // The tolerance is wider than in the clamp tests because the rest is stored packed and loses
    // some precision.
    EXPECT_NEAR(Orientation::SplitEuler(gun->GetRestOrientation()).y, row.restYaw, 3.0e-3f);
    EXPECT_EQ(gun->GetTakeFocusGuid(), 999u);
    EXPECT_EQ(gun->GetUseAnim(), 104u);
    EXPECT_EQ(gun->GetUsableFlags() & 0x20000000u, 0x20000000u) << "a toggle whatever the record says";
    EXPECT_EQ(gun->GetWeaponType(), 2u);
}

// Version 0 ignores the record's limits and rest, versions 1 and 2 read the limits, and version 3
// adds the rest. An unknown later version such as 7 still loads, but with the built-in values, as
// nothing behind its version word is used.
INSTANTIATE_TEST_SUITE_P(
    Table, GunRecords,
    testing::Values(VersionRow{"Version0KeepsTheBuiltInLimitsAndRest", 0, -0.785398f, 0.0f},
                    VersionRow{"Version1TakesTheRestFromTheBody", 1, -0.5f, 0.4f},
                    VersionRow{"Version2TakesTheRestFromTheBody", 2, -0.5f, 0.4f},
                    VersionRow{"Version3CarriesItsRest", 3, -0.5f, 1.0f},
                    VersionRow{"ALaterVersionIsOnlyItsWord", 7, -0.785398f, 0.0f}),
    [](const testing::TestParamInfo<VersionRow>& info) { return std::string(info.param.name); });

// A record cut by its last four bytes must fail as a whole: the loader returns null and no
// half-read gun stays in the server list under its GUID.
TEST_F(GunServer, AShortRecordMakesNothingAndARunTimeHolderLoadsFree) {
    for (uint32_t version : {0u, 3u}) {
        Bytes data = tools::GunEmplacementRecordWriter::Record(GunRecord(version));
        data.resize(data.size() - 4);
        EXPECT_EQ(Load<KX_ServerEntity_HeavyMachineGunEmplacement>(kGun, kHeavyMachineGunType, data), nullptr)
            << "version " << version;
        EXPECT_EQ(Tavik_Entity_Server::s_xList.FindObject(kGun), nullptr);
    }
    // The version word alone, big-endian 3. Version 3 promises more data behind it, so this is
    // refused.
    Bytes justTheVersion = {0, 0, 0, 3};
    EXPECT_EQ(Load<KX_ServerEntity_HeavyMachineGunEmplacement>(kGun, kHeavyMachineGunType, justTheVersion), nullptr);

    tools::GunEmplacementRecord saved = GunRecord(0);
    // This holder GUID must not be adopted on loading: the gun comes up free and therefore without
    // a weapon.
    saved.holder = 200000;
    KX_ServerEntity_HeavyMachineGunEmplacement* const gun = LoadGun(saved);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetTakeFocusGuid(), 999u);
    EXPECT_EQ(gun->GetWeapon(), nullptr);
}

// Goes through focus, save and load. The player is still in the world when the copy is read, so
// the copy can name him as holder and build a weapon owned by him.
TEST_F(GunServer, SaveDataReadsBackWithItsHolderArmed) {
    KX_ServerActor_Player* const player = MakeServerPlayer();
    ASSERT_NE(player, nullptr);
    KX_ServerEntity_HeavyMachineGunEmplacement* const gun = LoadGun(GunRecord(3, 1.0f));
    ASSERT_NE(gun, nullptr);
    ASSERT_TRUE(gun->TakeFocus(kPlayer));
    Bytes saved(gun->GetChunkBufferSize(), 0);
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(gun->FillInChunkBuffer(writer));
    // The announced size and the written bytes must match exactly; space left over would mean that
    // GetChunkBufferSize and FillInChunkBuffer disagree.
    EXPECT_EQ(writer.BytesLeft(), 0u);
    // Loaded under the next GUID because the first gun still occupies kGun.
    KX_ServerEntity_HeavyMachineGunEmplacement* const copy =
        Load<KX_ServerEntity_HeavyMachineGunEmplacement>(kGun + 1, kHeavyMachineGunType, saved);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->GetMaxPitch(), 0.25f);
    EXPECT_NEAR(Orientation::SplitEuler(copy->GetRestOrientation()).y, 1.0f, 3.0e-3f);
    EXPECT_EQ(copy->GetTakeFocusGuid(), kPlayer);
    ASSERT_NE(copy->GetWeapon(), nullptr) << "a saved holder gets his weapon back";
    EXPECT_EQ(copy->GetWeapon()->GetOwnerGuid(), kPlayer);
}

// A record older than the packed rest takes its rest from the body: a body turned by a NaN (a corrupt or
// hostile file) is saved with the identity as its rest, never with codes cast from NaN.
TEST_F(GunServer, ARestTakenFromANaNBodyIsSavedAsTheIdentity) {
    tools::GunEmplacementRecord record = GunRecord(2);
    record.usableStaticRecord = UsablePart(std::numeric_limits<float>::quiet_NaN());
    KX_ServerEntity_HeavyMachineGunEmplacement* const gun = LoadGun(record);
    ASSERT_NE(gun, nullptr);
    // The identity is checked after a full save and load, which sends the rest through its packed
    // form.
    Bytes saved(gun->GetChunkBufferSize(), 0);
    Tavik_DataWriter writer(saved.data(), static_cast<uint32_t>(saved.size()));
    ASSERT_TRUE(gun->FillInChunkBuffer(writer));
    KX_ServerEntity_HeavyMachineGunEmplacement* const copy =
        Load<KX_ServerEntity_HeavyMachineGunEmplacement>(kGun + 1, kHeavyMachineGunType, saved);
    ASSERT_NE(copy, nullptr);
    const Tavik_Matrix_3x3 rest = copy->GetRestOrientation();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A NaN element would fail here too, since no comparison with NaN holds.
            EXPECT_NEAR(rest.m[row][column], row == column ? 1.0f : 0.0f, 1.0e-3f) << row << "," << column;
        }
    }
}

// ---- Taking focus ---------------------------------------------------------------------------------------

TEST_F(GunServer, TheTakeFocusMessageArmsOnlyALiveHolderAndAGiveBackDisarms) {
    KX_ServerActor_Player* const player = MakeServerPlayer();
    ASSERT_NE(player, nullptr);
    KX_ServerEntity_HeavyMachineGunEmplacement* const gun = LoadGun(GunRecord(3));
    ASSERT_NE(gun, nullptr);
    // Gives the pending user a value other than 999, so that finding 999 later shows that taking
    // focus cleared it.
    gun->SetPendingUserGuid(5555);

    HeldMessage take = TakeFocusMessage(kPlayer);
    // A true result means the message was dealt with, not that it was granted; the refusals below
    // return true as well. Each outcome therefore has to be read from the holder, the weapon and
    // the player's focus.
    EXPECT_TRUE(gun->HandleMessage(&take.message));
    EXPECT_EQ(gun->GetTakeFocusGuid(), kPlayer);
    EXPECT_EQ(player->GetFocusObjectGUID(), kGun);
    EXPECT_EQ(gun->GetPendingUserGuid(), 999u);
    // The pointer is kept so that the refusals below can show that the very same weapon remains,
    // not a new one for the same owner.
    KX_Weapon* const weapon = gun->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetOwnerGuid(), kPlayer);

    // No live actor behind the GUID: refused, and the holder keeps the weapon he had.
    HeldMessage nobody = TakeFocusMessage(4242);
    EXPECT_TRUE(gun->HandleMessage(&nobody.message));
    EXPECT_EQ(gun->GetTakeFocusGuid(), kPlayer);
    EXPECT_EQ(gun->GetWeapon(), weapon);

    // From anyone but the gun itself: swallowed.
    HeldMessage stranger = TakeFocusMessage(999, kPlayer);
    EXPECT_TRUE(gun->HandleMessage(&stranger.message));
    EXPECT_EQ(gun->GetTakeFocusGuid(), kPlayer);

    // Cut short: nothing.
    HeldMessage shortTake = TakeFocusMessage(999);
    // The buffer stays whole and the stated size alone drops to 3, one byte less than the GUID
    // needs. The gun has to go by the size, or it would read 999 and give the weapon up.
    shortTake.message.m_uSize = 3;
    EXPECT_TRUE(gun->HandleMessage(&shortTake.message));
    EXPECT_EQ(gun->GetWeapon(), weapon);

    // Giving back is the same message with 999 as the user. It undoes both sides of the link: the
    // gun loses holder and weapon, and the player loses his focus on the gun.
    HeldMessage giveBack = TakeFocusMessage(999);
    EXPECT_TRUE(gun->HandleMessage(&giveBack.message));
    EXPECT_EQ(gun->GetTakeFocusGuid(), 999u);
    EXPECT_EQ(gun->GetWeapon(), nullptr);
    EXPECT_EQ(player->GetFocusObjectGUID(), 999u);
}

// CanUse and TakeFocus are separate steps. CanUse turns the second player away, yet a direct
// TakeFocus for him succeeds and replaces the holder, so code that wants the gun kept for its
// holder has to ask CanUse first.
TEST_F(GunServer, WhileHeldOnlyTheHolderMayUseItAndReturningLeavesTheAim) {
    KX_ServerActor_Player* const player = MakeServerPlayer();
    KX_ServerActor_Player* const other = MakeServerPlayer(kPlayer + 1);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(other, nullptr);
    KX_ServerEntity_HeavyMachineGunEmplacement* const gun = LoadGun(GunRecord(3));
    ASSERT_NE(gun, nullptr);
    ASSERT_TRUE(gun->TakeFocus(kPlayer));
    EXPECT_TRUE(gun->CanUse(kPlayer));
    EXPECT_FALSE(gun->CanUse(kPlayer + 1));
    ASSERT_TRUE(gun->TakeFocus(kPlayer + 1)) << "a second user replaces the first";
    EXPECT_EQ(gun->GetTakeFocusGuid(), kPlayer + 1);

    const Tavik_Matrix_3x3 aimed = Orientation::BuildEuler(Tavik_Euler_3(0.1f, 0.3f, 0.0f));
    // Set after the change of holder, so that what is read back below is the direction in force
    // when the gun was given up.
    gun->SetOrientation(aimed);
    gun->ReturnFocus(kPlayer + 1);
    EXPECT_EQ(gun->GetTakeFocusGuid(), 999u);
    EXPECT_NEAR(YawOf(gun->GetOrientation()), 0.3f, 1.0e-4f) << "the heavy machine gun stays where it was left";
}

// ---- The holder's commands --------------------------------------------------------------------------------

TEST_F(GunServer, TheHoldersCommandsAimTheGunAndPlaceAndCrouchHim) {
    KX_ServerActor_Player* const player = MakeServerPlayer();
    ASSERT_NE(player, nullptr);
    KX_ServerEntity_HeavyMachineGunEmplacement* const gun = LoadGun(GunRecord(3));
    ASSERT_NE(gun, nullptr);
    // The commands below act on the gun's holder, so focus has to be taken before they are sent.
    HeldMessage take = TakeFocusMessage(kPlayer);
    ASSERT_TRUE(gun->HandleMessage(&take.message));

    // Offered by the player he reaches the gun: the aim is taken unclamped.
    HeldMessage crouched = Commands(kGun, true, 1.2f, 0.1f);
    // Handed to the player and not to the gun: the check on the gun's yaw shows that he passes the
    // message on to the emplacement he has in focus.
    EXPECT_TRUE(player->HandleMessage(&crouched.message));
    EXPECT_NEAR(Orientation::SplitEuler(gun->GetOrientation()).y, 1.2f, 1.0e-4f);
    EXPECT_NEAR(Orientation::SplitEuler(gun->GetOrientation()).x, 0.1f, 1.0e-4f);
    EXPECT_EQ(player->GetPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    ASSERT_NE(player->GetDynamicObject(), nullptr);
    // His body is set inactive while he holds the gun, since his position now comes from the
    // commands.
    EXPECT_TRUE(player->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    EXPECT_EQ(player->GetBBIndex(), KX_BoundingBox_System::kPlayerCrouched);

    HeldMessage standing = Commands(kGun, false, 0.2f, 0.0f);
    // This one goes straight to the gun and makes the holder stand up. It also leaves a yaw of
    // 0.2, the value the two ignored messages below must not disturb.
    EXPECT_TRUE(gun->HandleMessage(&standing.message));
    EXPECT_EQ(player->GetBBIndex(), KX_BoundingBox_System::kPlayerStanding);

    // Another gun's commands, or commands cut short of the GUID, change nothing.
    HeldMessage elsewhere = Commands(kGun + 7, true, 2.0f, 0.0f);
    EXPECT_TRUE(gun->HandleMessage(&elsewhere.message));
    HeldMessage cut = Commands(kGun, true, 2.0f, 0.0f, 27);
    EXPECT_TRUE(gun->HandleMessage(&cut.message));
    // Both ignored messages asked for a yaw of 2.0 and a crouch, so either one getting through
    // would show in the aim or in the bounding box.
    EXPECT_NEAR(Orientation::SplitEuler(gun->GetOrientation()).y, 0.2f, 1.0e-4f);
    EXPECT_EQ(player->GetBBIndex(), KX_BoundingBox_System::kPlayerStanding);
}

// The data is split by how often it changes: limits and rest travel in the create message, the
// current holder in the update. A free gun sends 999.
TEST_F(GunServer, TheUpdateCarriesTheHolderAndTheCreateTheLimits) {
    KX_ServerEntity_HeavyMachineGunEmplacement* const gun = LoadGun(GunRecord(3, 0.5f));
    ASSERT_NE(gun, nullptr);
    KX_Msg_GunEmplacement_Create create;
    gun->FillCreate(create);
    EXPECT_FLOAT_EQ(create.m_fMinYaw, -0.5f);
    EXPECT_FLOAT_EQ(create.m_fMaxPitch, 0.25f);
    // The rest is sent as Euler angles; the loose tolerance again allows for the packed form it
    // was loaded from.
    EXPECT_NEAR(create.m_xRest.y, 0.5f, 3.0e-3f);
    Bytes bytes(KX_Msg_GunEmplacement_Create::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(create.Write(writer));
    EXPECT_EQ(writer.BytesLeft(), 0u) << "176 bytes";

    KX_Msg_GunEmplacement_ClientUpdate update;
    gun->FillUpdate(update);
    EXPECT_EQ(update.m_xFocus.m_uHolderGUID, 999u);
    // Filled with 0xEE so that a zero the writer put there can be told from a byte it left out.
    Bytes updateBytes(KX_Msg_GunEmplacement_ClientUpdate::kDataSize, 0xEE);
    Tavik_DataWriter updateWriter(updateBytes.data(), static_cast<uint32_t>(updateBytes.size()));
    ASSERT_TRUE(update.Write(updateWriter));
    EXPECT_EQ(updateBytes[68], 0x00);
    // 999 is 0x000003E7 and is written big-endian, so bytes 68 to 71 hold 00 00 03 E7. The first
    // and last of them pin down both offset and byte order.
    EXPECT_EQ(updateBytes[71], 0xE7) << "the holder 999 at 68";
    EXPECT_EQ(updateBytes[72], 0x00) << "the anim flag byte";
}

}  // namespace KX_ServerEntity_GunEmplacement_test_scope
}  // namespace
