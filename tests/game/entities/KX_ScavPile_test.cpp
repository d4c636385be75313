// Salvage piles on both halves: level records through the real loader and the game's factory, the
// empty-once cycle (server use, fresh create message, empty client), the client's credit to a local
// player's inventory, the Dazidi-chip test, the flies' numbers, places and distance fade, and the use
// priority near hostiles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Tavik_Animation.h"
#include "engine/render/Tavik_Camera.h"
#include "game/core/KX_GameStats.h"
#include "game/entities/KX_ClientEntity_ScavPile.h"
#include "game/entities/KX_Msg_ScavPile_Create.h"
#include "game/entities/KX_ServerEntity_ScavPile.h"
#include "game/hud/KX_HUD_Radar.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/entities/PickupTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ScavPile_test_scope {

using pickup_test::Bytes;

constexpr uint32_t kPileGuid = 6100;
constexpr uint32_t kUserGuid = 6200;
constexpr uint16_t kPileType = 0x8021;
// The camera, the users and the hostiles are all placed relative to this point, so their offsets
// are their distances from the pile.
const std::array<float, 3> kPilePlace = {10.0f, 0.0f, 20.0f};

Bytes PileRecord(uint32_t version, uint32_t salvage) {
    return tools::PickupRecordWriter::ScavPile({.version = version, .salvage = salvage},
                                               pickup_test::UsableStaticRecord(kPilePlace));
}

class ScavPileTest : public pickup_test::PickupWorld {
protected:
    void SetUp() override {
        PickupWorld::SetUp();
        m_xSavedCamera = Tavik_Camera::s_axCameraStorage[0].m_xPosition;
        // The flies fade with the distance from the camera, so it starts at the pile itself, where
        // they are fully visible.
        PlaceCamera(0.0f);
        // The total is a global sum over all piles loaded, and the level record tests compare it
        // with exact numbers.
        KX_GameStats::s_uTotalSalvage = 0;
        // Level 1 lets the local player use piles at all; a test below sets it back to 0 to see
        // the refusal.
        m_pxInventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 1);
    }
    void TearDown() override {
        Tavik_Camera::s_axCameraStorage[0].m_xPosition = m_xSavedCamera;
        PickupWorld::TearDown();
    }

    // Camera 0 that far from the pile along x.
    static void PlaceCamera(float distance) {
        Tavik_Camera::s_axCameraStorage[0].m_xPosition = {kPilePlace[0] + distance, kPilePlace[1], kPilePlace[2]};
    }

    static KX_ServerEntity_ScavPile* LoadPile(uint32_t version, uint32_t salvage, uint32_t guid = kPileGuid) {
        return Load<KX_ServerEntity_ScavPile>(guid, kPileType, PileRecord(version, salvage));
    }

    static KX_ClientEntity_ScavPile* ClientHalf(uint32_t guid = kPileGuid) {
        // Null both when there is no client entity with this guid and when there is one of another
        // class.
        return dynamic_cast<KX_ClientEntity_ScavPile*>(Tavik_Entity_Client::s_xList.FindObject(guid));
    }

    // Makes the server half from a level record and lets its own create message make the client
    // half. The client is looked up directly afterwards, so this relies on messages being
    // delivered at once. The server half stays in m_pxServer for the checks.
    KX_ClientEntity_ScavPile* MakeBothHalves(uint32_t salvage) {
        m_pxServer = LoadPile(0, salvage);
        EXPECT_NE(m_pxServer, nullptr);
        if (m_pxServer == nullptr) {
            return nullptr;
        }
        m_pxServer->MakeCreateMessage(999);
        return ClientHalf();
    }

    KX_ServerEntity_ScavPile* m_pxServer = nullptr;

private:
    Tavik_Vector_3 m_xSavedCamera;
};

// ---- Level records ----------------------------------------------------------------------------------------

