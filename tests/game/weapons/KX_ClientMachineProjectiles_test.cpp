// The client twins of the shells, bolts, missiles, bombs and rockets: made only from a whole projectile
// update, classified by type, and their trails: made when the effect is there (and asked for again while
// refused), following the projectile, and replaced when they die only behind missiles, bombs and rockets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/core/KX_Settings.h"
#include "game/weapons/KX_ClientEntity_BoatMortarShell.h"
#include "game/weapons/KX_ClientEntity_FragmentMortar_Bomblet.h"
#include "game/weapons/KX_ClientEntity_FragmentMortar_Shell.h"
#include "game/weapons/KX_ClientEntity_HellCannonBolt.h"
#include "game/weapons/KX_ClientEntity_NPCMortar.h"
#include "game/weapons/KX_ClientEntity_SunLegionBomb.h"
#include "game/weapons/KX_ClientEntity_SupportArmourRocket.h"
#include "game/weapons/KX_ClientEntity_VirudMissile.h"
#include "game/weapons/KX_ClientEntity_ZovadazBolt.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientMachineProjectiles_test_scope {

// Serves as message source, as the next client GUID and as the GUID the tests expect back, so a
// ray told to ignore kSource ignores the twin just made.
constexpr uint32_t kSource = 5400;

// message.m_pData points into the heap storage of bytes, so the two must stay together. Returning
// an Update by value moves the vector and keeps that pointer good; a copy's message would still
// point at the first one's bytes.
struct Update {
    std::vector<uint8_t> bytes;
    Tavik_Message message;
};

// A projectile update of the type from kSource, cut to `size` bytes.
Update MakeUpdate(uint16_t type, uint32_t size = KX_Msg_Projectile_ClientUpdate::kDataSize,
                  uint16_t id = KX_Msg_Projectile_ClientUpdate::kMessageID) {
    Update update;
    KX_Msg_Projectile_ClientUpdate fields;
    // Three different values, one of them negative, so swapped axes or a lost sign show up when
    // the twin's position or the launch sound's position is read back.
    fields.m_xPhysical.m_xPosition = {1.0f, -2.0f, 3.0f};
    fields.m_xPhysical.m_fHealth = 1.0f;
    fields.m_usEntityType = type;
    // The buffer holds a whole update even when a shorter one was asked for: the fields are
    // written at full size first, and only m_uSize is cut further down.
    update.bytes.resize(KX_Msg_Projectile_ClientUpdate::kDataSize);
    update.message.m_uSize = static_cast<uint32_t>(update.bytes.size());
    update.message.m_pData = update.bytes.data();
    EXPECT_TRUE(Tavik_MessageData::Write(fields, update.message));
    update.message.m_usID = id;
    update.message.m_usClassification = type;
    update.message.m_uSource = kSource;
    // The cut changes the stated length alone. With kDataSize - 1 the message claims 79 bytes
    // while the 80th still lies in the buffer, so Create has to go by m_uSize.
    update.message.m_uSize = size;
    // A side effect to remember: each call winds the next client GUID back to kSource. Make the
    // twin before any other client entity, and delete it before making another from a new update.
    Tavik_Entity_System::NextClientGuid = kSource;
    return update;
}

// Gives the different static Create functions one signature, so that a table row can hold any of
// them as a plain function pointer. The result is converted to the common projectile base.
template <class T>
KX_ClientEntity_Projectile* Make(const Update& update) {
    return T::Create(&update.message);
}

struct Kind {
    const char* name;
    uint16_t type;
    KX_ClientEntity_Projectile* (*make)(const Update&);
    // What the twin must report, which is not always the type sent: the seeking missile arrives as
    // 0x8045 and reports 0x8038, and both fragment kinds report 0x8002.
    uint16_t classification;
};

// googletest finds this by argument-dependent lookup and prints the row's name in failures instead
// of the struct's raw bytes.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

