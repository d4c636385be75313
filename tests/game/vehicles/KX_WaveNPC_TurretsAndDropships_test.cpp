// The wave NPCs that are guns and aircraft, client halves: the flak cannon's aim held between its
// elevation limits and its barrels taking turns, the heavy armoured soldier's armour pose and arm guns
// and its repeating shot, the dropships' lists and hit effect, and the traitor general's plates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Ephemeron.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_ClientActor_ArmouredSupport.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_AttackVirud.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_FlakCannon.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_HeavyArmouredRivu.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_TraitorGeneralVirud.h"
#include "game/vehicles/KX_Msg_WaveNPC_ArmourPlateOff.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_WaveNPC_TurretsAndDropships_test_scope {

using Flak = KX_ClientEntity_WaveNPC_FlakCannon;
using Heavy = KX_ClientEntity_WaveNPC_HeavyArmouredRivu;
using Dropship = KX_ClientEntity_WaveNPC_AttackVirud;
using General = KX_ClientEntity_WaveNPC_TraitorGeneralVirud;
using Support = KX_ClientActor_ArmouredSupport;
using SS = Tavik_Sound_System;

// Make gives this guid to the NPC under test by default, and the dropship test uses the next one,
// 4601, for its second NPC. Both stay clear of the player's 1000, so a lookup by guid cannot find
// the wrong entity.
constexpr uint32_t kNpc = 4600;
constexpr uint32_t kPlayer = 1000;
constexpr const char* kScene = "wave_kinds";
constexpr const char* kBodySkin = "wave_body";
constexpr const char* kIdle = "wave_idle";
// Radians in one degree. The NPC angles are in radians, so the expected values are written as
// degrees times this, for instance 45 * kDegree = 0.7854.
constexpr float kDegree = 0.01745329f;

using actor_world::ClipByHash;
using actor_world::ClipByName;
using actor_world::MarkerAt;
using actor_world::SkinByHash;
using actor_world::SkinByName;

// The name stands for the pose in two places: the fixture hashes it into the armour table, and
// Pose hashes it again to start the clip. Both must build the same string, or the table lookup
// would miss the playing clip.
std::string ArmourClip(uint32_t index) { return "armour_pose_" + std::to_string(index); }

