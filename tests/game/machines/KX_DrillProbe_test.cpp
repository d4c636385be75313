// The drill probe's two halves: switching on, surfacing paced by the twin's animations, clearing the
// ground, releasing the passengers at their figures' poses, retreating, the guns' target rule, the
// record and the messages.
#include "game/machines/KX_ClientEntity_DrillProbe.h"
#include "game/machines/KX_ServerEntity_DrillProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <set>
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
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_NameIDs.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_ServerEntity_NPCSpawner.h"
#include "game/core/KX_CheatSystem.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/weapons/KX_ServerEntity_FragGrenade.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/engine/render/ShapeTestSupport.h"
#include "tests/game/machines/DroneTestSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tools/lib/DrillProbeRecordWriter.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_DrillProbe_test_scope {

using drone_test::CountId;
using drone_test::SentMessages;
using Probe = KX_ServerEntity_DrillProbe;
using Twin = KX_ClientEntity_DrillProbe;
using actor_world::ClipByHash;
using actor_world::OneBoneSkin;

// MakeTwin gives the client half this same GUID, which makes the two a pair.
constexpr uint32_t kProbe = 5790;
constexpr uint32_t kSpawner = 5791;

// The tests drive both halves by hand: Load makes the server probe, MakeTwin its client half, Send
// hands either of them a message, and PlayToEnd finishes the clip on the twin whose end the probe
// is waiting for.
class DrillProbeWorld : public drone_test::DroneWorld {
protected:
    void SetUp() override {
        DroneWorld::SetUp();
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        // The clips are registered before a probe or a twin exists, since both halves name their
        // animations by hash alone and need something to find under it.
        for (uint32_t clip : {Probe::kEmergeAnim, Probe::kSurfacedAnim, Probe::kFirstRetreatAnim, Probe::kFinalRetreatAnim,
                              Twin::kSecondStartAnim, Twin::kSecondEndAnim, Twin::kAthleticExit,
                              Tavik_GetHashID("standard_rest_anim")}) {
            ClipByHash(clip);
        }
        for (uint32_t clip : Twin::kExitAnims) {
            ClipByHash(clip);
        }
        // Skins are registered by name but asked for by hash, so NameForHash looks for a name with
        // the "skin_" prefix that hashes to the wanted id. The gun markers sit at (1, 2, 0) and
        // (-1, 2, 0); the angles in the gun rows further down are counted from the first.
        OneBoneSkin(tools::NameForHash(Probe::kSkin, "skin_", ""),
             {{"gun1", Tavik_Vector_3(1.0f, 2.0f, 0.0f)}, {"gun2", Tavik_Vector_3(-1.0f, 2.0f, 0.0f)}},
             {Probe::kGun1Marker, Probe::kGun2Marker});
        OneBoneSkin(tools::NameForHash(Twin::kSecondSkin, "skin_", ""));
        OneBoneSkin(tools::NameForHash(Twin::kGunSkin, "skin_", ""));
        // The soldiers' skins under the ids the data keys them by.
        OneBoneSkin(tools::NameForHash(KX_NameID::kRivu, "skin_", ""));
        OneBoneSkin(tools::NameForHash(KX_NameID::kRivuSarge, "skin_", ""));
    }
    void TearDown() override {
        // The world goes down first, and the shape and animation systems its entities draw on
        // follow.
        DroneWorld::TearDown();
        Tavik_Shape_System::Reset();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
    }

    // A probe from the record's description.
    static Probe* Load(const tools::DrillProbeRecord& record) {
        // The description is written out as bytes and parsed by the probe's own reader, so the
        // probe starts as one from a stored record does. The check is an EXPECT because an ASSERT
        // needs a function that returns void, so the probe is returned even when the read failed.
        const std::vector<uint8_t> data = tools::DrillProbeRecordWriter::Record(record);
        auto* const probe = new Probe(kProbe);
        Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
        EXPECT_TRUE(probe->InitialiseFromChunkBuffer(reader));
        return probe;
    }
    static Twin* MakeTwin(const KX_Msg_DrillProbe_Create& create) {
        // A client entity takes its GUID from NextClientGuid while it is constructed. The counter
        // is set to the probe's GUID for that one construction and then put back, so entities made
        // later carry on with their own sequence.
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = kProbe;
        auto* const twin = new Twin(create, 0.0f);
        Tavik_Entity_System::NextClientGuid = waiting;
        return twin;
    }
    static Twin* MakeTwin(const Probe& probe) {
        // The probe fills the create message itself, so the twin knows exactly what the probe
        // tells it. Tests that need other skins or flags change the message and call the overload
        // above.
        KX_Msg_DrillProbe_Create create;
        probe.FillCreate(create);
        return MakeTwin(create);
    }
    static bool Send(Tavik_Entity* entity, uint16_t id, const std::vector<uint8_t>& data = {}) {
        // The message lives only for this call, and the result says whether the entity took it.
        // The classification passed here is 0; tests where the receiver checks it build their own
        // message.
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        EXPECT_NE(message, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            message->m_pData[index] = data[index];
        }
        const bool handled = entity->HandleMessage(message);
        Tavik_Network::DestroyMessage(message);
        return handled;
    }
    // Plays the clip on the animation to its end.
    static void PlayToEnd(Tavik_Animation* animation, uint32_t clip) {
        ASSERT_NE(animation, nullptr);
        // The clip is started afresh, unpaused and moved on by five seconds in one step, which is
        // past the end of the clips used here. The frame number goes up first, so that the step
        // belongs to a new frame.
        animation->StartAnim(clip, false, false, false);
        animation->SetPaused(false, 0);
        ++Tavik_Timers::s_uFrameNumber;
        animation->UpdateTimers(5.0f);
        // A missing status counts as finished too. A failing ASSERT leaves only this helper, and
        // the calling test goes on.
        ASSERT_TRUE(animation->GetPrimaryStatus() == nullptr || animation->GetPrimaryStatus()->HasFinished());
    }
};

// ---- Switching on and retreating ----

struct CommandCase {
    const char* name;
    // The rows use plain numbers: state 0 is dormant, 1 emerging, 2 deploying and 3 retreating,
    // while message 3 switches on and 4 orders the retreat.
    uint32_t state;
    uint16_t message;
    uint32_t expectedState;
};

