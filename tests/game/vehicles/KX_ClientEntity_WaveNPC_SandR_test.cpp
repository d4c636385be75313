// The SandR's client half: the armour's hit effect, the aim layers weighted by how far the server's aim
// turns from the body, the shoot layer that follows the firing flag, the group's random shouter (with no
// division by an empty count), its shared shout times, and what a death with its animation drops.
#include "game/vehicles/KX_ClientEntity_WaveNPC_SandR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/cutscene/Tavik_Msg_ServerCutsceneActorCommands.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/actors/KX_ClientActor_Sounds_SandR.h"
#include "game/vehicles/KX_Msg_WaveNPC_Dead.h"
#include "game/vehicles/KX_Msg_WaveNPC_Ragdoll.h"
#include "tests/game/vehicles/WaveNPCClientSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_WaveNPC_SandR_test_scope {

using namespace wave_npc_client_test;

// Base GUID; tests that need several NPCs count up from it so that each has its own.
constexpr uint32_t kGuid = 6600;
using SandR = KX_ClientEntity_WaveNPC_SandR;

// A turn of the angle about y, as a quaternion (x, y, z, w).
Tavik_Quat Yaw(float angle) { return Tavik_Quat(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)); }

// The shout times and the SandR count are statics shared by the whole group, so they outlive any
// one NPC and would carry over from test to test. Setup clears all three before an NPC is made,
// and the shout times are cleared again at the end for whatever runs next.
class SandRClient : public WaveNPCClientTest {
protected:
    void SetUp() override {
        WaveNPCClientTest::SetUp();
        SandR::s_fNextBattleCryTime = 0.0f;
        SandR::s_fNextGruntTime = 0.0f;
        SandR::s_uNumSAndRs = 0;
        // The layers' clips, under names that hash to the keys the SandR plays.
        for (uint32_t hash : {SandR::kRunAimAnim, SandR::kRunAimLeftAnim, SandR::kRunAimRightAnim, SandR::kShootAnim}) {
            const std::string name = tools::NameForHash(hash, "", "");
            ASSERT_FALSE(name.empty());
            animation_play_test::AnimationRegistryTest::MakeClip(name.c_str(), 1.0f, 0.0f, 2, {.positionScale = 0.0f});
        }
    }
    void TearDown() override {
        WaveNPCClientTest::TearDown();
        SandR::s_fNextBattleCryTime = 0.0f;
        SandR::s_fNextGruntTime = 0.0f;
    }

    // The SandR facing the body's yaw, aiming at the aim's yaw, with the firing flag as given.
    static void Aim(uint32_t guid, float bodyYaw, float aimYaw, bool firing = false) {
        // Starts from a filled-in standard update and changes only the two orientations and the
        // firing flag. The tests run a Frame after each call before they look at the layers.
        KX_Msg_WaveNPC_ClientUpdateStandard update = Update(KX_WAVENPC_SANDR);
        update.m_xOrientation = Yaw(bodyYaw);
        update.m_xWeaponOrientation = Yaw(aimYaw);
        update.m_ucWeaponFiring = firing ? 1 : 0;
        Send(guid, KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID, Encode(update));
    }
    static float Weight(const KX_ClientEntity_WaveNPC* npc, int32_t layer) {
        // Goes from layer to handle to status. A layer that is not playing gives -1, which keeps
        // it apart from one that plays with a weight of 0.
        const Tavik_AnimationStatus* const status = npc->GetAnimation()->FindStatus(npc->GetAnimLayerHandle(layer));
        return status != nullptr ? status->GetWeight() : -1.0f;
    }
};

TEST_F(SandRClient, TheArmouredLocationsSparkAndTheRestBleed) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(KX_WAVENPC_SANDR, kGuid);
    ASSERT_NE(npc, nullptr);
    const uint32_t human = KX_ClientActor_Human::GetStandardHitPFXHashID(false);
    // The rows sit on both edges of the armour: 14 and 30 are the nearest locations outside it, 15
    // and 29 the outermost inside. Location -1 has to get the human effect too.
    const struct {
        int32_t location;
        uint32_t effect;
    } rows[] = {{14, human}, {15, 0xBB3F567Cu}, {20, 0xBB3F567Cu}, {29, 0xBB3F567Cu}, {30, human}, {-1, human}};
    for (const auto& row : rows) {
        EXPECT_EQ(npc->GetHitEffectHashID(KX_WEAPON_DODEZA, row.location), row.effect) << "location " << row.location;
    }
    EXPECT_NE(dynamic_cast<KX_ClientActor_Sounds_SandR*>(npc->GetSoundSet()), nullptr);
}

