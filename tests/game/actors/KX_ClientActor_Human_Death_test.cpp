// The humanoid's death half: the push by damage source, the dropship passenger, the sniper fall, the
// dropped weapon, the messages around death, corpse search, hit effects and the feet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_Ragdoll.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_Ephemeron.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_PFX_Record.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/fx/KX_PFX_BodyEffect_BeamRifle.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_Ragdoll.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/vehicles/KX_ClientVehicle_Virud.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientActor_Human_Death_test_scope {

using Bytes = std::vector<uint8_t>;
using client_actor_test::Encode;

// The guids are distinct because the actor, dropship and searcher are told apart by them: a death
// names its killer by guid, and the use position is asked for by the user's guid.
constexpr uint32_t kActorGuid = 6300;
constexpr uint32_t kDropshipGuid = 6400;
constexpr uint32_t kUserGuid = 6500;
// A name whose hash is on the list of skins that become ragdolls.
constexpr const char* kRagdollSkin = "nort";
// The skin of the model that carries the seat markers; SetUp builds it and MakeDropship
// instantiates it.
constexpr const char* kSeatSkin = "seat_test_skin";
constexpr uint32_t kWeaponSkin = 0x5EEDu;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A weapon with a fixed type that counts how often it is told to hide. The counter is an int in
// the test body, so the test can read it without keeping a pointer to the weapon.
class SpyWeapon : public KX_Weapon {
public:
    explicit SpyWeapon(uint32_t type, int* hides) : m_uType(type), m_piHides(hides) {}
    uint32_t GetType() const override { return m_uType; }
    uint32_t GetSkinHash() const override { return kWeaponSkin; }
    // Calls with false are not counted, so a count of 1 means exactly one request to hide and says
    // nothing about requests to show.
    void HideAttachment(bool hide) override {
        if (hide) {
            ++*m_piHides;
        }
    }
    uint32_t m_uType;
    int* m_piHides;
};

// A humanoid whose velocity is whatever the test stores, with setters that write straight into
// inherited state. The death code under test is inherited unchanged; the overrides replace just
// the inputs it reads and record the animation states it asks for.
class TestHuman : public KX_ClientActor_Human {
public:
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    // Stores the pointer directly instead of going through SetCurrentWeapon, so giving a weapon
    // leaves m_xStateChanges empty.
    void GiveWeapon(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    void SetBurning(uint32_t effect) { m_uFireEffect = effect; }
    void SetHealthTo(float health) { m_fHealth = health; }
    // Records the request first and then forwards it, so the base behaviour still takes place.
    void ChangeAnimState(uint32_t state) override {
        m_xStateChanges.push_back(state);
        KX_ClientActor_Human::ChangeAnimState(state);
    }
    // The constant 4 is what the weapon change test expects to find in m_xStateChanges; changing
    // it here means changing that expectation too.
    uint32_t GetWeaponState(bool /*current*/) const override { return 4; }
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
    std::vector<uint32_t> m_xStateChanges;
};

// A dropship whose seats are attachments on a posed one-bone model with a marker per seat.
class SeatedDropship : public KX_ClientVehicle_Virud {
public:
    // Answers for a single guid. Null for any other guid is how a test plays a dropship that does
    // not carry the actor.
    Tavik_AnimationAttachment* GetPassengerAttachment(uint32_t passengerGuid) const override {
        return passengerGuid == m_uPassenger ? m_pxSeat : nullptr;
    }
    // Keeps every call in order, repeats included, so comparing with a one-element vector also
    // proves that the hiding was not requested twice.
    void HidePassengerAttachment(uint32_t passengerGuid) override { m_xHidden.push_back(passengerGuid); }
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    // Writes the orientation directly, so the body axes can be turned without running the
    // vehicle's update.
    void SetBody(const Tavik_Matrix_3x3& body) { m_xBodyOrientation = body; }