// GoogleTest calls PrintTo to describe a parameter, so a failing row is reported by its name and
// not as raw bytes.
void PrintTo(const CommandCase& row, std::ostream* out) { *out << row.name; }

class Commands : public DrillProbeWorld, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, SwitchOnOnlyWhenDormantAndRetreatOnlyWhenDeploying) {
    const CommandCase& row = GetParam();
    Probe* const probe = Load({.state = row.state});
    // Cleared after loading, so that the count below holds only what the command itself sent.
    SentMessages().clear();
    // The answer is true even when the state turns the command down: the message is taken, but has
    // no effect.
    EXPECT_TRUE(Send(probe, row.message));
    EXPECT_EQ(probe->GetState(), row.expectedState);
    const bool switchedOn = row.state == Probe::STATE_DORMANT && row.message == Probe::kMessageSwitchOn;
    EXPECT_EQ(CountId(Probe::kMessageShow), switchedOn ? 1 : 0);
    // The record keeps the probe hidden; only switching on shows it.
    EXPECT_EQ((probe->GetPhysicalObjectFlags() & Probe::FLAG_INVISIBLE) == 0, switchedOn);
}

// Only two of the eight rows change the state: switching on takes 0 to 1, and the retreat takes 2
// to 3. In the other six it stays as it was, so a repeated command does not start a stage over,
// and a probe that is still emerging cannot be sent back.
INSTANTIATE_TEST_SUITE_P(
    Table, Commands,
    ::testing::Values(CommandCase{"SwitchOnDormant", 0, 3, 1}, CommandCase{"SwitchOnEmerging", 1, 3, 1},
                      CommandCase{"SwitchOnDeploying", 2, 3, 2}, CommandCase{"SwitchOnRetreating", 3, 3, 3},
                      CommandCase{"RetreatDormant", 0, 4, 0}, CommandCase{"RetreatEmerging", 1, 4, 1},
                      CommandCase{"RetreatDeploying", 2, 4, 3}, CommandCase{"RetreatRetreating", 3, 4, 3}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(DrillProbeWorld, DamageAndDestructionAreRefused) {
    Probe* const probe = Load({});
    // Both messages come back as not handled and leave no mark on the health.
    EXPECT_FALSE(Send(probe, 2));
    EXPECT_FALSE(Send(probe, 0x804C, std::vector<uint8_t>(48, 0)));
    EXPECT_FALSE(probe->IsDestroyed());
    EXPECT_FLOAT_EQ(probe->GetHealth(), 100.0f);
}

TEST_F(DrillProbeWorld, WithoutATwinTheProbeWaits) {
    Probe* const probe = Load({});
    Send(probe, Probe::kMessageSwitchOn);
    // The probe's progress hangs on its twin. Without one even the timer stands still, so forty
    // updates leave it emerging at 0.
    for (int frame = 0; frame < 40; ++frame) {
        probe->Update();
    }
    EXPECT_EQ(probe->GetState(), Probe::STATE_EMERGING);
    EXPECT_FLOAT_EQ(probe->GetTimer(), 0.0f);
}

TEST_F(DrillProbeWorld, TheEmergeEndSurfacesAndAnEmptyProbeRetreatsByItself) {
    Probe* const probe = Load({.flags = Probe::FLAG_RETREAT_WHEN_EMPTY});
    Twin* const twin = MakeTwin(*probe);
    Send(probe, Probe::kMessageSwitchOn);
    probe->Update();
    EXPECT_EQ(probe->GetState(), Probe::STATE_EMERGING) << "the emerge animation is still playing";
    // The probe waits for the end of the twin's clip and not for a set time: the update before
    // this changes nothing, and the one after it surfaces the probe.
    PlayToEnd(twin->GetAnimation(), Probe::kEmergeAnim);
    probe->Update();
    EXPECT_EQ(probe->GetState(), Probe::STATE_DEPLOYING);
    EXPECT_NE(probe->GetFlags() & Probe::FLAG_SURFACED, 0u);
    EXPECT_EQ(probe->GetAnimationHash(), Probe::kSurfacedAnim);
    // Surfacing and retreating take one update each. As FLAG_TWO_STAGE_RETREAT is not set, the
    // retreat goes straight to the final animation.
    probe->Update();
    EXPECT_EQ(probe->GetState(), Probe::STATE_RETREATING) << "no passengers: all are out at once";
    EXPECT_EQ(probe->GetAnimationHash(), Probe::kFinalRetreatAnim);
}

TEST_F(DrillProbeWorld, ATwoStageRetreatPlaysBothAnimationsBeforeGoingDormant) {
    // The record starts the probe in state 2, already up, because the retreat is accepted only
    // there.
    Probe* const probe = Load({.state = 2, .flags = Probe::FLAG_TWO_STAGE_RETREAT | Probe::FLAG_SURFACED});
    Twin* const twin = MakeTwin(*probe);
    Send(probe, Probe::kMessageRetreat);
    EXPECT_EQ(probe->GetAnimationHash(), Probe::kFirstRetreatAnim);
    EXPECT_EQ(probe->GetAnimationFlags(), 2);
    // Each stage lasts until the twin has finished its clip. The first end starts the final
    // animation and leaves the state at retreating; the second makes the probe dormant and hides
    // it again.
    PlayToEnd(twin->GetAnimation(), Probe::kFirstRetreatAnim);
    probe->Update();
    EXPECT_EQ(probe->GetAnimationHash(), Probe::kFinalRetreatAnim);
    EXPECT_EQ(probe->GetAnimationFlags(), 0) << "the final one follows in mode 0";
    EXPECT_EQ(probe->GetState(), Probe::STATE_RETREATING);
    PlayToEnd(twin->GetAnimation(), Probe::kFinalRetreatAnim);
    probe->Update();
    EXPECT_EQ(probe->GetState(), Probe::STATE_DORMANT);
    EXPECT_NE(probe->GetPhysicalObjectFlags() & Probe::FLAG_INVISIBLE, 0u);
    EXPECT_NE(probe->GetFlags() & Probe::FLAG_SURFACED, 0u) << "the surfaced flag is never cleared";
}

// ---- Clearing the ground ----

TEST_F(DrillProbeWorld, ProjectilesWithinFiveUnitsGoOffByTheirDistance) {
    Probe* const probe = Load({});
    auto* const far = new KX_ServerEntity_FragGrenade(7001);
    auto* const near = new KX_ServerEntity_FragGrenade(7002);
    far->SetPosition(Tavik_Vector_3(5.0f, 0.0f, 0.0f));
    near->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 3.0f));
    far->SetTimer(7.0f);
    near->SetTimer(7.0f);
    // The edge is tried at exactly 5.0, so the stored position is checked before anything depends
    // on it.
    ASSERT_FLOAT_EQ(far->GetPosition().x, 5.0f);
    // A projectile within reach gets a timer of 1 - d x d / 25, so the nearer it lies, the later
    // it goes off: 3 units give 1 - 9/25 = 0.64 s. At 5 units the sum would be 0, but that
    // distance is already outside and the 7 s stay.
    probe->DestroyNearbyEntities();
    EXPECT_FLOAT_EQ(far->GetTimer(), 7.0f) << "exactly 5.0 away is outside";
    EXPECT_NEAR(near->GetTimer(), 0.64f, 1e-6f);
}