TEST_F(ScavPileTest, RecordsOfVersion0CarryTheSalvageAndOthersNone) {
    struct Case {
        const char* name;
        uint32_t version;
        uint32_t salvage;
        uint32_t expected;
    };
    // In the second case the record does hold 40, but its version is not 0, so the word is not
    // taken as salvage.
    const Case cases[] = {{"version 0", 0, 40, 40}, {"version 1", 1, 40, 0}, {"version 0, empty", 0, 0, 0}};
    uint32_t guid = kPileGuid;
    uint32_t total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier piles still exist, so each case needs a guid of its own; the total likewise
        // runs on over the cases: 40, then 40, then 40.
        KX_ServerEntity_ScavPile* const pile = LoadPile(c.version, c.salvage, ++guid);
        ASSERT_NE(pile, nullptr);
        EXPECT_EQ(pile->GetSalvage(), c.expected);
        EXPECT_EQ(pile->GetClassification(), kPileType);
        EXPECT_EQ(pile->GetUseAnim(), 93u);
        total += c.expected;
        EXPECT_EQ(KX_GameStats::s_uTotalSalvage, total) << "every pile adds its salvage to the level's total";
    }
}

TEST_F(ScavPileTest, SavesVersion0WithTheSalvageAndLoadsBack) {
    // The four bytes of the salvage differ so that their order can be seen in the saved data.
    KX_ServerEntity_ScavPile* const pile = LoadPile(0, 0x01020304);
    ASSERT_NE(pile, nullptr);
    const Bytes saved = Save(*pile);
    // Four bytes of version 0 come first, then the salvage with its high byte in front: 0x01020304
    // is saved as 1, 2, 3, 4.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 8), (Bytes{0, 0, 0, 0, 1, 2, 3, 4}));
    KX_ServerEntity_ScavPile* const again = Load<KX_ServerEntity_ScavPile>(kPileGuid + 50, kPileType, saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSalvage(), 0x01020304u);
}

TEST_F(ScavPileTest, ShortRecordsMakeNothing) {
    const Bytes whole = PileRecord(0, 5);
    // The record ends before the version, after it, after the salvage, and one byte before its
    // end. The last cut shows that the usable object's part behind the salvage has to be complete
    // too.
    for (const size_t length : {size_t(0), size_t(4), size_t(8), whole.size() - 1}) {
        EXPECT_EQ(Load<KX_ServerEntity_ScavPile>(kPileGuid + 10 + static_cast<uint32_t>(length), kPileType,
                                                Bytes(whole.begin(), whole.begin() + length)),
                  nullptr)
            << length << " bytes";
    }
    EXPECT_EQ(KX_GameStats::s_uTotalSalvage, 0u) << "a pile that was not made adds nothing";
}

// ---- Emptying ----------------------------------------------------------------------------------------------

TEST_F(ScavPileTest, TheServersUseCountsTheSalvageEmptiesThePileAndTellsEveryClient) {
    KX_ClientEntity_ScavPile* const client = MakeBothHalves(40);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetSalvage(), 40u);
    EXPECT_TRUE(client->AreFliesShown());

    // The server half adds the salvage to its player's count, sets its own to 0 and sends a fresh
    // create message, which updates the existing client half. No inventory is credited on this
    // path; that is the client's part.
    Send(kPileGuid, KX_ServerEntity_UsableObject::kMessageUse);
    EXPECT_EQ(m_pxServer->GetSalvage(), 0u);
    EXPECT_EQ(m_pxPlayer->m_uSalvageCollected, 40u);
    EXPECT_EQ(client->GetSalvage(), 0u) << "the fresh create message reached the client";
    EXPECT_FALSE(client->CanUse(999));
    EXPECT_FALSE(client->ShouldRenderBlip());
    EXPECT_TRUE(client->AreFliesShown()) << "the flies of a full pile fly away rather than vanish";
}

TEST_F(ScavPileTest, TheClientCreditsTheLocalPlayerAndOnlyThenEmptiesThePile) {
    KX_ClientEntity_ScavPile* const client = MakeBothHalves(40);
    ASSERT_NE(client, nullptr);
    // Starting from 5 shows that the pile's salvage is added to what is there: 5 plus 40 gives 45.
    m_pxInventory->AddSalvage(5, false, nullptr);
    // The client half credits the inventory and sends the use on to the server half, whose create
    // message then empties the client. With immediate delivery all of this is over when Use
    // returns, so both halves can be checked at once.
    EXPECT_EQ(client->Use(m_pxLocalPlayer->GetGUID()), 93u);
    EXPECT_EQ(m_pxInventory->GetSalvage(), 45u);
    EXPECT_EQ(m_pxServer->GetSalvage(), 0u);
    EXPECT_EQ(client->GetSalvage(), 0u);
}