// Angles are in radians, and left and right are the weights expected on the two side layers after
// one frame.
struct AimCase {
    const char* name;
    float bodyYaw;
    float aimYaw;
    float left;
    float right;
};

// Rows print by name (their padding bytes are never set).
void PrintTo(const AimCase& row, std::ostream* out) { *out << row.name; }

class SandRAim : public SandRClient, public ::testing::WithParamInterface<AimCase> {};

// The weight is the turn from body to aim divided by 1.72788 (99 degrees in radians), held at 1. A
// turn of 0.86394 gives 0.5, and one of 2.5 would give 1.45 and is cut to 1. Only the side turned
// to gets weight; the other stays at 0.
TEST_P(SandRAim, TheSideLayerTakesTheTurnOver99Degrees) {
    const AimCase& row = GetParam();
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(KX_WAVENPC_SANDR, kGuid);
    ASSERT_NE(npc, nullptr);
    Aim(kGuid, row.bodyYaw, row.aimYaw);
    Frame(npc);
    // All three aim layers have to be playing even when their weight is 0, while the shoot layer
    // is absent because Aim leaves the firing flag off by default.
    for (int32_t layer : {SandR::kLayerRunAim, SandR::kLayerRunAimLeft, SandR::kLayerRunAimRight}) {
        ASSERT_NE(npc->GetAnimLayerHandle(layer), -1) << "layer " << layer;
    }
    EXPECT_EQ(npc->GetAnimLayerHandle(SandR::kLayerShoot), -1);
    EXPECT_NEAR(Weight(npc, SandR::kLayerRunAimLeft), row.left, 1e-4f);
    EXPECT_NEAR(Weight(npc, SandR::kLayerRunAimRight), row.right, 1e-4f);
}

// A positive turn about y (y pointing down) is to the right.
INSTANTIATE_TEST_SUITE_P(
    Turns, SandRAim,
    ::testing::Values(AimCase{"HalfRight", 0.0f, 0.86394f, 0.0f, 0.5f}, AimCase{"HalfLeft", 0.0f, -0.86394f, 0.5f, 0.0f},
                      AimCase{"FullRight", 0.0f, 1.72788f, 0.0f, 1.0f}, AimCase{"PastFullLeft", 0.0f, -2.5f, 1.0f, 0.0f},
                      AimCase{"FromABodyTurned", 1.0f, 1.86394f, 0.0f, 0.5f},
                      // 3.0 to -3.0 is 0.283 to the right across the wrap, not 6.0 to the left.
                      AimCase{"AcrossTheWrap", 3.0f, -3.0f, 0.0f, (2.0f * 3.14159265f - 6.0f) / 1.72788f}),
    [](const ::testing::TestParamInfo<AimCase>& info) { return info.param.name; });

TEST_F(SandRClient, AnAimStraightAheadKeepsTheLastWeights) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(KX_WAVENPC_SANDR, kGuid);
    ASSERT_NE(npc, nullptr);
    Aim(kGuid, 0.0f, 0.86394f);
    Frame(npc);
    const int32_t left = npc->GetAnimLayerHandle(SandR::kLayerRunAimLeft);
    // Body and aim both turn to 0.5, so the difference between them is 0 although neither angle
    // is. The right layer has to stay at the 0.5 of the earlier turn, not fall back to 0.
    Aim(kGuid, 0.5f, 0.5f);
    Frame(npc);
    EXPECT_NEAR(Weight(npc, SandR::kLayerRunAimRight), 0.5f, 1e-4f);
    EXPECT_EQ(npc->GetAnimLayerHandle(SandR::kLayerRunAimLeft), left) << "made once";
}

TEST_F(SandRClient, TheShootLayerFollowsTheFiringFlag) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(KX_WAVENPC_SANDR, kGuid);
    ASSERT_NE(npc, nullptr);
    Aim(kGuid, 0.0f, 0.0f, true);
    Frame(npc);
    const int32_t shoot = npc->GetAnimLayerHandle(SandR::kLayerShoot);
    ASSERT_NE(shoot, -1);
    Aim(kGuid, 0.0f, 0.0f, true);
    Frame(npc);
    EXPECT_EQ(npc->GetAnimLayerHandle(SandR::kLayerShoot), shoot) << "a flag that stays set keeps its layer";
    Aim(kGuid, 0.0f, 0.0f, false);
    Frame(npc);
    EXPECT_EQ(npc->GetAnimLayerHandle(SandR::kLayerShoot), -1);
    // Clearing the layer's handle is not enough: the status itself has to be gone from the
    // animation, or the clip would play on with nothing left to stop it.
    EXPECT_EQ(npc->GetAnimation()->FindStatus(shoot), nullptr);
}

// ---- The group -----------------------------------------------------------------------------------------------

