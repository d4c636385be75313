// The weapon base: the factory and the roles it gives, the state machine driven by requests and by
// messages, the hit report and its byte images, the server half's damage from a report, tracers, the
// firing flag that the owner's updates carry, and the save block.
#include "game/weapons/KX_Weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "game/fx/KX_BeamTemplates.h"
#include "game/fx/KX_Msg_GlobalPFX.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/player/KX_Message_Tolvo_ClientUpdate.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_WeaponID.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_Weapon_test_scope {

// GUID that the TestWeapon constructor passes as owner. Until a fixture or a test makes an actor
// with this GUID nobody answers to it, and a weapon from the factories then gets no role. Tests
// that need a role either make the actor first or set the role by hand.
constexpr uint32_t kOwner = 1000;
// The headshot test alone makes an actor with this GUID. Elsewhere the victim need not exist,
// because Record takes the messages in place of a delivery to entities and DamageTo finds them by
// destination.
constexpr uint32_t kVictim = 2000;
// Stands for an attachment other than the shield. It has to differ from
// KX_Weapon::kShieldAttachment and must not be 0, which HitBytes takes to mean no attachment.
constexpr uint32_t kOtherAttachment = 0x12345678u;

// A message the weapon sent, as the router handed it on.
struct Sent {
    uint16_t id;
    uint32_t destination;
    uint32_t source;
    // A copy of the payload, so a test can decode it later without depending on the message still
    // being alive. It stays empty for a message that carries no data.
    std::vector<uint8_t> data;
};

// One list shared by Record, DamageTo and the tests. Being static, it outlives a test, so
// WeaponWorld::SetUp clears it, as do Deal and the loops that need to see the messages of one step
// alone.
std::vector<Sent>& SentMessages() {
    static std::vector<Sent> sent;
    return sent;
}

// Installed by WeaponWorld for both the server and the client side, so an entry does not tell
// which side it was meant for. Tests tell messages apart by id, destination and source.
bool Record(Tavik_Message* message) {
    Sent sent{message->m_usID, message->m_uDestination, message->m_uSource, {}};
    if (message->m_pData != nullptr) {
        sent.data.assign(message->m_pData, message->m_pData + message->m_uSize);
    }
    SentMessages().push_back(sent);
    return true;
}

// Decodes the recorded damage messages for one victim in the order they were sent. A payload that
// cannot be read fails the test but is still added, so the count stays the number of messages
// sent.
std::vector<KX_Msg_Damage> DamageTo(uint32_t victim) {
    std::vector<KX_Msg_Damage> damage;
    for (const Sent& sent : SentMessages()) {
        if (sent.id == KX_Msg_Damage::kMessageID && sent.destination == victim) {
            KX_Msg_Damage payload;
            Tavik_DataReader reader(sent.data.data(), static_cast<uint32_t>(sent.data.size()));
            EXPECT_TRUE(payload.Read(reader));
            damage.push_back(payload);
        }
    }
    return damage;
}

// A weapon with statistics of its own choosing, counting the rounds it fires.
class TestWeapon : public KX_Weapon {
public:
    TestWeapon(float rateOfFire, uint32_t clip) : KX_Weapon(kOwner, 17), m_fRate(rateOfFire), m_uClip(clip) {
        // Starts with a full clip. With 0 rounds the first Update from Idle would go to Out Of
        // Ammo, as the IdleEmptyClip row below shows, and tests that want to fire would never get
        // there.
        m_uAmmoInWeapon = clip;
    }
    // Despite the name this is the time between rounds in seconds: 0.125 is eight rounds a second,
    // 2.0 is one round every two seconds.
    float GetRateOfFire() const override { return m_fRate; }
    uint32_t GetClipSize() const override { return m_uClip; }
    float GetReloadTime() const override { return 2.25f; }
    // The length a weapon without the AI role has to ask for exactly. The burst test requests 4
    // and 5 against it.
    uint32_t GetBurstFireRounds() const override { return 4; }
    // The reserve lives in this object instead of with the owner, so a reload can be followed
    // without a player. DoReload reads it here and writes the remainder back through
    // SetAmmoInInventory.
    uint32_t GetAmmoInInventory() const override { return m_uReserve; }
    void SetAmmoInInventory(uint32_t rounds) override { m_uReserve = rounds; }
    bool FireRound() override {
        // Counted before the base class decides, so this is the number of times the state machine
        // asked for a round, whether or not the base then fired one.
        ++m_uRounds;
        return KX_Weapon::FireRound();
    }
    using KX_Weapon::HasFlag;

    float m_fRate;
    uint32_t m_uClip;
    // More than the 40 rounds of the usual clip, so a reload that went through would visibly lower
    // it. The aborted reload test relies on finding exactly 100 again.
    uint32_t m_uReserve = 100;
    uint32_t m_uRounds = 0;
};

// A message of the given id with the bytes as its data (the router's pool is not needed to receive).
struct OwnedMessage {
    // m_pData points into this object's own vector. The bytes may be overwritten in place, as the
    // commands test does, but resizing the vector or copying the object would leave the pointer at
    // another buffer. Empty data becomes a null pointer with size 0, and source, destination and
    // time keep their defaults.
    OwnedMessage(uint16_t id, std::vector<uint8_t> bytes) : m_aucData(std::move(bytes)) {
        m_xMessage.m_usID = id;
        m_xMessage.m_uSize = static_cast<uint32_t>(m_aucData.size());
        m_xMessage.m_pData = m_aucData.empty() ? nullptr : m_aucData.data();
    }
    std::vector<uint8_t> m_aucData;
    Tavik_Message m_xMessage;
};

// Copies the payload out so it can be compared and indexed. The caller checks the size first,
// since the indexes it then uses are fixed.
std::vector<uint8_t> Bytes(const Tavik_Message* message) {
    return std::vector<uint8_t>(message->m_pData, message->m_pData + message->m_uSize);
}

// Starts the entity world, diverts entity messages to the record and fixes the frame step. It
// changes process-wide state (delivery hook, timer, cheat table), so whatever is changed here or
// in a test has to be put back in TearDown, or later tests would inherit it.
class WeaponWorld : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Network_EntityDelivery delivery;
        delivery.m_pfnDeliverToServerEntity = &Record;
        delivery.m_pfnDeliverToClientEntity = &Record;
        Tavik_Network::SetEntityDelivery(delivery);
        SentMessages().clear();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // The step that one Update of a weapon stands for, so 40 updates make 5 seconds. An eighth
        // is exact in binary, so adding it up gives no rounding error that could shift a round to
        // the next frame.
        Tavik_Timers::s_fGameTime = 0.125f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        // Reset here and not in the test that switches it on, so the cheat cannot stay on when
        // that test ends early on a failed assertion.
        KX_CheatSystem::s_abCheatStatus[KX_Weapon::kCheatEndlessClip] = false;
        Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
        actor_world::StopEntityWorld();
    }
    float m_fSavedStep = 0.0f;
};

// ---- Factory ----

struct MadeWeapon {
    const char* name;
    uint32_t id;
    // False for ids the factories answer with null. The test stops there for such a row, so its
    // type and rifle columns are not looked at.
    bool made;
    uint32_t type;
    // Whether the object is a KX_Weapon_Dodeza. True for both rifle modes, which are two ids
    // served by one class, and false for the launcher on its own.
    bool rifle;
};

// The rows take ids from both sides of the limits: 30 is made and 31 is not, while 15 lies inside
// the range and still gives nothing. A new weapon id needs its row changed from false to true
// here.
const MadeWeapon kMadeWeapons[] = {
    {"None", KX_WEAPON_NONE, false, 0, false},
    {"RivuRifle", 1, true, 1, false},
    {"Rifle", KX_WEAPON_DODEZA, true, KX_WEAPON_DODEZA, true},
    {"RifleInSniperMode", KX_WEAPON_DODEZA_SNIPER, true, KX_WEAPON_DODEZA_SNIPER, true},
    {"VizazLauncherOnItsOwn", KX_WEAPON_VIZAZ_LAUNCHER, true, KX_WEAPON_VIZAZ_LAUNCHER, false},
    {"Pistol", KX_WEAPON_PISTOL, true, KX_WEAPON_PISTOL, false},
    {"NumberFifteenNamesNone", 15, false, 0, false},
    {"LeftTurret", 25, true, 25, false},
    {"RightTurret", 26, true, 26, false},
    {"LeftProbeGun", 27, true, 27, false},
    {"RightProbeGun", 28, true, 28, false},
    {"LastWeapon", 30, true, 30, false},
    {"PastTheWeapons", 31, false, 0, false},
    {"DamageSourceOnly", 85, false, 0, false},
};

class WeaponCreation : public WeaponWorld, public ::testing::WithParamInterface<MadeWeapon> {};

