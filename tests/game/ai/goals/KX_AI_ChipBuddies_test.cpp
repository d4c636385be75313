// The chip companions: which chips are with the player each frame and the disabled and re-enabled
// lines, the line gate (chatter, cooldown) and the line message, Dodeza's heat and kill comment,
// Dazidi's reload lines, Zoru's grenade warning and headshot comment, deaths and the player's events.
#include "game/ai/goals/KX_AI_ChipBuddies.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Random.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_Upgradeable_Object.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "tests/game/ai/goals/InfantrySupport.h"

namespace {
namespace KX_AI_ChipBuddies_test_scope {

using Buddies = KX_AI_ChipBuddies;

constexpr uint32_t kPlayerGuid = 1000;
constexpr uint32_t kZoru = KX_BIOCHIP_ZORU;
constexpr uint32_t kDazidi = KX_BIOCHIP_DAZIDI;
constexpr uint32_t kDodeza = KX_BIOCHIP_DODEZA;
// Frame counts in the tests are seconds times 60: 60 frames are one second, 150 are the 2.5 s
// cooldown. Counts such as 61 or 121 add one step so that rounding in the summed steps cannot
// leave a timer just above zero.
constexpr float kStep = 1.0f / 60.0f;

struct Line {
    uint32_t speaker;
    int32_t line;
    bool positioned;
    Tavik_Vector_3 position;
    float range;
    uint32_t source;
};

// The player's client half, keeping the companion lines it is sent.
class TestPlayer : public KX_ClientActor_Player {
public:
    TestPlayer() : KX_ClientActor_Player(0, Tavik_GetHashID("tolvo_skirmer")) {}
    // Takes out companion dialogue messages and returns before the base class sees them; other
    // messages, and null, go on to the base. The raw bytes are kept even if Read fails, so m_axRaw
    // counts the messages and m_axLines the ones that could be decoded.
    bool HandleMessage(const Tavik_Message* message) override {
        if (message != nullptr && message->m_usID == KX_Msg_CompanionDialogue::kMessageID) {
            KX_Msg_CompanionDialogue line;
            if (Tavik_MessageData::Read(*message, line)) {
                m_axLines.push_back({line.m_ucSpeaker, line.m_iDialogue, line.IsPositioned(), line.m_xPosition,
                                     line.m_fRange, message->m_uSource});
            }
            m_axRaw.emplace_back(message->m_pData, message->m_pData + message->m_uSize);
            return true;
        }
        return KX_ClientActor_Player::HandleMessage(message);
    }
    void Hold(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    std::vector<Line> m_axLines;
    std::vector<std::vector<uint8_t>> m_axRaw;
};

// A rifle whose rounds the test sets.
class TestRifle : public KX_Weapon_Dodeza {
public:
    explicit TestRifle(uint32_t owner) : KX_Weapon_Dodeza(owner) {}
    uint32_t GetAmmoInInventory() const override { return m_uCarried; }
    uint32_t GetClipSize() const override { return 30; }
    uint32_t m_uCarried = 0;
};

class TestGrenade : public KX_ServerEntity_Projectile {
public:
    // The two Tavik bases are virtual, so this most derived class has to construct them itself.
    // The position and velocity belong to base classes and are therefore set in the body, after
    // construction.
    TestGrenade(uint32_t guid, const Tavik_Vector_3& position, const Tavik_Vector_3& velocity)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, 0x8002) {
        SetPosition(position);
        m_xVelocity = velocity;
    }
};

class ChipWorld : public infantry_test::InfantryWorld {
protected:
    void SetUp() override {
        InfantryWorld::SetUp();
        // Set before the player is made, since the player's creation depends on it: the last test
        // on these companions shows that under type 1 none appear.
        KX_Settings::s_eGameType = 0;
        Tavik_Animation_System::Initialise();
        KX_Upgradeable_Object::Initialise();
        m_pxServer = KX_ServerActor_Player::Create(kPlayerGuid, {0, 0, 0}, Tavik_Matrix_3x3(), false);
        // The next client entity takes its guid from this counter, so it is set right before
        // TestPlayer is built; an entity made between the two would take the player's number. The
        // assertion below stops the test if the two halves do not match.
        Tavik_Entity_System::NextClientGuid = kPlayerGuid;
        m_pxPlayer = new TestPlayer();
        ASSERT_EQ(m_pxPlayer->GetGuid(), kPlayerGuid);
        Buddies::Create(kPlayerGuid);
        m_pxBuddies = Buddies::s_pxThis;
        ASSERT_NE(m_pxBuddies, nullptr);
        ASSERT_EQ(m_pxBuddies->GetPlayerGuid(), kPlayerGuid);
        for (uint32_t chip = 0; chip < 3; ++chip) {
            Install(chip);
        }
        // Chance draws come from the shared generator, so seeding it last makes a run repeatable
        // whatever the setup above has drawn.
        Tavik_Random::s_xSharedGenerator.Seed(0x1234567u, 0x89ABCDEu);
    }
    void TearDown() override {
        // A test's rifle is a local of the test body and is already gone when TearDown runs, so
        // the player's pointer to it is cleared before anything else is taken down.
        m_pxPlayer->Hold(nullptr);
        Buddies::Destroy();
        KX_Settings::SetPlayerProfile(nullptr, 0);
        InfantryWorld::TearDown();
        Tavik_Animation_System::Reset();
        KX_Upgradeable_Object::Initialise();
    }
    // Raises the upgrade feature that stands for a chip to level 1 for the player. The table is
    // indexed by chip number: chip 1 reads {2, 0}, so object 2, feature 0 is raised.
    void Install(uint32_t chip) {
        struct Feature {
            uint32_t object, feature;
        };
        static constexpr Feature kFeatures[] = {{0, 0}, {2, 0}, {1, 1}};
        KX_Upgradeable_Object::SetUpgradeLevel(kFeatures[chip].object, 1, kFeatures[chip].feature, kPlayerGuid);
    }
    // A disabled time above zero marks the chip as disabled. Frame() updates the companions and
    // not the player, so the 5 s do not run out by themselves; the chip stays disabled until a
    // test sets zero.
    void Disable(uint32_t chip, bool disabled) { m_pxPlayer->m_axBiochips[chip].m_fDisabledTime = disabled ? 5.0f : 0.0f; }
    void Carry(uint32_t chip, bool carried) {
        uint32_t& word = m_pxPlayer->m_axBiochips[chip].m_uWord;
        word = carried ? (word | KX_ClientActor_Player::kChipCarried) : (word & ~KX_ClientActor_Player::kChipCarried);
    }
    // Calls the companions' own update and nothing else, so NPCs, grenades and weapons are not
    // updated however many frames run.
    void Frame(int frames = 1) {
        for (int frame = 0; frame < frames; ++frame) {
            m_pxBuddies->UpdateThis(kStep);
        }
    }
    // The settings own the profile they are given.
    static void ChatLevel(int32_t level) {
        auto* const profile = new KX_PlayerProfile();
        profile->m_iChipChatterLevel = level;
        KX_Settings::SetPlayerProfile(profile, 0);
    }
    std::vector<Line>& Lines() { return m_pxPlayer->m_axLines; }