// Each row runs once through both Twins tests. Its name becomes part of the test name, so it must
// be unique and hold only letters, digits or underscores.
const Kind kKinds[] = {
    {"Bolt", 0x8027, Make<KX_ClientEntity_ZovadazBolt>, 0x8027},
    {"TrainSeekingBolt", 0x8030, Make<KX_ClientEntity_ZovadazBolt>, 0x8030},
    {"VirudSeekingBolt", 0x8042, Make<KX_ClientEntity_ZovadazBolt>, 0x8042},
    {"BoatShell", 0x803F, Make<KX_ClientEntity_BoatMortarShell>, 0x803F},
    {"NPCMortar", 0x8048, Make<KX_ClientEntity_NPCMortar>, 0x8048},
    {"HellCannonBolt", 0x803A, Make<KX_ClientEntity_HellCannonBolt>, 0x803A},
    {"Missile", 0x8038, Make<KX_ClientEntity_VirudMissile>, 0x8038},
    {"SeekingMissile", 0x8045, Make<KX_ClientEntity_VirudMissile>, 0x8038},
    {"PositionBomb", 0x802D, Make<KX_ClientEntity_SunLegionBomb>, 0x802D},
    {"TrainBomb", 0x803C, Make<KX_ClientEntity_SunLegionBomb>, 0x803C},
    {"Rocket", 0x803E, Make<KX_ClientEntity_SupportArmourRocket>, 0x803E},
    // The fragment shell and bomblet are grenades to everybody else, whatever type made them.
    {"FragmentShell", 0x801F, Make<KX_ClientEntity_FragmentMortar_Shell>, 0x8002},
    {"FragmentBomblet", 0x8020, Make<KX_ClientEntity_FragmentMortar_Bomblet>, 0x8002},
};

// The entity world is started and stopped around each row, so a twin from one row cannot meet the
// next. The tests delete their twin while the world is still up.
class Twins : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override { actor_world::StartEntityWorld(); }
    void TearDown() override { actor_world::StopEntityWorld(); }
};

TEST_P(Twins, AWholeUpdateMakesTheTwinAndAShortOrForeignOneNothing) {
    const Kind& kind = GetParam();
    EXPECT_EQ(kind.make(MakeUpdate(kind.type, KX_Msg_Projectile_ClientUpdate::kDataSize - 1)), nullptr) << "79 bytes";
    // Whole in length but with another message's id, 0x8049, so the refusal here can come only
    // from the id and not from the size.
    EXPECT_EQ(kind.make(MakeUpdate(kind.type, KX_Msg_Projectile_ClientUpdate::kDataSize, 0x8049)), nullptr);
    // The Update is a temporary whose bytes are gone after this statement. The checks below read
    // the twin alone, so it must have taken over what it needs by now.
    KX_ClientEntity_Projectile* const twin = kind.make(MakeUpdate(kind.type));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetClassification(), kind.classification);
    EXPECT_EQ(twin->GetGuid(), kSource);
    EXPECT_NEAR((twin->GetCurrentPosition() - Tavik_Vector_3(1.0f, -2.0f, 3.0f)).Length(), 0.0f, 1.0e-5f);
    delete twin;
}

// Covers the TEST_P further down as well, since googletest joins tests and rows when it runs. A
// full name reads Table/Twins.RaysMeetTheTwinsOwnBoxWhereItIs/Bolt.
INSTANTIATE_TEST_SUITE_P(Table, Twins, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// A ray along +z from 20 units before the twin meets the predefined box where the twin is; one passing
// beside it and one that ignores it do not.
TEST_P(Twins, RaysMeetTheTwinsOwnBoxWhereItIs) {
    const Kind& kind = GetParam();
    KX_ClientEntity_Projectile* const twin = kind.make(MakeUpdate(kind.type));
    ASSERT_NE(twin, nullptr);
    const Tavik_Collision_Object* const box = twin->GetLOSTestBBOverride();
    const bool hasBox = box != nullptr;
    // The Hell Cannon bolt and the two fragment kinds bring no box of their own. The test goes by
    // the type sent, because both fragment kinds report the same classification.
    const bool expectsBox = kind.type != 0x803A && kind.type != 0x801F && kind.type != 0x8020;
    EXPECT_EQ(hasBox, expectsBox);
    if (box != nullptr) {
        const Tavik_Vector_3 at = twin->GetCurrentPosition();
        // The box is relative to the twin, so its near side in the world is the twin's z plus
        // minZ. With the twin at z 3 and a minZ of -0.5, that would be 2.5.
        const float nearFace = at.z + box->GetBoundingBox().minZ;
        Tavik_LOS_InputData straight;
        // 999 is the GUID to ignore and belongs to nothing here, so the ray has no reason to skip
        // the twin.
        straight.Initialise(at - Tavik_Vector_3(0.0f, 0.0f, 20.0f), {0.0f, 0.0f, 1.0f}, 999, 100.0f, true);
        Tavik_LOS_OutputData hit;
        ASSERT_TRUE(twin->LOSTest(&straight, &hit));
        EXPECT_EQ(hit.m_uEntityGUID, kSource);
        // The distance runs from the ray's start to the near face, not to the twin's centre. For a
        // face at 2.5 and a start at 3 - 20 = -17 it is 19.5.
        EXPECT_NEAR(hit.m_fDistance, nearFace - (at.z - 20.0f), 1.0e-3f);

        Tavik_LOS_InputData beside;
        beside.Initialise(at + Tavik_Vector_3(50.0f, 0.0f, -20.0f), {0.0f, 0.0f, 1.0f}, 999, 100.0f, true);
        Tavik_LOS_OutputData missed;
        EXPECT_FALSE(twin->LOSTest(&beside, &missed));

        Tavik_LOS_InputData ignoring;
        // The same ray as the first but for the ignored GUID, so a miss here can only come from
        // the twin recognising its own GUID.
        ignoring.Initialise(at - Tavik_Vector_3(0.0f, 0.0f, 20.0f), {0.0f, 0.0f, 1.0f}, kSource, 100.0f, true);
        Tavik_LOS_OutputData ignored;
        EXPECT_FALSE(twin->LOSTest(&ignoring, &ignored));
    }
    delete twin;
}

class FragmentTwins : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        // The game type and level are statics that outlive a test, so they are kept here and put
        // back in TearDown. Otherwise later tests would run on the last row's level.
        m_eSavedGameType = KX_Settings::s_eGameType;
        m_uSavedLevel = KX_Settings::s_uLevel;
    }
    void TearDown() override {
        KX_Settings::s_eGameType = m_eSavedGameType;
        KX_Settings::s_uLevel = m_uSavedLevel;
        actor_world::StopEntityWorld();
    }
    int32_t m_eSavedGameType = 0;
    uint32_t m_uSavedLevel = 0;
};