    // The human of the fixture is the passenger unless a test overwrites this.
    uint32_t m_uPassenger = kActorGuid;
    Tavik_AnimationAttachment* m_pxSeat = nullptr;
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
    std::vector<uint32_t> m_xHidden;
};

// Walks the client entity list and counts entities of the Ephemeron classification. It counts by
// class, not by weapon, so a test that relies on it must not create other ephemerons.
int CountDroppedWeapons() {
    int count = 0;
    for (Tavik_Hashed_List_It<Tavik_Entity_Client> it(Tavik_Entity_Client::s_xList.GetHashed(), false); !it.Done();
         it.Next(false)) {
        if (it.GetCurrent()->GetClassification() == Tavik_Entity_Ephemeron::kClassification) {
            ++count;
        }
    }
    return count;
}

// The fixture gives each test a fresh human with a ragdoll skin at (1, 0, 2), with no weapon given
// yet. Tests then either deliver encoded messages through Deliver, or call a single step such as
// PrepareRagdollLaunch or CreateRagdoll directly.
class HumanDeath : public client_actor_test::ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        Tavik_PFX_Record::Reset();
        // The game type is a global that outlives the test, so it is saved here and put back in
        // TearDown. The tests start from 0 because the corpse search is refused when it is 1.
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        // The marker names matter: the weapon drop needs the hand, and the footstep test expects
        // its effect at foot_right, offset (0.1, 0, 0).
        actor_world::MakeOneBoneSkin(kRagdollSkin, {{"hand_right", {0.3f, -1.2f, 0.0f}},
                                                    {"foot_right", {0.1f, 0.0f, 0.0f}},
                                                    {"foot_left", {-0.1f, 0.0f, 0.0f}}});
        actor_world::MakeOneBoneSkin(kSeatSkin, {{"rivu_1", {2.0f, 0.0f, 0.0f}},
                                                 {"rivu_2", {2.0f, 0.0f, 1.0f}},
                                                 {"rivu_3", {-2.0f, 0.0f, 0.0f}}});
        // The next client entity constructed takes its guid from here, so this must come before
        // the new.
        Tavik_Entity_System::NextClientGuid = kActorGuid;
        m_pxHuman = new TestHuman();
        m_pxHuman->Initialise(Tavik_Vector_3(1.0f, 0.0f, 2.0f), 0.0f, 100.0f, Tavik_GetHashID(kRagdollSkin));
    }
    // The seats are unlinked before the model they are linked to is deleted. In tests without a
    // dropship the list is empty and the model pointer is null, which makes both steps do nothing.
    void TearDown() override {
        for (Tavik_AnimationAttachment* seat : m_xSeats) {
            seat->UnlinkAttachment(true);
        }
        delete m_pxSeatModel;
        ClientActorWorld::TearDown();
        KX_Settings::s_eGameType = m_iSavedGameType;
        Tavik_PFX_Record::Reset();
    }

    // The result tells whether the message was consumed, not whether it had an effect: payloads
    // that are too short return true as well. Tests therefore check the actor's state besides the
    // result.
    bool Deliver(uint16_t id, Bytes data, float time = 1.0f) {
        return client_actor_test::DeliverTo(*m_pxHuman, id, data, time);
    }
    // The default shot has length 2 on purpose: a push of (0, 0, 1) then shows that the direction
    // was normalised. The default killer 999 is no entity created by these tests, so no dropship
    // is found behind it.
    static KX_Msg_Actor_Death Death(uint32_t weapon, const Tavik_Vector_3& shot = {0.0f, 0.0f, 2.0f},
                                    uint32_t killer = 999, int32_t bone = 0) {
        KX_Msg_Actor_Death death;
        death.m_xShotDirection = shot;
        death.m_uWeapon = weapon;
        death.m_uKillerGuid = killer;
        death.m_iBone = bone;
        return death;
    }

    // A dropship carrying the actor in the seat with the marker name.
    // The ids the dropship's model gives its seats: the first two are stored keys, the third its name's hash.
    static uint32_t SeatID(const std::string& seat) {
        if (seat == "rivu_1") {
            return KX_ClientActor_Human::kDropshipSeat1;
        }
        if (seat == "rivu_2") {
            return KX_ClientActor_Human::kDropshipSeat2;
        }
        return Tavik_GetHashID(seat.c_str());
    }

    SeatedDropship* MakeDropship(const char* seat) {
        // One model serves all the seats of a test. It is built on the first call and reused,
        // while each call adds its own attachment and dropship.
        if (m_pxSeatModel == nullptr) {
            m_pxSeatModel = new Tavik_Animation(Tavik_GetHashID(kSeatSkin));
            m_pxSeatModel->Update(Tavik_Vector_3(10.0f, -5.0f, 0.0f), Tavik_Matrix_3x3(), -1.0f, 0x03000000u);
            // Stamps the pose with the current frame, so the seat markers count as up to date when
            // their world position is read.
            m_pxSeatModel->ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber);
        }
        auto* const attachment = new Tavik_AnimationAttachment();
        EXPECT_TRUE(attachment->LinkAttachment(m_pxSeatModel, seat, false));
        // The id is set after linking because the seat's id, not its marker name, is what the
        // stored seat keys can be compared with.
        attachment->SetID(static_cast<int>(SeatID(seat)));
        // The fixture keeps the attachment so that TearDown can unlink it, even when the test has
        // already deleted the dropship that points to it.
        m_xSeats.push_back(attachment);
        Tavik_Entity_System::NextClientGuid = kDropshipGuid;
        auto* const dropship = new SeatedDropship();
        dropship->m_pxSeat = attachment;
        return dropship;
    }

    TestHuman* m_pxHuman = nullptr;
    Tavik_Animation* m_pxSeatModel = nullptr;
    std::vector<Tavik_AnimationAttachment*> m_xSeats;
    int32_t m_iSavedGameType = 0;
};

// Compares by component with a tolerance of 1e-5. A NaN component fails, since EXPECT_NEAR does
// not accept it, so the bad direction tests would notice a NaN that leaks into the result.
void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1.0e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1.0e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1.0e-5f) << what;
}

// ---- The push by damage source ---------------------------------------------------------------------------

struct StrengthCase {
    const char* name;
    uint32_t weapon;
    float strength;
};

// Three sources push nothing, the shotgun pushes with 2, the four blasts with 3 and the rest with
// 1. The last row, source 91 with a killer that is no dropship, falls back to the ordinary
// strength of 1.
const StrengthCase kStrengthCases[] = {
    {"none", 0, 0.0f},        {"salvage", 84, 0.0f},     {"silent", 90, 0.0f},       {"shotgun", 6, 2.0f},
    {"blast80", 80, 3.0f},    {"blast82", 82, 3.0f},     {"blast85", 85, 3.0f},      {"blast89", 89, 3.0f},
    {"rifle", 1, 1.0f},       {"beam", 7, 1.0f},         {"sniper", 4, 1.0f},        {"dropshipAlone", 91, 1.0f},
};