TEST_F(DrillProbeWorld, TheGroundIsClearedOneSecondAfterSwitchOn) {
    Probe* const probe = Load({});
    // The twin is not used by name but has to exist: without it the probe's timer does not run,
    // and the clearing waits for that timer.
    Twin* const twin = MakeTwin(*probe);
    static_cast<void>(twin);
    auto* const grenade = new KX_ServerEntity_FragGrenade(7003);
    grenade->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 4.0f));
    Send(probe, Probe::kMessageSwitchOn);
    // This is the step that each update adds to the probe's timer, so the second update reaches
    // one second. The grenade itself is not updated here, so its timer changes only where the test
    // or the probe sets it.
    Tavik_Timers::s_fGameTime = 0.5f;
    grenade->SetTimer(9.0f);
    probe->Update();
    EXPECT_FLOAT_EQ(grenade->GetTimer(), 9.0f) << "half a second in";
    probe->Update();
    EXPECT_NEAR(grenade->GetTimer(), 1.0f - 16.0f / 25.0f, 1e-6f) << "one second in";
    // Set back to 9 because a second clearing would show as 0.36 again.
    grenade->SetTimer(9.0f);
    probe->Update();
    EXPECT_FLOAT_EQ(grenade->GetTimer(), 9.0f) << "only once";
}

// ---- Passengers ----

TEST_F(DrillProbeWorld, APassengerIsReleasedOnceAtItsFiguresLastPose) {
    auto* const spawner = new KX_ServerEntity_NPCSpawner(kSpawner);
    // Slot 1 names the spawner and slot 2 a GUID with no entity behind it, while 999 marks an
    // empty slot.
    Probe* const probe = Load({.state = 2, .passengers = {999, kSpawner, 4242, 999}, .flags = Probe::FLAG_SURFACED});
    KX_Msg_DrillProbe_Create create;
    probe->FillCreate(create);
    // The skins are set by hand to give both slots a figure, since one passenger is a spawner and
    // the other names nothing.
    create.m_auSkins[1] = KX_NameID::kRivu;
    create.m_auSkins[2] = KX_NameID::kRivu;
    Twin* const twin = MakeTwin(create);
    Send(twin, Probe::kMessageShow);
    ASSERT_NE(twin->GetPassenger(1), nullptr);
    // Well away from the probe, so that the spawner can only match the figure's pose if the
    // release moved it.
    spawner->SetPosition(Tavik_Vector_3(50.0f, 5.0f, 50.0f));
    // The figure climbs out: drawn once while it plays, then its exit ends.
    twin->GetPassenger(1)->StartAnim(Twin::kExitAnims[0], false, false, false);
    twin->GetPassenger(1)->SetPaused(false, 0);
    twin->Render();
    // Read after drawing, while the figure is still climbing. PlayToEnd below does not draw, so
    // this remains the last drawn pose, and the release has to hand on exactly these coordinates.
    const Tavik_Vector_3 pose = twin->GetPassengerPosition(1);
    probe->Update();
    EXPECT_FALSE(probe->IsDeployed(1)) << "still climbing";
    PlayToEnd(twin->GetPassenger(1), Twin::kExitAnims[0]);
    PlayToEnd(twin->GetPassenger(2), Twin::kExitAnims[1]);
    // Both exits have ended by now, and this one update releases both slots.
    probe->Update();
    EXPECT_TRUE(probe->IsDeployed(1));
    EXPECT_TRUE(probe->IsDeployed(2)) << "a GUID that names nothing still counts as deployed";
    EXPECT_EQ(spawner->GetPosition().x, pose.x);
    EXPECT_EQ(spawner->GetPosition().y, pose.y);
    EXPECT_EQ(spawner->GetPosition().z, pose.z);
    // Moved away once more: a second release would pull the spawner back to the pose.
    spawner->SetPosition(Tavik_Vector_3(100.0f, 0.0f, 0.0f));
    probe->Update();
    EXPECT_FLOAT_EQ(spawner->GetPosition().x, 100.0f) << "released once";
}

