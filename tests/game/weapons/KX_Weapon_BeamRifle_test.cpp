// The beam rifle: the chain it works out (hostiles within 5 of the last link, four at most, whatever it
// strikes first), the chain message and its bounded read, the server's damage to every link, and the
// client's drawing (arc segments, bowed links, one scorch mark per spot).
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
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_ElectricArc_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/weapons/KX_Msg_BeamTargets.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_Weapon_BeamRifle_test_scope {

constexpr uint32_t kOwner = 1000;

struct Sent {
    uint16_t id;
    uint32_t destination;
    std::vector<uint8_t> data;
};

std::vector<Sent>& SentMessages() {
    static std::vector<Sent> sent;
    return sent;
}

bool Record(Tavik_Message* message) {
    Sent sent{message->m_usID, message->m_uDestination, {}};
    if (message->m_pData != nullptr) {
        sent.data.assign(message->m_pData, message->m_pData + message->m_uSize);
    }
    SentMessages().push_back(sent);
    return true;
}

// A soldier standing where the test puts it, hostile or not.
class Soldier : public KX_ClientEntity_PhysicalObject {
public:
    Soldier(const Tavik_Vector_3& position, bool hostile) : m_xAt(position), m_bHostile(hostile) {}
    Tavik_Vector_3 GetCurrentPosition() const override { return m_xAt; }
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const override { out = m_xAt; }
    bool IsCurrentlyHittable() const override { return true; }
    bool IsCurrentlySuitableForAutoaim(uint32_t /*aimer*/) const override { return true; }
    bool IsHostile(uint32_t /*other*/) const override { return m_bHostile; }
    Tavik_Vector_3 m_xAt;
    bool m_bHostile;
};

// Rays meet the soldiers as spheres of half a unit, and the level as a wall across the aim.
class TestBeam : public KX_Weapon_BeamRifle {
public:
    TestBeam() : KX_Weapon(kOwner, 7), KX_Weapon_BeamRifle(kOwner) { SetAmmoInWeapon(GetClipSize()); }
    Tavik_LOS_OutputData CastBeam(const Tavik_LOS_InputData& input) override {
        Tavik_LOS_OutputData output;
        output.m_fDistance = input.m_fMaxDistance;
        for (const Soldier* soldier : m_apxSoldiers) {
            const Tavik_Vector_3 offset = soldier->m_xAt - input.m_xOrigin;
            const float along = offset.Dot(input.m_xDirection);
            const float aside = (offset - input.m_xDirection * along).Length();
            if (soldier->GetGuid() != input.m_uIgnoreGUID && along > 0.0f && along < output.m_fDistance &&
                aside < 0.5f) {
                output.m_fDistance = along;
                output.m_uEntityGUID = soldier->GetGuid();
            }
        }
        return output;
    }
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
    void AddScorchMark(const Tavik_Vector_3& /*position*/, const Tavik_Vector_3& /*normal*/) override { ++m_uMarks; }

    std::vector<const Soldier*> m_apxSoldiers;
    float m_fWall = 0.0f;
    uint32_t m_uMarks = 0;
};

class BeamWorld : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        KX_ElectricArc_System::Initialise();
        Tavik_Network_EntityDelivery delivery;
        delivery.m_pfnDeliverToServerEntity = &Record;
        delivery.m_pfnDeliverToClientEntity = &Record;
        Tavik_Network::SetEntityDelivery(delivery);
        SentMessages().clear();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.1f;
    }
    void TearDown() override {
        m_apxSoldiers.clear();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Network::SetEntityDelivery(Tavik_Network_EntityDelivery{});
        KX_ElectricArc_System::Shutdown();
        actor_world::StopEntityWorld();
    }
    Soldier* Place(uint32_t guid, float z, bool hostile = true) {
        Tavik_Entity_System::NextClientGuid = guid;
        m_apxSoldiers.emplace_back(new Soldier(Tavik_Vector_3(0.0f, 0.0f, z), hostile));
        m_xBeam.m_apxSoldiers.push_back(m_apxSoldiers.back().get());
        return m_apxSoldiers.back().get();
    }
    // The chain the last 0x804A carried.
    std::vector<uint32_t> SentChain() const {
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
        return {};
    }

    TestBeam m_xBeam;
    std::vector<std::unique_ptr<Soldier>> m_apxSoldiers;
    float m_fSavedStep = 0.0f;
};

TEST_F(BeamWorld, ThreeHostilesFourApartAreChainedAndAFourthSixBeyondIsNot) {
    Place(2001, 4.0f);
    Place(2002, 8.0f);
    Place(2003, 12.0f);
    Place(2004, 18.0f);
    m_xBeam.SetAI(true);
    ASSERT_TRUE(m_xBeam.FireRound());
    EXPECT_EQ(SentChain(), (std::vector<uint32_t>{2001, 2002, 2003}));
    EXPECT_EQ(m_xBeam.GetTarget(3), 999u);
    EXPECT_EQ(m_xBeam.GetAmmoInWeapon(), 98u);
}