TEST_F(HumanDeath, TheBonePushIsTheShotDirectionTimesTheSourceStrength) {
    m_pxHuman->m_xVelocity = Tavik_Vector_3(0.5f, 0.0f, 0.0f);
    for (const StrengthCase& row : kStrengthCases) {
        // The shot (0, 3, 4) has length 5 and normalises to (0, 0.6, 0.8). For the shotgun row the
        // expected impulse is therefore (0, 1.2, 1.6), and for a blast (0, 1.8, 2.4). Bone 5 is
        // unlike the default 0, so it shows that the bone is passed through.
        const KX_Msg_Actor_Death death = Death(row.weapon, Tavik_Vector_3(0.0f, 3.0f, 4.0f), 999, 5);
        const KX_ClientActor_Human::RagdollLaunch launch = m_pxHuman->PrepareRagdollLaunch(&death);
        ExpectNear(launch.m_xImpulse, Tavik_Vector_3(0.0f, 0.6f, 0.8f) * row.strength, row.name);
        // The body keeps its own motion whatever the push.
        ExpectNear(launch.m_xVelocity, Tavik_Vector_3(0.5f, 0.0f, 0.0f), row.name);
        EXPECT_EQ(launch.m_iBone, 5) << row.name;
        ExpectNear(launch.m_xPosition, Tavik_Vector_3(1.0f, 0.0f, 2.0f), row.name);
    }
    // A launch without a death payload must be possible: it has no push and uses bone 0.
    const KX_ClientActor_Human::RagdollLaunch withoutDeath = m_pxHuman->PrepareRagdollLaunch(nullptr);
    ExpectNear(withoutDeath.m_xImpulse, Tavik_Vector_3(0.0f, 0.0f, 0.0f), "no payload");
    EXPECT_EQ(withoutDeath.m_iBone, 0);
}

TEST_F(HumanDeath, BadDirectionsPushNothingAndAZeroShotStaysZero) {
    const struct {
        const char* name;
        Tavik_Vector_3 shot;
    } rows[] = {
        {"nan", {kNaN, 0.0f, 1.0f}},
        {"infinite", {0.0f, std::numeric_limits<float>::infinity(), 0.0f}},
        {"zero", {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& row : rows) {
        // Source 80 has strength 3, so a direction that wrongly got through would give a clearly
        // visible impulse. The zero shot covers the division by a length of 0 in normalising.
        const KX_Msg_Actor_Death death = Death(80, row.shot);
        ExpectNear(m_pxHuman->PrepareRagdollLaunch(&death).m_xImpulse, Tavik_Vector_3(0.0f, 0.0f, 0.0f), row.name);
    }
}

TEST_F(HumanDeath, ASniperKillFallsExactlyAlongTheGivenDirectionWithoutVelocity) {
    m_pxHuman->m_xVelocity = Tavik_Vector_3(2.0f, 0.0f, 0.0f);
    // The length of this direction is about 5.1, not 1. The impulse is expected to equal it
    // component by component, which proves that the fall direction is neither normalised nor
    // scaled.
    m_pxHuman->SetRagdollFallDirection(Tavik_Vector_3(0.0f, -1.0f, 5.0f));
    const KX_Msg_Actor_Death sniper = Death(KX_ClientEntity_Actor::kWeaponSniperRifle);
    const KX_ClientActor_Human::RagdollLaunch launch = m_pxHuman->PrepareRagdollLaunch(&sniper);
    // The actor moves at 2 along x, yet the sniper fall starts at rest; otherwise the body would
    // drift off the given direction.
    ExpectNear(launch.m_xVelocity, Tavik_Vector_3(0.0f, 0.0f, 0.0f), "velocity");
    ExpectNear(launch.m_xImpulse, Tavik_Vector_3(0.0f, -1.0f, 5.0f), "impulse");

    // Another weapon, or a direction that is no direction, leaves the ordinary push.
    const KX_Msg_Actor_Death rifle = Death(1);
    // The fall direction is still set here, so this shows that it is the weapon that selects it.
    // The shot (0, 0, 2) gives the usual unit push.
    ExpectNear(m_pxHuman->PrepareRagdollLaunch(&rifle).m_xImpulse, Tavik_Vector_3(0.0f, 0.0f, 1.0f), "rifle");
    m_pxHuman->SetRagdollFallDirection(Tavik_Vector_3(kNaN, 0.0f, 0.0f));
    const KX_ClientActor_Human::RagdollLaunch bad = m_pxHuman->PrepareRagdollLaunch(&sniper);
    // With a NaN fall direction both halves of the special case must go: the impulse comes from
    // the shot again and the body gets its velocity of 2 back.
    ExpectNear(bad.m_xImpulse, Tavik_Vector_3(0.0f, 0.0f, 1.0f), "nan fall");
    ExpectNear(bad.m_xVelocity, Tavik_Vector_3(2.0f, 0.0f, 0.0f), "nan fall velocity");
}

// ---- The dropship passenger ------------------------------------------------------------------------------

TEST_F(HumanDeath, APassengerFallsOutOfTheOpenSideOfHisSeat) {
    // The sign is the expected side along the dropship's own x axis: the first two seats fall
    // towards minus x, the third towards plus x.
    const struct {
        const char* seat;
        float side;
    } rows[] = {{"rivu_1", -1.0f}, {"rivu_2", -1.0f}, {"rivu_3", 1.0f}};
    Tavik_Matrix_3x3 body;
    // A quarter turn moves the body's x axis away from the world's x axis. A push computed in
    // world axes would then miss the expected value.
    body.FromEuler(Tavik_Euler_3(0.0f, 1.5707963f, 0.0f));
    const Tavik_Vector_3 bodyX = body * Tavik_Vector_3(1.0f, 0.0f, 0.0f);
    for (const auto& row : rows) {
        SeatedDropship* const dropship = MakeDropship(row.seat);
        dropship->SetBody(body);
        dropship->m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 6.0f);
        // The killer guid is what leads from the death to the dropship. The shot direction (0, 1,
        // 0) is at right angles to the expected push, so any use of it would show.
        const KX_Msg_Actor_Death death = Death(KX_ClientActor_Human::kDamageSourceDropship,
                                               Tavik_Vector_3(0.0f, 1.0f, 0.0f), kDropshipGuid);
        const KX_ClientActor_Human::RagdollLaunch launch = m_pxHuman->PrepareRagdollLaunch(&death);
        // A passenger gets strength 3 along the body axis, so for rivu_1 the impulse is -3 times
        // bodyX. His velocity is the dropship's, 6 along z, and not his own.
        ExpectNear(launch.m_xImpulse, bodyX * (3.0f * row.side), row.seat);
        ExpectNear(launch.m_xVelocity, Tavik_Vector_3(0.0f, 0.0f, 6.0f), row.seat);
        Tavik_Vector_3 seatPosition;
        // The expected position is read back from the seat itself, so the test does not depend on
        // where the model was posed.
        ASSERT_TRUE(dropship->m_pxSeat->GetWorldRelativePosition(&seatPosition, nullptr));
        ExpectNear(launch.m_xPosition, seatPosition, row.seat);
        EXPECT_EQ(dropship->m_xHidden, std::vector<uint32_t>{kActorGuid}) << row.seat;
        // The next row creates another dropship with the same guid, so this one has to be gone
        // first.
        delete dropship;
    }
}

TEST_F(HumanDeath, ADropshipThatCarriesSomeoneElseOnlyHidesAndPushesAsARifle) {
    SeatedDropship* const dropship = MakeDropship("rivu_3");
    // The dropship now returns no seat for the actor. He is still hidden by his own guid, but the
    // push is the normalised shot with strength 1: (0, 2, 0) becomes (0, 1, 0).
    dropship->m_uPassenger = 1234;
    const KX_Msg_Actor_Death death =
        Death(KX_ClientActor_Human::kDamageSourceDropship, Tavik_Vector_3(0.0f, 2.0f, 0.0f), kDropshipGuid);
    ExpectNear(m_pxHuman->PrepareRagdollLaunch(&death).m_xImpulse, Tavik_Vector_3(0.0f, 1.0f, 0.0f), "impulse");
    EXPECT_EQ(dropship->m_xHidden, std::vector<uint32_t>{kActorGuid});

    // A destroyed dropship is no dropship.
    dropship->m_xHidden.clear();
    // The killer guid still names this dropship, but once it is marked destroyed the launch must
    // not call it. The list was cleared just before, so an empty list means no new call.
    dropship->SetAsDestroyed();
    m_pxHuman->PrepareRagdollLaunch(&death);
    EXPECT_TRUE(dropship->m_xHidden.empty());
}

TEST_F(HumanDeath, APassengerKilledWithHisDropshipIsMovedToHisSeatAndKeepsHisWeapon) {
    int hides = 0;
    m_pxHuman->GiveWeapon(new SpyWeapon(1, &hides));
    SeatedDropship* const dropship = MakeDropship("rivu_1");
    Tavik_Vector_3 seatPosition;
    ASSERT_TRUE(dropship->m_pxSeat->GetWorldRelativePosition(&seatPosition, nullptr));
    // Here the whole message path runs, not just the launch: the actor is moved, the weapon hidden
    // and the ragdoll created.
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID,
                        Encode(Death(KX_ClientActor_Human::kDamageSourceDropship, {0.0f, 0.0f, 1.0f}, kDropshipGuid))));
    ExpectNear(m_pxHuman->GetCurrentPosition(), seatPosition, "teleported");
    // The weapon is hidden once but no ephemeron appears: a passenger's weapon vanishes with him
    // instead of falling.
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(CountDroppedWeapons(), 0);
    EXPECT_NE(m_pxHuman->GetRagdollID(), -1);
    delete dropship;
}

