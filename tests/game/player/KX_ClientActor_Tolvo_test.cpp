// The player character as other machines see it: the update message (news only, the syringe jab and the
// throw layer, the underslung weapon, the network slot, the flak cannon, the fire), the motion slot it
// chooses itself, the posing of hips and head, and what a cut-short secondary animation tells the weapon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_WeaponEphemeron.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Msg_KillMove_Play.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_Message_Tolvo_ClientUpdate.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_Underslung.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientActor_Tolvo_test_scope {

// The character gets this GUID in SetUp, and every weapon built here names it as its owner. The
// two GUIDs after it are taken as well: kGuid + 1 by the arriving character and the kill move's
// victim, kGuid + 2 by the uninitialised one.
constexpr uint32_t kGuid = 6400;
// One name serves as the skin, the animation table's key and the skin hash in each update. All
// three are hashed from this string, so they have to stay the same or the updates would name
// another body.
constexpr const char* kSkin = "tolvo_skirmer";
constexpr float kPi = 3.14159265f;

// A weapon that notes what it is told.
class NotedWeapon : public KX_Weapon {
public:
    NotedWeapon(uint32_t owner, uint32_t type) : KX_Weapon(owner, type) {}
    // Neither override calls the base, so the weapon's own state stays put and the list holds just
    // the calls the character made, in order.
    void RequestAbortReload() override { m_xCalls.push_back("abort reload"); }
    void ResetToIdle() override { m_xCalls.push_back("idle"); }
    std::vector<std::string> m_xCalls;
};

// The character with seams for the frame state the test sets and the layers it counts.
class TestTolvo : public KX_ClientActor_Tolvo {
public:
    // The layer is noted before the base runs, so a request the base refuses is counted too.
    // Overriding this one form hides the base's other overloads, which is why the using line below
    // is needed for the tests' five-argument calls.
    int32_t AddSecondaryAnim(uint32_t layer, int32_t mode, float weight) override {
        m_auAdded.push_back(layer);
        return KX_ClientActor_Tolvo::AddSecondaryAnim(layer, mode, weight);
    }
    using KX_ClientActor_Tolvo::AddSecondaryAnim;
    // Notes the hash and still starts the animation, so the test sees both the request and its
    // normal effect.
    void StartDazidiAnim(uint32_t hash, bool looped, bool blend) override {
        m_auDazidi.push_back(hash);
        KX_ClientActor_Tolvo::StartDazidiAnim(hash, looped, blend);
    }
    // The floor contact and the two answers below come from plain fields, so a test sets the
    // situation without running any physics.
    bool IsInContactWithFloor() const override { return m_bOnFloor; }
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    Tavik_Matrix_3x3 GetCurrentOrientation() const override { return m_xAim; }
    // ASSERT_TRUE returns from this helper alone. The calling test is marked as failed but runs on
    // with whatever slot was playing before.
    void SetPrimary(uint32_t slot) { ASSERT_TRUE(SetPrimaryAnim(slot, true, false, 0.0f)); }
    void SetState(uint32_t state) { m_uAnimState = state; }
    // Both parts are needed: off the floor, and how long already. The motion rows start at 0.3
    // seconds, while the kill move test starts at 0 and watches whether the time grows.
    void SetAirborne(float seconds) {
        m_bOnFloor = false;
        m_fTimeOffFloor = seconds;
    }
    // Changes the one bit and keeps the others, since the same word also holds flags the character
    // sets for itself.
    void SetHugging(bool hugging) { m_uWallFlags = hugging ? (m_uWallFlags | kWallFlagHugging) : (m_uWallFlags & ~kWallFlagHugging); }
    void SetCrouch(bool crouched) { SetHumanFlag(kHumanFlagCrouched, crouched); }
    void SetBody(const Tavik_Matrix_3x3& body) { m_xBodyOrientation = body; }
    // The held weapon is destroyed before the new one is stored, so a pointer a test kept to the
    // old weapon is dead after this call. Tests end with nullptr to destroy the last one.
    void GiveWeapon(KX_Weapon* weapon) {
        KX_Weapon::DestroyWeapon(m_pxWeapon);
        m_pxWeapon = weapon;
    }
    // Marks the animation as played out by hand, so a test can reach the end of a clip without
    // running time for its length.
    void FinishPrimary() { m_pxAnimation->GetPrimaryStatus()->m_uFlags |= Tavik_AnimationStatus::FLAG_FINISHED; }
    // The layer has to be playing when this is called, because the status found for its handle is
    // used without a check.
    void FinishLayer(uint32_t layer) {
        m_pxAnimation->FindStatus(GetSecondaryAnimHandle(layer))->m_uFlags |= Tavik_AnimationStatus::FLAG_FINISHED;
    }

    KX_Actor_Attachment_System* Attachments() const { return m_pxAttachments; }

    // Requests in the order they came, repeats included. Tests that compare the whole list clear
    // it first.
    std::vector<uint32_t> m_auAdded;
    std::vector<uint32_t> m_auDazidi;
    bool m_bOnFloor = true;
    Tavik_Vector_3 m_xVelocity;
    Tavik_Matrix_3x3 m_xAim;
};

// A stand-in for a flak cannon emplacement's client half.
class FlakStandIn : public Tavik_Entity_Client {
public:
    // Beyond the GUID, the classification is the only thing set, so it is what lets a bare client
    // entity pass for the emplacement.
    explicit FlakStandIn(uint32_t guid) : Tavik_Entity_Client(guid) { m_usClassification = 0x800B; }
    void Update() override {}
};