// Fragment shells and bomblets never tick, an NPC's no more than a player's. On story level 8 the shell,
// which the server updates every frame there, is shown where each update puts it; the bomblet keeps its
// interpolation everywhere.
TEST_F(FragmentTwins, NeverTickAndOnlyTheShellGoesWithoutInterpolationOnStoryLevelEight) {
    struct Row {
        const char* name;
        int32_t gameType;
        uint32_t level;
        bool shellInterpolated;
    };
    // The second and third rows each change one condition of the first, the level or the game
    // type, which shows that both must hold before the shell loses its interpolation.
    const Row rows[] = {{"StoryLevel8", 0, 8, false}, {"StoryLevel7", 0, 7, true}, {"MultiplayerLevel8", 1, 8, true}};
    for (const Row& row : rows) {
        KX_Settings::s_eGameType = row.gameType;
        KX_Settings::s_uLevel = row.level;
        // The explicit uint16_t values let the braces deduce one element type. Three rows by two
        // types make six twins.
        for (const uint16_t type : {uint16_t{0x801F}, uint16_t{0x8020}}) {
            const Update update = MakeUpdate(type);
            KX_ClientEntity_Grenade* twin = nullptr;
            if (type == 0x801F) {
                // The settings are set before Create and stay unchanged through Update, so the
                // result does not hang on which of the two reads them.
                twin = KX_ClientEntity_FragmentMortar_Shell::Create(&update.message);
            } else {
                twin = KX_ClientEntity_FragmentMortar_Bomblet::Create(&update.message);
            }
            ASSERT_NE(twin, nullptr) << row.name;
            EXPECT_FALSE(twin->IsTickEnabled()) << row.name;
            // Gives Update a frame of a tenth of a second, so a tick sound would have a chance to
            // start; the handle must still be -1 afterwards.
            Tavik_Timers::s_fGameTime = 0.1f;
            twin->Update();
            EXPECT_EQ(twin->GetTickSound(), -1) << row.name;
            // For a bomblet the left side decides and the row is ignored. For a shell the row
            // decides, so on story level 8 the bomblet has an interpolator and the shell has none.
            const bool interpolated = type == 0x8020 || row.shellInterpolated;
            EXPECT_EQ(twin->GetInterpolator() != nullptr, interpolated) << row.name << " " << type;
            // Must go before the next pass, whose MakeUpdate hands out kSource again.
            delete twin;
        }
    }
}

TEST(ZovadazBoltHum, PitchIsLowFlatAndTopsOutNearFiftyThreeUnitsASecond) {
    EXPECT_FLOAT_EQ(KX_ClientEntity_ZovadazBolt::PitchForVerticalSpeed(0.0f), 0.85f);
    EXPECT_NEAR(KX_ClientEntity_ZovadazBolt::PitchForVerticalSpeed(-53.3f), 1.25f, 1.0e-3f);
    EXPECT_FLOAT_EQ(KX_ClientEntity_ZovadazBolt::PitchForVerticalSpeed(200.0f), 1.25f);
    EXPECT_NEAR(KX_ClientEntity_ZovadazBolt::PitchForVerticalSpeed(20.0f), 1.0f, 1.0e-5f);
}

