// The client grenade's fuse tick (started once, rising in pitch and volume over its own two seconds,
// silent afterwards and gone with the grenade) and its trail (only behind a grenade no player threw,
// always behind an incendiary, following the grenade and dying out after it).
#include "game/weapons/KX_ClientEntity_Grenade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/weapons/KX_ClientEntity_IncendiaryGrenade.h"
#include "game/weapons/KX_ClientEntity_ScramblerGrenade.h"
#include "game/weapons/KX_ClientEntity_StickyGrenade.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_Grenade_test_scope {

using sound_test::SS;

// Drives client grenades by hand: each test builds a packed projectile update, feeds it to a
// static Create to get a twin, then calls Update once per frame and reads back the sound handle,
// fuse or trail effect. Fixtures start the sound or effect system first and the entity world
// second, and stop them in the reverse order. The frame length comes from the global
// Tavik_Timers::s_fGameTime, which tests overwrite, so the tick fixture saves and restores it.
// Twins made here share one GUID, so a test that needs two grenades deletes the first before
// making the second.
constexpr uint32_t kSource = 5300;

// A whole update for the type at the position; fired says whether a player threw it.
std::vector<uint8_t> UpdateBytes(uint16_t type, const Tavik_Vector_3& position, bool fired) {
    KX_Msg_Projectile_ClientUpdate update;
    update.m_xPhysical.m_xPosition = position;
    update.m_xPhysical.m_fHealth = 1.0f;
    update.m_usEntityType = type;
    update.m_ucFiredByPlayer = fired ? 1 : 0;
    std::vector<uint8_t> bytes(KX_Msg_Projectile_ClientUpdate::kDataSize);
    Tavik_Message message;
    // Write packs the fields through the message into the vector, so the size and the pointer have
    // to be set before the call. The message only borrows the buffer; the vector is what gets
    // returned.
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    message.m_pData = bytes.data();
    EXPECT_TRUE(Tavik_MessageData::Write(update, message));
    return bytes;
}

// The twin made by the client factory of the type from its first update.
template <class Grenade>
Grenade* MakeTwin(uint16_t type, const Tavik_Vector_3& position, bool fired) {
    std::vector<uint8_t> bytes = UpdateBytes(type, position, fired);
    Tavik_Message message;
    message.m_usID = KX_Msg_Projectile_ClientUpdate::kMessageID;
    message.m_usClassification = type;
    message.m_uSource = kSource;
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    message.m_pData = bytes.data();
    // The next client entity takes its GUID from here, so this must be set right before Create.
    Tavik_Entity_System::NextClientGuid = kSource;
    // The message and its bytes are locals that die on return, so the twin has to have read what
    // it needs by the end of Create.
    return Grenade::Create(&message);
}

// Sends a later update through the same path the network would use, keeping the grenade's own
// type. It always packs fired as false, even for a grenade made with true, so do not use it where
// the thrower matters afterwards.
void Move(KX_ClientEntity_Grenade& grenade, const Tavik_Vector_3& position) {
    std::vector<uint8_t> bytes = UpdateBytes(grenade.GetClassification(), position, false);
    Tavik_Message message;
    message.m_usID = KX_Msg_Projectile_ClientUpdate::kMessageID;
    message.m_usClassification = grenade.GetClassification();
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    message.m_pData = bytes.data();
    grenade.HandleMessage(&message);
}

// ---- The tick ----

class GrenadeTick : public sound_test::SoundSystemTest {
protected:
    // The sample has to be loaded before a grenade updates, or there would be no tick to start.
    // The step is saved last, before a test body can change it.
    void SetUp() override {
        SoundSystemTest::SetUp();
        ASSERT_TRUE(sound_test::LoadSample(KX_ClientEntity_Grenade::kTickSound, "tick.wav"));
        actor_world::StartEntityWorld();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        actor_world::StopEntityWorld();
        SoundSystemTest::TearDown();
    }
    // The global step as it was before the test. Despite the name s_fGameTime, grenades treat it
    // as the length of one frame: four updates at 0.5 use up two seconds.
    float m_fSavedStep = 0.0f;
};