TEST_P(WeaponCreation, ByIdWithAFullClipAndNoRoleForAnOwnerThatIsNobody) {
    const MadeWeapon& row = GetParam();
    // The two factories take their arguments in opposite order: id then owner for the client,
    // owner then id for the server. Both values are plain 32-bit integers, so a swapped call would
    // compile and ask for a weapon with the id 1000.
    std::unique_ptr<KX_Weapon> client(KX_Weapon::CreateClientWeapon(row.id, kOwner));
    std::unique_ptr<KX_Weapon> server(KX_Weapon::CreateServerWeapon(kOwner, row.id));
    ASSERT_EQ(client != nullptr, row.made);
    ASSERT_EQ(server != nullptr, row.made);
    if (!row.made) {
        return;
    }
    EXPECT_EQ(client->GetType(), row.type);
    EXPECT_EQ(server->GetType(), row.type);
    EXPECT_EQ(client->GetOwnerGuid(), kOwner);
    EXPECT_EQ(client->GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    // Compared with the weapon's own clip size instead of a number, so the row holds for weapons
    // of different capacity. The check for a size above 0 further down keeps 0 equal to 0 from
    // passing.
    EXPECT_EQ(client->GetAmmoInWeapon(), client->GetClipSize());
    EXPECT_EQ(server->GetAmmoInWeapon(), server->GetClipSize());
    EXPECT_GT(client->GetClipSize(), 0u) << "a weapon of its own class, not an empty stand-in";
    EXPECT_EQ(client->GetFlags() & KX_Weapon::FLAGS_ROLES, 0u) << "no live owner, no role";
    EXPECT_EQ(server->GetFlags() & KX_Weapon::FLAGS_ROLES, 0u);
    EXPECT_EQ(dynamic_cast<KX_Weapon_Dodeza*>(client.get()) != nullptr, row.rifle);
}

// Google Test builds the test names from these strings and accepts only letters, digits and
// underscores, each name once per suite. That is why the rows are named in run-together words.
INSTANTIATE_TEST_SUITE_P(Table, WeaponCreation, ::testing::ValuesIn(kMadeWeapons),
                         [](const ::testing::TestParamInfo<MadeWeapon>& info) { return std::string(info.param.name); });

TEST_F(WeaponWorld, AServerPlayersWeaponIsTheServerHalfWithAFullRifleClip) {
    // The player has to exist before the weapon is made: the factory takes the role from the live
    // owner, and without him the flags would be empty as in the table above.
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(kOwner, {}, Tavik_Matrix_3x3(), false);
    ASSERT_NE(player, nullptr);
    std::unique_ptr<KX_Weapon> weapon(KX_Weapon::CreateServerWeapon(kOwner, KX_WEAPON_DODEZA));
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetFlags() & KX_Weapon::FLAGS_ROLES, KX_Weapon::FLAG_SERVER);
    EXPECT_EQ(weapon->GetAmmoInWeapon(), KX_Weapon_Dodeza::kDefaultClipSize);
    // The server half reports success but spends nothing, so the clip is still full afterwards.
    // Damage on this side comes from hit reports, which the ServerHalf tests cover.
    EXPECT_TRUE(weapon->FireRound()) << "the server half never traces";
    EXPECT_EQ(weapon->GetAmmoInWeapon(), KX_Weapon_Dodeza::kDefaultClipSize);
    delete player;
}

TEST(Weapon, RifleModesAreOneWeapon) {
    // Both modes have an id of their own, so comparing ids would call a change of mode a change of
    // weapon. The comparison is asked in both directions because it must not depend on which mode
    // comes first.
    EXPECT_FALSE(KX_Weapon::IsDifferentWeapon(KX_WEAPON_DODEZA, KX_WEAPON_DODEZA_SNIPER));
    EXPECT_FALSE(KX_Weapon::IsDifferentWeapon(KX_WEAPON_DODEZA_SNIPER, KX_WEAPON_DODEZA));
    EXPECT_FALSE(KX_Weapon::IsDifferentWeapon(KX_WEAPON_DODEZA, KX_WEAPON_DODEZA));
    EXPECT_TRUE(KX_Weapon::IsDifferentWeapon(KX_WEAPON_DODEZA, KX_WEAPON_SHOTGUN));
}

TEST(Weapon, TheRifleAnswersItsLevelZeroRowsInEachMode) {
    KX_Weapon_Dodeza rifle(kOwner, KX_Weapon_Dodeza::MODE_NORMAL);
    EXPECT_EQ(rifle.GetRange(), 80.0f);
    EXPECT_EQ(rifle.GetRateOfFire(), 0.125f);
    EXPECT_EQ(rifle.GetReloadTime(), 2.25f);
    // The total equal to component A shows that the other components of the block add nothing: 8
    // of 8 in normal mode.
    EXPECT_EQ((*rifle.GetDamage())[KX_DamageBlock::COMPONENT_A], 8.0f);
    EXPECT_EQ(rifle.GetDamage()->GetTotal(), 8.0f);
    EXPECT_EQ(rifle.GetMaxRecoil(), 0.035f);
    EXPECT_EQ(rifle.GetRecoilIncreasePerRound(), 0.008f);
    EXPECT_EQ(rifle.GetSkinHash(), 0xB6678FDFu);
    EXPECT_EQ(rifle.GetAnimState(false), 0u);
    // The mode is switched on the same object, so the figures have to be looked up on each call
    // and not stored at construction: range goes from 80 to 400, the time between rounds from
    // 0.125 to 2 seconds, and recoil drops to 0.
    rifle.SetMode(KX_Weapon_Dodeza::MODE_SNIPER);
    EXPECT_EQ(rifle.GetRange(), 400.0f);
    EXPECT_EQ(rifle.GetRateOfFire(), 2.0f);
    EXPECT_EQ(rifle.GetDamage()->GetTotal(), 60.0f);
    EXPECT_EQ(rifle.GetMaxRecoil(), 0.0f);
    EXPECT_EQ(rifle.GetRecoilIncreasePerRound(), 0.0f);
    // The owner's pose does not follow the mode: lowered 0, raised (the alternative) 1.
    EXPECT_EQ(rifle.GetAnimState(false), 0u);
    EXPECT_EQ(rifle.GetAnimState(true), 1u);
}

// ---- State machine ----

enum Request : uint32_t {
    // Bits of this test's own, not the weapon's flags. The transition test turns each set bit into
    // the matching Request call, so a row can combine them.
    NONE = 0,
    FIRE = 1,
    RELOAD = 2,
    HOLSTER = 4,
    DRAW = 8,
};

struct Transition {
    const char* name;
    uint32_t from;
    // Rounds in a clip of 40. 0 stands for the empty clip, 10 leaves room for a reload, 40 is
    // full.
    uint32_t ammo;
    uint32_t requests;
    uint32_t to;
};

// FiringHolster carries no fire request and still ends in Holstering, so holstering is looked at
// before the released trigger. The last two rows have no model to animate: both states end in Idle
// after one update, so Holstering does not reach Holstered there. OutOfAmmoReleasedReloads shows
// that an empty weapon starts reloading by itself once nothing is requested.
const Transition kTransitions[] = {
    {"IdleHolster", KX_Weapon::STATE_IDLE, 40, HOLSTER, KX_Weapon::STATE_HOLSTERING},
    {"IdleEmptyClip", KX_Weapon::STATE_IDLE, 0, NONE, KX_Weapon::STATE_OUT_OF_AMMO},
    {"IdleFire", KX_Weapon::STATE_IDLE, 40, FIRE, KX_Weapon::STATE_FIRING},
    {"IdleReload", KX_Weapon::STATE_IDLE, 10, RELOAD, KX_Weapon::STATE_RELOADING},
    {"IdleNothing", KX_Weapon::STATE_IDLE, 40, NONE, KX_Weapon::STATE_IDLE},
    {"FiringHolster", KX_Weapon::STATE_FIRING, 40, HOLSTER, KX_Weapon::STATE_HOLSTERING},
    {"FiringEmptyClip", KX_Weapon::STATE_FIRING, 0, FIRE, KX_Weapon::STATE_OUT_OF_AMMO},
    {"FiringReleased", KX_Weapon::STATE_FIRING, 40, NONE, KX_Weapon::STATE_IDLE},
    {"ReloadingHolster", KX_Weapon::STATE_RELOADING, 10, HOLSTER, KX_Weapon::STATE_HOLSTERING},
    {"ReloadingDraw", KX_Weapon::STATE_RELOADING, 10, DRAW, KX_Weapon::STATE_DRAWING},
    {"ReloadingTimeUp", KX_Weapon::STATE_RELOADING, 10, NONE, KX_Weapon::STATE_IDLE},
    {"OutOfAmmoDraw", KX_Weapon::STATE_OUT_OF_AMMO, 0, DRAW, KX_Weapon::STATE_DRAWING},
    {"OutOfAmmoHolster", KX_Weapon::STATE_OUT_OF_AMMO, 0, HOLSTER, KX_Weapon::STATE_HOLSTERING},
    {"OutOfAmmoReleasedReloads", KX_Weapon::STATE_OUT_OF_AMMO, 0, NONE, KX_Weapon::STATE_RELOADING},
    {"HolsteredDraw", KX_Weapon::STATE_HOLSTERED, 40, DRAW, KX_Weapon::STATE_DRAWING},
    {"HolsteredNothing", KX_Weapon::STATE_HOLSTERED, 40, NONE, KX_Weapon::STATE_HOLSTERED},
    {"DrawingWithoutModel", KX_Weapon::STATE_DRAWING, 40, NONE, KX_Weapon::STATE_IDLE},
    {"HolsteringWithoutModel", KX_Weapon::STATE_HOLSTERING, 40, NONE, KX_Weapon::STATE_IDLE},
};

class WeaponTransitions : public WeaponWorld, public ::testing::WithParamInterface<Transition> {};

TEST_P(WeaponTransitions, OneUpdateFromAStateWithTheFramesRequests) {
    const Transition& row = GetParam();
    TestWeapon weapon(0.125f, 40);
    // The state is set before the requests are made, because a request may act on the state at
    // once: RequestDraw on an idle weapon holsters it immediately, which would spoil the rows that
    // start elsewhere.
    weapon.SetState(row.from);
    weapon.SetAmmoInWeapon(row.ammo);
    if ((row.requests & FIRE) != 0) {
        // Accepted even in the FiringEmptyClip row with 0 rounds. The empty clip is found out by
        // Update, not by the request.
        EXPECT_TRUE(weapon.RequestPrimaryFire());
    }
    if ((row.requests & RELOAD) != 0) {
        weapon.RequestReload();
    }
    if ((row.requests & HOLSTER) != 0) {
        weapon.RequestHolster();
    }
    if ((row.requests & DRAW) != 0) {
        weapon.RequestDraw();
    }
    weapon.Update();
    EXPECT_EQ(weapon.GetState(), row.to);
}

INSTANTIATE_TEST_SUITE_P(Table, WeaponTransitions, ::testing::ValuesIn(kTransitions),
                         [](const ::testing::TestParamInfo<Transition>& info) { return std::string(info.param.name); });

// Builds an actor update of 56 zero bytes with one animation flag word at offset 32. The word
// fills bytes 32 to 35, so a payload needs at least 36 bytes to contain it, which the short update
// below uses.
std::vector<uint8_t> ActorUpdate(uint32_t animFlagWord) {
    std::vector<uint8_t> bytes(56, 0);
    Tavik_DataWriter writer(bytes.data() + 32, 4);
    writer << animFlagWord;
    return bytes;
}