// An NPC already in the level takes the place and the facing of its figure's last drawn pose: the figure
// climbs along the clip's movement track, turned by the probe's own turn and the track's.
TEST_F(DrillProbeWorld, AnNPCPassengerIsRespawnedWhereItsFigureStoodFacingAsItFaced) {
    constexpr uint32_t kNPC = 8300;
    constexpr float kProbeYaw = 0.5f;
    constexpr float kTrackYaw = 0.4f;
    // The clip that SetUp registered is changed in place, before the figure plays it. Track 0 is
    // the skin's bone with a single key. Track 1 is the movement: a constant turn of 0.4 and a way
    // from (0, 0, 0) to (2, 0, 3) over one second.
    Tavik_Hierarchy_Anim* const exit = Tavik_Animation_System::s_xHandler.GetAnimationByHash(Twin::kExitAnims[2]);
    ASSERT_NE(exit, nullptr);
    exit->m_bMovementTrack = true;
    ASSERT_TRUE(exit->AllocatePlainTracks(2));
    ASSERT_TRUE(exit->m_pxBoneAnims[0].Allocate(1, true));
    ASSERT_TRUE(exit->m_pxBoneAnims[1].Allocate(2, false));
    Tavik_Quat turned;
    turned.FromAxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), kTrackYaw);
    exit->m_pxBoneAnims[1].m_pxKeys[0] = {turned, 0.0f};
    exit->m_pxBoneAnims[1].m_pxKeys[1] = {turned, 1.0f};
    exit->m_pxBoneAnims[1].m_pxPositions[0] = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    exit->m_pxBoneAnims[1].m_pxPositions[1] = Tavik_Vector_3(2.0f, 0.0f, 3.0f);

    auto* const npc = new KX_ServerActor_NPC(kNPC);
    tools::DrillProbeRecord record{.state = 2, .passengers = {kNPC, 999, 999, 999}, .flags = Probe::FLAG_SURFACED};
    record.engine.position = {10.0f, 0.0f, 20.0f};
    // A turn about the y axis as a quaternion takes half the angle: for 0.5 that is sin 0.25 in y
    // and cos 0.25 in w.
    record.engine.rotation = {0.0f, std::sin(0.5f * kProbeYaw), 0.0f, std::cos(0.5f * kProbeYaw)};
    Probe* const probe = Load(record);
    KX_Msg_DrillProbe_Create create;
    probe->FillCreate(create);
    create.m_auSkins[0] = KX_NameID::kRivu;
    Twin* const twin = MakeTwin(create);
    Send(twin, Probe::kMessageShow);
    Tavik_Animation* const figure = twin->GetPassenger(0);
    ASSERT_NE(figure, nullptr);
    // Halfway up its climb when it is last drawn.
    figure->StartAnim(Twin::kExitAnims[2], false, false, false);
    figure->SetPaused(false, 0);
    ++Tavik_Timers::s_uFrameNumber;
    // Half of the one-second track, so the figure stands at (1, 0, 1.5) when Render draws it. It
    // is not drawn again after PlayToEnd, so the NPC gets this pose and not the one at the track's
    // end.
    figure->UpdateTimers(0.5f);
    twin->Render();
    PlayToEnd(figure, Twin::kExitAnims[2]);
    probe->Update();
    ASSERT_TRUE(probe->IsDeployed(0));

    // (1, 0, 1.5) in the probe's frame, turned by its yaw. The twin's turn comes through the create
    // message's packed orientation, ten bits a component.
    constexpr float kPacked = 2e-3f;
    // With sin 0.5 = 0.479 and cos 0.5 = 0.878 this comes to x = 10 + 0.878 + 0.719 = 11.597 and z
    // = 20 - 0.479 + 1.316 = 20.837.
    const Tavik_Vector_3 expected(10.0f + std::cos(kProbeYaw) + 1.5f * std::sin(kProbeYaw), 0.0f,
                                  20.0f - std::sin(kProbeYaw) + 1.5f * std::cos(kProbeYaw));
    EXPECT_NEAR(npc->GetPosition().x, expected.x, kPacked);
    EXPECT_NEAR(npc->GetPosition().y, expected.y, kPacked);
    EXPECT_NEAR(npc->GetPosition().z, expected.z, kPacked);
    // Column 2 is the forward axis. Both turns go about y and simply add up to 0.9, so forward is
    // about (0.783, 0, 0.622).
    const Tavik_Vector_3 forward = npc->GetOrientation().GetColumn(2);
    EXPECT_NEAR(forward.x, std::sin(kProbeYaw + kTrackYaw), kPacked);
    EXPECT_NEAR(forward.y, 0.0f, kPacked);
    EXPECT_NEAR(forward.z, std::cos(kProbeYaw + kTrackYaw), kPacked);
}

// A passenger's figure wears the skin texture of the NPC that rides in that slot.
TEST_F(DrillProbeWorld, PassengerFiguresWearTheirNPCsSkinTexture) {
    Tavik_Texture_Management::Initialise();
    // Registered first, so that the blue texture does not end up at index 0, which the assertion
    // below would refuse.
    Tavik_Texture_Management::AddTextureWithResetGroup("rivu_plain.tpl", 3, nullptr);
    const int32_t texture = Tavik_Texture_Management::AddTextureWithResetGroup("rivu_blue.tpl", 3, nullptr);
    ASSERT_GT(texture, 0);
    auto* const dressed = new KX_ServerActor_NPC(8301);
    dressed->SetSkin(KX_NameID::kRivu);
    // The NPC carries the texture's hash while the figure holds its index, so the texture has to
    // be registered before the twin is made.
    dressed->SetTextureHash(Tavik_Texture_Management::GetHashIDFromIndex(texture));
    auto* const plain = new KX_ServerActor_NPC(8302);
    plain->SetSkin(KX_NameID::kRivu);
    Probe* const probe = Load({.state = 2, .passengers = {8301, 8302, 999, 999}, .flags = Probe::FLAG_SURFACED});
    // No skins are set by hand here. They come from the NPCs that the passenger GUIDs name, so
    // both NPCs have to exist before the create message is filled.
    Twin* const twin = MakeTwin(*probe);
    ASSERT_NE(twin->GetPassenger(0), nullptr);
    ASSERT_NE(twin->GetPassenger(1), nullptr);
    EXPECT_EQ(twin->GetPassenger(0)->GetSkinTexture(), texture);
    EXPECT_EQ(twin->GetPassenger(1)->GetSkinTexture(), -1) << "no texture named: the skin's own";
    Tavik_Texture_Management::Shutdown();
}

struct SaveCase {
    const char* name;
    uint32_t version;
    uint32_t storedState;
    uint32_t expectedState;
    // How many slots come back as deployed from the stored values 1, 0, 7 and 0.
    int expectedDeployed;
};

void PrintTo(const SaveCase& row, std::ostream* out) { *out << row.name; }

