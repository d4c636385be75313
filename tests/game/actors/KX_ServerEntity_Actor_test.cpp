/*
 * Drives the server actor through damage, death, respawn, creation, speech, per-frame updates,
 * incoming messages and saved records. Most tests make a TestActor, pair it with a client twin of
 * the same guid, call or message the actor, then compare the logged text and decode the twin's
 * last payload. Take() empties the log, so it has to run after the setup and before the action
 * under test. The game type, camera control flag and frame time are static state shared between
 * tests; the fixture resets the first two, and a test that needs a frame time sets it itself.
 */
#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/platform/Tavik_GX_RecordedDraws.h"
#include "game/actors/KX_Animation_Posable.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tools/lib/OneBoneSkin.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_Msg_Actor_Create.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Settings.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "tests/engine/entities/Tavik_PhysicalObjectTestSupport.h"

namespace {
namespace KX_ServerEntity_Actor_test_scope {

using physical_object_test::Bytes;
using physical_object_test::Encode;
using physical_object_test::GameTwin;
using physical_object_test::MakeTwin;

// The expected log lines contain "twin 300" as text, so a change here has to be made there as
// well.
constexpr uint32_t kActorGuid = 300;

// The actor as a subclass makes one; it records the movement noises it is asked to make.
class TestActor : public KX_ServerEntity_Actor {
public:
    // The guid goes to a virtual base, which the most derived class must construct itself.
    explicit TestActor(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(0) {}
    // Counting replaces the real noise, so the update tests can tell how often the timer ran out.
    void CreateMovementNoiseForAI() override { ++m_iNoises; }
    int m_iNoises = 0;
};

// A client half whose noisiness the test sets.
class NoisyClient : public KX_ClientEntity_Actor {
public:
    bool ShouldMakeMovementNoise() const override { return m_bNoisy; }
    bool m_bNoisy = true;
};

// The default attacker 8000 and the fixed weapon 3 reappear in the death announcement, where
// DeathIsAnnouncedOnce expects them. The direction +z points along the facing of an unturned
// actor.
KX_Msg_Damage Damage(float amount, int32_t bone, uint32_t attacker = 8000) {
    KX_Msg_Damage damage;
    damage.m_fTotalDamage = amount;
    damage.m_iBoneId = bone;
    damage.m_uAttackerGuid = attacker;
    damage.m_uWeapon = 3;
    damage.m_xDirection = Tavik_Vector_3{0.0f, 0.0f, 1.0f};
    return damage;
}

// Keeps static settings from leaking between tests: the game type is saved and put back, and the
// camera flag is cleared both before and after.
class KX_ServerEntity_ActorWorld : public physical_object_test::PhysicalObjectWorld {
protected:
    void SetUp() override {
        // The base world is set up first and torn down last, so the settings change only while it
        // exists.
        physical_object_test::PhysicalObjectWorld::SetUp();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        Tavik_Render::s_bCutsceneHasCameraControl = false;
    }
    void TearDown() override {
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        KX_Settings::s_eGameType = m_iSavedGameType;
        physical_object_test::PhysicalObjectWorld::TearDown();
    }

    // Health 100 is the figure that the damage tests count down from and that the refused newer
    // record must leave in place.
    static TestActor* MakeActor(uint32_t guid = kActorGuid) {
        auto* actor = new TestActor(guid);
        actor->SetHealth(100.0f);
        return actor;
    }

    // Saves the actor into a buffer of exactly the size it asks for. The 0xEE filling makes bytes
    // that were not written stand out, and the position check fails if GetChunkBufferSize and
    // FillInChunkBuffer disagree in either direction.
    static Bytes Chunk(KX_ServerEntity_Actor& actor) {
        Bytes bytes(actor.GetChunkBufferSize(), 0xEE);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(actor.FillInChunkBuffer(writer));
        EXPECT_EQ(writer.GetPosition(), bytes.size());
        return bytes;
    }

    // Sends the encoded message by guid, so the actor's own message handling is exercised and not
    // just TakeDamageByMessage.
    static void SendDamage(uint32_t guid, const KX_Msg_Damage& damage) { Send(guid, KX_Msg_Damage::kMessageID, Encode(damage)); }