    KX_ServerActor_Player* m_pxServer = nullptr;
    TestPlayer* m_pxPlayer = nullptr;
    Buddies* m_pxBuddies = nullptr;
};

// ---- Chips each frame ----

TEST_F(ChipWorld, AChipIsWithThePlayerWhenInstalledAndCarriedOrPlacedAndIsResetWhenItComesBack) {
    Frame();
    for (uint32_t chip = 0; chip < 3; ++chip) {
        EXPECT_EQ(m_pxBuddies->GetChip(chip).m_uFlags, Buddies::FLAG_WITH_PLAYER) << chip;
        EXPECT_TRUE(m_pxBuddies->IsEligible(chip));
    }
    // Dodeza put down at a volume is still with the player, but no speaker for random lines.
    Carry(kDodeza, false);
    const Tavik_Vector_3 volume(4, 0, 4);
    Buddies::ChipPlacementUpdate(true, kDodeza, &volume);
    Frame();
    EXPECT_EQ(m_pxBuddies->GetChip(kDodeza).m_uFlags, Buddies::FLAG_WITH_PLAYER | Buddies::FLAG_PLACED);
    EXPECT_FALSE(m_pxBuddies->IsEligible(kDodeza));
    // Taken out and not carried: gone; back on the player, its heat starts from nothing.
    Buddies::ChipPlacementUpdate(false, kDodeza, nullptr);
    Buddies::DodezaFiringThisFrame();
    Frame();
    EXPECT_EQ(m_pxBuddies->GetChip(kDodeza).m_uFlags, 0u);
    Carry(kDodeza, true);
    Frame();
    EXPECT_EQ(m_pxBuddies->GetChip(kDodeza).m_uFlags, Buddies::FLAG_WITH_PLAYER);
    EXPECT_EQ(m_pxBuddies->GetDodezaHeat(), 0.0f);
    // A chip never installed is not with the player.
    KX_Upgradeable_Object::Initialise();
    Frame();
    EXPECT_EQ(m_pxBuddies->GetChip(kZoru).m_uFlags, 0u);
}

TEST_F(ChipWorld, TwoChipsDisabledInOneFrameGiveOneLineAndAreBothMarked) {
    Frame();
    Disable(kZoru, true);
    Disable(kDodeza, true);
    Frame();
    ASSERT_EQ(Lines().size(), 1u);
    // The speaker is the one eligible chip left, or a disabled one itself (marked only after its try).
    const Line& line = Lines()[0];
    // Indexed by speaker, because each companion has its own number for the same remark: speaker 0
    // says 9, speaker 1 says 10, speaker 2 says 7. The remark for a chip that works again, in the
    // next test, is one higher for each: 10, 11 and 8.
    const int32_t expected[] = {9, 10, 7};
    EXPECT_EQ(line.line, expected[line.speaker]);
    EXPECT_EQ(m_pxBuddies->GetChip(kZoru).m_uFlags & Buddies::FLAG_SEEN_DISABLED, Buddies::FLAG_SEEN_DISABLED);
    EXPECT_EQ(m_pxBuddies->GetChip(kDodeza).m_uFlags & Buddies::FLAG_SEEN_DISABLED, Buddies::FLAG_SEEN_DISABLED);
    // 300 frames are 5 s, twice the 2.5 s cooldown that a line starts. A further line would be
    // free to go out by then, so it is the mark on the chips that keeps it away.
    Frame(300);
    EXPECT_EQ(Lines().size(), 1u) << "a marked chip is not announced again";
}

TEST_F(ChipWorld, AChipDisabledDuringTheCooldownIsNeverAnnouncedButComesBackWithALine) {
    Frame();
    m_pxBuddies->SetDialogueCooldown(1.0f);
    Disable(kDazidi, true);
    Frame();
    EXPECT_TRUE(Lines().empty());
    // The mark is set in the frame in which the chip is found disabled, whether or not the line
    // was let through. That is why nothing is said in the 200 frames that follow, 3.3 s and well
    // past the 1 s cooldown.
    EXPECT_NE(m_pxBuddies->GetChip(kDazidi).m_uFlags & Buddies::FLAG_SEEN_DISABLED, 0u);
    Frame(200);
    EXPECT_TRUE(Lines().empty()) << "a refused line is not retried";
    Disable(kDazidi, false);
    Frame();
    ASSERT_EQ(Lines().size(), 1u);
    const int32_t expected[] = {10, 11, 8};
    EXPECT_EQ(Lines()[0].line, expected[Lines()[0].speaker]);
    EXPECT_EQ(m_pxBuddies->GetChip(kDazidi).m_uFlags, Buddies::FLAG_WITH_PLAYER);
}

TEST_F(ChipWorld, WithNoEligibleSpeakerRandomLinesAreSkipped) {
    Frame();
    for (uint32_t chip = 0; chip < 3; ++chip) {
        Carry(chip, false);
    }
    Frame();
    Buddies::PlayerDeath();
    Frame(200);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ChipWorld, ChatLevelOneSilencesChatterOnly) {
    ChatLevel(1);
    Frame();
    Disable(kZoru, true);
    Frame();
    EXPECT_TRUE(Lines().empty()) << "the disabled line is chatter";
    Buddies::PlayerDeath();
    // The death delay of 2 s is 120 frames, and one more covers rounding. Zoru cannot be the
    // speaker, since it is disabled and was marked in the frame above.
    Frame(121);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].line, 2) << "the player's death is said at any chat level";
    EXPECT_NE(Lines()[0].speaker, kZoru);
}

