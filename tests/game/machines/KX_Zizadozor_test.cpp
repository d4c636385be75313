// The twin-turret machine's two halves: which hits hurt which turret, the turrets' deaths and the
// collapse, the turrets' target rule and sweep, when they work at all, the record, the update and the
// client's turrets and collapse.
#include "game/machines/KX_ClientEntity_Zizadozor.h"
#include "game/machines/KX_ServerEntity_Zizadozor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_String.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/machines/KX_Msg_Zizadozor_ClientUpdate.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"
#include "tests/engine/cutscene/CameraCutsceneTestSupport.h"
#include "tests/engine/entities/Tavik_TriggerTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/machines/DroneTestSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ZizadozorRecordWriter.h"

namespace {
namespace KX_Zizadozor_test_scope {

using drone_test::CountId;
using drone_test::SentMessages;
using Machine = KX_ServerEntity_Zizadozor;
using Twin = KX_ClientEntity_Zizadozor;
using actor_world::ClipByHash;
using actor_world::OneBoneSkin;

// Server machine and client twin share this GUID, which is how the server half finds the twin
// whose markers tell it where its turrets are.
constexpr uint32_t kMachine = 6100;
constexpr float kPi = 3.14159265358979f;
// Turret 0's marker is one unit to the machine's left, turret 1's one to its right, both two up.
const Tavik_Vector_3 kMarker0(1.0f, 2.0f, 0.0f);
const Tavik_Vector_3 kMarker1(-1.0f, 2.0f, 0.0f);

// Tests load a server machine from a record and, where turrets have to aim or be hit, add a client
// twin under the same GUID. The server half takes the turrets' places from the twin's posed model,
// so a test that leaves out MakeTwin, or lets the drawn frame grow too old, gets a machine whose
// turrets do nothing. Messages are delivered straight to HandleMessage, and what the server sends
// is read back from SentMessages.
class ZizadozorWorld : public drone_test::DroneWorld {
public:
    void SetUp() override {
        DroneWorld::SetUp();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        Tavik_StaticMessage_System::Initialise();
        // The flag is a static shared with other tests. It is saved here and put back in TearDown,
        // so a test that sets it can't change the ones after it.
        m_bSavedCameraControl = Tavik_Render::s_bCutsceneHasCameraControl;
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        // The clips have to exist before a twin is made or a collapse starts, since the tests read
        // back their hashes and times from the models that play them.
        for (uint32_t clip : {Twin::kAnimation, Twin::kCollapseAnim, Twin::kExtraCollapseAnim, Twin::kTurret0DestroyAnim,
                              Twin::kTurret1DestroyAnim}) {
            ClipByHash(clip);
        }
        // The body gets both turret bones and a marker at each turret's place; these two markers
        // are what the hit and target tests measure from.
        OneBoneSkin(tools::NameForHash(Twin::kSkin, "skin_", ""), {{"left", kMarker0}, {"right", kMarker1}},
             {Twin::kTurret0Bone, Twin::kTurret1Bone});
        OneBoneSkin(tools::NameForHash(Twin::kExtraSkin, "skin_", ""));
        OneBoneSkin(tools::NameForHash(Twin::kTurretSkin, "skin_", ""));
    }
    void TearDown() override {
        Tavik_Render::s_bCutsceneHasCameraControl = m_bSavedCameraControl;
        Tavik_StaticMessage_System::Shutdown();
        DroneWorld::TearDown();
        Tavik_Shape_System::Reset();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
    }

    // The record goes through the same reader as a real one, so each test covers loading too.
    // Default fields give both turrets a health of 90, a yaw of 0 and no sweep fire.
    static Machine* Load(const tools::ZizadozorRecord& record) {
        const std::vector<uint8_t> data = tools::ZizadozorRecordWriter::Record(record);
        auto* const machine = new Machine(kMachine);
        Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_TRUE(machine->InitialiseFromChunkBuffer(reader));
        return machine;
    }
    // The client twin under the machine's GUID, drawn this frame so that its markers are posed.
    static Twin* MakeTwin() {
        // A client entity takes its GUID from this counter, so it is lent to the twin for the one
        // construction and then put back for whatever is created next. Two twins must not live at
        // once, as both would claim the machine's GUID.
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = kMachine;
        auto* const twin = new Twin();
        Tavik_Entity_System::NextClientGuid = waiting;
        Draw(*twin);
        return twin;
    }
    // The stamp is set by hand because the turrets ask when the twin's bones were last updated,
    // and accept this frame or the one before it.
    static void Draw(Twin& twin) {
        twin.Render();
        if (Tavik_Animation* const body = twin.GetAnimation()) {
            body->ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber);
        }
    }
    static Tavik_Message* NewMessage(uint16_t id, const std::vector<uint8_t>& data, uint16_t classification = 0) {
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), classification, nullptr);
        EXPECT_NE(message, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            message->m_pData[index] = data[index];
        }
        return message;
    }
    // The payload is given as raw bytes, with words in big-endian order: {0, 0, 0, 7} is the word
    // 7. The message is destroyed here, so an entity can't keep a pointer to it.
    static bool Send(Tavik_Entity* entity, uint16_t id, const std::vector<uint8_t>& data = {}) {
        Tavik_Message* const message = NewMessage(id, data);
        const bool handled = entity->HandleMessage(message);
        Tavik_Network::DestroyMessage(message);
        return handled;
    }
    static void Damage(Machine* machine, uint32_t weapon, const Tavik_Vector_3& place, float amount = 30.0f) {
        KX_Msg_Damage damage;
        damage.m_uWeapon = weapon;
        damage.m_fTotalDamage = amount;
        damage.m_xPosition = place;
        Tavik_Message* const message = Tavik_Network::CreateMessage(damage.kMessageID, damage.kDataSize, 0, nullptr);
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(Tavik_MessageData::Write(damage, *message));
        // A damage message counts as handled even when the weapon hurts nothing, so its effect has
        // to be read from the turrets' health.
        EXPECT_TRUE(machine->HandleMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
    static void SendUpdate(Twin* twin, const KX_Msg_Zizadozor_ClientUpdate& update, uint32_t size = 84) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(84, update.kDataSize, Twin::kClassification, nullptr);
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(Tavik_MessageData::Write(update, *message));
        // The update is written whole and the size shortened afterwards, so a short message still
        // has good bytes behind it and its length alone can be what the twin objects to. The true
        // size is put back before the message is destroyed.
        message->m_uSize = size;
        // A short update is still accepted as a message; it just leaves the turrets as they were.
        EXPECT_TRUE(twin->HandleMessage(message));
        message->m_uSize = update.kDataSize;
        Tavik_Network::DestroyMessage(message);
    }
    // The update the server would send for a machine with the given turret health.
    static KX_Msg_Zizadozor_ClientUpdate UpdateOf(float health0, float health1, float yaw0 = 0.0f, float yaw1 = 0.0f) {
        KX_Msg_Zizadozor_ClientUpdate update;
        update.m_xPhysical.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
        update.m_xPhysical.m_fHealth = 100.0f;
        update.m_xPhysical.m_uModelHash = Twin::kSkin;
        update.m_xPhysical.m_uAnimationHash = Twin::kAnimation;
        update.m_xPhysical.m_uPhysicalObjectFlags = 0x400;
        update.m_afTurretHealth[0] = health0;
        update.m_afTurretHealth[1] = health1;
        update.m_afTurretYaw[0] = yaw0;
        update.m_afTurretYaw[1] = yaw1;
        return update;
    }

    bool m_bSavedCameraControl = false;
};