TEST_F(GrenadeTick, RisesOverTwoSecondsThenFallsSilent) {
    KX_ClientEntity_Grenade* const grenade = MakeTwin<KX_ClientEntity_Grenade>(0x8002, {1.0f, 0.0f, 2.0f}, true);
    ASSERT_NE(grenade, nullptr);
    // Halves and quarters are exact in binary floating point, so the expected fuse values gather
    // no rounding error.
    Tavik_Timers::s_fGameTime = 0.5f;
    grenade->Update();
    const int32_t tick = grenade->GetTickSound();
    ASSERT_NE(tick, -1);
    EXPECT_EQ(SS::GetSoundID(tick), KX_ClientEntity_Grenade::kTickSound);
    EXPECT_TRUE(SS::SoundIsLooping(tick));

    // The frame that starts the tick counts the fuse down too: four half-second frames spend it.
    struct Step {
        // Expected values follow the share of the fuse already spent: pitch is 1 + 0.5 * share and
        // volume is 0.5 + 0.5 * share. With 1.5 s left of 2 the share is 0.25, giving pitch 1.125
        // and volume 0.625.
        float fuse;
        float pitch;
        float volume;
    } const steps[] = {{1.5f, 1.125f, 0.625f}, {1.0f, 1.25f, 0.75f}, {0.5f, 1.375f, 0.875f}, {0.0f, 1.5f, 1.0f}};
    // The Update that started the tick has already spent the first half second, so the first row
    // is checked without another one. An extra Update here would shift every row by one frame.
    bool first = true;
    for (const Step& step : steps) {
        if (!first) {
            grenade->Update();
        }
        first = false;
        // The handle must stay the same throughout: the running sound is adjusted, not restarted.
        ASSERT_EQ(grenade->GetTickSound(), tick);
        const Tavik_ActiveSoundSample* const sample = SS::GetActiveSound(tick);
        ASSERT_NE(sample, nullptr);
        EXPECT_FLOAT_EQ(grenade->GetFuseLeft(), step.fuse);
        EXPECT_FLOAT_EQ(sample->m_fPitch, step.pitch) << step.fuse;
        EXPECT_FLOAT_EQ(sample->m_fVolume, step.volume) << step.fuse;
    }
    // The fourth frame reaches zero with the sound still playing at full volume; it takes this
    // fifth one to stop it.
    grenade->Update();
    EXPECT_EQ(grenade->GetTickSound(), -1) << "a spent fuse is silent";
    EXPECT_FALSE(SS::SoundHandleIsInUse(tick));
    grenade->Update();
    EXPECT_EQ(grenade->GetTickSound(), -1) << "and is not started again";
}

TEST_F(GrenadeTick, FollowsTheGrenadeNeverWindsBackAndGoesWithIt) {
    KX_ClientEntity_Grenade* const grenade = MakeTwin<KX_ClientEntity_Grenade>(0x8002, {}, true);
    ASSERT_NE(grenade, nullptr);
    Tavik_Timers::s_fGameTime = 0.25f;
    grenade->Update();
    grenade->Update();
    // Two frames of 0.25 s take the fuse from 2.0 to 1.5.
    EXPECT_FLOAT_EQ(grenade->GetFuseLeft(), 1.5f);
    Tavik_Timers::s_fGameTime = -0.5f;
    grenade->Update();
    EXPECT_FLOAT_EQ(grenade->GetFuseLeft(), 1.5f) << "time running back does not wind the fuse up";

    // A zero step lets Update carry the sound to the new position without spending any fuse.
    Tavik_Timers::s_fGameTime = 0.0f;
    Move(*grenade, {4.0f, -1.0f, 6.0f});
    grenade->Update();
    const int32_t tick = grenade->GetTickSound();
    ASSERT_NE(SS::GetActiveSound(tick), nullptr);
    EXPECT_EQ(SS::GetActiveSound(tick)->m_xPosition, grenade->GetCurrentPosition());

    // The handle was copied out above, so it can still be asked about once the grenade is gone.
    delete grenade;
    EXPECT_FALSE(SS::SoundHandleIsInUse(tick)) << "the tick goes with the grenade";
}

