// The server player's health: the regeneration reserve and its quiet spell, the filters a hit passes,
// the hit-location scaling, the hit direction's throttle, falling and health messages, death and the
// respawn at start points (with the drop pod's landing place and the ground below it).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_Settings.h"
#include "game/cutscene/KX_Cutscene.h"
#include "game/entities/KX_ServerEntity_StartPoint.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_Msg_HealthPack.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/ServerPlayerSupport.h"
#include "tests/engine/physics/LOSTestSupport.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/LevelLogicRecordWriter.h"

namespace {
namespace KX_ServerActor_Player_Health_test_scope {

using namespace server_player_test;
using Player = KX_ServerActor_Player;

// A bone of the player's skin at each hit location.
int32_t BoneAt(int32_t location) {
    // Takes the first of bones 0 to 63 that maps to the location, so a test can name a body part
    // without knowing the skin's bone numbering.
    const uint32_t skin = Tavik_GetHashID("tolvo_skirmer");
    for (int32_t bone = 0; bone < 64; ++bone) {
        if (KX_ServerEntity_Actor::ConvertBoneIDToHitLocation(skin, bone) == location) {
            return bone;
        }
    }
    // A location without a bone fails the test but doesn't stop it: the caller carries on with
    // bone 0, so later mismatches in the same test may only follow from this one.
    ADD_FAILURE() << "no bone at location " << location;
    return 0;
}

// Builds a hit on the upper body, where damage is taken unscaled, so 30 in means 30 off. The
// direction has length 2 on purpose: the hit direction test needs one that isn't already a unit
// vector. The default attacker 999 is the guid of no player, actor or start point made in these
// tests, so by default no ally filter applies.
KX_Msg_Damage Hit(float amount, uint32_t attacker = 999, uint32_t weapon = 3, uint32_t flags = 0) {
    KX_Msg_Damage damage;
    damage.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 2.0f);
    damage.m_uFlags = flags;
    damage.m_fTotalDamage = amount;
    damage.m_uAttackerGuid = attacker;
    damage.m_uWeapon = weapon;
    damage.m_iBoneId = BoneAt(KX_ServerEntity_Actor::HIT_UPPER_BODY);
    return damage;
}

// Serialises a payload into a buffer of exactly its declared size, so a payload that writes more
// than kDataSize shows up here. The bytes come back whole; cutting them short is left to Deliver.
template <class Payload>
std::vector<uint8_t> Encode(const Payload& payload) {
    std::vector<uint8_t> bytes(Payload::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(payload.Write(writer));
    return bytes;
}

// A message to the player from a source, its payload cut to `size` bytes.
bool Deliver(Player& player, uint16_t id, std::vector<uint8_t> payload, uint32_t size, uint32_t source = 999) {
    // The payload is taken by value, so the caller's bytes survive the cut and can be sent again
    // at full size. A size beyond the payload would pad it with zeros.
    payload.resize(size);
    Tavik_Message message;
    message.m_usID = id;
    message.m_uSource = source;
    message.m_uDestination = player.GetGuid();
    message.m_uSize = size;
    // An empty message carries a null pointer and not the address of an empty buffer. The pointer
    // is into the local vector, so it is good only until this function returns.
    message.m_pData = size == 0 ? nullptr : payload.data();
    return player.HandleMessage(&message);
}

// Adds nothing to the player world; it gives these tests their suite name and is the base for the
// two respawn fixtures below.
class PlayerHealth : public ServerPlayerWorld {};

// ---- The body and the private status ----

TEST_F(PlayerHealth, TheBodyStepsAndMeetsThePlayersPolygonsAndThePrivateStatusCarriesTheScaledClock) {
    Player* const player = MakeServerPlayer();
    ASSERT_NE(player, nullptr);
    const Tavik_Dynamic_Object* const body = player->GetDynamicObject();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->HasFlags(Tavik_Dynamic_Object::FLAG_STEPPER));
    EXPECT_EQ(body->GetIgnorePolyFlags() & 0x1000u, 0u) << "the players' own polygons are met";
    EXPECT_EQ(body->GetIgnorePolyFlags(), Tavik_Dynamic_Object::Project_GetDefaultIgnorePolyFlags() & ~0x1000u)
        << "the other ignored polygons stay ignored";

    // Both clocks are statics shared by the whole process, so they are put back right after the
    // call. They get different values so that the 12.5 found in the message proves which of the
    // two was stamped on it.
    const float savedScaled = Tavik_Timers::s_fLocalScaledTime;
    const float savedServer = Tavik_Timers::s_fServerAbsoluteTime;
    Tavik_Timers::s_fLocalScaledTime = 12.5f;
    Tavik_Timers::s_fServerAbsoluteTime = 40.0f;
    Outbox().clear();
    player->MakeClientUpdateMessageForPlayer();
    Tavik_Timers::s_fLocalScaledTime = savedScaled;
    Tavik_Timers::s_fServerAbsoluteTime = savedServer;
    const std::vector<Sent> status = SentOf(KX_Msg_PlayerOnlyUpdate::kMessageID, Route::PLAYER_MACHINE);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].source, player->GetGuid());
    EXPECT_FLOAT_EQ(status[0].time, 12.5f);
    // The shift drops the lower 23 bits of the packed word and leaves its top nine, where health
    // is carried as a whole number.
    EXPECT_EQ(status[0].As<KX_Msg_PlayerOnlyUpdate>().m_uWord >> 23, 100u) << "full health";
}

// ---- Regeneration ----