class Saves : public DrillProbeWorld, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(Saves, TheRecordRestoresStateAndDeployedPassengersByVersion) {
    const SaveCase& row = GetParam();
    Probe* const probe = Load({.version = row.version,
                               .timer = 2.5f,
                               .state = row.storedState,
                               .passengers = {11, 12, 13, 999},
                               .flags = Probe::FLAG_SURFACED,
                               .deployed = {1, 0, 7, 0}});
    EXPECT_EQ(probe->GetState(), row.expectedState);
    int deployed = 0;
    // Any value other than zero counts as deployed, so 1 and 7 together make two.
    for (uint32_t slot = 0; slot < Probe::kSlots; ++slot) {
        deployed += probe->IsDeployed(slot) ? 1 : 0;
    }
    EXPECT_EQ(deployed, row.expectedDeployed);
    // Versions 0 and 1 both carry the timer and the passengers. With a later version the load
    // still succeeds, but the probe's own part keeps its defaults.
    if (row.version <= 1) {
        EXPECT_EQ(probe->GetPassenger(2), 13u);
        EXPECT_FLOAT_EQ(probe->GetTimer(), 2.5f);
    } else {
        EXPECT_EQ(probe->GetPassenger(2), Probe::kNone) << "an unknown version restores the base part only";
    }
}