    int32_t m_iSavedGameType = 0;
};

// ---- Hit locations ----

TEST(KX_ServerEntity_ActorHitLocation, BoneTablesPerSkin) {
    // Skins as the data keys them: the rivu skins and the support armour by their fixed ids, the rest by
    // their names' hashes.
    const uint32_t tolvo = Tavik_GetHashID("tolvo_skirmer");
    const uint32_t grunt = Tavik_GetHashID("rivu_grunt");
    const uint32_t tactical = Tavik_GetHashID("Rivu_Tactical_Armour");
    const uint32_t duzarer = Tavik_GetHashID("Duzarer");
    const uint32_t heavyAttack = Tavik_GetHashID("Rivu_Heavy_Attack_Armour");
    // Each row pairs a skin id and a bone with the expected body part, where -1 means no location.
    // The text is only a label for failures; the lookup uses the id.
    const struct {
        const char* skin;
        uint32_t id;
        int32_t bone;
        int32_t location;
    } cases[] = {
        // The same bone lands on different body parts on different skeletons.
        {"tolvo_skirmer", tolvo, 12, 4},
        {"rivu_grunt", grunt, 12, 2},
        {"Rivu_Tactical_Armour", tactical, 12, 5},
        // Bones 23 and 24 are heads only on the two rivu skins.
        {"rivu", KX_NameID::kRivu, 23, 0},
        {"rivu", KX_NameID::kRivu, 24, 0},
        {"rivu_sarge", KX_NameID::kRivuSarge, 24, 0},
        {"rivu_sarge", KX_NameID::kRivuSarge, 23, 0},
        {"rivu_grunt", grunt, 23, -1},
        {"rivu", KX_NameID::kRivu, 25, -1},
        // The hash of the text is not the skin's id: no data wears it, and it gets the default table.
        {"hash of \"rivu\"", Tavik_GetHashID("rivu"), 23, -1},
        {"hash of \"rivu_sarge\"", Tavik_GetHashID("rivu_sarge"), 24, -1},
        {"hash of \"Rivu_Heavy_Support_Armour\"", Tavik_GetHashID("Rivu_Heavy_Support_Armour"), 17, 8},
        // Ends and starts of tables.
        {"tolvo_skirmer", tolvo, 0, -1},
        {"tolvo_skirmer", tolvo, 6, 0},
        {"tolvo_skirmer", tolvo, 35, 0},
        {"tolvo_skirmer", tolvo, 36, -1},
        {"Tolvo_Skirmer", Tavik_GetHashID("Tolvo_Skirmer"), 19, 8},
        {"Duzarer", duzarer, 5, 0},
        {"Duzarer", duzarer, 16, 3},
        {"Duzarer", duzarer, 17, -1},
        {"Rivu_Tactical_Armour", tactical, 0, 2},
        {"Rivu_Tactical_Armour", tactical, 28, 11},
        {"Rivu_Tactical_Armour", tactical, 29, -1},
        {"Rivu_Heavy_Attack_Armour", heavyAttack, 16, 9},
        {"Rivu_Heavy_Support_Armour", KX_NameID::kRivuHeavySupportArmour, 17, 10},
        {"Rivu_Heavy_Support_Armour", KX_NameID::kRivuHeavySupportArmour, 31, 2},
        {"Rivu_Heavy_Attack_Armour", heavyAttack, 32, -1},
        {"rivu_grunt", grunt, 22, 11},
        // Negative bones give nothing anywhere.
        {"tolvo_skirmer", tolvo, -1, -1},
        {"rivu", KX_NameID::kRivu, -5, -1},
        {"Duzarer", duzarer, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + " bone " + std::to_string(c.bone));
        // The conversion is static and depends on its two arguments, so this test needs no actor
        // and no world.
        EXPECT_EQ(KX_ServerEntity_Actor::ConvertBoneIDToHitLocation(c.id, c.bone), c.location);
    }
}

// Every row deals 4.0, so the factor can be read from the result: head and neck give 40 (times
// 10), arms and lower legs give 2 (times 0.5), and the rest give 4 (times 1). A hit without a
// location still does full damage.
TEST_F(KX_ServerEntity_ActorWorld, DamageScaledByLocation) {
    TestActor* actor = MakeActor();
    actor->SetSkin(Tavik_GetHashID("tolvo_skirmer"));
    const struct {
        int32_t bone;
        float expected;
    } cases[] = {
        {6, 40.0f},   // head
        {5, 40.0f},   // neck
        {8, 2.0f},    // upper arm
        {10, 2.0f},   // forearm
        {20, 2.0f},   // lower leg
        {2, 4.0f},    // upper body
        {19, 4.0f},   // thigh
        {-1, 4.0f},   // no bone
        {0, 4.0f},    // a bone with no location
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bone);
        const KX_Msg_Damage damage = Damage(4.0f, c.bone);
        EXPECT_FLOAT_EQ(actor->CalculateDamageByLocation(&damage), c.expected);
    }
    // Without a message there is no amount to scale, so the result is zero.
    EXPECT_FLOAT_EQ(actor->CalculateDamageByLocation(nullptr), 0.0f);
}

// The scaled amount is what the damage road applies: a head shot of 10 kills a 100-health actor, a
// forearm shot of 10 takes 5.
TEST_F(KX_ServerEntity_ActorWorld, DamageMessageAppliesTheScaledAmount) {
    // The skin is left at its default, tolvo_skirmer, so bones 10 and 6 are a forearm and the
    // head. The second hit takes 10 times 10 from the remaining 95 and leaves the health below
    // zero, which is why the check is for at most zero.
    TestActor* actor = MakeActor();
    SendDamage(kActorGuid, Damage(10.0f, 10));
    EXPECT_FLOAT_EQ(actor->GetHealth(), 95.0f);
    SendDamage(kActorGuid, Damage(10.0f, 6));
    EXPECT_LE(actor->GetHealth(), 0.0f);
    // A null message changes nothing.
    TestActor* other = MakeActor(301);
    other->TakeDamageByMessage(nullptr);
    EXPECT_FLOAT_EQ(other->GetHealth(), 100.0f);
}

TEST_F(KX_ServerEntity_ActorWorld, HitReactionFlags) {
    const Tavik_Vector_3 alongFacing{0.0f, 0.0f, 1.0f};  // identity orientation faces +z
    const Tavik_Vector_3 againstFacing{0.0f, 0.0f, -1.0f};
    // Direction matters for bone 1: a shot along the facing raises 26 and one against it raises
    // 28. Bones 19 and 24 each cover one of those two directions. Changing the facing of the actor
    // would swap these results.
    const struct {
        int32_t bone;
        Tavik_Vector_3 direction;
        uint32_t flag;
    } cases[] = {
        {6, alongFacing, 27},  {5, alongFacing, 27},    {2, alongFacing, 21},    {8, alongFacing, 22},
        {14, alongFacing, 23}, {20, alongFacing, 24},   {25, alongFacing, 25},
        {1, alongFacing, 26},  {1, againstFacing, 28},  {19, alongFacing, 26},   {24, againstFacing, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bone);
        // Each row gets a fresh actor, because flags raised by an earlier row would remain. Adding
        // 50 for a shot against the facing keeps the guids apart: bone 1 uses 401 and 451.
        TestActor* actor = MakeActor(400 + static_cast<uint32_t>(c.bone) + (c.direction.z < 0.0f ? 50u : 0u));
        actor->SetHitAnimFlags(c.bone, c.direction, 3);
        // Looks at every flag up to the maximum, so a reaction that raises a second flag fails as
        // well.
        for (uint32_t flag = 0; flag <= KX_AnimFlag::kMaxFlag; ++flag) {
            EXPECT_EQ(actor->CheckAnimFlag(flag), flag == c.flag) << "flag " << flag;
        }
    }
    // Forearms and bones without a location raise nothing.
    TestActor* actor = MakeActor(499);
    actor->SetHitAnimFlags(10, alongFacing, 3);
    actor->SetHitAnimFlags(0, alongFacing, 3);
    EXPECT_EQ(actor->GetAnimFlags(), KX_AnimFlag{});
}

// ---- Death ----

TEST_F(KX_ServerEntity_ActorWorld, DeathIsAnnouncedOnce) {
    TestActor* actor = MakeActor();
    GameTwin* twin = MakeTwin(kActorGuid);
    Take();
    // Bone 2 has factor 1, so the full 500 lands on 100 health and kills in one hit.
    KX_Msg_Damage damage = Damage(500.0f, 2, 8000);
    damage.m_xDirection = Tavik_Vector_3{1.0f, 2.0f, 3.0f};
    SendDamage(kActorGuid, damage);
    // The death goes out marked reliable, unlike the respawn and create messages, whose log lines
    // lack the word.
    EXPECT_EQ(Take("twin"), (std::vector<std::string>{"twin 300 got 32847 reliable"}));
    KX_Msg_Actor_Death death;
    // m_xLastData holds the payload of the latest message, so it has to be decoded before the twin
    // receives another.
    Tavik_DataReader reader(twin->m_xLastData.data(), static_cast<uint32_t>(twin->m_xLastData.size()));
    ASSERT_TRUE(death.Read(reader));
    EXPECT_EQ(death.m_xShotDirection.y, 2.0f);
    EXPECT_EQ(death.m_uWeapon, 3u);
    EXPECT_EQ(death.m_uKillerGuid, 8000u);
    EXPECT_EQ(death.m_iBone, 2);
    EXPECT_LE(actor->GetHealth(), 0.0f);
    ASSERT_NE(actor->GetDynamicObject(), nullptr);
    // Dying also makes the physics object ignore dynamics. Loading the record of a dead actor must
    // reach the same state, which DeadRecordTurnsDynamicsOff checks.
    EXPECT_TRUE(actor->GetDynamicObject()->HasFlags(KX_ServerEntity_Actor::DYNAMIC_FLAG_IGNORE_DYNAMICS));

    // Already dead: no second announcement.
    actor->MakeDeadByMessage(&damage);
    SendDamage(kActorGuid, damage);
    EXPECT_TRUE(Take("twin").empty());
}

TEST_F(KX_ServerEntity_ActorWorld, DeathWithoutADamageMessage) {
    TestActor* actor = MakeActor();
    GameTwin* twin = MakeTwin(kActorGuid);
    Take();
    // A death without a message still has to send a complete record: zero direction, weapon 0,
    // bone 0 and killer 999, the value that the record holds by default.
    actor->MakeDeadByMessage(nullptr);
    ASSERT_EQ(Take("twin").size(), 1u);
    KX_Msg_Actor_Death death;
    Tavik_DataReader reader(twin->m_xLastData.data(), static_cast<uint32_t>(twin->m_xLastData.size()));
    ASSERT_TRUE(death.Read(reader));
    EXPECT_EQ(death.m_xShotDirection, Tavik_Vector_3{});
    EXPECT_EQ(death.m_uWeapon, 0u);
    EXPECT_EQ(death.m_uKillerGuid, 999u);
    EXPECT_EQ(death.m_iBone, 0);
}

TEST_F(KX_ServerEntity_ActorWorld, PlayerDeathGoesToItsMachineAndItsClientHalves) {
    // This machine owns the player, whose character is both its client half and its player entity.
    auto* character = new entity_test::TestPlayerCharacter(0x8004);
    // The character receives its guid when it is constructed, so the server actor is made
    // afterwards with that same number. The check for 1000 or more confirms that it falls in the
    // range used for players here.
    const uint32_t guid = character->GetGuid();
    ASSERT_GE(guid, 1000u);
    Tavik_Network_ClientMachineStatus& status = Tavik_Network::s_pxClientMachineStatus[0];
    // The machine table is static and may already list this player, so it is added only when
    // missing, with the capacity set first.
    if (!status.HasPlayer(guid)) {
        status.m_uPlayerCapacity = 1;
        status.AddPlayer(guid);
    }
    TestActor* player = MakeActor(guid);
    Take();
    player->MakeDeadByMessage(nullptr);
    const std::string prefix = "P" + std::to_string(guid) + " got 32847 dest ";
    // The order is part of the check: the copy addressed to the player's own guid comes first,
    // then the one with destination 2.
    EXPECT_EQ(Take("P"), (std::vector<std::string>{prefix + std::to_string(guid), prefix + "2"}));

    // Anybody else's death is announced to the client halves only.
    TestActor* npc = MakeActor(kActorGuid);
    MakeTwin(kActorGuid);
    Take();
    npc->MakeDeadByMessage(nullptr);
    EXPECT_EQ(Take("twin"), (std::vector<std::string>{"twin 300 got 32847 reliable"}));
    EXPECT_TRUE(Take("P").empty());
}

// ---- Respawn ----

TEST_F(KX_ServerEntity_ActorWorld, RespawnWithoutPoseRestoresTheRest) {
    // The respawn health of 75 differs from the starting 100, so the final value shows which of
    // the two was used. Of the two actor flags set, the command lock must go and the multiplayer
    // mark must stay.
    TestActor* actor = MakeActor();
    actor->SetPosition(Tavik_Vector_3{1.0f, -2.0f, 3.0f});
    actor->SetRespawnHealth(75.0f);
    actor->SetActorFlags(KX_ServerEntity_Actor::ACTOR_FLAG_COMMAND_LOCK | KX_ServerEntity_Actor::ACTOR_FLAG_MULTIPLAYER);
    actor->SetAnimFlag(21);
    actor->SetAnimFlag(60);
    actor->MakeDeadByMessage(nullptr);
    GameTwin* twin = MakeTwin(kActorGuid);
    // Clears the log after the death, so the respawn is the only message left to compare.
    Take();

    // Two null pointers mean no new pose: the actor stays where it is, and the message carries its
    // present position.
    actor->Respawn(nullptr, nullptr);
    EXPECT_FLOAT_EQ(actor->GetHealth(), 75.0f);
    EXPECT_EQ(actor->GetActorFlags(), KX_ServerEntity_Actor::ACTOR_FLAG_MULTIPLAYER);
    EXPECT_EQ(actor->GetAnimFlags(), KX_AnimFlag{});
    EXPECT_FALSE(actor->IsBurning());
    // 999 stands for nobody, so a fire lit before the death is no longer credited to anyone.
    EXPECT_EQ(actor->GetFireInstigator(), 999u);
    ASSERT_EQ(Take("twin"), (std::vector<std::string>{"twin 300 got 32845"}));
    KX_Msg_Actor_Respawn respawn;
    Tavik_DataReader reader(twin->m_xLastData.data(), static_cast<uint32_t>(twin->m_xLastData.size()));
    ASSERT_TRUE(respawn.Read(reader));
    EXPECT_EQ(respawn.m_xPosition, (Tavik_Vector_3{1.0f, -2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(respawn.m_fHealth, 75.0f);
    EXPECT_EQ(respawn.m_ucFlags, 0);
    EXPECT_EQ(respawn.m_ucStayInactive, 0);
}

TEST_F(KX_ServerEntity_ActorWorld, RespawnAtAPlaceAndHeading) {
    TestActor* actor = MakeActor();
    GameTwin* twin = MakeTwin(kActorGuid);
    const Tavik_Vector_3 place{5.0f, 0.0f, -4.0f};
    const Tavik_Euler_3 heading{0.0f, 1.25f, 0.0f};
    // Position and heading are passed by pointer, so either can be left out by giving null. The
    // heading is the y angle, and it is compared with a tolerance because it is read back from the
    // orientation.
    actor->Respawn(&place, &heading);
    EXPECT_EQ(actor->GetPosition(), place);
    KX_Msg_Actor_Respawn respawn;
    Tavik_DataReader reader(twin->m_xLastData.data(), static_cast<uint32_t>(twin->m_xLastData.size()));
    ASSERT_TRUE(respawn.Read(reader));
    EXPECT_EQ(respawn.m_xPosition, place);
    EXPECT_NEAR(respawn.m_xEuler.y, 1.25f, 1e-5f);
    EXPECT_NEAR(respawn.m_xEuler.x, 0.0f, 1e-5f);
}

// ---- Create message ----

TEST_F(KX_ServerEntity_ActorWorld, CreateMessageDescribesTheActor) {
    TestActor* actor = MakeActor();
    actor->SetSkin(Tavik_GetHashID("rivu"));
    actor->SetCharType(13);
    actor->SetTextureHash(0x1234);
    actor->SetPosition(Tavik_Vector_3{1.0f, 2.0f, 3.0f});
    Tavik_Matrix_3x3 turned;
    // Only the yaw is turned, since the create message carries a single angle, m_fYaw.
    turned.FromEuler(Tavik_Euler_3{0.0f, -0.5f, 0.0f});
    actor->SetOrientation(turned);
    GameTwin* twin = MakeTwin(kActorGuid);
    Take();
    actor->MakeCreateMessage();
    ASSERT_EQ(Take("twin"), (std::vector<std::string>{"twin 300 got 32836"}));
    KX_Msg_Actor_Create create;
    Tavik_DataReader reader(twin->m_xLastData.data(), static_cast<uint32_t>(twin->m_xLastData.size()));
    ASSERT_TRUE(create.Read(reader));
    EXPECT_EQ(create.m_xPosition, (Tavik_Vector_3{1.0f, 2.0f, 3.0f}));
    EXPECT_NEAR(create.m_fYaw, -0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(create.m_fHealth, 100.0f);
    EXPECT_EQ(create.m_uSkin, Tavik_GetHashID("rivu"));
    EXPECT_EQ(create.m_iCharacterType, 13);
    EXPECT_EQ(create.m_uSkinTextureHash, 0x1234u);
    EXPECT_EQ(create.m_ucFlags, KX_Msg_Actor_Create::kFlagActive);

    actor->SetHealth(0.0f);
    actor->MakeCreateMessage();
    // A second reader is needed because the first has already moved through its data and the
    // twin's buffer now holds a new payload.
    Tavik_DataReader again(twin->m_xLastData.data(), static_cast<uint32_t>(twin->m_xLastData.size()));
    ASSERT_TRUE(create.Read(again));
    // Zero health adds the dead flag and leaves the active one set, so a client that joins late
    // can be told about a body.
    EXPECT_EQ(create.m_ucFlags, KX_Msg_Actor_Create::kFlagActive | KX_Msg_Actor_Create::kFlagDead);
}

// The skin texture the server actor names reaches its client twin through the game's factory, and the
// twin's model is drawn wearing it.
TEST_F(KX_ServerEntity_ActorWorld, TheTwinMadeFromTheCreateMessageDrawsInItsSkinTexture) {
    // The generic twin would only record bytes. With the game's factories in place, the create
    // message builds a real KX_ClientEntity_Actor that can be looked up and drawn.
    game_object_test::UseTheGamesFactories();
    Tavik_Texture_Management::Initialise();
    Tavik_Animation_System::Initialise();
    // The skin is registered under the name whose hash the actor is given below; without it the
    // twin would have no model to draw.
    ASSERT_NE(tools::NewOneBoneSkin("rivu"), nullptr);
    // The plain texture goes in first, so the blue one gets an index above zero and cannot be
    // mistaken for a default of 0.
    Tavik_Texture_Management::AddTextureWithResetGroup("rivu_plain.tpl", 3, nullptr);
    const int32_t texture = Tavik_Texture_Management::AddTextureWithResetGroup("rivu_blue.tpl", 3, nullptr);
    ASSERT_GT(texture, 0);

    TestActor* actor = MakeActor();
    actor->SetSkin(Tavik_GetHashID("rivu"));
    actor->SetCharType(22);
    // The server names the texture by hash, while the client stores an index. The twin therefore
    // has to translate one into the other, and the check after creation compares indices.
    actor->SetTextureHash(Tavik_Texture_Management::GetHashIDFromIndex(texture));
    actor->MakeCreateMessage();
    KX_ClientEntity_Actor* const twin = KX_ClientEntity_Actor::s_xList.FindObject(kActorGuid);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetSkinTexture(), texture);
    ASSERT_NE(twin->GetPosableAnimation(), nullptr);

    Tavik_GX_RecordedDraws::Enable(true);
    // Clears older entries before drawing, so the count of 1 belongs to this render alone. The
    // recorder is static, so it is emptied and switched off again afterwards.
    Tavik_GX_RecordedDraws::Clear();
    Tavik_Hierarchy_System::Project_RenderSkin(twin->GetPosableAnimation(), 0x1,
                                               Tavik_Hierarchy_System::RENDERFLAG_NO_SHADOW, {}, 1.0f);
    ASSERT_EQ(Tavik_GX_RecordedDraws::GetCount(), 1u);
    EXPECT_EQ(Tavik_GX_RecordedDraws::Get(0).m_eKind, Tavik_GX_RecordedDraw::SMOOTH_SKIN);
    EXPECT_EQ(Tavik_GX_RecordedDraws::Get(0).m_iTextureOverride, texture);
    Tavik_GX_RecordedDraws::Clear();
    Tavik_GX_RecordedDraws::Enable(false);

    // The entities go first, while the animation and texture systems that the twin's model uses
    // still exist. The systems are then closed in the reverse of the order in which they were
    // started.
    Tavik_Entity_System::DestroyAllEntities();
    Tavik_Animation_System::Reset();
    Tavik_Texture_Management::Shutdown();
}

TEST_F(KX_ServerEntity_ActorWorld, SpeechModes) {
    TestActor* actor = MakeActor();
    GameTwin* twin = MakeTwin(kActorGuid);
    // Decodes the latest payload after each call. It uses EXPECT because a fatal ASSERT cannot be
    // used in a lambda that returns a value.
    const auto lastSpeech = [&]() {
        KX_Msg_Actor_Speech speech;
        Tavik_DataReader reader(twin->m_xLastData.data(), static_cast<uint32_t>(twin->m_xLastData.size()));
        EXPECT_TRUE(speech.Read(reader));
        return speech;
    };
    // All three calls share one message and differ in its mode: Speak with one argument gives 0,
    // with a second argument 1, and MakeSound gives 2. The parameter is zero unless the second
    // argument supplies it.
    actor->Speak(7u);
    KX_Msg_Actor_Speech speech = lastSpeech();
    EXPECT_EQ(speech.m_uWhat, 7u);
    EXPECT_EQ(speech.m_uMode, 0u);
    EXPECT_EQ(speech.m_uParameter, 0u);
    actor->Speak(1500u, 9u);
    speech = lastSpeech();
    EXPECT_EQ(speech.m_uWhat, 1500u);
    EXPECT_EQ(speech.m_uMode, 1u);
    EXPECT_EQ(speech.m_uParameter, 9u);
    actor->MakeSound(1372u);
    speech = lastSpeech();
    EXPECT_EQ(speech.m_uWhat, 1372u);
    EXPECT_EQ(speech.m_uMode, 2u);
    EXPECT_EQ(speech.m_uParameter, 0u);
}

// ---- Update: freeze and movement noise ----

TEST_F(KX_ServerEntity_ActorWorld, MovementNoiseAfterMoreThanOneSecond) {
    TestActor* actor = MakeActor();
    // The next client entity takes this guid, which makes it the client half of the actor. It has
    // to be set before the client is constructed.
    Tavik_Entity_System::NextClientGuid = kActorGuid;
    auto* client = new NoisyClient();
    // A step of 0.25 is exact in binary, so four frames add up to precisely 1.0 and the boundary
    // can be tested without rounding.
    Tavik_Timers::s_fGameTime = 0.25f;
    for (int frame = 0; frame < 4; ++frame) {
        actor->Update();
    }
    // Exactly 1.0 s is not yet more than 1.0 s.
    EXPECT_FLOAT_EQ(actor->GetMovementNoiseTimer(), 1.0f);
    EXPECT_EQ(actor->m_iNoises, 0);
    // The fifth frame brings the timer to 1.25, which is past the limit: one noise is made and the
    // timer returns to zero instead of keeping the extra 0.25.
    actor->Update();
    EXPECT_EQ(actor->m_iNoises, 1);
    EXPECT_FLOAT_EQ(actor->GetMovementNoiseTimer(), 0.0f);

    // A quiet frame starts the count again.
    actor->Update();
    actor->Update();
    client->m_bNoisy = false;
    actor->Update();
    EXPECT_FLOAT_EQ(actor->GetMovementNoiseTimer(), 0.0f);
    client->m_bNoisy = true;

    // The dead make no noise: the timer is left alone.
    actor->Update();
    actor->SetHealth(0.0f);
    actor->Update();
    EXPECT_FLOAT_EQ(actor->GetMovementNoiseTimer(), 0.25f);
}

TEST_F(KX_ServerEntity_ActorWorld, NoClientHalfLeavesTheNoiseTimerAlone) {
    TestActor* actor = MakeActor();
    Tavik_Timers::s_fGameTime = 0.5f;
    // Five frames of 0.5 make 2.5 seconds, well past the limit, so a timer that ran without a
    // client half would show up as a noise.
    for (int frame = 0; frame < 5; ++frame) {
        actor->Update();
    }
    EXPECT_FLOAT_EQ(actor->GetMovementNoiseTimer(), 0.0f);
    EXPECT_EQ(actor->m_iNoises, 0);
}

TEST_F(KX_ServerEntity_ActorWorld, FrozenWhileACutsceneHoldsTheCameraOrAKillMoveHasItAsVictim) {
    TestActor* actor = MakeActor();
    Tavik_Entity_System::NextClientGuid = kActorGuid;
    // The client is noisy by default, so the timer rises on any frame that is not frozen. That
    // makes the timer the evidence of whether the actor updated.
    new NoisyClient();
    Tavik_Timers::s_fGameTime = 0.25f;

    Tavik_Render::s_bCutsceneHasCameraControl = true;
    actor->Update();
    // The static flag is rewritten by each Update, so it reflects the actor updated last.
    EXPECT_FALSE(KX_ServerEntity_Actor::s_bShouldUpdate);
    EXPECT_FLOAT_EQ(actor->GetMovementNoiseTimer(), 0.0f);
    Tavik_Render::s_bCutsceneHasCameraControl = false;

    // As the attacker of a kill move the actor goes on; as its victim it stops.
    KX_Cutscene_KillMove asAttacker(kActorGuid, 777);
    asAttacker.KX_Cutscene::Initialise();  // started as a story scene would be, without its play message
    Tavik_Cutscene_System::Update();
    actor->Update();
    EXPECT_TRUE(KX_ServerEntity_Actor::s_bShouldUpdate);
    EXPECT_FLOAT_EQ(actor->GetMovementNoiseTimer(), 0.25f);

    // The first kill move is still running, so the actor is now attacker in one scene and victim
    // in another. Being a victim wins, and the timer stays at 0.25.
    KX_Cutscene_KillMove asVictim(777, kActorGuid);
    asVictim.KX_Cutscene::Initialise();  // started as a story scene would be, without its play message
    Tavik_Cutscene_System::Update();
    actor->Update();
    EXPECT_FALSE(actor->ShouldUpdate());
    EXPECT_FLOAT_EQ(actor->GetMovementNoiseTimer(), 0.25f);
    // Each Finish is followed by a system update, and the actor may update again once both scenes
    // are done. The scenes are locals, so this has to happen before the test ends.
    asVictim.Finish();
    Tavik_Cutscene_System::Update();
    asAttacker.Finish();
    Tavik_Cutscene_System::Update();
    EXPECT_TRUE(actor->ShouldUpdate());
}

// ---- Messages ----

TEST_F(KX_ServerEntity_ActorWorld, ThrownGrenadeIsConsumedAndAnUnknownTypeMakesNothing) {
    MakeActor();
    KX_Msg_Actor_ThrownGrenade grenade;
    grenade.m_xVelocity = Tavik_Vector_3{0.0f, -3.0f, 8.0f};
    grenade.m_xPosition = Tavik_Vector_3{1.0f, -1.5f, 0.0f};
    const int before = KX_ServerEntity_Projectile::s_xList.GetEntryCount();
    // Tries a whole record, 23 zero bytes and an empty payload. The grenade type 0x7FFF is not in
    // the payload but travels as a separate argument of the message.
    for (const Bytes& payload : {Encode(grenade), Bytes(23, 0), Bytes{}}) {
        Tavik_Message* message = Tavik_Network::CreateMessage(KX_Msg_Actor_ThrownGrenade::kMessageID,
                                                              static_cast<uint32_t>(payload.size()), 0x7FFF, nullptr);
        ASSERT_NE(message, nullptr);
        std::copy(payload.begin(), payload.end(), message->m_pData);
        message->m_uSource = 8000;
        // True means the message was consumed, which holds for the short payloads too. The test
        // still owns the message and destroys it itself.
        EXPECT_TRUE(KX_ServerEntity_Actor::FindEntity(kActorGuid)->HandleMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
    EXPECT_EQ(KX_ServerEntity_Projectile::s_xList.GetEntryCount(), before);
}

// Holds one row: the type, the two numbers that can be made not finite, and how many projectiles
// the throw should add.
struct ThrowCase {
    const char* name;
    uint16_t type;
    float velocityX;
    float positionY;
    int made;
};

// The world fixture is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ThrownGrenadeKinds : public KX_ServerEntity_ActorWorld, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ThrownGrenadeKinds, OnlyAGrenadeThePlayerCanSelectWithFiniteNumbersIsLaunched) {
    const ThrowCase& row = GetParam();
    MakeActor();
    KX_Msg_Actor_ThrownGrenade grenade;
    grenade.m_xVelocity = Tavik_Vector_3{row.velocityX, -3.0f, 8.0f};
    grenade.m_xPosition = Tavik_Vector_3{1.0f, row.positionY, 0.0f};
    const Bytes payload = Encode(grenade);
    const int before = KX_ServerEntity_Projectile::s_xList.GetEntryCount();
    Tavik_Message* message = Tavik_Network::CreateMessage(KX_Msg_Actor_ThrownGrenade::kMessageID,
                                                          static_cast<uint32_t>(payload.size()), row.type, nullptr);
    ASSERT_NE(message, nullptr);
    std::copy(payload.begin(), payload.end(), message->m_pData);
    // A refused throw is consumed just like an accepted one, so the projectile count is what tells
    // them apart.
    EXPECT_TRUE(KX_ServerEntity_Actor::FindEntity(kActorGuid)->HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_EQ(KX_ServerEntity_Projectile::s_xList.GetEntryCount(), before + row.made);
}

// The first four types each launch one projectile. The last two rows reuse the accepted type
// 0x8002, so only the NaN or the infinity can cause the refusal. The row names become test names
// and must not contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, ThrownGrenadeKinds,
    ::testing::Values(ThrowCase{"Frag", 0x8002, 0.0f, -1.5f, 1}, ThrowCase{"Incendiary", 0x802E, 0.0f, -1.5f, 1},
                      ThrowCase{"Scrambler", 0x801E, 0.0f, -1.5f, 1}, ThrowCase{"Sticky", 0x802F, 0.0f, -1.5f, 1},
                      ThrowCase{"LauncherRoundIsNotThrown", 0x801C, 0.0f, -1.5f, 0},
                      ThrowCase{"MissileIsNotThrown", 0x8038, 0.0f, -1.5f, 0},
                      ThrowCase{"NaNVelocity", 0x8002, std::numeric_limits<float>::quiet_NaN(), -1.5f, 0},
                      ThrowCase{"InfinitePosition", 0x8002, 0.0f, std::numeric_limits<float>::infinity(), 0}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

TEST_F(KX_ServerEntity_ActorWorld, UsingADeadBodyScavengesIt) {
    TestActor* alive = MakeActor(310);
    TestActor* dead = MakeActor(311);
    alive->SetSalvage(40);
    dead->SetSalvage(40);
    dead->MakeDeadByMessage(nullptr);
    // The same message goes to both actors: the living one keeps its 40 salvage, while the dead
    // one is emptied to 0.
    Send(310, KX_ServerEntity_Actor::kMessageUse);
    Send(311, KX_ServerEntity_Actor::kMessageUse);
    EXPECT_EQ(alive->GetSalvage(), 40u);
    EXPECT_EQ(dead->GetSalvage(), 0u);
}

TEST_F(KX_ServerEntity_ActorWorld, WeaponMessagesWithoutAWeaponAreConsumed) {
    TestActor* actor = MakeActor();
    // No weapon has been given to the actor, so each handler must cope with a missing one and
    // still report the message as consumed.
    for (uint16_t id : {KX_ServerEntity_Actor::kMessageWeaponHit, KX_ServerEntity_Actor::kMessageWeapon2,
                        KX_ServerEntity_Actor::kMessageWeapon3}) {
        Tavik_Message* message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(actor->HandleMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
}

TEST_F(KX_ServerEntity_ActorWorld, RegistryAndConstructionDefaults) {
    // Set before the actor is made, because the constructor reads the game type. The expected
    // flags 0xC0000000 are the two top bits, and the fixture restores the setting afterwards.
    KX_Settings::s_eGameType = 1;
    TestActor* actor = MakeActor();
    EXPECT_EQ(KX_ServerEntity_Actor::FindEntity(kActorGuid), actor);
    EXPECT_EQ(KX_ServerEntity_Actor::FindEntity(999), nullptr);
    EXPECT_EQ(actor->GetCharType(), 3);
    EXPECT_EQ(actor->GetSkin(), Tavik_GetHashID("tolvo_skirmer"));
    EXPECT_EQ(actor->GetActorFlags(), 0xC0000000u);
    EXPECT_EQ(actor->GetBBIndex(), 0);
    EXPECT_TRUE(actor->IsDamageable());
    EXPECT_NE(actor->GetObjectFlags() & KX_ServerEntity_PhysicalObject::OBJECT_FLAG_SAVED, 0u);
    // Destroying takes the actor out of the registry at once, so a lookup by guid fails from here
    // on.
    actor->SetAsDestroyed();
    EXPECT_EQ(KX_ServerEntity_Actor::FindEntity(kActorGuid), nullptr);
}

// ---- Records ----

TEST_F(KX_ServerEntity_ActorWorld, RecordRoundTrip) {
    TestActor* source = MakeActor(320);
    source->SetCharType(17);
    source->SetSkin(Tavik_GetHashID("rivu_sarge"));
    source->SetTextureHash(0xABCD);
    source->SetRespawnHealth(60.0f);
    source->SetSalvage(25);
    // The command lock lies below bit 30, so it is set here to show that saving drops it while the
    // two top bits come through.
    source->SetActorFlags(0xC0000000u | KX_ServerEntity_Actor::ACTOR_FLAG_COMMAND_LOCK);
    source->SetHealth(42.0f);
    const Bytes record = Chunk(*source);
    // The actor adds 32 bytes to the base record. The first 28 are the version and six fields,
    // seven words of four bytes, and the flags are the last of them at index 6.
    ASSERT_EQ(record.size(), source->KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + 32u);
    // Version, then the fields in their order; flag bits below 30 are not saved.
    Tavik_DataReader head(record.data(), 32);
    uint32_t words[8] = {};
    for (uint32_t& word : words) {
        head >> word;
    }
    EXPECT_EQ(words[0], 13u);
    EXPECT_EQ(words[1], 17u);
    EXPECT_EQ(words[6], 0xC0000000u);
    EXPECT_EQ(words[7], 0u);

    TestActor* copy = MakeActor(321);
    Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
    ASSERT_TRUE(copy->InitialiseFromChunkBuffer(reader));
    // Nothing may be left over, so the reader must consume exactly as many bytes as the writer
    // produced.
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(copy->GetCharType(), 17);
    EXPECT_EQ(copy->GetSkin(), Tavik_GetHashID("rivu_sarge"));
    EXPECT_EQ(copy->GetTextureHash(), 0xABCDu);
    EXPECT_FLOAT_EQ(copy->GetRespawnHealth(), 60.0f);
    EXPECT_EQ(copy->GetSalvage(), 25u);
    EXPECT_EQ(copy->GetActorFlags(), 0xC0000000u);
    EXPECT_FLOAT_EQ(copy->GetHealth(), 42.0f);
}

TEST_F(KX_ServerEntity_ActorWorld, MultiplayerMarkSurvivesAStoryRecord) {
    TestActor* source = MakeActor(330);
    const Bytes record = Chunk(*source);
    TestActor* copy = MakeActor(331);
    // Bits 30 and 31 are both set before loading a record saved with game type 0. Bit 31 follows
    // the record and is cleared, while bit 30 is kept from the actor, giving 0x40000000.
    copy->SetActorFlags(0xC0000000u);
    Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
    ASSERT_TRUE(copy->InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(copy->GetActorFlags(), 0x40000000u);
}

TEST_F(KX_ServerEntity_ActorWorld, OlderAndNewerVersions) {
    TestActor* source = MakeActor(340);
    source->SetCharType(25);
    source->SetSalvage(9);
    source->SetHealth(33.0f);
    const Bytes current = Chunk(*source);
    // Builds a record of another version by replacing the first 28 bytes with a bare version word.
    // The base part that follows is copied unchanged from the current record.
    const auto withVersion = [&](uint32_t version) {
        // The version word followed by everything after the actor's own 28 bytes.
        Bytes record(4, 0);
        Tavik_DataWriter writer(record.data(), 4);
        writer.WriteU32(version);
        record.insert(record.end(), current.begin() + 28, current.end());
        return record;
    };

    // Version 9 has no actor fields: the defaults stay, the base parts are still read.
    const Bytes old = withVersion(9);
    TestActor* fromOld = MakeActor(341);
    Tavik_DataReader oldReader(old.data(), static_cast<uint32_t>(old.size()));
    ASSERT_TRUE(fromOld->InitialiseFromChunkBuffer(oldReader));
    EXPECT_EQ(oldReader.BytesLeft(), 0u);
    EXPECT_EQ(fromOld->GetCharType(), 3);
    EXPECT_EQ(fromOld->GetSalvage(), 0u);
    // Health is stored in the base part, so 33 arrives even though the character type and salvage
    // keep their defaults.
    EXPECT_FLOAT_EQ(fromOld->GetHealth(), 33.0f);

    // Version 14 is read no further than its version word.
    const Bytes newer = withVersion(14);
    TestActor* fromNewer = MakeActor(342);
    Tavik_DataReader newerReader(newer.data(), static_cast<uint32_t>(newer.size()));
    fromNewer->InitialiseFromChunkBuffer(newerReader);
    // A position of 4 means that just the version word was read, and the health stays at the 100
    // given by MakeActor.
    EXPECT_EQ(newerReader.GetPosition(), 4u);
    EXPECT_FLOAT_EQ(fromNewer->GetHealth(), 100.0f);
}

TEST_F(KX_ServerEntity_ActorWorld, ShortRecordsAreRefused) {
    TestActor* source = MakeActor(350);
    source->SetCharType(25);
    const Bytes record = Chunk(*source);
    // The lengths cut the record at different places: 0 and 3 within the version word, 20 and 27
    // within the actor fields, 31 just after them, and the last one byte before the end.
    for (uint32_t length : {0u, 3u, 20u, 27u, 31u, static_cast<uint32_t>(record.size()) - 1u}) {
        SCOPED_TRACE(length);
        // Adding the length to the guid gives each attempt its own untouched actor.
        TestActor* target = MakeActor(360 + length);
        Tavik_DataReader reader(record.data(), length);
        EXPECT_FALSE(target->InitialiseFromChunkBuffer(reader));
        // Below 28 bytes the fields are incomplete, so none may be applied: the type stays at the
        // default 3 and does not become the 25 in the record.
        if (length < 28u) {
            // Half a record of actor fields leaves the actor as it was.
            EXPECT_EQ(target->GetCharType(), 3);
        }
    }
}

TEST_F(KX_ServerEntity_ActorWorld, DeadRecordTurnsDynamicsOff) {
    TestActor* source = MakeActor(370);
    // Health is set straight to zero, so no death is announced and the loaded copy has only the
    // record to learn it from.
    source->SetHealth(0.0f);
    const Bytes record = Chunk(*source);
    TestActor* copy = MakeActor(371);
    Tavik_DataReader reader(record.data(), static_cast<uint32_t>(record.size()));
    ASSERT_TRUE(copy->InitialiseFromChunkBuffer(reader));
    ASSERT_NE(copy->GetDynamicObject(), nullptr);
    EXPECT_TRUE(copy->GetDynamicObject()->HasFlags(KX_ServerEntity_Actor::DYNAMIC_FLAG_IGNORE_DYNAMICS));
}

TEST(KX_Msg_ActorEvents, ShortPayloadsFailAndKeepDefaults) {
    // The buffer is longer than the payloads, so the length given to each reader, one byte under
    // the required size, is what makes the read fail.
    const Bytes zeros(40, 0);
    {
        KX_Msg_Actor_Death death;
        Tavik_DataReader reader(zeros.data(), KX_Msg_Actor_Death::kDataSize - 1);
        EXPECT_FALSE(death.Read(reader));
        // The data is all zeros, so a killer of 999 shows that the failed read wrote nothing over
        // the default.
        EXPECT_EQ(death.m_uKillerGuid, 999u);
    }
    {
        KX_Msg_Actor_Respawn respawn;
        Tavik_DataReader reader(zeros.data(), KX_Msg_Actor_Respawn::kDataSize - 1);
        EXPECT_FALSE(respawn.Read(reader));
    }
    {
        KX_Msg_Actor_Speech speech;
        Tavik_DataReader reader(zeros.data(), KX_Msg_Actor_Speech::kDataSize - 1);
        EXPECT_FALSE(speech.Read(reader));
    }
    {
        KX_Msg_Actor_ThrownGrenade grenade;
        Tavik_DataReader reader(zeros.data(), KX_Msg_Actor_ThrownGrenade::kDataSize - 1);
        EXPECT_FALSE(grenade.Read(reader));
    }
    // Each payload fills exactly its size.
    KX_Msg_Actor_Respawn respawn;
    EXPECT_EQ(Encode(respawn).size(), 32u);
    KX_Msg_Actor_Death death;
    // The 24 bytes are a direction of three floats (12) and the weapon, killer and bone at four
    // bytes each.
    EXPECT_EQ(Encode(death).size(), 24u);
}

}  // namespace KX_ServerEntity_Actor_test_scope
}  // namespace