TEST_F(PlayerHealth, TwoThirdsOfAHitComeBackAfterAQuietSpellAndAHitRestartsIt) {
    Player* const player = MakeServerPlayer();
    // Eight points a second before the rules' modifier. The modifier is read rather than assumed,
    // so the expectations below follow it when the rules change.
    const float rate = 8.0f * KX_GameRules::GetHealthRegenRateModifier();
    KX_Msg_Damage hit = Hit(30.0f);
    player->TakeDamageByMessage(&hit);
    EXPECT_FLOAT_EQ(player->GetHealth(), 70.0f);
    EXPECT_NEAR(player->GetRegenerationReserve(), 20.0f, 1e-4f);

    // The quiet spell lasts 3 s. This step ends just short of it, and the next one, of 0.1 s,
    // reaches it and already pays for its whole length.
    Step(*player, 2.9f);
    EXPECT_FLOAT_EQ(player->GetHealth(), 70.0f) << "nothing before 3 s";
    Step(*player, 0.1f);
    EXPECT_NEAR(player->GetHealth(), 70.0f + rate * 0.1f, 1e-4f);
    Step(*player, 1.0f);
    EXPECT_NEAR(player->GetHealth(), 70.0f + rate * 1.1f, 1e-4f);

    // A hit two seconds into the next quiet spell starts it again.
    Player* const second = MakeServerPlayer(1001);
    // Two hits of 30 leave 100 - 60 = 40, and their reserves add up: 20 + 20 = 40. Without a
    // restart the spell would have ended one second after the second hit, well within the 2.9 s
    // step that follows.
    second->TakeDamageByMessage(&hit);
    Step(*second, 2.0f);
    second->TakeDamageByMessage(&hit);
    EXPECT_FLOAT_EQ(second->GetHealth(), 40.0f);
    EXPECT_NEAR(second->GetRegenerationReserve(), 40.0f, 1e-4f);
    Step(*second, 2.9f);
    EXPECT_FLOAT_EQ(second->GetHealth(), 40.0f) << "the second hit restarted the delay";
    // This step runs from 2.9 s to 3.4 s after the second hit, yet it heals for the full 0.5 s and
    // not just for the 0.4 s past the delay. The expected value depends on the step length for
    // that reason.
    Step(*second, 0.5f);
    EXPECT_NEAR(second->GetHealth(), 40.0f + rate * 0.5f, 1e-4f);

    // The reserve never carries the player past his maximum, and regeneration switched off holds it.
    Player* const third = MakeServerPlayer(1002);
    // Hit once, so 70 health and a reserve of 20. Ten seconds with regeneration off are far more
    // than the quiet spell, so an unchanged 70 can only come from the switch.
    third->TakeDamageByMessage(&hit);
    EXPECT_TRUE(Deliver(*third, Player::kMessageRegenerationOff, {}, 0));
    Step(*third, 10.0f);
    EXPECT_FLOAT_EQ(third->GetHealth(), 70.0f);
    EXPECT_TRUE(Deliver(*third, Player::kMessageRegenerationOn, {}, 0));
    // Runs long enough to drain the reserve completely: 70 + 20 = 90. The player stays 10 short of
    // full, because the third of the hit that never entered the reserve is lost.
    for (int step = 0; step < 10; ++step) {
        Step(*third, 1.0f);
    }
    EXPECT_NEAR(third->GetHealth(), 90.0f, 1e-3f) << "all of the reserve, no more";
    EXPECT_FLOAT_EQ(third->GetRegenerationReserve(), 0.0f);
}

// A pack carries two amounts, one added to the health at once and one added to the reserve. Unlike
// the reserve from a hit, the pack's starts to flow on the very next step.
TEST_F(PlayerHealth, AHealthPackHealsAtOnceAndItsReserveFlowsWithoutTheQuietSpell) {
    Player* const player = MakeServerPlayer();
    player->SetHealth(40.0f);
    const std::vector<uint8_t> pack = Encode(KX_Msg_HealthPack(25.0f, 30.0f));
    // The payload is 8 bytes. At 7 the message still counts as handled, so the return value alone
    // doesn't tell whether it had an effect; the unchanged health does.
    EXPECT_TRUE(Deliver(*player, KX_Msg_HealthPack::kMessageID, pack, 7));
    EXPECT_FLOAT_EQ(player->GetHealth(), 40.0f) << "a short pack heals nothing";
    EXPECT_TRUE(Deliver(*player, KX_Msg_HealthPack::kMessageID, pack, 8));
    EXPECT_FLOAT_EQ(player->GetHealth(), 65.0f);
    EXPECT_FLOAT_EQ(player->GetRegenerationReserve(), 30.0f);
    // Half a second at 8 points a second gives 4 before the modifier. With a 3 s wait in force
    // this step would have added nothing.
    Step(*player, 0.5f);
    EXPECT_NEAR(player->GetHealth(), 65.0f + 4.0f * KX_GameRules::GetHealthRegenRateModifier(), 1e-4f);

    // 90 + 25 would be 115, so the immediate part is cut at the maximum of 100.
    player->SetHealth(90.0f);
    EXPECT_TRUE(Deliver(*player, KX_Msg_HealthPack::kMessageID, pack, 8));
    EXPECT_FLOAT_EQ(player->GetHealth(), 100.0f) << "never past the maximum";
}