// Version 0 restores the state but has no deployed values to read, so none are set. A stored state
// of 9 lies outside the four and becomes 0, while the rest of that record is kept and two slots
// remain deployed.
INSTANTIATE_TEST_SUITE_P(Table, Saves,
                         ::testing::Values(SaveCase{"Version1InStateTwo", 1, 2, 2, 2},
                                           SaveCase{"Version0HasNoDeployedFlags", 0, 2, 2, 0},
                                           SaveCase{"StateOutsideTheFourIsDormant", 1, 9, 0, 2},
                                           SaveCase{"Version2ReadsTheBaseOnly", 2, 2, 0, 0}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(DrillProbeWorld, ASavedProbeReadsBackAsItWasWritten) {
    Probe* const probe = Load({.state = 2, .passengers = {21, 22, 999, 999}, .flags = 0x38000000u, .deployed = {1, 1, 0, 0}});
    // The buffer is exactly as large as GetChunkBufferSize says, and the writer has to end on its
    // last byte. A field added to FillInChunkBuffer therefore has to be added to the size as well,
    // and to the reading side.
    std::vector<uint8_t> buffer(probe->GetChunkBufferSize());
    Tavik_DataWriter writer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_TRUE(probe->FillInChunkBuffer(writer));
    EXPECT_EQ(writer.GetPosition(), buffer.size());
    // Deleted before the next probe is made, because that one takes the same GUID.
    delete probe;
    auto* const restored = new Probe(kProbe);
    Tavik_DataReader reader(buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(restored->GetState(), 2u);
    EXPECT_EQ(restored->GetFlags(), 0x38000000u);
    EXPECT_EQ(restored->GetPassenger(1), 22u);
    EXPECT_TRUE(restored->IsDeployed(0));
    EXPECT_TRUE(restored->IsDeployed(1));
    EXPECT_FALSE(restored->IsDeployed(2));
}

TEST_F(DrillProbeWorld, AShortRecordIsRefused) {
    std::vector<uint8_t> data = tools::DrillProbeRecordWriter::Record({});
    // One byte missing at the very end is enough for a refusal. Load is not used here, as it
    // expects the read to succeed.
    data.resize(data.size() - 1);
    auto* const probe = new Probe(kProbe);
    Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_FALSE(probe->InitialiseFromChunkBuffer(reader));
}

// ---- Messages ----

TEST_F(DrillProbeWorld, TheCreateRequestIsAnsweredWithTheCreateMessage) {
    Probe* const probe = Load({.flags = Probe::FLAG_ORDERED_EXITS | Probe::FLAG_SURFACED});
    probe->SetPosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    SentMessages().clear();
    EXPECT_TRUE(Send(probe, Probe::kMessageRequestCreate));
    ASSERT_EQ(CountId(0x8099), 1);
    const drone_test::Sent& sent = SentMessages().back();
    ASSERT_EQ(sent.data.size(), 68u);
    EXPECT_EQ(sent.source, kProbe);
    // Bytes 64 and 65 are the two yes-or-no values for ordered exits and surfaced; both flags are
    // set in the record above, so both read 1.
    EXPECT_EQ(sent.data[64], 1);
    EXPECT_EQ(sent.data[65], 1);
    // Bytes 12 to 15 hold the packed quaternion with its highest byte first, so the lowest two
    // bits are in byte 15. They tell which component was the largest, and 0 means w.
    EXPECT_EQ(sent.data[15] & 3u, 0u) << "the identity packs as w largest";
}

// A level record whose orientation holds a NaN (a corrupt or hostile file) still gives the create message
// a defined orientation: the identity's packed quaternion, whichever components are NaN.
TEST_F(DrillProbeWorld, ANaNOrientationInTheLevelRecordIsSentAsTheIdentity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const uint32_t identity = KX_EmplacementOrientation::PackQuaternion(Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f));
    // The rows spoil x alone, then y and w together, then all four. The second matters because w
    // is the component that the identity packs as its largest.
    const std::array<float, 4> rotations[] = {{nan, 0.0f, 0.0f, 1.0f}, {0.0f, nan, 0.0f, nan}, {nan, nan, nan, nan}};
    for (const std::array<float, 4>& rotation : rotations) {
        tools::DrillProbeRecord record;
        record.engine.rotation = rotation;
        Probe* const probe = Load(record);
        SentMessages().clear();
        EXPECT_TRUE(Send(probe, Probe::kMessageRequestCreate));
        ASSERT_EQ(CountId(0x8099), 1);
        const std::vector<uint8_t>& data = SentMessages().back().data;
        ASSERT_EQ(data.size(), 68u);
        // Put together byte by byte, so the value does not depend on the byte order of the machine
        // that runs the test.
        const uint32_t packed = (uint32_t{data[12]} << 24) | (uint32_t{data[13]} << 16) | (uint32_t{data[14]} << 8) | data[15];
        EXPECT_EQ(packed, identity) << rotation[0] << " " << rotation[1] << " " << rotation[2] << " " << rotation[3];
        // The next turn loads another probe under the same GUID.
        delete probe;
    }
}

TEST_F(DrillProbeWorld, TheUpdateCarriesBothAimsAndIsNinetyTwoBytes) {
    Probe* const probe = Load({});
    SentMessages().clear();
    probe->MakeClientUpdateMessage();
    ASSERT_EQ(CountId(84), 1);
    EXPECT_EQ(SentMessages().back().data.size(), 92u);
}

// ---- Guns ----

struct GunCase {
    const char* name;
    uint32_t state;
    // Matters only while the probe is emerging: in state 2 the guns aim even with the timer at 0.
    float timer;
    uint32_t flags;
    bool cheat;
    Tavik_Vector_3 target;
    bool fires;
};

void PrintTo(const GunCase& row, std::ostream* out) { *out << row.name; }

class Guns : public DrillProbeWorld, public ::testing::WithParamInterface<GunCase> {};

TEST_P(Guns, TheGunsAimOnlyWhenAllowedAndWithinTheirCone) {
    const GunCase& row = GetParam();
    Probe* const probe = Load({.timer = row.timer, .state = row.state, .flags = row.flags});
    Twin* const twin = MakeTwin(*probe);
    Send(twin, Probe::kMessageShow);
    twin->Render();
    // Written for each row, false included, because the array is static and would otherwise keep
    // the value of the row before.
    KX_CheatSystem::s_abCheatStatus[Probe::kCheatMachinesIgnorePlayers] = row.cheat;
    drone_test::DroneWorld::Stand(8000, row.target, 0);
    // A step of 0 holds the timer at the row's value. With a longer step the row at exactly 4.0
    // would pass the four seconds during this update.
    Tavik_Timers::s_fGameTime = 0.0f;
    probe->Update();
    // Gun 0 is the one on the marker at (1, 2, 0); the second gun is not looked at.
    const Tavik_Vector_3 aim = probe->GetGun(0).GetAim();
    // Without a target the gun points along its marker's forward axis (z here).
    const bool aimedAway = std::fabs(aim.z - 1.0f) > 1e-4f;
    EXPECT_EQ(aimedAway, row.fires);
}

// Seen from gun 0, the target at (3, 2, 6) lies 2 aside and 6 ahead, about 18 degrees off the
// axis, and is aimed at. The one at (7, 2, 3) lies 6 aside and 3 ahead, about 63 degrees, and is
// left alone. The flag and cheat rows keep the first target and change one condition each, so that
// condition alone holds the gun back.
INSTANTIATE_TEST_SUITE_P(
    Table, Guns,
    ::testing::Values(
        GunCase{"DeployingInCone", 2, 0.0f, 0, false, Tavik_Vector_3(3.0f, 2.0f, 6.0f), true},
        GunCase{"EmergingPastFourSeconds", 1, 4.5f, 0, false, Tavik_Vector_3(3.0f, 2.0f, 6.0f), true},
        GunCase{"EmergingAtFourSeconds", 1, 4.0f, 0, false, Tavik_Vector_3(3.0f, 2.0f, 6.0f), false},
        GunCase{"GunsOffFlag", 2, 0.0f, Probe::FLAG_GUNS_OFF, false, Tavik_Vector_3(3.0f, 2.0f, 6.0f), false},
        GunCase{"MachinesIgnorePlayersCheat", 2, 0.0f, 0, true, Tavik_Vector_3(3.0f, 2.0f, 6.0f), false},
        GunCase{"OutsideTheCone", 2, 0.0f, 0, false, Tavik_Vector_3(7.0f, 2.0f, 3.0f), false}),
    [](const ::testing::TestParamInfo<GunCase>& info) { return std::string(info.param.name); });

// ---- Client half ----

TEST_F(DrillProbeWorld, ASurfacedProbesSecondModelIsPosedAtTheEndOfItsEndAnimation) {
    KX_Msg_DrillProbe_Create create;
    create.m_ucSurfaced = 1;
    Twin* const surfaced = MakeTwin(create);
    ASSERT_NE(surfaced->GetSecondModel(), nullptr);
    EXPECT_EQ(surfaced->GetSecondModel()->GetPrimaryAnimHashID(), Twin::kSecondEndAnim);
    // Both twins take the probe's GUID, so the first has to go before the second is made.
    delete surfaced;
    create.m_ucSurfaced = 0;
    Twin* const buried = MakeTwin(create);
    // A buried probe's second model waits at its start animation, paused, while a surfaced one is
    // given the end animation from the beginning.
    EXPECT_EQ(buried->GetSecondModel()->GetPrimaryAnimHashID(), Twin::kSecondStartAnim);
    EXPECT_TRUE(buried->GetSecondModel()->GetPaused(0));
}

TEST_F(DrillProbeWorld, ExitAnimationsAreKnownByHash) {
    for (uint32_t exit : Twin::kExitAnims) {
        EXPECT_TRUE(Twin::IsPassengerExitAnim(exit));
    }
    EXPECT_TRUE(Twin::IsPassengerExitAnim(Twin::kAthleticExit));
    // A clip of the probe itself shows that not just any registered animation is accepted.
    EXPECT_FALSE(Twin::IsPassengerExitAnim(Probe::kEmergeAnim));
}

class Exits : public DrillProbeWorld {
protected:
    // A twin with four passengers of the skins whose exit event has just played, drawn from a generator
    // seeded as given.
    Twin* Burst(bool ordered, const std::vector<uint32_t>& skins, uint32_t seed = 12345) {
        KX_Msg_DrillProbe_Create create;
        create.m_ucOrderedExits = ordered ? 1 : 0;
        // The list may be shorter than the message's four slots but not longer. Slots left out
        // keep the message's default skin, and a skin of 0 gives no figure.
        for (size_t slot = 0; slot < skins.size(); ++slot) {
            create.m_auSkins[slot] = skins[slot];
        }
        Twin* const twin = MakeTwin(create);
        // Seeded after the twin is built and right before the exits are drawn, so the sequence
        // depends on the seed alone and not on anything drawn during construction.
        Tavik_Random::s_xSharedGenerator.Seed(seed, 678);
        twin->StartPassengerExits();
        return twin;
    }
};

TEST_F(Exits, OrderedExitsFollowTheSlots) {
    Twin* const twin = Burst(true, {KX_NameID::kRivu, KX_NameID::kRivu, KX_NameID::kRivu, KX_NameID::kRivu});
    for (uint32_t slot = 0; slot < 4; ++slot) {
        ASSERT_NE(twin->GetPassenger(slot), nullptr);
        // With ordered exits slot n takes entry n of the table, and the clip is already running
        // and not just set.
        EXPECT_EQ(twin->GetPassenger(slot)->GetPrimaryAnimHashID(), Twin::kExitAnims[slot]);
        EXPECT_FALSE(twin->GetPassenger(slot)->GetPaused(0));
    }
}

TEST_F(Exits, RandomExitsAreDistinctAndDrawnFromTheSharedGenerator) {
    Twin* const twin = Burst(false, {KX_NameID::kRivu, KX_NameID::kRivu, KX_NameID::kRivu, KX_NameID::kRivu});
    std::vector<uint32_t> exits;
    for (uint32_t slot = 0; slot < 4; ++slot) {
        exits.push_back(twin->GetPassenger(slot)->GetPrimaryAnimHashID());
    }
    // A set drops duplicates, so a size of four means that no exit was given out twice.
    EXPECT_EQ(std::set<uint32_t>(exits.begin(), exits.end()).size(), 4u);
    // Removed before the second run, whose twin takes the same GUID. The order of the exits was
    // copied out above.
    delete twin;
    Twin* const again = Burst(false, {KX_NameID::kRivu, KX_NameID::kRivu, KX_NameID::kRivu, KX_NameID::kRivu});
    for (uint32_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(again->GetPassenger(slot)->GetPrimaryAnimHashID(), exits[slot]) << "the same seed, the same exits";
    }
}

TEST_F(Exits, AnAthleticFigureTakesItsOwnExitAndNoTableEntry) {
    // The table entry goes with the slot and not with the number of exits handed out: slot 1 still
    // gets entry 1, although slot 0 took none.
    Twin* const twin = Burst(true, {KX_NameID::kRivuSarge, KX_NameID::kRivu, 0, 0});
    EXPECT_EQ(twin->GetPassenger(0)->GetPrimaryAnimHashID(), Twin::kAthleticExit);
    EXPECT_EQ(twin->GetPassenger(1)->GetPrimaryAnimHashID(), Twin::kExitAnims[1]);
    EXPECT_EQ(twin->GetPassenger(2), nullptr) << "a slot with skin 0 has no figure";
}

TEST_F(DrillProbeWorld, TheFirstUpdateSetsTheAimsAndLaterOnesOnlyTheTarget) {
    Twin* const twin = MakeTwin(KX_Msg_DrillProbe_Create{});
    KX_Msg_DrillProbe_ClientUpdate update;
    update.m_xPhysical.m_uPhysicalObjectFlags = 0;
    update.m_xGun1Aim = Tavik_Vector_3(1.0f, 0.0f, 0.0f);
    // One message is used three times: its payload is overwritten for the second update, and only
    // its classification is changed for the last.
    Tavik_Message* const message = Tavik_Network::CreateMessage(84, update.kDataSize, Probe::kClassification, nullptr);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(Tavik_MessageData::Write(update, *message));
    EXPECT_TRUE(twin->HandleMessage(message));
    EXPECT_FLOAT_EQ(twin->GetGun(0).GetAim().x, 1.0f);
    update.m_xGun1Aim = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(Tavik_MessageData::Write(update, *message));
    EXPECT_TRUE(twin->HandleMessage(message));
    // The aim in use stays at (1, 0, 0) and only the target aim becomes (0, 0, 1), so a later
    // update does not make the gun jump to its new direction.
    EXPECT_FLOAT_EQ(twin->GetGun(0).GetAim().x, 1.0f);
    EXPECT_FLOAT_EQ(twin->GetGun(0).GetTargetAim().z, 1.0f);
    // The id and the payload are still those of an accepted update, so the classification is the
    // only reason left for turning it down.
    message->m_usClassification = 7;
    EXPECT_FALSE(twin->HandleMessage(message)) << "another kind's update is not the probe's";
    Tavik_Network::DestroyMessage(message);
}

TEST_F(DrillProbeWorld, TracerFireOfAnotherWeaponReachesNoGun) {
    Twin* const twin = MakeTwin(KX_Msg_DrillProbe_Create{});
    std::vector<uint8_t> data(20, 0);
    // With 26 in this byte the message fits neither gun's weapon, and the twin reports it as not
    // handled.
    data[12] = 26;
    EXPECT_FALSE(Send(twin, Probe::kMessageTracerFire, data));
}

}  // namespace KX_DrillProbe_test_scope
}  // namespace

