// The client projectile: made from a full update only, following later ones, its age, its bounce sounds
// by type and its flashing radar blip.
#include "game/weapons/KX_ClientEntity_Projectile.h"

#include <gtest/gtest.h>

#include "game/hud/KX_HUD_Radar.h"

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/weapons/KX_ClientEntity_ScramblerGrenade.h"
#include "game/weapons/KX_ClientEntity_StickyGrenade.h"
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"
#include "game/weapons/KX_Msg_Projectile_ClientUpdate.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientEntity_Projectile_test_scope {

// Checks client projectiles by handing them messages directly and reading their state back,
// without a running server. Most tests build a projectile update, pass it to a static Create,
// destroy the message, and then step the twin or send it another message. The time globals stand
// in for the clock: one is the frame length that feeds the age, the other drives the blip's
// flashing. The bounce sound table needs no world at all, and the skeleton cases run in the client
// actor world because they need a victim to stick to.
constexpr uint32_t kSource = 5200;

class ClientProjectileWorld : public ::testing::Test {
protected:
    // Both clocks are process-wide globals that tests overwrite, so they are saved here and put
    // back in TearDown; otherwise a changed step would leak into whichever test runs next.
    void SetUp() override {
        actor_world::StartEntityWorld();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        m_fSavedScaled = Tavik_Timers::s_fLocalScaledTime;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Timers::s_fLocalScaledTime = m_fSavedScaled;
        actor_world::StopEntityWorld();
    }

    // An update of the given size (80 is whole) for the type, at the position.
    static Tavik_Message* MakeUpdate(uint16_t type, uint32_t size, const Tavik_Vector_3& position) {
        // The caller owns the returned message and must pass it to DestroyMessage. Null comes back
        // when the message could not be created, which callers check first.
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(KX_Msg_Projectile_ClientUpdate::kMessageID, size, type, nullptr);
        if (message == nullptr) {
            return nullptr;
        }
        message->m_uSource = kSource;
        KX_Msg_Projectile_ClientUpdate update;
        update.m_xPhysical.m_xPosition = position;
        update.m_xPhysical.m_fHealth = 1.0f;
        update.m_usEntityType = type;
        // The fields are packed only when the buffer can hold all of them. For a smaller size the
        // position argument goes unused and just the message's size matters.
        if (size >= KX_Msg_Projectile_ClientUpdate::kDataSize) {
            EXPECT_TRUE(Tavik_MessageData::Write(update, *message));
        }
        return message;
    }

    float m_fSavedStep = 0.0f;
    float m_fSavedScaled = 0.0f;
};

TEST_F(ClientProjectileWorld, AWholeUpdatePlacesTheTwinAndAShortOneChangesNothing) {
    // Gives the twin a known GUID; it has to be set before Create.
    Tavik_Entity_System::NextClientGuid = kSource;
    Tavik_Message* const create = MakeUpdate(0x8040, 80, {1.0f, 2.0f, 3.0f});
    ASSERT_NE(create, nullptr);
    KX_ClientEntity_Projectile* const projectile = KX_ClientEntity_Projectile::Create(create);
    // The message goes before anything is checked, so the values read below must be the twin's own
    // copies.
    Tavik_Network::DestroyMessage(create);
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->GetClassification(), 0x8040);
    EXPECT_EQ(projectile->GetLastReportedPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));

    // One byte under the full 80, the closest size that must still be rejected.
    Tavik_Message* const shortUpdate = MakeUpdate(0x8040, 79, {9.0f, 9.0f, 9.0f});
    ASSERT_NE(shortUpdate, nullptr);
    // A short update counts as handled even though it is ignored, so the return value does not
    // tell whether anything was applied.
    EXPECT_TRUE(projectile->HandleMessage(shortUpdate));
    Tavik_Network::DestroyMessage(shortUpdate);
    EXPECT_EQ(projectile->GetLastReportedPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
}

TEST_F(ClientProjectileWorld, ATwinIsOnBothRadarListsUntilItGoes) {
    // The radar lists are searched by GUID below, so the twin must be created under kSource.
    Tavik_Entity_System::NextClientGuid = kSource;
    Tavik_Message* const create = MakeUpdate(0x8040, 80, {1.0f, 2.0f, 3.0f});
    ASSERT_NE(create, nullptr);
    KX_ClientEntity_Projectile* const projectile = KX_ClientEntity_Projectile::Create(create);
    Tavik_Network::DestroyMessage(create);
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(kSource), projectile);
    EXPECT_EQ(KX_HUD_Radar::s_xFlakCannonRadarList.FindObject(kSource), projectile) << "the flak cannon tracks it";
    // Deleting the twin has to take it off both lists, or the radar would be left holding a
    // dangling pointer.
    delete projectile;
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(kSource), nullptr);
    EXPECT_EQ(KX_HUD_Radar::s_xFlakCannonRadarList.FindObject(kSource), nullptr);
}