// Builds one character with a complete animation table and feeds it messages as encoded bytes, so
// decoding and handling are tested together. Tests pass rising times to Send, because an update
// that is not newer than the last is dropped.
class TolvoClient : public client_actor_test::ClientActorWorld {
protected:
    // The order matters: the base world first, then the skin and its table, and the character
    // last, because it is initialised with the hash of that skin. The primary slot is set only
    // after the table has clips for it.
    void SetUp() override {
        ClientActorWorld::SetUp();
        MakeSkin(kSkin);
        Tavik_AnimTable* const table =
            Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID(kSkin), 160, 24);
        ASSERT_NE(table, nullptr);
        // Each state needs its grid before the loops below write entries into it. The four states
        // cover the two the tests use, 0 for not aiming and 1 for aiming.
        for (uint32_t state = 0; state < 4; ++state) {
            ASSERT_TRUE(table->EnsureStateGrid(state));
        }
        table->m_uNumStates = 4;
        // Slots 0 to 99 cover the highest one the tests ask for, 89. The value 0x99, which is 153,
        // lies outside them and stands for no network slot. Each slot has a clip of its own,
        // shared by the four states.
        for (uint32_t slot = 0; slot < 100; ++slot) {
            const uint32_t clip = MakeClip(("tolvo_slot_" + std::to_string(slot)).c_str());
            for (uint32_t state = 0; state < 4; ++state) {
                table->SetEntry(state, slot, 0, clip);
            }
        }
        // These are the secondary layers the tests start, each filled for every slot so that a
        // layer can play whatever the primary animation is. A test that uses a further layer
        // should add it here.
        for (const uint32_t layer : {2u, 3u, 4u, 5u, 7u, 8u, 9u, 10u, 17u, 19u, 20u}) {
            const uint32_t clip = MakeClip(("tolvo_layer_" + std::to_string(layer)).c_str());
            for (uint32_t state = 0; state < 4; ++state) {
                for (uint32_t slot = 0; slot < 100; ++slot) {
                    table->SetEntry(state, slot, layer, clip);
                }
            }
        }
        // The constructor takes its GUID from this counter, so it has to be set before the
        // character is made.
        Tavik_Entity_System::NextClientGuid = kGuid;
        m_pxTolvo = new TestTolvo();
        m_pxTolvo->Initialise(Tavik_Vector_3(), 0.0f, 100.0f, Tavik_GetHashID(kSkin));
        m_pxTolvo->SetupAttachments();
        ASSERT_NE(m_pxTolvo->GetPosableAnimation(), nullptr);
        m_pxTolvo->SetPrimary(0);
        // This is the length of a frame, not a clock. The posing tests build their expected steps
        // on 0.1 seconds; message times are passed to Send separately.
        Tavik_Timers::s_fGameTime = 0.1f;
    }
    // The character goes first, while the world it was made in still stands.
    void TearDown() override {
        delete m_pxTolvo;
        ClientActorWorld::TearDown();
    }

    // The smallest update of a live character: active, wearing the skin built above, of a type
    // that counts as a friend. Fields not set here keep the message's defaults, which leave the
    // network slot at 0x99.
    KX_Message_Tolvo_ClientUpdate Update(float health = 100.0f) const {
        KX_Message_Tolvo_ClientUpdate update;
        update.m_fHealth = health;
        update.m_uSkin = Tavik_GetHashID(kSkin);
        update.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
        update.m_ucCharacterType = 3;
        return update;
    }
    // The expectation is only that the message is consumed, which holds for a stale update as
    // well. Whether it had an effect is for the caller to check.
    void Send(const KX_Message_Tolvo_ClientUpdate& update, float time) {
        std::vector<uint8_t> data = client_actor_test::Encode(update);
        EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxTolvo, KX_Message_Tolvo_ClientUpdate::kMessageID, data, time));
    }
    // Adds one flag to those the update already has and returns the same object. The bit's place
    // comes from KX_AnimFlag, so the tests need not know how flag 67, say, is spread over the four
    // words.
    static KX_Message_Tolvo_ClientUpdate& WithFlag(KX_Message_Tolvo_ClientUpdate& update, uint32_t flag) {
        KX_AnimFlag flags;
        flags.AddFlag(flag);
        for (uint32_t word = 0; word < 4; ++word) {
            update.m_auAnimFlags[word] |= flags.GetWord(word);
        }
        return update;
    }
    // Counts requests for the layer since the list was last cleared, whether or not the animation
    // is still playing.
    int Count(uint32_t layer) const {
        int count = 0;
        for (const uint32_t added : m_pxTolvo->m_auAdded) {
            count += added == layer ? 1 : 0;
        }
        return count;
    }

    TestTolvo* m_pxTolvo = nullptr;
};

// ---- The update message --------------------------------------------------------------------------------------

TEST_F(TolvoClient, AnUpdateAsOldAsTheLastIsIgnoredWholeWeaponAndFlagsIncluded) {
    Send(Update(80.0f), 1.0f);
    ASSERT_FLOAT_EQ(m_pxTolvo->GetHealth(), 80.0f);
    // This update differs in health, slot, weapon and a flag at once, so an update that was
    // dropped only in part would show in one of the checks below.
    KX_Message_Tolvo_ClientUpdate same = Update(50.0f);
    same.m_ucPrimaryAnim = 47;
    same.m_ucWeapon = 3;
    WithFlag(same, 0);
    // The time equals that of the last update, which is not newer, so nothing of it may be taken
    // over.
    Send(same, 1.0f);
    EXPECT_FLOAT_EQ(m_pxTolvo->GetHealth(), 80.0f);
    EXPECT_EQ(m_pxTolvo->GetNetworkSlot(), 0x99u);
    EXPECT_EQ(m_pxTolvo->GetWeapon(), nullptr);
    EXPECT_FALSE(m_pxTolvo->IsCrouched());
    // The same content with a newer time is accepted, which shows that the time alone was the
    // reason for ignoring it before.
    Send(same, 1.5f);
    EXPECT_FLOAT_EQ(m_pxTolvo->GetHealth(), 50.0f);
    EXPECT_TRUE(m_pxTolvo->IsCrouched());
}

