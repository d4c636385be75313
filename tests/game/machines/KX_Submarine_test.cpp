// The submarine: switching on and off, its bolts at the bomb targets on a flat arc, the two weapons
// that hurt it, its sinking, its record and update, and the client's sinking explosions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/entities/Tavik_Msg_PhysicalObject.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_ClientEntity_Submarine.h"
#include "game/machines/KX_ServerEntity_Submarine.h"
#include "game/weapons/KX_ServerEntity_ZovadazBolt.h"
#include "game/weapons/KX_Weapon_HellCannon.h"
#include "tests/game/weapons/MachineProjectileWorld.h"
#include "tools/lib/SubmarineRecordWriter.h"

namespace {
namespace KX_Submarine_test_scope {

using namespace machine_world;
using Sub = KX_ServerEntity_Submarine;
using ClientSub = KX_ClientEntity_Submarine;

// Runs the server submarine through switching on, firing, damage, sinking and saving, then the
// client one through creation, target lists and sinking explosions. Time advances by a fixed game
// time per Update, so timers can be set by hand and followed step by step. The halves meet in two
// messages: update 84, from which a client submarine is created, and the change of animation,
// which starts its explosions. Bolts are found by walking the shared projectile list, since firing
// hands none back to the caller.
constexpr uint32_t kSubGuid = 7600;
constexpr uint32_t kTargetGuid = 7650;
constexpr uint32_t kClientGuid = 7700;

class Submarine : public World {
protected:
    void SetUp() override {
        World::SetUp();
        // The submarine draws its first fire timer at random when it is built, so the generator
        // has to be ready before a test makes one.
        Tavik_Random::Initialise();
        // Half a second per Update is exact in binary, so timers such as 1.0 or 2.0 reach zero
        // without rounding.
        Tavik_Timers::s_fGameTime = 0.5f;
    }
    void TearDown() override {
        // Bolts outlive the submarine that fired them, so they are deleted here while the world
        // still stands. Bolts() has already copied the pointers into a vector, so the deletions do
        // not disturb a walk of the list.
        for (KX_ServerEntity_ZovadazBolt* bolt : Bolts()) {
            delete bolt;
        }
        World::TearDown();
    }
    static KX_ServerEntity_VehicleBombTarget* MakeTarget(const Tavik_Vector_3& point) {
        auto* const target = new KX_ServerEntity_VehicleBombTarget(kTargetGuid);
        // Both corners are the same point, so wherever in the box the submarine aims, the result
        // is exactly that point and can be compared for equality.
        target->SetBox(Tavik_Bounding_Box(point, point));
        return target;
    }
    static std::vector<KX_ServerEntity_ZovadazBolt*> Bolts() {
        std::vector<KX_ServerEntity_ZovadazBolt*> found;
        for (Tavik_Hashed_List_It<KX_ServerEntity_Projectile> it(KX_ServerEntity_Projectile::s_xList, false);
             !it.Done(); it.Next(false)) {
            // The list holds projectiles of every kind, and the cast picks out the bolts.
            if (auto* const bolt = dynamic_cast<KX_ServerEntity_ZovadazBolt*>(it.GetCurrent())) {
                found.push_back(bolt);
            }
        }
        return found;
    }
    static void Send(Tavik_Entity& entity, uint16_t id) {
        // The message is zeroed, so the entity sees an id with no payload. What HandleMessage
        // returns is not passed on.
        Tavik_Message message{};
        message.m_usID = id;
        entity.HandleMessage(&message);
    }
    static KX_Msg_Damage Hit(uint32_t weapon, float amount) {
        KX_Msg_Damage damage;
        damage.m_uWeapon = weapon;
        damage.m_fTotalDamage = amount;
        damage.m_uAttackerGuid = kNobody;
        return damage;
    }
    // The change-animation message as the server sends it.
    static bool ChangeAnimation(ClientSub& client, uint32_t animation, uint32_t size = 24) {
        Tavik_Msg_ChangeAnimation change;
        change.m_uAnimationHash = animation;
        std::vector<uint8_t> data(24);
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        change.Write(writer);
        Tavik_Message message{};
        message.m_usID = Tavik_Msg_ChangeAnimation::kMessageID;
        // The payload is written in full whatever the size argument says. Zero yields a message
        // with the right id but a null pointer, which is how a test sends the animation change
        // without data.
        message.m_pData = size == 0 ? nullptr : data.data();
        message.m_uSize = size;
        return client.HandleMessage(&message);
    }
    static ClientSub* MakeClient() {
        // The client entity takes its guid from this counter while it is being built, so the
        // counter is set first.
        Tavik_Entity_System::NextClientGuid = kClientGuid;
        return new ClientSub();
    }
};

TEST_F(Submarine, BuiltSwitchedOffAsItself) {
    Sub submarine(kSubGuid);
    EXPECT_EQ(submarine.GetClassification(), 0x8043);
    EXPECT_FLOAT_EQ(submarine.GetHealth(), 400.0f);
    EXPECT_EQ(submarine.GetBBIndex(), 14);
    EXPECT_TRUE(submarine.IsDamageable());
    EXPECT_EQ(submarine.GetSkinHash(), Sub::kSkin);
    EXPECT_EQ(submarine.GetAnimationHash(), Sub::kAnimation);
    EXPECT_NE(submarine.GetPhysicalObjectFlags() & 0x400u, 0u) << "animated skin";
    EXPECT_FALSE(submarine.IsActive());
    // The first shot is drawn from the whole interval, from 0 up to but not including 10 seconds.
    EXPECT_GE(submarine.GetFireTimer(), 0.0f);
    EXPECT_LT(submarine.GetFireTimer(), 10.0f);
    EXPECT_FLOAT_EQ(submarine.GetFireInterval(), 10.0f);
    // Being built is enough to enter the list; no separate registration is needed.
    EXPECT_EQ(Sub::s_xList.FindObject(kSubGuid), &submarine);
    EXPECT_TRUE(submarine.HandleMessage(nullptr) == false);
}

TEST_F(Submarine, ASecondActivationKeepsTheTimerOfTheFirst) {
    Sub submarine(kSubGuid);
    // Set before the activation, because switching on draws a new timer from the current interval:
    // the result must lie below 8, not merely below the default 10.
    submarine.SetFireInterval(8.0f);
    Send(submarine, Sub::kMessageActivate);
    ASSERT_TRUE(submarine.IsActive());
    const float drawn = submarine.GetFireTimer();
    EXPECT_GE(drawn, 0.0f);
    EXPECT_LT(drawn, 8.0f);
    Send(submarine, Sub::kMessageActivate);
    // Compared exactly, as a second draw would almost surely give another number.
    EXPECT_EQ(submarine.GetFireTimer(), drawn);
    Send(submarine, Sub::kMessageDeactivate);
    EXPECT_FALSE(submarine.IsActive());
    // Switching off must leave no flag behind, not just clear what IsActive reads.
    EXPECT_EQ(submarine.GetFlags(), 0u);
}

TEST_F(Submarine, FiresAFlatBoltFromAboveItselfAtTheTargetOncePerInterval) {
    const Tavik_Vector_3 aim(30.0f, 0.0f, 40.0f);
    MakeTarget(aim);
    Sub submarine(kSubGuid);
    submarine.SetPosition(Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    Send(submarine, Sub::kMessageActivate);
    // The timer is set after the activation, which would otherwise replace it with a random one.
    submarine.SetFireTimer(1.0f);
    submarine.SetFireInterval(2.0f);
    submarine.Update();  // 0.5 left
    EXPECT_TRUE(Bolts().empty());
    // The second half-second step takes the timer from 0.5 to 0, which already counts as due.
    submarine.Update();  // due
    std::vector<KX_ServerEntity_ZovadazBolt*> bolts = Bolts();
    ASSERT_EQ(bolts.size(), 1u);
    EXPECT_FLOAT_EQ(submarine.GetFireTimer(), 2.0f) << "reloaded";
    EXPECT_EQ(bolts[0]->GetPosition(), Tavik_Vector_3(1.0f, -0.5f, 3.0f)) << "2.5 above (y points down)";
    EXPECT_EQ(bolts[0]->GetTargetPosition(), aim);
    EXPECT_FLOAT_EQ(bolts[0]->GetArcHeightFactor(), 0.2f);
    EXPECT_EQ(bolts[0]->GetOwnerGuid(), kSubGuid);
    // Three steps take the reloaded timer from 2.0 to 0.5, so no second bolt may exist yet; the
    // fourth brings it to 0 and fires.
    for (int i = 0; i < 3; ++i) {
        submarine.Update();
    }
    EXPECT_EQ(Bolts().size(), 1u);
    submarine.Update();
    EXPECT_EQ(Bolts().size(), 2u);
}

TEST_F(Submarine, WithoutAnActiveTargetNothingFliesAndTheTimerRestartsFull) {
    Sub submarine(kSubGuid);
    Send(submarine, Sub::kMessageActivate);
    submarine.SetFireTimer(0.25f);
    submarine.Update();
    EXPECT_TRUE(Bolts().empty());
    // The step took the timer from 0.25 to -0.25, and it restarts at 10, not 9.75: the overshoot
    // is dropped, and a shot without a target still costs a full interval.
    EXPECT_FLOAT_EQ(submarine.GetFireTimer(), 10.0f);
}

TEST_F(Submarine, SwitchedOffOrDeadItNeverFires) {
    // A target is present for both submarines, so the missing bolts come from their state and not
    // from having nothing to aim at.
    MakeTarget(Tavik_Vector_3(0.0f, 0.0f, 20.0f));
    Sub off(kSubGuid);
    off.SetFireTimer(0.1f);
    off.Update();
    // One step of 0.5 would have carried a running timer of 0.1 past zero.
    EXPECT_FLOAT_EQ(off.GetFireTimer(), 0.1f) << "the timer waits while off";
    // The first submarine is still alive in this scope, so the second needs a guid of its own.
    Sub dead(kSubGuid + 1);
    Send(dead, Sub::kMessageActivate);
    // The dead one is switched on and due within a single step, which leaves its death as the only
    // thing to hold its fire.
    dead.SetFireTimer(0.1f);
    const KX_Msg_Damage kill = Hit(Sub::kZovadazWeapon, 1000.0f);
    dead.MakeDeadByMessage(&kill);
    dead.Update();
    EXPECT_TRUE(Bolts().empty());
}

TEST_F(Submarine, OnlyTheZovadazAndTheViduRazizaHurtIt) {
    struct Case {
        uint32_t weapon;
        float health;
    };
    // Every hit is worth 100 of the 400 points, so a weapon that counts leaves 300 and one that
    // does not leaves all 400.
    const Case cases[] = {{1, 400.0f}, {5, 400.0f}, {14, 400.0f}, {83, 400.0f}, {13, 300.0f}, {18, 300.0f}};
    for (const Case& c : cases) {
        // A new submarine for each row keeps the damage of one weapon from adding to that of the
        // next.
        Sub submarine(kSubGuid);
        const KX_Msg_Damage damage = Hit(c.weapon, 100.0f);
        submarine.TakeDamageByMessage(&damage);
        EXPECT_FLOAT_EQ(submarine.GetHealth(), c.health) << "weapon " << c.weapon;
    }
    Sub submarine(kSubGuid);
    // A null damage message is accepted and changes nothing.
    submarine.TakeDamageByMessage(nullptr);
    EXPECT_FLOAT_EQ(submarine.GetHealth(), 400.0f);
}

TEST_F(Submarine, DiesOnceIntoItsSinkingAnimation) {
    Sub submarine(kSubGuid);
    // Cleared after the submarine is built, so the payloads counted below come from its death
    // alone.
    Record().clear();
    const KX_Msg_Damage blow = Hit(Sub::kViduRazizaWeapon, 500.0f);
    submarine.TakeDamageByMessage(&blow);
    // 500 damage against 400 health ends at exactly 0 and not at -100.
    EXPECT_FLOAT_EQ(submarine.GetHealth(), 0.0f);
    EXPECT_EQ(submarine.GetAnimationHash(), Sub::s_uHASHID_SUBMARINE_SINK_ANIM);
    ASSERT_NE(submarine.GetDynamicObject(), nullptr);
    // Sinking also makes the dynamic object inactive.
    EXPECT_TRUE(submarine.GetDynamicObject()->HasFlags(Tavik_Dynamic_Object::FLAG_INACTIVE));
    const std::vector<Tavik_Msg_ChangeAnimation> changes = SentPayloads<Tavik_Msg_ChangeAnimation>();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].m_uAnimationHash, Sub::s_uHASHID_SUBMARINE_SINK_ANIM);
    EXPECT_EQ(changes[0].m_uSecondWord, Sub::kSinkSecondWord);
    EXPECT_FLOAT_EQ(changes[0].m_fBlendTime, 0.2f);
    // Called directly this time, past the damage check, so it is the killing itself that must
    // notice the submarine is already dead.
    submarine.MakeDeadByMessage(&blow);
    EXPECT_EQ(SentPayloads<Tavik_Msg_ChangeAnimation>().size(), 1u) << "a second killing blow does nothing";
}

TEST_F(Submarine, ItsUpdateIsThePhysicalRecordAloneInSixtyFourBytes) {
    Sub submarine(kSubGuid);
    submarine.SetPosition(Tavik_Vector_3(4.0f, 5.0f, 6.0f));
    Record().clear();
    submarine.MakeClientUpdateMessage();
    ASSERT_EQ(Record().size(), 1u);
    EXPECT_EQ(Record()[0].message.m_usID, 84);
    // The turret update is 68 bytes because it adds its own state. Here there is none, so the
    // switch and the fire timer do not reach the client by this message.
    EXPECT_EQ(Record()[0].data.size(), 64u);
    Tavik_Message_PhysicalObject_ClientUpdate update;
    Tavik_DataReader reader(Record()[0].data.data(), 64);
    ASSERT_TRUE(update.Read(reader));
    EXPECT_EQ(update.m_xPosition, Tavik_Vector_3(4.0f, 5.0f, 6.0f));
    EXPECT_FLOAT_EQ(update.m_fHealth, 400.0f);
}

TEST_F(Submarine, TheRecordRoundTripsAndOtherVersionsKeepTheDefaults) {
    Sub written(kSubGuid);
    written.SetPosition(Tavik_Vector_3(7.0f, 8.0f, 9.0f));
    Send(written, Sub::kMessageActivate);
    // Set after the activation, which draws a random timer. The two values also differ from each
    // other, so fields read in the wrong order would show.
    written.SetFireTimer(3.25f);
    written.SetFireInterval(6.5f);
    std::vector<uint8_t> save(written.GetChunkBufferSize());
    Tavik_DataWriter writer(save.data(), static_cast<uint32_t>(save.size()));
    ASSERT_TRUE(written.FillInChunkBuffer(writer));
    // The buffer is exactly as large as what is written, so it can be handed to the reader whole,
    // without trimming.
    EXPECT_EQ(writer.GetPosition(), save.size()) << "the size it gives is the size it writes";
    Sub read(kSubGuid + 1);
    Tavik_DataReader reader(save.data(), static_cast<uint32_t>(save.size()));
    ASSERT_TRUE(read.InitialiseFromChunkBuffer(reader));
    EXPECT_FLOAT_EQ(read.GetFireTimer(), 3.25f);
    EXPECT_FLOAT_EQ(read.GetFireInterval(), 6.5f);
    EXPECT_TRUE(read.IsActive());
    EXPECT_EQ(read.GetPosition(), Tavik_Vector_3(7.0f, 8.0f, 9.0f));

    struct Case {
        const char* name;
        tools::SubmarineRecord record;
        bool active;
        float interval;
    };
    // The second row sets every flag bit except 31 and must stay off. The third gives an interval
    // of 3 and sets bit 31, yet keeps 10 and stays off, because under version 1 the submarine's
    // own fields are ignored.
    const Case cases[] = {
        {"a level submarine that starts switched on", {.fireTimer = 2.0f, .fireInterval = 4.0f, .flags = 0x80000000u},
         true, 4.0f},
        {"only bit 31 carries anything", {.flags = 0x7FFFFFFFu}, false, 10.0f},
        {"version 1: the base parts only", {.version = 1, .fireInterval = 3.0f, .flags = 0x80000000u}, false, 10.0f},
    };
    for (const Case& c : cases) {
        tools::SubmarineRecord record = c.record;
        record.engine.skinHash = 0x1234u;  // the model is set again whatever the record says
        record.engine.animationHash = 0x5678u;
        const std::vector<uint8_t> data = tools::SubmarineRecordWriter::Record(record);
        Sub submarine(kSubGuid);
        Tavik_DataReader in(data.data(), static_cast<uint32_t>(data.size()));
        // An older version is still a successful read, unlike the shortened record at the end of
        // this test, which must fail.
        ASSERT_TRUE(submarine.InitialiseFromChunkBuffer(in)) << c.name;
        EXPECT_EQ(submarine.IsActive(), c.active) << c.name;
        EXPECT_FLOAT_EQ(submarine.GetFireInterval(), c.interval) << c.name;
        EXPECT_EQ(submarine.GetSkinHash(), Sub::kSkin) << c.name;
        EXPECT_EQ(submarine.GetAnimationHash(), Sub::kAnimation) << c.name;
        EXPECT_EQ(submarine.GetClassification(), 0x8043) << c.name;
    }
    // Cut short inside the own fields: refused.
    std::vector<uint8_t> cut = tools::SubmarineRecordWriter::Record({});
    // Two bytes are missing from the end of the record, so its last field is cut in half.
    cut.resize(cut.size() - 2);
    Sub submarine(kSubGuid);
    Tavik_DataReader in(cut.data(), static_cast<uint32_t>(cut.size()));
    EXPECT_FALSE(submarine.InitialiseFromChunkBuffer(in));
}

// ---- The client half ----

TEST_F(Submarine, TheClientIsAHostileRedBlipTheViduRazizaCanLockOn) {
    ClientSub* const client = MakeClient();
    // The guid is kept in a local because both lists are searched for it again after the client
    // has been deleted.
    const uint32_t guid = client->GetGuid();
    EXPECT_EQ(client->GetClassification(), 0x8043);
    EXPECT_FLOAT_EQ(client->GetHealth(), 400.0f);
    EXPECT_EQ(client->GetBlipColour(), 0xFFFF4040u);
    // The guid is arbitrary: the submarine is hostile to a player it knows nothing of.
    EXPECT_TRUE(client->IsHostile(12345));
    EXPECT_NE(KX_HUD_Radar::s_xRadarList.FindObject(guid), nullptr);
    EXPECT_NE(KX_Weapon_HellCannon::s_xHellCannonTargetList.FindObject(guid), nullptr);
    // Deleting the client must take it out of both lists, otherwise the radar and the weapon would
    // be left holding a pointer to a destroyed object.
    delete client;
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.FindObject(guid), nullptr);
    EXPECT_EQ(KX_Weapon_HellCannon::s_xHellCannonTargetList.FindObject(guid), nullptr);
}