// A level's 0x802D: the maximum health as a float, then whether to fill up to it.
TEST_F(PlayerHealth, ANewMaximumHealthRefillsTheHealthAndTheInitialHealthOnlyWhenAsked) {
    // Health starts at 40 in both rows so the outcomes differ clearly: with the refill byte set,
    // both health and respawn health go to 150; with it clear, only the maximum changes and they
    // stay at 40 and 100.
    struct Row {
        const char* name;
        uint8_t refill;
        float health;
        float initialHealth;
    };
    uint32_t guid = 1000;
    for (const Row& row : {Row{"Refill", 1, 150.0f, 150.0f}, Row{"NoRefill", 0, 40.0f, 100.0f}}) {
        Player* const player = MakeServerPlayer(guid++);
        ASSERT_NE(player, nullptr) << row.name;
        player->SetHealth(40.0f);
        // Five bytes: the float in the first four and the refill byte in the last.
        std::vector<uint8_t> bytes(5, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(writer.WriteFloat(150.0f) && writer.WriteU8(row.refill));
        EXPECT_TRUE(Deliver(*player, 0x802D, bytes, 5, player->GetGuid()));
        EXPECT_FLOAT_EQ(player->GetMaxHealth(), 150.0f) << row.name;
        EXPECT_FLOAT_EQ(player->GetHealth(), row.health) << row.name;
        EXPECT_FLOAT_EQ(player->GetRespawnHealth(), row.initialHealth) << row.name;
    }
}

// ---- What a hit does ----

TEST_F(PlayerHealth, HitsPassTheFiltersOfAlliesCheatsRollsAndRides) {
    // The character type separates friend from foe here: a round from type 5 costs the player
    // nothing, the same round from type 4 costs him all 30.
    auto* const ally = MakeNPC(5001, {});
    ally->SetCharType(5);
    auto* const enemy = MakeNPC(5002, {});
    enemy->SetCharType(4);
    // Each row sets up one situation and one hit of 30, then gives the health and reserve it
    // should leave. Blast rows use weapon 82 with flag 8, plain rounds use weapon 3 with no flags.
    // The ally's two rows differ only in that, which shows that a blast gets through where a round
    // is refused.
    struct Case {
        const char* name;
        uint32_t attacker;
        uint32_t weapon;
        uint32_t flags;
        bool cheat;
        bool rolling;
        bool dropship;
        float health;
        float damage;
        // A rolling player takes half a blast, 100 - 15 = 85, and a dropship passenger a
        // hundredth, 100 - 0.3 = 99.7. With the cheat a light hit costs just 0.1, and a lethal
        // one, 30 against 20, costs nothing.
        float expectedHealth;
        // The reserve follows the hit before it is reduced: both weakened blasts still give two
        // thirds of 30, which is 20, and not two thirds of what was lost. Under the cheat a light
        // hit sets it to the health that was missing beforehand, 100 - 50 = 50.
        float expectedReserve;
    } cases[] = {
        {"an enemy's round", 5002, 3, 0, false, false, false, 100, 30, 70, 20},
        {"an ally's round", 5001, 3, 0, false, false, false, 100, 30, 100, 0},
        {"an ally's grenade", 5001, 82, 8, false, false, false, 100, 30, 70, 20},
        {"no death cheat, a light hit", 999, 3, 0, true, false, false, 50, 30, 49.9f, 50},
        {"no death cheat, a lethal hit", 999, 3, 0, true, false, false, 20, 30, 20, 0},
        {"a blast while rolling", 999, 82, 8, false, true, false, 100, 30, 85, 20},
        {"a round while rolling", 999, 3, 0, false, true, false, 100, 30, 70, 20},
        {"a blast on the dropship", 999, 82, 8, false, false, true, 100, 30, 99.7f, 20},
        {"a hit on the dead", 999, 3, 0, false, false, false, 0, 30, 0, 0},
    };
    uint32_t guid = 1000;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Fresh players for every row, so no reserve or delay carries over. Two guids are used per
        // row, from 1000 up to 1017 for the nine rows, which keeps clear of the two actors at 5001
        // and 5002.
        Player* const player = MakeServerPlayer(guid++);
        Player* const carrier = MakeServerPlayer(guid++);
        player->SetHealth(row.health);
        // The cheat table is static, so the slot is written for every row and not just where it is
        // on. The last row leaves it off for the tests that follow.
        KX_CheatSystem::s_abCheatStatus[4] = row.cheat;
        if (row.rolling) {
            player->HandleCommands(Player::COMMAND_ROLLING);
        }
        // The dropship case takes two things: the player attached to another object, and the model
        // being driven set to the dropship's.
        if (row.dropship) {
            ASSERT_TRUE(player->AttachToObject(carrier->GetGuid()));
            KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_uDrivenModelHash = Player::kVirudDropshipModel;
        }
        KX_Msg_Damage hit = Hit(row.damage, row.attacker, row.weapon, row.flags);
        player->TakeDamageByMessage(&hit);
        // This hash is static too. It is cleared straight after the hit, before the checks, so the
        // next row's player isn't taken for a passenger.
        KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_uDrivenModelHash = 0;
        EXPECT_NEAR(player->GetHealth(), row.expectedHealth, 1e-4f);
        EXPECT_NEAR(player->GetRegenerationReserve(), row.expectedReserve, 1e-4f);
        // Picks out the light hit under the cheat; the lethal one leaves the health as it was. A
        // delay already at 2.9 of the 3 s leaves a tenth of a second to wait.
        if (row.cheat && row.expectedHealth != row.health) {
            EXPECT_FLOAT_EQ(player->GetRegenerationDelay(), 2.9f) << "full health a tenth of a second later";
        }
    }
}