struct CopyCase {
    const char* name;
    float rateOfFire;
    // Rounds over 40 updates of 0.125 seconds after a single firing message. At 0.125 seconds a
    // round that is 5 / 0.125 = 40. At 2 seconds there would be time for rounds at 0, 2 and 4
    // seconds, yet 1 is expected: for a slow weapon one update stands for one round.
    uint32_t roundsOverFiveSeconds;
};

const CopyCase kCopies[] = {
    {"AssaultRifleKeepsFiring", 0.125f, 40},
    {"SniperRifleFiresOnce", 2.0f, 1},
};

class RemoteCopy : public WeaponWorld, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(RemoteCopy, OneFiringUpdate) {
    const CopyCase& row = GetParam();
    // A clip of 30 is smaller than the 40 rounds the fast row fires. If the copy spent ammunition
    // it would run dry before the count was reached.
    TestWeapon copy(row.rateOfFire, 30);
    OwnedMessage firing(0x8043, ActorUpdate(0x2));
    // No role is set on this weapon, which makes it a copy. The flag bit 0x2 becomes requested
    // state 1, Firing, and later updates of the weapon act on that without another message.
    ASSERT_TRUE(copy.HandleMessage(&firing.m_xMessage));
    for (int frame = 0; frame < 40; ++frame) {
        copy.Update();
    }
    EXPECT_EQ(copy.m_uRounds, row.roundsOverFiveSeconds);
    EXPECT_EQ(copy.GetAmmoInWeapon(), 30u) << "a copy shows rounds but spends none";