TEST_F(SandRClient, WithNoLivingSAndRTheShouterIsNobodyAfterOneDraw) {
    // Two ways of not counting: an NPC of another kind, and a SandR that has been told it is dead.
    KX_ClientEntity_WaveNPC* const other = MakeNPC(KX_WAVENPC_ZOVADAZMAN, kGuid);
    KX_ClientEntity_WaveNPC* const dead = MakeNPC(KX_WAVENPC_SANDR, kGuid + 1);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(dead, nullptr);
    KX_Msg_WaveNPC_Dead death;
    death.m_fDeadTime = 5.0f;
    Send(kGuid + 1, KX_Msg_WaveNPC_Dead::kMessageID, Encode(death));
    // A copy of the shared generator is stepped once by hand. Matching both state words afterwards
    // shows that the call draws exactly once even when there is nobody to pick, so later draws do
    // not depend on the group being empty.
    Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
    expected.Step();
    EXPECT_EQ(SandR::GetRandomSAndR(), nullptr);
    EXPECT_EQ(SandR::s_uNumSAndRs, 0u);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, expected.m_uA);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uB, expected.m_uB);
}

TEST_F(SandRClient, TheShouterIsTheDrawnOneOfTheLivingInListOrder) {
    // Three living SandRs, one ragdolled, and another kind between them.
    MakeNPC(KX_WAVENPC_SANDR, kGuid);
    MakeNPC(KX_WAVENPC_DUZARER_RIDER_DISMOUNTED, kGuid + 1);
    MakeNPC(KX_WAVENPC_SANDR, kGuid + 2);
    MakeNPC(KX_WAVENPC_SANDR, kGuid + 3);
    MakeNPC(KX_WAVENPC_SANDR, kGuid + 4);
    KX_Msg_WaveNPC_Ragdoll ragdoll;
    Send(kGuid + 3, KX_Msg_WaveNPC_Ragdoll::kMessageID, Encode(ragdoll));
    std::vector<KX_ClientEntity_WaveNPC*> living;
    // The expected candidates are read from the client list itself, so the test does not assume
    // that list order is the order of creation. The ragdolled SandR is left out by its GUID.
    for (Tavik_Hashed_List_It<KX_ClientEntity_WaveNPC> it(KX_ClientEntity_WaveNPC::s_xWaveNPCClientList, false);
         !it.Done(); it.Next(false)) {
        if (it.GetCurrent()->GetKind() == KX_WAVENPC_SANDR && it.GetCurrent()->GetGuid() != kGuid + 3) {
            living.push_back(it.GetCurrent());
        }
    }
    ASSERT_EQ(living.size(), 3u);
    for (uint32_t seed : {1u, 2u, 77u, 1234u}) {
        Tavik_Random::s_xSharedGenerator.Seed(seed, seed * 3u);
        // The copy has to be taken before the call, which advances the shared generator.
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        // The lowest bit of the draw is dropped before the remainder is taken: a draw of 9 becomes
        // 4, and 4 % 3 picks living[1].
        const uint32_t pick = (copy.Step() >> 1) % 3u;
        EXPECT_EQ(SandR::GetRandomSAndR(), living[pick]) << "seed " << seed;
        EXPECT_EQ(SandR::s_uNumSAndRs, 3u);
    }
}

TEST_F(SandRClient, TheFirstSAndRSetsTheGroupsShoutTimesAndTheyMoveOnOncePassed) {
    Tavik_Timers::s_fLocalScaledTime = 10.0f;
    KX_ClientEntity_WaveNPC* const first = MakeNPC(KX_WAVENPC_SANDR, kGuid);
    ASSERT_NE(first, nullptr);
    const float cry = SandR::s_fNextBattleCryTime;
    const float grunt = SandR::s_fNextGruntTime;
    // With the clock at 10, a delay of 1 to 3 s puts both times between 11 and 13.
    for (const float time : {cry, grunt}) {
        EXPECT_GE(time, 11.0f);
        EXPECT_LT(time, 13.0f + 1e-4f);
    }
    MakeNPC(KX_WAVENPC_SANDR, kGuid + 1);
    EXPECT_EQ(SandR::s_fNextBattleCryTime, cry) << "shared: the second SandR leaves them";
    EXPECT_EQ(SandR::s_fNextGruntTime, grunt);

    // Four seconds of frames: each time is drawn again 1 to 3 s after the frame that passed it.
    float previousCry = SandR::s_fNextBattleCryTime;
    int cries = 0;
    for (int frame = 0; frame < 16; ++frame) {
        Frame(first);
        const float now = Tavik_Timers::s_fLocalScaledTime;
        if (SandR::s_fNextBattleCryTime != previousCry) {
            ++cries;
            // The old time must lie within the frame just run, so a cry is neither early nor a
            // frame late.
            EXPECT_GT(previousCry, now - Tavik_Timers::s_fGameTime - 1e-4f);
            EXPECT_GE(SandR::s_fNextBattleCryTime, now + 1.0f);
            EXPECT_LT(SandR::s_fNextBattleCryTime, now + 3.0f);
            previousCry = SandR::s_fNextBattleCryTime;
        }
        EXPECT_GT(SandR::s_fNextGruntTime, now) << "frame " << frame;
    }
    // The first cry is due by 13 and the frames run to about 14, so there is at least one. With
    // delays of at least 1 s, no more than four fit: 11, 12, 13 and 14.
    EXPECT_GE(cries, 1);
    EXPECT_LE(cries, 4);
}