// ---- Damage ----

struct DamageCase {
    const char* name;
    uint32_t weapon;
    Tavik_Vector_3 place;
    float health0;
    float health1;
};

// Without this overload gtest would print the row as raw bytes in a failure message; it is found
// by the argument's namespace and must stay there.
void PrintTo(const DamageCase& row, std::ostream* out) { *out << row.name; }

class Damage : public ZizadozorWorld, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(Damage, OnlyHeavyWeaponsHurtAndOnlyTheNearerTurret) {
    const DamageCase& row = GetParam();
    Machine* const machine = Load({});
    MakeTwin();
    // The qualifier is needed: inside this class the plain name Damage means the class itself and
    // hides the fixture's helper.
    ZizadozorWorld::Damage(machine, row.weapon, row.place);
    EXPECT_FLOAT_EQ(machine->GetTurret(0).GetHealth(), row.health0);
    EXPECT_FLOAT_EQ(machine->GetTurret(1).GetHealth(), row.health1);
    EXPECT_FLOAT_EQ(machine->GetHealth(), 100.0f) << "the body is never hurt";
}

// Each row is decided by distance to the two markers. A hit at (-2, 2, 1) has a squared distance
// of 2 to turret 1 and 10 to turret 0, so turret 1 falls to 60. At x = 0 the distances are equal
// and the tie goes to turret 1; a shift of 0.001 towards turret 0 is enough to change that.
INSTANTIATE_TEST_SUITE_P(
    Table, Damage,
    ::testing::Values(DamageCase{"ZovadazByTurret0", 13, Tavik_Vector_3(2.0f, 2.0f, 0.0f), 60.0f, 90.0f},
                      DamageCase{"Weapon83ByTurret1", 83, Tavik_Vector_3(-2.0f, 2.0f, 1.0f), 90.0f, 60.0f},
                      DamageCase{"HalfWayHurtsTurret1", 13, Tavik_Vector_3(0.0f, 2.0f, 5.0f), 90.0f, 60.0f},
                      DamageCase{"JustNearerTurret0", 13, Tavik_Vector_3(0.001f, 2.0f, 5.0f), 60.0f, 90.0f},
                      DamageCase{"RifleChangesNothing", 1, Tavik_Vector_3(2.0f, 2.0f, 0.0f), 90.0f, 90.0f},
                      DamageCase{"ViduRazizaChangesNothing", 18, Tavik_Vector_3(2.0f, 2.0f, 0.0f), 90.0f, 90.0f},
                      DamageCase{"PillBoxGunChangesNothing", 14, Tavik_Vector_3(-2.0f, 2.0f, 0.0f), 90.0f, 90.0f}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(ZizadozorWorld, WithoutItsTwinNoHitFindsATurret) {
    Machine* const machine = Load({});
    // The weapon and the place would both do harm if there were a twin. Without one there are no
    // markers to measure from, so the hit is taken in and dropped.
    Damage(machine, 13, kMarker0);
    EXPECT_FLOAT_EQ(machine->GetTurret(0).GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(machine->GetTurret(1).GetHealth(), 90.0f);
}

TEST_F(ZizadozorWorld, AShortDamageMessageIsNone) {
    Machine* const machine = Load({});
    MakeTwin();
    // The bytes name a weapon that does hurt and the twin is there, so nothing but the length is
    // left to refuse the message.
    std::vector<uint8_t> data(47, 0);
    data[27] = 13;  // the weapon word's low byte
    EXPECT_FALSE(Send(machine, KX_Msg_Damage::kMessageID, data));
    EXPECT_FLOAT_EQ(machine->GetTurret(0).GetHealth(), 90.0f);
    EXPECT_FLOAT_EQ(machine->GetTurret(1).GetHealth(), 90.0f);
}

TEST_F(ZizadozorWorld, EachTurretDiesOnceWithItsEventAndBothDeadCollapseTheMachine) {
    // Each turret's event leads to a message block of its own, so the block number in the queue
    // tells which turret died.
    ASSERT_TRUE(trigger_test::LoadStaticMessages(
        {{trigger_test::MessageTo(50, 40, 5.0f)}, {trigger_test::MessageTo(51, 41, 5.0f)}}));
    tools::ZizadozorRecord record;
    record.engine.events = {{Machine::kTurret0Event, 0}, {Machine::kTurret1Event, 1}};
    Machine* const machine = Load(record);
    MakeTwin();
    // 90 - 200 would be -110; the health is held at zero, which the checks for a dead turret and
    // the update to the clients both rely on.
    Damage(machine, 13, kMarker0, 200.0f);
    EXPECT_EQ(machine->GetTurret(0).GetHealth(), 0.0f) << "exactly zero, not below";
    ASSERT_EQ(Tavik_StaticMessage_System::s_xHandler.GetQueuedCount(), 1u);
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetRecord(0).m_usBlock, 0u);
    // A dead turret takes no more damage, and the hit does not pass to the other one.
    Damage(machine, 13, kMarker0, 50.0f);
    EXPECT_EQ(machine->GetTurret(0).GetHealth(), 0.0f);
    EXPECT_FLOAT_EQ(machine->GetTurret(1).GetHealth(), 90.0f);
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetQueuedCount(), 1u);
    machine->Update();
    EXPECT_EQ(machine->GetAnimationHash(), Twin::kAnimation) << "one turret still stands";

    // A hit of exactly the remaining health kills; no excess is needed.
    Damage(machine, 83, kMarker1, 90.0f);
    EXPECT_EQ(machine->GetTurret(1).GetHealth(), 0.0f);
    ASSERT_EQ(Tavik_StaticMessage_System::s_xHandler.GetQueuedCount(), 2u);
    EXPECT_EQ(Tavik_StaticMessage_System::s_xHandler.GetRecord(1).m_usBlock, 1u);
    // Cleared here so that the count below starts after both deaths and measures the collapse
    // alone.
    SentMessages().clear();
    // The deaths themselves don't start the collapse; the next update finds both turrets dead and
    // does.
    machine->Update();
    EXPECT_EQ(machine->GetAnimationHash(), Machine::kCollapseAnim);
    EXPECT_EQ(CountId(8), 1) << "the clients hear of the collapse";
    machine->Update();
    EXPECT_EQ(CountId(8), 1) << "once";
}

TEST_F(ZizadozorWorld, NoCollapseWhileACutsceneHoldsTheCamera) {
    // Both turrets are dead from the record, without any damage message. The collapse therefore
    // follows from their state, which is why it can wait for the camera and still happen on a
    // later update.
    Machine* const machine = Load({.turrets = {{{.health = 0.0f}, {.health = 0.0f}}}});
    Tavik_Render::s_bCutsceneHasCameraControl = true;
    machine->Update();
    EXPECT_EQ(machine->GetAnimationHash(), Twin::kAnimation);
    Tavik_Render::s_bCutsceneHasCameraControl = false;
    machine->Update();
    EXPECT_EQ(machine->GetAnimationHash(), Machine::kCollapseAnim);
}

TEST_F(ZizadozorWorld, TheSecondVolumeFollowsTheBody) {
    const Tavik_ExtentsHandler saved = Tavik_Dynamic_Extents::s_pfnProjectHandler;
    // The second volume needs its extents from the game's handler. The handler is a static, so the
    // old one is saved above and set again at the end.
    Tavik_Dynamic_Extents::SetExtentsHandler(KX_BoundingBox_System::GetDynamicBoundingBox);
    Machine* const machine = Load({});
    ASSERT_NE(machine->GetSecondCollision(), nullptr);
    machine->SetPosition(Tavik_Vector_3(3.0f, 0.0f, -4.0f));
    machine->Update();
    EXPECT_EQ(machine->GetSecondCollision()->GetPosition(), Tavik_Vector_3(3.0f, 0.0f, -4.0f));
    delete machine;
    Tavik_Dynamic_Extents::SetExtentsHandler(saved);
}

// ---- Targets ----

// A place the angle (positive towards +x) off the machine's forward direction, the distance from turret 0.
Tavik_Vector_3 Ahead(float degrees, float distance) {
    // The height stays that of the marker, so angle and distance are both flat ones as seen from
    // turret 0. Ahead(44, 20) is 13.89 to the side and 14.39 ahead of the marker, that is (14.89,
    // 2, 14.39).
    const float angle = degrees * kPi / 180.0f;
    return kMarker0 + Tavik_Vector_3(distance * std::sin(angle), 0.0f, distance * std::cos(angle));
}

// The machine stands at the origin without a turn, so a turret's yaw equals the angle given to
// Ahead.
class Targets : public ZizadozorWorld {
protected:
    // One machine at the origin facing +z with a drawn twin.
    void SetUp() override {
        ZizadozorWorld::SetUp();
        m_pxMachine = Load({});
        m_pxTwin = MakeTwin();
        // The frame step is zero and the yaw tests still expect the full angle after one update:
        // the server's turrets face their target at once, while the drawn ones on the client turn
        // towards it in steps.
        Tavik_Timers::s_fGameTime = 0.0f;
    }
    // The yaw turret 0 takes with one actor of the type standing at the place.
    float YawFor(const Tavik_Vector_3& place, int32_t charType = 0) {
        Stand(8000, place, charType);
        // One update both picks the target and sets the yaw, so the actor has to be standing
        // before it.
        m_pxMachine->Update();
        return m_pxMachine->GetTurret(0).GetYaw();
    }
    Machine* m_pxMachine = nullptr;
    Twin* m_pxTwin = nullptr;
};

struct TargetCase {
    const char* name;
    Tavik_Vector_3 place;
    int32_t charType;
    bool taken;
};

void PrintTo(const TargetCase& row, std::ostream* out) { *out << row.name; }

class TargetRule : public Targets, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetRule, ATurretTakesOnlyThePlayersSideInRangeAndWithin45Degrees) {
    const TargetCase& row = GetParam();
    const float yaw = YawFor(row.place, row.charType);
    const Tavik_Vector_3 offset = row.place - kMarker0;
    // The two checks exclude each other, as every place in the table is at least 10 degrees off
    // straight ahead; a yaw that is neither the target's nor zero fails one of them.
    EXPECT_EQ(std::fabs(yaw - std::atan2(offset.x, offset.z)) < 1e-4f, row.taken);
    EXPECT_EQ(std::fabs(yaw) < 1e-6f, !row.taken) << "without a target the turret faces the machine's way";
}