TEST_F(Submarine, TheClientIsMadeFromTheServersFirstUpdate) {
    // Without a message there is nothing to build from, and the answer is null.
    EXPECT_EQ(ClientSub::Create(nullptr), nullptr);
    Sub submarine(kSubGuid);
    submarine.SetPosition(Tavik_Vector_3(4.0f, 5.0f, 6.0f));
    Record().clear();
    submarine.MakeClientUpdateMessage();
    ASSERT_EQ(Record().size(), 1u);
    // The log keeps the payload apart from the message, so the copy is pointed at the recorded
    // bytes. They have to stay in the log until Create has read them.
    Tavik_Message message = Record()[0].message;
    message.m_pData = Record()[0].data.data();
    Tavik_Entity_System::NextClientGuid = kClientGuid;
    ClientSub* const client = ClientSub::Create(&message);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetClassification(), 0x8043);
    EXPECT_EQ(client->GetCurrentPosition(), Tavik_Vector_3(4.0f, 5.0f, 6.0f));
    // A client made from an update starts with no explosions running; only the change of animation
    // sets this timer.
    EXPECT_EQ(client->GetSinkEffectsTimer(), 0.0f);
    delete client;
}

TEST_F(Submarine, OnlyTheSinkingAnimationStartsTheExplosions) {
    ClientSub* const client = MakeClient();
    // An animation change with another hash is still handled, but leaves the explosion timer
    // alone.
    EXPECT_TRUE(ChangeAnimation(*client, 0x12345678u));
    EXPECT_EQ(client->GetSinkEffectsTimer(), 0.0f);
    EXPECT_TRUE(ChangeAnimation(*client, Sub::s_uHASHID_SUBMARINE_SINK_ANIM, 0)) << "no data: nothing starts";
    EXPECT_EQ(client->GetSinkEffectsTimer(), 0.0f);
    EXPECT_TRUE(ChangeAnimation(*client, Sub::s_uHASHID_SUBMARINE_SINK_ANIM));
    const float first = client->GetSinkEffectsTimer();
    // The running time is drawn at random, from 5 up to but not including 10 seconds.
    EXPECT_GE(first, 5.0f);
    EXPECT_LT(first, 10.0f);
    // While they run, the sinking animation again restarts them.
    client->SetSinkEffectsTimer(1.0f);
    EXPECT_TRUE(ChangeAnimation(*client, Sub::s_uHASHID_SUBMARINE_SINK_ANIM));
    EXPECT_GE(client->GetSinkEffectsTimer(), 5.0f);
    EXPECT_FALSE(client->HandleMessage(nullptr));
    delete client;
}