// ---- The death message and the body ------------------------------------------------------------------------

TEST_F(HumanDeath, ADeathReplacesTheBodyWithARagdollThatKeepsTheFlames) {
    int hides = 0;
    m_pxHuman->GiveWeapon(new SpyWeapon(1, &hides));
    m_pxHuman->SetBurning(77);
    // Salvage above zero keeps the corpse from being marked as searched, which is checked below.
    m_pxHuman->SetSalvage(10);
    // As drawn in the frame before (the hand the weapon falls from is on that pose).
    m_pxHuman->GetPosableAnimation()->Update(m_pxHuman->GetCurrentPosition(), m_pxHuman->GetBodyOrientation(), -1.0f,
                                             0x03000000u);
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Encode(Death(1))));

    EXPECT_TRUE(m_pxHuman->IsActorDead());
    EXPECT_TRUE(m_pxHuman->IsInvisible());
    EXPECT_FALSE(m_pxHuman->TestHumanFlag(KX_ClientActor_Human::kHumanFlagCorpseSearched));
    auto* const ragdoll =
        static_cast<KX_ClientEntity_Ragdoll*>(Tavik_ClientEntity_Ragdoll::FindRagdollEntity(m_pxHuman->GetRagdollID()));
    ASSERT_NE(ragdoll, nullptr);
    // The effect number moves from the actor to the ragdoll, and the actor is left with 0. If both
    // kept 77, two entities would refer to the same flames.
    EXPECT_EQ(ragdoll->GetFireEffect(), 77u);
    EXPECT_EQ(m_pxHuman->GetFireEffect(), 0u);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(CountDroppedWeapons(), 1);

    // A second death for the dead actor changes nothing.
    const int32_t first = m_pxHuman->GetRagdollID();
    // The message is still reported as consumed, but it must neither replace the ragdoll nor drop
    // the weapon a second time.
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Encode(Death(1))));
    EXPECT_EQ(m_pxHuman->GetRagdollID(), first);
    EXPECT_EQ(CountDroppedWeapons(), 1);
}