TEST_F(ScavPileTest, WithoutAnInventoryThePileKeepsItsSalvage) {
    KX_ClientEntity_ScavPile* const client = MakeBothHalves(40);
    ASSERT_NE(client, nullptr);
    delete m_pxLocalPlayer->m_pxInventory;
    // The pointer is cleared along with the delete, so that the pile finds no inventory instead of
    // a freed one.
    m_pxLocalPlayer->m_pxInventory = nullptr;
    EXPECT_EQ(client->Use(m_pxLocalPlayer->GetGUID()), 0u) << "the pile's refused animation: none";
    EXPECT_EQ(client->Use(kUserGuid), 0u) << "a user that is no local player";
    // A refused use must not reach the server half. Otherwise the pile would be emptied and its
    // salvage credited to nobody.
    EXPECT_EQ(m_pxServer->GetSalvage(), 40u);
    EXPECT_EQ(client->GetSalvage(), 40u);
    EXPECT_EQ(m_pxPlayer->m_uSalvageCollected, 0u);
}

TEST_F(ScavPileTest, AnEmptyPileOffersNothingAndShowsNoFlies) {
    KX_ClientEntity_ScavPile* const client = MakeBothHalves(0);
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(client->CanUse(999));
    EXPECT_FALSE(client->ShouldRenderBlip());
    EXPECT_FALSE(client->AreFliesShown());
    // An update must not start the buzz or bring out the flies when there is no salvage; -1 means
    // that no sound is playing.
    client->Update();
    EXPECT_EQ(client->GetBuzzSound(), -1);
    EXPECT_FALSE(client->AreFliesShown());
}

TEST_F(ScavPileTest, AShortCreateMessageMakesNoPile) {
    SendToClient(kPileGuid, KX_Msg_ScavPile_Create::kMessageID, Bytes(151, 0x22));
    EXPECT_EQ(ClientHalf(), nullptr) << "a create one byte short of its record makes nothing";
    // The radar is checked as well, since a failed create must not leave a blip for a pile that
    // does not exist.
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(kPileGuid), nullptr);
}

TEST_F(ScavPileTest, OnlyALocalPlayerNeedsTheDazidiChip) {
    KX_ClientEntity_ScavPile* const client = MakeBothHalves(40);
    ASSERT_NE(client, nullptr);
    const uint32_t local = m_pxLocalPlayer->GetGUID();
    // The local player is a character too, held to the use volume: it stands in it.
    m_pxLocalPlayer->TeleportTo(Tavik_Vector_3(kPilePlace[0], -1.0f, kPilePlace[2]), Tavik_Matrix_3x3());
    EXPECT_TRUE(client->CanUse(local));
    // Only the feature level changes between the two checks. The player still stands in the use
    // volume, so the refusal comes from the level alone.
    m_pxInventory->SetUpgradeLevel(KX_Player_Dazidi::FEATURE_CAPACITY, 0);
    EXPECT_FALSE(client->CanUse(local));
    // A character that is no local player is held only to the use volume.
    pickup_test::MakeClientUser(kUserGuid, {kPilePlace[0], -1.0f, kPilePlace[2]});
    EXPECT_TRUE(client->CanUse(kUserGuid));
    pickup_test::MakeClientUser(kUserGuid + 1, {kPilePlace[0] + 5.0f, -1.0f, kPilePlace[2]});
    EXPECT_FALSE(client->CanUse(kUserGuid + 1)) << "outside the use volume";
    EXPECT_EQ(client->GetUseMessage(0), Text(739));
}

// ---- The buzz --------------------------------------------------------------------------------------------------

// Messages for the server that have not arrived yet, as when the server runs on another machine.
bool HoldForTheServer(Tavik_Message* /*message*/) { return true; }