TEST_F(ChipWorld, ALineIsA28ByteMessageToThePlayersClientAndASecondWithinTheCooldownIsRefused) {
    const Tavik_Vector_3 volume(1.5f, -2.0f, 8.0f);
    Buddies::ChipPlacementUpdate(true, kZoru, &volume);
    ASSERT_EQ(m_pxPlayer->m_axRaw.size(), 1u);
    // A reference into m_axRaw, which grows with each message and may then move its elements. It
    // has to be read before another line is sent further down.
    const std::vector<uint8_t>& bytes = m_pxPlayer->m_axRaw[0];
    ASSERT_EQ(bytes.size(), 28u);
    // The payload is one speaker byte and three of padding, a 4-byte line number, one flag byte
    // and three of padding, three floats of position and one of range: 4 + 4 + 4 + 12 + 4 = 28.
    // Reading it field by field checks the layout without the message's own reader.
    Tavik_DataReader reader(bytes.data(), 28);
    uint8_t speaker = 9;
    uint8_t pad = 0;
    int32_t line = 0;
    uint8_t flags = 0;
    float x = 0, y = 0, z = 0, range = 0;
    ASSERT_TRUE(reader.ReadU8(speaker) && reader.ReadU8(pad) && reader.ReadU8(pad) && reader.ReadU8(pad));
    ASSERT_TRUE(reader.ReadS32(line) && reader.ReadU8(flags) && reader.ReadU8(pad) && reader.ReadU8(pad) &&
                reader.ReadU8(pad));
    ASSERT_TRUE(reader.ReadFloat(x) && reader.ReadFloat(y) && reader.ReadFloat(z) && reader.ReadFloat(range));
    EXPECT_EQ(speaker, kZoru);
    EXPECT_EQ(line, 5);
    EXPECT_EQ(flags, 0x80);
    EXPECT_EQ(Tavik_Vector_3(x, y, z), volume);
    EXPECT_FLOAT_EQ(range, 50.0f);
    EXPECT_EQ(Lines()[0].source, kPlayerGuid);
    EXPECT_FLOAT_EQ(m_pxBuddies->GetDialogueCooldown(), 2.5f);

    EXPECT_FALSE(m_pxBuddies->TryLine(kDazidi, 5, false));
    // 149 frames are 2.48 s, short of the 2.5 s cooldown; two more make 151 frames, 2.52 s, and
    // the line goes out. A refused try does not start the cooldown afresh, or the last one would
    // fail too.
    Frame(149);
    EXPECT_FALSE(m_pxBuddies->TryLine(kDazidi, 5, false)) << "2.48 s later";
    Frame(2);
    EXPECT_TRUE(m_pxBuddies->TryLine(kDazidi, 5, false));
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_FALSE(Lines()[1].positioned);
}

