// The game's damage volume: its record behind the game part, who it hurts on its frame (touching boxes,
// players and NPCs, the kill and burn flags, the damage of the frame), NPCs switched off instead of hurt,
// a fall volume freezing a dead player's camera, the one-frame-in-eight slots, and the dangerous
// waypoints that follow the enabled flag.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ServerEntity_DamageVolume.h"
#include "engine/net/Tavik_Network.h"
#include "game/ai/KX_AI_Movement_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ServerEntity_DamageVolume.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/entities/LevelLogicTestSupport.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "tools/lib/NavigationWriter.h"

namespace {
namespace KX_ServerEntity_DamageVolume_test_scope {

using namespace level_logic_test;
using tools::LevelLogicRecordWriter;

// Tests that need several volumes count up from this guid, the nine-volume test reaching 6508,
// which stays clear of the guids used for NPCs (700, 701) and players (1000, 1001).
constexpr uint32_t kVolumeGuid = 6500;
// The top three bits of the record's flags word, 31 down to 29. A record without kEnabled loads
// switched off, which the tests that leave the flags out rely on.
constexpr uint32_t kKill = 0x80000000u;
constexpr uint32_t kEnabled = 0x40000000u;
constexpr uint32_t kSpecial = 0x20000000u;
// The volume: x, y and z from 0 to 4.
const std::array<float, 6> kBox = {0, 4, 0, 4, 0, 4};
// The first point is the middle of the box. The second is 16 past its x = 4 face but inside it in
// y and z, so x alone keeps it out.
const Tavik_Vector_3 kInside{2.0f, 2.0f, 2.0f};
const Tavik_Vector_3 kOutside{20.0f, 2.0f, 2.0f};

// Fixture whose SetUp puts the statics the volumes depend on (waypoint marks, slot counter, frame
// time) into a known state, since statics outlive the world of a single test.
class DamageVolume : public LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        KX_AI_Movement_System::ResetDangerousWaypoints();
        // Slots are handed out from this shared counter. Starting at 0 gives the first volume of a
        // test slot 0; without it the slots would depend on the tests run before.
        KX_ServerEntity_DamageVolume::g_uUpdateStart = 0;
        // The frame time goes into the damage sent, so the expected amounts hold only for a frame
        // of 1/60 s.
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    }
    void TearDown() override {
        // The world is taken down before the marks are cleared, so whatever its end does to the
        // waypoints is wiped as well.
        LevelWorld::TearDown();
        KX_AI_Movement_System::ResetDangerousWaypoints();
    }

    // Goes from record to bytes to entity through the same loading path as a level. The result is
    // null when the record is refused, so callers check it before use. Volumes that share a test
    // need different guids.
    static KX_ServerEntity_DamageVolume* MakeVolume(tools::DamageVolumeRecord record, uint32_t guid = kVolumeGuid) {
        return Load<KX_ServerEntity_DamageVolume>(guid, 22, LevelLogicRecordWriter::DamageVolume(record));
    }
    // Runs the volume on its own frame.
    static void Act(KX_ServerEntity_DamageVolume& volume) {
        // 16 is a multiple of 8, so adding the slot gives a frame that belongs to it: slot 3 runs
        // on frame 19, and 19 % 8 is 3. Calling this twice repeats the same frame number.
        Tavik_Timers::s_uFrameNumber = 16 + volume.GetUpdateSlot();
        volume.Update();
    }
    // Picks the damage messages out of all that was heard and decodes them without changing their
    // order, which the slot test compares.
    static std::vector<KX_Msg_Damage> Damages(const std::vector<Heard>& heard) {
        std::vector<KX_Msg_Damage> damages;
        for (const Heard& message : Of(heard, KX_Msg_Damage::kMessageID)) {
            damages.push_back(Decode<KX_Msg_Damage>(message.data));
        }
        return damages;
    }
};

// ---- Records ----