    // The same kind of update with no flag set takes the request back. Without it a fast weapon
    // would go on firing, since the request is kept between frames.
    OwnedMessage stopped(0x8043, ActorUpdate(0));
    copy.HandleMessage(&stopped.m_xMessage);
    // Read after the message was handled and before the next update, so the comparison covers just
    // the 40 frames that follow the stop.
    const uint32_t rounds = copy.m_uRounds;
    for (int frame = 0; frame < 40; ++frame) {
        copy.Update();
    }
    EXPECT_EQ(copy.m_uRounds, rounds);
    EXPECT_EQ(copy.GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
}

INSTANTIATE_TEST_SUITE_P(Table, RemoteCopy, ::testing::ValuesIn(kCopies),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST_F(WeaponWorld, ActorUpdateBitsPickTheRequestedStateInOrderAndAShortUpdateClearsIt) {
    // The first three rows set two bits each, and the result shows which wins: 0x2 before 0x8, 0x8
    // before 0x08000000, and that before 0x10000000. The states they give are 1, 2, 5 and 4, so
    // the order of the bits is not the order of the states. No bit gives -1, no request.
    struct Row {
        uint32_t word;
        int32_t requested;
    } rows[] = {{0x2 | 0x8, 1}, {0x8 | 0x08000000u, 2}, {0x08000000u | 0x10000000u, 5}, {0x10000000u, 4}, {0, -1}};
    for (const Row& row : rows) {
        TestWeapon copy(0.125f, 30);
        OwnedMessage update(0x8043, ActorUpdate(row.word));
        copy.HandleMessage(&update.m_xMessage);
        EXPECT_EQ(copy.GetRequestedState(), row.requested) << std::hex << row.word;
    }
    TestWeapon copy(0.125f, 30);
    // A request is put in first, so that -1 afterwards proves it was cleared and was not just the
    // starting value.
    copy.SetRequestedState(1);
    // 35 bytes end one byte before the flag word does. They are all 0xFF, so reading the partial
    // word anyway would most likely show up as a requested state. The message still counts as
    // handled.
    OwnedMessage shortUpdate(0x8043, std::vector<uint8_t>(35, 0xFF));
    EXPECT_TRUE(copy.HandleMessage(&shortUpdate.m_xMessage));
    EXPECT_EQ(copy.GetRequestedState(), -1);

    copy.SetPlayer(true);
    EXPECT_FALSE(copy.HandleMessage(&shortUpdate.m_xMessage)) << "only a copy follows actor updates";
}

TEST_F(WeaponWorld, CommandsGiveTheServerHalfItsStateAndUnknownStatesAreRefused) {
    TestWeapon weapon(0.125f, 30);
    KX_Msg_Player_Commands commands;
    // The weapon's state travels as a six-bit field in the status bits; 2 is Reloading. Six bits
    // can hold 0 to 63, more than there are states, so the receiver has to check the value.
    commands.SetStatusBits(KX_Msg_Player_Commands::kWeaponStateShift, KX_Msg_Player_Commands::kSixBits, 2);
    std::vector<uint8_t> bytes(KX_Msg_Player_Commands::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), KX_Msg_Player_Commands::kDataSize);
    ASSERT_TRUE(commands.Write(writer));
    OwnedMessage message(KX_Msg_Player_Commands::kMessageID, bytes);
    // The return value says whether the message was for this weapon. The same bytes are refused
    // here and accepted once the server role is set, so it is the role that decides and not the
    // contents.
    EXPECT_FALSE(weapon.HandleMessage(&message.m_xMessage)) << "only the server half follows commands";

    weapon.SetServer(true);
    weapon.SetAmmoInWeapon(10);
    EXPECT_TRUE(weapon.HandleMessage(&message.m_xMessage));
    weapon.Update();
    EXPECT_EQ(weapon.GetState(), static_cast<uint32_t>(KX_Weapon::STATE_RELOADING));
    // A second update without new commands. A weapon without the server role leaves Reloading for
    // Idle after one update in the ReloadingTimeUp row; the server half waits for the player's
    // commands to say so.
    weapon.Update();
    EXPECT_EQ(weapon.GetState(), static_cast<uint32_t>(KX_Weapon::STATE_RELOADING)) << "the server half keeps it";

    commands.SetStatusBits(KX_Msg_Player_Commands::kWeaponStateShift, KX_Msg_Player_Commands::kSixBits, 63);
    // Writes over the bytes the message already points to. The buffer keeps its size, so m_pData
    // stays valid and the same message now carries state 63.
    Tavik_DataWriter again(message.m_aucData.data(), KX_Msg_Player_Commands::kDataSize);
    ASSERT_TRUE(commands.Write(again));
    weapon.HandleMessage(&message.m_xMessage);
    weapon.Update();
    EXPECT_EQ(weapon.GetState(), static_cast<uint32_t>(KX_Weapon::STATE_RELOADING)) << "state 63 is refused";
    EXPECT_EQ(weapon.GetRequestedState(), -1);

    OwnedMessage shortCommands(KX_Msg_Player_Commands::kMessageID, std::vector<uint8_t>(31, 0xFF));
    // Handled, but without effect: true means the message was taken, not that its contents were
    // used. Had the 0xFF bytes been decoded, the state field would be 63 again.
    EXPECT_TRUE(weapon.HandleMessage(&shortCommands.m_xMessage));
    EXPECT_EQ(weapon.GetRequestedState(), -1) << "a short payload has no effect";
}

struct AbortCase {
    const char* name;
    uint32_t ammo;
    // Seconds the weapon waits before it may reload by itself, judged by what is left in a clip of
    // 40: 10 rounds give 1.5 seconds, 20 rounds give 6. The fuller clip is left alone for longer.
    float pause;
};

const AbortCase kAborts[] = {
    {"NearlyDry", 10, 1.5f},
    {"HalfFull", 20, 6.0f},
};

class AbortedReload : public WeaponWorld, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortedReload, KeepsTheClipAndWaits) {
    const AbortCase& row = GetParam();
    TestWeapon weapon(0.125f, 40);
    weapon.SetAmmoInWeapon(row.ammo);
    weapon.RequestReload();
    weapon.Update();
    ASSERT_EQ(weapon.GetState(), static_cast<uint32_t>(KX_Weapon::STATE_RELOADING));
    // The trigger breaks off the reload, but this update ends in Idle and not in Firing. Rounds
    // move when a reload finishes, so clip and reserve are both as they were.
    weapon.RequestPrimaryFire();
    weapon.Update();
    EXPECT_EQ(weapon.GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    EXPECT_EQ(weapon.GetAmmoInWeapon(), row.ammo);
    EXPECT_EQ(weapon.m_uReserve, 100u);
    EXPECT_EQ(weapon.GetAutoReloadDelay(), row.pause);
}

INSTANTIATE_TEST_SUITE_P(Table, AbortedReload, ::testing::ValuesIn(kAborts),
                         [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

TEST_F(WeaponWorld, AFinishedReloadMovesRoundsFromTheReserveAndASavedOverfullClipCannotWrap) {
    TestWeapon weapon(0.125f, 40);
    weapon.SetAmmoInWeapon(10);
    weapon.m_uReserve = 25;
    // The clip has room for 40 - 10 = 30 rounds but the reserve holds 25, so 25 move: 35 in the
    // clip and none left. The smaller of the two numbers decides.
    weapon.DoReload();
    EXPECT_EQ(weapon.GetAmmoInWeapon(), 35u);
    EXPECT_EQ(weapon.m_uReserve, 0u);

    weapon.m_uReserve = 100;
    // 50 rounds in a clip of 40. In unsigned arithmetic 40 - 50 would be 4294967286, room enough
    // for the whole reserve, and the clip would end at 150. The overfull clip has to be noticed
    // before the subtraction.
    weapon.SetAmmoInWeapon(50);
    weapon.DoReload();
    EXPECT_EQ(weapon.GetAmmoInWeapon(), 50u);
    EXPECT_EQ(weapon.m_uReserve, 100u) << "no room, nothing moved";
}

TEST_F(WeaponWorld, BurstsOfAnotherLengthAreForAIWeaponsOnly) {
    TestWeapon weapon(0.125f, 40);
    EXPECT_FALSE(weapon.RequestBurstFire(5));
    EXPECT_TRUE(weapon.RequestBurstFire(4));
    EXPECT_FALSE(weapon.RequestBurstFire(4)) << "one burst at a time";
    // A burst is still running from the accepted request above, and a running burst refuses the
    // next one. Without this call the AI request would fail for that reason and say nothing about
    // its length.
    weapon.RequestAbortBurstFire();
    weapon.SetAI(true);
    EXPECT_TRUE(weapon.RequestBurstFire(5));
    EXPECT_EQ(weapon.GetRemainingRoundsInBurst(), 5u);
}

TEST_F(WeaponWorld, DrawingAnIdleWeaponHolstersItAtOnceAndDrawsItNextUpdate) {
    TestWeapon weapon(0.125f, 40);
    weapon.RequestDraw();
    // Both answers hold at the same time: the state is already Holstered, while IsDrawing also
    // counts a request that is waiting. Code that asks IsDrawing therefore must not take it to
    // mean that the state is Drawing.
    EXPECT_TRUE(weapon.IsHolstered());
    EXPECT_TRUE(weapon.IsDrawing()) << "the draw request is pending";
    weapon.Update();
    EXPECT_EQ(weapon.GetState(), static_cast<uint32_t>(KX_Weapon::STATE_DRAWING));
}

TEST_F(WeaponWorld, ADisabledWeaponDropsRequestsAndSitsStillButTheServerHalfKeepsItsState) {
    TestWeapon weapon(0.125f, 40);
    weapon.SetDisabled(true);
    EXPECT_FALSE(weapon.RequestPrimaryFire());
    // Sets the request directly, the way a message does, past the check that refused
    // RequestPrimaryFire. Update must ignore it as well, or a disabled copy would fire on the next
    // actor update.
    weapon.SetRequestedState(KX_Weapon::STATE_FIRING);
    weapon.Update();
    EXPECT_EQ(weapon.GetState(), static_cast<uint32_t>(KX_Weapon::STATE_IDLE));
    EXPECT_EQ(weapon.m_uRounds, 0u);
    // Disabling does not force the weapon to Idle: one that is put away stays put away.
    weapon.SetState(KX_Weapon::STATE_HOLSTERED);
    weapon.Update();
    EXPECT_TRUE(weapon.IsHolstered());

    // The server half follows what the commands say, so disabling it must not end a reload that
    // the player's own machine is still carrying out.
    TestWeapon server(0.125f, 40);
    server.SetServer(true);
    server.SetState(KX_Weapon::STATE_RELOADING);
    server.SetDisabled(true);
    server.Update();
    EXPECT_TRUE(server.IsReloading());

    TestWeapon timed(0.125f, 40);
    // The timer counts down by one step an update: 0.2 - 0.125 leaves 0.075, still disabled, and
    // the second step would go to -0.05 but stops at 0, which enables the weapon again.
    timed.SetDisableTimer(0.2f);
    EXPECT_TRUE(timed.IsFiringDisabled());
    timed.Update();
    EXPECT_TRUE(timed.IsDisabled());
    timed.Update();
    EXPECT_FALSE(timed.IsDisabled()) << "counted down to 0, not below";
}

TEST_F(WeaponWorld, TheEndlessClipCheatRefillsOnlyALocalPlayersWeapon) {
    TestWeapon weapon(0.125f, 40);
    weapon.SetPlayer(true);
    // Without the cheat an empty clip sends the next update to Out Of Ammo. Here the clip is
    // filled to its full size within that same update, so the state stays ready to fire.
    weapon.SetAmmoInWeapon(0);
    KX_CheatSystem::s_abCheatStatus[KX_Weapon::kCheatEndlessClip] = true;
    weapon.Update();
    EXPECT_TRUE(weapon.IsReadyToFire());
    EXPECT_EQ(weapon.GetAmmoInWeapon(), 40u);

    // The cheat is still on for this weapon. It lacks the player role, so it takes the usual way
    // to Out Of Ammo; refilling it would make the display of someone else's weapon wrong.
    TestWeapon copy(0.125f, 40);
    copy.SetAmmoInWeapon(0);
    copy.Update();
    EXPECT_TRUE(copy.IsOutOfAmmo());
}

// ---- Hit report ----

Tavik_LOS_OutputData LevelHit() {
    Tavik_LOS_OutputData output;
    output.m_fDistance = 10.0f;
    output.m_bHitEnvironment = true;
    output.m_sMaterial = 5;
    output.m_xNormal = Tavik_Vector_3(0.0f, 1.0f, 0.0f);
    return output;
}

// A hit on kVictim at part 3. An attachment of -1 means the body itself was hit, other values name
// the thing it carries. The level flag has to be cleared, since LevelHit set it.
Tavik_LOS_OutputData EntityHit(int32_t attachment) {
    Tavik_LOS_OutputData output = LevelHit();
    output.m_bHitEnvironment = false;
    output.m_uEntityGUID = kVictim;
    output.m_iPart = 3;
    output.m_iSubPart = attachment;
    return output;
}

struct ImageCase {
    const char* name;
    Tavik_LOS_OutputData output;
    bool tracer;
    // 20 bytes for the fixed part, 4 more for the entity's GUID and 4 more for the attachment: 20,
    // 24 or 28. The tracer costs nothing, as it is a matter of flag bits alone.
    uint32_t size;
    uint16_t flags;
};

class HitImage : public WeaponWorld, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(HitImage, SizeFlagsAndWords) {
    const ImageCase& row = GetParam();
    TestWeapon weapon(0.125f, 40);
    Tavik_LOS_InputData input(Tavik_Vector_3(), Tavik_Vector_3(1.0f, 0.0f, 0.0f), kOwner, 80.0f, false);
    Tavik_Message* const message =
        weapon.ProcessHit(KX_WEAPON_DODEZA, Tavik_Vector_3(10.0f, 0.0f, 0.0f), input, row.output, row.tracer);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_usID, KX_Msg_WeaponHit::kMessageID);
    // An assertion and not an expectation, because the byte positions read below are fixed and
    // would lie outside a shorter payload.
    ASSERT_EQ(message->m_uSize, row.size);
    const std::vector<uint8_t> bytes = Bytes(message);
    // 10.0f big-endian, then y and z zero.
    const std::vector<uint8_t> point = {0x41, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12), point);
    EXPECT_EQ(bytes[12], KX_WEAPON_DODEZA);
    EXPECT_EQ(bytes[14], 0);
    EXPECT_EQ(bytes[15], 5) << "the material";
    // The flags are put together by hand, high byte first, so the layout is checked apart from the
    // message class. Only then is the payload read through KX_Msg_WeaponHit: a mistake made
    // equally in its writer and its reader would not show in a round trip.
    EXPECT_EQ((bytes[18] << 8) | bytes[19], row.flags);
    KX_Msg_WeaponHit hit;
    ASSERT_TRUE(Tavik_MessageData::Read(*message, hit));
    if ((row.flags & KX_Msg_WeaponHit::FLAG_ENTITY) != 0) {
        EXPECT_EQ(hit.m_uEntityGUID, kVictim);
        EXPECT_EQ(bytes[13], 3) << "the bone";
    } else {
        EXPECT_EQ(bytes[13], 0);
    }
    if ((row.flags & KX_Msg_WeaponHit::FLAG_ATTACHMENT) != 0) {
        EXPECT_EQ(hit.m_uAttachmentID, KX_Weapon::kShieldAttachment);
    }
    // ProcessHit hands the message to its caller, who has to destroy it after use. The same holds
    // for the other tests that call it directly.
    Tavik_Network::DestroyMessage(message);
}

const ImageCase kImages[] = {
    {"Level", LevelHit(), false, 20, 0x0000},
    {"LevelWithTracer", LevelHit(), true, 20, 0xF000},
    {"Body", EntityHit(-1), false, 24, 0x0001},
    {"Shield", EntityHit(static_cast<int32_t>(KX_Weapon::kShieldAttachment)), false, 28, 0x0003},
};

INSTANTIATE_TEST_SUITE_P(Table, HitImage, ::testing::ValuesIn(kImages),
                         [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

class HeadshotWorld : public client_actor_test::ClientActorWorld {};

TEST_F(HeadshotWorld, APlayersHeadshotWithRecoilIsReportedAsABodyHit) {
    MakeSkin("tolvo_skirmer");
    client_actor_test::LayerActor* const actor = MakeActor(kVictim, "tolvo_skirmer");
    ASSERT_NE(actor, nullptr);
    constexpr int32_t kHeadBone = 6;
    // A condition of the test: bone 6 of this skin must count as the head. If the skin were
    // changed so that it did not, the rows would compare ordinary hits and prove nothing about
    // headshots.
    ASSERT_EQ(KX_ServerEntity_Actor::ConvertBoneIDToHitLocation(actor->GetSkinInUse(), kHeadBone),
              KX_ServerEntity_Actor::HIT_HEAD);
    Tavik_LOS_OutputData output = EntityHit(-1);
    output.m_iPart = kHeadBone;
    Tavik_LOS_InputData input(Tavik_Vector_3(), Tavik_Vector_3(1.0f, 0.0f, 0.0f), kOwner, 80.0f, false);
    // The bone goes into the report as 6 only for a player without recoil. With a recoil of 0.01,
    // or without the player role, it is replaced by 0, and the hit remains a hit on the same
    // entity.
    struct Row {
        const char* name;
        bool player;
        float recoil;
        uint8_t bone;
    } rows[] = {{"steady player", true, 0.0f, kHeadBone}, {"player with recoil", true, 0.01f, 0},
                {"not a player", false, 0.0f, 0}};
    for (const Row& row : rows) {
        TestWeapon weapon(0.125f, 40);
        weapon.SetPlayer(row.player);
        weapon.SetRecoil(row.recoil);
        Tavik_Message* const message = weapon.ProcessHit(KX_WEAPON_DODEZA, Tavik_Vector_3(), input, output, false);
        ASSERT_NE(message, nullptr) << row.name;
        EXPECT_EQ(message->m_pData[13], row.bone) << row.name;
        Tavik_Network::DestroyMessage(message);
    }
}

// ---- The model in the owner's hand ----

class WeaponModel : public client_actor_test::ClientActorWorld {
protected:
    // The rifle's skin registered under a name with its hash, so a rifle can hang its model.
    static void MakeRifleSkin() {
        // The rifle knows its skin by hash, while MakeOneBoneSkin takes a name. NameForHash finds
        // a name starting with "rifle_" that hashes to kSkin; it need not be the name the skin
        // really has, as lookups go by hash.
        const std::string name = tools::NameForHash(KX_Weapon_Dodeza::kSkin, "rifle_", "");
        ASSERT_FALSE(name.empty());
        ASSERT_NE(actor_world::MakeOneBoneSkin(name.c_str()), nullptr);
    }
};

TEST_F(WeaponModel, AClientRifleHangsItsModelOnceOnTheOwnersWeaponMarkerAndTakesItAwayWhenDestroyed) {
    MakeRifleSkin();
    client_actor_test::LayerActor* const owner = MakeActor();
    ASSERT_NE(owner, nullptr);
    KX_Actor_Attachment_System* const attachments = owner->GetAttachments();
    ASSERT_NE(attachments, nullptr);
    // The owner may already carry something, so the test compares with the count before and not
    // with 0.
    const int32_t before = attachments->GetAttachmentCount();
    KX_Weapon* const rifle = KX_Weapon::CreateClientWeapon(KX_WEAPON_DODEZA, owner->GetGuid());
    ASSERT_NE(rifle, nullptr);
    ASSERT_TRUE(attachments->AttachmentExists(rifle->GetAttachmentID())) << "made, it hangs its model";
    EXPECT_EQ(attachments->GetCurrentMarkerPointForAttachment(rifle->GetAttachmentID()), owner->GetWeaponMarkerID());
    EXPECT_EQ(attachments->GetAttachmentCount(), before + 1);
    // The factory has already called for the model, so this is the second set-up. Owners may
    // change hands or markers, and the count must stay at one more than before.
    rifle->SetupAttachment();
    EXPECT_EQ(attachments->GetAttachmentCount(), before + 1) << "set up again, the model moves rather than doubles";

    // Read before the weapon is destroyed, since the object that holds the id is gone afterwards.
    const uint32_t id = rifle->GetAttachmentID();
    KX_Weapon::DestroyWeapon(rifle);
    EXPECT_FALSE(attachments->AttachmentExists(id));
}

TEST_F(WeaponModel, ServerAndAIWeaponsAndWeaponsWithoutALoadedSkinHangNothing) {
    client_actor_test::LayerActor* const owner = MakeActor();
    ASSERT_NE(owner, nullptr);
    KX_Actor_Attachment_System* const attachments = owner->GetAttachments();
    ASSERT_NE(attachments, nullptr);
    const int32_t before = attachments->GetAttachmentCount();
    std::unique_ptr<KX_Weapon> unloaded(KX_Weapon::CreateClientWeapon(KX_WEAPON_DODEZA, owner->GetGuid()));
    ASSERT_NE(unloaded, nullptr);
    unloaded->SetupAttachment();
    EXPECT_EQ(attachments->GetAttachmentCount(), before) << "the rifle's skin is not loaded";

    // The skin is registered only now: the check above needs it absent and the ones below need it
    // present, so that the role alone is what keeps the model away.
    MakeRifleSkin();
    for (const bool server : {true, false}) {
        std::unique_ptr<KX_Weapon> weapon(KX_Weapon::CreateWeapon(owner->GetGuid(), KX_WEAPON_DODEZA));
        ASSERT_NE(weapon, nullptr);
        // CreateWeapon leaves the role to the caller. It has to be set before SetupAttachment,
        // which looks at it to decide whether there is a model to hang.
        server ? weapon->SetServer(true) : weapon->SetAI(true);
        weapon->SetupAttachment();
        EXPECT_EQ(attachments->GetAttachmentCount(), before) << (server ? "server" : "AI");
    }
}

TEST_F(WeaponModel, AHitOnSomethingCarriedThatIsAnEntityOfItsOwnIsCreditedToIt) {
    client_actor_test::LayerActor* const carrier = MakeActor();
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(carrier->GetPosableAnimation(), nullptr);
    KX_Actor_Attachment_System* const attachments = carrier->GetAttachments();
    ASSERT_NE(attachments, nullptr);
    constexpr uint32_t kCarriedEntity = 4321;
    constexpr uint32_t kCarried = 0x0C0FFEE0u;
    constexpr uint32_t kPlain = 0x0BADF00Du;
    auto* const carriedModel = new Tavik_Animation(client_actor_test::kSkinName);
    // This GUID on the model is what makes the carried thing an entity of its own. The second
    // attachment is added without one, so a hit on it stays with the carrier.
    carriedModel->m_uOwnerGUID = kCarriedEntity;
    ASSERT_TRUE(attachments->AddAttachment(carrier->GetPosableAnimation(), kCarried, 0, carriedModel));
    ASSERT_TRUE(attachments->AddAttachment(carrier->GetPosableAnimation(), kPlain, 0,
                                           new Tavik_Animation(client_actor_test::kSkinName)));
    // The last row names an id that is not attached, as can happen when the thing has been dropped
    // since the trace. The credit then falls back to the carrier, as for the body.
    struct Row {
        const char* name;
        int32_t attachment;
        uint32_t credited;
    } rows[] = {{"the body", -1, carrier->GetGuid()},
                {"a carried entity", static_cast<int32_t>(kCarried), kCarriedEntity},
                {"a plain model", static_cast<int32_t>(kPlain), carrier->GetGuid()},
                {"an attachment it does not have", 0x777, carrier->GetGuid()}};
    TestWeapon weapon(0.125f, 40);
    weapon.SetPlayer(true);
    const Tavik_LOS_InputData input(Tavik_Vector_3(), Tavik_Vector_3(1.0f, 0.0f, 0.0f), kOwner, 80.0f, false);
    for (const Row& row : rows) {
        Tavik_LOS_OutputData output = EntityHit(row.attachment);
        // The trace names the carrier in every row, so a different GUID in the report can come
        // only from ProcessHit looking up the attachment.
        output.m_uEntityGUID = carrier->GetGuid();
        Tavik_Message* const message = weapon.ProcessHit(KX_WEAPON_DODEZA, Tavik_Vector_3(), input, output, false);
        ASSERT_NE(message, nullptr) << row.name;
        KX_Msg_WeaponHit hit;
        EXPECT_TRUE(Tavik_MessageData::Read(*message, hit)) << row.name;
        EXPECT_EQ(hit.m_uEntityGUID, row.credited) << row.name;
        Tavik_Network::DestroyMessage(message);
    }
}

// A weapon with a model of its own in its owner's hand, taking the player character's layers.
class ModelWeapon : public TestWeapon {
public:
    static constexpr const char* kSkinName = "model_weapon_skin";
    // The table is indexed by the base state. Firing, state 1, gives layer 1 and drawing gives
    // layer 19, the two layers for which WeaponLayers makes clips. A new base state needs an entry
    // here as well.
    ModelWeapon() : TestWeapon(0.125f, 40) { SetAnimTables(kPlayerLayers, NUM_BASE_STATES, nullptr, 0); }
    // Must be the hash of the name that WeaponLayers::SetUp registers, or SetupAttachment finds no
    // skin and the weapon has no animation.
    uint32_t GetSkinHash() const override { return Tavik_GetHashID(kSkinName); }
    static constexpr uint32_t kPlayerLayers[NUM_BASE_STATES] = {0, 1, 2, 0, 19, 20, 0};
};

class WeaponLayers : public WeaponModel {
protected:
    void SetUp() override {
        WeaponModel::SetUp();
        ASSERT_NE(actor_world::MakeOneBoneSkin(ModelWeapon::kSkinName), nullptr);
        ASSERT_NE(actor_world::MakeOneBoneSkin("standard_rest_anim_owner"), nullptr);
        m_uFiring = MakeClip("weapon_layer_fire");
        m_uDraw = MakeClip("weapon_layer_draw");
        MakeClip("standard_rest_anim");
        // Ties the clips to layers 1 and 19, the numbers kPlayerLayers answers for firing and
        // drawing. If the two disagree, the weapon asks for a layer that has no clip.
        MakeTable(1, 1, 21, {{0, 0, 1, m_uFiring}, {0, 0, 19, m_uDraw}});
        // The actor must have the GUID kOwner, because TestWeapon passes that to the base as its
        // owner. He is made before the weapon's model is hung, which needs his attachments.
        m_pxOwner = MakeActor(kOwner);
        ASSERT_NE(m_pxOwner, nullptr);
        m_pxWeapon.reset(new ModelWeapon());
        m_pxWeapon->SetupAttachment();
        ASSERT_NE(m_pxWeapon->GetAnimation(), nullptr);
    }
    void TearDown() override {
        // The weapon goes first, while its owner and his attachment system still exist, so it can
        // take its model out of his hand.
        m_pxWeapon.reset();
        WeaponModel::TearDown();
    }
    // The owner's animations move on by the time and its finished layers go, as a frame of the game does.
    void OwnerFrame(float seconds) {
        ++Tavik_Timers::s_uFrameNumber;
        m_pxOwner->GetPosableAnimation()->UpdateTimers(seconds);
        m_pxOwner->UpdateSecondaryAnimStatus();
    }
    bool Hidden() const { return m_pxOwner->GetAttachments()->IsAttachmentHidden(m_pxWeapon->GetAttachmentID()); }

    uint32_t m_uFiring = 0;
    uint32_t m_uDraw = 0;
    client_actor_test::LayerActor* m_pxOwner = nullptr;
    std::unique_ptr<ModelWeapon> m_pxWeapon;
};

TEST_F(WeaponLayers, HeldAutomaticFirePlaysTheOwnersFiringLayerAgainOnceItHasEnded) {
    m_pxWeapon->SetRequestedState(KX_Weapon::STATE_FIRING);
    m_pxWeapon->Update();
    ASSERT_TRUE(m_pxWeapon->IsFiring());
    EXPECT_TRUE(m_pxOwner->IsSecondaryPlaying(1));
    // Half a second more than the layer lasts. The weapon is not updated meanwhile, so nothing can
    // restart the layer before the check that it has ended.
    OwnerFrame(1.5f);
    ASSERT_FALSE(m_pxOwner->IsSecondaryPlaying(1)) << "the one-second layer has played out";
    // The trigger stays down: the next round's frame starts the layer again.
    m_pxWeapon->Update();
    m_pxWeapon->Update();
    ASSERT_TRUE(m_pxWeapon->IsFiring());
    EXPECT_TRUE(m_pxOwner->IsSecondaryPlaying(1));
}

TEST_F(WeaponLayers, ADrawShowsTheModelAtTheOwnersShowEventNotBefore) {
    Tavik_Hierarchy_Anim* const draw = Tavik_Animation_System::s_xHandler.GetAnimationByHash(m_uDraw);
    ASSERT_NE(draw, nullptr);
    ASSERT_TRUE(draw->AllocateEventFlags(1));
    // The event runs from 0.5 to 1.0 of the one-second clip. The owner is moved to 0.25, before
    // it, and then by another 0.5 to 0.75, inside it. Without the event there would be nothing to
    // tell the weapon when to show its model.
    draw->m_pxEventFlags[0] = Tavik_Hierarchy_Anim_EventFlag{0x800, 0.5f, 1.0f};
    m_pxWeapon->RequestDraw();
    m_pxWeapon->Update();
    // With a model and an owner's layer the weapon stays in Drawing, unlike the
    // DrawingWithoutModel row, where the state was over after one update.
    ASSERT_TRUE(m_pxWeapon->IsDrawing());
    EXPECT_TRUE(Hidden()) << "out of sight while the hand reaches for it";
    EXPECT_TRUE(m_pxOwner->IsSecondaryPlaying(19));
    OwnerFrame(0.25f);
    m_pxWeapon->Update();
    EXPECT_TRUE(Hidden());
    OwnerFrame(0.5f);
    m_pxWeapon->Update();
    EXPECT_FALSE(Hidden()) << "in the hand at the show event";
}

// Builds a hit report by hand, so tests can send what ProcessHit would not. A GUID or attachment
// of 0 leaves its part out of the report. The weapon is the rifle and the bone 3 unless a test
// changes the bytes afterwards.
std::vector<uint8_t> HitBytes(const Tavik_Vector_3& point, uint32_t entity, uint32_t attachment, bool tracer) {
    KX_Msg_WeaponHit hit;
    hit.m_xHitPoint = point;
    hit.m_ucWeapon = KX_WEAPON_DODEZA;
    hit.m_ucBone = 3;
    if (entity != 0) {
        hit.m_usFlags |= KX_Msg_WeaponHit::FLAG_ENTITY;
        hit.m_uEntityGUID = entity;
    }
    if (attachment != 0) {
        hit.m_usFlags |= KX_Msg_WeaponHit::FLAG_ATTACHMENT;
        hit.m_uAttachmentID = attachment;
    }
    if (tracer) {
        hit.m_usFlags |= KX_Msg_WeaponHit::FLAGS_TRACER;
    }
    // Asked after the flags are set, because the size depends on them: 20, 24 or 28 bytes. Asked
    // earlier, it would give a buffer too small for the entity and attachment words.
    std::vector<uint8_t> bytes(hit.GetDataSize(), 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(hit.Write(writer));
    return bytes;
}

class ServerHalf : public WeaponWorld {
protected:
    void SetUp() override {
        WeaponWorld::SetUp();
        // The player comes first, so that the factory finds a live owner and makes the weapon the
        // server half. The assertion on IsServer guards this, as a copy would refuse the hit
        // reports.
        m_pxPlayer = KX_ServerActor_Player::Create(kOwner, {}, Tavik_Matrix_3x3(), false);
        ASSERT_NE(m_pxPlayer, nullptr);
        m_pxWeapon.reset(KX_Weapon::CreateServerWeapon(kOwner, KX_WEAPON_DODEZA));
        ASSERT_NE(m_pxWeapon, nullptr);
        ASSERT_TRUE(m_pxWeapon->IsServer());
    }
    void TearDown() override {
        m_pxWeapon.reset();
        delete m_pxPlayer;
        WeaponWorld::TearDown();
    }
    // Sends one report and returns the damage of the single message to kVictim, or -1 if there was
    // none or more than one. That keeps 0, a message that carries no damage, apart from no message
    // at all. The record is cleared before and not after, so a test can look through what the
    // report caused.
    float Deal(const std::vector<uint8_t>& bytes) {
        SentMessages().clear();
        OwnedMessage message(KX_Msg_WeaponHit::kMessageID, bytes);
        EXPECT_TRUE(m_pxWeapon->HandleMessage(&message.m_xMessage));
        const std::vector<KX_Msg_Damage> damage = DamageTo(kVictim);
        return damage.size() == 1 ? damage[0].m_fTotalDamage : -1.0f;
    }
    void BlindFire(bool on) {
        KX_Msg_Player_Commands commands;
        commands.SetCommands(on ? KX_Msg_Player_Commands::COMMAND_BLIND_FIRING : 0);
        // The state is set through the player's commands and not on the weapon: the weapon has to
        // ask its owner. Commands without the bit switch it off again.
        m_pxPlayer->ProcessPlayerCommands(commands, 0.0f);
    }
    KX_ServerActor_Player* m_pxPlayer = nullptr;
    std::unique_ptr<KX_Weapon> m_pxWeapon;
};

TEST_F(ServerHalf, ABodyTakesTheBlockAShieldNothingAnyOtherAttachmentHalf) {
    const Tavik_Vector_3 point(20.0f, 0.0f, 0.0f);
    EXPECT_EQ(Deal(HitBytes(point, kVictim, 0, false)), 8.0f);
    // The shield gives 0 and not -1, so the victim is still told of the hit. Another attachment
    // takes half of the rifle's 8. At 20 metres blind fire would play no part even if it were on.
    EXPECT_EQ(Deal(HitBytes(point, kVictim, KX_Weapon::kShieldAttachment, false)), 0.0f);
    EXPECT_EQ(Deal(HitBytes(point, kVictim, kOtherAttachment, false)), 4.0f);
}

TEST_F(ServerHalf, BlindFireScalesHitsCloserThanTenMetres) {
    struct Row {
        float distance;
        float damage;
    } rows[] = {{0.0f, 8.0f}, {5.0f, 32.0f}, {9.99f, 8.0f * 20.0f / 9.99f}, {10.0f, 8.0f}};
    BlindFire(true);
    for (const Row& row : rows) {
        EXPECT_FLOAT_EQ(Deal(HitBytes(Tavik_Vector_3(row.distance, 0.0f, 0.0f), kVictim, 0, false)), row.damage)
            << row.distance;
    }
    BlindFire(false);
    // The same hit at 5 metres as in the table, now 8 instead of 32, which shows that the scaling
    // came from blind fire and not from the distance alone.
    EXPECT_EQ(Deal(HitBytes(Tavik_Vector_3(5.0f, 0.0f, 0.0f), kVictim, 0, false)), 8.0f);
}

TEST_F(ServerHalf, ALevelHitDealsNothingAndATracerGoesToTheClientHalves) {
    // Entity 0 makes it a hit on the level, so -1 means that no damage message went out. The
    // tracer flag is set, and the relayed tracer is looked for in what Deal left in the record.
    EXPECT_EQ(Deal(HitBytes(Tavik_Vector_3(20.0f, 0.0f, 0.0f), 0, 0, true)), -1.0f);
    std::vector<Sent> tracers;
    for (const Sent& sent : SentMessages()) {
        if (sent.id == KX_Msg_CreateTracerFire::kMessageID) {
            tracers.push_back(sent);
        }
    }
    ASSERT_EQ(tracers.size(), 1u);
    EXPECT_EQ(tracers[0].data.size(), KX_Msg_CreateTracerFire::kDataSize);
    // The source is the owner, not a GUID of the weapon, and the end point is the hit point of the
    // report. The receiving copies know their own muzzle and need no start point.
    EXPECT_EQ(tracers[0].source, kOwner);
    KX_Msg_CreateTracerFire tracer;
    Tavik_DataReader reader(tracers[0].data.data(), KX_Msg_CreateTracerFire::kDataSize);
    ASSERT_TRUE(tracer.Read(reader));
    EXPECT_EQ(tracer.m_xEndPoint.x, 20.0f);
    EXPECT_EQ(tracer.m_ucWeapon, KX_WEAPON_DODEZA);
}

// Payloads of the impacts that reached the client side. Static like SentMessages, but no fixture
// clears it; a test that uses it has to do so.
std::vector<std::vector<uint8_t>>& ClientImpacts() {
    static std::vector<std::vector<uint8_t>> impacts;
    return impacts;
}

bool RecordClientImpact(Tavik_Message* message) {
    // Anything else is accepted and dropped. A plain effect has another id and so would leave the
    // list empty, which is how the test tells the two apart.
    if (message->m_usID == KX_Msg_GlobalImpactPFX::kMessageID && message->m_pData != nullptr) {
        ClientImpacts().emplace_back(message->m_pData, message->m_pData + message->m_uSize);
    }
    return true;
}

TEST_F(WeaponWorld, ALevelHitReportShowsTheOtherMachinesTheImpactFacingTheShotOnTheSurface) {
    // The client machine records the effect messages that reach it.
    Tavik_Network::Shutdown();
    Tavik_Network::Initialise(false, true, actor_world::IgnoreMessage, RecordClientImpact, 1, 1, 1, nullptr);
    Tavik_Network_EntityDelivery delivery;
    delivery.m_pfnDeliverToServerEntity = &Record;
    delivery.m_pfnDeliverToClientEntity = &Record;
    Tavik_Network::SetEntityDelivery(delivery);
    ClientImpacts().clear();

    // The server half of a soldier's rifle (no machine owns the soldier, so every client sees the impact).
    constexpr uint32_t kSoldier = 3000;
    std::unique_ptr<KX_Weapon> server(KX_Weapon::CreateServerWeapon(kSoldier, KX_WEAPON_DODEZA));
    ASSERT_NE(server, nullptr);
    // The soldier does not exist, so the factory gave the weapon no role. Without one it would be
    // a copy and refuse the report.
    server->SetAI(true);
    // Puts the weapon where the shot starts. With the hit at z = 10 the way from one to the other
    // is +z, the direction expected in the impact.
    server->SetPosition(Tavik_Vector_3());
    TestWeapon shooter(0.125f, 40);
    shooter.SetAI(true);
    Tavik_LOS_OutputData wall = LevelHit();
    // The wall faces the shooter, so the normal is the reverse of the shot. Direction and normal
    // then have opposite signs, and mixing them up would fail both checks below.
    wall.m_xNormal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    const Tavik_LOS_InputData input(Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 1.0f), kOwner, 80.0f, false);
    Tavik_Message* const report =
        shooter.ProcessHit(KX_WEAPON_DODEZA, Tavik_Vector_3(0.0f, 0.0f, 10.0f), input, wall, false);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(server->HandleMessage(report));
    Tavik_Network::DestroyMessage(report);

    ASSERT_EQ(ClientImpacts().size(), 1u) << "an impact with its direction and surface, not a plain effect";
    KX_Msg_GlobalImpactPFX impact;
    Tavik_DataReader reader(ClientImpacts()[0].data(), static_cast<uint32_t>(ClientImpacts()[0].size()));
    ASSERT_TRUE(impact.Read(reader));
    EXPECT_EQ(impact.m_xPosition, Tavik_Vector_3(0.0f, 0.0f, 10.0f));
    Tavik_Vector_3 direction;
    Tavik_Vector_3 normal;
    Tavik_NetMsg_Data_CompressedNormal::From16Bits(impact.m_usDirection, &direction);
    Tavik_NetMsg_Data_CompressedNormal::From24Bits(impact.m_aucNormal, &normal);
    // (Compressed normals keep about a sixteenth.)
    EXPECT_GT(direction.z, 0.9f) << "along the shot";
    EXPECT_LT(normal.z, -0.9f) << "off the wall";
    EXPECT_EQ(impact.m_usDecalType, 0u);
    EXPECT_EQ(impact.m_usFlags, 0xFu);
}

TEST_F(ServerHalf, AHologramDecoysHitsDealNothing) {
    // The player is projected as a hologram: his double holds his body.
    KX_ServerActor_DummyTolvo* const dummy = m_pxPlayer->GetDummyTolvo();
    ASSERT_NE(dummy, nullptr);
    dummy->ApplyState(DECOY_MODE_BODY, m_pxPlayer->GetPosition(), Tavik_Vector_3());
    // Checked before the report is sent: if the decoy state had not taken hold, the test below
    // would fail for a reason that has nothing to do with the weapon.
    ASSERT_TRUE(m_pxPlayer->IsHoloDecoy());
    // The report would otherwise cost the victim 8 points and show a tracer. It asks for the
    // tracer on purpose, so that its absence from the record means something.
    EXPECT_EQ(Deal(HitBytes(Tavik_Vector_3(20.0f, 0.0f, 0.0f), kVictim, 0, true)), -1.0f);
    for (const Sent& sent : SentMessages()) {
        EXPECT_NE(sent.id, KX_Msg_CreateTracerFire::kMessageID) << "nor shows a tracer";
    }
}

TEST_F(ServerHalf, ShortOrOddReportsHaveNoEffect) {
    std::vector<uint8_t> cut = HitBytes(Tavik_Vector_3(20.0f, 0.0f, 0.0f), kVictim, KX_Weapon::kShieldAttachment, false);
    // Takes one byte off the 28, so the last word is incomplete while the flags still promise it.
    // The whole report is dropped; the entity and weapon that could be read do not lead to damage.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(Deal(cut), -1.0f) << "the attachment word is cut";
    std::vector<uint8_t> boneless = HitBytes(Tavik_Vector_3(20.0f, 0.0f, 0.0f), kVictim, 0, false);
    // Byte 13 is the bone. With its top bit set the value lies outside what a report may name, and
    // the report is dropped, though its length is right.
    boneless[13] = 0x80;
    EXPECT_EQ(Deal(boneless), -1.0f);

    TestWeapon copy(0.125f, 40);
    OwnedMessage whole(KX_Msg_WeaponHit::kMessageID, HitBytes(Tavik_Vector_3(), kVictim, 0, false));
    // False, where the server half answers true even to reports without effect. If copies dealt
    // damage too, one hit would count once for every machine that shows the weapon.
    EXPECT_FALSE(copy.HandleMessage(&whole.m_xMessage)) << "a copy deals no damage";
}

// The beam system with the game's tracer templates drawable (their tiles stand in as loaded).
class TracerRoad : public ServerHalf {
protected:
    void SetUp() override {
        ServerHalf::SetUp();
        Tavik_Beam_System::Initialise();
        for (uint32_t index = 0; index < KX_BeamTemplates::kNumTemplates; ++index) {
            m_aiSavedTiles[index] = KX_BeamTemplates::s_axTemplates[index].m_iTileHandle;
            // The templates are shared static data whose tiles are not loaded in a test. Handle 0
            // makes them count as loaded; the old values are kept so that TearDown can put them
            // back for the tests that follow.
            KX_BeamTemplates::s_axTemplates[index].m_iTileHandle = 0;
        }
    }
    void TearDown() override {
        for (uint32_t index = 0; index < KX_BeamTemplates::kNumTemplates; ++index) {
            KX_BeamTemplates::s_axTemplates[index].m_iTileHandle = m_aiSavedTiles[index];
        }
        Tavik_Beam_System::Shutdown();
        ServerHalf::TearDown();
    }
    // One slot per template, in the order of s_axTemplates.
    int32_t m_aiSavedTiles[KX_BeamTemplates::kNumTemplates] = {};
};

TEST_F(TracerRoad, ACopyDrawsTheRelayedTracerFromItsMuzzleFromTwoMetresOn) {
    TestWeapon shooter(0.125f, 40);
    shooter.SetPlayer(true);
    TestWeapon copy(0.125f, 40);
    // The muzzle lies one metre to the side of the shot's origin. The hits below have the same x,
    // so a beam from the muzzle runs straight along z and its length is the distance: 1.5 or 3.
    copy.SetMuzzlePosition(Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    const Tavik_LOS_InputData input(Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 1.0f), kOwner, 80.0f, false);
    for (const float distance : {1.5f, 3.0f}) {
        // The player's report of a round into the level with a tracer, through the server half's relay.
        Tavik_Message* const report =
            shooter.ProcessHit(KX_WEAPON_DODEZA, Tavik_Vector_3(1.0f, 0.0f, distance), input, LevelHit(), true);
        ASSERT_NE(report, nullptr);
        // Cleared for each distance, so the tracer taken from the record is the one this report
        // caused and not that of the round before.
        SentMessages().clear();
        EXPECT_TRUE(m_pxWeapon->HandleMessage(report));
        Tavik_Network::DestroyMessage(report);
        std::vector<uint8_t> bytes;
        for (const Sent& sent : SentMessages()) {
            if (sent.id == KX_Msg_CreateTracerFire::kMessageID) {
                bytes = sent.data;
            }
        }
        ASSERT_EQ(bytes.size(), KX_Msg_CreateTracerFire::kDataSize);
        OwnedMessage message(KX_Msg_CreateTracerFire::kMessageID, bytes);
        EXPECT_TRUE(copy.HandleMessage(&message.m_xMessage));
        // At 1.5 metres no beam is drawn, at 3 there is one. The number covers all active beams,
        // so the second round also shows that the first left none behind.
        EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), distance < 2.0f ? 0u : 1u) << distance;
    }
    const Tavik_Beam* const beam = Tavik_Beam_System::GetActiveBeam(0);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->m_pxTemplate, &KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::DEFAULT_TRACER]);
    // The start is the copy's own muzzle, not the origin of the shooter's trace at x = 0.
    EXPECT_EQ(beam->m_xStart, Tavik_Vector_3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(beam->m_xDirection.z, 1.0f, 1.0e-6f);
    EXPECT_NEAR(beam->m_fLength, 3.0f, 1.0e-5f) << "a streak of 10 is longer than the way: drawn whole";
}

