// The train's machine gun on both halves: the heavy machine gun's defaults with a body the dynamics leave
// alone, the rail turned by the look input (its stops, its self-brake, the button fallback), its turning
// sound, its pivot and use messages, the players-only rule and the rider's seat within the train's dynamics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/net/Tavik_Message.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Dynamics.h"
#include "game/machines/KX_ClientEntity_TrainMachineGunEmplacement.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_ServerEntity_TrainMachineGunEmplacement.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "tests/game/machines/TurningGunTestSupport.h"

namespace {
namespace KX_TrainMachineGunEmplacement_test_scope {

using namespace turning_gun_test;
using Train = KX_ClientEntity_TrainMachineGunEmplacement;
using ServerTrain = KX_ServerEntity_TrainMachineGunEmplacement;
using Angles = KX_EmplacementOrientation;

constexpr uint16_t kType = 0x8026;
constexpr uint32_t kMaster = 7700;
constexpr uint32_t kStickX = TAVIK_AXIS_CONTROLLER_BASE + TAVIK_CONTROLLER_AXIS_STICK_X;

// Both halves of one gun come from the same record in SetUp, so a test can compare them or drive
// the client half alone. Objects handed to the dynamics by a test are remembered in m_apxObjects,
// because TearDown has to give their blocks back itself.
class TrainGun : public TurningGunWorld {
protected:
    void SetUp() override {
        TurningGunWorld::SetUp();
        ASSERT_TRUE(MakeGun(kType, GunRecord(3, 0.0f), m_pxServer, m_pxTrain));
    }
    void TearDown() override {
        // The independent systems were given raw pointers to the objects below, so they go first;
        // released in the other order, the dynamics would still hold blocks that had already been
        // returned.
        KX_Dynamics::Shutdown();
        for (Tavik_Dynamic_Object* object : m_apxObjects) {
            Tavik_Dynamics_System::ReleaseDynamicsBlock(object);
        }
        TurningGunWorld::TearDown();
    }

    // The local player holding the gun, his look stick at the value.
    GunPlayer* HoldWithStick(float stick) {
        // The player has to exist before TakeFocus, which refuses a GUID that is no player's. The
        // check is an EXPECT because a gtest ASSERT can't be used in a function that returns a
        // value.
        GunPlayer* const player = MakeClientPlayer();
        EXPECT_TRUE(m_pxTrain->TakeFocus(kPlayer));
        SetAxisSlot(Train::kSlotLookHorizontal, kStickX, stick);
        return player;
    }