TEST_F(DamageVolume, TheGamePartComesFirstInEachVersion) {
    struct Row {
        uint32_t gameVersion;
        uint32_t word;
        bool freeze;
    };
    // The volumes of earlier rows are still loaded when the next is made, so the guid goes up by
    // one for each row.
    uint32_t guid = kVolumeGuid;
    // The freeze word counts in version 3 alone: versions 1 and 2 are given the word 1 and must
    // still come out false.
    for (const Row& row : {Row{3, 1, true}, Row{3, 0, false}, Row{1, 1, false}, Row{2, 1, false}}) {
        SCOPED_TRACE(row.gameVersion);
        KX_ServerEntity_DamageVolume* const volume =
            MakeVolume({.gameVersion = row.gameVersion, .freezeWord = row.word, .box = kBox, .damage = 0.5f,
                        .flags = kEnabled | kSpecial, .targets = 3, .effects = 8},
                       guid++);
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->GetFreezeCameraOnFall(), row.freeze);
        // These fields follow the game part, so a wrong length for that part in one version would
        // shift them and fail here.
        EXPECT_EQ(volume->GetDamage(), 0.5f);
        EXPECT_TRUE(volume->IsEnabled());
        EXPECT_TRUE(volume->IsSpecialDamage());
        EXPECT_EQ(volume->GetTargetOptions(), 3u);
        EXPECT_EQ(volume->GetEffectOptions(), 8u);
    }
}

TEST_F(DamageVolume, WrittenRecordsReadBackTheSame) {
    KX_ServerEntity_DamageVolume* const volume = MakeVolume(
        {.freezeWord = 1, .events = {{3, 9}}, .box = kBox, .damage = 2.0f, .flags = kKill | kEnabled, .targets = 1, .effects = 1});
    ASSERT_NE(volume, nullptr);
    // Filled with 0xEE so that a byte the volume fails to write stands out instead of passing for
    // a zero.
    Bytes written(volume->GetChunkBufferSize(), 0xEE);
    Tavik_DataWriter writer(written.data(), static_cast<uint32_t>(written.size()));
    ASSERT_TRUE(volume->FillInChunkBuffer(writer));
    // The size promised by GetChunkBufferSize must be filled exactly, neither short nor over.
    EXPECT_EQ(writer.GetPosition(), written.size());
    EXPECT_EQ(written, LevelLogicRecordWriter::DamageVolume({.freezeWord = 1, .events = {{3, 9}}, .box = kBox, .damage = 2.0f,
                                                              .flags = kKill | kEnabled, .targets = 1, .effects = 1}));
}

TEST_F(DamageVolume, ARecordCutShortIsRefused) {
    Bytes data = LevelLogicRecordWriter::DamageVolume({.box = kBox});
    // Drops the last four bytes. The load must give no volume at all rather than one with a
    // missing last word.
    data.resize(data.size() - 4);
    EXPECT_EQ(Load<KX_ServerEntity_DamageVolume>(kVolumeGuid, 22, data), nullptr);
}

// ---- Who is hurt ----

TEST_F(DamageVolume, APlayerTouchingTheFaceIsHurtAndOneJustPastItIsNot) {
    // Targets 1 lets the volume hurt players; the tests below use 2 for NPCs and 3 for both.
    KX_ServerEntity_DamageVolume* const volume =
        MakeVolume({.box = kBox, .damage = 0.5f, .flags = kEnabled, .targets = 1, .effects = 1});
    ASSERT_NE(volume, nullptr);
    // The player's box reaches 0.3 to each side: placed so, its face lies on the volume's at x = 4.
    ListeningPlayer* const touching = MakePlayer(1000, {4.0f - (-0.3f), 2.0f, 2.0f});
    // Its near face is at 4.31 - 0.3 = 4.01, a hundredth past the volume. The other player's is at
    // 4.0, so boxes that share a face count as touching.
    ListeningPlayer* const apart = MakePlayer(1001, {4.31f, 2.0f, 2.0f});
    Act(*volume);
    const std::vector<KX_Msg_Damage> damages = Damages(touching->m_axHeard);
    ASSERT_EQ(damages.size(), 1u);
    // One frame's worth is 35 x 0.5 / 60 = 0.2916667. A volume acts one frame in eight, and the
    // factor 8 makes up for the seven it sits out.
    EXPECT_NEAR(damages[0].m_fTotalDamage, 2.3333333f, 1e-5f) << "35 x 8 x 0.5 x 1/60";
    EXPECT_EQ(damages[0].m_uFlags, 0x2u) << "effect bit 0 sets players on fire";
    EXPECT_EQ(damages[0].m_uAttackerGuid, kVolumeGuid);
    EXPECT_EQ(damages[0].m_uWeapon, 0u);
    EXPECT_TRUE(Damages(apart->m_axHeard).empty());
}