// Shared world for all the NPC kinds: one scene, one body skin with every kind's markers, and the
// clips their parts play. The tests make an NPC through Make, change it through real messages, and
// step it by calling its update methods directly.
class WaveKinds : public sound_test::SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        Tavik_Cutscene_System::Reset();
        // Saved before the first ASSERT, because gtest still runs TearDown after a fatal failure
        // in SetUp, and TearDown writes this value back.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // The length of one frame in these tests. A quarter is exact in binary, so timers counted
        // down by it reach 0 without rounding error; the barrel test depends on that for its frame
        // numbers.
        Tavik_Timers::s_fGameTime = 0.25f;
        ASSERT_TRUE(sound_test::LoadSample(Heavy::kShotSound, "shot.wav"));

        // The scene holds one skin name and one animation name, so index 0 of each in an update
        // message leads to the body and the idle clip registered below.
        auto* const scene = new Tavik_Cutscene(Tavik_String(kScene));
        ASSERT_TRUE(scene->m_xSkinNames.Resize(1));
        scene->m_xSkinNames.m_pxEntries[0].Set(kBodySkin);
        ASSERT_TRUE(scene->m_xAnimationNames.Resize(1));
        scene->m_xAnimationNames.m_pxEntries[0].Set(kIdle);
        ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(scene));

        // One body serves every kind: the flak turret's marker, the heavy soldier's muzzle and arm
        // gun markers, and the general's plate markers. A part hangs from its marker, so leaving
        // one out leaves that part unattached, as the test without a turret shows.
        std::vector<MarkerAt> body = {{Flak::kTurretMarker, {0.0f, -2.0f, 0.0f}},
                                      {Heavy::kMuzzleMarker, {1.0f, -2.0f, 0.5f}},
                                      {Support::s_uLeftGunMarkerPointHash, {-1.0f, -2.0f, 0.0f}},
                                      {Support::s_uRightGunMarkerPointHash, {1.0f, -2.0f, 0.0f}}};
        // The plate's index is also its x position, giving 0, 1 and 2, so no two plate markers
        // share a place.
        for (uint32_t plate = 0; plate < General::kPlateCount; ++plate) {
            body.push_back(
                {General::auTRAITOR_GENERAL_VIRUD_ARMOUR_MARKERS[plate], {static_cast<float>(plate), -1.0f, 0.0f}});
        }
        SkinByName(kBodySkin, body);
        // The flak parts form a chain: the body's marker carries the turret, the turret's marker
        // carries the barrels, and the barrels' skin holds the two muzzles. Losing a link loses
        // everything after it.
        SkinByHash(Flak::kTurretSkin, {{Flak::kBarrelsMarker, {0.0f, -0.5f, 0.0f}}});
        SkinByHash(Flak::kBarrelsSkin,
                   {{Flak::kMuzzleMarkers[0], {0.5f, 0.0f, 3.0f}}, {Flak::kMuzzleMarkers[1], {-0.5f, 0.0f, 3.0f}}});
        SkinByHash(Support::s_uLeftGunSkinHash);
        SkinByHash(Support::s_uRightGunSkinHash);
        for (uint32_t skin : General::auTRAITOR_GENERAL_VIRUD_ARMOUR_SKINS) {
            SkinByHash(skin);
        }
        ClipByName(kIdle);
        // Gun clips exist for poses 0 and 3 alone. The heavy soldier begins at pose 1, which
        // therefore has no gun clip here, and the arm gun test has to allow for that on its first
        // frame.
        for (uint32_t clip : {Flak::kRestAnim, Flak::kShotAnims[0], Flak::kShotAnims[1], Support::kRightGunFireAnim,
                              Support::s_auLeftGunAnimHashTable[0], Support::s_auRightGunAnimHashTable[0],
                              Support::s_auLeftGunAnimHashTable[3], Support::s_auRightGunAnimHashTable[3]}) {
            ClipByHash(clip);
        }
    }
    // The players and the remaining entities go first, while the cutscene, entity and animation
    // systems they were built on are still up. The systems are then taken down and the saved step
    // is put back for later tests.
    void TearDown() override {
        KX_ClientActor_Player::DeleteAll();
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Cutscene_System::Reset();
        actor_world::StopEntityWorld();
        Tavik_Animation_System::Reset();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        SoundSystemTest::TearDown();
    }

    // The smallest update that yields a visible NPC: the scene's hash with skin 0 and animation 0,
    // the two entries SetUp filled. The kind number decides which class is created; the tests use
    // 5 for the flak cannon, 6 for the heavy soldier, 7 for the dropship and 8 for the general.
    static KX_Msg_WaveNPC_ClientUpdateStandard Update(int32_t kind, bool firing = false) {
        KX_Msg_WaveNPC_ClientUpdateStandard update;
        update.m_uCutsceneHash = Tavik_GetHashID(kScene);
        update.m_sSkinIndex = 0;
        update.m_sAnimationIndex = 0;
        update.m_iAnimationMode = 1;
        update.m_ucWeaponFiring = firing ? 1 : 0;
        update.m_iKind = kind;
        return update;
    }
    // Creates the NPC through the same factory for every kind and casts it to the expected class.
    // A kind number that produced another class gives null here, so callers check the result
    // before using it.
    template <class Kind>
    static Kind* Make(int32_t kind, uint32_t guid = kNpc) {
        const KX_Msg_WaveNPC_ClientUpdateStandard update = Update(kind);
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        // The next client entity takes its guid from this counter. It is set just for the creation
        // and put back afterwards, so the chosen guid does not disturb the numbering of entities
        // made later.
        Tavik_Entity_System::NextClientGuid = guid;
        KX_ClientEntity_WaveNPC* const npc = KX_ClientEntity_WaveNPC::Create(&update);
        Tavik_Entity_System::NextClientGuid = waiting;
        EXPECT_NE(npc, nullptr);
        EXPECT_NE(npc != nullptr ? npc->GetAnimation() : nullptr, nullptr) << "the body's skin is loaded";
        return dynamic_cast<Kind*>(npc);
    }
    // Hands raw bytes to the NPC as a message sent under its own guid. The message points into the
    // local copy of the data, which lives until the call returns. The result tells whether the NPC
    // handled the message, not whether anything changed.
    static bool Deliver(KX_ClientEntity_WaveNPC& npc, uint16_t id, std::vector<uint8_t> data) {
        Tavik_Message message{};
        message.m_usID = id;
        message.m_uSource = npc.GetGuid();
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.data();
        return npc.HandleMessage(&message);
    }
    // The server's update with the firing flag (and the aim) as given, the NPC left at the origin.
    static void SetFiring(KX_ClientEntity_WaveNPC& npc, bool firing, const Tavik_Quat& aim = Tavik_Quat()) {
        // The update repeats the NPC's own kind and the scene's indices, so the firing flag and
        // the aim are what a test varies.
        KX_Msg_WaveNPC_ClientUpdateStandard update = Update(npc.GetKind(), firing);
        update.m_xWeaponOrientation = aim;
        std::vector<uint8_t> data(KX_Msg_WaveNPC_ClientUpdateStandard::kDataSize);
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(update.Write(writer));
        Deliver(npc, KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID, data);
        // Confirms that the written bytes were read back into the flag. A fatal failure here
        // leaves this helper but not the calling test.
        ASSERT_EQ(npc.IsWeaponFiring(), firing);
    }
    // Uses the same counter swap as Make to give the player a fixed guid. The caller does not
    // delete the player; TearDown does that through DeleteAll.
    static KX_ClientActor_Player* MakePlayer(const Tavik_Vector_3& position) {
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = kPlayer;
        auto* const player = new KX_ClientActor_Player(0, 0);
        Tavik_Entity_System::NextClientGuid = waiting;
        player->TeleportTo(position, Tavik_Matrix_3x3());
        return player;
    }

    float m_fSavedStep = 0.0f;
};