    // A failed allocation is recorded as a test failure and comes back as null, so a caller that
    // goes on to use the object should check it first. The position is a world position; the place
    // within a train is given separately when the object is inserted.
    Tavik_Dynamic_Object* NewObject(const Tavik_Vector_3& position) {
        Tavik_Dynamic_Object* object = nullptr;
        Tavik_Dynamics_System::AllocateDynamicsBlock(object, TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
        EXPECT_NE(object, nullptr);
        if (object != nullptr) {
            object->SetPosition(position);
            m_apxObjects.push_back(object);
        }
        return object;
    }

    // The player is told he rides the master (his body comes later, so the system holds no record of him).
    static void TellRide(GunPlayer& player) {
        // The message lives on the stack and borrows the vector's memory, so both must outlast
        // HandleMessage. A failed ASSERT in here ends this helper but not the test that called it.
        KX_Msg_RideParent ride;
        ride.m_uParentGuid = kMaster;
        std::vector<uint8_t> bytes(KX_Msg_RideParent::kDataSize, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(ride.Write(writer));
        Tavik_Message message;
        message.m_usID = KX_Msg_RideParent::kMessageID;
        message.m_uDestination = kPlayer;
        message.m_pData = bytes.data();
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        player.HandleMessage(&message);
        ASSERT_EQ(player.GetParentDynamicsGUID(), kMaster);
    }

    // The place comes back as copies rather than as the record's own pointers, so a test can read
    // it before and after ReturnFocus without the first reading changing under it. If the train
    // holds no record of the player, the failure is noted and both outputs keep their old values.
    static void RelativePlace(Tavik_Matrix_3x3& orientation, Tavik_Vector_3& position) {
        const Tavik_Matrix_3x3* relativeOrientation = nullptr;
        const Tavik_Vector_3* relativePosition = nullptr;
        ASSERT_NE(KX_Dynamics::GetPosAndOriRelativeToIndependentDynamicsSystem(kMaster, kPlayer, &relativeOrientation,
                                                                               &relativePosition),
                  nullptr);
        orientation = *relativeOrientation;
        position = *relativePosition;
    }

    ServerTrain* m_pxServer = nullptr;
    Train* m_pxTrain = nullptr;
    std::vector<Tavik_Dynamic_Object*> m_apxObjects;
};

TEST_F(TrainGun, TheServerHalfIsTheMachineGunWithABodyTheDynamicsLeaveAlone) {
    EXPECT_EQ(m_pxServer->GetClassification(), kType);
    EXPECT_EQ(m_pxServer->GetWeaponType(), 2u);
    ASSERT_NE(m_pxServer->GetDynamicObject(), nullptr);
    EXPECT_TRUE(m_pxServer->GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    EXPECT_EQ(m_pxTrain->GetClassification(), kType);
    EXPECT_EQ(m_pxTrain->GetWeaponType(), 2u);
}

TEST_F(TrainGun, OnlyAPlayerTakesIt) {
    MakeGunner();
    // The gunner is a real entity and is still refused. 999 is also what the gun reports as its
    // holder while it is free, so the check after the two attempts shows that neither left a
    // holder behind.
    EXPECT_FALSE(m_pxTrain->TakeFocus(kGunner));
    EXPECT_FALSE(m_pxTrain->TakeFocus(999));
    EXPECT_EQ(m_pxTrain->GetHolderGUID(), 999u);
    MakeClientPlayer();
    EXPECT_TRUE(m_pxTrain->TakeFocus(kPlayer));
}

TEST_F(TrainGun, AHeldStickTurnsTheRailToItsStopAndTheAimStaysWithinItsLimitsOnTheRail) {
    HoldWithStick(1.0f);
    // The aim starts well past its limit of 0.5, so the check below can pass only if it was pulled
    // back. With the rail at its stop the gun then points 1.41372 + 0.5 = 1.91372 from rest.
    m_pxTrain->SetAimAngles(Tavik_Euler_3(0.0f, 2.0f, 0.0f));
    // The stop is 1.41372 radians, about 81 degrees. The frame count is far more than the turn
    // needs, so the result doesn't depend on how fast the rail gathers speed.
    for (int frame = 0; frame < 600; ++frame) {
        m_pxTrain->HandleInput();
    }
    EXPECT_FLOAT_EQ(m_pxTrain->GetRailYawAngle(), 1.41372f);
    EXPECT_FLOAT_EQ(m_pxTrain->GetYawOffset(), 1.41372f);
    EXPECT_FLOAT_EQ(m_pxTrain->GetAimAngles().y, 0.5f) << "the record's yaw limit, measured from the rail";
    // The second run starts at the positive stop and has to cross the whole range of 2.82744
    // radians, which also shows that a rail resting on its stop can leave it again.
    SetAxisSlot(Train::kSlotLookHorizontal, kStickX, -1.0f);
    for (int frame = 0; frame < 600; ++frame) {
        m_pxTrain->HandleInput();
    }
    EXPECT_FLOAT_EQ(m_pxTrain->GetRailYawAngle(), -1.41372f);
}

TEST_F(TrainGun, WithoutAStickTheLookButtonsTurnIt) {
    // The stick slot is bound but reads zero, which is what lets the buttons take over. Left is
    // the negative direction, as it is for a stick at -1, and a single frame is enough to show it.
    HoldWithStick(0.0f);
    SetKeySlot(Train::kSlotLookLeft, 0, 255);
    m_pxTrain->HandleInput();
    EXPECT_LT(m_pxTrain->GetRailRate(), 0.0f);
    EXPECT_LT(m_pxTrain->GetRailYawAngle(), 0.0f);
}

// The factor is the share of the rail's rate that is left after one frame of the given step; a
// negative one means the rail now turns the other way.
struct BrakeRow {
    const char* name;
    float step;
    float factor;
};

class TrainBrake : public TrainGun, public testing::WithParamInterface<BrakeRow> {};

// For a step of 0.125 the factor is 1 - 1.5 * min(0.5, 1) = 0.25, so a rate of 0.8 falls to 0.2.
// From a step of 0.25 on the cap holds the factor at -0.5; without it half a second would give 1 -
// 1.5 * 2 = -2 and the rail would speed up backwards.
TEST_P(TrainBrake, ALetGoRailSlowsBy1Minus1Point5TimesMin4dt1) {
    HoldWithStick(0.005f);  // inside the dead zone
    Tavik_Timers::s_fGameTime = GetParam().step;
    m_pxTrain->SetRail(0.2f, 0.8f);
    m_pxTrain->HandleInput();
    EXPECT_NEAR(m_pxTrain->GetRailRate(), 0.8f * GetParam().factor, 1.0e-5f);
    // The yaw moves by the rate after braking, not before. With a step of 0.125 that is 0.2 + 0.2
    // * 0.125 = 0.225, where the old rate would have given 0.3.
    EXPECT_NEAR(m_pxTrain->GetRailYawAngle(), 0.2f + 0.8f * GetParam().factor * GetParam().step, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, TrainBrake,
                         testing::Values(BrakeRow{"ASixtieth", 1.0f / 60.0f, 1.0f - 1.5f * 4.0f / 60.0f},
                                         BrakeRow{"AnEighth", 0.125f, 0.25f},
                                         BrakeRow{"HalfASecondReversesIt", 0.5f, -0.5f}),
                         [](const testing::TestParamInfo<BrakeRow>& info) { return std::string(info.param.name); });

TEST_F(TrainGun, TheTurningSoundPlaysWhileTheRailMovesAndNotAfterTheHolderLetsGo) {
    HoldWithStick(1.0f);
    m_pxTrain->HandleInput();
    m_pxTrain->UpdateTurningSounds();
    // A handle below zero means no sound is playing, so zero is a valid one.
    const int32_t first = m_pxTrain->GetTurningSound();
    ASSERT_GE(first, 0);
    EXPECT_EQ(SS::GetSoundID(first), Train::kTurningSound);
    EXPECT_NEAR(Sound(first)->m_fVolume, 0.25f, 1.0e-5f) << "a slow rail at the least volume";
    EXPECT_NEAR(Sound(first)->m_fPitch, 0.9f + 0.2f * std::fabs(m_pxTrain->GetRailRate()), 1.0e-5f);

    // Still: a turn of no more than 0.05 per second of the frame stops it.
    m_pxTrain->SetRail(0.3f, 0.0f);
    m_pxTrain->UpdateTurningSounds();
    EXPECT_LT(m_pxTrain->GetTurningSound(), 0);
    // The stick is still held over from the start of the test, so this frame sets the rail moving
    // again.
    m_pxTrain->HandleInput();
    m_pxTrain->UpdateTurningSounds();
    EXPECT_GE(m_pxTrain->GetTurningSound(), 0) << "the next movement makes a new one";

    m_pxTrain->ReturnFocus();
    EXPECT_LT(m_pxTrain->GetTurningSound(), 0);
    EXPECT_EQ(m_pxTrain->GetRailYawAngle(), 0.0f);
    // ReturnFocus has just put the rail back to zero. If the next update compared that with the
    // yaw from before, it would hear a turn and start a sound with nobody at the gun.
    m_pxTrain->Update();
    EXPECT_LT(m_pxTrain->GetTurningSound(), 0) << "the rail's return to rest is no turn";
    // The sound system is asked as well, since a dropped handle would read as no sound while the
    // sound itself played on.
    EXPECT_EQ(SS::GetNumActiveSounds(), 0);
}

TEST_F(TrainGun, TheRailPivotStandsOnTheRailAheadOfTheOriginAndTheCameraTurnsAboutIt) {
    const Tavik_Vector_3 gun = m_pxTrain->GetCurrentPosition();
    Tavik_Vector_3 pivot = m_pxTrain->GetRailPivot();
    EXPECT_NEAR(pivot.z - gun.z, 1.29f, 1.0e-5f);
    EXPECT_NEAR(pivot.x - gun.x, 0.0f, 1.0e-5f);
    // A quarter turn carries the 1.29 ahead of the origin from +z to +x, so a pivot that ignored
    // the rail would fail on both axes.
    m_pxTrain->SetRail(0.5f * 3.14159265f, 0.0f);
    m_pxTrain->GetCameraPivotPosition(pivot);
    EXPECT_NEAR(pivot.x - gun.x, 1.29f, 1.0e-4f);
    EXPECT_NEAR(pivot.z - gun.z, 0.0f, 1.0e-4f);
    // The gun's world yaw is its aim on the rail plus the rail.
    m_pxTrain->SetAimAngles(Tavik_Euler_3(0.0f, 0.25f, 0.0f));
    // The expected yaw is 1.5708 + 0.25 = 1.8208; the gun itself stands at yaw zero.
    EXPECT_NEAR(Angles::SplitEuler(m_pxTrain->GetPhysicalOrientation()).y, 0.5f * 3.14159265f + 0.25f, 1.0e-4f);
}

TEST_F(TrainGun, ASwitchedOnGunOffersASecondUseMessage) {
    ASSERT_NE(m_pxTrain->GetUsableFlags() & Train::USABLE_FLAG_ON, 0u) << "the record switches it on";
    EXPECT_EQ(m_pxTrain->GetNumUseMessages(), 2u);
    EXPECT_EQ(m_pxTrain->GetUseMessage(1), Tavik_LocalisedText::GetString(999));
    EXPECT_EQ(m_pxTrain->GetUseMessage(0), Tavik_LocalisedText::GetString(766));
    // Just the one bit is cleared, so the change in the messages can't come from another flag.
    m_pxTrain->SetUsableFlags(m_pxTrain->GetUsableFlags() & ~Train::USABLE_FLAG_ON);
    EXPECT_EQ(m_pxTrain->GetNumUseMessages(), 1u);
    // Index 1 now lies past the count of one and still yields a text of its own, so the answer for
    // an index depends on the switch and not on the count.
    EXPECT_EQ(m_pxTrain->GetUseMessage(1), Tavik_LocalisedText::GetString(765));
}

TEST_F(TrainGun, WithoutAModelMuzzleAndCasingsLeaveTheRailPivot) {
    Tavik_Vector_3 muzzle;
    // The rail is turned first so that the pivot leaves its place at rest; a fallback that forgot
    // the rail would land about 1.82 units away.
    m_pxTrain->SetRail(0.5f * 3.14159265f, 0.0f);
    m_pxTrain->GetMuzzleFlashPosition(muzzle, 0, nullptr);
    const Tavik_Vector_3 pivot = m_pxTrain->GetRailPivot();
    EXPECT_NEAR((muzzle - pivot).Length(), 0.0f, 1.0e-5f) << "no model yet: the rail pivot";
    Tavik_Vector_3 casing;
    Tavik_Matrix_3x3 turn;
    Tavik_Vector_3 direction;
    m_pxTrain->GetShellCasingPosAndOri(casing, turn, direction);
    EXPECT_NEAR((casing - pivot).Length(), 0.0f, 1.0e-5f) << "not the world's origin";
}

// ---- The rider's seat -----------------------------------------------------------------------------------

TEST_F(TrainGun, ARiderGoesToTheSeatWithinTheTrainAndBackFacingAsHeCame) {
    GunPlayer* const player = MakeClientPlayer();
    const Tavik_Vector_3 trainAt(50.0f, -3.0f, 4.0f);
    Tavik_Dynamic_Object* const master = NewObject(trainAt);
    ASSERT_NE(master, nullptr);
    // The train stands away from the origin and is turned, so a seat computed without the train's
    // position or without its rotation can't match by accident.
    const Tavik_Matrix_3x3 trainFacing = Angles::BuildEuler(Tavik_Euler_3(0.0f, 0.7f, 0.0f));
    master->SetOrientation(trainFacing);
    KX_Dynamics::AddIndependentDynamicsSystem(kMaster, master);
    TellRide(*player);
    const Tavik_Matrix_3x3 came = Angles::BuildEuler(Tavik_Euler_3(0.0f, 0.3f, 0.0f));
    const Tavik_Vector_3 stood(1.0f, -1.0f, 2.0f);
    // The record keeps the orientation and place passed here, both relative to the train, and
    // these are what ReturnFocus has to bring back.
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, kPlayer, NewObject(trainAt + stood), came, stood);

    ASSERT_TRUE(m_pxTrain->TakeFocus(kPlayer));
    Tavik_Matrix_3x3 orientation;
    Tavik_Vector_3 position;
    RelativePlace(orientation, position);
    Tavik_Vector_3 use;
    m_pxTrain->GetUsePosition(use, 999);
    // The seat is 3 up and 1.25 ahead of the use position in the gun's own axes.
    const Tavik_Vector_3 seat = use + m_pxTrain->GetCurrentOrientation() * Tavik_Vector_3(0.0f, 3.0f, 1.25f);
    // World to train: take off the train's position, then turn by the transpose, which is the
    // inverse of a rotation.
    const Tavik_Vector_3 expected = trainFacing.TransposeTransform(seat - trainAt);
    EXPECT_NEAR(position.x, expected.x, 1.0e-4f);
    EXPECT_NEAR(position.y, expected.y, 1.0e-4f);
    EXPECT_NEAR(position.z, expected.z, 1.0e-4f);
    // The yaw is relative to the train, so 0.3 here is 0.7 + 0.3 = 1.0 in the world.
    EXPECT_NEAR(Angles::SplitEuler(orientation).y, 0.3f, 1.0e-4f) << "seated, he keeps his facing";

    m_pxTrain->ReturnFocus();
    RelativePlace(orientation, position);
    EXPECT_NEAR(position.x, stood.x, 1.0e-5f);
    EXPECT_NEAR(position.y, stood.y, 1.0e-5f);
    EXPECT_NEAR(position.z, stood.z, 1.0e-5f);
    EXPECT_NEAR(Angles::SplitEuler(orientation).y, 0.3f, 1.0e-4f) << "he leaves facing as he came";
}

TEST_F(TrainGun, AHolderOnTheGroundOrWithoutARecordInTheTrainIsNotMoved) {
    GunPlayer* const player = MakeClientPlayer();
    const Tavik_Vector_3 before = player->GetCurrentPosition();
    ASSERT_TRUE(m_pxTrain->TakeFocus(kPlayer));
    m_pxTrain->ReturnFocus();
    // Exact equality is meant: a player who rides nothing must not be written to at all, not even
    // with a place computed to be the same.
    EXPECT_EQ(player->GetCurrentPosition(), before);

    // Told he rides, but the train holds no record of him yet: nothing to seat, nothing to put back.
    Tavik_Dynamic_Object* const master = NewObject({50.0f, -3.0f, 4.0f});
    KX_Dynamics::AddIndependentDynamicsSystem(kMaster, master);
    TellRide(*player);
    ASSERT_TRUE(m_pxTrain->TakeFocus(kPlayer));
    const Tavik_Vector_3 stood(1.0f, -1.0f, 2.0f);
    // The record appears while he already holds the gun, after TakeFocus found nothing to save.
    // ReturnFocus must remember that and not write an unset place into the new record.
    KX_Dynamics::InsertIntoIndependentDynamicsSystem(kMaster, kPlayer, NewObject({51.0f, -4.0f, 6.0f}),
                                                     Tavik_Matrix_3x3(), stood);
    m_pxTrain->ReturnFocus();
    Tavik_Matrix_3x3 orientation;
    Tavik_Vector_3 position;
    RelativePlace(orientation, position);
    EXPECT_EQ(position, stood) << "not sent to a seat return place he never had";
}

}  // namespace KX_TrainMachineGunEmplacement_test_scope
}  // namespace