// Adds a running sound system with the buzz sample loaded and a way to cut the path to the server
// half, so that the time between a client's use and the server's answer can be looked at.
class ScavPileBuzz : public ScavPileTest {
protected:
    static constexpr Tavik_Sound_ID kBuzz = 1706;
    void SetUp() override {
        ScavPileTest::SetUp();
        // The sample is loaded from a file into the sound system, so file access comes first, then
        // the sound system, then the sample.
        Tavik_FileAccess::Initialise();
        Tavik_Sound_System::Initialise();
        ASSERT_TRUE(sound_test::LoadSample(kBuzz, "buzz.wav"));
        m_xSavedDelivery = Tavik_Network::s_xEntityDelivery;
    }
    void TearDown() override {
        // The normal delivery is restored before anything is torn down. The piles go with the base
        // fixture, and only then do the sound system and file access shut down.
        Tavik_Network::SetEntityDelivery(m_xSavedDelivery);
        ScavPileTest::TearDown();
        Tavik_Sound_System::Shutdown();
        Tavik_FileAccess::Shutdown();
    }
    void ServerFarAway(bool far) {
        // Works on a copy of the saved delivery and replaces only the way to the server entities,
        // so messages to the clients still arrive. Passing false puts the saved delivery back
        // whole.
        Tavik_Network_EntityDelivery delivery = m_xSavedDelivery;
        if (far) {
            delivery.m_pfnDeliverToServerEntity = &HoldForTheServer;
        }
        Tavik_Network::SetEntityDelivery(delivery);
    }
    Tavik_Network_EntityDelivery m_xSavedDelivery;
};

TEST_F(ScavPileBuzz, ASearchOverTheNetworkStopsTheBuzzForGoodAndTheEmptyingEndsItOnEveryMachine) {
    KX_ClientEntity_ScavPile* const client = MakeBothHalves(40);
    ASSERT_NE(client, nullptr);
    client->Update();
    ASSERT_NE(client->GetBuzzSound(), -1);

    // This machine's player searches it; the server has not answered yet.
    ServerFarAway(true);
    // The client answers with the use animation without waiting for the server, and stops its buzz
    // at the same moment.
    EXPECT_EQ(client->Use(m_pxLocalPlayer->GetGUID()), 93u);
    EXPECT_EQ(client->GetSalvage(), 40u) << "the server's emptying is on its way";
    // The salvage is still 40 during these frames, so the pile looks full. The buzz must stay off
    // because of the search itself, or an update would start it again.
    for (int frame = 0; frame < 3; ++frame) {
        client->Update();
        EXPECT_EQ(client->GetBuzzSound(), -1) << "frame " << frame;
    }
    ServerFarAway(false);
    // The held message was dropped and not queued, so the use is sent again by hand once the path
    // is open.
    Send(kPileGuid, KX_ServerEntity_UsableObject::kMessageUse);
    EXPECT_EQ(client->GetSalvage(), 0u);
    client->Update();
    EXPECT_EQ(client->GetBuzzSound(), -1);
}

TEST_F(ScavPileBuzz, APileEmptiedByAnotherMachinesPlayerFallsSilentHere) {
    KX_ClientEntity_ScavPile* const client = MakeBothHalves(40);
    ASSERT_NE(client, nullptr);
    client->Update();
    ASSERT_NE(client->GetBuzzSound(), -1);
    // The use comes from elsewhere; only the server's create message says the pile is empty.
    Send(kPileGuid, KX_ServerEntity_UsableObject::kMessageUse);
    EXPECT_EQ(client->GetSalvage(), 0u);
    // The sound ends as the create message is taken in, before any update; the update after it
    // must not start it again.
    EXPECT_EQ(client->GetBuzzSound(), -1);
    client->Update();
    EXPECT_EQ(client->GetBuzzSound(), -1);
}

// ---- Flies -------------------------------------------------------------------------------------------------

TEST_F(ScavPileTest, EveryPileHasTwoToFiveFliesAroundAndAboveIt) {
    // Indexed by the number of flies, from 0 to 5; the entries for 0 and 1 stay false.
    bool seen[6] = {};
    for (uint32_t pile = 0; pile < 40; ++pile) {
        const uint32_t guid = kPileGuid + 100 + pile;
        SendToClient(guid, KX_Msg_ScavPile_Create::kMessageID, physical_object_test::Encode(KX_Msg_ScavPile_Create{}));
        KX_ClientEntity_ScavPile* const client = ClientHalf(guid);
        ASSERT_NE(client, nullptr);
        const uint32_t flies = client->GetNumFlies();
        ASSERT_GE(flies, 2u);
        ASSERT_LE(flies, 5u);
        seen[flies] = true;
        for (uint32_t fly = 0; fly < flies; ++fly) {
            const Tavik_Vector_3& offset = client->GetFlyOffset(fly);
            // The offsets lie in a shell between 0.5 and 1.0 from the pile; the small margins only
            // allow for rounding.
            EXPECT_GE(offset.Length(), 0.5f - 1e-5f);
            EXPECT_LT(offset.Length(), 1.0f + 1e-5f);
            EXPECT_LE(offset.y, 0.0f) << "y points down: no fly below the pile";
            // Each fly looks at the pile's centre, level.
            const Tavik_Vector_3 forward = client->GetFlyOrientation(fly).GetColumn(2);
            EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
            const float horizontal = std::sqrt(offset.x * offset.x + offset.z * offset.z);
            // A fly almost straight above the pile has no clear horizontal direction, and dividing
            // by a length near 0 would make the comparison meaningless.
            if (horizontal > 1e-3f) {
                // The forward direction is the offset turned round and flattened: for an offset of
                // (0.6, -0.5, 0) the horizontal length is 0.6 and forward is (-1, 0, 0).
                EXPECT_NEAR(forward.x, -offset.x / horizontal, 1e-3f);
                EXPECT_NEAR(forward.z, -offset.z / horizontal, 1e-3f);
            }
        }
    }
    // Both ends of the range have to turn up among the forty piles, so a count that never reached
    // 2 or 5 would fail.
    EXPECT_TRUE(seen[2] && seen[5]) << "the whole range is drawn";
}