// Calls the scaling directly, without taking the damage, so one player serves for all rows and his
// health never matters.
TEST_F(PlayerHealth, LimbsAreHalvedAndTheHeadCountsDoubleBetweenPlayersOnly) {
    // Results for a hit of 20 in each game type. Only head and neck differ between the two, 20
    // against 40. Upper arms and lower legs give 10 in both, while forearms count in full like the
    // body, so not every part of a limb is halved.
    struct Case {
        int32_t location;
        float story;
        float multiplayer;
    } cases[] = {
        {KX_ServerEntity_Actor::HIT_HEAD, 20, 40},        {KX_ServerEntity_Actor::HIT_NECK, 20, 40},
        {KX_ServerEntity_Actor::HIT_UPPER_ARM_1, 10, 10}, {KX_ServerEntity_Actor::HIT_UPPER_ARM_2, 10, 10},
        {KX_ServerEntity_Actor::HIT_LOWER_LEG_1, 10, 10}, {KX_ServerEntity_Actor::HIT_LOWER_LEG_2, 10, 10},
        {KX_ServerEntity_Actor::HIT_FOREARM_1, 20, 20},   {KX_ServerEntity_Actor::HIT_FOREARM_2, 20, 20},
        {KX_ServerEntity_Actor::HIT_UPPER_BODY, 20, 20},
    };
    Player* const player = MakeServerPlayer();
    // A null message is accepted and counts as no damage.
    EXPECT_EQ(player->CalculateDamageByLocation(nullptr), 0.0f);
    for (const Case& row : cases) {
        KX_Msg_Damage hit = Hit(20.0f);
        hit.m_iBoneId = BoneAt(row.location);
        // Game type 0 is the story and 1 is multiplayer. The setting is global and the loop ends
        // on 1, so it has to be put back to 0 afterwards.
        KX_Settings::s_eGameType = 0;
        EXPECT_FLOAT_EQ(player->CalculateDamageByLocation(&hit), row.story) << "story, location " << row.location;
        KX_Settings::s_eGameType = 1;
        EXPECT_FLOAT_EQ(player->CalculateDamageByLocation(&hit), row.multiplayer) << "multiplayer, location " << row.location;
    }
    KX_Settings::s_eGameType = 0;
}

// The tests' outbox collects every message sent, so the throttle is measured by counting direction
// messages after a series of hits.
TEST_F(PlayerHealth, TheOwnerHearsWhereBulletsCameFromOnceASecondButEveryBlastAndSniperRound) {
    Player* const player = MakeServerPlayer();
    Step(*player, 1.0f);
    KX_Msg_Damage bullet = Hit(1.0f);
    player->TakeDamageByMessage(&bullet);
    // Half a second lies inside the one-second window, so the second round adds no message.
    Step(*player, 0.5f);
    player->TakeDamageByMessage(&bullet);
    std::vector<Sent> directions = SentOf(KX_Msg_HitDirection::kMessageID);
    ASSERT_EQ(directions.size(), 1u) << "a second round within the second is not told";
    EXPECT_EQ(directions[0].route, Route::PLAYER_MACHINE);
    EXPECT_FALSE(directions[0].reliable);
    // The hit's direction is (0, 0, 2). The expected value is packed from (0, 0, 1), so the two
    // agree only if the vector is normalised before it is compressed.
    uint16_t expected = 0;
    Tavik_NetMsg_Data_CompressedNormal::To16Bits(Tavik_Vector_3(0.0f, 0.0f, 1.0f), &expected);
    EXPECT_EQ(directions[0].As<KX_Msg_HitDirection>().m_usDirection, expected) << "the direction normalised";

    Outbox().clear();
    // A blast is known by its flag, the sniper round by weapon 10. All four hits land with no step
    // between them, and each kind comes twice, so even a separate throttle for each kind would be
    // noticed.
    KX_Msg_Damage blast = Hit(1.0f, 999, 82, KX_Msg_Damage::kFlagComponent4);
    KX_Msg_Damage sniper = Hit(1.0f, 999, 10);
    for (KX_Msg_Damage* hit : {&blast, &blast, &sniper, &sniper}) {
        player->TakeDamageByMessage(hit);
    }
    directions = SentOf(KX_Msg_HitDirection::kMessageID);
    ASSERT_EQ(directions.size(), 4u);
    for (const Sent& sent : directions) {
        // These are sent reliably while the ordinary round above was not.
        EXPECT_TRUE(sent.reliable);
    }
}

// The shake goes only to the machine of the player who fell. Its message is 20 bytes, the five
// values checked below at four bytes each.
TEST_F(PlayerHealth, AHardLandingShakesTheOwnersCamera) {
    Player* const player = MakeServerPlayer();
    player->TakeFallingDamage(40.0f);
    const std::vector<Sent> shakes = SentOf(KX_Msg_FallingDamage::kMessageID, Route::PLAYER_MACHINE);
    ASSERT_EQ(shakes.size(), 1u);
    ASSERT_EQ(shakes[0].data.size(), 20u);
    const auto shake = shakes[0].As<KX_Msg_FallingDamage>();
    EXPECT_FLOAT_EQ(shake.m_fAmplitude, 0.05f);
    EXPECT_FLOAT_EQ(shake.m_fFrequency, 30.0f);
    EXPECT_FLOAT_EQ(shake.m_fDuration, 0.5f);
    EXPECT_FLOAT_EQ(shake.m_fRadius, 0.0f);
    // The number here identifies the shake. It has nothing to do with the 999 used elsewhere in
    // these tests as an attacker or asker.
    EXPECT_EQ(shake.m_uShakeID, 999u);
}