// ---- Flak cannon ------------------------------------------------------------------------------------

struct ElevationRow {
    // Also becomes the suffix of the gtest case name, so it must be unique in the table and made
    // of letters, digits or underscores.
    const char* name;
    // The y axis points down: a negative y is above the gun, which stands at the origin.
    Tavik_Vector_3 player;
    float pitch;
};

class FlakElevation : public WaveKinds, public testing::WithParamInterface<ElevationRow> {};

// One frame update is enough to reach the final pitch, so the aim is set at once rather than eased
// towards the player.
TEST_P(FlakElevation, TheGunAimsAtThePlayerWithinTenAndEightyOneDegrees) {
    const ElevationRow& row = GetParam();
    Flak* const flak = Make<Flak>(5);
    ASSERT_NE(flak, nullptr);
    ASSERT_NE(flak->GetBarrels(), nullptr) << "the turret carries the barrels";
    MakePlayer(row.player);
    flak->ClientPerFrameUpdate();
    EXPECT_NEAR(flak->GetPitch(), row.pitch, 1e-4f);
    // The limits are compared without a tolerance: a clamped pitch must equal the limit or lie
    // inside it, even by the last bit.
    EXPECT_GE(flak->GetPitch(), Flak::fMIN_ELEVATION);
    EXPECT_LE(flak->GetPitch(), Flak::fMAX_ELEVATION);
}

// Worked from the origin: (0, 20, 20) is 45 degrees below and is raised to 10; (0, -30, 0) is 90
// degrees up and is lowered to 81; (30, 0, 0) is level, 0, and is raised to 10; (0, -20, 20) is 45
// degrees up, inside the limits, and is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, FlakElevation,
    testing::Values(ElevationRow{"PlayerBelowAimsAtTenDegrees", {0.0f, 20.0f, 20.0f}, 10.0f * kDegree},
                    ElevationRow{"PlayerStraightAboveAimsAtEightyOne", {0.0f, -30.0f, 0.0f}, 81.0f * kDegree},
                    ElevationRow{"PlayerLevelAimsAtTen", {30.0f, 0.0f, 0.0f}, 10.0f * kDegree},
                    ElevationRow{"PlayerFortyFiveUpIsFollowed", {0.0f, -20.0f, 20.0f}, 45.0f * kDegree}),
    [](const testing::TestParamInfo<ElevationRow>& info) { return std::string(info.param.name); });