TEST_F(DamageVolume, TheDamageMessageCarriesZerosWhereNothingIsWritten) {
    KX_ServerEntity_DamageVolume* const volume =
        MakeVolume({.box = kBox, .damage = 1.0f, .flags = kEnabled | kSpecial, .targets = 2});
    ASSERT_NE(volume, nullptr);
    ListeningNPC* const npc = MakeNPC(700, kInside);
    Act(*volume);
    const std::vector<Heard> heard = Of(npc->m_axHeard, KX_Msg_Damage::kMessageID);
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(heard[0].data.size(), 48u);
    EXPECT_EQ(heard[0].source, kVolumeGuid);
    EXPECT_NE(heard[0].flags & Tavik_Message::kFlagReliable, 0u);
    const KX_Msg_Damage damage = Decode<KX_Msg_Damage>(heard[0].data);
    EXPECT_EQ(damage.m_uWeapon, 90u) << "special damage";
    EXPECT_EQ(damage.m_uFlags, 0u) << "NPCs burn only with effect bit 1";
    // Facing along the identity orientation: the second row negated.
    EXPECT_EQ(damage.m_xDirection, (Tavik_Vector_3{-0.0f, -1.0f, -0.0f}));
    // The last 20 bytes are checked in the raw payload, so leftover memory in them shows up
    // whatever decoding does with it.
    for (size_t index = 28; index < 48; ++index) {
        EXPECT_EQ(heard[0].data[index], 0) << "byte " << index;
    }
}

TEST_F(DamageVolume, DamageZeroSendsNothingButKillOutrightSendsTheKillFlag) {
    // The two volumes take slots 0 and 1, so Act runs them on frames 16 and 17. The harmless one
    // goes first, while nothing else could have sent a message.
    KX_ServerEntity_DamageVolume* const harmless =
        MakeVolume({.box = kBox, .damage = 0.0f, .flags = kEnabled, .targets = 3}, kVolumeGuid);
    KX_ServerEntity_DamageVolume* const killer =
        MakeVolume({.box = kBox, .damage = 0.0f, .flags = kEnabled | kKill, .targets = 3}, kVolumeGuid + 1);
    ASSERT_NE(harmless, nullptr);
    ASSERT_NE(killer, nullptr);
    ListeningPlayer* const player = MakePlayer(1000, kInside);
    ListeningNPC* const npc = MakeNPC(700, kInside);
    Act(*harmless);
    EXPECT_TRUE(Damages(player->m_axHeard).empty());
    EXPECT_TRUE(Damages(npc->m_axHeard).empty());
    Act(*killer);
    ASSERT_EQ(Damages(player->m_axHeard).size(), 1u);
    // With a damage of 0 the kill flag alone gets the message sent, and with no effects set it is
    // the one flag in it.
    EXPECT_EQ(Damages(player->m_axHeard)[0].m_uFlags, 0x10u);
    ASSERT_EQ(Damages(npc->m_axHeard).size(), 1u);
    EXPECT_EQ(Damages(npc->m_axHeard)[0].m_uFlags, 0x10u);
}

TEST_F(DamageVolume, EffectBit3SwitchesNPCsOffInsteadOfHurtingThem) {
    KX_ServerEntity_DamageVolume* const volume =
        MakeVolume({.box = kBox, .damage = 1.0f, .flags = kEnabled, .targets = 2, .effects = 8});
    ASSERT_NE(volume, nullptr);
    ListeningNPC* const inside = MakeNPC(700, kInside);
    ListeningNPC* const outside = MakeNPC(701, kOutside);
    Act(*volume);
    // The volume has a damage of 1 and NPCs among its targets, yet the switch-off takes the place
    // of the message. The NPC outside stays active, so the touch test applies here too.
    EXPECT_FALSE(inside->IsActive());
    EXPECT_TRUE(Damages(inside->m_axHeard).empty());
    EXPECT_TRUE(outside->IsActive());
}

TEST_F(DamageVolume, AVolumeActsOnlyOnItsFrameAndTheNinthSharesTheFirstsFrame) {
    std::vector<KX_ServerEntity_DamageVolume*> volumes;
    for (uint32_t index = 0; index < 9; ++index) {
        volumes.push_back(MakeVolume({.box = kBox, .damage = 1.0f, .flags = kEnabled, .targets = 1}, kVolumeGuid + index));
        ASSERT_NE(volumes.back(), nullptr);
        // The slot wraps after eight volumes: index 8 gets 8 % 8 = 0, the slot of index 0.
        EXPECT_EQ(volumes.back()->GetUpdateSlot(), index % 8);
    }
    ListeningPlayer* const player = MakePlayer(1000, kInside);
    // Frame 8: the first and the ninth act.
    Tavik_Timers::s_uFrameNumber = 8;
    // All nine are updated on the same frame, so the seven in slots 1 to 7 have to hold back by
    // themselves.
    for (KX_ServerEntity_DamageVolume* volume : volumes) {
        volume->Update();
    }
    std::vector<uint32_t> attackers;
    for (const KX_Msg_Damage& damage : Damages(player->m_axHeard)) {
        attackers.push_back(damage.m_uAttackerGuid);
    }
    EXPECT_EQ(attackers, (std::vector<uint32_t>{kVolumeGuid, kVolumeGuid + 8}));
}