TEST_F(PlayerHealth, HealthFractionsAndDamageMessagesAreTakenOnlyWhole) {
    Player* const player = MakeServerPlayer();
    // The payload is a float fraction followed by a 32-bit mode. Sent at 7 bytes it is accepted
    // but changes nothing.
    std::vector<uint8_t> fraction(8, 0);
    Tavik_DataWriter writer(fraction.data(), 8);
    writer << 0.5f << 1u;
    EXPECT_TRUE(Deliver(*player, Player::kMessageHealthFraction, fraction, 7));
    EXPECT_FLOAT_EQ(player->GetHealth(), 100.0f);
    EXPECT_TRUE(Deliver(*player, Player::kMessageHealthFraction, fraction, 8));
    EXPECT_FLOAT_EQ(player->GetHealth(), 50.0f) << "mode 1 sets it at once";
    // Mode 1 isn't treated as a hit: the 50 points that went leave nothing in the reserve to come
    // back.
    EXPECT_FLOAT_EQ(player->GetRegenerationReserve(), 0.0f);

    // Any other mode is a hit of what the fraction takes away, which the reserve partly returns.
    Tavik_DataWriter other(fraction.data(), 8);
    // The second writer starts again at the front of the same buffer and overwrites both values.
    // Half of the current 50 is taken away as a hit of 25, and two thirds of that, about 16.7,
    // goes to the reserve.
    other << 0.5f << 0u;
    EXPECT_TRUE(Deliver(*player, Player::kMessageHealthFraction, fraction, 8));
    EXPECT_FLOAT_EQ(player->GetHealth(), 25.0f);
    EXPECT_NEAR(player->GetRegenerationReserve(), 25.0f * 2.0f / 3.0f, 1e-4f);

    // A damage payload is 48 bytes. One byte short leaves the 25 points alone, the whole message
    // takes 10 of them and leaves 15.
    const std::vector<uint8_t> damage = Encode(Hit(10.0f));
    EXPECT_TRUE(Deliver(*player, KX_Msg_Damage::kMessageID, damage, 47));
    EXPECT_FLOAT_EQ(player->GetHealth(), 25.0f);
    EXPECT_TRUE(Deliver(*player, KX_Msg_Damage::kMessageID, damage, 48));
    EXPECT_FLOAT_EQ(player->GetHealth(), 15.0f);
}

// ---- Death ----

TEST_F(PlayerHealth, ADeathStopsTheMinesEmptiesTheReserveAndStartsTheDeathCutsceneOnlyWhenLoaded) {
    Player* const player = MakeServerPlayer();
    // The hit and the mine spread come first so that death has something to clear: a reserve of 20
    // and four mines still to be laid.
    KX_Msg_Damage hit = Hit(30.0f);
    player->TakeDamageByMessage(&hit);
    player->StartMineSpread(Tavik_Vector_3(0.0f, -2.0f, 3.0f), 4);
    player->MakeDeadByMessage(&hit);
    EXPECT_TRUE(player->IsDead());
    EXPECT_FLOAT_EQ(player->GetRegenerationReserve(), 0.0f);
    EXPECT_EQ(player->GetMinesRemaining(), 0u);
    EXPECT_FALSE(player->IsMineSpreadPending());
    EXPECT_TRUE(SentOf(Player::kMessageStartCutscene).empty()) << "no death cutscene in this level";

    // Loading a cutscene under this name is all that changes between the first death and the next.
    auto* const cutscene = new KX_Cutscene(Tavik_String("playerDeath"));
    ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(cutscene));
    // A new player is needed, since the first is already dead. He is killed twice in a row, and
    // the second call must not start the cutscene again.
    Player* const second = MakeServerPlayer(1001);
    second->MakeDeadByMessage(&hit);
    second->MakeDeadByMessage(&hit);
    const std::vector<Sent> starts = SentOf(Player::kMessageStartCutscene, Route::SERVER);
    ASSERT_EQ(starts.size(), 1u) << "one death, one cutscene";
    EXPECT_EQ(starts[0].Word(0), Tavik_GetHashID("playerDeath"));

    KX_Settings::s_eGameType = 1;
    Player* const third = MakeServerPlayer(1002);
    // In multiplayer a player is made waiting for his first spawn, so he is given health to make
    // this a real death.
    third->SetHealth(100.0f);
    third->MakeDeadByMessage(&hit);
    // The outbox hasn't been cleared, so the one message counted is still the second player's.
    EXPECT_EQ(SentOf(Player::kMessageStartCutscene).size(), 1u) << "not in multiplayer";
    KX_Settings::s_eGameType = 0;
    // The cutscene system is static. Left loaded, the cutscene would break the first half of this
    // test on a repeated run, which relies on its absence.
    Tavik_Cutscene_System::Reset();
}

// ---- Respawn ----