TEST_F(TolvoClient, AMessageShorterThanItsLayoutIsConsumedWithoutEffect) {
    Send(Update(80.0f), 1.0f);
    KX_Message_Tolvo_ClientUpdate update = Update(20.0f);
    update.m_ucPrimaryAnim = 47;
    std::vector<uint8_t> data = client_actor_test::Encode(update);
    // Fifty-five bytes are fewer than the layout needs. The message still counts as consumed, yet
    // neither the health nor the slot it carries may be applied.
    data.resize(55);
    EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxTolvo, KX_Message_Tolvo_ClientUpdate::kMessageID, data, 2.0f));
    EXPECT_FLOAT_EQ(m_pxTolvo->GetHealth(), 80.0f);
    EXPECT_EQ(m_pxTolvo->GetNetworkSlot(), 0x99u);

    // Three bytes are one short of the four-byte state this message carries, so the first delivery
    // must change nothing. The two complete ones after it switch the hologram on with state 0 and
    // off again with state 2.
    std::vector<uint8_t> mode = {0, 0, 0};
    EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxTolvo, 0x808F, mode, 3.0f));
    EXPECT_FALSE(m_pxTolvo->IsHoloDecoy());
    mode = {0, 0, 0, 0};
    EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxTolvo, 0x808F, mode, 4.0f));
    EXPECT_TRUE(m_pxTolvo->IsHoloDecoy()) << "state 0: the character is the hologram";
    mode = {0, 0, 0, 2};
    EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxTolvo, 0x808F, mode, 5.0f));
    EXPECT_FALSE(m_pxTolvo->IsHoloDecoy());

    // Eleven bytes are too few for a kill move message. It is consumed, and the character must not
    // be left with a kill move.
    std::vector<uint8_t> killMove(11, 0);
    EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxTolvo, 0x805F, killMove, 6.0f));
    EXPECT_EQ(m_pxTolvo->GetKillMove(), nullptr);
}

TEST_F(TolvoClient, TheHealthPackFlagJabsOncePerRisingEdgeAndTheThrowFlagOnlyWhenTheThrowIsNotPlaying) {
    KX_Message_Tolvo_ClientUpdate jab = Update();
    WithFlag(jab, 67);
    // The jab starts when the flag is set now and was not set in the update before. The four sends
    // give on, on, off, on: two rising edges, so the count goes 1, 1, 1, 2.
    Send(jab, 1.0f);
    Send(jab, 2.0f);
    EXPECT_EQ(Count(8), 1) << "a repeated flag starts the jab once";
    Send(Update(), 3.0f);
    Send(jab, 4.0f);
    EXPECT_EQ(Count(8), 2);

    KX_Message_Tolvo_ClientUpdate throwing = Update();
    WithFlag(throwing, 40);
    // The throw follows another rule than the jab: what matters is whether layer 17 is playing,
    // not whether the flag is new. The held flag does nothing at 6.0 and starts the throw again at
    // 7.0, with no update without the flag in between.
    Send(throwing, 5.0f);
    ASSERT_TRUE(m_pxTolvo->IsSecondaryPlaying(17));
    Send(throwing, 6.0f);
    EXPECT_EQ(Count(17), 1) << "not while the throw plays";
    m_pxTolvo->FinishLayer(17);
    Send(throwing, 7.0f);
    EXPECT_EQ(Count(17), 2);
}

TEST_F(TolvoClient, TheRifleTakesTheUnderslungWeaponTheUpdateNames) {
    KX_Message_Tolvo_ClientUpdate update = Update();
    // Weapon number 3 has to produce the rifle class, as the cast below checks; the underslung
    // byte is then passed on to it.
    update.m_ucWeapon = 3;
    update.m_ucUnderslung = 5;
    Send(update, 1.0f);
    auto* const rifle = dynamic_cast<KX_Weapon_Dodeza*>(m_pxTolvo->GetWeapon());
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->GetUnderslungWeaponType(), 5u);
    // The weapon byte stays 3, so the rifle is kept and the pointer remains good. Only the
    // underslung part changes, and 0 takes it off.
    update.m_ucUnderslung = 0;
    Send(update, 2.0f);
    EXPECT_EQ(rifle->GetUnderslungWeaponType(), 0u);
}

TEST_F(TolvoClient, ANetworkSlotIsDictatedUntilAnUpdateSaysNone) {
    KX_Message_Tolvo_ClientUpdate update = Update();
    // A slot set by the network turns the network flag on and the scaling of the animation by
    // speed off. Both have to swing back when 0x99 arrives, or the character's own walk would no
    // longer match its speed.
    update.m_ucPrimaryAnim = 47;
    Send(update, 1.0f);
    EXPECT_EQ(m_pxTolvo->GetNetworkSlot(), 47u);
    EXPECT_NE(m_pxTolvo->GetWallFlags() & KX_ClientActor_Tolvo::kFlagNetworkAnim, 0u);
    EXPECT_FALSE(m_pxTolvo->TestActorFlag(KX_ClientEntity_Actor::kFlagScaleAnimBySpeed));
    update.m_ucPrimaryAnim = 0x99;
    Send(update, 2.0f);
    EXPECT_EQ(m_pxTolvo->GetNetworkSlot(), 0x99u);
    EXPECT_EQ(m_pxTolvo->GetWallFlags() & KX_ClientActor_Tolvo::kFlagNetworkAnim, 0u);
    EXPECT_TRUE(m_pxTolvo->TestActorFlag(KX_ClientEntity_Actor::kFlagScaleAnimBySpeed));
}

TEST_F(TolvoClient, InsideAFlakCannonTheCharacterIsHidden) {
    FlakStandIn flak(7100);
    Send(Update(), 1.0f);
    EXPECT_FALSE(m_pxTolvo->IsInvisible());
    // Naming the emplacement hides nothing by itself in this test; the update sent next is what
    // the check relies on.
    m_pxTolvo->SetTakeFocusObject(7100);
    Send(Update(), 2.0f);
    EXPECT_TRUE(m_pxTolvo->IsInvisible());
    m_pxTolvo->SetTakeFocusObject(999);
}

// Nothing probed yet is a wall at distance 0 in every field; only a reset of the detection means no wall.
TEST_F(TolvoClient, ANewCharactersWallRecordIsAllZeroAndAResetMeansNoWall) {
    // A GUID of its own keeps this character apart from the one made in SetUp. It is deliberately
    // left uninitialised, so the values read are those the constructor leaves.
    Tavik_Entity_System::NextClientGuid = kGuid + 2;
    TestTolvo fresh;
    EXPECT_EQ(fresh.GetWallDistance(), 0.0f);
    EXPECT_EQ(fresh.GetWallData().m_fHeight, 0.0f);
    EXPECT_EQ(fresh.GetWallData().m_xNormal, Tavik_Vector_3());
    // The reset puts the wall 1.0e30 away, which is further than any real reach. Code that reads
    // the distance must therefore not take a new character's 0 for the absence of a wall.
    fresh.ResetWallDetection();
    EXPECT_EQ(fresh.GetWallDistance(), 1.0e30f);
}