TEST_F(HumanDeath, AShortDeathPayloadIsConsumedAndChangesNothing) {
    Bytes data = Encode(Death(1));
    // One byte short is the tightest case for the size check; the empty payload after it is the
    // other end. Both must leave the actor alive and without a ragdoll.
    data.resize(KX_Msg_Actor_Death::kDataSize - 1);
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, data));
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Bytes{}));
    EXPECT_FALSE(m_pxHuman->IsActorDead());
    EXPECT_EQ(m_pxHuman->GetRagdollID(), -1);
}

TEST_F(HumanDeath, ASkinWithoutRagdollLeavesTheBodyToTheBase) {
    // The fixture's human already has kActorGuid, so the second actor needs a guid of its own.
    Tavik_Entity_System::NextClientGuid = kActorGuid + 1;
    auto* const plain = new TestHuman();
    plain->Initialise(Tavik_Vector_3(), 0.0f, 100.0f, Tavik_GetHashID(client_actor_test::kSkinName));
    Tavik_Message message;
    Bytes data = Encode(Death(1));
    message.m_usID = KX_Msg_Actor_Death::kMessageID;
    message.m_uSize = static_cast<uint32_t>(data.size());
    // The message only points into the vector, so the data has to stay alive until HandleMessage
    // has returned.
    message.m_pData = data.data();
    EXPECT_TRUE(plain->HandleMessage(&message));
    EXPECT_TRUE(plain->IsActorDead());
    // The actor still dies through the base class; the id of -1 shows that no ragdoll was made for
    // this skin.
    EXPECT_EQ(plain->GetRagdollID(), -1);
    delete plain;
}

TEST_F(HumanDeath, ASecondBodyDestroysTheOlderOne) {
    const KX_Msg_Actor_Death death = Death(1);
    // CreateRagdoll is called without a death message, because a second message for a dead actor
    // would be ignored and never reach the replacement.
    m_pxHuman->CreateRagdoll(&death);
    Tavik_ClientEntity_Ragdoll* const older = Tavik_ClientEntity_Ragdoll::FindRagdollEntity(m_pxHuman->GetRagdollID());
    ASSERT_NE(older, nullptr);
    m_pxHuman->CreateRagdoll(&death);
    // The older body is marked as destroyed but can still be queried here. The actor's ragdoll id
    // must already lead to the new one.
    EXPECT_TRUE(older->IsDestroyed());
    Tavik_ClientEntity_Ragdoll* const newer = Tavik_ClientEntity_Ragdoll::FindRagdollEntity(m_pxHuman->GetRagdollID());
    ASSERT_NE(newer, nullptr);
    EXPECT_NE(newer, older);
    EXPECT_FALSE(newer->IsDestroyed());
}

TEST_F(HumanDeath, TheRagdollAlphaReachesTheLiveBodyOnly) {
    // Without a body there is nothing to fade.
    m_pxHuman->SetRagdollAlpha(0.25f);
    const KX_Msg_Actor_Death death = Death(1);
    m_pxHuman->CreateRagdoll(&death);
    Tavik_ClientEntity_Ragdoll* const body = Tavik_ClientEntity_Ragdoll::FindRagdollEntity(m_pxHuman->GetRagdollID());
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetAnimation(), nullptr);
    m_pxHuman->SetRagdollAlpha(0.25f);
    EXPECT_FLOAT_EQ(body->GetAnimation()->GetAlpha(), 0.25f);
    // A body marked destroyed is no longer the actor's.
    body->SetAsDestroyed();
    m_pxHuman->SetRagdollAlpha(1.0f);
    EXPECT_FLOAT_EQ(body->GetAnimation()->GetAlpha(), 0.25f);
}

TEST_F(HumanDeath, ABodyWithoutAShadowStaysWithoutOne) {
    const KX_Msg_Actor_Death death = Death(1);
    m_pxHuman->CreateRagdoll(&death);
    const Tavik_ClientEntity_Ragdoll* shadowed =
        Tavik_ClientEntity_Ragdoll::FindRagdollEntity(m_pxHuman->GetRagdollID());
    ASSERT_NE(shadowed, nullptr);
    ASSERT_NE(shadowed->GetAnimation(), nullptr);
    EXPECT_EQ(shadowed->GetAnimation()->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);

    // The flag is set on the living actor's animation before the second body is made, because the
    // ragdoll takes it over at creation. The first body above shows that it is clear by default.
    m_pxHuman->GetPosableAnimation()->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
    m_pxHuman->CreateRagdoll(&death);
    const Tavik_ClientEntity_Ragdoll* plain = Tavik_ClientEntity_Ragdoll::FindRagdollEntity(m_pxHuman->GetRagdollID());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->GetAnimation(), nullptr);
    EXPECT_NE(plain->GetAnimation()->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);
}

TEST_F(HumanDeath, TheBeamRifleLightsTheBody) {
    Tavik_PFX_Record::Reset();
    const KX_Msg_Actor_Death death = Death(KX_ClientActor_Human::kWeaponBeamRifle);
    m_pxHuman->CreateRagdoll(&death);
    const auto* const ragdoll =
        dynamic_cast<const KX_ClientEntity_Ragdoll*>(Tavik_ClientEntity_Ragdoll::FindRagdollEntity(m_pxHuman->GetRagdollID()));
    ASSERT_NE(ragdoll, nullptr);
    // The handle is resolved and then cast, so the test fails both when there is no effect and
    // when it is of another class.
    EXPECT_NE(dynamic_cast<KX_PFX_BodyEffect_BeamRifle*>(
                  Tavik_PFX_System::s_xHandler.GetAnyEffect(ragdoll->GetBeamEffect())),
              nullptr);
    // The effect system is global; clearing it keeps this effect from remaining into the next
    // test.
    Tavik_PFX_System::ClearAllEffects();
}