TEST_F(WaveKinds, TheFlakCannonTurnsTowardsThePlayerAndShowsTheAimAFrameLate) {
    Flak* const flak = Make<Flak>(5);
    ASSERT_NE(flak, nullptr);
    flak->ClientPerFrameUpdate();
    EXPECT_EQ(flak->GetPitch(), 0.0f) << "no player: the angles stay";
    EXPECT_EQ(flak->GetYaw(), 0.0f);
    // Twenty along +x and twenty up gives a pitch of 45 degrees and a yaw of 90, so a yaw of 0
    // faces +z.
    MakePlayer({20.0f, -20.0f, 0.0f});
    flak->ClientPerFrameUpdate();
    EXPECT_NEAR(flak->GetYaw(), 90.0f * kDegree, 1e-4f) << "the player lies along +x";
    EXPECT_NEAR(flak->GetPitch(), 45.0f * kDegree, 1e-4f);
    flak->Render();
    // The muzzle of the left barrel, turned by the aim, from the NPC's place.
    Tavik_Vector_3 muzzle;
    Tavik_Matrix_3x3 orientation;
    flak->GetMuzzlePositionAndOrientation(muzzle, orientation);
    Tavik_Matrix_3x3 aim;
    aim.FromEuler(Tavik_Euler_3(flak->GetPitch(), flak->GetYaw(), 0.0f));
    // The vector is the left muzzle's offset in the barrels' skin. The NPC is at the origin, so
    // nothing is added for its place, and the offsets of the turret and barrels markers do not
    // enter the expected value.
    const Tavik_Vector_3 expected = aim * Tavik_Vector_3(0.5f, 0.0f, 3.0f);
    EXPECT_NEAR(muzzle.x, expected.x, 1e-4f);
    EXPECT_NEAR(muzzle.y, expected.y, 1e-4f);
    EXPECT_NEAR(muzzle.z, expected.z, 1e-4f);
    EXPECT_EQ(flak->GetHitEffectHashID(static_cast<KX_WEAPON_ID>(3), 20), Flak::kHitEffect);
}

TEST_F(WaveKinds, TheFlakBarrelsTakeTurnsOnceASecondAndCarryOnWhereTheyStopped) {
    Flak* const flak = Make<Flak>(5);
    ASSERT_NE(flak, nullptr);
    Tavik_Animation* const barrels = flak->GetBarrels();
    ASSERT_NE(barrels, nullptr);
    SetFiring(*flak, true);
    // Ten frames of a quarter second: 2.5 s of fire.
    std::vector<std::pair<int, uint32_t>> shots;
    // Starts from the clip already playing, so the loop records changes of clip alone. A shot clip
    // that runs on over several frames counts once, at the frame it began.
    uint32_t playing = barrels->GetPrimaryAnimHashID();
    for (int frame = 0; frame < 10; ++frame) {
        flak->UpdateWeaponAnims();
        if (barrels->GetPrimaryAnimHashID() != playing) {
            playing = barrels->GetPrimaryAnimHashID();
            shots.push_back({frame, playing});
        }
    }
    // Left on the first frame, right when a second has run (the fourth quarter), left at two seconds.
    const std::vector<std::pair<int, uint32_t>> expected = {
        {0, Flak::kShotAnims[0]}, {3, Flak::kShotAnims[1]}, {7, Flak::kShotAnims[0]}};
    // The timer starts at 1 and loses 0.25 a frame. Frames 0 to 3 leave 0.75, 0.5, 0.25 and 0, so
    // the side changes on frame 3 and the timer returns to 1. It reaches 0 again on frame 7, and
    // frames 8 and 9 leave 0.75 and 0.5.
    EXPECT_EQ(shots, expected);
    EXPECT_EQ(flak->GetBarrelSide(), 0);
    EXPECT_FLOAT_EQ(flak->GetBarrelTimer(), 0.5f);

    SetFiring(*flak, false);
    flak->UpdateWeaponAnims();
    EXPECT_EQ(barrels->GetPrimaryAnimHashID(), Flak::kRestAnim) << "back to the looped rest";
    EXPECT_FLOAT_EQ(flak->GetBarrelTimer(), 0.5f) << "the timer keeps what was left";
    SetFiring(*flak, true);
    // This frame takes the timer from 0.5 to 0.25 and restarts the left barrel's clip. The next
    // one brings it to 0 and passes the turn to the right barrel, so a pause in firing neither
    // resets the second nor skips a side.
    flak->UpdateWeaponAnims();
    EXPECT_EQ(barrels->GetPrimaryAnimHashID(), Flak::kShotAnims[0]) << "the same barrel fires again at once";
    flak->UpdateWeaponAnims();
    EXPECT_EQ(barrels->GetPrimaryAnimHashID(), Flak::kShotAnims[1]) << "and the other half a second later";
}

