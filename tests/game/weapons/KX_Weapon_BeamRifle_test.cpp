// The beam rifle: the chain it works out (hostiles within 5 of the last link, four at most, whatever it
// strikes first), the chain message and its bounded read, the server's damage to every link, and the
// client's drawing (arc segments to each target's aim point, bowed links, one scorch mark per spot, the
// impact effects of targets and of the level) and its start and stop sounds.
#include "game/weapons/KX_Weapon_BeamRifle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_ElectricArc_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/weapons/KX_Msg_BeamTargets.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_Weapon_BeamRifle_test_scope {

// The GUID the rifle is built with. The soldiers are placed under GUIDs from 2001 up, so the owner
// is never one of the links a test expects.
constexpr uint32_t kOwner = 1000;

// One message as it passed through the network's delivery. The payload is copied, so a test can
// read it whatever has become of the message itself.
struct Sent {
    uint16_t id;
    uint32_t destination;
    std::vector<uint8_t> data;
};

// A function-local static that outlives each test, so BeamWorld::SetUp has to clear it or a test
// would read the messages of the one before.
std::vector<Sent>& SentMessages() {
    static std::vector<Sent> sent;
    return sent;
}

// Stands in for both deliveries, to server entities and to client ones, so messages either way
// land in one list in the order they were sent. A message without data leaves an empty payload. It
// copies only and does not destroy the message.
bool Record(Tavik_Message* message) {
    Sent sent{message->m_usID, message->m_uDestination, {}};
    if (message->m_pData != nullptr) {
        sent.data.assign(message->m_pData, message->m_pData + message->m_uSize);
    }
    SentMessages().push_back(sent);
    return true;
}

// A soldier standing where the test puts it, hostile or not, aimed at where it stands unless the test
// raises the aim point.
class Soldier : public KX_ClientEntity_PhysicalObject {
public:
    // The aim point starts where the soldier stands. Tests that must tell the two apart move
    // m_xAim afterwards, since drawing follows the aim point while TestBeam's rays are measured
    // against m_xAt.
    Soldier(const Tavik_Vector_3& position, bool hostile) : m_xAt(position), m_xAim(position), m_bHostile(hostile) {}
    Tavik_Vector_3 GetCurrentPosition() const override { return m_xAt; }
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const override { out = m_xAim; }
    bool IsCurrentlyHittable() const override { return true; }
    bool IsCurrentlySuitableForAutoaim(uint32_t /*aimer*/) const override { return true; }
    bool IsHostile(uint32_t /*other*/) const override { return m_bHostile; }
    Tavik_Vector_3 m_xAt;
    Tavik_Vector_3 m_xAim;
    bool m_bHostile;
};

// Rays meet the soldiers as spheres of half a unit, and the level as a wall across the aim.
class TestBeam : public KX_Weapon_BeamRifle {
public:
    // KX_Weapon is a virtual base, so this most derived class has to construct it itself; the call
    // inside KX_Weapon_BeamRifle's own constructor is skipped. The 7 given here is the weapon the
    // damage messages are expected to name. The clip starts full so that the firing tests have
    // rounds to spend.
    TestBeam() : KX_Weapon(kOwner, 7), KX_Weapon_BeamRifle(kOwner) { SetAmmoInWeapon(GetClipSize()); }
    // Finds the nearest soldier on the ray: m_fDistance starts at the full range and shrinks with
    // each closer hit, so the order of placing matters only for a tie, which the first placed
    // wins. With nobody on the ray the full range and the default GUID are returned. The wall
    // plays no part here; only CastBeamAtLevel knows it.
    Tavik_LOS_OutputData CastBeam(const Tavik_LOS_InputData& input) override {
        Tavik_LOS_OutputData output;
        output.m_fDistance = input.m_fMaxDistance;
        for (const Soldier* soldier : m_apxSoldiers) {
            // Splits the way to the soldier into its length along the ray and what is left
            // sideways, which needs a direction of unit length. From the origin along z, a soldier
            // at (0, 0, 4) is 4 along and 0 aside.
            const Tavik_Vector_3 offset = soldier->m_xAt - input.m_xOrigin;
            const float along = offset.Dot(input.m_xDirection);
            const float aside = (offset - input.m_xDirection * along).Length();
            // The ignored GUID lets a cast start at one soldier without striking it again, and a
            // soldier at or behind the origin (along not above zero) is no hit.
            if (soldier->GetGuid() != input.m_uIgnoreGUID && along > 0.0f && along < output.m_fDistance &&
                aside < 0.5f) {
                output.m_fDistance = along;
                output.m_uEntityGUID = soldier->GetGuid();
            }
        }
        return output;
    }
    // The wall lies m_fWall along whichever ray is cast, not at a fixed place in the world, and
    // its normal is that of a wall faced along +z. A distance of 0 means no wall, and one at or
    // past the ray's range is not met.
    Tavik_LOS_OutputData CastBeamAtLevel(const Tavik_LOS_InputData& input) override {
        Tavik_LOS_OutputData output;
        output.m_fDistance = input.m_fMaxDistance;
        if (m_fWall > 0.0f && m_fWall < input.m_fMaxDistance) {
            output.m_fDistance = m_fWall;
            output.m_bHitEnvironment = true;
            output.m_xNormal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
        }
        return output;
    }
    // Counts the calls in place of making marks, so a test sees how often the rifle decided to
    // scorch.
    void AddScorchMark(const Tavik_Vector_3& /*position*/, const Tavik_Vector_3& /*normal*/) override { ++m_uMarks; }