TEST_F(HumanDeath, TheDroppedWeaponLeavesExactlyOneMetrePerSecondOffTheBody) {
    int hides = 0;
    m_pxHuman->GiveWeapon(new SpyWeapon(1, &hides));
    const Tavik_Vector_3 body(3.0f, -1.0f, 0.5f);
    // The hand is found on a pose.
    m_pxHuman->GetPosableAnimation()->Update(m_pxHuman->GetCurrentPosition(), m_pxHuman->GetBodyOrientation(), -1.0f,
                                             0x03000000u);
    // Many draws are taken so that the distance of 1 is shown to hold for each drop and not just
    // for a lucky one. The weapon stays with the actor between calls, so 50 calls leave 50 dropped
    // weapons.
    for (int draw = 0; draw < 50; ++draw) {
        const Tavik_Vector_3 drop = m_pxHuman->DropWeapon(body);
        EXPECT_NEAR((drop - body).Length(), 1.0f, 1.0e-5f) << draw;
    }
    EXPECT_EQ(CountDroppedWeapons(), 50);
}

// ---- Update and teleport -------------------------------------------------------------------------------

TEST_F(HumanDeath, UpdatesCarryTheCrouchAndMarkAnEmptyCorpse) {
    KX_Message_Actor_ClientUpdate update;
    update.m_fHealth = 100.0f;
    update.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
    update.m_uSkin = Tavik_GetHashID(kRagdollSkin);
    update.m_usSalvage = 5;
    // Bit 0 of the animation flags is the crouch and bit 1 is kHumanFlagAnimFlag1. The two updates
    // set one bit each, so a mix-up of the bits would fail on either side.
    update.m_xAnimFlags.AddFlag(0);
    EXPECT_TRUE(Deliver(KX_Message_Actor_ClientUpdate::kMessageID, Encode(update), 1.0f));
    EXPECT_TRUE(m_pxHuman->IsCrouched());
    EXPECT_FALSE(m_pxHuman->TestHumanFlag(KX_ClientActor_Human::kHumanFlagAnimFlag1));
    EXPECT_FALSE(m_pxHuman->TestHumanFlag(KX_ClientActor_Human::kHumanFlagCorpseSearched));

    update.m_xAnimFlags.ClearAll();
    update.m_xAnimFlags.AddFlag(1);
    // Zero salvage sets the searched mark even though this actor still has 100 health: the update
    // decides by the salvage and does not wait for a death.
    update.m_usSalvage = 0;
    EXPECT_TRUE(Deliver(KX_Message_Actor_ClientUpdate::kMessageID, Encode(update), 2.0f));
    EXPECT_FALSE(m_pxHuman->IsCrouched());
    EXPECT_TRUE(m_pxHuman->TestHumanFlag(KX_ClientActor_Human::kHumanFlagAnimFlag1));
    EXPECT_TRUE(m_pxHuman->TestHumanFlag(KX_ClientActor_Human::kHumanFlagCorpseSearched));
}

TEST_F(HumanDeath, ATeleportSetsTheCrouchFromBitSevenAndMoves) {
    KX_Msg_Teleport teleport;
    teleport.m_xPosition = Tavik_Vector_3(4.0f, 0.0f, 4.0f);
    // First bit seven alone, then 0x7F with all the other bits set and bit seven clear. Together
    // they show that no other bit has a say in the crouch.
    teleport.m_ucFlags = 0x80;
    EXPECT_TRUE(Deliver(KX_Msg_Teleport::kMessageID, Encode(teleport)));
    EXPECT_TRUE(m_pxHuman->IsCrouched());
    ExpectNear(m_pxHuman->GetCurrentPosition(), Tavik_Vector_3(4.0f, 0.0f, 4.0f), "moved");
    teleport.m_ucFlags = 0x7F;
    EXPECT_TRUE(Deliver(KX_Msg_Teleport::kMessageID, Encode(teleport)));
    EXPECT_FALSE(m_pxHuman->IsCrouched());
    // A payload one byte short is none: the crouch stays as it was.
    teleport.m_ucFlags = 0x80;
    Bytes shortTeleport = Encode(teleport);
    shortTeleport.pop_back();
    EXPECT_TRUE(Deliver(KX_Msg_Teleport::kMessageID, shortTeleport));
    EXPECT_FALSE(m_pxHuman->IsCrouched());
}

// ---- Corpse search -------------------------------------------------------------------------------------

TEST_F(HumanDeath, OnlyACorpseWithARagdollAndSalvageIsSearchedAndASearchStartsTheFade) {
    // The corpse can be used only after a ragdoll exists, while salvage remains, outside game type
    // 1 and until it has been searched. The test changes these conditions one after another.
    EXPECT_FALSE(m_pxHuman->CanUse(999)) << "alive, no ragdoll";
    EXPECT_FALSE(m_pxHuman->ActivateUsable());
    m_pxHuman->SetSalvage(10);
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Encode(Death(1))));
    m_pxHuman->Update();
    EXPECT_TRUE(m_pxHuman->ActivateUsable());
    EXPECT_TRUE(m_pxHuman->CanUse(999));

    KX_Settings::s_eGameType = 1;
    EXPECT_FALSE(m_pxHuman->CanUse(999)) << "multiplayer";
    KX_Settings::s_eGameType = 0;

    Tavik_ClientEntity_Ragdoll* const ragdoll =
        Tavik_ClientEntity_Ragdoll::FindRagdollEntity(m_pxHuman->GetRagdollID());
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_FALSE(ragdoll->IsFading());
    // One use does two things: it starts the ragdoll's fade and closes the corpse to further
    // searches, although its salvage is still 10.
    m_pxHuman->Use(999);
    EXPECT_TRUE(ragdoll->IsFading());
    EXPECT_FALSE(m_pxHuman->CanUse(999)) << "searched";

    m_pxHuman->SetSalvage(0);
    EXPECT_FALSE(m_pxHuman->ActivateUsable());
}