TEST_F(PlayerHealth, ARespawnAtACrouchingStartPointRestoresEverythingAndTellsTheTwins) {
    const uint32_t crouched = KX_ServerEntity_StartPoint::kFlagCrouched;
    auto* const start = Load<KX_ServerEntity_StartPoint>(
        5000, 41, tools::LevelLogicRecordWriter::StartPoint({.position = {3, -1, 4}, .gameFlags = crouched}));
    ASSERT_NE(start, nullptr);
    // He stands away from the start point, so ending up at (3, -1, 4) shows that the respawn moved
    // him. The hit, the fire and the death that follow give it a reserve, a burning state and a
    // dead player to undo.
    Player* const player = MakeServerPlayer(1000, {9, 0, 9});
    KX_Msg_Damage hit = Hit(30.0f);
    player->TakeDamageByMessage(&hit);
    player->SetFireState(1.0f, 2.0f, 7);
    player->MakeDeadByMessage(&hit);
    Outbox().clear();

    // A respawn message is taken either empty or with its full 24 bytes. Three bytes are neither,
    // so the player stays dead.
    EXPECT_TRUE(Deliver(*player, Player::kMessageRespawn, {1, 2, 3}, 3));
    EXPECT_TRUE(player->IsDead()) << "a respawn cut short does nothing";
    // With nothing given, the start point gives place, facing and stance.
    player->Respawn(static_cast<const Tavik_Vector_3*>(nullptr), nullptr);
    EXPECT_FLOAT_EQ(player->GetHealth(), player->GetMaxHealth());
    EXPECT_EQ(player->GetPosition(), (Tavik_Vector_3{3, -1, 4}));
    EXPECT_TRUE(player->IsCrouched());
    EXPECT_FALSE(player->IsBurning());
    EXPECT_EQ(player->GetRegenerationReserve(), 0.0f);
    EXPECT_NE(player->GetStatus() & Player::STATUS_REGENERATION, 0u);
    EXPECT_NE(player->GetStatus() & Player::STATUS_HIDDEN_AS_HOLOGRAM, 0u);
    EXPECT_EQ(player->GetStatus() & Player::STATUS_TELEPORT_PENDING, 0u);

    const std::vector<Sent> told = SentOf(KX_Msg_Actor_Respawn::kMessageID, Route::CLIENT_ENTITY);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].reliable);
    ASSERT_EQ(told[0].data.size(), 32u);
    const auto respawn = told[0].As<KX_Msg_Actor_Respawn>();
    EXPECT_EQ(respawn.m_xPosition, (Tavik_Vector_3{3, -1, 4}));
    EXPECT_FLOAT_EQ(respawn.m_fHealth, 100.0f);
    EXPECT_EQ(respawn.m_ucFlags, 1) << "crouched";
    EXPECT_EQ(respawn.m_ucStayInactive, 0);

    // The rules' respawn without data takes the same start point; a place it gives is stood on.
    player->MakeDead();
    // An empty payload means that no place was given and the start point decides. He was killed
    // again just before, so being alive afterwards is the work of this message.
    EXPECT_TRUE(Deliver(*player, Player::kMessageRespawn, {}, 0));
    EXPECT_EQ(player->GetPosition(), (Tavik_Vector_3{3, -1, 4}));
    EXPECT_FALSE(player->IsDead());
    // Six floats, of which the first three are the place, (1, 0, 2). The start point is then not
    // consulted, so its crouch doesn't apply and he stands.
    std::vector<uint8_t> place(24, 0);
    Tavik_DataWriter writer(place.data(), 24);
    writer << 1.0f << 0.0f << 2.0f << 0.0f << 0.5f << 0.0f;
    EXPECT_TRUE(Deliver(*player, Player::kMessageRespawn, place, 24));
    EXPECT_EQ(player->GetPosition(), (Tavik_Vector_3{1, 0, 2}));
    EXPECT_FALSE(player->IsCrouched());
}

// No start point is loaded and none is passed in. The player is then made dead instead of being
// put somewhere arbitrary, and the clients aren't told of any respawn.
TEST_F(PlayerHealth, WithoutAnyStartAnywhereTheRespawnKills) {
    Player* const player = MakeServerPlayer();
    // The cast selects the overload that takes a start point; a bare nullptr wouldn't say which
    // kind of pointer is meant.
    player->Respawn(static_cast<const KX_ServerEntity_StartPoint*>(nullptr));
    EXPECT_TRUE(player->IsDead());
    EXPECT_TRUE(SentOf(KX_Msg_Actor_Respawn::kMessageID).empty());
}

TEST_F(PlayerHealth, TheDropPodRespawnTellsTheTwinsTheLandingPlaceAndTheCamerasPlace) {
    auto* const start = Load<KX_ServerEntity_StartPoint>(
        5000, 41, tools::LevelLogicRecordWriter::StartPoint({.position = {3, -1, 4}, .secondPoint = {7, -5, 9}}));
    ASSERT_NE(start, nullptr);
    Player* const player = MakeServerPlayer();
    // Without a start point nothing is sent, so the single message counted further down belongs to
    // the second call.
    player->BeginRespawn(nullptr, 0.5f);
    EXPECT_TRUE(SentOf(KX_Msg_BeginRespawn::kMessageID).empty());
    player->BeginRespawn(start, 0.5f);
    const std::vector<Sent> begun = SentOf(KX_Msg_BeginRespawn::kMessageID, Route::CLIENT_ENTITY);
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_TRUE(begun[0].reliable);
    ASSERT_EQ(begun[0].data.size(), 76u);
    const auto begin = begun[0].As<KX_Msg_BeginRespawn>();
    EXPECT_EQ(begin.m_xPosition, (Tavik_Vector_3{3, -1, 4}));
    EXPECT_EQ(begin.m_xStartPosition, (Tavik_Vector_3{3, -1, 4}));
    // The start point's second point becomes the focus, while its own position fills both other
    // places in the message.
    EXPECT_EQ(begin.m_xFocus, (Tavik_Vector_3{7, -5, 9}));
    EXPECT_FLOAT_EQ(begin.m_fStartTime, 0.5f);
    // The server's player is moved when the respawn begins, not when the pod has landed.
    EXPECT_EQ(player->GetPosition(), (Tavik_Vector_3{3, -1, 4}));

    // The flare goes out on the general client route and not to the player's own twins. Its 12
    // bytes are the three floats of the position.
    player->StartFlare(Tavik_Vector_3(1, 2, 3));
    const std::vector<Sent> flares = SentOf(0x809B, Route::CLIENT);
    ASSERT_EQ(flares.size(), 1u);
    ASSERT_EQ(flares[0].data.size(), 12u);
}