namespace {
namespace KX_DrillProbe_test_scope {

TEST_F(DrillProbeWorld, EachGunsWeaponFindsItsGunModelOnTheProbe) {
    Twin* const twin = MakeTwin(KX_Msg_DrillProbe_Create{});
    ASSERT_NE(twin->GetAnimation(), nullptr);
    for (uint32_t index = 0; index < 2; ++index) {
        const Twin::Gun& gun = twin->GetGun(index);
        ASSERT_NE(gun.GetWeapon(), nullptr);
        // The gun's marker id leads to the attachment on the probe's body, and the weapon has to
        // use the very animation object hanging there, not a second copy of the gun model.
        const Tavik_AnimationAttachment* const attachment =
            twin->GetAnimation()->GetAttachmentByID(static_cast<int>(gun.GetMarker()));
        ASSERT_NE(attachment, nullptr);
        EXPECT_EQ(gun.GetWeapon()->GetAnimation(), attachment->GetAttachedAnimation());
        EXPECT_NE(gun.GetWeapon()->GetAnimation(), nullptr);
    }
}

}  // namespace KX_DrillProbe_test_scope
}  // namespace

namespace {
namespace KX_DrillProbe_test_scope {

// A standing character that keeps the damage record it was killed with.
class Victim : public drone_test::StandingActor {
public:
    // The two entity bases are named here because they are virtual bases: C++ has the most derived
    // class initialise them, and the initialisers in StandingActor are passed over.
    Victim(uint32_t guid, const Tavik_Vector_3& place)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), StandingActor(guid, place, 0) {
        SetDamageable(true);
    }
    void MakeDeadByMessage(const KX_Msg_Damage* message) override {
        // The base version is not called, so the victim stays in place and a second kill would be
        // counted too. The record is copied because only a pointer comes in, which need not
        // outlive the call.
        ++m_iKills;
        m_xDamage = *message;
    }
    // The character's own width: the larger side of its collision box across the ground.
    float Width() const {
        const Tavik_Collision_Object* const shape =
            GetDynamicObject() != nullptr ? GetDynamicObject()->GetCollisionObject() : nullptr;
        // Without a collision object the width is 0; the assertion on the width in the test below
        // would then stop it.
        if (shape == nullptr) {
            return 0.0f;
        }
        const Tavik_Bounding_Box& box = shape->GetBoundingBox();
        return std::max(box.maxX - box.minX, box.maxZ - box.minZ);
    }