TEST_F(HumanDeath, TheSearcherStandsAtMostOneAndAHalfFromTheBodyFacingIt) {
    // Source 0 pushes nothing, so the death adds no impulse to the body whose position is compared
    // below.
    EXPECT_TRUE(Deliver(KX_Msg_Actor_Death::kMessageID, Encode(Death(0))));
    Tavik_Vector_3 corpse;
    ASSERT_TRUE(m_pxHuman->GetRagdollPosition(corpse));
    ExpectNear(m_pxHuman->GetUseVolumeCentrePos(), corpse, "centre");

    // The distance is the smaller of the searcher's own and 1.5: from 4 he is brought to 1.5,
    // while from 1 he stays where he is.
    const struct {
        const char* name;
        float distance;
        float expected;
    } rows[] = {{"far", 4.0f, 1.5f}, {"near", 1.0f, 1.0f}};
    for (const auto& row : rows) {
        // GetUsePosition and GetUseOrientation receive just a guid, so the searcher must exist as
        // an entity under that guid. He is deleted at the end of each row because the next one
        // reuses it.
        Tavik_Entity_System::NextClientGuid = kUserGuid;
        auto* const user = new TestHuman();
        user->Initialise(corpse + Tavik_Vector_3(row.distance, 0.0f, 0.0f), 0.0f, 100.0f,
                         Tavik_GetHashID(client_actor_test::kSkinName));
        Tavik_Vector_3 place;
        m_pxHuman->GetUsePosition(place, kUserGuid);
        ExpectNear(place, corpse + Tavik_Vector_3(row.expected, 0.0f, 0.0f), row.name);
        // Facing from the user back along -x.
        Tavik_Matrix_3x3 facing;
        // The returned angle is applied as the second Euler angle and turns the forward axis +z.
        // The searcher stands on the +x side of the body, so facing it means looking along -x.
        facing.FromEuler(Tavik_Euler_3(0.0f, m_pxHuman->GetUseOrientation(kUserGuid), 0.0f));
        ExpectNear(facing * Tavik_Vector_3(0.0f, 0.0f, 1.0f), Tavik_Vector_3(-1.0f, 0.0f, 0.0f), row.name);
        delete user;
    }
}

TEST_F(HumanDeath, WithoutARagdollTheCorpseIsWhereTheActorStands) {
    // The values are arbitrary but recognisable, so the check shows that a failed query leaves the
    // caller's vector as it was.
    Tavik_Vector_3 untouched(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(m_pxHuman->GetRagdollPosition(untouched));
    ExpectNear(untouched, Tavik_Vector_3(9.0f, 9.0f, 9.0f), "unchanged");
    ExpectNear(m_pxHuman->GetUseVolumeCentrePos(), m_pxHuman->GetCurrentPosition(), "centre");
}

// ---- Weapon change and hits ----------------------------------------------------------------------------

TEST_F(HumanDeath, OnlyAChangeOfWeaponTypeChangesTheAnimState) {
    int hides = 0;
    m_pxHuman->GiveWeapon(new SpyWeapon(3, &hides));
    // The weapon already has type 3, so setting 3 again must not restart the animation. Changing
    // to 5 asks for one state, the 4 from GetWeaponState.
    m_pxHuman->SetCurrentWeapon(3);
    EXPECT_TRUE(m_pxHuman->m_xStateChanges.empty());
    m_pxHuman->SetCurrentWeapon(5);
    EXPECT_EQ(m_pxHuman->m_xStateChanges, std::vector<uint32_t>{4});
}

TEST_F(HumanDeath, HitEffectsByWeaponAndPartAndNoneOnTheDead) {
    // The hash for true is the one expected below for a hit on an attachment, the hash for false
    // the one for a hit on the body.
    EXPECT_EQ(KX_ClientActor_Human::GetStandardHitPFXHashID(true), 0x13AB2B5Eu);
    EXPECT_EQ(KX_ClientActor_Human::GetStandardHitPFXHashID(false), 0xC4052F8Au);

    actor_world::ImpactReportSink server(kActorGuid);
    // The effects are checked through the reports that reach the sink, which is why the network
    // flag is raised for the hits and lowered again afterwards.
    Tavik_Network::s_bExternalNetworkActive = true;
    const struct {
        const char* name;
        uint32_t weapon;
        int32_t attachment;
        float health;
        std::vector<uint32_t> effects;
    } rows[] = {
        {"body", 1, -1, 100.0f, {0xC4052F8Au}},
        {"attachment", 1, 3, 100.0f, {0x13AB2B5Eu}},
        {"special", 79, 3, 100.0f, {0x59CEBE74u}},
        {"dead", 1, -1, 0.0f, {}},
    };
    for (const auto& row : rows) {
        server.m_auEffects.clear();
        // Health 0 is what makes the last row a dead actor; no death message is sent, and the list
        // of effects must stay empty.
        m_pxHuman->SetHealthTo(row.health);
        Tavik_LOS_InputData input;
        input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
        Tavik_LOS_OutputData output;
        output.m_iSubPart = row.attachment;
        output.m_xNormal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
        m_pxHuman->MakeImpactEffect(static_cast<KX_WEAPON_ID>(row.weapon), Tavik_Vector_3(), input, output, 0, false);
        EXPECT_EQ(server.m_auEffects, row.effects) << row.name;
    }
    Tavik_Network::s_bExternalNetworkActive = false;
}

// ---- Feet ----------------------------------------------------------------------------------------------

class Footsteps : public HumanDeath {
protected:
    void SetUp() override {
        HumanDeath::SetUp();
        m_uSavedFrame = Tavik_Timers::s_uFrameNumber;
        // A fixed frame of 100 leaves room for the stamps 99 and 98 used in the test without
        // running below zero.
        Tavik_Timers::s_uFrameNumber = 100;
        m_iSavedCameras = Tavik_Camera::s_iNumberOfCameras;
        // The globals are saved before the first ASSERT. A failed ASSERT leaves SetUp early and
        // skips the test body, but TearDown still runs and restores these values.
        m_xSavedCamera = Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_axCameraStorage[0].m_fFOVScale = 1.0f;
        // A running clip with the right foot down all through it.
        const uint32_t clipHash = MakeClip("run_right_foot");
        Tavik_Hierarchy_Anim* const clip = Tavik_Animation_System::s_xHandler.GetAnimationByHash(clipHash);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(clip->AllocateEventFlags(1));
        // The event range from 0 to 1 covers the whole clip, so the result does not depend on the
        // phase the animation is in.
        clip->m_pxEventFlags[0] = Tavik_Hierarchy_Anim_EventFlag{0x2u, 0.0f, 1.0f};
        Tavik_Animation* const animation = m_pxHuman->GetPosableAnimation();
        ASSERT_NE(animation, nullptr);
        animation->StartAnim(clipHash, true, false, false);
        animation->Update(m_pxHuman->GetCurrentPosition(), m_pxHuman->GetBodyOrientation(), 0.0f, 0x03000000u);
        // Marks the pose as made in frame 100; without a fresh stamp the dust would be refused
        // whatever the speed and distance.
        animation->ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber);
    }
    void TearDown() override {
        Tavik_Camera::s_iNumberOfCameras = m_iSavedCameras;
        Tavik_Camera::s_axCameraStorage[0] = m_xSavedCamera;
        Tavik_Timers::s_uFrameNumber = m_uSavedFrame;
        HumanDeath::TearDown();
    }
    // Clears the record before the call, so the returned count belongs to this one footstep and
    // not to earlier rows.
    uint32_t Dust() {
        Tavik_PFX_Record::Reset();
        m_pxHuman->MakeFootstepDust();
        return Tavik_PFX_Record::CountHeld(Tavik_PFX_Record::Kind::Effect);
    }
    int32_t m_iSavedCameras = 0;
    uint32_t m_uSavedFrame = 0;
    Tavik_CameraData m_xSavedCamera;
};