// The rows around each limit also show that it is measured from the turret and not from the
// machine. Seen from the machine's origin, the place at 44 degrees lies at about 46 degrees and
// the one at 39.99 lies about 40.18 away, and both are taken. The near row at -46 degrees shows
// that closeness doesn't make up for the angle.
INSTANTIATE_TEST_SUITE_P(
    Table, TargetRule,
    ::testing::Values(TargetCase{"Group1At44Degrees", Ahead(44.0f, 20.0f), 0, true},
                      TargetCase{"Group2At44DegreesLeft", Ahead(-44.0f, 20.0f), 3, true},
                      TargetCase{"At46DegreesNever", Ahead(46.0f, 20.0f), 0, false},
                      TargetCase{"At46DegreesLeftNever", Ahead(-46.0f, 5.0f), 0, false},
                      TargetCase{"AtRange", Ahead(10.0f, 39.99f), 0, true},
                      TargetCase{"BeyondRange", Ahead(10.0f, 40.01f), 0, false},
                      TargetCase{"Group0", Ahead(10.0f, 20.0f), 4, false},
                      TargetCase{"Group4", Ahead(10.0f, 20.0f), 19, false},
                      TargetCase{"Group5", Ahead(10.0f, 20.0f), 24, false}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

TEST_F(Targets, TheFirstActorOfTheRegistryIsTakenNotTheNearest) {
    drone_test::StandingActor* const a = Stand(8001, Tavik_Vector_3(), 0);
    drone_test::StandingActor* const b = Stand(8002, Tavik_Vector_3(), 0);
    // Which of the two comes first depends on the hashed list and not on the order of creation, so
    // the test asks the registry and places the actors afterwards.
    Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, false);
    ASSERT_FALSE(it.Done());
    drone_test::StandingActor* const first = it.GetCurrent() == a ? a : b;
    drone_test::StandingActor* const second = first == a ? b : a;
    // The first actor is put far off to one side and the second close on the other, so the sign of
    // the yaw alone tells which was taken.
    first->m_xPlace = Ahead(20.0f, 30.0f);
    second->m_xPlace = Ahead(-20.0f, 5.0f);
    m_pxMachine->Update();
    EXPECT_NEAR(m_pxMachine->GetTurret(0).GetYaw(), 20.0f * kPi / 180.0f, 1e-4f);
}

TEST_F(Targets, NoLineOfSightIsAsked) {
    // A dead actor and one that is not active are passed over; a live one behind anything is taken.
    drone_test::StandingActor* const dead = Stand(8003, Ahead(5.0f, 10.0f), 0);
    dead->SetHealth(0.0f);
    EXPECT_NEAR(YawFor(Ahead(30.0f, 10.0f)), 30.0f * kPi / 180.0f, 1e-4f);
}

TEST_F(Targets, ASweepingTurretSwingsAboutTheMachinesYawAndFires) {
    ASSERT_TRUE(Send(m_pxMachine, Machine::kMessageSweepFireOn, {0, 0, 0, 0}));
    Machine::Turret& turret = m_pxMachine->GetTurret(0);
    // The swing is read from this clock and not added up frame by frame. At time zero it stands at
    // its positive end, 0.707107, and half a cycle later, at pi divided by the frequency, at the
    // negative one, as a cosine would.
    Tavik_Timers::s_fLocalScaledTime = 0.0f;
    m_pxMachine->Update();
    EXPECT_NEAR(turret.GetYaw(), 0.707107f, 1e-5f);
    ASSERT_NE(turret.GetWeapon(), nullptr);
    // Either sign counts, since a weapon that fires in bursts can be between rounds when it is
    // asked.
    EXPECT_TRUE(turret.GetWeapon()->IsFiring() || turret.GetWeapon()->GetRemainingRoundsInBurst() > 0);
    Tavik_Timers::s_fLocalScaledTime = kPi / turret.GetSweepFrequency();
    Draw(*m_pxTwin);
    m_pxMachine->Update();
    EXPECT_NEAR(turret.GetYaw(), -0.707107f, 1e-4f);
    EXPECT_NEAR(m_pxMachine->GetTurret(1).GetYaw(), 0.0f, 1e-6f) << "turret 1 was not switched";
    ASSERT_TRUE(Send(m_pxMachine, Machine::kMessageSweepFireOff, {0, 0, 0, 0}));
    Draw(*m_pxTwin);
    // The switch alone doesn't move the turret; the next update, with no target about, turns it
    // back to the machine's way.
    m_pxMachine->Update();
    EXPECT_NEAR(turret.GetYaw(), 0.0f, 1e-6f);
}

// The range is half open. With these limits half a swing lasts between about 2.1 and 6.3 seconds,
// so the test above has to ask the turret for its own frequency.
TEST_F(Targets, SweepFrequenciesLieInHalfToOneAndAHalf) {
    for (uint32_t index = 0; index < 2; ++index) {
        EXPECT_GE(m_pxMachine->GetTurret(index).GetSweepFrequency(), 0.5f);
        EXPECT_LT(m_pxMachine->GetTurret(index).GetSweepFrequency(), 1.5f);
    }
}

struct IdleCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything and get the two
    // halves as arguments.
    void (*prepare)(Machine&, Twin&);
};