// A level whose only surface is a floor 4 m square at a depth below the start point (y points down).
class RespawnGround : public PlayerHealth, public los_test::LOSLevel {
protected:
    // The player world is set up before the level and taken down after it, so the level only
    // exists while the world does.
    void SetUp() override {
        PlayerHealth::SetUp();
        SetUpLevel();
    }
    void TearDown() override {
        TearDownLevel();
        PlayerHealth::TearDown();
    }
    // The square reaches from -2 to 2 in x and z, so the start points at (1, 1) in these tests are
    // above it. The depth is the module's y, and since y points down a larger value is a lower
    // floor.
    void Floor(float depth) {
        tools::CollisionMeshData mesh;
        mesh.vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
        mesh.polygons = {tools::CollisionPolygon{{0, 1, 2, 3}}};
        mesh.polygonFlags = {0};
        tools::LevelModule floor;
        floor.position = {0.0f, depth, 0.0f};
        floor.mesh = mesh;
        // Both base classes have a Load, so each call in this fixture has to name the one it
        // means.
        LOSLevel::Load({floor});
    }
};

TEST_F(RespawnGround, TheRespawnPlaceIsSetATenthAboveTheGroundWithinReach) {
    auto* const start = level_logic_test::LevelWorld::Load<KX_ServerEntity_StartPoint>(
        5000, 41, tools::LevelLogicRecordWriter::StartPoint({.position = {1, 0, 1}}));
    ASSERT_NE(start, nullptr);
    Player* const player = MakeServerPlayer();
    Floor(0.5f);
    Tavik_Vector_3 place;
    player->GetRespawnPosition(place, start);
    // With y pointing down, above the floor means a smaller y: 0.5 - 0.1 = 0.4. The x stays the
    // start point's own.
    EXPECT_NEAR(place.y, 0.4f, 1e-4f) << "0.1 above a floor half a metre below";
    EXPECT_NEAR(place.x, 1.0f, 1e-6f);
}

TEST_F(RespawnGround, AFloorOutOfTheRaysReachLeavesThePlace) {
    auto* const start = level_logic_test::LevelWorld::Load<KX_ServerEntity_StartPoint>(
        5000, 41, tools::LevelLogicRecordWriter::StartPoint({.position = {1, 0, 1}}));
    ASSERT_NE(start, nullptr);
    Player* const player = MakeServerPlayer();
    // At 1.2 the floor is too far down to be found, while the 0.95 used in the story test below is
    // still found. The reach therefore ends somewhere between the two.
    Floor(1.2f);
    Tavik_Vector_3 place;
    player->GetRespawnPosition(place, start);
    EXPECT_FLOAT_EQ(place.y, 0.0f);
}

// The player's skin with the drop pod's two landing markers, and the passenger's clip.
class RespawnMarkers : public PlayerHealth {
protected:
    // The pod's markers only count in multiplayer, so the game type is switched for the whole test
    // and the old one kept for TearDown.
    void SetUp() override {
        PlayerHealth::SetUp();
        Tavik_Animation_System::Initialise();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 1;
    }
    void TearDown() override {
        KX_Settings::s_eGameType = m_iSavedGameType;
        // The world goes first and the animation system last, the reverse of SetUp, so the skin
        // and clip outlast the entities that use them.
        PlayerHealth::TearDown();
        Tavik_Animation_System::Reset();
    }
    // Makes the least that the landing place needs: a skin with two markers and a clip for the
    // passenger. A failed ASSERT in here only leaves this function, and the test itself goes on.
    static void MakePlayerSkin(const Tavik_Vector_3& first, const Tavik_Vector_3& second) {
        Tavik_Hierarchy_Skin* const skin = actor_world::MakeOneBoneSkin("tolvo_skirmer", {{"a", first}, {"b", second}});
        ASSERT_NE(skin, nullptr);
        // The skin is made with placeholder marker names. Their hashes are then overwritten with
        // the two the player looks for, which saves finding names that match.
        skin->m_pxMarkers[0].m_uNameHash = Player::kDropPodMarkerA;
        skin->m_pxMarkers[1].m_uNameHash = Player::kDropPodMarkerB;
        Tavik_Hierarchy_Anim* clip = nullptr;
        // Clips are created by name but only the hash is known, so a name with that hash is
        // searched for.
        const std::string name = tools::NameForHash(Player::kDropPodPassengerAnim, "pod_", "");
        ASSERT_TRUE(Tavik_Animation_System::s_xHandler.NewAnimation(name.c_str(), clip));
        clip->m_xName.Set(name.c_str());
        clip->m_fDuration = 1.0f;
        // One bone, to match the one-bone skin.
        clip->m_iNumBones = 1;
        ASSERT_TRUE(clip->AllocatePlainTracks(1));
        ASSERT_TRUE(clip->m_pxBoneAnims[0].Allocate(1, true));
    }
    int32_t m_iSavedGameType = 0;
};

