/*
 * Feeds encoded messages to a client actor and checks what each does to its state: updates, death,
 * respawn, speech, status and messages meant for its weapon. A test fills a message struct, Encode
 * turns it into bytes, and Deliver hands them over with an id and a time; the actor's getters are
 * then read. A sound set and a weapon made for the tests note what the actor asks of them. Times
 * matter between calls, since an update at the time of the one before counts as late and is
 * applied only in part. Tests that need another actor build the Tavik_Message by hand and call
 * HandleMessage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_Euler_3.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/core/KX_NameIDs.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/sound/KX_Sound_DialogueController.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_Actor_Messages_test_scope {

using client_actor_test::ClientActorWorld;
using client_actor_test::Encode;
using client_actor_test::kGuid;
using client_actor_test::LayerActor;
using Bytes = std::vector<uint8_t>;

// A sound set that notes which voice sounds the actor asks it for: the hurt and death sounds pick their
// ids through these.
class NotingSounds : public KX_ClientActor_Sounds {
public:
    NotingSounds() : KX_ClientActor_Sounds(kDefaultSlotCount) {}
    // Returning 0 names no particular sound; the count is the result. Tests ask only whether it is
    // zero or above, not how often one hurt asks.
    Tavik_Sound_ID GetHurtSID() override {
        ++m_iHurtAsks;
        return 0;
    }
    // Weapon and hit are joined into one text, such as "3 body" or "5 head", so one comparison
    // checks the number of deaths, their source and the part hit.
    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool headHit) override {
        m_xDeaths.push_back(std::to_string(weapon) + (headHit ? " head" : " body"));
        return 0;
    }
    int m_iHurtAsks = 0;
    std::vector<std::string> m_xDeaths;
};

// A weapon of type 7 that notes what reaches it. An update must name weapon 7 for the actor to
// keep this object, and once given to the actor it is no longer the test's to delete.
class CountingWeapon : public KX_Weapon {
public:
    uint32_t GetType() const override { return 7; }
    // Ids are kept in order of arrival, so a test can compare the whole sequence.
    bool HandleMessage(const Tavik_Message* message) override {
        m_xIds.push_back(message->m_usID);
        return true;
    }
    void Reset() override { ++m_iResets; }
    std::vector<uint16_t> m_xIds;
    int m_iResets = 0;
};

// Builds a record with the skin the test actors use. A test whose actor holds a weapon must set
// m_ucWeapon itself, since a record with weapon 0 takes the weapon away.
KX_Message_Actor_ClientUpdate Update(const Tavik_Vector_3& position, float health, uint16_t flags) {
    KX_Message_Actor_ClientUpdate update;
    update.m_xPosition = position;
    update.m_fHealth = health;
    update.m_usFlags = flags;
    update.m_uSkin = Tavik_GetHashID(client_actor_test::kSkinName);
    return update;
}

constexpr uint16_t kActive = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;

// Keeps one actor with a noting sound set for each test. The cutscene system is started too,
// because a death reaches into the running kill moves.
class ActorMessages : public ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        Tavik_Cutscene_System::Initialise();
        m_pxActor = MakeActor();
        // The set the actor came with is deleted before it is replaced. The new one is left to the
        // actor, and m_pxSounds only looks at it, so it must not be used once the actor is gone.
        delete m_pxActor->GetSounds();
        m_pxSounds = new NotingSounds();
        m_pxActor->SetSoundSet(m_pxSounds);
    }
    void TearDown() override {
        // The actor goes while the cutscene system is still up, in the reverse order of SetUp.
        delete m_pxActor;
        Tavik_Cutscene_System::Shutdown();
        ClientActorWorld::TearDown();
    }

    // Delivers a message with the data (cut to `size` bytes when given) at the time.
    bool Deliver(uint16_t id, Bytes data, float time = 0.0f, int size = -1) {
        // A size of -1 leaves the data whole, while 0 would empty it. The data is a copy, so
        // cutting it does not touch the caller's bytes.
        if (size >= 0) {
            data.resize(static_cast<size_t>(size));
        }
        return client_actor_test::DeliverTo(*m_pxActor, id, data, time);
    }
    void SendUpdate(const KX_Message_Actor_ClientUpdate& update, float time) {
        // The actor must report the message as handled, and this holds for late updates too, which
        // also pass through here.
        EXPECT_TRUE(Deliver(KX_Message_Actor_ClientUpdate::kMessageID, Encode(update), time));
    }
    // By default bone 0 gives a body hit, and killer 999 is none of the actors made here.
    void SendDeath(uint32_t weapon, int32_t bone = 0, uint32_t killer = 999, float time = 5.0f) {
        KX_Msg_Actor_Death death;
        death.m_uWeapon = weapon;
        death.m_iBone = bone;
        death.m_uKillerGuid = killer;
        EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Encode(death), time));
    }
    // The mode decides how m_uWhat is read: 0 takes it as a category, 1 as a scripted line and 2
    // as a plain sound.
    void SendSpeech(uint32_t what, uint32_t mode) {
        KX_Msg_Actor_Speech speech;
        speech.m_uWhat = what;
        speech.m_uMode = mode;
        EXPECT_TRUE(Deliver(KX_Msg_Actor_Speech::kMessageID, Encode(speech)));
    }

    LayerActor* m_pxActor = nullptr;
    NotingSounds* m_pxSounds = nullptr;
};

// ---- Actor update ---------------------------------------------------------------------------------------

TEST_F(ActorMessages, UpdateMovesShowsAndCarriesTheRecord) {
    // Flags 1 and 3 are set and 0 is not, so the checks below show that each bit lands on its own
    // actor flag.
    KX_Message_Actor_ClientUpdate update = Update(Tavik_Vector_3(3.0f, 0.0f, -2.0f), 80.0f,
                                                  kActive | KX_Message_Actor_ClientUpdate::FLAG_KILL_MOVABLE_BY_1 |
                                                      KX_Message_Actor_ClientUpdate::FLAG_KILL_MOVABLE_BY_3);
    update.m_fYaw = 0.5f;
    update.m_xAnimFlags.AddFlag(12);
    update.m_ucCharacterType = 11;
    update.m_usSalvage = 30;
    SendUpdate(update, 1.0f);

    // Handed to the renderable, which interpolates toward it.
    EXPECT_EQ(m_pxActor->GetLastReportedPosition(), Tavik_Vector_3(3.0f, 0.0f, -2.0f));
    Tavik_Matrix_3x3 reported;
    m_pxActor->GetLastReportedOrientationMatrix(reported);
    // The yaw goes into a matrix and is turned back into angles, so 0.5 is compared with a small
    // tolerance.
    const Tavik_Euler_3 angles = KX_ClientEntity_Actor::ToEuler(reported);
    EXPECT_NEAR(angles.y, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(m_pxActor->GetHealth(), 80.0f);
    EXPECT_TRUE(m_pxActor->GetAnimFlags().CheckFlag(12));
    EXPECT_EQ(m_pxActor->GetCharacterType(), 11u);
    EXPECT_EQ(m_pxActor->GetSalvage(), 30u);
    EXPECT_FALSE(m_pxActor->IsInvisible());
    EXPECT_TRUE(m_pxActor->TestActorFlag(KX_ClientEntity_Actor::kFlagKillMovableBy1));
    EXPECT_TRUE(m_pxActor->TestActorFlag(KX_ClientEntity_Actor::kFlagKillMovableBy3));
    EXPECT_FALSE(m_pxActor->TestActorFlag(KX_ClientEntity_Actor::kFlagKillMovableBy0));

    // Inactive or paused as the record says.
    SendUpdate(Update(Tavik_Vector_3(3.0f, 0.0f, -2.0f), 80.0f, KX_Message_Actor_ClientUpdate::FLAG_PAUSED), 2.0f);
    EXPECT_FALSE(m_pxActor->IsActive());
    EXPECT_TRUE(m_pxActor->IsPaused());
    EXPECT_TRUE(m_pxActor->IsInvisible());
    // The second record carries FLAG_PAUSED alone, and the flag from the first record is gone: the
    // flags are replaced by each record, not added up.
    EXPECT_FALSE(m_pxActor->TestActorFlag(KX_ClientEntity_Actor::kFlagKillMovableBy1));
}

TEST_F(ActorMessages, ALateUpdateMovesTheActorButKeepsItsHealth) {
    SendUpdate(Update(Tavik_Vector_3(1.0f, 0.0f, 0.0f), 90.0f, kActive), 2.0f);
    // The late record differs in each field checked, so it shows which parts are taken: health
    // must stay 90 and not become 20, and salvage stay 0 and not become 99.
    KX_Message_Actor_ClientUpdate late = Update(Tavik_Vector_3(4.0f, 0.0f, 0.0f), 20.0f,
                                                KX_Message_Actor_ClientUpdate::FLAG_KILL_MOVABLE_BY_0);
    late.m_usSalvage = 99;
    late.m_xAnimFlags.AddFlag(5);
    // The same time as the first update is already enough to make this one late.
    SendUpdate(late, 2.0f);

    // (The pose goes to the renderable's interpolator all the same; it decides what a stale pose is worth.)
    EXPECT_FLOAT_EQ(m_pxActor->GetHealth(), 90.0f);
    EXPECT_EQ(m_pxActor->GetSalvage(), 0u);
    EXPECT_FALSE(m_pxActor->GetAnimFlags().CheckFlag(5));
    // Visibility and the flags follow even a late record.
    EXPECT_FALSE(m_pxActor->IsActive());
    EXPECT_TRUE(m_pxActor->IsInvisible());
    EXPECT_TRUE(m_pxActor->TestActorFlag(KX_ClientEntity_Actor::kFlagKillMovableBy0));
}

TEST_F(ActorMessages, TheWeaponHearsTheUpdateAndItsOwnMessages) {
    auto* const weapon = new CountingWeapon();
    m_pxActor->GiveWeapon(weapon);
    KX_Message_Actor_ClientUpdate update = Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 100.0f, kActive);
    update.m_ucWeapon = 7;
    SendUpdate(update, 1.0f);
    ASSERT_EQ(m_pxActor->GetWeapon(), weapon) << "the same type is kept";
    EXPECT_TRUE(Deliver(0x804A, Bytes{}));
    EXPECT_TRUE(Deliver(0x804B, Bytes{}));
    // The first id, 0x8043, is the update itself, passed on to the weapon before the two messages
    // that are meant for it alone.
    EXPECT_EQ(weapon->m_xIds, (std::vector<uint16_t>{0x8043, 0x804A, 0x804B}));

    // A late update does not reach it; weapon 0 takes it away.
    SendUpdate(update, 1.0f);
    // The repeated time 1.0 makes the update late, so the list stays at three ids.
    EXPECT_EQ(weapon->m_xIds.size(), 3u);
    update.m_ucWeapon = 0;
    // The actor destroys the weapon here, so the pointer must not be followed afterwards.
    SendUpdate(update, 2.0f);
    EXPECT_EQ(m_pxActor->GetWeapon(), nullptr);
}

TEST_F(ActorMessages, HurtSoundsByTheSizeOfTheLoss) {
    SendUpdate(Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 100.0f, kActive), 1.0f);
    // The first record only sets the health that later losses are measured from, so anything it
    // asked for is not counted.
    m_pxSounds->m_iHurtAsks = 0;

    // A loss of exactly 1.5 is large: it plays at once and leaves the timer alone.
    m_pxActor->SetHurtTimer(0.8f);
    SendUpdate(Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 98.5f, kActive), 2.0f);
    EXPECT_GT(m_pxSounds->m_iHurtAsks, 0);
    // Each update takes 0.1 off the timer, 0.8 to 0.7 here, although the message times lie a whole
    // second apart.
    EXPECT_NEAR(m_pxActor->GetHurtSoundTimer(), 0.7f, 1e-5f) << "only counted down";

    // A loss of 1.0 waits for the timer.
    m_pxSounds->m_iHurtAsks = 0;
    // 98.5 to 97.5 is a loss of 1.0, below the 1.5 that plays at once. The timer goes from 0.7 to
    // 0.6 and has not run out, so the actor stays silent.
    SendUpdate(Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 97.5f, kActive), 3.0f);
    EXPECT_EQ(m_pxSounds->m_iHurtAsks, 0);
    EXPECT_NEAR(m_pxActor->GetHurtSoundTimer(), 0.6f, 1e-5f);

    // Once the timer has run out it plays and the timer restarts between 1.0 and 2.5 s.
    m_pxActor->SetHurtTimer(0.05f);
    // The same loss of 1.0 is heard this time, because 0.05 less 0.1 puts the timer below zero.
    SendUpdate(Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 96.5f, kActive), 4.0f);
    EXPECT_GT(m_pxSounds->m_iHurtAsks, 0);
    // The new time varies within a range, so the bounds are checked and not a value.
    EXPECT_GE(m_pxActor->GetHurtSoundTimer(), 1.0f);
    EXPECT_LT(m_pxActor->GetHurtSoundTimer(), 2.5f);

    // A gain, or a death, is no hurt.
    m_pxSounds->m_iHurtAsks = 0;
    // The timer has already run out, so it cannot be what keeps the next two updates silent.
    m_pxActor->SetHurtTimer(-1.0f);
    SendUpdate(Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 99.0f, kActive), 5.0f);
    // 99 to 0 would be a large loss by its size, but health 0 is a death and is left to the death
    // message.
    SendUpdate(Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, kActive), 6.0f);
    EXPECT_EQ(m_pxSounds->m_iHurtAsks, 0);
}

TEST_F(ActorMessages, TheBurningEffectIsForgottenWhenTheFireGoesOut) {
    // The id only has to be non-zero: an actor that already holds a fire keeps it and starts no
    // other.
    m_pxActor->SetFireEffect(77);
    SendUpdate(Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 100.0f, kActive | KX_Message_Actor_ClientUpdate::FLAG_BURNING),
               1.0f);
    EXPECT_EQ(m_pxActor->GetFireEffect(), 77u) << "still burning: kept";
    SendUpdate(Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 100.0f, kActive), 2.0f);
    EXPECT_EQ(m_pxActor->GetFireEffect(), 0u);
}

// ---- Death and respawn ----------------------------------------------------------------------------------

TEST_F(ActorMessages, DeathSoundsBySource) {
    // Sound and bonus are decided apart: 84 and 90 are both silent, yet only 84 sets the salvage
    // flag. Weapon 3 stands for an ordinary kill.
    const struct {
        const char* name;
        uint32_t weapon;
        bool sound;
        bool salvageBonus;
    } cases[] = {
        {"a rifle kill", 3, true, false},
        {"salvage source", 84, false, true},
        {"silent source", 90, false, false},
    };
    uint32_t guid = 6300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new actor, because one that is already dead ignores a further death
        // message.
        LayerActor* const actor = MakeActor(guid++);
        delete actor->GetSounds();
        auto* const sounds = new NotingSounds();
        actor->SetSoundSet(sounds);
        KX_Msg_Actor_Death death;
        death.m_uWeapon = c.weapon;
        const Bytes data = Encode(death);
        Tavik_Message message;
        message.m_usID = KX_Msg_Actor_Death::kMessageID;
        message.m_uSize = static_cast<uint32_t>(data.size());
        // The message points straight into the vector, so the data must outlive the HandleMessage
        // call. The cast is needed only because the field is not const.
        message.m_pData = const_cast<uint8_t*>(data.data());
        EXPECT_TRUE(actor->HandleMessage(&message));
        EXPECT_EQ(sounds->m_xDeaths.size(), c.sound ? 1u : 0u);
        EXPECT_EQ(actor->TestActorFlag(KX_ClientEntity_Actor::kFlagKilledBySalvageSource), c.salvageBonus);
        // A silent death is still a death: this holds in all three cases.
        EXPECT_TRUE(actor->IsActorDead());
        delete actor;
    }
}

TEST_F(ActorMessages, DeathOnceClearsAndHides) {
    SendUpdate(Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 100.0f, kActive), 1.0f);
    // Set by hand on the living actor, so that the check after the death shows the animation flags
    // being cleared.
    m_pxActor->GetAnimFlags().AddFlag(30);
    SendDeath(3);
    EXPECT_FLOAT_EQ(m_pxActor->GetHealth(), 0.0f);
    EXPECT_TRUE(m_pxActor->IsActorDead());
    EXPECT_TRUE(m_pxActor->IsInvisible());
    EXPECT_FALSE(m_pxActor->GetAnimFlags().CheckFlag(30));
    EXPECT_EQ(m_pxSounds->m_xDeaths, (std::vector<std::string>{"3 body"}));

    // A second death message for the same death is ignored: one death sound.
    SendDeath(84);
    EXPECT_EQ(m_pxSounds->m_xDeaths.size(), 1u);
    // Source 84 would have set this flag if the second death had been taken.
    EXPECT_FALSE(m_pxActor->TestActorFlag(KX_ClientEntity_Actor::kFlagKilledBySalvageSource));
}

TEST_F(ActorMessages, AHeadShotIsTheHeadOrNeckBoneOfTheSkin) {
    // The rivu skin as the data registers it: under a name whose hash is the skin's fixed id.
    const std::string rivu = tools::NameForHash(KX_NameID::kRivu, "skin_", "");
    // With no name found there is nothing to register the skin under, so the test stops here.
    ASSERT_FALSE(rivu.empty());
    // The skin has to exist before the actor that is made with its name.
    MakeSkin(rivu.c_str());
    LayerActor* const actor = MakeActor(6400, rivu.c_str());
    delete actor->GetSounds();
    auto* const sounds = new NotingSounds();
    actor->SetSoundSet(sounds);
    KX_Msg_Actor_Death death;
    death.m_uWeapon = 5;
    death.m_iBone = 23;  // the head of the rivu skeleton
    const Bytes data = Encode(death);
    Tavik_Message message;
    message.m_usID = KX_Msg_Actor_Death::kMessageID;
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = const_cast<uint8_t*>(data.data());
    actor->HandleMessage(&message);
    // The message carries only a bone number; the actor turns it into a head hit by its skin's
    // skeleton.
    EXPECT_EQ(sounds->m_xDeaths, (std::vector<std::string>{"5 head"}));
    delete actor;
}

TEST_F(ActorMessages, DeathEndsTheKillMovesOfTheActorUnlessBySalvage) {
    // The first guid is the attacker and the second the victim. The fixture's actor is kGuid, so
    // it takes part in the first two moves, and the third is there to show that strangers' moves
    // go on.
    KX_Cutscene_KillMove asVictim(1234, kGuid);
    KX_Cutscene_KillMove asAttacker(kGuid, 4321);
    KX_Cutscene_KillMove others(1234, 4321);
    // The qualified call runs the base class's version and passes by any override in the kill
    // move.
    asVictim.KX_Cutscene::Initialise();  // started as a story scene would be, without its play message
    Tavik_Cutscene_System::Update();
    asAttacker.KX_Cutscene::Initialise();  // started as a story scene would be, without its play message
    Tavik_Cutscene_System::Update();
    others.KX_Cutscene::Initialise();  // started as a story scene would be, without its play message
    Tavik_Cutscene_System::Update();

    // Killed by the salvage source the kill move plays on (it is the kill move's own blow).
    LayerActor* const salvaged = MakeActor(kGuid + 1);
    // This move has a victim of its own, so the salvage death cannot touch the three moves above,
    // and the fixture's actor stays alive for the ordinary death below.
    KX_Cutscene_KillMove salvageMove(1234, kGuid + 1);
    salvageMove.KX_Cutscene::Initialise();  // started as a story scene would be, without its play message
    Tavik_Cutscene_System::Update();
    KX_Msg_Actor_Death bySalvage;
    bySalvage.m_uWeapon = 84;
    const Bytes data = Encode(bySalvage);
    Tavik_Message message;
    message.m_usID = KX_Msg_Actor_Death::kMessageID;
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = const_cast<uint8_t*>(data.data());
    salvaged->HandleMessage(&message);
    EXPECT_FALSE(salvageMove.IsFinished());

    // Weapon 3 is not the salvage source, so this death ends the moves in which the actor is
    // attacker or victim.
    SendDeath(3);
    EXPECT_TRUE(asVictim.IsFinished());
    EXPECT_TRUE(asAttacker.IsFinished());
    EXPECT_FALSE(others.IsFinished());

    for (Tavik_Cutscene* cutscene : {static_cast<Tavik_Cutscene*>(&asVictim), static_cast<Tavik_Cutscene*>(&asAttacker),
                                     static_cast<Tavik_Cutscene*>(&others), static_cast<Tavik_Cutscene*>(&salvageMove)}) {
        // The scenes are locals of this test, so all four are finished, and the system updated
        // once more, before they go out of scope.
        cutscene->Finish();
    }
    Tavik_Cutscene_System::Update();
    delete salvaged;
}

TEST_F(ActorMessages, RespawnPlacesHidesUntilAnActiveUpdate) {
    auto* const weapon = new CountingWeapon();
    m_pxActor->GiveWeapon(weapon);
    KX_Message_Actor_ClientUpdate alive = Update(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 100.0f, kActive);
    alive.m_ucWeapon = 7;
    SendUpdate(alive, 1.0f);
    SendDeath(3, 0, 999, 2.0f);
    // Resets are counted from here, so the single one expected below belongs to the respawn.
    weapon->m_iResets = 0;
    // Death took the actor off the target lists. Without this check the flag could have been set
    // all along and the respawn would prove nothing.
    ASSERT_FALSE(m_pxActor->TestActorFlag(KX_ClientEntity_Actor::kFlagInTargetLists));
    // Any non-zero id will do, as the respawn only has to forget it.
    m_pxActor->SetFireEffect(12);

    KX_Msg_Actor_Respawn respawn;
    respawn.m_xPosition = Tavik_Vector_3(10.0f, 1.0f, -4.0f);
    // The angles travel as a plain vector whose y is the yaw, the value read back through ToEuler
    // below.
    respawn.m_xEuler = Tavik_Vector_3(0.0f, 1.0f, 0.0f);
    respawn.m_fHealth = 75.0f;
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Respawn::kMessageID, Encode(respawn), 3.0f));

    EXPECT_EQ(m_pxActor->GetCurrentPosition(), Tavik_Vector_3(10.0f, 1.0f, -4.0f));
    EXPECT_NEAR(KX_ClientEntity_Actor::ToEuler(m_pxActor->GetBodyOrientation()).y, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m_pxActor->GetHealth(), 75.0f);
    EXPECT_FALSE(m_pxActor->IsActorDead());
    EXPECT_TRUE(m_pxActor->TestActorFlag(KX_ClientEntity_Actor::kFlagInTargetLists));
    EXPECT_EQ(m_pxActor->GetFireEffect(), 0u);
    EXPECT_TRUE(m_pxActor->IsInvisible()) << "hidden until the server says it is active";

    EXPECT_EQ(weapon->m_iResets, 1);

    // The updates keep the weapon (weapon 0 would destroy it).
    KX_Message_Actor_ClientUpdate inactive = Update(Tavik_Vector_3(10.0f, 1.0f, -4.0f), 75.0f, 0);
    inactive.m_ucWeapon = 7;
    // An update alone does not show the actor: this one has no active flag, so it stays hidden
    // until the next.
    SendUpdate(inactive, 4.0f);
    EXPECT_TRUE(m_pxActor->IsInvisible());
    KX_Message_Actor_ClientUpdate active = Update(Tavik_Vector_3(10.0f, 1.0f, -4.0f), 75.0f, kActive);
    active.m_ucWeapon = 7;
    SendUpdate(active, 5.0f);
    EXPECT_FALSE(m_pxActor->IsInvisible());
    // The same object has come through the death, the respawn and both updates.
    EXPECT_EQ(m_pxActor->GetWeapon(), weapon);
}

// ---- Speech and status ----------------------------------------------------------------------------------

TEST_F(ActorMessages, SpeechModes) {
    // The pairs share their values so that the mode alone makes the difference: 7000 ends the line
    // in mode 1 but not in 2, and 5 does in mode 0 but not in 3. Categories run from 0, so
    // kCategoryCount is the first one past the table.
    const struct {
        const char* name;
        uint32_t what;
        uint32_t mode;
        bool endsTheLine;
    } cases[] = {
        {"plain sound leaves the line", 7000, 2, false},
        {"scripted line ends it", 7000, 1, true},
        {"category ends it", 5, 0, true},
        {"category past the table says nothing", KX_Sound_DialogueController::kCategoryCount, 0, false},
        {"unknown mode is ignored", 5, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 41 is only a mark: if the handle reads anything else after the speech, the old line was
        // let go.
        m_pxActor->SetDialogueHandle(41);
        SendSpeech(c.what, c.mode);
        EXPECT_EQ(m_pxActor->GetDialogueHandle() != 41, c.endsTheLine);
    }
    // The dead say nothing.
    SendDeath(3);
    m_pxActor->SetDialogueHandle(41);
    // The same speech ended the line above while the actor was alive.
    SendSpeech(5, 0);
    EXPECT_EQ(m_pxActor->GetDialogueHandle(), 41);
}

TEST_F(ActorMessages, StatusDestroyAndTheRest) {
    // The whole payload is one byte, the status itself.
    EXPECT_TRUE(Deliver(KX_Msg_NPC_Status::kMessageID, Bytes{3}));
    EXPECT_EQ(m_pxActor->GetStatus(), 3);
    // Handled, but without destroying the actor; message 2 below is the one that does.
    EXPECT_TRUE(Deliver(0x8044, Bytes{}));
    EXPECT_FALSE(m_pxActor->IsDestroyed());
    EXPECT_TRUE(Deliver(0x804A, Bytes{})) << "weaponless: consumed";
    EXPECT_TRUE(Deliver(2, Bytes{}));
    // Destroyed is only a state of the actor here: the object still exists, can be read, and is
    // deleted in TearDown.
    EXPECT_TRUE(m_pxActor->IsDestroyed());
}

// Each message cut one byte short of its layout is treated as carrying nothing.
TEST_F(ActorMessages, ShortPayloadsCarryNothing) {
    SendUpdate(Update(Tavik_Vector_3(1.0f, 0.0f, 0.0f), 100.0f, kActive), 1.0f);
    m_pxActor->SetDialogueHandle(41);

    KX_Message_Actor_ClientUpdate update = Update(Tavik_Vector_3(9.0f, 0.0f, 0.0f), 10.0f, 0);
    // 51 bytes is one short of a 52-byte record. The position and health would fit, but nothing is
    // taken from a cut record, not even the flags of 0 that would hide the actor.
    EXPECT_TRUE(Deliver(KX_Message_Actor_ClientUpdate::kMessageID, Encode(update), 2.0f, 51));
    EXPECT_EQ(m_pxActor->GetLastReportedPosition(), Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_pxActor->GetHealth(), 100.0f);
    EXPECT_FALSE(m_pxActor->IsInvisible());

    KX_Msg_Actor_Speech speech;
    speech.m_uWhat = 5;
    // 11 of 12 bytes: category 5 is not read, so the line goes on.
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Speech::kMessageID, Encode(speech), 2.0f, 11));
    EXPECT_EQ(m_pxActor->GetDialogueHandle(), 41);

    EXPECT_TRUE(Deliver(KX_Msg_NPC_Status::kMessageID, Bytes{}, 2.0f));
    EXPECT_EQ(m_pxActor->GetStatus(), 0);

    KX_Msg_Actor_Respawn respawn;
    respawn.m_xPosition = Tavik_Vector_3(7.0f, 0.0f, 0.0f);
    respawn.m_fHealth = 50.0f;
    // 31 of 32 bytes: neither the place nor the health of 50 is used.
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Respawn::kMessageID, Encode(respawn), 2.0f, 31));
    EXPECT_EQ(m_pxActor->GetLastReportedPosition(), Tavik_Vector_3(1.0f, 0.0f, 0.0f)) << "not moved";
    EXPECT_FLOAT_EQ(m_pxActor->GetHealth(), 100.0f);
    EXPECT_TRUE(m_pxActor->IsInvisible()) << "the rest of the respawn still happens";

    // A short death still kills, but with no source there is no death sound and no bonus.
    KX_Msg_Actor_Death death;
    death.m_uWeapon = 84;
    // 23 of 24 bytes. The struct names source 84, which would have set the salvage flag if the
    // record had been read.
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Encode(death), 3.0f, 23));
    EXPECT_FLOAT_EQ(m_pxActor->GetHealth(), 0.0f);
    EXPECT_TRUE(m_pxActor->IsActorDead());
    EXPECT_TRUE(m_pxSounds->m_xDeaths.empty());
    EXPECT_FALSE(m_pxActor->TestActorFlag(KX_ClientEntity_Actor::kFlagKilledBySalvageSource));
}

// A respawn whose place, angles or health is not a number is refused whole: none of its values is used (the
// actor stays where it was, with its health), but it is still a respawn, as one without a record is: the
// actor is back and unseen until the next update.
TEST_F(ActorMessages, ARespawnWithNumbersThatAreNotNumbersIsRefusedWholeButStillBringsTheActorBack) {
    SendUpdate(Update(Tavik_Vector_3(1.0f, 0.0f, 0.0f), 100.0f, kActive), 1.0f);
    // Each of the three records spoils one field and gives usable values in others, so taking over
    // just the good fields would show. With bad angles alone, for example, the actor would move to
    // x = 7 with health 50.
    KX_Msg_Actor_Respawn place;
    place.m_xPosition = Tavik_Vector_3(std::nanf(""), 0.0f, 0.0f);
    place.m_fHealth = 50.0f;
    KX_Msg_Actor_Respawn angles;
    angles.m_xPosition = Tavik_Vector_3(7.0f, 0.0f, 0.0f);
    // Infinity is refused just as NaN is.
    angles.m_xEuler = Tavik_Vector_3(0.0f, INFINITY, 0.0f);
    angles.m_fHealth = 50.0f;
    KX_Msg_Actor_Respawn health;
    health.m_xPosition = Tavik_Vector_3(7.0f, 0.0f, 0.0f);
    health.m_fHealth = std::nanf("");
    // The update hands its position to the interpolation, so the current position need not be (1,
    // 0, 0) yet. It is read here and compared, not assumed.
    const Tavik_Vector_3 before = m_pxActor->GetCurrentPosition();
    float time = 2.0f;
    for (const KX_Msg_Actor_Respawn& respawn : {place, angles, health}) {
        // Each round starts visible and dead, or the changes made by the round before would pass
        // for this one's. The dead flag is set by hand because a death message would also bring
        // the health to 0, and 100 is checked below.
        m_pxActor->SetInvisibleFlag(false);
        m_pxActor->SetActorFlag(KX_ClientEntity_Actor::kFlagDead, true);
        EXPECT_TRUE(Deliver(KX_Msg_Actor_Respawn::kMessageID, Encode(respawn), time));
        time += 1.0f;
        EXPECT_EQ(m_pxActor->GetCurrentPosition(), before) << "not moved";
        EXPECT_FLOAT_EQ(m_pxActor->GetHealth(), 100.0f);
        EXPECT_FALSE(m_pxActor->IsActorDead()) << "back, as the server's actor is";
        EXPECT_TRUE(m_pxActor->IsInvisible()) << "and unseen until the next update";
    }
}

}  // namespace KX_ClientEntity_Actor_Messages_test_scope
}  // namespace