void PrintTo(const IdleCase& row, std::ostream* out) { *out << row.name; }

class Idle : public Targets, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(Idle, TheTurretNeitherAimsNorFires) {
    // The step may delete the twin, so m_pxTwin must not be used after this line.
    GetParam().prepare(*m_pxMachine, *m_pxTwin);
    // The same place does draw the turret in the test after this table, so a yaw of zero here is
    // the work of the step above.
    EXPECT_NEAR(YawFor(Ahead(30.0f, 10.0f)), 0.0f, 1e-6f);
    const KX_Weapon* const weapon = m_pxMachine->GetTurret(0).GetWeapon();
    ASSERT_NE(weapon, nullptr);
    EXPECT_FALSE(weapon->IsFiring());
    // Both signs are checked: a burst that had begun would leave rounds to go even if the weapon
    // were not firing at this moment.
    EXPECT_EQ(weapon->GetRemainingRoundsInBurst(), 0u);
    Tavik_Render::s_bCutsceneHasCameraControl = false;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Idle,
    ::testing::Values(
        IdleCase{"Killed",
                 [](Machine& machine, Twin&) { ASSERT_TRUE(ZizadozorWorld::Send(&machine, Machine::kMessageKill)); }},
        IdleCase{"Destroyed", [](Machine& machine, Twin&) { machine.GetTurret(0).SetHealth(0.0f); }},
        IdleCase{"MachinesIgnorePlayersCheat",
                 [](Machine&, Twin&) { KX_CheatSystem::s_abCheatStatus[Machine::kCheatMachinesIgnorePlayers] = true; }},
        IdleCase{"CutsceneHoldsTheCamera", [](Machine&, Twin&) { Tavik_Render::s_bCutsceneHasCameraControl = true; }},
        IdleCase{"TwinNotDrawnLastFrame",
                 [](Machine&, Twin& twin) {
                     // Stamped in frame N and asked in frame N + 2, the pose is one frame too old.
                     // The test below has a gap of one, which is still accepted.
                     twin.GetAnimation()->ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber);
                     Tavik_Timers::s_uFrameNumber += 2;
                 }},
        IdleCase{"TwinNeverDrawn",
                 [](Machine&, Twin& twin) { twin.GetAnimation()->ForceLastBonesUpdateFrameStamp(0xFFFFFFFFu); }},
        IdleCase{"TwinGone", [](Machine&, Twin& twin) { delete &twin; }}),
    [](const ::testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

// The gap of one frame has to be allowed because the server half may update before the client has
// drawn the current frame.
TEST_F(Targets, ATwinDrawnTheFrameBeforeStillServes) {
    m_pxTwin->GetAnimation()->ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber);
    ++Tavik_Timers::s_uFrameNumber;
    EXPECT_NEAR(YawFor(Ahead(30.0f, 10.0f)), 30.0f * kPi / 180.0f, 1e-4f);
}