// ---- Dodeza ----

TEST_F(ChipWorld, ThePlacedTurretsHeatRisesTo110AndCoolsAtTenASecondWithHysteresis) {
    Frame();
    Carry(kDodeza, false);
    const Tavik_Vector_3 volume(4, 0, 4);
    Buddies::ChipPlacementUpdate(true, kDodeza, &volume);
    float previous = 0.0f;
    bool overheatedAt = false;
    // Firing has to be reported anew before each frame; a frame without a report cools. At 50 a
    // second, 180 frames would give 150, so the end value shows the cap of 110.
    for (int frame = 0; frame < 180; ++frame) {
        Buddies::DodezaFiringThisFrame();
        Frame();
        const float heat = m_pxBuddies->GetDodezaHeat();
        if (!overheatedAt && m_pxBuddies->IsDodezaOverheated()) {
            overheatedAt = true;
            EXPECT_GT(heat, 100.0f);
            EXPECT_LE(previous, 100.0f + 50.0f * kStep);
        }
        previous = heat;
    }
    EXPECT_FLOAT_EQ(m_pxBuddies->GetDodezaHeat(), 110.0f);
    // It stops: 10 a second down; still overheated until below 75.
    Frame(60);
    EXPECT_NEAR(m_pxBuddies->GetDodezaHeat(), 100.0f, 1e-3f);
    EXPECT_TRUE(m_pxBuddies->IsDodezaOverheated());
    // From 100, 140 frames at 10 a second take off 23.3 and leave 76.7, still above 75. Twelve
    // more take off 2 and leave 74.7, which ends the overheating.
    Frame(140);
    EXPECT_NEAR(m_pxBuddies->GetDodezaHeat(), 100.0f - 140.0f / 6.0f, 1e-2f);
    EXPECT_TRUE(m_pxBuddies->IsDodezaOverheated()) << "about 76.7";
    Frame(12);
    EXPECT_FALSE(m_pxBuddies->IsDodezaOverheated());
    // Carried, the rifle heats by 15 a second.
    Buddies::ChipPlacementUpdate(false, kDodeza, nullptr);
    // Taken out and carried again without a frame between, the chip is not found missing, so its
    // heat is not reset. One frame then settles the carried state before the measured step of 15 /
    // 60 = 0.25.
    Carry(kDodeza, true);
    Frame();
    Buddies::DodezaFiringThisFrame();
    const float before = m_pxBuddies->GetDodezaHeat();
    Frame();
    EXPECT_NEAR(m_pxBuddies->GetDodezaHeat() - before, 15.0f * kStep, 1e-4f);
}