    // Borrowed from BeamWorld, which owns the soldiers and lets the beam go before them.
    std::vector<const Soldier*> m_apxSoldiers;
    float m_fWall = 0.0f;
    uint32_t m_uMarks = 0;
};

// The particle system runs with the impact effects loaded, so that the client's drawing can be seen.
class BeamWorld : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        for (const uint32_t hash : {KX_Weapon_BeamRifle::kTargetImpactEffect, KX_Weapon_BeamRifle::kLevelImpactEffect}) {
            RegisterEffectByHash(hash, "beam_");
        }
        actor_world::StartEntityWorld();
        KX_ElectricArc_System::Initialise();
        m_pxBeam = std::make_unique<TestBeam>();
        Tavik_Network_EntityDelivery delivery;
        // One recorder serves both directions; tests tell the messages apart by id and
        // destination.
        delivery.m_pfnDeliverToServerEntity = &Record;
        delivery.m_pfnDeliverToClientEntity = &Record;
        Tavik_Network::SetEntityDelivery(delivery);
        SentMessages().clear();
        // The step is global, so it is kept here and put back in TearDown. Each Update in these
        // tests then covers a tenth of a second.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.1f;
    }
    void TearDown() override {
        // The beam goes first because it holds plain pointers to the soldiers, and both go while
        // the entity, arc and particle systems are still up. The systems then stop in the reverse
        // of their starting order.
        m_pxBeam.reset();
        m_apxSoldiers.clear();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
        KX_ElectricArc_System::Shutdown();
        actor_world::StopEntityWorld();
        PfxTest::TearDown();
    }
    // Puts a soldier on the z axis under the given GUID, which has to be set just before
    // construction because the new client entity takes its GUID from NextClientGuid. The fixture
    // owns it and the beam's rays see it. The returned pointer stays good when more are placed,
    // since the vector moves only the owning pointers.
    Soldier* Place(uint32_t guid, float z, bool hostile = true) {
        Tavik_Entity_System::NextClientGuid = guid;
        m_apxSoldiers.emplace_back(new Soldier(Tavik_Vector_3(0.0f, 0.0f, z), hostile));
        m_pxBeam->m_apxSoldiers.push_back(m_apxSoldiers.back().get());
        return m_apxSoldiers.back().get();
    }
    // The chain as the server passes it on to the copies that draw it.
    void ShowChain(std::vector<uint32_t> chain) {
        Tavik_Message* const message =
            KX_Msg_BeamTargets::CreateMsgAndFillInData(chain.data(), static_cast<uint32_t>(chain.size()));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(m_pxBeam->HandleMessage(message));
        // HandleMessage leaves the message with its caller, so it is destroyed here.
        Tavik_Network::DestroyMessage(message);
    }
    // Where the running effects of the template are.
    static std::vector<Tavik_Vector_3> Running(uint32_t hash) {
        // The places come in the order of the effect slots, which the tests with two impacts rely
        // on. Empty slots, effects that are not entity effects, and those already stopping are
        // passed over.
        std::vector<Tavik_Vector_3> places;
        const Tavik_PFX_Effect_Template* const wanted = Tavik_PFX_System::GetEffectTempByHash(hash);
        for (uint32_t slot = 0; slot < Tavik_PFX_System::s_xHandler.GetNumEffects(); ++slot) {
            Tavik_PFX_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffectInSlot(slot);
            Tavik_PFX_Entity_Effect* const entity = effect != nullptr ? effect->AsEntityEffect() : nullptr;
            if (entity != nullptr && entity->GetTemplate() == wanted && entity->m_uState == Tavik_PFX_Effect::STATE_RUNNING) {
                places.push_back(entity->m_xPosition);
            }
        }
        return places;
    }
    // How many arcs start and end at the place.
    static int ArcsFrom(const Tavik_Vector_3& place) { return CountArcs(place, true); }
    static int ArcsTo(const Tavik_Vector_3& place) { return CountArcs(place, false); }
    // Looks through every current arc, each being one segment of a link. A link in three segments
    // therefore counts once at its start and once at its end, its inner joints matching neither.
    // The small tolerance allows for rounding in the computed ends.
    static int CountArcs(const Tavik_Vector_3& place, bool start) {
        int count = 0;
        for (uint32_t index = 0; index < KX_ElectricArc_System::s_uNumCurrentArcs; ++index) {
            const KX_SFX_ElectricArc* const arc = KX_ElectricArc_System::s_ppxCurrentArcs[index];
            count += ((start ? arc->m_xStart : arc->m_xEnd) - place).Length() < 1e-4f ? 1 : 0;
        }
        return count;
    }
    // The chain the last 0x804A carried.
    std::vector<uint32_t> SentChain() const {
        // Searches from the back, so the newest chain is found even when other messages followed
        // it. The rebuilt message only points at the recorded bytes, hence the const_cast.
        for (auto it = SentMessages().rbegin(); it != SentMessages().rend(); ++it) {
            if (it->id == KX_Msg_BeamTargets::kMessageID) {
                Tavik_Message message;
                message.m_uSize = static_cast<uint32_t>(it->data.size());
                message.m_pData = const_cast<uint8_t*>(it->data.data());
                KX_Msg_BeamTargets chain;
                EXPECT_TRUE(Tavik_MessageData::Read(message, chain));
                return std::vector<uint32_t>(chain.m_auTargets, chain.m_auTargets + chain.m_uCount);
            }
        }
        // Also the answer when no chain message was sent at all, so a test for an empty chain has
        // to check separately that a message went out.
        return {};
    }

    // Made once the systems it draws with are running, and gone before they stop.
    std::unique_ptr<TestBeam> m_pxBeam;
    std::vector<std::unique_ptr<Soldier>> m_apxSoldiers;
    float m_fSavedStep = 0.0f;
};