// ---- Messages ----

TEST_F(ZizadozorWorld, SweepMessagesPickTheTurretByTheirFirstWordAndAShortOneIsNone) {
    Machine* const machine = Load({});
    // The word is 7 on purpose. A turret index taken straight from it would be out of range, so
    // the rule of zero or not zero keeps it within the two turrets.
    EXPECT_TRUE(Send(machine, Machine::kMessageSweepFireOn, {0, 0, 0, 7}));
    EXPECT_FALSE(machine->GetTurret(0).IsSweepFireOn());
    EXPECT_TRUE(machine->GetTurret(1).IsSweepFireOn()) << "any word but 0 names turret 1";
    EXPECT_TRUE(Send(machine, Machine::kMessageSweepFireOn, {0, 0, 0, 0}));
    EXPECT_TRUE(machine->GetTurret(0).IsSweepFireOn());
    // Three bytes don't make up the word. The message is refused and turret 0 keeps sweeping,
    // although the bytes present would have named it.
    EXPECT_FALSE(Send(machine, Machine::kMessageSweepFireOff, {0, 0, 0}));
    EXPECT_TRUE(machine->GetTurret(0).IsSweepFireOn());
    EXPECT_FALSE(Send(machine, Machine::kMessageSweepFireOff));
    EXPECT_TRUE(Send(machine, Machine::kMessageSweepFireOff, {0, 0, 0, 1}));
    EXPECT_FALSE(machine->GetTurret(1).IsSweepFireOn());
    EXPECT_FALSE(machine->HandleMessage(nullptr));
}

TEST_F(ZizadozorWorld, WeaponMessagesNeedTheirIdByteAndATurretsWeapon) {
    Machine* const machine = Load({});
    Twin* const twin = MakeTwin();
    // Both halves have the same duty here, so the test runs over them through their common base.
    for (Tavik_Entity* const half : std::vector<Tavik_Entity*>{machine, twin}) {
        std::vector<uint8_t> data(20, 0);
        // The id sits at byte 12, so a message needs at least 13 bytes before it can be matched to
        // a turret's weapon; 27 belongs to neither turret.
        data[12] = 27;
        EXPECT_FALSE(Send(half, Machine::kMessageTracerFire, data)) << "another machine's gun";
        EXPECT_FALSE(Send(half, Machine::kMessageTracerFire, std::vector<uint8_t>(12, 0))) << "no id byte";
    }
    std::vector<uint8_t> hit(12, 0);
    hit.push_back(25);
    // Twelve bytes that all hold a right id are still too few, because the place where the id is
    // read lies just past them.
    EXPECT_FALSE(Send(machine, Machine::kMessageWeaponHit, std::vector<uint8_t>(12, 25)));
    Send(machine, Machine::kMessageWeaponHit, hit);  // reaches turret 0's weapon, whatever it makes of it
}

// ---- Record ----