// One row per grenade type: whether a fresh twin ticks, and its expected life in seconds. The type
// also picks the factory in the test's switch.
struct TickKind {
    const char* name;
    uint16_t type;
    bool ticks;
    float maxLife;
};

// GoogleTest finds this by argument lookup and prints the row's name on a failure instead of its
// raw bytes.
void PrintTo(const TickKind& row, std::ostream* out) { *out << row.name; }

// GrenadeTick already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class TickByKind : public GrenadeTick, public ::testing::WithParamInterface<TickKind> {};

TEST_P(TickByKind, TheHandGrenadesTickButALooseStickyGrenadeDoesNot) {
    const TickKind& row = GetParam();
    KX_ClientEntity_Grenade* grenade = nullptr;
    // Create is chosen at compile time through the template argument, so a type known only at run
    // time needs this mapping. A new row with an unlisted type lands in the default and is made as
    // a plain grenade.
    switch (row.type) {
        case 0x802E:
            grenade = MakeTwin<KX_ClientEntity_IncendiaryGrenade>(row.type, {}, true);
            break;
        case 0x801E:
            grenade = MakeTwin<KX_ClientEntity_ScramblerGrenade>(row.type, {}, true);
            break;
        case 0x802F:
            grenade = MakeTwin<KX_ClientEntity_StickyGrenade>(row.type, {}, true);
            break;
        default:
            // Made as not thrown by a player, which shows that the tick, unlike the trail, does
            // not depend on the thrower.
            grenade = MakeTwin<KX_ClientEntity_Grenade>(row.type, {}, false);
            break;
    }
    ASSERT_NE(grenade, nullptr);
    // One short frame is enough to start a tick and far too short to use up a two-second fuse.
    Tavik_Timers::s_fGameTime = 0.1f;
    grenade->Update();
    EXPECT_EQ(grenade->GetTickSound() != -1, row.ticks);
    EXPECT_FLOAT_EQ(grenade->GetMaxLifeTime(), row.maxLife);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, TickByKind,
                         ::testing::Values(TickKind{"NPCsFrag", 0x8002, true, 2.0f},
                                           TickKind{"Incendiary", 0x802E, true, 2.0f},
                                           TickKind{"Scrambler", 0x801E, true, 2.0f},
                                           TickKind{"LooseSticky", 0x802F, false, 120.0f}),
                         [](const ::testing::TestParamInfo<TickKind>& info) { return std::string(info.param.name); });

// ---- The trail ----

class GrenadeTrail : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        actor_world::StartEntityWorld();
        for (const uint32_t hash : {KX_ClientEntity_Grenade::kNPCTrailEffect, KX_ClientEntity_IncendiaryGrenade::kTrailEffect}) {
            tools::PfxEffectTemplate effect;
            // Templates are looked up by the hash of their name, so a name is searched for that
            // hashes to the wanted key. An empty result means none was found.
            effect.name = tools::NameForHash(hash, "trail_", "");
            ASSERT_FALSE(effect.name.empty());
            effect.sources = {Entry("source")};
            RegisterEffect(effect, {Source("source")});
        }
    }
    void TearDown() override {
        actor_world::StopEntityWorld();
        PfxTest::TearDown();
    }
    // The grenade keeps an effect ID, with 0 for no trail. Null therefore means either that it has
    // no trail or that the effect behind the ID has ended.
    static Tavik_PFX_Entity_Effect* Trail(const KX_ClientEntity_Grenade& grenade) {
        return grenade.GetTrailEffect() != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(grenade.GetTrailEffect()) : nullptr;
    }
};