TEST_F(RespawnMarkers, InMultiplayerThePassengerStepsOutHalfwayBetweenThePodsMarkers) {
    MakePlayerSkin({0, 0, 0}, {2, 0, 4});
    auto* const start = level_logic_test::LevelWorld::Load<KX_ServerEntity_StartPoint>(
        5000, 41, tools::LevelLogicRecordWriter::StartPoint({.position = {0, 0, 0}}));
    ASSERT_NE(start, nullptr);
    Player* const player = MakeServerPlayer();
    Tavik_Vector_3 place;
    player->GetRespawnPosition(place, start);
    EXPECT_EQ(place, (Tavik_Vector_3{0, 0, 0})) << "without the player's body on this machine the start point serves";

    // The client actor takes its guid from this static when it is constructed, so it must be set
    // first. Sharing the server player's guid makes the new actor his body on this machine.
    Tavik_Entity_System::NextClientGuid = player->GetGuid();
    new KX_ClientActor_Tolvo();
    player->GetRespawnPosition(place, start);
    // Halfway between (0, 0, 0) and (2, 0, 4) is (1, 0, 2).
    EXPECT_NEAR(place.x, 1.0f, 1e-5f);
    EXPECT_NEAR(place.y, 0.0f, 1e-5f);
    EXPECT_NEAR(place.z, 2.0f, 1e-5f);
}

// Whether a start point is taken is asked where the asking player will appear, not at the start point.
TEST_F(RespawnMarkers, AStartPointIsTakenWhenSomeoneStandsWhereTheAskingPlayerWillStepOut) {
    // The midpoint of these markers is (4, 0, 0), four away from the start point, so someone at
    // one spot is clearly not at the other.
    MakePlayerSkin({3, 0, 0}, {5, 0, 0});
    auto* const start = level_logic_test::LevelWorld::Load<KX_ServerEntity_StartPoint>(
        5000, 41, tools::LevelLogicRecordWriter::StartPoint({.position = {0, 0, 0}}));
    ASSERT_NE(start, nullptr);
    // Both players begin far from the start point and from each other, so only the positions set
    // in the loop decide the result.
    Player* const asker = MakeServerPlayer(1000, {50, 0, 0});
    Tavik_Entity_System::NextClientGuid = asker->GetGuid();
    new KX_ClientActor_Tolvo();
    Player* const other = MakeServerPlayer(1001, {100, 0, 0});
    ASSERT_NE(other, nullptr);
    other->SetHealth(100.0f);  // a multiplayer player is made waiting for his first spawn
    // The asker is the guid passed in, the occupant the guid expected back. In both, 999 stands
    // for nobody.
    struct Case {
        Tavik_Vector_3 standing;
        uint32_t asker;
        uint32_t occupant;
        const char* what;
    };
    const Case cases[] = {
        {{4, 0, 0}, 1000, 1001, "on the asker's place beside the pod, the start point's own spot free"},
        {{0, 0, 0}, 1000, 999, "on the start point's own spot, the asker's place free"},
        {{0, 0, 0}, 999, 1001, "nobody asking: the start point's own spot"},
        {{4, 0, 0}, 999, 999, "nobody asking: the asker's place is nobody's"},
        {{4, 0, 0}, 1002, 999, "an unknown asker: the start point's own spot"},
    };
    for (const Case& c : cases) {
        other->SetPosition(c.standing);
        // The second argument makes no difference in any of these cases, so both values are tried
        // against the same answer.
        EXPECT_EQ(start->IsStartPointOccupied(c.asker, true), c.occupant) << c.what;
        EXPECT_EQ(start->IsStartPointOccupied(c.asker, false), c.occupant) << c.what;
    }
    // The choice follows: with the only start point taken where the asker steps out, nothing free remains and
    // the draw is among all candidates, which still gives the one start point.
    other->SetPosition({4, 0, 0});
    EXPECT_EQ(KX_ServerEntity_StartPoint::GetValidStartPoint(1000), start);
}

// The two candidate spots differ only in height here. The start point is at y 0, the asker lands
// at 0.95 - 0.1 = 0.85, and the other player is placed near one and then near the other.
TEST_F(RespawnGround, AStoryStartPointIsTakenWhereTheGroundSnapPutsThePlayer) {
    auto* const start = level_logic_test::LevelWorld::Load<KX_ServerEntity_StartPoint>(
        5000, 41, tools::LevelLogicRecordWriter::StartPoint({.position = {1, 0, 1}}));
    ASSERT_NE(start, nullptr);
    Player* const asker = MakeServerPlayer(1000, {50, 0, 0});
    Player* const other = MakeServerPlayer(1001, {100, 0, 0});
    ASSERT_NE(other, nullptr);
    Floor(0.95f);  // the asker lands at y 0.85
    // 1.7 is 0.85 from the landing place but 1.7 from the start point, so the answer depends on
    // who asks.
    other->SetPosition({1, 1.7f, 1});
    EXPECT_EQ(start->IsStartPointOccupied(asker->GetGuid(), false), 1001u) << "0.85 below where he lands";
    EXPECT_EQ(start->IsStartPointOccupied(999, false), 999u) << "1.7 below the start point";
    // In the story a taken start point isn't handed out at all and the result is null, whereas the
    // multiplayer choice above falls back to the taken one.
    EXPECT_EQ(KX_ServerEntity_StartPoint::GetValidStartPoint(asker->GetGuid()), nullptr);
    // Now the other way round: 0.3 from the start point and 1.15 from the landing place. As 0.85
    // counted as taken and 1.15 doesn't, the limit in height lies between them.
    other->SetPosition({1, -0.3f, 1});
    EXPECT_EQ(start->IsStartPointOccupied(asker->GetGuid(), false), 999u) << "1.15 above where he lands";
    EXPECT_EQ(start->IsStartPointOccupied(999, false), 1001u) << "0.3 above the start point";
    EXPECT_EQ(KX_ServerEntity_StartPoint::GetValidStartPoint(asker->GetGuid()), start);
}

}  // namespace KX_ServerActor_Player_Health_test_scope
}  // namespace