TEST_F(ZizadozorWorld, TheRecordCarriesBothTurretsAndReadsBackTheSame) {
    // The sweep byte is 3 so that the test can see it become a plain on or off; the second turret
    // leaves it out and stays off.
    const tools::ZizadozorRecord record{.turrets = {{{.health = 12.5f, .yaw = 0.25f, .sweepFire = 3}, {.health = 0.0f, .yaw = -1.0f}}}};
    Machine* const machine = Load(record);
    EXPECT_FLOAT_EQ(machine->GetTurret(0).GetHealth(), 12.5f);
    EXPECT_FLOAT_EQ(machine->GetTurret(0).GetYaw(), 0.25f);
    EXPECT_TRUE(machine->GetTurret(0).IsSweepFireOn()) << "any nonzero byte";
    EXPECT_EQ(machine->GetTurret(1).GetHealth(), 0.0f);
    EXPECT_FALSE(machine->GetTurret(1).IsSweepFireOn());
    // The buffer is filled with a pattern so that a byte the machine failed to write would not
    // pass as a zero.
    std::vector<uint8_t> written(machine->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(machine->FillInChunkBuffer(writer));
    // The size the machine announces and the bytes it writes must agree, as the buffer is made
    // from the first.
    EXPECT_EQ(writer.GetPosition(), written.size());
    tools::ZizadozorRecord back = record;
    // The machine keeps the switch as a yes or no, so the 3 that was read goes out as 1 and the
    // expected record has to say so.
    back.turrets[0].sweepFire = 1;
    // The first machine is still alive, so the second needs a GUID of its own.
    Machine* const again = new Machine(kMachine + 1);
    Tavik_DataReader reader(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(again->InitialiseFromChunkBuffer(reader));
    EXPECT_FLOAT_EQ(again->GetTurret(1).GetYaw(), -1.0f);
    EXPECT_EQ(reader.GetPosition(), written.size());
    // Reading back its own bytes would not show two fields swapped in both reader and writer. The
    // tail is therefore compared with the record the tool builds from the same values.
    EXPECT_EQ(std::vector<uint8_t>(written.end() - 28, written.end()),
              [&] {
                  const std::vector<uint8_t> expected = tools::ZizadozorRecordWriter::Record(back);
                  return std::vector<uint8_t>(expected.end() - 28, expected.end());
              }());
}

TEST_F(ZizadozorWorld, AnotherVersionKeepsTheTurretsAndAShortRecordIsRefused) {
    // With a version the machine doesn't expect, the turrets are left at their starting values
    // rather than filled from bytes whose layout may differ.
    Machine* const other = Load({.version = 1});
    for (uint32_t index = 0; index < 2; ++index) {
        EXPECT_FLOAT_EQ(other->GetTurret(index).GetHealth(), 90.0f);
        EXPECT_FLOAT_EQ(other->GetTurret(index).GetYaw(), 0.0f);
        EXPECT_FALSE(other->GetTurret(index).IsSweepFireOn());
    }
    std::vector<uint8_t> cut = tools::ZizadozorRecordWriter::Record({});
    // Five bytes off the end leave the body's part readable and break the record within its tail,
    // which must make the whole load fail.
    cut.resize(cut.size() - 5);
    Machine machine(kMachine + 2);
    Tavik_DataReader reader(cut.data(), static_cast<uint32_t>(cut.size()));
    EXPECT_FALSE(machine.InitialiseFromChunkBuffer(reader));
}

// ---- Update ----

TEST_F(ZizadozorWorld, TheUpdateCarriesTheTurretsAtTheirOffsetsAndMakesTheClient) {
    Machine* const machine = Load({.turrets = {{{.health = 40.0f, .yaw = 0.5f}, {.health = 0.0f, .yaw = -0.5f}}}});
    // Loading may already have sent something, so the list is emptied for the count below to mean
    // this one call.
    SentMessages().clear();
    machine->MakeClientUpdateMessage();
    ASSERT_EQ(SentMessages().size(), 1u);
    const drone_test::Sent& sent = SentMessages()[0];
    EXPECT_EQ(sent.id, 84);
    ASSERT_EQ(sent.data.size(), 84u);
    // The turret part starts at byte 64: both healths, both yaws, then a firing byte for each, 16
    // + 2 = 18 bytes. Server and client must keep to this order, as nothing in the message names
    // the fields.
    Tavik_DataReader reader(sent.data.data() + 64, 18);
    // The starting values differ from the expected ones, so a field that was never read can't
    // pass.
    float health0 = 0.0f, health1 = 1.0f, yaw0 = 0.0f, yaw1 = 0.0f;
    uint8_t firing0 = 9, firing1 = 9;
    ASSERT_TRUE(reader.ReadFloat(health0) && reader.ReadFloat(health1) && reader.ReadFloat(yaw0) &&
                reader.ReadFloat(yaw1) && reader.ReadU8(firing0) && reader.ReadU8(firing1));
    EXPECT_EQ(std::vector<float>({health0, health1, yaw0, yaw1}), std::vector<float>({40.0f, 0.0f, 0.5f, -0.5f}));
    EXPECT_EQ(firing0, 0);
    EXPECT_EQ(firing1, 0);

    // The client is built from the very bytes the server sent, so a layout changed on one half
    // alone shows up here. The classification is needed too, since message 84 of another kind is
    // turned away.
    Tavik_Message* const message = NewMessage(84, sent.data, Machine::kClassification);
    // The new client takes its GUID from this counter and has to match the server machine.
    Tavik_Entity_System::NextClientGuid = kMachine;
    Twin* const twin = Twin::Create(message);
    Tavik_Network::DestroyMessage(message);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetClassification(), Machine::kClassification);
    EXPECT_FLOAT_EQ(twin->GetTurret(0).GetHealth(), 40.0f);
    EXPECT_FLOAT_EQ(twin->GetTurret(0).GetYaw(), 0.5f) << "the first update sets the drawn yaw";
    EXPECT_EQ(Twin::Create(nullptr), nullptr);
}

// ---- Client half ----

TEST_F(ZizadozorWorld, LaterUpdatesSetOnlyTheTargetYawAndAShortOrForeignOneNoTurret) {
    Twin* const twin = MakeTwin();
    // The first update sets drawn and target yaw together, so a twin that has just appeared
    // doesn't swing round from zero. From the second on the target alone moves and the drawn yaw
    // follows in Update; the health is taken over each time.
    SendUpdate(twin, UpdateOf(90.0f, 80.0f, 1.0f, 2.0f));
    SendUpdate(twin, UpdateOf(70.0f, 80.0f, -1.0f, 2.0f));
    EXPECT_FLOAT_EQ(twin->GetTurret(0).GetYaw(), 1.0f);
    EXPECT_FLOAT_EQ(twin->GetTurret(0).GetTargetYaw(), -1.0f);
    EXPECT_FLOAT_EQ(twin->GetTurret(0).GetHealth(), 70.0f);
    // The one missing byte lies past the turrets' 18, and the update is still refused for them:
    // the length is checked as a whole.
    SendUpdate(twin, UpdateOf(10.0f, 10.0f), 83);
    EXPECT_FLOAT_EQ(twin->GetTurret(0).GetHealth(), 70.0f) << "a short update carries no turret";
    // Size and content are right, so the foreign classification is the one thing that can refuse
    // it.
    Tavik_Message* const message = Tavik_Network::CreateMessage(84, 84, 7, nullptr);
    ASSERT_TRUE(Tavik_MessageData::Write(UpdateOf(5.0f, 5.0f), *message));
    EXPECT_FALSE(twin->HandleMessage(message)) << "another kind's update is not the machine's";
    Tavik_Network::DestroyMessage(message);
    EXPECT_FLOAT_EQ(twin->GetTurret(1).GetHealth(), 80.0f);
}

TEST_F(ZizadozorWorld, AnUpdateWithAnAngleThatIsNoNumberMovesNoTurretAndAHugeOneStillEnds) {
    Twin* const twin = MakeTwin();
    SendUpdate(twin, UpdateOf(90.0f, 80.0f, 1.0f, 2.0f));
    const float bad[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (const float yaw : bad) {
        // Turret 0's angle is a good one and turret 1's is not. Neither turret may change, so both
        // angles have to be checked before the first value is stored.
        SendUpdate(twin, UpdateOf(50.0f, 50.0f, 0.5f, yaw));
        EXPECT_FLOAT_EQ(twin->GetTurret(0).GetTargetYaw(), 1.0f);
        EXPECT_FLOAT_EQ(twin->GetTurret(1).GetTargetYaw(), 2.0f);
        EXPECT_FLOAT_EQ(twin->GetTurret(1).GetHealth(), 80.0f) << "the whole update is refused";
    }
    // A finite but huge angle is wrapped in one step: the drawn yaw comes back into the circle.
    Twin::Turret& turret = twin->GetTurret(0);
    turret.SetYaw(3.1f);
    // Taking off a full circle again and again would never end here: near 1e38 neighbouring floats
    // are about 1e31 apart, so subtracting 6.28 changes nothing.
    turret.SetTargetYaw(1.0e38f);
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    twin->Update();
    EXPECT_TRUE(std::isfinite(turret.GetYaw()));
    EXPECT_LE(std::fabs(turret.GetYaw()), kPi + 1e-5f);
}

TEST_F(ZizadozorWorld, TheDrawnYawTurnsTheShortWayAcrossPiAndWraps) {
    Twin* const twin = MakeTwin();
    Twin::Turret& turret = twin->GetTurret(0);
    // From 3.1 to -3.1 the plain difference is -6.2, but across pi it is only 2 pi - 6.2, about
    // 0.083, so the turret has to turn upwards.
    turret.SetYaw(3.1f);
    turret.SetTargetYaw(-3.1f);
    Tavik_Timers::s_fGameTime = 1.0f / 30.0f;
    twin->Update();
    EXPECT_NEAR(turret.GetYaw(), 3.11f, 1e-5f) << "a full step of 0.01 up towards pi";
    // Four more steps bring the yaw from 3.11 to 3.15, which is past pi and becomes 3.15 - 6.2832
    // = -3.1332.
    for (int frame = 0; frame < 4; ++frame) {
        twin->Update();
    }
    EXPECT_LT(turret.GetYaw(), -3.0f) << "past pi the yaw wraps to the negative side";
    // Far more frames than the way needs, so this also shows that the yaw settles on its target
    // and doesn't swing about it.
    for (int frame = 0; frame < 200; ++frame) {
        twin->Update();
    }
    EXPECT_NEAR(turret.GetYaw(), -3.1f, 1e-3f);
    // Within pi it turns directly, at most 0.01 a frame.
    turret.SetTargetYaw(-2.0f);
    twin->Update();
    EXPECT_NEAR(turret.GetYaw(), -3.09f, 1e-3f);
}

TEST_F(ZizadozorWorld, ALateClientShowsTheFinalCollapsePoseAndALiveOneThePlayedCollapse) {
    // The very first update already reports both turrets dead. The client didn't see them die, so
    // the models are set to the end of their clips, time 1, instead of playing the fall again.
    Twin* const late = MakeTwin();
    SendUpdate(late, UpdateOf(0.0f, 0.0f));
    for (const Tavik_Animation* const model : {late->GetAnimation(), late->GetExtraAnimation()}) {
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetPrimaryStatus(), nullptr);
        EXPECT_FLOAT_EQ(model->GetPrimaryStatus()->GetTime(), 1.0f);
    }
    EXPECT_EQ(late->GetAnimation()->GetPrimaryAnimHashID(), Twin::kCollapseAnim);
    EXPECT_EQ(late->GetExtraAnimation()->GetPrimaryAnimHashID(), Twin::kExtraCollapseAnim);
    const Tavik_AnimationAttachment* const lateTurret = late->GetAnimation()->GetAttachmentByID(static_cast<int>(Twin::kTurret1Bone));
    ASSERT_NE(lateTurret, nullptr);
    EXPECT_EQ(lateTurret->GetAttachedAnimation()->GetPrimaryAnimHashID(), Twin::kTurret1DestroyAnim);
    EXPECT_FLOAT_EQ(lateTurret->GetAttachedAnimation()->GetPrimaryStatus()->GetTime(), 1.0f);
    // The next twin takes the same GUID, so this one has to go first.
    delete late;

    Twin* const watching = MakeTwin();
    // This twin first hears of a turret that still stands, so the later report of both dead is a
    // change it has witnessed and the clips start at time 0.
    SendUpdate(watching, UpdateOf(90.0f, 0.0f));
    EXPECT_EQ(watching->GetAnimation()->GetPrimaryAnimHashID(), Twin::kAnimation) << "one turret stands";
    SendUpdate(watching, UpdateOf(0.0f, 0.0f));
    EXPECT_EQ(watching->GetAnimation()->GetPrimaryAnimHashID(), Twin::kCollapseAnim);
    EXPECT_FLOAT_EQ(watching->GetAnimation()->GetPrimaryStatus()->GetTime(), 0.0f);
    EXPECT_FLOAT_EQ(watching->GetExtraAnimation()->GetPrimaryStatus()->GetTime(), 0.0f);
    // Turret 0 is the one that dies while the client watches; turret 1 was already dead in the
    // first update.
    const Tavik_AnimationAttachment* const turret0 =
        watching->GetAnimation()->GetAttachmentByID(static_cast<int>(Twin::kTurret0Bone));
    ASSERT_NE(turret0, nullptr);
    EXPECT_EQ(turret0->GetAttachedAnimation()->GetPrimaryAnimHashID(), Twin::kTurret0DestroyAnim);
    EXPECT_FLOAT_EQ(turret0->GetAttachedAnimation()->GetPrimaryStatus()->GetTime(), 0.0f);
}

TEST_F(ZizadozorWorld, AChangeOfAnimationNeedsItsWholePayload) {
    Twin* const twin = MakeTwin();
    std::vector<uint8_t> change(24, 0);
    const uint32_t collapse = Twin::kCollapseAnim;
    for (int byte = 0; byte < 4; ++byte) {
        // The hash is written highest byte first, as the message reader expects it.
        change[byte] = static_cast<uint8_t>(collapse >> (24 - 8 * byte));
    }
    // The hash itself is complete in the shortened copy. It must still be ignored, because the
    // fields after it belong to the same change.
    const std::vector<uint8_t> cut(change.begin(), change.end() - 1);
    Send(twin, 8, cut);
    EXPECT_EQ(twin->GetAnimation()->GetPrimaryAnimHashID(), Twin::kAnimation) << "23 bytes are no change";
    Send(twin, 8, change);
    EXPECT_EQ(twin->GetAnimation()->GetPrimaryAnimHashID(), Twin::kCollapseAnim);
}

TEST_F(ZizadozorWorld, NoLineOfSightWithoutArgumentsWhileHiddenOrForTheMachineItself) {
    Twin* const twin = MakeTwin();
    Tavik_LOS_InputData input;
    Tavik_LOS_OutputData output;
    EXPECT_FALSE(twin->LOSTest(nullptr, &output));
    EXPECT_FALSE(twin->LOSTest(&input, nullptr));
    // The machine's own GUID is the one to be ignored, as when the trace starts at the machine.
    // The 77 stands in the output beforehand, so a result written despite the refusal would be
    // seen.
    input.m_uIgnoreGUID = twin->GetGuid();
    output.m_uEntityGUID = 77;
    EXPECT_FALSE(twin->LOSTest(&input, &output));
    EXPECT_EQ(output.m_uEntityGUID, 77u) << "an ignored machine reports nothing";
}

TEST_F(ZizadozorWorld, NothingIsDrawnWhileAKillMoveHoldsTheCamera) {
    Twin* const twin = MakeTwin();
    // With a step of zero the second model's clock would stand still whether drawn or not, and the
    // check below could not tell the two apart.
    Tavik_Timers::s_fGameTime = 0.25f;
    const struct {
        const char* name;
        int32_t type;  // 0: none
        bool drawn;
    } cases[] = {{"NoCutscene", 0, true}, {"KillMove", 1000, false}, {"OtherCameraCutscene", 1001, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        camera_cutscene_test::WhileCameraCutsceneRuns(row.type, [&] {
            // The second model runs on by the frame's step only when it is drawn.
            const float before = twin->GetExtraAnimation()->GetPrimaryStatus()->GetTime();
            // Each row draws in a frame of its own, so a model already brought up to date for one
            // frame can't hide a draw in the next.
            ++Tavik_Timers::s_uFrameNumber;
            twin->Render();
            EXPECT_EQ(twin->GetExtraAnimation()->GetPrimaryStatus()->GetTime() != before, row.drawn);
        });
    }
}

TEST_F(ZizadozorWorld, EachTurretsWeaponFindsItsTurretModelOnTheBody) {
    Twin* const twin = MakeTwin();
    ASSERT_NE(twin->GetAnimation(), nullptr);
    for (uint32_t index = 0; index < 2; ++index) {
        const Twin::Turret& turret = twin->GetTurret(index);
        ASSERT_NE(turret.GetWeapon(), nullptr);
        const Tavik_AnimationAttachment* const attachment =
            twin->GetAnimation()->GetAttachmentByID(static_cast<int>(turret.GetBoneHash()));
        ASSERT_NE(attachment, nullptr);
        EXPECT_NE(turret.GetWeapon()->GetAnimation(), nullptr);
        // The pointers are compared, not just the models' hashes: the weapon has to work on the
        // very model that hangs on its bone.
        EXPECT_EQ(turret.GetWeapon()->GetAnimation(), attachment->GetAttachedAnimation());
    }
    // Both turrets use the same skin, so a search by model instead of by bone would give the two
    // weapons the same one.
    EXPECT_NE(twin->GetTurret(0).GetWeapon()->GetAnimation(), twin->GetTurret(1).GetWeapon()->GetAnimation());
}

TEST_F(ZizadozorWorld, TheClientIsAHostileVizazTargetAimedAtByLiveTurret) {
    Twin* const twin = MakeTwin();
    // Kept in a local because the lists are searched for it after the twin has been deleted.
    const uint32_t guid = twin->GetGuid();
    SendUpdate(twin, UpdateOf(90.0f, 0.0f));
    EXPECT_TRUE(twin->IsHostile(1234));
    EXPECT_EQ(twin->GetNumAutoTargetPositions(), 2u);
    EXPECT_TRUE(twin->IsCurrentlySuitableForAutoaim(0));
    // Two positions are still counted with a turret dead, so a caller has to ask for each index
    // whether it may be aimed at.
    EXPECT_FALSE(twin->IsCurrentlySuitableForAutoaim(1)) << "turret 1 is dead";
    EXPECT_FALSE(twin->IsCurrentlySuitableForAutoaim(7)) << "any index but 0 is turret 1";
    EXPECT_NE(KX_Weapon_VizazLauncher::s_xVizazTargetList.FindObject(guid), nullptr);
    EXPECT_NE(Twin::s_xList.FindObject(guid), nullptr);
    delete twin;
    // The lists hold the twin by its GUID, so its destructor has to take it out of both; a
    // launcher would otherwise find a target that no longer exists.
    EXPECT_EQ(KX_Weapon_VizazLauncher::s_xVizazTargetList.FindObject(guid), nullptr);
    EXPECT_EQ(Twin::s_xList.FindObject(guid), nullptr);
}

}  // namespace KX_Zizadozor_test_scope
}  // namespace