TEST_F(ClientProjectileWorld, AgeCountsTheGameSteps) {
    Tavik_Message* const create = MakeUpdate(0x8002, 80, {});
    ASSERT_NE(create, nullptr);
    KX_ClientEntity_Projectile* const projectile = KX_ClientEntity_Projectile::Create(create);
    Tavik_Network::DestroyMessage(create);
    ASSERT_NE(projectile, nullptr);
    // The global is the length of one frame, not a running time: two updates at 0.25 make an age
    // of 0.5.
    Tavik_Timers::s_fGameTime = 0.25f;
    projectile->Update();
    projectile->Update();
    EXPECT_FLOAT_EQ(projectile->GetAge(), 0.5f);
}

// One row per entity type with the value GetBounceSound must return for it.
struct BounceKind {
    const char* name;
    uint16_t type;
    uint32_t sound;
};

void PrintTo(const BounceKind& row, std::ostream* out) { *out << row.name; }

// GetBounceSound is static and depends on the type alone, so this suite does without the entity
// world.
class BounceSounds : public ::testing::TestWithParam<BounceKind> {};

TEST_P(BounceSounds, ByEntityType) { EXPECT_EQ(KX_ClientEntity_Projectile::GetBounceSound(GetParam().type), GetParam().sound); }

// The four grenade types share one sound and the micro mine has its own, while the last two rows
// expect 0. A type added to the lookup deserves a row here.
INSTANTIATE_TEST_SUITE_P(Table, BounceSounds,
                         ::testing::Values(BounceKind{"Frag", 0x8002, 1392}, BounceKind{"Scrambler", 0x801E, 1392},
                                           BounceKind{"Incendiary", 0x802E, 1392}, BounceKind{"Sticky", 0x802F, 1392},
                                           BounceKind{"MicroMine", 0x8014, 1333}, BounceKind{"Bolt", 0x8027, 0},
                                           BounceKind{"BoatBomblet", 0x8040, 0}),
                         [](const ::testing::TestParamInfo<BounceKind>& info) { return std::string(info.param.name); });

TEST_F(ClientProjectileWorld, TheBlipFlashesEveryTenthOfASecond) {
    Tavik_Message* const create = MakeUpdate(0x8002, 80, {});
    ASSERT_NE(create, nullptr);
    KX_ClientEntity_Projectile* const projectile = KX_ClientEntity_Projectile::Create(create);
    Tavik_Network::DestroyMessage(create);
    ASSERT_NE(projectile, nullptr);
    // The colour is read from this clock without any Update, so it does not depend on the
    // projectile's age. The three checks fit the time rounded to the nearest tenth, odd being lit
    // and even dark: 0.1 gives 1, lit; 0.2 gives 2, dark; 0.26 gives 3, lit. Cutting off the
    // decimals would give 2 for 0.26 and fail.
    Tavik_Timers::s_fLocalScaledTime = 0.1f;
    EXPECT_EQ(projectile->GetBlipColour(), KX_ClientEntity_Projectile::kBlipLit);
    Tavik_Timers::s_fLocalScaledTime = 0.2f;
    EXPECT_EQ(projectile->GetBlipColour(), KX_ClientEntity_Projectile::kBlipDark);
    Tavik_Timers::s_fLocalScaledTime = 0.26f;
    EXPECT_EQ(projectile->GetBlipColour(), KX_ClientEntity_Projectile::kBlipLit);
}

TEST_F(ClientProjectileWorld, AScramblingScramblerIsNeitherDrawnNorOnTheRadar) {
    Tavik_Message* const create = MakeUpdate(0x801E, 80, {});
    ASSERT_NE(create, nullptr);
    KX_ClientEntity_ScramblerGrenade* const grenade = KX_ClientEntity_ScramblerGrenade::Create(create);
    Tavik_Network::DestroyMessage(create);
    ASSERT_NE(grenade, nullptr);
    // Checked before the message as well, so the change below can be put down to the scrambling.
    EXPECT_TRUE(grenade->ShouldRenderBlip());
    // The message carries no payload; its ID alone switches the scrambling on.
    Tavik_Message* const scrambling =
        Tavik_Network::CreateMessage(KX_ClientEntity_ScramblerGrenade::kMessageScrambling, 0, 0, nullptr);
    ASSERT_NE(scrambling, nullptr);
    EXPECT_TRUE(grenade->HandleMessage(scrambling));
    Tavik_Network::DestroyMessage(scrambling);
    EXPECT_TRUE(grenade->IsScrambling());
    EXPECT_FALSE(grenade->ShouldRenderBlip());
}