// ---- Trails ----

struct TrailKind {
    const char* name;
    uint16_t type;
    KX_ClientEntity_Projectile* (*make)(const Update&);
    // The hash under which the twin asks for its effect. It comes from the class's own constant,
    // so the table follows when that constant changes.
    uint32_t trailTemplate;
    bool replacesDeadTrail;
};

void PrintTo(const TrailKind& kind, std::ostream* out) { *out << kind.name; }

// Tries each class with a trail in turn. A class not listed gives 0, the same answer as a refused
// trail, so a new kind must be added here or its row fails at the first check for a living trail.
uint32_t TrailId(const KX_ClientEntity_Projectile& twin) {
    if (auto* rider = dynamic_cast<const KX_ClientEntity_BoatMortarShell*>(&twin)) return rider->GetTrailEffect();
    if (auto* rider = dynamic_cast<const KX_ClientEntity_NPCMortar*>(&twin)) return rider->GetTrailEffect();
    if (auto* rider = dynamic_cast<const KX_ClientEntity_HellCannonBolt*>(&twin)) return rider->GetTrailEffect();
    if (auto* rider = dynamic_cast<const KX_ClientEntity_VirudMissile*>(&twin)) return rider->GetTrailEffect();
    if (auto* rider = dynamic_cast<const KX_ClientEntity_SunLegionBomb*>(&twin)) return rider->GetTrailEffect();
    if (auto* rider = dynamic_cast<const KX_ClientEntity_SupportArmourRocket*>(&twin)) return rider->GetTrailEffect();
    return 0;
}

const TrailKind kTrailKinds[] = {
    {"BoatShell", 0x803F, Make<KX_ClientEntity_BoatMortarShell>, KX_ClientEntity_BoatMortarShell::kTrailEffect, false},
    {"NPCMortar", 0x8048, Make<KX_ClientEntity_NPCMortar>, KX_ClientEntity_NPCMortar::kTrailEffect, false},
    {"HellCannonBolt", 0x803A, Make<KX_ClientEntity_HellCannonBolt>, KX_ClientEntity_HellCannonBolt::kTrailEffect, false},
    {"Missile", 0x8045, Make<KX_ClientEntity_VirudMissile>, KX_ClientEntity_VirudMissile::kTrailEffect, true},
    {"Bomb", 0x803C, Make<KX_ClientEntity_SunLegionBomb>, KX_ClientEntity_SunLegionBomb::kTrailEffect, true},
    {"Rocket", 0x803E, Make<KX_ClientEntity_SupportArmourRocket>, KX_ClientEntity_SupportArmourRocket::kTrailEffect, true},
};

// PfxTest is already a googletest fixture, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Trails : public PfxTest, public ::testing::WithParamInterface<TrailKind> {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        actor_world::StartEntityWorld();
    }
    void TearDown() override {
        // The reverse of SetUp: the entity world goes first, while the effect system its twins
        // hold trails in is still running.
        actor_world::StopEntityWorld();
        PfxTest::TearDown();
    }
    void RegisterTrail(uint32_t hash) {
        tools::PfxEffectTemplate effect;
        effect.name = tools::NameForHash(hash, "trail_", "");
        // An empty name means none was found for the hash. An ASSERT in a helper leaves only the
        // helper, so the test would go on and stop at its check for a trail id.
        ASSERT_FALSE(effect.name.empty());
        effect.sources = {Entry("source")};
        RegisterEffect(effect, {Source("source")});
    }
};