TEST_F(WeaponWorld, AnAIRoundIntoNothingSpendsAmmunitionAddsRecoilAndSendsATracerToItsOwner) {
    KX_Weapon_Dodeza rifle(kOwner, KX_Weapon_Dodeza::MODE_NORMAL);
    rifle.SetAI(true);
    rifle.SetAmmoInWeapon(30);
    EXPECT_TRUE(rifle.FireRound());
    EXPECT_EQ(rifle.GetAmmoInWeapon(), 29u);
    EXPECT_FLOAT_EQ(rifle.GetRecoil(), 0.008f);
    // A single message: with nothing hit there is no hit report and no damage, just the tracer.
    // One round has cost 1 from the clip and added the rifle's recoil of 0.008.
    ASSERT_EQ(SentMessages().size(), 1u);
    const Sent& tracer = SentMessages()[0];
    EXPECT_EQ(tracer.id, KX_Msg_CreateTracerFire::kMessageID);
    EXPECT_EQ(tracer.destination, kOwner);
    EXPECT_EQ(tracer.source, kOwner);
    KX_Msg_CreateTracerFire payload;
    Tavik_DataReader reader(tracer.data.data(), static_cast<uint32_t>(tracer.data.size()));
    ASSERT_TRUE(payload.Read(reader));
    EXPECT_NEAR(payload.m_xEndPoint.z, 80.0f, 1.0f) << "the end of the rifle's range along the barrel";

    rifle.SetAmmoInWeapon(0);
    // Refused by the weapon that spends ammunition. The copy below has an empty clip too and
    // answers true, because its clip says nothing about what the real weapon still holds.
    EXPECT_FALSE(rifle.FireRound()) << "an empty clip fires nothing";
    KX_Weapon_Dodeza copy(kOwner, KX_Weapon_Dodeza::MODE_NORMAL);
    copy.SetAmmoInWeapon(0);
    EXPECT_TRUE(copy.FireRound()) << "a copy only shows the round";
}