TEST_F(GrenadeTrail, OnlyAGrenadeNoPlayerThrewLeavesTheNPCTrail) {
    KX_ClientEntity_Grenade* const players = MakeTwin<KX_ClientEntity_Grenade>(0x8002, {}, true);
    ASSERT_NE(players, nullptr);
    EXPECT_TRUE(players->IsFiredByPlayer());
    players->Update();
    EXPECT_EQ(players->GetTrailEffect(), 0u);
    // Deleted before the next twin is made, since both would take the GUID kSource.
    delete players;

    KX_ClientEntity_Grenade* const npcs = MakeTwin<KX_ClientEntity_Grenade>(0x8002, {1.0f, -1.0f, 3.0f}, false);
    ASSERT_NE(npcs, nullptr);
    npcs->Update();
    Tavik_PFX_Entity_Effect* trail = Trail(*npcs);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->GetTemplate(), Tavik_PFX_System::GetEffectTempByHash(KX_ClientEntity_Grenade::kNPCTrailEffect));
    EXPECT_EQ(trail->m_xPosition, npcs->GetCurrentPosition()) << "on the grenade from its first frame, not the origin";

    Move(*npcs, {5.0f, -2.0f, 8.0f});
    npcs->Update();
    trail = Trail(*npcs);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->m_xPosition, npcs->GetCurrentPosition()) << "the trail follows the grenade";
    // Copied before the delete, because afterwards the grenade can no longer be asked for it.
    const uint32_t id = npcs->GetTrailEffect();
    delete npcs;
    ASSERT_NE(Tavik_PFX_System::s_xHandler.GetEffect(id), nullptr) << "the trail's particles die out on their own";
    // The limit of 600 frames turns a trail that never ends into a failure below instead of an
    // endless loop.
    for (int frame = 0; frame < 600 && Tavik_PFX_System::s_xHandler.GetEffect(id) != nullptr; ++frame) {
        Frame();
    }
    EXPECT_EQ(Tavik_PFX_System::s_xHandler.GetEffect(id), nullptr) << "a stopped trail ends";
}

TEST_F(GrenadeTrail, AnIncendiaryAlwaysLeavesItsOwnTrail) {
    // Thrown by a player, the case in which a plain grenade leaves no trail, so a trail here
    // cannot come from the NPC rule.
    KX_ClientEntity_Grenade* const grenade = MakeTwin<KX_ClientEntity_IncendiaryGrenade>(0x802E, {}, true);
    ASSERT_NE(grenade, nullptr);
    grenade->Update();
    const Tavik_PFX_Entity_Effect* const trail = Trail(*grenade);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->GetTemplate(),
              Tavik_PFX_System::GetEffectTempByHash(KX_ClientEntity_IncendiaryGrenade::kTrailEffect));
}

// Without its template the trail is asked for once: a refused effect holds a slot until the next render
// pass, so asking every frame would fill the effect budget between passes.
class GrenadeWithoutTrailTemplate : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        actor_world::StartEntityWorld();
    }
    void TearDown() override {
        actor_world::StopEntityWorld();
        PfxTest::TearDown();
    }
};

TEST_F(GrenadeWithoutTrailTemplate, AsksForTheTrailOnce) {
    // The case rests on the template being absent; if an earlier test left it registered, the loop
    // below would prove nothing.
    ASSERT_EQ(Tavik_PFX_System::GetEffectTempByHash(KX_ClientEntity_Grenade::kNPCTrailEffect), nullptr);
    KX_ClientEntity_Grenade* const grenade = MakeTwin<KX_ClientEntity_Grenade>(0x8002, {1.0f, -1.0f, 3.0f}, false);
    ASSERT_NE(grenade, nullptr);
    // No Frame() runs between these updates, so refused effects are not cleared away. A grenade
    // that asked each time could leave ten of them, where at most one is accepted.
    for (int frame = 0; frame < 10; ++frame) {
        grenade->Update();
    }
    EXPECT_EQ(grenade->GetTrailEffect(), 0u);
    EXPECT_LE(Tavik_PFX_System::s_xHandler.GetNumEffects(), 1u);
    delete grenade;
}

}  // namespace KX_ClientEntity_Grenade_test_scope
}  // namespace