TEST_F(WaveKinds, AFlakCannonWithoutItsTurretNeitherAimsItsPartsNorFires) {
    // A body without the turret's marker: the turret cannot hang, so there are no barrels either.
    Tavik_Animation_System::Reset();
    // Starting the animation system afresh drops the skins and clips from SetUp. The scene belongs
    // to the cutscene system and survives, so Make still finds the body by name, now without
    // markers.
    Tavik_Animation_System::Initialise();
    SkinByName(kBodySkin);
    ClipByName(kIdle);
    Flak* const flak = Make<Flak>(5);
    ASSERT_NE(flak, nullptr);
    EXPECT_EQ(flak->GetTurretAttachment(), nullptr);
    EXPECT_EQ(flak->GetBarrels(), nullptr);
    SetFiring(*flak, true);
    flak->UpdateWeaponAnims();
    // 1 is the timer's starting value. A single firing frame would have taken it to 0.75, so an
    // unchanged timer shows that the update stopped before counting.
    EXPECT_FLOAT_EQ(flak->GetBarrelTimer(), 1.0f) << "no barrels, no turns";
    Tavik_Vector_3 muzzle;
    Tavik_Matrix_3x3 orientation;
    flak->GetMuzzlePositionAndOrientation(muzzle, orientation);
    EXPECT_EQ(muzzle, flak->GetCurrentPosition());
    EXPECT_EQ(orientation, Tavik_Matrix_3x3()) << "the identity without a muzzle";
}

// ---- Heavy armoured soldier -------------------------------------------------------------------------

class HeavySoldier : public WaveKinds {
protected:
    void SetUp() override {
        // Must come first: it starts the animation system that the pose clips below are registered
        // with.
        WaveKinds::SetUp();
        Tavik_AnimTable* const table =
            Tavik_AnimTable_System::s_xHandler.AddNewTable(Heavy::kArmourAnimTable, Heavy::kArmourAnimCount, 1);
        ASSERT_NE(table, nullptr);
        for (uint32_t index = 0; index < Heavy::kArmourAnimCount; ++index) {
            ClipByName(ArmourClip(index));
            ASSERT_TRUE(table->SetEntry(0, index, 0, Tavik_GetHashID(ArmourClip(index).c_str())));
        }
    }
    void TearDown() override {
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
        WaveKinds::TearDown();
    }
    // Starts the clip on the model without telling the soldier, so GetArmourAnimIndex keeps its
    // old value until StateDefault or a frame update looks the clip up in the table.
    static void Pose(Heavy& heavy, uint32_t index, bool looped) {
        heavy.GetAnimation()->StartAnim(Tavik_GetHashID(ArmourClip(index).c_str()), looped, 0.0f, false, 0.0f);
    }
    // A model with no primary animation counts as not looped.
    static bool PrimaryLooped(const Tavik_Animation& model) {
        const Tavik_AnimationStatus* const primary = model.GetPrimaryStatus();
        return primary != nullptr && (primary->m_uFlags & Tavik_AnimationStatus::FLAG_LOOPED) != 0;
    }
};