// The gaps are 4, 4 and 6: from 12 to 18 is more than the reach of 5, so the chain ends at 2003.
// The fourth slot, never filled, still reads 999.
TEST_F(BeamWorld, ThreeHostilesFourApartAreChainedAndAFourthSixBeyondIsNot) {
    Place(2001, 4.0f);
    Place(2002, 8.0f);
    Place(2003, 12.0f);
    Place(2004, 18.0f);
    m_pxBeam->SetAI(true);
    ASSERT_TRUE(m_pxBeam->FireRound());
    EXPECT_EQ(SentChain(), (std::vector<uint32_t>{2001, 2002, 2003}));
    EXPECT_EQ(m_pxBeam->GetTarget(3), 999u);
    EXPECT_EQ(m_pxBeam->GetAmmoInWeapon(), 98u);
}

// The ray strikes the friend at 4, and the jump from there to the hostile at 8 is within reach.
// The friend at 11 is only 3 beyond that, so it is its side, not the distance, that leaves it out.
TEST_F(BeamWorld, AFriendStruckFirstLeadsTheChainButIsNeverJumpedTo) {
    Place(2001, 4.0f, false);
    Place(2002, 8.0f);
    Place(2003, 11.0f, false);
    m_pxBeam->SetAI(true);
    ASSERT_TRUE(m_pxBeam->FireRound());
    EXPECT_EQ(SentChain(), (std::vector<uint32_t>{2001, 2002}));
}