// ---- Out of play ---------------------------------------------------------------------------------------------

// A character is out of play from a multiplayer forced death, or from its arrival in a multiplayer game,
// until the server respawns it: hidden whatever the updates say, and a death message then is no new death.
TEST_F(TolvoClient, OutOfPlayTheCharacterStaysHiddenAndADeathMessageIsNoNewDeathUntilTheRespawn) {
    struct Row {
        const char* name;
        bool created;  // arrives by the multiplayer create instead of being forced dead
    };
    // Both ways out of play run through the same checks, so a change to one path that forgets the
    // other shows up under its row name.
    const Row rows[] = {{"forced dead", false}, {"arriving", true}};
    // One clock for both rows. It is raised inside each send, so every message is newer than the
    // one before and none is dropped for its age.
    float time = 1.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KX_ClientActor_Tolvo* character = m_pxTolvo;
        if (row.created) {
            // The multiplayer setting is needed only while Create runs, since that is where the
            // character is put out of play. It is set back at once so the rest of the row runs
            // under game type 0.
            KX_Settings::s_eGameType = 1;
            Tavik_Entity_System::NextClientGuid = kGuid + 1;
            character = KX_ClientActor_Tolvo::Create(Tavik_Vector_3(), 0.0f, 100.0f, Tavik_GetHashID(kSkin), 0);
            KX_Settings::s_eGameType = 0;
            ASSERT_NE(character, nullptr);
        } else {
            // An update comes first so that the character is known to be visible. Without it the
            // later check for being hidden could pass for the wrong reason.
            Send(Update(), time += 1.0f);
            ASSERT_FALSE(character->IsInvisible());
            KX_PlayerActors::MakeAllPlayersDeadForMultiplayer(false);
        }
        EXPECT_TRUE(character->IsActorDead());
        EXPECT_TRUE(character->IsInvisible());

        // The character counts as dead already, so this message must leave the health at 100
        // instead of running the death a second time.
        std::vector<uint8_t> death = client_actor_test::Encode(KX_Msg_Actor_Death{});
        EXPECT_TRUE(client_actor_test::DeliverTo(*character, KX_Msg_Actor_Death::kMessageID, death, time += 1.0f));
        EXPECT_EQ(character->GetHealth(), 100.0f) << "the death message is not handled as a new death";
        // The same bytes are sent before and after the respawn. The first time the character stays
        // hidden and the second time it appears, so the respawn message is what makes the
        // difference.
        std::vector<uint8_t> update = client_actor_test::Encode(Update());
        EXPECT_TRUE(client_actor_test::DeliverTo(*character, KX_Message_Tolvo_ClientUpdate::kMessageID, update,
                                                 time += 1.0f));
        EXPECT_TRUE(character->IsInvisible()) << "an update of a live character does not show it";

        KX_Msg_Actor_Respawn respawn;
        respawn.m_fHealth = 100.0f;
        std::vector<uint8_t> respawnData = client_actor_test::Encode(respawn);
        EXPECT_TRUE(client_actor_test::DeliverTo(*character, KX_Msg_Actor_Respawn::kMessageID, respawnData, time += 1.0f));
        EXPECT_TRUE(client_actor_test::DeliverTo(*character, KX_Message_Tolvo_ClientUpdate::kMessageID, update,
                                                 time += 1.0f));
        EXPECT_FALSE(character->IsActorDead());
        EXPECT_FALSE(character->IsInvisible()) << "in play again";
        if (row.created) {
            // The arriving character was made by this test and is deleted here; the other one
            // belongs to the fixture.
            delete character;
        }
    }
}

TEST_F(TolvoClient, TheBurningBitStartsOneFireAndEndsIt) {
    // The fire needs a running effect system, so the effects and the photon system are started for
    // this test alone and shut down again at its end.
    Tavik_PFX_System::ClearAllEffects();
    Tavik_PFX_System::Initialise();
    Tavik_Photon_System::Initialise();
    KX_Message_Tolvo_ClientUpdate update = Update();
    update.m_usFlags |= KX_Message_Actor_ClientUpdate::FLAG_BURNING;
    Send(update, 1.0f);
    // The handle is 0 when nothing burns, so a value other than 0 shows that an effect was
    // started.
    const uint32_t fire = m_pxTolvo->GetFireEffect();
    EXPECT_NE(fire, 0u);
    // The bit stays set for as long as the character burns. An unchanged handle shows that a
    // repeated bit does not start a new fire with each update.
    Send(update, 2.0f);
    EXPECT_EQ(m_pxTolvo->GetFireEffect(), fire) << "one fire";
    Send(Update(), 3.0f);
    EXPECT_EQ(m_pxTolvo->GetFireEffect(), 0u);
    Tavik_PFX_System::Shutdown();
    Tavik_Photon_System::Shutdown();
}

TEST_F(TolvoClient, OnlyTheSoldiersOfThePlayersSideAreFriends) {
    struct Row {
        uint8_t type;
        bool hostile;
    };
    float time = 1.0f;
    // Type 4 sits between the friendly 3 and 5, and 32 follows the friendly 31. These neighbours
    // catch a rule written as a range instead of a list.
    for (const Row row : {Row{3, false}, Row{5, false}, Row{21, false}, Row{30, false}, Row{31, false},
                          Row{4, true}, Row{32, true}, Row{9, true}}) {
        KX_Message_Tolvo_ClientUpdate update = Update();
        update.m_ucCharacterType = row.type;
        Send(update, time);
        // Each row needs a newer time, or its type would be ignored and the answer of the previous
        // row would be tested again.
        time += 1.0f;
        EXPECT_EQ(m_pxTolvo->IsHostile(999), row.hostile) << "type " << int(row.type);
    }
}

// ---- The motion slot -------------------------------------------------------------------------------------------