// The index is read back from the playing clip, so each step changes the clip first and then runs
// StateDefault. Pose 3 is started unlooped because a looped clip would never finish and give way.
TEST_F(HeavySoldier, AFinishedPoseThreeGivesWayToTheFirstPoseLooped) {
    Heavy* const heavy = Make<Heavy>(6);
    ASSERT_NE(heavy, nullptr);
    EXPECT_EQ(heavy->GetArmourAnimIndex(), 1u) << "before its first frame";
    Pose(*heavy, 3, false);
    heavy->StateDefault();
    EXPECT_EQ(heavy->GetArmourAnimIndex(), 3u) << "still playing";
    // Two seconds outlast the clip. The ASSERT that follows proves it, so a longer clip would fail
    // there and not look like a fault in the pose logic.
    heavy->GetAnimation()->UpdateTimers(2.0f);
    ASSERT_TRUE(heavy->GetAnimation()->GetPrimaryStatus()->HasFinished());
    heavy->StateDefault();
    EXPECT_EQ(heavy->GetArmourAnimIndex(), 0u);
    EXPECT_EQ(heavy->GetAnimation()->GetPrimaryAnimHashID(), Tavik_GetHashID(ArmourClip(0).c_str()));
    EXPECT_TRUE(PrimaryLooped(*heavy->GetAnimation()));
    // Any other finished pose stays as it is; a clip outside the table reads as entry 0.
    Pose(*heavy, 5, false);
    heavy->GetAnimation()->UpdateTimers(2.0f);
    heavy->StateDefault();
    EXPECT_EQ(heavy->GetArmourAnimIndex(), 5u);
    heavy->GetAnimation()->StartAnim(Tavik_GetHashID(kIdle), true, 0.0f, false, 0.0f);
    heavy->StateDefault();
    // Index 0 alone does not prove that the first pose is playing. The idle clip is not in the
    // table and reads as 0 too, and it is left running, which the next check confirms.
    EXPECT_EQ(heavy->GetArmourAnimIndex(), 0u);
    EXPECT_EQ(heavy->GetAnimation()->GetPrimaryAnimHashID(), Tavik_GetHashID(kIdle));
}

TEST_F(HeavySoldier, TheArmGunsPlayThePosesTwinsAndTheRightOneFires) {
    Heavy* const heavy = Make<Heavy>(6);
    ASSERT_NE(heavy, nullptr);
    EXPECT_NE(KX_Weapon_VizazLauncher::s_xVizazTargetList.FindObject(kNpc), nullptr) << "a Vizaz target";
    Pose(*heavy, 3, false);
    heavy->ClientPerFrameUpdate();
    ASSERT_NE(heavy->GetLeftGun(), nullptr) << "made on the first frame";
    // The first frame's guns play the pose the soldier had before it (1, which has no clip here); the
    // second follows the pose found since.
    heavy->ClientPerFrameUpdate();
    ASSERT_NE(heavy->GetRightGun(), nullptr);
    EXPECT_EQ(heavy->GetLeftGun()->GetPrimaryAnimHashID(), Support::s_auLeftGunAnimHashTable[3]);
    EXPECT_EQ(heavy->GetRightGun()->GetPrimaryAnimHashID(), Support::s_auRightGunAnimHashTable[3]);
    // Firing replaces the clip of the right gun alone; the left gun keeps the twin of pose 3.
    SetFiring(*heavy, true);
    heavy->UpdateWeaponAnims();
    EXPECT_EQ(heavy->GetRightGun()->GetPrimaryAnimHashID(), Support::kRightGunFireAnim);
    EXPECT_EQ(heavy->GetLeftGun()->GetPrimaryAnimHashID(), Support::s_auLeftGunAnimHashTable[3]);
}