TEST_F(ScavPileTest, FliesFadeFrom18Point5AndAreHiddenFrom20Metres) {
    KX_ClientEntity_ScavPile* const client = MakeBothHalves(40);
    ASSERT_NE(client, nullptr);
    ASSERT_GT(client->GetNumFlies(), 0u);

    // Halfway through the fade: (20 - 19.25) / (20 - 18.5) = 0.75 / 1.5 = 0.5.
    PlaceCamera(19.25f);
    client->Update();
    EXPECT_TRUE(client->AreFliesShown());
    EXPECT_NEAR(client->GetFlyAnimation(0)->GetAlpha(), 0.5f, 1e-4f);

    // The limit itself already hides the flies, and the reason is kept in a flag of its own.
    PlaceCamera(20.0f);
    client->Update();
    EXPECT_FALSE(client->AreFliesShown());
    EXPECT_TRUE(client->AreFliesHiddenByDistance());

    // Hiding by distance can be undone: coming closer brings the flies back at full alpha, unlike
    // the flight from an emptied pile.
    PlaceCamera(10.0f);
    client->Update();
    EXPECT_TRUE(client->AreFliesShown());
    EXPECT_FALSE(client->AreFliesHiddenByDistance());
    EXPECT_FLOAT_EQ(client->GetFlyAnimation(0)->GetAlpha(), 1.0f);
}

// The fly's skin and its two clips (one second each) under names with their hashes, so the flies play.
class ScavPileFlightTest : public ScavPileTest {
protected:
    void SetUp() override {
        ScavPileTest::SetUp();
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        // The skin and clips are registered before any test makes a pile, so that they are there
        // when its flies look them up by hash.
        ASSERT_NE(animation_play_test::AnimationRegistryTest::MakeSkin(Named(KX_ClientEntity_ScavPile::kFlySkin).c_str(), 1), nullptr);
        ASSERT_NE(animation_play_test::AnimationRegistryTest::MakeClip(Named(KX_ClientEntity_ScavPile::kFlyLoopAnim).c_str(), 1.0f), nullptr);
        ASSERT_NE(animation_play_test::AnimationRegistryTest::MakeClip(Named(KX_ClientEntity_ScavPile::kFlyAwayAnim).c_str(), 1.0f), nullptr);
    }
    void TearDown() override {
        ScavPileTest::TearDown();
        // Released after the base tear-down, when the piles whose flies use the skin and clips are
        // gone.
        Tavik_Animation_System::s_xHandler.ReleaseAll();
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
    }

    // The pile knows its assets by hash only, while the test makers want a name, so a name that
    // hashes to the given value is searched for. An empty result means that none was found.
    static std::string Named(uint32_t hash) {
        const std::string name = tools::NameForHash(hash, "", "");
        EXPECT_FALSE(name.empty());
        return name;
    }

    // Moves every fly's clip on to the time given, one frame.
    static void AdvanceFliesTo(KX_ClientEntity_ScavPile& pile, float time) {
        ++Tavik_Timers::s_uFrameNumber;
        for (uint32_t fly = 0; fly < pile.GetNumFlies(); ++fly) {
            Tavik_Animation* const animation = pile.GetFlyAnimation(fly);
            // UpdateTimers takes a step and not a time, so the current time is subtracted: going
            // from 0.75 to 0.875 passes 0.125. Flies that stand at different times all arrive at
            // the same one.
            animation->UpdateTimers(time - animation->GetTimer(0));
        }
    }

private:
    uint32_t m_uSavedFrame = 0;
};