// ---- The owner's firing flag ----

// Frame by frame for a player's server weapon held firing by his commands, or an NPC's weapon whose
// trigger the AI holds down. A player's server half sits in Firing as his commands say: past its first
// frame it hears of his rounds only through his reports, which arrive before the frames listed.
struct FiringFlagCase {
    const char* name;
    bool npc;
    uint32_t weapon;
    // Frames before which a hit report is handed to the owner. Empty for the NPC rows, whose
    // weapons fire for themselves and need no report.
    std::vector<int> reports;
    // Frames whose actor update carries the flag; every frame when empty.
    std::vector<int> flagged;
};

// Twenty frames of 0.125 seconds are run for each row. The NPC's slow rifle carries the flag on
// frames 0 and 16, and 16 x 0.125 = 2 seconds lie between its rounds. The shotgun carries it on
// its first frame and then where reports arrive. The fast weapons carry it throughout.
const FiringFlagCase kFiringFlagCases[] = {
    {"PlayersRifleFiresFast", false, KX_WEAPON_DODEZA, {}, {}},
    {"PlayersShotgunFiresSlowly", false, KX_WEAPON_SHOTGUN, {2, 9}, {0, 2, 9}},
    {"NPCsRifleFiresFast", true, 1, {}, {}},
    {"NPCsSniperRifleFiresSlowly", true, 10, {}, {0, 16}},
};