TEST_F(DamageVolume, ADisabledVolumeHurtsNobodyUntilSwitchedOn) {
    KX_ServerEntity_DamageVolume* const volume = MakeVolume({.box = kBox, .damage = 1.0f, .targets = 1});
    ASSERT_NE(volume, nullptr);
    ListeningPlayer* const player = MakePlayer(1000, kInside);
    Act(*volume);
    EXPECT_TRUE(Damages(player->m_axHeard).empty());
    // Message 3 switches the volume on. The second Act uses the same frame number as the first, so
    // the flag is the one thing that differs.
    PhysicalObjectWorld::Send(kVolumeGuid, 3);
    Act(*volume);
    EXPECT_EQ(Damages(player->m_axHeard).size(), 1u);
}

TEST_F(DamageVolume, TheWaypointsInsideAreDangerousOnlyWhileTheVolumeIsOn) {
    tools::NavigationGraph graph;
    graph.waypoints = {ai_test::At(2, 2, 2), ai_test::At(30, 2, 2)};
    // The graph goes in before the volume, which is expected to hold a waypoint handle right after
    // loading, even while disabled.
    ai_test::LoadGraph(graph);
    KX_ServerEntity_DamageVolume* const volume = MakeVolume({.box = kBox, .damage = 1.0f, .targets = 1});
    ASSERT_NE(volume, nullptr);
    EXPECT_NE(volume->GetDangerousWaypointsHandle(), -1);
    EXPECT_FALSE(KX_AI_Movement_System::GetIsDangerousWaypoint(0)) << "off while disabled";
    PhysicalObjectWorld::Send(kVolumeGuid, 3);
    EXPECT_TRUE(KX_AI_Movement_System::GetIsDangerousWaypoint(0));
    EXPECT_FALSE(KX_AI_Movement_System::GetIsDangerousWaypoint(1)) << "outside the box";
    // The mark also has to reach the engine's navigation, where it shows as the waypoint's weight.
    EXPECT_EQ(Tavik_AI_Navigation_System::s_xHandler.GetWaypointWeight(0), 20);
    // Message 4 switches the volume off, and the mark must go with it.
    PhysicalObjectWorld::Send(kVolumeGuid, 4);
    EXPECT_FALSE(KX_AI_Movement_System::GetIsDangerousWaypoint(0));
}

TEST_F(DamageVolume, AKillingFallVolumeFreezesThePlayersCameraFirst) {
    MachineListener listener;
    KX_ServerEntity_DamageVolume* const volume =
        MakeVolume({.freezeWord = 1, .box = kBox, .damage = 1.0f, .flags = kEnabled | kKill, .targets = 1});
    ASSERT_NE(volume, nullptr);
    // The player takes the listener's guid, so what is sent to that player's machine lands in the
    // listener, while damage is heard by the player itself.
    ListeningPlayer* const player = MakePlayer(listener.GetGuid(), kInside);
    Act(*volume);
    const std::vector<Heard> freezes = Of(listener.m_axHeard, 0x8095);
    ASSERT_EQ(freezes.size(), 1u);
    // The freeze message carries no payload; its id says it all.
    EXPECT_TRUE(freezes[0].data.empty());
    EXPECT_EQ(Damages(player->m_axHeard).size(), 1u);
}

TEST_F(DamageVolume, ADeadPlayerWithoutARagdollFreezesNothing) {
    MachineListener listener;
    KX_ServerEntity_DamageVolume* const volume =
        MakeVolume({.freezeWord = 1, .box = kBox, .damage = 1.0f, .flags = kEnabled, .targets = 1});
    ASSERT_NE(volume, nullptr);
    ListeningPlayer* const player = MakePlayer(listener.GetGuid(), kInside);
    // Health is set to 0 after the player is made, which is what makes it dead to the volume. This
    // volume has no kill flag, so the freeze could come from the dead player alone.
    player->SetHealth(0.0f);
    Act(*volume);
    EXPECT_TRUE(Of(listener.m_axHeard, 0x8095).empty());
    EXPECT_TRUE(Damages(player->m_axHeard).empty()) << "the dead are not hurt";
}

}  // namespace KX_ServerEntity_DamageVolume_test_scope
}  // namespace