TEST_F(ChipWorld, ARifleKillIsCommentedWithAChanceThatGrowsWithTheKillScore) {
    Frame();
    for (int kills : {0, 2, 9}) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(testing::Message() << kills << " kills before, seed " << seed);
            Buddies::Destroy();
            Buddies::Create(kPlayerGuid);
            m_pxBuddies = Buddies::s_pxThis;
            Frame();
            for (int kill = 0; kill < kills; ++kill) {
                Buddies::NPCDeath(7777, 3, false, false, true);
            }
            Buddies::NPCDeath(7777, 3, false, false, true);
            const float score = m_pxBuddies->GetDodezaKillScore();
            EXPECT_FLOAT_EQ(score, static_cast<float>(kills + 1));
            // The score includes the kill being commented: 0 kills before give score 1 and 0.25 +
            // 0.1 = 0.35, 2 give 0.55, and 9 give score 10, where the bonus is cut to 0.5 and the
            // chance is 0.75.
            const float chance = 0.25f + std::min(0.1f * score, 0.5f);
            Tavik_Random::s_xSharedGenerator.Seed(seed * 7919u, seed * 104729u);
            // Draws from a copy of the generator to learn what the companions will draw in the
            // next frame. This holds only while the comment's chance is the first draw of that
            // frame; a new draw ahead of it would break the test.
            Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
            const bool expected = copy.GetUniformFloat() < chance;
            Lines().clear();
            Frame();
            EXPECT_EQ(Lines().size(), expected ? 1u : 0u);
            if (expected) {
                EXPECT_EQ(Lines()[0].speaker, kDodeza);
                EXPECT_EQ(Lines()[0].line, 1);
            }
            EXPECT_FALSE(m_pxBuddies->GetDodezaKillThisFrame());
        }
    }
}