    int m_iKills = 0;
    KX_Msg_Damage m_xDamage;
};

TEST_F(DrillProbeWorld, ActorsWhoseNearestPointTouchesTheBodyBoxAreKilled) {
    // The shape has to be registered before Load, since the probe looks for its second collision
    // shape while it is being set up. The assertions that follow make sure that both shapes were
    // found.
    ASSERT_NE(shape_test::RegisterBoxShape(Probe::kSecondShape, {-1.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 1.0f}), nullptr);
    Probe* const probe = Load({});
    ASSERT_NE(probe->GetSecondCollision(), nullptr);
    ASSERT_NE(probe->GetDynamicObject()->GetCollisionObject(), nullptr);
    const Tavik_Bounding_Box boxA = probe->GetDynamicObject()->GetCollisionObject()->GetBoundingBox();
    // Straight above the box's centre, so the point moves straight down by the character's width.
    const float centreX = 0.5f * (boxA.minX + boxA.maxX);
    const float centreZ = 0.5f * (boxA.minZ + boxA.maxZ);
    // The point moves in by up to the character's whole width: one standing more than half his width
    // off the box is still caught.
    auto* const onFace = new Victim(8101, Tavik_Vector_3(centreX, 0.0f, centreZ));
    // The width can only be asked of an existing actor, so each victim is placed first and lifted
    // afterwards. At one width w above the top, the point moves down by w and lands exactly on
    // maxY.
    onFace->m_xPlace.y = boxA.maxY + onFace->Width();
    auto* const pastHalf = new Victim(8103, Tavik_Vector_3(centreX, 0.0f, centreZ));
    ASSERT_GT(pastHalf->Width(), 0.1f);
    // Moving the point by only half the width would leave it 0.25 w above the box, so this victim
    // tells the two rules apart.
    pastHalf->m_xPlace.y = boxA.maxY + 0.75f * pastHalf->Width();
    auto* const outside = new Victim(8102, Tavik_Vector_3(centreX, 0.0f, centreZ));
    // The same move leaves this point 0.01 above the top, just outside.
    outside->m_xPlace.y = boxA.maxY + outside->Width() + 0.01f;
    probe->DestroyNearbyEntities();
    EXPECT_EQ(onFace->m_iKills, 1) << "the box's bounds are inside";
    EXPECT_EQ(pastHalf->m_iKills, 1);
    EXPECT_EQ(outside->m_iKills, 0);
    // The kill arrives as a damage record of 100 that names the probe as the attacker.
    EXPECT_FLOAT_EQ(onFace->m_xDamage.m_fTotalDamage, 100.0f);
    EXPECT_EQ(onFace->m_xDamage.m_uAttackerGuid, kProbe);
    EXPECT_EQ(onFace->m_xDamage.m_uWeapon, 27u);
}

}  // namespace KX_DrillProbe_test_scope
}  // namespace

namespace {
namespace KX_DrillProbe_test_scope {

TEST_F(DrillProbeWorld, AFigureThatHasClimbedOutIsRewoundAndHidden) {
    KX_Msg_DrillProbe_Create create;
    create.m_auSkins[0] = KX_NameID::kRivu;
    Twin* const twin = MakeTwin(create);
    Send(twin, Probe::kMessageShow);
    PlayToEnd(twin->GetPassenger(0), Twin::kExitAnims[3]);
    // The end of the exit is acted on when the twin is drawn: Render keeps the same clip, sets it
    // back to its start and pauses it, so the figure does not climb out again.
    twin->Render();
    Tavik_Animation* const figure = twin->GetPassenger(0);
    EXPECT_TRUE(figure->GetPaused(0));
    EXPECT_EQ(figure->GetPrimaryAnimHashID(), Twin::kExitAnims[3]);
    ASSERT_NE(figure->GetPrimaryStatus(), nullptr);
    EXPECT_FALSE(figure->GetPrimaryStatus()->HasFinished()) << "rewound to its start";
}

TEST_F(DrillProbeWorld, TheFinalRetreatStartsTheSecondModelsEndAnimationOnce) {
    Twin* const twin = MakeTwin(KX_Msg_DrillProbe_Create{});
    Tavik_Msg_ChangeAnimation change;
    change.m_uAnimationHash = Probe::kFirstRetreatAnim;
    Tavik_Message* const message = Tavik_Network::CreateMessage(8, change.kDataSize, Probe::kClassification, nullptr);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(Tavik_MessageData::Write(change, *message));
    EXPECT_TRUE(twin->HandleMessage(message));
    // The first stage of a retreat reaches the twin as an animation change but leaves the second
    // model alone.
    EXPECT_EQ(twin->GetSecondModel()->GetPrimaryAnimHashID(), Twin::kSecondStartAnim);
    change.m_uAnimationHash = Probe::kFinalRetreatAnim;
    ASSERT_TRUE(Tavik_MessageData::Write(change, *message));
    EXPECT_TRUE(twin->HandleMessage(message));
    // The final animation is what moves the second model on, with no message of its own.
    EXPECT_EQ(twin->GetSecondModel()->GetPrimaryAnimHashID(), Twin::kSecondEndAnim);
    Tavik_Network::DestroyMessage(message);
}

}  // namespace KX_DrillProbe_test_scope
}  // namespace