// The timer runs 0.2, 0.1, 0, and the frame that reaches 0 fires and sets it back to 0.2. Frame 0
// fires without waiting, so seven frames give shots on 0, 2, 4 and 6.
TEST_F(HeavySoldier, TheShotSoundsAtOnceAndEveryFifthOfASecond) {
    // Frames of a tenth of a second: the timer lands exactly on 0 every second frame.
    Tavik_Timers::s_fGameTime = 0.1f;
    Heavy* const heavy = Make<Heavy>(6);
    ASSERT_NE(heavy, nullptr);
    SetFiring(*heavy, true);
    std::vector<int> shots;
    for (int frame = 0; frame < 7; ++frame) {
        heavy->UpdateWeaponAnims();
        // A shot sets the timer back to a fifth of a second.
        if (heavy->GetFireTimer() == Heavy::kShotInterval) {
            shots.push_back(frame);
        }
        // -1 means that no sound is held. While the soldier fires, the handle must stay valid on
        // the frames between shots as well.
        ASSERT_NE(heavy->GetFireSound(), -1);
        EXPECT_EQ(SS::GetSoundID(heavy->GetFireSound()), Heavy::kShotSound);
    }
    EXPECT_EQ(shots, (std::vector<int>{0, 2, 4, 6})) << "at once, then every 0.2 s";
    SetFiring(*heavy, false);
    // The shot has to end first, since the handle is dropped once the firing has stopped and the
    // sound has played out. The update after it is what lets the handle go.
    sound_test::RunOutOneShots();
    heavy->UpdateWeaponAnims();
    EXPECT_EQ(heavy->GetFireSound(), -1) << "a shot that has played out is let go once the firing stops";
}

// ---- Dropships ---------------------------------------------------------------------------------------

TEST_F(WaveKinds, BothDropshipKindsAreListedForTheMissilesTheFlakRadarAndTheVizazAndLeaveOnDeletion) {
    // Both NPCs live at the same time under different guids, so each lookup must tell them apart.
    // The general is found through the dropship's own list because its class derives from the
    // dropship's.
    Dropship* const attack = Make<Dropship>(7, kNpc);
    General* const general = Make<General>(8, kNpc + 1);
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(Dropship::FindAttackVirud(kNpc), attack);
    EXPECT_EQ(Dropship::FindAttackVirud(kNpc + 1), general) << "the traitor general's is one of them";
    EXPECT_EQ(KX_HUD_Radar::s_xFlakCannonRadarList.FindObject(kNpc), attack);
    EXPECT_EQ(KX_HUD_Radar::s_xFlakCannonRadarList.FindObject(kNpc + 1), general);
    EXPECT_NE(KX_Weapon_VizazLauncher::s_xVizazTargetList.FindObject(kNpc), nullptr);
    EXPECT_NE(KX_Weapon_VizazLauncher::s_xVizazTargetList.FindObject(kNpc + 1), nullptr);
    EXPECT_EQ(attack->GetHitEffectHashID(static_cast<KX_WEAPON_ID>(1), 20), Dropship::kHitEffect);
    EXPECT_EQ(general->GetHitEffectHashID(static_cast<KX_WEAPON_ID>(86), 0), Dropship::kHitEffect);
    // Deleted directly rather than through the entity system, so it is destruction itself that
    // must take them off the lists. An entry left behind would point at freed memory.
    delete attack;
    delete general;
    EXPECT_EQ(Dropship::FindAttackVirud(kNpc), nullptr);
    EXPECT_EQ(KX_HUD_Radar::s_xFlakCannonRadarList.FindObject(kNpc + 1), nullptr);
    EXPECT_EQ(KX_Weapon_VizazLauncher::s_xVizazTargetList.FindObject(kNpc), nullptr);
}