TEST_F(Submarine, TheExplosionsRunDownOnceAndAreNotReloaded) {
    ClientSub* const client = MakeClient();
    client->SetSinkEffectsTimer(0.3f);
    // Replaces the fixture's half second, so that the 0.3 seconds run out over several frames and
    // not in the first.
    Tavik_Timers::s_fGameTime = 0.1f;
    // Three or four steps of 0.1 use up the timer, depending on rounding; ten leave plenty of
    // frames in which a reload would show.
    for (int frame = 0; frame < 10; ++frame) {
        client->Update();
    }
    EXPECT_LE(client->GetSinkEffectsTimer(), 0.0f);
    const float after = client->GetSinkEffectsTimer();
    client->Update();
    // Once it has run out the timer stands still, neither counting further down nor starting
    // again.
    EXPECT_EQ(client->GetSinkEffectsTimer(), after);
    delete client;
}

TEST_F(Submarine, ExplosionsLieOverTheHullMappedByTheOrientationsRows) {
    // Box 14: 20 wide, 90 long. The height runs from 0 to half the width.
    const Tavik_Vector_3 origin(100.0f, 0.0f, 50.0f);
    const Tavik_Matrix_3x3 identity;
    // The last three arguments are fractions of width, height and length. Width and length are
    // centred on the origin: at 0 they give 100 - 10 = 90 and 50 - 45 = 5, at 1 they give 110 and
    // 95. Height starts at the origin and reaches 10, half of the width of 20.
    const Tavik_Vector_3 low = ClientSub::ExplosionPoint(origin, identity, 20.0f, 90.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(low, Tavik_Vector_3(90.0f, 0.0f, 5.0f));
    const Tavik_Vector_3 high = ClientSub::ExplosionPoint(origin, identity, 20.0f, 90.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(high, Tavik_Vector_3(110.0f, 10.0f, 95.0f));
    // A quarter turn whose rows send local x to (0, 0, -1) and local z to (1, 0, 0).
    const Tavik_Matrix_3x3 turned(0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    // The fractions 0.5, 0 and 1 give the local point (0, 0, 45). Weighting the rows by it yields
    // 45 times the third row, (45, 0, 0); multiplying by columns instead would give x = -45, so
    // the sign tells the two apart.
    const Tavik_Vector_3 tip = ClientSub::ExplosionPoint(Tavik_Vector_3(0.0f, 0.0f, 0.0f), turned, 20.0f, 90.0f, 0.5f,
                                                         0.0f, 1.0f);
    EXPECT_NEAR(tip.x, 45.0f, 1.0e-4f);
    EXPECT_NEAR(tip.z, 0.0f, 1.0e-4f);
}

}  // namespace KX_Submarine_test_scope
}  // namespace