TEST_F(Footsteps, DustOnlyWhenRunningNearACameraOnAFreshPose) {
    const Tavik_Vector_3 feet = m_pxHuman->GetCurrentPosition();
    // The rows sit on the limits: a speed of 2.0 counts as running and 1.9 does not, and a
    // distance of exactly 25 is already too far. The last row shows the zoom scaling the distance:
    // 40 times 0.5 is 20, which is inside 25.
    const struct {
        const char* name;
        float speed;
        float cameraDistance;
        float zoom;
        uint32_t dust;
    } rows[] = {
        {"running near", 2.0f, 10.0f, 1.0f, 1},
        {"walking", 1.9f, 10.0f, 1.0f, 0},
        {"camera at 25", 2.0f, 25.0f, 1.0f, 0},
        {"camera just inside 25", 2.0f, 24.9f, 1.0f, 1},
        {"far but zoomed in", 2.0f, 40.0f, 0.5f, 1},
    };
    for (const auto& row : rows) {
        m_pxHuman->m_xVelocity = Tavik_Vector_3(row.speed, 0.0f, 0.0f);
        Tavik_Camera::s_axCameraStorage[0].m_xPosition = feet + Tavik_Vector_3(0.0f, 0.0f, row.cameraDistance);
        Tavik_Camera::s_axCameraStorage[0].m_fFOVScale = row.zoom;
        EXPECT_EQ(Dust(), row.dust) << row.name;
    }
    // The effect rises at the right foot's marker, in the world.
    m_pxHuman->m_xVelocity = Tavik_Vector_3(2.0f, 0.0f, 0.0f);
    Tavik_Camera::s_axCameraStorage[0].m_xPosition = feet;
    Tavik_Camera::s_axCameraStorage[0].m_fFOVScale = 1.0f;
    ASSERT_EQ(Dust(), 1u);
    const Tavik_PFX_Record::Entry* const entry = Tavik_PFX_Record::GetRecent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->uFlags, 0x0F);
    // The marker offset is turned by the body orientation before it is added to the actor's
    // position, so the effect belongs at the foot and not at the actor's origin.
    ExpectNear(entry->xPosition, feet + m_pxHuman->GetBodyOrientation() * Tavik_Vector_3(0.1f, 0.0f, 0.0f), "foot");

    // A pose of the last frame still counts; one two frames old says nothing about the feet now.
    m_pxHuman->GetPosableAnimation()->ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber - 1);
    EXPECT_EQ(Dust(), 1u);
    // The current frame is 100, so this stamp is 98 and its age of 2 is one too many; the stamp of
    // 99 above still passed.
    m_pxHuman->GetPosableAnimation()->ForceLastBonesUpdateFrameStamp(Tavik_Timers::s_uFrameNumber - 2);
    EXPECT_EQ(Dust(), 0u);
    // The largest stamp is greater than the current frame, so a plain test for "not older than the
    // last frame" would accept it. As an unsigned difference, 100 minus this value wraps to 101,
    // which is far too old.
    m_pxHuman->GetPosableAnimation()->ForceLastBonesUpdateFrameStamp(0xFFFFFFFFu);
    EXPECT_EQ(Dust(), 0u);
}

}  // namespace KX_ClientActor_Human_Death_test_scope
}  // namespace