struct MotionRow {
    const char* name;
    Tavik_Vector_3 velocity;
    bool aiming;
    bool crouched;
    bool hugging;
    float airborne;  // seconds off the floor; 0 on it
    // The slot already playing is part of the input. The first two rows have the same velocity and
    // state, yet end in 2 or 1 depending on whether the character was walking backwards before.
    uint32_t current;
    uint32_t expected;
};

class TolvoMotion : public TolvoClient, public ::testing::WithParamInterface<MotionRow> {};

TEST_P(TolvoMotion, ChoosesTheSlotFromTheMotion) {
    const MotionRow& row = GetParam();
    // State 1 is the aiming one. It decides whether motion straight back is walked backwards or by
    // turning round.
    m_pxTolvo->SetState(row.aiming ? 1 : 0);
    m_pxTolvo->SetCrouch(row.crouched);
    m_pxTolvo->SetHugging(row.hugging);
    if (row.airborne > 0.0f) {
        // SetAirborne also takes the character off the floor, so it is called only for rows that
        // start in the air.
        m_pxTolvo->SetAirborne(row.airborne);
    }
    m_pxTolvo->SetPrimary(row.current);
    m_pxTolvo->UpdateMotionAnims(row.velocity);
    EXPECT_EQ(m_pxTolvo->GetPrimaryAnim(), row.expected);
}

// k = facing . direction of motion; -0.15 is backwards for a character already going backwards (it holds
// up to 0.1), forwards for one that is not (it turns back only at -0.2).
const float kBackX = std::sqrt(1.0f - 0.15f * 0.15f);
// With the default facing along +z, the z part of a unit velocity is k itself. Falling speed is
// positive y, because y points down: 4 is enough to fall after 0.3 seconds and 3 is not. Against a
// wall only the sideways part counts, so the crouched row moving along z idles in 19. Negative x
// leads to 20 crouched and to 41, then 11, standing.
INSTANTIATE_TEST_SUITE_P(
    Slots, TolvoMotion,
    ::testing::Values(
        MotionRow{"KMinus0_15FromBackwardsWalkStaysBackwards", {kBackX, 0.0f, -0.15f}, true, false, false, 0.0f, 2, 2},
        MotionRow{"KMinus0_15FromStandingGoesForwards", {kBackX, 0.0f, -0.15f}, true, false, false, 0.0f, 0, 1},
        MotionRow{"StraightBackWhileAimingWalksBackwards", {0.0f, 0.0f, -1.0f}, true, false, false, 0.0f, 0, 2},
        MotionRow{"StraightBackNotAimingTurnsAndWalks", {0.0f, 0.0f, -1.0f}, false, false, false, 0.0f, 0, 1},
        MotionRow{"AirborneFor0_3FallingAt4Falls", {0.0f, 4.0f, 0.0f}, false, false, false, 0.3f, 0, 38},
        MotionRow{"AirborneFor0_3FallingAt3KeepsItsSlot", {0.0f, 3.0f, 0.0f}, false, false, false, 0.3f, 0, 0},
        MotionRow{"CrouchedHugWithNoSidewaysMotionIdles", {0.0f, 0.0f, 1.0f}, false, true, true, 0.0f, 20, 19},
        MotionRow{"CrouchedHugToTheLeft", {-1.0f, 0.0f, 0.0f}, false, true, true, 0.0f, 19, 20},
        MotionRow{"StandingHugAtRest", {0.0f, 0.0f, 0.0f}, false, false, true, 0.0f, 11, 10},
        MotionRow{"StandingHugStartsToTheSideOnce", {-1.0f, 0.0f, 0.0f}, false, false, true, 0.0f, 10, 41},
        MotionRow{"StandingHugStillStartingKeepsTheStart", {-1.0f, 0.0f, 0.0f}, false, false, true, 0.0f, 41, 41},
        MotionRow{"StandingHugFromElsewhereMovesAtOnce", {1.0f, 0.0f, 0.0f}, false, false, true, 0.0f, 0, 12},
        MotionRow{"StillNotHuggingStands", {0.0f, 0.0f, 0.0f}, false, false, false, 0.0f, 1, 0},
        MotionRow{"StillCrouchedCrouches", {0.0f, 0.0f, 0.0f}, false, true, false, 0.0f, 1, 6}),
    [](const ::testing::TestParamInfo<MotionRow>& info) { return std::string(info.param.name); });

TEST_F(TolvoClient, TheHugStartTurnsIntoTheMoveOnceItHasPlayed) {
    m_pxTolvo->SetHugging(true);
    m_pxTolvo->SetPrimary(41);
    // Without this mark slot 41 would be kept, as the row for a start still playing shows. Once it
    // is finished, the same motion to the left leads to 11.
    m_pxTolvo->FinishPrimary();
    m_pxTolvo->UpdateMotionAnims(Tavik_Vector_3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pxTolvo->GetPrimaryAnim(), 11u);
}

TEST_F(TolvoClient, AOneShotNetworkSlotEndsInItsFrameButTheHeldOnesNeverEndByThemselves) {
    KX_Message_Tolvo_ClientUpdate update = Update();
    update.m_ucPrimaryAnim = 13;
    Send(update, 1.0f);
    m_pxTolvo->UpdateMotionAnims(Tavik_Vector_3());
    ASSERT_EQ(m_pxTolvo->GetPrimaryAnim(), 13u);
    // The finished one-shot has to be dropped and replaced within a single UpdateMotionAnims call.
    // If the new choice waited a frame, the character would stand in the ended animation for that
    // frame.
    m_pxTolvo->FinishPrimary();
    m_pxTolvo->UpdateMotionAnims(Tavik_Vector_3());
    EXPECT_EQ(m_pxTolvo->GetNetworkSlot(), 0x99u);
    EXPECT_EQ(m_pxTolvo->GetPrimaryAnim(), 0u) << "the character chooses again in the same frame";

    float time = 2.0f;
    // These twelve slots are poses that last until an update replaces them. Finishing the clip
    // must leave both the network slot and the primary animation alone, unlike slot 13 above.
    for (const uint32_t held : {47u, 48u, 49u, 50u, 72u, 73u, 74u, 75u, 76u, 77u, 81u, 89u}) {
        update.m_ucPrimaryAnim = static_cast<uint8_t>(held);
        Send(update, time);
        time += 1.0f;
        m_pxTolvo->UpdateMotionAnims(Tavik_Vector_3());
        m_pxTolvo->FinishPrimary();
        m_pxTolvo->UpdateMotionAnims(Tavik_Vector_3());
        EXPECT_EQ(m_pxTolvo->GetPrimaryAnim(), held);
        EXPECT_EQ(m_pxTolvo->GetNetworkSlot(), held);
    }
}