// The clock starts again at 0 on the next level: the group's shout times of the last one go with the
// level reset, and the next level's SandRs shout within their first seconds.
TEST_F(SandRClient, ASAndROnASecondLevelShoutsWithinItsFirstSeconds) {
    Tavik_Timers::s_fLocalScaledTime = 200.0f;
    KX_ClientEntity_WaveNPC* const first = MakeNPC(KX_WAVENPC_SANDR, kGuid);
    ASSERT_NE(first, nullptr);
    Frame(first);
    ASSERT_GT(SandR::s_fNextBattleCryTime, 200.0f);
    // The first level's SandR goes before the reset, so the only one running frames afterwards is
    // the second.
    Tavik_Entity_System::DestroyAllEntities();

    // The level changes: the reset the game makes between levels, and the clock back at 0.
    SandR::ResetLevel();
    Tavik_Timers::s_fLocalScaledTime = 0.0f;
    KX_ClientEntity_WaveNPC* const second = MakeNPC(KX_WAVENPC_SANDR, kGuid + 1);
    ASSERT_NE(second, nullptr);
    int cries = 0;
    int grunts = 0;
    for (int frame = 0; frame < 32; ++frame) {
        // A changed time counts as a shout. Both are read after the second SandR was made, so the
        // times set at its creation are not counted. Had the old times stayed above 200, the 8 s
        // of these 32 frames would never reach them.
        const float cry = SandR::s_fNextBattleCryTime;
        const float grunt = SandR::s_fNextGruntTime;
        Frame(second);
        cries += SandR::s_fNextBattleCryTime != cry ? 1 : 0;
        grunts += SandR::s_fNextGruntTime != grunt ? 1 : 0;
    }
    EXPECT_GE(cries, 1) << "within " << Tavik_Timers::s_fLocalScaledTime << " s";
    EXPECT_GE(grunts, 1);
}

TEST_F(SandRClient, ADeathWithItsAnimationDropsWhatTheSAndRCarriesButARagdollDoesNot) {
    for (const bool ragdoll : {false, true}) {
        SCOPED_TRACE(ragdoll ? "ragdoll" : "death animation");
        // The NPC of the first pass is not deleted, so the second pass needs a GUID of its own.
        const uint32_t guid = ragdoll ? kGuid + 1 : kGuid;
        KX_ClientEntity_WaveNPC* const npc = MakeNPC(KX_WAVENPC_SANDR, guid);
        ASSERT_NE(npc, nullptr);
        // The three ids differ so that each message adds a separate attachment; the count of 3
        // below confirms it before the death or the ragdoll is sent.
        for (uint32_t id : {0x10u, 0x11u, 0x12u}) {
            Tavik_Msg_CutsceneTwinAddActor add;
            add.m_uId = id;
            add.m_uMarkerHash = 0x1234u;
            add.m_uWhat = 7000u + id;
            Send(guid, Tavik_Msg_CutsceneTwinAddActor::kMessageID, Encode(add));
        }
        ASSERT_EQ(npc->GetAttachmentCount(), 3);
        if (ragdoll) {
            Send(guid, KX_Msg_WaveNPC_Ragdoll::kMessageID, Encode(KX_Msg_WaveNPC_Ragdoll()));
            EXPECT_EQ(npc->GetAttachmentCount(), 3);
        } else {
            KX_Msg_WaveNPC_Dead death;
            death.m_fDeadTime = 1.0f;
            Send(guid, KX_Msg_WaveNPC_Dead::kMessageID, Encode(death));
            // The count and the head of the list are checked separately, since a drop has to clear
            // both.
            EXPECT_EQ(npc->GetAttachmentCount(), 0);
            EXPECT_EQ(npc->GetFirstAttachment(), nullptr);
        }
    }
}

}  // namespace KX_ClientEntity_WaveNPC_SandR_test_scope
}  // namespace