TEST_F(BeamWorld, ABeamIntoEmptySpaceReportsAnEmptyChain) {
    m_pxBeam->SetAI(true);
    ASSERT_TRUE(m_pxBeam->FireRound());
    EXPECT_TRUE(SentChain().empty());
    // SentChain gives an empty list for no message too. This shows that one was sent, and guards
    // the back() below, which must not be called on an empty list.
    ASSERT_FALSE(SentMessages().empty());
    EXPECT_EQ(SentMessages().back().data.size(), 1u) << "the count byte alone";
}

// No soldiers are placed: damage is addressed by GUID alone. The incoming message is handed
// straight to the rifle and never passes through Record, so a chain message in the list can only
// be the one sent on.
TEST_F(BeamWorld, TheServerDealsTheFullBlockToEveryLinkAndPassesTheChainOn) {
    m_pxBeam->SetServer(true);
    const uint32_t chain[] = {2001, 2002, 2003};
    Tavik_Message* const message = KX_Msg_BeamTargets::CreateMsgAndFillInData(chain, 3);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(m_pxBeam->HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    std::set<uint32_t> damaged;
    bool forwarded = false;
    for (const Sent& sent : SentMessages()) {
        if (sent.id == KX_Msg_Damage::kMessageID) {
            KX_Msg_Damage damage;
            Tavik_DataReader reader(sent.data.data(), static_cast<uint32_t>(sent.data.size()));
            ASSERT_TRUE(damage.Read(reader));
            EXPECT_EQ(damage.m_uWeapon, 7u);
            // Each link gets the whole 10, neither shared out between the three nor lessened along
            // the chain.
            EXPECT_FLOAT_EQ(damage.m_fTotalDamage, 10.0f);
            damaged.insert(sent.destination);
        }
        forwarded = forwarded || sent.id == KX_Msg_BeamTargets::kMessageID;
    }
    EXPECT_EQ(damaged, (std::set<uint32_t>{2001, 2002, 2003}));
    EXPECT_TRUE(forwarded) << "the clients draw the chain";
    EXPECT_EQ(m_pxBeam->GetRequestedState(), static_cast<int32_t>(KX_Weapon::STATE_FIRING));
}

TEST(BeamTargets, ACountPastTheGUIDsTheDataHoldsReadsOnlyThoseThere) {
    // A count of 200 followed by two GUIDs of four bytes, high byte first: 0x07D1 is 2001 and
    // 0x07D2 is 2002. Nine bytes hold no third GUID, so the count is cut to 2 and the next slot
    // keeps its 999.
    std::vector<uint8_t> bytes = {200, 0, 0, 0x07, 0xD1, 0, 0, 0x07, 0xD2};
    Tavik_Message message;
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    message.m_pData = bytes.data();
    KX_Msg_BeamTargets chain;
    ASSERT_TRUE(Tavik_MessageData::Read(message, chain));
    EXPECT_EQ(chain.m_uCount, 2u);
    EXPECT_EQ(chain.m_auTargets[0], 2001u);
    EXPECT_EQ(chain.m_auTargets[1], 2002u);
    EXPECT_EQ(chain.m_auTargets[2], 999u);
    // With not even a count byte the read fails, and it must also clear the count of 2 left in the
    // same object by the read before.
    message.m_uSize = 0;
    message.m_pData = nullptr;
    EXPECT_FALSE(Tavik_MessageData::Read(message, chain));
    EXPECT_EQ(chain.m_uCount, 0u);
}

TEST(BeamArcs, AnEightUnitLinkBowsUpInItsInnerSegments) {
    Tavik_Vector_3 ends[20];
    ASSERT_EQ(KX_Weapon_BeamRifle::GetLinkSegmentEnds(Tavik_Vector_3(), Tavik_Vector_3(8.0f, 0.0f, 0.0f), ends, 20), 4u);
    // The heights fit half a sine wave of height 0.5 over four segments: 0.5 times the sine of 45
    // degrees is 0.354, of 90 degrees 0.5, and 0 at the far end, so the link still meets its
    // target. Up is negative y, hence the sign turned below.
    const float raised[] = {0.354f, 0.5f, 0.354f, 0.0f};
    for (uint32_t segment = 0; segment < 4; ++segment) {
        EXPECT_NEAR(ends[segment].x, 2.0f * static_cast<float>(segment + 1), 1e-5f);
        EXPECT_NEAR(-ends[segment].y, raised[segment], 1e-3f) << "segment " << segment;
    }
    // Every count expected in these tests fits one segment per 2 units, rounded up: 8 gives 4, and
    // 5 gives 3.
    ASSERT_EQ(KX_Weapon_BeamRifle::GetLinkSegmentEnds(Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 5.0f), ends, 20), 3u);
    EXPECT_EQ(ends[0].y, 0.0f) << "three segments or fewer run straight";
    EXPECT_NEAR(ends[2].z, 5.0f, 1e-6f);
}