TEST_F(ChipWorld, AFriendKilledByThePlayerGetsLineZeroAndNeverCountsForDodeza) {
    Frame();
    Buddies::NPCDeath(7777, 3, true, true, true);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].line, 0);
    EXPECT_EQ(m_pxBuddies->GetDodezaKillScore(), 0.0f);
    EXPECT_EQ(m_pxBuddies->GetZoruHeadshotDelay(), 0.0f);
    Buddies::NPCDeath(7777, 80, false, false, true);
    EXPECT_FLOAT_EQ(m_pxBuddies->GetDazidiMineKillDelay(), 1.0f) << "a micro-mine kill";
}

// ---- Zoru ----

struct GrenadeCase {
    const char* name;
    float distance;
    bool away;
    bool warns;
};

class ZoruGrenades : public ChipWorld, public ::testing::WithParamInterface<GrenadeCase> {};

TEST_P(ZoruGrenades, AnEnemyGrenadeWarnsWithin10MFlyingAwayElseWithin20M) {
    const GrenadeCase& row = GetParam();
    KX_ServerActor_NPC* const thrower = MakeNPC(6601, 4, {0, 0, 50}, false);
    thrower->SetHealth(100.0f);
    m_pxPlayer->m_xPlayerPosition = Tavik_Vector_3(0, 0, 0);
    // The player is at the origin and the grenade on the z axis, so a positive z velocity flies
    // away and a negative one approaches. Frame() does not move the grenade, so the distance stays
    // the one in the row.
    new TestGrenade(6602, {0, 0, row.distance}, {0, 0, row.away ? 5.0f : -5.0f});
    KX_ServerEntity_Projectile::s_xList.FindObject(6602)->SetFirerGuid(6601);
    Frame();
    if (!row.warns) {
        EXPECT_EQ(m_pxBuddies->GetZoruGrenadeWarningDelay(), 0.0f);
        Frame(120);
        EXPECT_TRUE(Lines().empty());
        return;
    }
    // Found in this frame's scan, the warning delay has run one step already.
    EXPECT_FLOAT_EQ(m_pxBuddies->GetZoruGrenadeWarningDelay(), 1.0f - kStep);
    EXPECT_FLOAT_EQ(m_pxBuddies->GetZoruGrenadeScanTimer(), 10.0f);
    Frame(61);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].speaker, kZoru);
    EXPECT_EQ(Lines()[0].line, 4);
}

INSTANTIATE_TEST_SUITE_P(Table, ZoruGrenades,
                         ::testing::Values(GrenadeCase{"Away9_9", 9.9f, true, true},
                                           GrenadeCase{"Away10_1", 10.1f, true, false},
                                           GrenadeCase{"Approaching19_9", 19.9f, false, true},
                                           GrenadeCase{"Approaching20_1", 20.1f, false, false}),
                         [](const ::testing::TestParamInfo<GrenadeCase>& info) { return std::string(info.param.name); });

TEST_F(ChipWorld, OnlyAHeadshotKillBeyond30MIsCommentedASecondLater) {
    Frame();
    for (const float distance : {30.0f, 30.1f}) {
        KX_ServerActor_NPC* const victim = MakeNPC(6700 + static_cast<uint32_t>(distance * 10), 4, {0, 0, distance}, false);
        victim->SetHealth(100.0f);
        Buddies::NPCDeath(victim->GetGuid(), 1, true, false, true);
    }
    EXPECT_FLOAT_EQ(m_pxBuddies->GetZoruHeadshotDelay(), 1.0f);
    Frame(61);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].line, 1);
    EXPECT_EQ(Lines()[0].speaker, kZoru);
}

// ---- Dazidi ----

