// The pill box's server half: buried and waking, the crush at emergence, sabotage and death, the level
// body under an aiming gun, its update and its record.
#include "game/machines/KX_ServerEntity_PillBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FieldList.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_NetMsg.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/fx/KX_Msg_GlobalPFX.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "tests/game/machines/TurretTestSupport.h"
#include "tools/lib/TurretRecordWriter.h"

namespace {
namespace KX_ServerEntity_PillBox_test_scope {

using drone_test::CountId;
using drone_test::SentMessages;
using turret_test::TestPillBox;

// Drives a server-side pill box through messages and calls to Update, then checks its state
// through accessors and its outgoing traffic through the recorded messages. MakeUp supplies a box
// that is past its wake, while the tests of the buried state and of the record build theirs
// directly. The message log keeps growing during a test, so a test that counts messages clears it
// first or allows for what is already there. Towards the end the subject shifts from behaviour to
// bytes: the level record, the registered layout of update 84 and the shared turret update.
constexpr uint32_t kPillBox = 7100;
constexpr uint32_t kPlayer = 50;
constexpr int32_t kEnemyType = 4;  // allegiance group 0

class PillBox : public turret_test::TurretWorld {
protected:
    // A pill box of group 1 that has been activated and has finished waking.
    TestPillBox* MakeUp() {
        auto* const pillBox = new TestPillBox(kPillBox);
        // Group 1 differs from the group 0 of kEnemyType, so the actors the tests stand nearby
        // belong to another side.
        pillBox->SetAllegianceGroup(1);
        Activate(pillBox);
        // This has to follow Activate, because activation loads five seconds into the wake delay
        // and would overwrite a zero set earlier.
        pillBox->SetWakeDelay(0.0f);
        pillBox->SetTargetingTimer(0.0f);
        return pillBox;
    }
    // Only the id is filled in, as activation needs no payload. The box must report the message as
    // handled even when it is already awake, since one test sends it twice.
    static void Activate(TestPillBox* pillBox) {
        Tavik_Message message;
        message.m_usID = KX_ServerEntity_AutomatedTurret::kMessageActivate;
        EXPECT_TRUE(pillBox->HandleMessage(&message));
    }
    // The part goes into the passed word, not the bone word, because that is where a hit on the
    // exposed part is told from any other.
    static KX_Msg_Damage Damage(uint32_t weapon, uint32_t part, float amount) {
        KX_Msg_Damage damage;
        damage.m_uWeapon = weapon;
        damage.m_uPassedWord = part;
        damage.m_fTotalDamage = amount;
        damage.m_uAttackerGuid = kPlayer;
        return damage;
    }
};

TEST_F(PillBox, ActivationWakesItForFiveSecondsAndASecondOneDoesNotRestartTheWake) {
    auto* const pillBox = new TestPillBox(kPillBox);
    Activate(pillBox);
    EXPECT_TRUE(pillBox->IsTurretActive());
    EXPECT_FLOAT_EQ(pillBox->GetWakeDelay(), 5.0f);
    // One Update takes one frame's game time off the delay. Without this step a restarted wake
    // would also read 5.0 and the second activation would prove nothing.
    pillBox->Update();
    const float left = pillBox->GetWakeDelay();
    EXPECT_FLOAT_EQ(left, 5.0f - Tavik_Timers::s_fGameTime);
    Activate(pillBox);
    EXPECT_FLOAT_EQ(pillBox->GetWakeDelay(), left);
}

TEST_F(PillBox, DamageWhileBuriedDoesNothing) {
    auto* const pillBox = new TestPillBox(kPillBox);
    const float health = pillBox->GetHealth();
    // Weapon 4 on the exposed part is the very hit that breaks a box that is up, so the box being
    // buried is what makes the difference here.
    const KX_Msg_Damage damage = Damage(4, KX_ServerEntity_PillBox::kExposedPart, 30.0f);
    pillBox->TakeDamageByMessage(&damage);
    EXPECT_FLOAT_EQ(pillBox->GetHealth(), health);
    EXPECT_FALSE(pillBox->IsBroken());
}

TEST_F(PillBox, ARifleShotOnTheExposedPartBreaksItOnceAndTellsTheClientAtOnce) {
    TestPillBox* const pillBox = MakeUp();
    SentMessages().clear();
    // A single point of damage leaves health above zero, which separates breaking from dying: the
    // break comes from the weapon and the part, not from lost health.
    const KX_Msg_Damage rifle = Damage(4, KX_ServerEntity_PillBox::kExposedPart, 1.0f);
    pillBox->TakeDamageByMessage(&rifle);
    EXPECT_TRUE(pillBox->IsBroken());
    EXPECT_GT(pillBox->GetHealth(), 0.0f);
    // This assertion stops the test before back() could be called on an empty log. It also shows
    // that the update goes out from the damage call itself, as no Update has run.
    ASSERT_EQ(drone_test::CountSent(84, kPillBox), 1);
    EXPECT_EQ(SentMessages().back().data.size(), 68u);
    // Byte 65 is the first of the three derived bytes that end the 68-byte turret update (65 to
    // 67), and the pill box sends its broken flag there.
    EXPECT_EQ(SentMessages().back().data[65], 1);
    // The log is not cleared in between, so a count still at 1 means the second hit sent no
    // further update.
    pillBox->TakeDamageByMessage(&rifle);
    EXPECT_EQ(drone_test::CountSent(84, kPillBox), 1);
}

// The real rifle's report of a hit on the exposed part: the part's attachment id rides in the damage
// record's passed word, a small bone number in the bone word.
TEST_F(PillBox, ARealRifleHitOnTheExposedPartSabotagesItAndOneElsewhereDoesNot) {
    // The two failing rows each change one condition of the first: the second keeps weapon 4 but
    // hits attachment 0, the third keeps the exposed part but uses weapon 8. Both conditions must
    // hold for a break.
    const struct {
        const char* name;
        uint32_t weapon;
        uint32_t attachment;
        bool broken;
    } cases[] = {
        {"the rifle on the exposed part", 4, KX_ServerEntity_PillBox::kExposedPart, true},
        {"the rifle on the body", 4, 0, false},
        {"another weapon on the exposed part", 8, KX_ServerEntity_PillBox::kExposedPart, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TestPillBox* const pillBox = MakeUp();
        KX_Msg_Damage damage;
        ASSERT_TRUE(drone_test::RealWeaponHitDamage(row.weapon, kPlayer, kPillBox, row.attachment, 7,
                                                    Tavik_Vector_3(0.0f, 1.0f, 0.0f), damage));
        // The bone number passes through unchanged beside the attachment id, so the two words
        // cannot have been mixed up in the report.
        EXPECT_EQ(damage.m_iBoneId, 7);
        pillBox->TakeDamageByMessage(&damage);
        EXPECT_EQ(pillBox->IsBroken(), row.broken);
        // The next row builds another box under the same guid, so this one has to go first.
        delete pillBox;
    }
}

// The hand-built counterpart of the test above: weapon 5 on the right part, then weapon 4 on a
// part id that is not the exposed one.
TEST_F(PillBox, OtherHitsDoNotBreakIt) {
    for (const KX_Msg_Damage& damage :
         {Damage(5, KX_ServerEntity_PillBox::kExposedPart, 1.0f), Damage(4, 0x1234, 1.0f)}) {
        TestPillBox* const pillBox = MakeUp();
        pillBox->TakeDamageByMessage(&damage);
        EXPECT_FALSE(pillBox->IsBroken());
        delete pillBox;
    }
}

TEST_F(PillBox, AKillOfWeaponEightyFourLeavesNoEffectAndNoBrokenFlag) {
    TestPillBox* const pillBox = MakeUp();
    SentMessages().clear();
    // The amount is far beyond the box's health. Weapon 84 still kills, but the death skips both
    // the effect and the broken flag that another weapon's kill brings.
    const KX_Msg_Damage quiet = Damage(84, 0, 1.0e30f);
    pillBox->MakeDeadByMessage(&quiet);
    EXPECT_LE(pillBox->GetHealth(), 0.0f);
    EXPECT_FALSE(pillBox->IsBroken());
    EXPECT_EQ(CountId(KX_Msg_GlobalPFX::kMessageID), 0);
    delete pillBox;

    TestPillBox* const loud = MakeUp();
    const KX_Msg_Damage shell = Damage(13, 0, 1.0e30f);
    loud->MakeDeadByMessage(&shell);
    EXPECT_TRUE(loud->IsBroken());
    // The log was last cleared before the quiet kill, so this single effect belongs to the second
    // box, and the total also confirms that the first sent none.
    EXPECT_EQ(CountId(KX_Msg_GlobalPFX::kMessageID), 1);
    // Once dead it does not die again.
    loud->MakeDeadByMessage(&shell);
    EXPECT_EQ(CountId(KX_Msg_GlobalPFX::kMessageID), 1);
}

TEST_F(PillBox, WithoutAWeaponItStaysQuietAndDiesCleanly) {
    TestPillBox* const pillBox = MakeUp();
    pillBox->DropWeapon();
    // A possible target stands ten units off, so an empty world cannot be the reason why the box
    // has none.
    drone_test::DroneWorld::Stand(100, Tavik_Vector_3(0.0f, 0.0f, 10.0f), kEnemyType);
    pillBox->Update();
    EXPECT_FALSE(pillBox->HasTarget());
    const KX_Msg_Damage shell = Damage(13, 0, 1.0e30f);
    // Weapon 13 takes the loud way of dying, which must also get through when GetWeapon has
    // nothing to give.
    pillBox->MakeDeadByMessage(&shell);
    EXPECT_LE(pillBox->GetHealth(), 0.0f);
}

TEST_F(PillBox, EmergenceKillsWhatStandsWithinThreeUnitsButNotItself) {
    TestPillBox* const pillBox = MakeUp();
    // The actors stand at 2.9 and 3.1 units, just either side of the limit of three, and on
    // different axes, so the distance has to be measured over the ground and not along one axis.
    drone_test::StandingActor* const near = drone_test::DroneWorld::Stand(100, Tavik_Vector_3(0.0f, 0.0f, 2.9f), kEnemyType);
    drone_test::StandingActor* const far = drone_test::DroneWorld::Stand(101, Tavik_Vector_3(3.1f, 0.0f, 0.0f), kEnemyType);
    // Both are made damageable, so the far one survives because of its distance and not because it
    // cannot be hurt.
    near->SetDamageable(true);
    far->SetDamageable(true);
    // With 5000 health the near actor shows that the crush is meant to kill outright, not merely
    // to wound.
    near->SetHealth(5000.0f);
    // MakeUp cleared the wake delay by hand, so the moment of emergence is set by hand too; the
    // next Update then carries out the crush.
    pillBox->m_bEmerged = true;
    SentMessages().clear();
    pillBox->Update();
    EXPECT_LE(near->GetHealth(), 0.0f);
    EXPECT_GT(far->GetHealth(), 0.0f);
    // The box lies at distance zero from itself, inside the radius, and so must be left out of its
    // own crush.
    EXPECT_GT(pillBox->GetHealth(), 0.0f);
    EXPECT_EQ(CountId(KX_Msg_ClientExplosion::kMessageID), 1);
}

TEST_F(PillBox, TheBodyStaysLevelWhileTheGunPitchesTowardsATargetAbove) {
    TestPillBox* const pillBox = MakeUp();
    // With y pointing down, -8 is eight units up. At four units out that is an elevation of about
    // 63 degrees from the origin, while the gun is expected at 0.392699 radians, or 22.5 degrees,
    // after this Update.
    drone_test::DroneWorld::Stand(100, Tavik_Vector_3(0.0f, -8.0f, 4.0f), kEnemyType);
    // The target is assigned directly, so the test does not depend on the box's own search finding
    // it.
    pillBox->SetTarget(100);
    pillBox->SetTargetingTimer(5.0f);
    pillBox->Update();
    EXPECT_NEAR(KX_EmplacementOrientation::SplitEuler(pillBox->GetOrientation()).x, 0.0f, 1e-5f);
    ASSERT_NE(pillBox->GetWeapon(), nullptr);
    // The pitch is compared without its sign, so this fixes how far the gun tilts but not which
    // sign means up.
    EXPECT_NEAR(std::fabs(KX_EmplacementOrientation::SplitEuler(pillBox->GetWeapon()->GetOrientation()).x),
                0.392699f, 1e-3f);
}

TEST_F(PillBox, WithoutATargetThePatrolTurnsBackBeyondSixtyThreeDegrees) {
    TestPillBox* const pillBox = MakeUp();
    // 1.09 radians is about 62.5 degrees, still inside the limit, so the step made by this one
    // Update has to carry the offset over it.
    pillBox->SetPatrolOffset(1.09f);
    // The speed is read before Update because its sign flips there, and the expected offset
    // further down needs the old value. It must be positive, or the step would lead away from the
    // limit.
    const float speed = pillBox->GetPatrolSpeed();
    ASSERT_GT(speed, 0.0f);
    pillBox->Update();
    EXPECT_LT(pillBox->GetPatrolSpeed(), 0.0f);
    // The overshoot is not pulled back.
    EXPECT_FLOAT_EQ(pillBox->GetPatrolOffset(), 1.09f + speed * Tavik_Timers::s_fGameTime);
    // Without a target the body's yaw follows the patrol offset itself, including the part beyond
    // the limit.
    EXPECT_NEAR(KX_EmplacementOrientation::SplitEuler(pillBox->GetOrientation()).y, pillBox->GetPatrolOffset(), 1e-4f);
}

TEST_F(PillBox, ABrokenPillBoxNeverTargetsNorFires) {
    TestPillBox* const pillBox = MakeUp();
    const KX_Msg_Damage rifle = Damage(4, KX_ServerEntity_PillBox::kExposedPart, 1.0f);
    pillBox->TakeDamageByMessage(&rifle);
    drone_test::DroneWorld::Stand(100, Tavik_Vector_3(0.0f, 0.0f, 10.0f), kEnemyType);
    // Twenty updates are run because a target might be taken up on a later frame than the first.
    for (int frame = 0; frame < 20; ++frame) {
        pillBox->Update();
        EXPECT_FALSE(pillBox->HasTarget());
        // Breaking leaves the weapon in place, so it can still be asked whether it fires.
        EXPECT_FALSE(pillBox->GetWeapon()->IsFiring());
    }
}

TEST_F(PillBox, TheRecordRoundTripsAndABuriedOneIgnoresOtherBodies) {
    // The broken field is given as 7 to show that any such value is read as a plain flag: it comes
    // back as 1 when the box is written out below.
    const std::vector<uint8_t> bytes = tools::TurretRecordWriter::PillBoxRecord(
        {.broken = 7, .wakeDelay = 2.5f, .turret = {.flags = 0, .group = 2, .messageSets = {30, 0xFFFF}}});
    TestPillBox pillBox(kPillBox);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(pillBox.InitialiseFromChunkBuffer(reader));
    // Nothing may be left over, otherwise whatever follows this record in a level would be read
    // from the wrong place.
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_TRUE(pillBox.IsBroken());
    EXPECT_FLOAT_EQ(pillBox.GetWakeDelay(), 2.5f);
    EXPECT_EQ(pillBox.GetTargetMessageSet(), 30);
    EXPECT_EQ(pillBox.GetBBIndex(), 9);
    // The 0xEE filling makes a byte that the writer skipped show up in the comparison, where a
    // zero might pass for a real value.
    std::vector<uint8_t> written(pillBox.GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(pillBox.FillInChunkBuffer(writer));
    // GetChunkBufferSize may give more than is written, so the buffer is cut to the writer's
    // position before the comparison.
    written.resize(writer.GetPosition());
    EXPECT_EQ(written, tools::TurretRecordWriter::PillBoxRecord(
                           {.broken = 1, .wakeDelay = 2.5f, .turret = {.flags = 0, .group = 2, .messageSets = {30, 0xFFFF}}}));
}

TEST_F(PillBox, ItsUpdateLayoutHasFourteenFieldsOverSixtyEightBytes) {
    // The layouts are kept in one registry shared by the whole program. Clearing it first rules
    // out an earlier registration, and clearing it at the end keeps this one from other tests.
    Tavik_NetMsg::DestroyAll();
    ASSERT_TRUE(KX_Entity_System::RegisterUpdateMessage(84, KX_ServerEntity_PillBox::kClassification));
    const Tavik_NetMsg* const layout = Tavik_NetMsg::Find(84, KX_ServerEntity_PillBox::kClassification);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetNumFields(), 14);
    EXPECT_EQ(layout->GetDataSize(), 68);
    Tavik_NetMsg::DestroyAll();
}

TEST_F(PillBox, TheTurretUpdateKeepsItsFiringByteInTheRecordsLastByteAndItsOwnAfterIt) {
    KX_Msg_AutomatedTurret_ClientUpdate update;
    // Every byte gets a value of its own, so two fields written in each other's place cannot go
    // unnoticed.
    update.m_xPhysical.m_ucTextureAnimationSequence = 0x11;
    update.m_ucFiring = 0x22;
    update.m_ucActive = 0x33;
    update.m_aucDerived[0] = 0x44;
    update.m_aucDerived[2] = 0x55;
    EXPECT_EQ(Tavik_FieldList::GetSize(update), KX_Msg_AutomatedTurret_ClientUpdate::kDataSize);
    std::vector<uint8_t> bytes(KX_Msg_AutomatedTurret_ClientUpdate::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(update.Write(writer));
    EXPECT_EQ(bytes[62], 0x11);
    EXPECT_EQ(bytes[KX_Msg_AutomatedTurret_ClientUpdate::kOffsetFiring], 0x22);
    EXPECT_EQ(bytes[KX_Msg_AutomatedTurret_ClientUpdate::kOffsetActive], 0x33);
    EXPECT_EQ(bytes[KX_Msg_AutomatedTurret_ClientUpdate::kOffsetDerived], 0x44);
    EXPECT_EQ(bytes[67], 0x55);
    KX_Msg_AutomatedTurret_ClientUpdate back;
    Tavik_DataReader whole(bytes.data(), 68);
    ASSERT_TRUE(back.Read(whole));
    EXPECT_EQ(back.m_ucFiring, 0x22);
    EXPECT_EQ(back.m_aucDerived[2], 0x55);
    // The same object is read into again on purpose. It still holds 0x33 as its active byte from
    // the full read, so the zero below shows that a failed read clears it.
    Tavik_DataReader cut(bytes.data(), 67);
    EXPECT_FALSE(back.Read(cut)) << "one byte short is no update";
    EXPECT_EQ(back.m_ucActive, 0) << "and leaves nothing of it";
}

TEST_F(PillBox, AnotherRecordVersionKeepsTheDefaults) {
    const std::vector<uint8_t> bytes = tools::TurretRecordWriter::PillBoxRecord({.version = 3});
    TestPillBox pillBox(kPillBox);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // An unfamiliar version still counts as a successful read; the box simply keeps the values it
    // was built with.
    ASSERT_TRUE(pillBox.InitialiseFromChunkBuffer(reader));
    EXPECT_FALSE(pillBox.IsBroken());
    EXPECT_EQ(pillBox.GetTargetMessageSet(), 0xFFFF);
}

}  // namespace KX_ServerEntity_PillBox_test_scope
}  // namespace