// ---- Posing ----------------------------------------------------------------------------------------------------

TEST_F(TolvoClient, AimingClampsTheHipsToAnEighthTurnAndTurnsTheBodyPastAQuarter) {
    KX_Animation_Posable* const posable = m_pxTolvo->GetPosableAnimation();
    // Posing is switched on by hand here, so that UpdateDynamicOrientations has hips and a head to
    // turn.
    posable->m_bPosable = true;
    m_pxTolvo->SetState(1);
    // The aim: 120 degrees to the side and pitched 1.0 down.
    m_pxTolvo->m_xAim = KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(1.0f, 2.0f * kPi / 3.0f, 0.0f));
    // The body starts at yaw 0 and the aim is at 120 degrees. The hips take at most 90 of them and
    // the body the remaining 30, about 0.524 radians. The pitch of 1.0 is cut to an eighth turn,
    // about 0.785. The head stays straight while aiming.
    m_pxTolvo->UpdateDynamicOrientations();
    EXPECT_NEAR(posable->GetHipOrient().x, kPi / 4.0f, 1.0e-4f);
    EXPECT_NEAR(posable->GetHipOrient().y, kPi / 2.0f, 1.0e-4f);
    EXPECT_EQ(posable->GetHeadOrient(), Tavik_Vector_3());
    const float bodyYaw = KX_ClientEntity_Actor::ToEuler(m_pxTolvo->GetBodyOrientation()).y;
    EXPECT_NEAR(bodyYaw, 2.0f * kPi / 3.0f - kPi / 2.0f, 1.0e-4f) << "the body turned the rest of the way";
}

TEST_F(TolvoClient, WithTheAimBehindTheHeadAndHipsRelaxInsteadOfTwisting) {
    KX_Animation_Posable* const posable = m_pxTolvo->GetPosableAnimation();
    posable->m_bPosable = true;
    // Angles that are not zero are put in first, so that relaxing can be told from never having
    // been posed.
    posable->GetHipOrient() = Tavik_Vector_3(0.2f, 0.4f, 0.1f);
    posable->GetHeadOrient() = Tavik_Vector_3(0.3f, 0.6f, 0.05f);
    m_pxTolvo->m_xAim = KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, 0.8f * kPi, 0.0f));
    // The aim is 144 degrees away, too far to follow. Each angle is multiplied by 1 - 2 * 0.1 =
    // 0.8, so 0.4 becomes 0.32 and 0.3 becomes 0.24.
    m_pxTolvo->UpdateDynamicOrientations();
    // dt 0.1: each angle loses a fifth; z is kept.
    EXPECT_NEAR(posable->GetHipOrient().y, 0.32f, 1.0e-5f);
    EXPECT_NEAR(posable->GetHeadOrient().x, 0.24f, 1.0e-5f);
    EXPECT_NEAR(posable->GetHeadOrient().z, 0.05f, 1.0e-6f);

    // An aim 45 degrees aside: the head follows 0.7 of it, clamped to an eighth turn.
    posable->GetHeadOrient() = Tavik_Vector_3();
    // Both start from zero again, so the result is one step alone: rate 2 times the frame of 0.1
    // seconds times the target.
    posable->GetHipOrient() = Tavik_Vector_3();
    m_pxTolvo->m_xAim = KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, kPi / 4.0f, 0.0f));
    m_pxTolvo->UpdateDynamicOrientations();
    // Head and hips share the turn 0.7 to 0.3. For 45 degrees the targets are about 0.550 and
    // 0.236, and one step covers a fifth of each: about 0.110 and 0.047.
    EXPECT_NEAR(posable->GetHeadOrient().y, 2.0f * 0.7f * (kPi / 4.0f) * 0.1f, 1.0e-5f);
    EXPECT_NEAR(posable->GetHipOrient().y, 2.0f * 0.3f * (kPi / 4.0f) * 0.1f, 1.0e-5f);
}

// ---- Cut-short secondary animations ---------------------------------------------------------------------------