// Google Test finds this by the argument's type when it prints a failing row, so it has to stay in
// the namespace of FiringFlagCase. Without it the row would be printed as raw bytes.
void PrintTo(const FiringFlagCase& row, std::ostream* out) { *out << row.name; }

class FiringFlag : public WeaponWorld, public ::testing::WithParamInterface<FiringFlagCase> {};

TEST_P(FiringFlag, TheOwnersUpdateCarriesItWhileAFastWeaponFiresAndOnTheFramesOfASlowOnesRounds) {
    const FiringFlagCase& row = GetParam();
    KX_ServerEntity_Actor* owner = nullptr;
    std::vector<uint8_t> commandBytes(KX_Msg_Player_Commands::kDataSize, 0);
    if (row.npc) {
        auto* const npc = new KX_ServerActor_NPC(kOwner);
        // The NPC exists already when his weapon is made, so the factory can give it the AI role
        // that the loop asserts.
        npc->SetCurrentWeapon(KX_Weapon::CreateServerWeapon(kOwner, row.weapon));
        owner = npc;
    } else {
        owner = KX_ServerActor_Player::Create(kOwner, {}, Tavik_Matrix_3x3(), false);
        KX_Msg_Player_Commands commands;
        commands.SetStatusBits(KX_Msg_Player_Commands::kWeaponTypeShift, KX_Msg_Player_Commands::kSixBits, row.weapon);
        commands.SetStatusBits(KX_Msg_Player_Commands::kWeaponStateShift, KX_Msg_Player_Commands::kSixBits,
                               KX_Weapon::STATE_FIRING);
        Tavik_DataWriter writer(commandBytes.data(), KX_Msg_Player_Commands::kDataSize);
        ASSERT_TRUE(commands.Write(writer));
    }
    ASSERT_NE(owner, nullptr);
    for (int frame = 0; frame < 20; ++frame) {
        SentMessages().clear();
        if (row.npc) {
            ASSERT_NE(owner->GetCurrentWeapon(), nullptr);
            ASSERT_TRUE(owner->GetCurrentWeapon()->IsAI());
            // Repeated in each frame, as a request lasts for one: in the FiringReleased row an
            // update without it takes the weapon back to Idle.
            owner->GetCurrentWeapon()->RequestPrimaryFire();
        } else {
            OwnedMessage commands(KX_Msg_Player_Commands::kMessageID, commandBytes);
            // Each frame's commands are a step later than the last, beginning at 0.125, although
            // the bytes are the same throughout.
            commands.m_xMessage.m_fTime = 0.125f * static_cast<float>(frame + 1);
            ASSERT_TRUE(owner->HandleMessage(&commands.m_xMessage));
            // The player was made without a choice of weapon; the commands name it. So the weapon
            // is checked after they have been handled and not before the loop.
            ASSERT_NE(owner->GetCurrentWeapon(), nullptr);
            ASSERT_TRUE(owner->GetCurrentWeapon()->IsServer());
        }
        if (std::find(row.reports.begin(), row.reports.end(), frame) != row.reports.end()) {
            OwnedMessage report(KX_Msg_WeaponHit::kMessageID, HitBytes(Tavik_Vector_3(), kVictim, 0, false));
            EXPECT_TRUE(owner->HandleMessage(&report.m_xMessage));
        }
        // The order is that of a frame: commands and reports, then the update, then the message
        // that tells the clients. A report handled after the update would show its round a frame
        // late.
        owner->Update();
        owner->MakeClientUpdateMessage();
        // The state is Firing in every frame, including those where the flag is expected to be
        // absent. For a slow weapon the flag therefore marks single rounds and does not mirror the
        // state.
        ASSERT_TRUE(owner->GetCurrentWeapon()->IsFiring()) << row.name << " frame " << frame;
        KX_AnimFlag carried;
        int updates = 0;
        for (const Sent& sent : SentMessages()) {
            if (sent.id != 0x8043) {
                continue;
            }
            ++updates;
            // Both kinds of owner send their update under the same id but with a different layout,
            // so the row decides which class reads it. The player's words are copied into a
            // KX_AnimFlag, so that one check serves both.
            Tavik_DataReader reader(sent.data.data(), static_cast<uint32_t>(sent.data.size()));
            if (row.npc) {
                KX_Message_Actor_ClientUpdate update;
                ASSERT_TRUE(update.Read(reader));
                carried = update.m_xAnimFlags;
            } else {
                KX_Message_Tolvo_ClientUpdate update;
                ASSERT_TRUE(update.Read(reader));
                for (uint32_t word = 0; word < KX_AnimFlag::kNumWords; ++word) {
                    carried.SetWord(word, update.m_auAnimFlags[word]);
                }
            }
        }
        // Exactly one update a frame. Without this a missing message would leave the flags empty
        // and pass wherever no flag is expected.
        ASSERT_EQ(updates, 1) << row.name << " frame " << frame;
        const bool expected = row.flagged.empty() ||
                              std::find(row.flagged.begin(), row.flagged.end(), frame) != row.flagged.end();
        EXPECT_EQ(carried.CheckFlag(KX_Weapon::kAnimFlagFiring), expected) << row.name << " frame " << frame;
    }
    delete owner;
}