// The far end is a target's place as the server's messages give it: no number, or so far that its count
// of segments is no 32-bit number, must not reach the integer conversion.
TEST(BeamArcs, ALinkToAPlaceThatIsNoNumberDrawsNothingAndAnEndlessOneOnlyItsArcs) {
    // Converting a float that is no number or out of range to an integer is undefined in C++. The
    // two ends that are not finite must give no segments; 1.0e15 is finite but would need far more
    // than 32 bits can count, so it is held to the 20 places of the array.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        Tavik_Vector_3 end;
        uint32_t drawn;
    } rows[] = {
        {"NoNumber", {nan, 0.0f, 0.0f}, 0u},
        {"Infinite", {0.0f, 0.0f, infinity}, 0u},
        {"FarBeyondTheIntegers", {0.0f, 0.0f, 1.0e15f}, 20u},
    };
    for (const Row& row : rows) {
        Tavik_Vector_3 ends[20];
        EXPECT_EQ(KX_Weapon_BeamRifle::GetLinkSegmentEnds(Tavik_Vector_3(), row.end, ends, 20), row.drawn) << row.name;
    }
}

TEST_F(BeamWorld, ABeamHeldOnAWallDrawsThreeSegmentsAndScorchesTheSpotOnce) {
    m_pxBeam->m_fWall = 6.0f;
    // An array cannot have zero elements, so it has one, which the count of 0 leaves out of the
    // message.
    const uint32_t none[] = {0};
    Tavik_Message* const message = KX_Msg_BeamTargets::CreateMsgAndFillInData(none, 0);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(m_pxBeam->HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    for (int frame = 0; frame < 5; ++frame) {
        m_pxBeam->Update();
        ASSERT_TRUE(m_pxBeam->IsFiring()) << "frame " << frame;
        // The wall at 6 makes three segments. The number must stay at 3 through all five updates:
        // arcs piling up from frame to frame would show here.
        EXPECT_EQ(m_pxBeam->GetNumArcsInUse(), 3u) << "frame " << frame;
    }
    EXPECT_EQ(m_pxBeam->m_uMarks, 1u);
    m_pxBeam->SetRequestedState(KX_Weapon::STATE_IDLE);
    m_pxBeam->Update();
    EXPECT_EQ(m_pxBeam->GetNumArcsInUse(), 0u) << "the beam off, its arcs go";
}

TEST_F(BeamWorld, ACopyDrawsEachLinkToItsTargetsAimPointAndShowsATargetsImpactThere) {
    Soldier* const first = Place(2001, 4.0f);
    Soldier* const second = Place(2002, 8.0f);
    first->m_xAim = Tavik_Vector_3(0.0f, -1.2f, 4.0f);
    second->m_xAim = Tavik_Vector_3(0.0f, -1.2f, 8.0f);
    // With the muzzle at the origin the length of the first link, and so its number of segments,
    // is known.
    m_pxBeam->SetMuzzlePosition(Tavik_Vector_3());
    ShowChain({2001, 2002});
    for (int frame = 0; frame < 3; ++frame) {
        if (frame == 2) {
            // The first one steps on: the beam and its impact follow.
            first->m_xAim = Tavik_Vector_3(0.0f, -1.2f, 4.5f);
        }
        m_pxBeam->Update();
        ASSERT_TRUE(m_pxBeam->IsFiring()) << "frame " << frame;
        // A link of 4.2 (then 4.7) to the first aim point is three straight segments, the 4 (then 3.5) on
        // to the second two.
        EXPECT_EQ(m_pxBeam->GetNumArcsInUse(), 5u) << "frame " << frame;
        // One arc ends at the first aim point and one starts there, so the second link leaves from
        // where the first arrived. Checked again after the move in the third frame, this shows
        // that both links are worked out anew at each update.
        EXPECT_EQ(ArcsTo(first->m_xAim), 1) << "frame " << frame;
        EXPECT_EQ(ArcsFrom(first->m_xAim), 1) << "frame " << frame;
        EXPECT_EQ(ArcsTo(second->m_xAim), 1) << "frame " << frame;
        EXPECT_EQ(ArcsTo(first->m_xAt), 0) << "not where it stands, frame " << frame;
        const std::vector<Tavik_Vector_3> impacts = Running(KX_Weapon_BeamRifle::kTargetImpactEffect);
        ASSERT_EQ(impacts.size(), 2u) << "frame " << frame;
        EXPECT_EQ(impacts[0], first->m_xAim) << "frame " << frame;
        EXPECT_EQ(impacts[1], second->m_xAim) << "frame " << frame;
        EXPECT_TRUE(Running(KX_Weapon_BeamRifle::kLevelImpactEffect).empty());
    }
    EXPECT_EQ(m_pxBeam->m_uMarks, 0u) << "targets are not scorched";
    m_pxBeam->SetRequestedState(KX_Weapon::STATE_IDLE);
    m_pxBeam->Update();
    EXPECT_TRUE(Running(KX_Weapon_BeamRifle::kTargetImpactEffect).empty()) << "the beam off, its impacts go";
}

// The change of impact is not the same both ways. From target to wall it takes two updates, one
// that only stops the old effect and one that starts the spark; from wall to target the running
// spark is simply moved, and no target impact is started.
TEST_F(BeamWorld, TheLevelsSparkReplacesATargetsImpactOnlyOnceThatHasStoppedButGoesOnOntoATarget) {
    Soldier* const soldier = Place(2001, 4.0f);
    soldier->m_xAim = Tavik_Vector_3(0.0f, -1.2f, 4.0f);
    m_pxBeam->m_fWall = 6.0f;
    const Tavik_Vector_3 wall(0.0f, 0.0f, 6.0f);
    m_pxBeam->SetMuzzlePosition(Tavik_Vector_3());
    using Places = std::vector<Tavik_Vector_3>;
    constexpr uint32_t kTarget = KX_Weapon_BeamRifle::kTargetImpactEffect;
    constexpr uint32_t kLevel = KX_Weapon_BeamRifle::kLevelImpactEffect;

    ShowChain({2001});
    m_pxBeam->Update();
    ASSERT_TRUE(m_pxBeam->IsFiring());
    EXPECT_EQ(Running(kTarget), Places{soldier->m_xAim});

    // The soldier is gone from the beam: it rests on the wall behind.
    ShowChain({});
    m_pxBeam->Update();
    EXPECT_TRUE(Running(kTarget).empty()) << "the target's impact stops first";
    EXPECT_TRUE(Running(kLevel).empty());
    m_pxBeam->Update();
    EXPECT_EQ(Running(kLevel), Places{wall}) << "then the spark starts on the wall";
    EXPECT_TRUE(Running(kTarget).empty());

    // Back onto the soldier: the spark is kept and follows the beam.
    ShowChain({2001});
    m_pxBeam->Update();
    EXPECT_EQ(Running(kLevel), Places{soldier->m_xAim});
    EXPECT_TRUE(Running(kTarget).empty());
}

// The beam's own sounds loaded, heard from the camera at the origin.
class BeamSounds : public BeamWorld {
protected:
    // The recorder is enabled last, so the calls made while loading are not counted.
    void SetUp() override {
        BeamWorld::SetUp();
        Tavik_Sound_System::Initialise();
        for (const Tavik_Sound_ID id : {KX_Weapon_BeamRifle::kSoundStart, KX_Weapon_BeamRifle::kSoundStop}) {
            ASSERT_TRUE(sound_test::LoadSample(id, "beam.wav"));
        }
        Tavik_Sound_System::RefreshListeners();
        sound_test::Recorder::Clear();
        sound_test::Recorder::Enable(true);
    }
    void TearDown() override {
        // The beam goes here, while the sound system that its sounds belong to still runs.
        BeamWorld::TearDown();
        Tavik_Sound_System::Shutdown();
        sound_test::Recorder::Enable(false);
        sound_test::Recorder::Clear();
    }
    // The sounds of the id that are made and not yet destroyed.
    static std::vector<int32_t> Made(Tavik_Sound_ID id) {
        std::vector<int32_t> handles;
        for (int32_t handle = 0; handle < Tavik_Sound_System::MAX_ACTIVE_SOUNDS; ++handle) {
            if (Tavik_Sound_System::SoundHandleIsInUse(handle) && Tavik_Sound_System::GetSoundID(handle) == id) {
                handles.push_back(handle);
            }
        }
        return handles;
    }
    // A sound without a place of its own never matches. The comparison is exact, which holds
    // because the gun moves in steps of 0.25 and 0.5, which a float carries without rounding.
    static bool At(int32_t handle, const Tavik_Vector_3& place) {
        const Tavik_ActiveSoundSample* const sound = Tavik_Sound_System::GetActiveSound(handle);
        return sound != nullptr && (sound->m_uFlags & Tavik_ActiveSoundSample::FLAG_POSITIONED) != 0 &&
               sound->m_xPosition == place;
    }
};

TEST_F(BeamSounds, TheBeamStartsAndStopsWithItsOwnSoundsThatFollowTheGunUntilTheyEnd) {
    constexpr Tavik_Sound_ID kStart = KX_Weapon_BeamRifle::kSoundStart;
    constexpr Tavik_Sound_ID kStop = KX_Weapon_BeamRifle::kSoundStop;
    Tavik_Vector_3 gun(0.0f, 0.0f, 2.0f);
    m_pxBeam->SetPositionAndOrientation(gun, Tavik_Matrix_3x3());
    // The second burst shows that the start sound can be made again after the stop sound of the
    // first has been destroyed.
    for (int burst = 0; burst < 2; ++burst) {
        ShowChain({});
        // Cleared after the chain is shown, so the one start counted below has to come from an
        // Update and not from handling the message.
        sound_test::Recorder::Clear();
        for (int frame = 0; frame < 4; ++frame) {
            gun.x += 0.25f;
            m_pxBeam->SetPositionAndOrientation(gun, Tavik_Matrix_3x3());
            m_pxBeam->Update();
            ASSERT_TRUE(m_pxBeam->IsFiring());
            const std::vector<int32_t> start = Made(kStart);
            ASSERT_EQ(start.size(), 1u) << "burst " << burst << " frame " << frame;
            EXPECT_EQ(sound_test::Recorder::CountOf(sound_test::Call::PLAY_SOUND), 1u)
                << "burst " << burst << " frame " << frame << ": started once, not again while it fires";
            EXPECT_TRUE(At(start[0], gun)) << "burst " << burst << " frame " << frame;
            EXPECT_TRUE(Made(kStop).empty()) << "burst " << burst << " frame " << frame;
        }
        m_pxBeam->SetRequestedState(KX_Weapon::STATE_IDLE);
        m_pxBeam->Update();
        ASSERT_FALSE(m_pxBeam->IsFiring());
        EXPECT_TRUE(Made(kStart).empty()) << "burst " << burst << ": replaced";
        std::vector<int32_t> stop = Made(kStop);
        ASSERT_EQ(stop.size(), 1u) << "burst " << burst;
        // The gun moves once more after the beam is off, to show that the stop sound is carried
        // along as well.
        gun.y -= 0.5f;
        m_pxBeam->SetPositionAndOrientation(gun, Tavik_Matrix_3x3());
        m_pxBeam->Update();
        EXPECT_TRUE(At(stop[0], gun)) << "burst " << burst;
        // Playing out alone does not free the sound: it takes the rifle's next Update to destroy
        // it.
        sound_test::RunOutOneShots();
        m_pxBeam->Update();
        EXPECT_TRUE(Made(kStop).empty()) << "burst " << burst << ": destroyed once it has played out";
    }
}

}  // namespace KX_Weapon_BeamRifle_test_scope
}  // namespace