TEST_F(ChipWorld, AReloadWithMoreThanAClipLeftIsChatterAndOnTheLastClipItIsAlwaysSaid) {
    TestRifle rifle(kPlayerGuid);
    m_pxPlayer->Hold(&rifle);
    Frame();
    rifle.SetState(KX_Weapon::STATE_RELOADING);
    rifle.SetAmmoInWeapon(10);
    rifle.m_uCarried = 40;
    ChatLevel(1);
    Frame();
    EXPECT_TRUE(Lines().empty()) << "line 3 is chatter";
    // The timer starts at 5 s though the line was refused, so the next try has to wait for it. 300
    // frames are just those 5 s, and the second stretch of 300 leads to the third try in the same
    // way.
    EXPECT_NEAR(m_pxBuddies->GetDazidiReloadTimer(), 5.0f, 1e-4f);
    ChatLevel(0);
    Frame(300);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].line, 3);
    rifle.m_uCarried = 15;
    Lines().clear();
    ChatLevel(1);
    Frame(300);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].line, 4) << "10 + 15 is not above a clip";
}

TEST_F(ChipWorld, NoReloadLineWhileTheUnderslungWeaponReloads) {
    // Owned by nobody with a client half, the rifle takes its underslung weapon without asking.
    TestRifle rifle(999);
    m_pxPlayer->Hold(&rifle);
    rifle.SetRequestedUnderslung(KX_WEAPON_SHOTGUN);
    // The request is carried out in the rifle's updates. Ten is a cap, so that a request never met
    // ends in the failed assertion below and not in an endless loop.
    for (int frame = 0; frame < 10 && rifle.GetUnderslungWeapon() == nullptr; ++frame) {
        rifle.Update();
    }
    ASSERT_NE(rifle.GetUnderslungWeapon(), nullptr);
    Frame();
    rifle.SetState(KX_Weapon::STATE_RELOADING);
    rifle.m_uCarried = 40;
    rifle.GetUnderslungWeapon()->SetState(KX_Weapon::STATE_RELOADING);
    Frame();
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(m_pxBuddies->GetDazidiReloadTimer(), 0.0f);
}

// ---- Events ----

TEST_F(ChipWorld, TheBarrelLineIsSaidTheFirstTimeThenByChanceAndARefusedLineStillMarks) {
    Frame();
    m_pxBuddies->SetDialogueCooldown(1.0f);
    Buddies::Event(Buddies::EVENT_BARREL_ATTACHMENT, 0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(m_pxBuddies->WasDodezaAttachmentLineSaid()) << "marked though refused";
    m_pxBuddies->SetDialogueCooldown(0.0f);
    int said = 0;
    for (int event = 0; event < 200; ++event) {
        // No frame runs in this loop, so a said line's cooldown would refuse the next events.
        // Clearing it each time leaves the chance draw to decide.
        m_pxBuddies->SetDialogueCooldown(0.0f);
        const size_t before = Lines().size();
        Buddies::Event(Buddies::EVENT_BARREL_ATTACHMENT, 0);
        said += Lines().size() > before ? 1 : 0;
    }
    // The bounds let through a share between 0.6 and 0.9 of the 200 events. The seed from SetUp
    // makes the count the same in each run.
    EXPECT_GT(said, 120);
    EXPECT_LT(said, 180);
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().back().speaker, kDodeza);
    EXPECT_EQ(Lines().back().line, 6);
}

TEST_F(ChipWorld, ZoruAttractWorksInTheCooldownAndEveryEventIsIgnoredInMultiplayer) {
    Frame();
    MakeNPC(6800, 4, {0, 0, 5})->SetHealth(100.0f);
    m_pxBuddies->SetDialogueCooldown(1.0f);
    ASSERT_EQ(m_pxTeam->GetNumTPEntries(), 0u);
    Buddies::Event(Buddies::EVENT_ZORU_ATTRACT, kPlayerGuid);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(m_pxTeam->GetNumTPEntries(), 1u) << "the team nearby is drawn to the player";
    EXPECT_EQ(m_pxTeam->GetTPEntryByIndex(0)->m_uThreatGuid, kPlayerGuid);
    m_pxBuddies->SetDialogueCooldown(0.0f);
    Buddies::Event(Buddies::EVENT_ZORU_ATTRACT, kPlayerGuid);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].line, 7);
    Buddies::Event(6, kPlayerGuid);
    KX_Settings::s_eGameType = 1;
    // Cleared so that the cooldown cannot be what silences the events below; the game type has to.
    m_pxBuddies->SetDialogueCooldown(0.0f);
    for (uint32_t type = 0; type <= 5; ++type) {
        Buddies::Event(type, kPlayerGuid);
    }
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(m_pxTeam->GetNumTPEntries(), 1u);
    KX_Settings::s_eGameType = 0;
}