TEST_F(ClientProjectileWorld, AStickMessageThatIsShortOrNamesNoSkeletonSticksNothing) {
    Tavik_Message* const create = MakeUpdate(0x802F, 80, {});
    ASSERT_NE(create, nullptr);
    KX_ClientEntity_StickyGrenade* const grenade = KX_ClientEntity_StickyGrenade::Create(create);
    Tavik_Network::DestroyMessage(create);
    ASSERT_NE(grenade, nullptr);
    // 23 is one byte short of a whole stick message and 24 is exactly whole, so the two passes
    // fail for different reasons. Both use the same grenade, which must still be loose after the
    // first.
    for (const uint32_t size : {23u, 24u}) {
        Tavik_Message* const stick =
            Tavik_Network::CreateMessage(KX_Msg_StickyGrenade_Attach::kMessageID, size, 0, nullptr);
        ASSERT_NE(stick, nullptr);
        if (size == KX_Msg_StickyGrenade_Attach::kDataSize) {
            KX_Msg_StickyGrenade_Attach payload;
            payload.m_uGuid = 6300;  // no client actor
            // Bone 0 is a valid index, which leaves the unknown GUID as the reason for refusing.
            payload.m_iBone = 0;
            ASSERT_TRUE(Tavik_MessageData::Write(payload, *stick));
        }
        // As with a short update, a refused stick message is still reported as handled.
        EXPECT_TRUE(grenade->HandleMessage(stick));
        Tavik_Network::DestroyMessage(stick);
        // 999 is the GUID a grenade reports while it is stuck to nothing.
        EXPECT_EQ(grenade->GetStuckTo(), 999u) << size << " bytes";
    }
}

// One row per bone index sent, and whether the grenade should end up stuck to the victim.
struct StickCase {
    const char* name;
    int32_t bone;
    bool sticks;
};

void PrintTo(const StickCase& row, std::ostream* out) { *out << row.name; }

// The actor world fixture supplies MakeActor and is a test fixture already, so the row is added
// through WithParamInterface.
class StickToSkeleton : public client_actor_test::ClientActorWorld, public ::testing::WithParamInterface<StickCase> {};

TEST_P(StickToSkeleton, OnlyABoneOfTheVictimsSkeletonSticks) {
    const StickCase& row = GetParam();
    client_actor_test::LayerActor* const victim = MakeActor();
    ASSERT_NE(victim, nullptr);
    // Made from a stick message that names no victim: the grenade is met loose.
    std::vector<uint8_t> loose(KX_Msg_StickyGrenade_Attach::kDataSize);
    // This message and the one below live on the stack and borrow their vectors, so nothing here
    // goes through CreateMessage or DestroyMessage.
    Tavik_Message create;
    create.m_usID = KX_Msg_StickyGrenade_Attach::kMessageID;
    create.m_usClassification = 0x802F;
    create.m_uSize = static_cast<uint32_t>(loose.size());
    create.m_pData = loose.data();
    // The default payload names no victim. Create takes a stick message as well as a projectile
    // update, so a grenade first met through one must also cope with having nothing to stick to.
    ASSERT_TRUE(Tavik_MessageData::Write(KX_Msg_StickyGrenade_Attach{}, create));
    Tavik_Entity_System::NextClientGuid = kSource;
    KX_ClientEntity_StickyGrenade* const grenade = KX_ClientEntity_StickyGrenade::Create(&create);
    ASSERT_NE(grenade, nullptr);
    // Starting loose matters: otherwise the check after the second message could pass on a grenade
    // that was already stuck.
    ASSERT_EQ(grenade->GetStuckTo(), 999u);
    KX_Msg_StickyGrenade_Attach payload;
    payload.m_uGuid = victim->GetGuid();
    payload.m_iBone = row.bone;
    std::vector<uint8_t> data(KX_Msg_StickyGrenade_Attach::kDataSize);
    Tavik_Message stick;
    stick.m_usID = KX_Msg_StickyGrenade_Attach::kMessageID;
    stick.m_uSize = static_cast<uint32_t>(data.size());
    stick.m_pData = data.data();
    ASSERT_TRUE(Tavik_MessageData::Write(payload, stick));
    EXPECT_TRUE(grenade->HandleMessage(&stick));
    // A refused bone leaves the old value in place, so the grenade never names a victim it has no
    // bone on.
    EXPECT_EQ(grenade->GetStuckTo(), row.sticks ? victim->GetGuid() : 999u);
    // Stuck, its tick counts down the last four seconds; loose it stays silent.
    grenade->Update();
    // The test loads no tick sample itself, so it asks whether the tick is enabled rather than
    // looking for a playing sound.
    EXPECT_EQ(grenade->IsTickEnabled(), row.sticks);
    EXPECT_FLOAT_EQ(grenade->GetFuseLeft(), row.sticks ? 4.0f : 120.0f);
    // Sticking replaces the loose life of 120 seconds with 4, so the fuse and the maximum life
    // must change together.
    EXPECT_FLOAT_EQ(grenade->GetMaxLifeTime(), row.sticks ? 4.0f : 120.0f);
}

// The victim's skeleton has a single bone, so 0 is the one valid index. The other rows lie just
// outside each end: 1 is the first past the last bone, and -1 would slip through a check made only
// against the bone count.
INSTANTIATE_TEST_SUITE_P(Table, StickToSkeleton,
                         ::testing::Values(StickCase{"TheOnlyBone", 0, true}, StickCase{"PastTheLastBone", 1, false},
                                           StickCase{"Negative", -1, false}),
                         [](const ::testing::TestParamInfo<StickCase>& info) { return std::string(info.param.name); });

}  // namespace KX_ClientEntity_Projectile_test_scope
}  // namespace