TEST_F(BeamWorld, AFriendStruckFirstLeadsTheChainButIsNeverJumpedTo) {
    Place(2001, 4.0f, false);
    Place(2002, 8.0f);
    Place(2003, 11.0f, false);
    m_xBeam.SetAI(true);
    ASSERT_TRUE(m_xBeam.FireRound());
    EXPECT_EQ(SentChain(), (std::vector<uint32_t>{2001, 2002}));
}

TEST_F(BeamWorld, ABeamIntoEmptySpaceReportsAnEmptyChain) {
    m_xBeam.SetAI(true);
    ASSERT_TRUE(m_xBeam.FireRound());
    EXPECT_TRUE(SentChain().empty());
    ASSERT_FALSE(SentMessages().empty());
    EXPECT_EQ(SentMessages().back().data.size(), 1u) << "the count byte alone";
}

TEST_F(BeamWorld, TheServerDealsTheFullBlockToEveryLinkAndPassesTheChainOn) {
    m_xBeam.SetServer(true);
    const uint32_t chain[] = {2001, 2002, 2003};
    Tavik_Message* const message = KX_Msg_BeamTargets::CreateMsgAndFillInData(chain, 3);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(m_xBeam.HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    std::set<uint32_t> damaged;
    bool forwarded = false;
    for (const Sent& sent : SentMessages()) {
        if (sent.id == KX_Msg_Damage::kMessageID) {
            KX_Msg_Damage damage;
            Tavik_DataReader reader(sent.data.data(), static_cast<uint32_t>(sent.data.size()));
            ASSERT_TRUE(damage.Read(reader));
            EXPECT_EQ(damage.m_uWeapon, 7u);
            EXPECT_FLOAT_EQ(damage.m_fTotalDamage, 10.0f);
            damaged.insert(sent.destination);
        }
        forwarded = forwarded || sent.id == KX_Msg_BeamTargets::kMessageID;
    }
    EXPECT_EQ(damaged, (std::set<uint32_t>{2001, 2002, 2003}));
    EXPECT_TRUE(forwarded) << "the clients draw the chain";
    EXPECT_EQ(m_xBeam.GetRequestedState(), static_cast<int32_t>(KX_Weapon::STATE_FIRING));
}

TEST(BeamTargets, ACountPastTheGUIDsTheDataHoldsReadsOnlyThoseThere) {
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
    message.m_uSize = 0;
    message.m_pData = nullptr;
    EXPECT_FALSE(Tavik_MessageData::Read(message, chain));
    EXPECT_EQ(chain.m_uCount, 0u);
}

TEST(BeamArcs, AnEightUnitLinkBowsUpInItsInnerSegments) {
    Tavik_Vector_3 ends[20];
    ASSERT_EQ(KX_Weapon_BeamRifle::GetLinkSegmentEnds(Tavik_Vector_3(), Tavik_Vector_3(8.0f, 0.0f, 0.0f), ends, 20), 4u);
    const float raised[] = {0.354f, 0.5f, 0.354f, 0.0f};
    for (uint32_t segment = 0; segment < 4; ++segment) {
        EXPECT_NEAR(ends[segment].x, 2.0f * static_cast<float>(segment + 1), 1e-5f);
        EXPECT_NEAR(-ends[segment].y, raised[segment], 1e-3f) << "segment " << segment;
    }
    ASSERT_EQ(KX_Weapon_BeamRifle::GetLinkSegmentEnds(Tavik_Vector_3(), Tavik_Vector_3(0.0f, 0.0f, 5.0f), ends, 20), 3u);
    EXPECT_EQ(ends[0].y, 0.0f) << "three segments or fewer run straight";
    EXPECT_NEAR(ends[2].z, 5.0f, 1e-6f);
}

// The far end is a target's place as the server's messages give it: no number, or so far that its count
// of segments is no 32-bit number, must not reach the integer conversion.
TEST(BeamArcs, ALinkToAPlaceThatIsNoNumberDrawsNothingAndAnEndlessOneOnlyItsArcs) {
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
    m_xBeam.m_fWall = 6.0f;
    const uint32_t none[] = {0};
    Tavik_Message* const message = KX_Msg_BeamTargets::CreateMsgAndFillInData(none, 0);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(m_xBeam.HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    for (int frame = 0; frame < 5; ++frame) {
        m_xBeam.Update();
        ASSERT_TRUE(m_xBeam.IsFiring()) << "frame " << frame;
        EXPECT_EQ(m_xBeam.GetNumArcsInUse(), 3u) << "frame " << frame;
    }
    EXPECT_EQ(m_xBeam.m_uMarks, 1u);
    m_xBeam.SetRequestedState(KX_Weapon::STATE_IDLE);
    m_xBeam.Update();
    EXPECT_EQ(m_xBeam.GetNumArcsInUse(), 0u) << "the beam off, its arcs go";
}

}  // namespace KX_Weapon_BeamRifle_test_scope
}  // namespace