TEST_F(ChipWorld, APlacementOfAChipNumberFromOutsideTheThreeIsIgnored) {
    const Tavik_Vector_3 volume(1, 0, 1);
    Buddies::ChipPlacementUpdate(true, 3, &volume);
    Buddies::ChipPlacementUpdate(true, 0xFFFFFFFFu, &volume);
    EXPECT_TRUE(Lines().empty());
    for (uint32_t chip = 0; chip < 3; ++chip) {
        EXPECT_EQ(m_pxBuddies->GetChip(chip).m_uFlags & Buddies::FLAG_PLACED, 0u);
    }
    // Dazidi placed says nothing; Dodeza's placement line carries the volume's position.
    Buddies::ChipPlacementUpdate(true, kDazidi, &volume);
    EXPECT_TRUE(Lines().empty());
    // Accepted at once, which also shows that the ignored numbers and Dazidi's silent placement
    // started no cooldown.
    Buddies::ChipPlacementUpdate(true, kDodeza, &volume);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].line, 5);
    EXPECT_TRUE(Lines()[0].positioned);
}

}  // namespace KX_AI_ChipBuddies_test_scope
}  // namespace

namespace {
namespace KX_AI_ChipBuddies_test_scope {

// ---- What reaches the companions ----

TEST_F(ChipWorld, TheStoryPlayersServerHalfOwnsThemAndHandsOnItsEventsItsDeathAndItsKills) {
    ASSERT_EQ(Buddies::s_pxThis, m_pxBuddies);
    Frame();
    // The rifle's own chip event names no player: it still reaches the companions.
    KX_Msg_BiochipEvent event;
    event.m_uCode = Buddies::EVENT_BARREL_ATTACHMENT;
    event.m_uPlayerGuid = 0;
    // Made by the test and destroyed by it: HandleMessage has done its work by the time it
    // returns, as the line checked right after shows.
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_BiochipEvent::kMessageID, KX_Msg_BiochipEvent::kDataSize, 0, nullptr);
    ASSERT_TRUE(Tavik_MessageData::Write(event, *message));
    m_pxServer->HandleMessage(message);
    Tavik_Network::DestroyMessage(message);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].line, 6);
    // A rifle kill of a Norther soldier by the player counts for Dodeza.
    KX_ServerActor_NPC* const victim = MakeNPC(6900, 4, {0, 0, 10}, false);
    victim->SetHealth(100.0f);
    KX_Msg_Damage death;
    death.m_uAttackerGuid = kPlayerGuid;
    death.m_uWeapon = 3;
    victim->MakeDeadByMessage(&death);
    EXPECT_FLOAT_EQ(m_pxBuddies->GetDodezaKillScore(), 1.0f);
    // The player's death arms the companions' comment.
    KX_Msg_Damage own;
    own.m_uAttackerGuid = 6900;
    m_pxServer->MakeDeadByMessage(&own);
    EXPECT_FLOAT_EQ(m_pxBuddies->GetPlayerDeathDelay(), 2.0f);
    // In a multiplayer game no player makes them.
    Buddies::Destroy();
    KX_Settings::s_eGameType = 1;
    // The first player's companions had to be destroyed beforehand, or s_pxThis would be set
    // already and the check below would say nothing about player 1001.
    KX_ServerActor_Player::Create(1001, {0, 0, 0}, Tavik_Matrix_3x3(), false);
    EXPECT_EQ(Buddies::s_pxThis, nullptr);
    KX_Settings::s_eGameType = 0;
}

}  // namespace KX_AI_ChipBuddies_test_scope
}  // namespace