INSTANTIATE_TEST_SUITE_P(Table, FiringFlag, ::testing::ValuesIn(kFiringFlagCases),
                         [](const ::testing::TestParamInfo<FiringFlagCase>& info) { return std::string(info.param.name); });

// ---- Save block ----

TEST(WeaponSave, RoundTripKeepsTheClipAndClampsAnOverfullOne) {
    TestWeapon weapon(0.125f, 40);
    weapon.SetAmmoInWeapon(17);
    uint8_t buffer[KX_Weapon::kSaveSize] = {};
    Tavik_DataWriter writer(buffer, sizeof(buffer));
    ASSERT_TRUE(weapon.FillInChunkBuffer(writer));
    // The block starts with the version as a 32-bit word, high byte first, so the 1 stands in byte
    // 3. The rounds follow in the next word.
    EXPECT_EQ(buffer[3], 1) << "version 1";

    TestWeapon restored(0.125f, 40);
    Tavik_DataReader reader(buffer, sizeof(buffer));
    ASSERT_TRUE(KX_Weapon::SetupFromChunkBuffer(&restored, reader));
    EXPECT_EQ(restored.GetAmmoInWeapon(), 17u);

    // A version 1 block with 0x0100 = 256 rounds, for a weapon whose clip holds 40. Loading
    // succeeds and cuts the number down to the clip size.
    const uint8_t overfull[] = {0, 0, 0, 1, 0, 0, 0x01, 0x00};
    Tavik_DataReader overReader(overfull, sizeof(overfull));
    ASSERT_TRUE(KX_Weapon::SetupFromChunkBuffer(&restored, overReader));
    EXPECT_EQ(restored.GetAmmoInWeapon(), 40u);

    // A version higher than the one written is refused, since its layout is unknown. The 5 rounds
    // in it would be noticed below if they had been taken over.
    const uint8_t newer[] = {0, 0, 0, 2, 0, 0, 0, 5};
    Tavik_DataReader newerReader(newer, sizeof(newer));
    EXPECT_FALSE(KX_Weapon::SetupFromChunkBuffer(&restored, newerReader));
    // Ends in the middle of the word with the rounds, after a valid version.
    const uint8_t cut[] = {0, 0, 0, 1, 0, 0};
    Tavik_DataReader cutReader(cut, sizeof(cut));
    EXPECT_FALSE(KX_Weapon::SetupFromChunkBuffer(&restored, cutReader));
    // Still the 40 from the overfull block: a load that fails leaves the weapon as it was.
    EXPECT_EQ(restored.GetAmmoInWeapon(), 40u);
}

TEST(WeaponRifle, ModesClipsAndAttachments) {
    KX_Weapon_Dodeza rifle(kOwner, KX_Weapon_Dodeza::MODE_NORMAL);
    EXPECT_EQ(rifle.GetClipSize(), KX_Weapon_Dodeza::kDefaultClipSize);
    EXPECT_EQ(rifle.GetAmmoInInventory(), KX_Weapon::kNoInventoryAmmo) << "no local player owns it";
    rifle.SetMode(KX_Weapon_Dodeza::MODE_SNIPER);
    // The type follows the mode, so the two rifle ids are not fixed when the object is made. Code
    // that has stored the type must ask again after a change of mode.
    EXPECT_EQ(rifle.GetType(), static_cast<uint32_t>(KX_WEAPON_DODEZA_SNIPER));
    EXPECT_EQ(rifle.GetClipSize(), KX_Weapon_Dodeza::kDefaultSniperClipSize);

    EXPECT_EQ(rifle.GetUnderslungWeapon(), nullptr);
    rifle.AttachUnderslungWeapon(KX_WEAPON_SHOTGUN);
    ASSERT_NE(rifle.GetUnderslungWeapon(), nullptr);
    EXPECT_EQ(rifle.GetUnderslungWeaponType(), static_cast<uint32_t>(KX_WEAPON_SHOTGUN));
    EXPECT_EQ(rifle.GetUnderslungWeapon()->GetClipSize(), 12u);
    // Attaching no weapon is the way to take the current one off; the pointer from
    // GetUnderslungWeapon must not be used after that.
    rifle.AttachUnderslungWeapon(KX_WEAPON_NONE);
    EXPECT_EQ(rifle.GetUnderslungWeapon(), nullptr);

    EXPECT_FALSE(rifle.IsSilenced());
    rifle.AttachSilencer();
    EXPECT_TRUE(rifle.IsSilenced());
    rifle.RequestPlant();
    // Compared for equality and not by bit, so planting must not bring any other request with it.
    EXPECT_EQ(rifle.GetRequests(), KX_Weapon_Dodeza::kRequestPlant);
    EXPECT_EQ(rifle.GetMaxZoomLevel(), 2u) << "scope level 1";
}

}  // namespace KX_Weapon_test_scope
}  // namespace