TEST_F(ScavPileFlightTest, AnEmptiedPilesFliesFlyAwayFadeFromThreeQuartersAndAreThenGone) {
    KX_ClientEntity_ScavPile* const client = MakeBothHalves(40);
    ASSERT_NE(client, nullptr);
    const uint32_t flies = client->GetNumFlies();
    ASSERT_GT(flies, 0u);
    EXPECT_EQ(client->GetFlyAnimation(0)->GetPrimaryAnimHashID(), KX_ClientEntity_ScavPile::kFlyLoopAnim);

    Send(kPileGuid, KX_ServerEntity_UsableObject::kMessageUse);
    ASSERT_EQ(client->GetSalvage(), 0u);
    // The create message only sets the salvage to 0; the flies are checked after the update that
    // follows it, when they play the fly-away clip.
    client->Update();
    for (uint32_t fly = 0; fly < flies; ++fly) {
        EXPECT_EQ(client->GetFlyAnimation(fly)->GetPrimaryAnimHashID(), KX_ClientEntity_ScavPile::kFlyAwayAnim);
        EXPECT_FLOAT_EQ(client->GetFlyAnimation(fly)->GetAlpha(), 1.0f);
    }

    struct Step {
        float time;
        float alpha;
    };
    // Alpha stays 1 up to and including three quarters of the one-second clip, then falls in a
    // straight line to 0 at its end: at 0.875 it is (1 - 0.875) / 0.25 = 0.5.
    for (const Step step : {Step{0.5f, 1.0f}, Step{0.75f, 1.0f}, Step{0.875f, 0.5f}}) {
        AdvanceFliesTo(*client, step.time);
        client->Update();
        EXPECT_TRUE(client->AreFliesShown()) << "at " << step.time;
        EXPECT_NEAR(client->GetFlyAnimation(0)->GetAlpha(), step.alpha, 1e-4f) << "at " << step.time;
    }
    // With the clip at its end the flies are taken away for good, so this is not the hiding by
    // distance.
    AdvanceFliesTo(*client, 1.0f);
    client->Update();
    EXPECT_FALSE(client->AreFliesShown()) << "every fly has finished";
}

// ---- Priority ----------------------------------------------------------------------------------------------

TEST_F(ScavPileTest, AnActiveLiveHostileWithin30MetresMakesThePileTheLeastWantedUse) {
    KX_ClientEntity_ScavPile* const client = MakeBothHalves(40);
    ASSERT_NE(client, nullptr);
    const uint32_t local = m_pxLocalPlayer->GetGUID();
    // The priority with no hostile about, which the harmless cases below must give again.
    EXPECT_EQ(client->GetUsePriority(local), 1);

    struct Case {
        const char* name;
        float distance;
        bool hostile;
        bool active;
        float health;
        int32_t expected;
    };
    // The limit of 30 m is itself included. Each of the last three cases stands well within it and
    // lacks just one condition: being hostile, active or alive.
    const Case cases[] = {
        {"hostile at 30 m", 30.0f, true, true, 100.0f, -1},
        {"hostile just beyond 30 m", 30.01f, true, true, 100.0f, 1},
        {"friendly close by", 2.0f, false, true, 100.0f, 1},
        {"inactive hostile", 2.0f, true, false, 100.0f, 1},
        {"dead hostile", 2.0f, true, true, 0.0f, 1},
    };
    uint32_t guid = kUserGuid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pickup_test::ClientUser* const actor =
            pickup_test::MakeClientUser(++guid, {kPilePlace[0] + c.distance, kPilePlace[1], kPilePlace[2]}, c.hostile);
        actor->SetActorFlag(KX_ClientEntity_Actor::kFlagActive, c.active);
        actor->InitialiseHealth(c.health);
        EXPECT_EQ(client->GetUsePriority(local), c.expected);
        // Takes the actor out of the reckoning before the next case; the live hostile of the first
        // case would otherwise keep the priority at -1 for all the others.
        actor->SetAsDestroyed();
    }
}

}  // namespace KX_ScavPile_test_scope
}  // namespace