class TraitorGeneral : public WaveKinds {
protected:
    // An id of 0 takes the next plate still on, in the order left, right, back; another id names
    // one plate. A thrown value of 1 asks for a debris piece and 0 for none. The message must
    // count as handled even when no plate comes off.
    static void KnockOff(General& general, uint32_t id, uint32_t thrown) {
        KX_Msg_WaveNPC_ArmourPlateOff plate;
        plate.m_uAttachmentID = id;
        plate.m_uThrow = thrown;
        std::vector<uint8_t> data(KX_Msg_WaveNPC_ArmourPlateOff::kDataSize);
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(plate.Write(writer));
        EXPECT_TRUE(Deliver(general, KX_Msg_WaveNPC_ArmourPlateOff::kMessageID, data));
    }
    // Indices 0, 1 and 2 are the left, right and back plates, in the order that id 0 removes them.
    static std::vector<bool> Plates(const General& general) {
        return {general.HasPlate(0), general.HasPlate(1), general.HasPlate(2)};
    }
    // The debris pieces flying about.
    static int Debris() {
        // Counts all the ephemeron entities in the client list, whatever made them, so a test must
        // not create others of its own.
        int count = 0;
        for (Tavik_Hashed_List_It<Tavik_Entity_Client> it(Tavik_Entity_Client::s_xList.GetHashed(), false); !it.Done();
             it.Next(false)) {
            count += dynamic_cast<Tavik_Entity_Ephemeron*>(it.GetCurrent()) != nullptr ? 1 : 0;
        }
        return count;
    }
};

TEST_F(TraitorGeneral, IdZeroTakesTheLeftTheRightAndTheBackPlateAndThenNothing) {
    General* const general = Make<General>(8);
    ASSERT_NE(general, nullptr);
    general->Render();
    EXPECT_EQ(Plates(*general), (std::vector<bool>{true, true, true}));
    const std::vector<std::vector<bool>> after = {
        {false, true, true}, {false, false, true}, {false, false, false}, {false, false, false}};
    for (size_t knock = 0; knock < after.size(); ++knock) {
        SCOPED_TRACE(knock);
        KnockOff(*general, 0, 1);
        EXPECT_EQ(Plates(*general), after[knock]);
        // The expected counts are 1, 2, 3 and 3: the fourth knock finds no plate left and so
        // throws nothing, although its throw flag is set.
        EXPECT_EQ(Debris(), static_cast<int>(std::min<size_t>(knock + 1, 3))) << "each thrown plate flies off";
    }
}

TEST_F(TraitorGeneral, APlateNamedByItsIdGoesAloneAndWithoutTheThrowFlagLeavesNoDebris) {
    General* const general = Make<General>(8);
    ASSERT_NE(general, nullptr);
    general->Render();
    // A copy of the generator's state, compared further down. Making debris draws from this shared
    // generator, so an unchanged state shows that none was attempted, not merely that none is in
    // the list.
    const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
    KnockOff(*general, General::auTRAITOR_GENERAL_VIRUD_ARMOUR_ATTACH_IDS[2], 0);
    EXPECT_EQ(Plates(*general), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Debris(), 0);
    // Equal states give equal next numbers, so one step of each is enough to compare them. The
    // saved generator is const and is copied before it is stepped.
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.Step(), Tavik_RandomGenerator(before).Step()) << "no draw for debris";
    // The same plate again, an ID of no plate, and a message too short to read: nothing changes.
    KnockOff(*general, General::auTRAITOR_GENERAL_VIRUD_ARMOUR_ATTACH_IDS[2], 1);
    // An unknown id must not fall back to the next plate the way 0 does. The throw flag is set
    // here and in the repeat above, so a debris count of 0 also shows that nothing flies off when
    // no plate is removed.
    KnockOff(*general, 0x12345678u, 1);
    // Four zero bytes could pass for an id of 0, which would take the left plate. The message is
    // still reported as handled, but the plates must stay as they were.
    EXPECT_TRUE(Deliver(*general, KX_Msg_WaveNPC_ArmourPlateOff::kMessageID, {0, 0, 0, 0}));
    EXPECT_EQ(Plates(*general), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Debris(), 0);
}

}  // namespace KX_WaveNPC_TurretsAndDropships_test_scope
}  // namespace