TEST_F(TolvoClient, ACutShortSecondaryAnimationTellsTheWeaponAndAFinishedOneDoesNot) {
    struct Row {
        uint32_t layer;
        bool finished;
        std::vector<std::string> calls;
    };
    // Layer 2 is the reload and has to be aborted as one; six other layers send the weapon back to
    // idle; layers 5 and 7 do not concern it. The finished row shows that an animation that ran to
    // its end reports nothing.
    const Row rows[] = {
        {2, false, {"abort reload"}}, {2, true, {}},      {3, false, {"idle"}}, {4, false, {"idle"}},
        {9, false, {"idle"}},         {10, false, {"idle"}}, {19, false, {"idle"}}, {20, false, {"idle"}},
        {5, false, {}},               {7, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("layer " + std::to_string(row.layer) + (row.finished ? " finished" : " running"));
        // Each row gets a new weapon with an empty list. The one from the row before is destroyed
        // when this one is handed over.
        auto* const weapon = new NotedWeapon(kGuid, 1);
        m_pxTolvo->GiveWeapon(weapon);
        // A handle of 0 or more means the layer really runs. If it did not, a removal that tells
        // the weapon nothing would prove nothing.
        ASSERT_GE(m_pxTolvo->AddSecondaryAnim(row.layer, 1.0f, false, true, true), 0);
        if (row.finished) {
            m_pxTolvo->FinishLayer(row.layer);
        }
        EXPECT_TRUE(m_pxTolvo->RemoveSecondaryAnim(row.layer, false));
        EXPECT_EQ(weapon->m_xCalls, row.calls);
    }
    m_pxTolvo->GiveWeapon(nullptr);
}

// ---- Underslung changes ---------------------------------------------------------------------------------------

TEST_F(TolvoClient, LoadingAndUnloadingAnUnderslungWeaponAnimateTheCharacterAndItsBackpack) {
    // A remote player's rifle: its owner has no local player actor, so no move or table refuses the change.
    auto* const rifle = new KX_Weapon_Dodeza(kGuid);
    m_pxTolvo->GiveWeapon(rifle);
    // The comparisons below are against the whole list, so whatever was noted while the rifle was
    // handed over has to go.
    m_pxTolvo->m_auAdded.clear();
    // This only records the wish; the rifle acts on it in its next Update. That single call moves
    // the rifle and the new underslung weapon into their loading states and starts both
    // animations.
    rifle->SetRequestedUnderslung(KX_WEAPON_SHOTGUN);
    rifle->Update();
    ASSERT_EQ(rifle->GetState(), KX_Weapon_Dodeza::STATE_LOADING_ATTACHMENT);
    ASSERT_NE(rifle->GetUnderslungWeapon(), nullptr);
    EXPECT_EQ(rifle->GetUnderslungWeapon()->GetState(), KX_Weapon_Underslung::STATE_LOADING);
    EXPECT_EQ(m_pxTolvo->m_auAdded, std::vector<uint32_t>{3u}) << "the owner's loading state";
    EXPECT_EQ(m_pxTolvo->m_auDazidi, std::vector<uint32_t>{0x695B4F44u}) << "the backpack's loading animation";

    // The loop is limited to five updates, so a rifle that never returns to idle fails the check
    // after it instead of hanging the test.
    for (int frame = 0; frame < 5 && rifle->GetState() != KX_Weapon::STATE_IDLE; ++frame) {
        rifle->Update();
    }
    ASSERT_EQ(rifle->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    // Both lists are emptied again, so that what follows holds only the unloading: layer 4 on the
    // character and another hash on the backpack.
    m_pxTolvo->m_auAdded.clear();
    m_pxTolvo->m_auDazidi.clear();
    // Requesting 0 asks for no underslung weapon, which takes the rifle through its unloading
    // state.
    rifle->SetRequestedUnderslung(0);
    rifle->Update();
    ASSERT_EQ(rifle->GetState(), KX_Weapon_Dodeza::STATE_UNLOADING_ATTACHMENT);
    EXPECT_EQ(m_pxTolvo->m_auAdded, std::vector<uint32_t>{4u}) << "the owner's unloading state";
    EXPECT_EQ(m_pxTolvo->m_auDazidi, std::vector<uint32_t>{0xA5D7E175u});
    m_pxTolvo->GiveWeapon(nullptr);
}

TEST_F(TolvoClient, ABarrelUnloadingCutShortShowsTheSilencerOnlyWhileItIsFitted) {
    KX_Actor_Attachment_System* const attachments = m_pxTolvo->Attachments();
    ASSERT_NE(attachments, nullptr);
    // Each rifle takes its parts, the barrel model among them, off the body when it goes.
    const auto hangSilencerModel = [&] {
        // The model is added only if it is missing, since whether it still hangs there depends on
        // what the last rifle took with it.
        if (!attachments->AttachmentExists(KX_Weapon_Dodeza::kBarrelAttachmentModel)) {
            auto* const silencer = new Tavik_Animation(Tavik_GetHashID(kSkin));
            ASSERT_TRUE(attachments->AddAttachment(m_pxTolvo->GetPosableAnimation(),
                                                   KX_Weapon_Dodeza::kBarrelAttachmentModel, 0, silencer));
        }
    };
    for (const bool fitted : {true, false}) {
        SCOPED_TRACE(fitted ? "silencer fitted" : "no silencer");
        auto* const rifle = new KX_Weapon_Dodeza(kGuid);
        // The order counts: handing over the new rifle destroys the old one, which takes the
        // barrel model off the body. The model therefore has to be hung up after this line.
        m_pxTolvo->GiveWeapon(rifle);
        hangSilencerModel();
        if (fitted) {
            rifle->AttachSilencer();
        }
        // The model starts in the state opposite to the expected one: hidden with a silencer,
        // shown without. The check can then pass only if the cut-short animation really sets it.
        attachments->HideAttachment(KX_Weapon_Dodeza::kBarrelAttachmentModel, fitted);
        ASSERT_GE(m_pxTolvo->AddSecondaryAnim(10, 1.0f, false, true, true), 0);
        EXPECT_TRUE(m_pxTolvo->RemoveSecondaryAnim(10, false));
        EXPECT_EQ(attachments->IsAttachmentHidden(KX_Weapon_Dodeza::kBarrelAttachmentModel), !fitted);
    }
    // A finished unloading leaves the model as the rifle put it.
    auto* const rifle = new KX_Weapon_Dodeza(kGuid);
    m_pxTolvo->GiveWeapon(rifle);
    hangSilencerModel();
    // The model is shown although no silencer is fitted. Cutting the animation short would hide
    // it, so its staying visible shows that a finished one leaves it alone.
    attachments->HideAttachment(KX_Weapon_Dodeza::kBarrelAttachmentModel, false);
    ASSERT_GE(m_pxTolvo->AddSecondaryAnim(10, 1.0f, false, true, true), 0);
    m_pxTolvo->FinishLayer(10);
    EXPECT_TRUE(m_pxTolvo->RemoveSecondaryAnim(10, false));
    EXPECT_FALSE(attachments->IsAttachmentHidden(KX_Weapon_Dodeza::kBarrelAttachmentModel));
    m_pxTolvo->GiveWeapon(nullptr);
}

// ---- Kill moves -----------------------------------------------------------------------------------------------

TEST_F(TolvoClient, AKillMovePausesTheCharactersOwnUpdateUntilItEnds) {
    // Registered for the test's length: it leaves the registry again when it goes.
    KX_Cutscene_KillMove killMove(kGuid, kGuid + 1);
    ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(&killMove));
    // Naming the base class bypasses the virtual call, so only the general cutscene start runs and
    // not the kill move's own.
    killMove.KX_Cutscene::Initialise();  // started already: the message finds it playing
    Tavik_Cutscene_System::Update();
    char name[32];
    // The message carries only a hash, so the name must match the kill move's exactly. GUIDs 6400
    // and 6401 give killmove_00001900_00001901, which with its end takes 27 of the 32 characters.
    std::snprintf(name, sizeof(name), "killmove_%08x_%08x", kGuid, kGuid + 1);
    KX_Msg_KillMove_Play play;
    play.m_uVictimGUID = kGuid + 1;
    play.m_uNameHash = Tavik_GetHashID(name);
    play.m_ucCamerasDisabled = 1;
    std::vector<uint8_t> bytes = client_actor_test::Encode(play);
    ASSERT_TRUE(client_actor_test::DeliverTo(*m_pxTolvo, KX_Msg_KillMove_Play::kMessageID, bytes, 1.0f));

    // In the air the character counts its time off the floor, but only while its own update runs.
    m_pxTolvo->SetAirborne(0.0f);
    // Three frames pass while the time off the floor must stay at exactly 0. Had the character's
    // own update run in any of them, it would have grown.
    for (int frame = 0; frame < 3; ++frame) {
        m_pxTolvo->Update();
    }
    EXPECT_EQ(m_pxTolvo->GetTimeOffFloor(), 0.0f) << "the kill move holds the update";

    // Finishing is followed by an update of the cutscene system, and only then does the
    // character's update run. The check below relies on that order.
    killMove.Finish();
    Tavik_Cutscene_System::Update();
    m_pxTolvo->Update();
    EXPECT_GT(m_pxTolvo->GetTimeOffFloor(), 0.0f) << "and lets it go when it ends";

    // A message naming no kill move, or one cut short, starts nothing.
    KX_Msg_KillMove_Play unknown = play;
    // The message is complete and newer, and only its hash matches nothing. It must be consumed
    // without pausing the character.
    unknown.m_uNameHash = Tavik_GetHashID("no_such_kill_move");
    std::vector<uint8_t> unknownBytes = client_actor_test::Encode(unknown);
    EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxTolvo, KX_Msg_KillMove_Play::kMessageID, unknownBytes, 2.0f));
    std::vector<uint8_t> cut = client_actor_test::Encode(play);
    cut.resize(8);
    EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxTolvo, KX_Msg_KillMove_Play::kMessageID, cut, 3.0f));
    // One more frame has to add to the time. That shows at once that neither the unknown name nor
    // the message cut to 8 bytes holds the update.
    const float before = m_pxTolvo->GetTimeOffFloor();
    m_pxTolvo->Update();
    EXPECT_GT(m_pxTolvo->GetTimeOffFloor(), before);
}