TEST_P(Trails, ARefusedTrailIsAskedForAgainAndADeadOneReplacedOnlyWhereItShouldBe) {
    const TrailKind& kind = GetParam();
    KX_ClientEntity_Projectile* const twin = kind.make(MakeUpdate(kind.type));
    ASSERT_NE(twin, nullptr);
    twin->Update();
    EXPECT_EQ(TrailId(*twin), 0u) << "no template yet: refused";
    Frame();
    // The template appears only after the twin was made and refused once, so the trail found below
    // can only come from Update asking again.
    RegisterTrail(kind.trailTemplate);
    twin->Update();
    const uint32_t first = TrailId(*twin);
    ASSERT_NE(first, 0u) << "asked for again";
    Tavik_PFX_Entity_Effect* const trail = Tavik_PFX_System::s_xHandler.GetEffect(first);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->GetTemplate(), Tavik_PFX_System::GetEffectTempByHash(kind.trailTemplate));
    twin->Update();
    EXPECT_EQ(TrailId(*twin), first) << "a living trail is moved, not remade";

    trail->Stop(true);
    // The effect may take some frames to leave the handler after Stop. The limit of five makes one
    // that never leaves fail the assertion below instead of hanging the test.
    for (int frame = 0; frame < 5 && Tavik_PFX_System::s_xHandler.GetEffect(first) != nullptr; ++frame) {
        Frame();
    }
    ASSERT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(first), nullptr);
    twin->Update();
    const uint32_t after = TrailId(*twin);
    if (kind.replacesDeadTrail) {
        EXPECT_NE(after, first);
        // A different id alone could be a cleared one; that it resolves to a living effect shows a
        // real replacement.
        EXPECT_NE(Tavik_PFX_System::s_xHandler.GetEffect(after), nullptr);
    } else {
        EXPECT_EQ(after, first) << "never replaced";
        // The twin keeps its stale id, and the empty handler shows that no new effect was started
        // without the id being updated.
        EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), 0u);
    }
    delete twin;
}

INSTANTIATE_TEST_SUITE_P(Table, Trails, ::testing::ValuesIn(kTrailKinds),
                         [](const ::testing::TestParamInfo<TrailKind>& info) { return std::string(info.param.name); });

// ---- The boat shell's launch ----

class BoatShellLaunch : public sound_test::SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        actor_world::StartEntityWorld();
        // Create plays the launch sound, so the sample has to be loaded before a test makes its
        // shell.
        ASSERT_TRUE(sound_test::LoadSample(KX_ClientEntity_BoatMortarShell::kLaunchSound, "launch.wav"));
    }
    void TearDown() override {
        actor_world::StopEntityWorld();
        SoundSystemTest::TearDown();
    }
    // The sounds of the id in play, by handle.
    static std::vector<const Tavik_ActiveSoundSample*> Playing(Tavik_Sound_ID id) {
        // Walks the slots by handle and skips idle ones, which come back as null. The pointers
        // lead to the sound system's own records, so read them before the sounds change.
        std::vector<const Tavik_ActiveSoundSample*> found;
        for (int32_t handle = 0; handle < sound_test::SS::MAX_ACTIVE_SOUNDS; ++handle) {
            const Tavik_ActiveSoundSample* const sound = sound_test::SS::GetActiveSound(handle);
            if (sound != nullptr && sound->m_uSoundID == id) {
                found.push_back(sound);
            }
        }
        return found;
    }
};

TEST_F(BoatShellLaunch, IsHeardOnceWithin200UnitsOfWhereTheShellLeft) {
    const Update update = MakeUpdate(KX_ClientEntity_BoatMortarShell::kClassification);
    KX_ClientEntity_Projectile* const shell = KX_ClientEntity_BoatMortarShell::Create(&update.message);
    ASSERT_NE(shell, nullptr);
    // Nothing has updated the shell yet, so the sound found here was started by Create itself.
    const std::vector<const Tavik_ActiveSoundSample*> launches = Playing(KX_ClientEntity_BoatMortarShell::kLaunchSound);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0]->m_xPosition, (Tavik_Vector_3{1.0f, -2.0f, 3.0f})) << "where the update put the shell";
    EXPECT_EQ(launches[0]->m_fOuterRadius, 200.0f);
    EXPECT_EQ(launches[0]->m_uFlags & Tavik_ActiveSoundSample::FLAG_LOOPING, 0u) << "a one-shot";
    // Its flight does not launch it again.
    shell->HandleMessage(&update.message);
    shell->Update();
    EXPECT_EQ(Playing(KX_ClientEntity_BoatMortarShell::kLaunchSound).size(), 1u);
    // A short update makes no shell and no sound.
    const size_t before = Playing(KX_ClientEntity_BoatMortarShell::kLaunchSound).size();
    const Update cut = MakeUpdate(KX_ClientEntity_BoatMortarShell::kClassification, KX_Msg_Projectile_ClientUpdate::kDataSize - 1);
    // MakeUpdate has just set the next GUID back to kSource, which the living shell still holds,
    // so it is moved on by one before Create is tried again.
    Tavik_Entity_System::NextClientGuid = kSource + 1;
    EXPECT_EQ(KX_ClientEntity_BoatMortarShell::Create(&cut.message), nullptr);
    EXPECT_EQ(Playing(KX_ClientEntity_BoatMortarShell::kLaunchSound).size(), before);
    delete shell;
}

}  // namespace KX_ClientMachineProjectiles_test_scope
}  // namespace