// The weapon debris on the client, newest last.
std::vector<const KX_ClientEntity_WeaponEphemeron*> DroppedWeapons() {
    // The pieces belong to the entity list and are only pointed to here, so the result should be
    // used before anything is removed. Newest last rests on the order in which the list is walked.
    std::vector<const KX_ClientEntity_WeaponEphemeron*> found;
    for (Tavik_Hashed_List_ConstIt<Tavik_Entity_Client> it(Tavik_Entity_Client::s_xList.GetHashed()); !it.Done();
         it.Next()) {
        if (const auto* const piece = dynamic_cast<const KX_ClientEntity_WeaponEphemeron*>(it.GetCurrent())) {
            found.push_back(piece);
        }
    }
    return found;
}

TEST_F(TolvoClient, ASwappedOutUnderslungWeaponFallsAwayFromBelowTheBarrel) {
    // The character's skeleton gets the underslung weapon's marker, and a pose to find it in.
    Tavik_Hierarchy_Skin* const skin = m_pxTolvo->GetPosableAnimation()->GetSkin();
    ASSERT_NE(skin, nullptr);
    // The skin must have no markers yet, because the lines below replace the pointer without
    // looking at what it held.
    ASSERT_EQ(skin->m_iNumMarkers, 0);
    skin->m_pxMarkers = new Tavik_Hierarchy_Marker_Point[1];
    skin->m_pxMarkers[0].m_xPos = Tavik_Vector_3(0.2f, -1.0f, 0.3f);
    skin->m_pxMarkers[0].m_iBoneIndex = 0;
    skin->m_pxMarkers[0].m_uNameHash = KX_Weapon_Underslung::kUnderslungMarker;
    skin->m_iNumMarkers = 1;
    // The marker's place comes from the posed bones, so the skeleton is posed once at the origin.
    // With no offset and no turn the marker's own position is also its place in the world.
    m_pxTolvo->GetPosableAnimation()->Update(Tavik_Vector_3(), m_pxTolvo->GetBodyOrientation(), -1.0f, 0x03000000u);

    auto* const rifle = new KX_Weapon_Dodeza(kGuid);
    m_pxTolvo->GiveWeapon(rifle);
    // Attached directly instead of requested, so the shotgun is fitted at once and the loading
    // state is not part of this test.
    ASSERT_TRUE(rifle->AttachUnderslungWeapon(KX_WEAPON_SHOTGUN));
    // Counting first makes the check independent of debris that may already lie about.
    const size_t before = DroppedWeapons().size();
    rifle->SetRequestedUnderslung(KX_WEAPON_GRENADE_LAUNCHER);
    // One update is enough for the swap: the shotgun has fallen and the grenade launcher is
    // already fitted when it returns.
    rifle->Update();
    ASSERT_EQ(rifle->GetUnderslungWeaponType(), static_cast<uint32_t>(KX_WEAPON_GRENADE_LAUNCHER));
    const std::vector<const KX_ClientEntity_WeaponEphemeron*> dropped = DroppedWeapons();
    ASSERT_EQ(dropped.size(), before + 1) << "the shotgun drops as a piece of debris";
    const Tavik_Vector_3 at = dropped.back()->GetCurrentPosition();
    EXPECT_NEAR(at.x, 0.2f, 1.0e-4f);
    EXPECT_NEAR(at.y, -1.0f, 1.0e-4f);
    EXPECT_NEAR(at.z, 0.3f, 1.0e-4f);
    EXPECT_NEAR(dropped.back()->GetVelocity().z, -0.5f, 1.0e-4f) << "pushed back along the marker's forward axis";

    m_pxTolvo->GiveWeapon(nullptr);
}

}  // namespace KX_ClientActor_Tolvo_test_scope
}  // namespace
