// The client object base: what targeting may do with it, its impact effects and the reports they send
// only when other machines need them, the teleport and update messages, client level data and kill-move
// participation.
#include "game/entities/KX_ClientEntity_PhysicalObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/core/KX_Material_System.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "tests/game/entities/GameObjectTestSupport.h"

namespace {
namespace KX_ClientEntity_PhysicalObject_test_scope {

using game_object_test::Bytes;
using game_object_test::ClientProp;
using game_object_test::GameObjectWorld;
using game_object_test::MakeClientProp;
using game_object_test::ServerProp;

// The server and client halves under test share this one GUID. The level data test adds 1, 6 and 7
// to it, and 101, 106 and 107, so its extra objects do not collide with this pair or with each
// other.
constexpr uint32_t kProp = 200200;

// Puts a server half and a client half with the same GUID into the world for each test. What the
// client object reports is read back at m_pxServer, so the impact tests check what arrived and not
// what the client meant to send.
class ClientObject : public GameObjectWorld {
protected:
    // The server half of the same GUID, keeping every impact report it is sent.
    class ReportedTo : public ServerProp {
    public:
        // The first two initialisers name virtual bases, which C++ has the most derived class
        // construct. The values ServerProp itself gives them are ignored when a ReportedTo is
        // built, so the GUID has to be passed here as well.
        explicit ReportedTo(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), ServerProp(guid) {}
        // An impact report is kept and counted as handled without reaching ServerProp. Anything
        // else, a null message included, is passed on, so the prop otherwise behaves as usual.
        bool HandleMessage(const Tavik_Message* message) override {
            if (message != nullptr && message->m_usID == KX_Msg_ImpactReport::kMessageID) {
                // The bytes are copied because the message holds only a pointer to its data, which
                // need not outlive this call.
                m_axReports.emplace_back(message->m_pData, message->m_pData + message->m_uSize);
                m_axSources.push_back(message->m_uSource);
                return true;
            }
            return ServerProp::HandleMessage(message);
        }
        // Filled together with m_axSources, one entry each per report, so the same index in both
        // vectors belongs to the same message.
        std::vector<Bytes> m_axReports;
        std::vector<uint32_t> m_axSources;
    };

    void SetUp() override {
        GameObjectWorld::SetUp();
        m_pxServer = new ReportedTo(kProp);
        m_pxClient = MakeClientProp(kProp);
    }

    // Sets the two fields the impact tests vary, material and surface normal, and leaves the
    // others at their defaults.
    static Tavik_LOS_OutputData HitOutput(int16_t material, const Tavik_Vector_3& normal) {
        Tavik_LOS_OutputData output;
        output.m_sMaterial = material;
        output.m_xNormal = normal;
        return output;
    }

    ReportedTo* m_pxServer = nullptr;
    ClientProp* m_pxClient = nullptr;
};

// ---- Targeting ---------------------------------------------------------------------------------------------------

struct TargetRow {
    const char* name;
    // Zero stands for a dead object that has not been destroyed, which is a different state from
    // the destroyed flag below.
    float health;
    bool invisible;
    bool hiddenForCutscene;
    bool destroyed;
    bool hittable;
    bool autoaim;
    bool blip;
};

class Targeting : public ClientObject, public testing::WithParamInterface<TargetRow> {};

TEST_P(Targeting, HittableAutoAimAndBlip) {
    const TargetRow& row = GetParam();
    // The whole state is set before the first question is asked, so the three answers describe the
    // same object.
    m_pxClient->InitialiseHealth(row.health);
    m_pxClient->SetInvisibleFlag(row.invisible);
    m_pxClient->SetInvisibleByCutscene(row.hiddenForCutscene);
    if (row.destroyed) {
        m_pxClient->SetAsDestroyed();
    }
    EXPECT_EQ(m_pxClient->IsCurrentlyHittable(), row.hittable);
    EXPECT_EQ(m_pxClient->IsCurrentlySuitableForAutoaim(1000), row.autoaim);
    EXPECT_EQ(m_pxClient->ShouldRenderBlip(), row.blip);
}

// The last row is the one that separates the answers: an object without health can still be hit,
// but it attracts no auto-aim and draws no blip. Invisibility of either kind, and destruction,
// switch off all three even at full health.
INSTANTIATE_TEST_SUITE_P(ClientObject, Targeting,
                         testing::Values(TargetRow{"AliveAndVisible", 100.0f, false, false, false, true, true, true},
                                         TargetRow{"Invisible", 100.0f, true, false, false, false, false, false},
                                         TargetRow{"HiddenForCutscene", 100.0f, false, true, false, false, false, false},
                                         TargetRow{"Destroyed", 100.0f, false, false, true, false, false, false},
                                         TargetRow{"DeadButVisible", 0.0f, false, false, false, true, false, false}),
                         [](const testing::TestParamInfo<TargetRow>& info) { return std::string(info.param.name); });

TEST_F(ClientObject, StartsAtFullHealthAndTheServerTakesItsHeadFromTheClientHalf) {
    EXPECT_FLOAT_EQ(m_pxClient->GetHealth(), 100.0f);
    m_pxClient->TeleportTo({3.0f, -2.0f, 1.0f}, Tavik_Matrix_3x3());
    // Starts with a value that differs from the expected answer, so a call that writes nothing
    // cannot pass.
    Tavik_Vector_3 head{9.0f, 9.0f, 9.0f};
    m_pxServer->GetHeadPosition(head);
    EXPECT_EQ(head, Tavik_Vector_3(3.0f, -2.0f, 1.0f));

    // Without a live client half the position is left as it was.
    m_pxClient->SetAsDestroyed();
    // Set again because head still holds the answer of the first call, which would hide a stale
    // write.
    head = {9.0f, 9.0f, 9.0f};
    m_pxServer->GetHeadPosition(head);
    EXPECT_EQ(head, Tavik_Vector_3(9.0f, 9.0f, 9.0f));
}

// ---- Impact effects and reports ----------------------------------------------------------------------------------

struct ImpactRow {
    const char* name;
    uint32_t weapon;
    bool externalNetwork;
    // A negative value means the hit had no material; 0 is already a real one.
    int16_t material;
    bool reported;
};

class ImpactReport : public ClientObject, public testing::WithParamInterface<ImpactRow> {};

TEST_P(ImpactReport, ReportsOnlyToOtherMachinesAndNeverForTheMarklessWeapons) {
    const ImpactRow& row = GetParam();
    // The flag is static, so each row sets it, false included, and does not depend on what an
    // earlier row left.
    Tavik_Network::s_bExternalNetworkActive = row.externalNetwork;
    Tavik_LOS_InputData input;
    input.m_xDirection = {0.0f, 0.0f, 1.0f};
    m_pxClient->MakeImpactEffect(static_cast<KX_WEAPON_ID>(row.weapon), {0.0f, 0.0f, 0.0f}, input,
                                 HitOutput(row.material, {0.0f, -1.0f, 0.0f}), 0, false);
    // This has to be an ASSERT: the lines below read the first report, which does not exist when
    // the count is wrong.
    ASSERT_EQ(m_pxServer->m_axReports.size(), row.reported ? 1u : 0u);
    if (!row.reported) {
        return;
    }
    Tavik_DataReader reader(m_pxServer->m_axReports[0].data(), static_cast<uint32_t>(m_pxServer->m_axReports[0].size()));
    KX_Msg_ImpactReport report;
    ASSERT_TRUE(report.Read(reader));
    // Without a material there is nothing to look up and one fixed effect is expected. Material 0
    // must go through the lookup, so the condition is below zero, not zero or below.
    const uint32_t expectedEffect =
        row.material < 0 ? 0x13AB2B5Eu : KX_Material_System::GetImpactEffectFromMaterialID(row.material);
    EXPECT_EQ(report.m_uEffect, expectedEffect);
    EXPECT_EQ(m_pxServer->m_axSources[0], Tavik_Network::GetClientID());
}

// Weapon 80 lies between the two silent weapons 79 and 82 and still reports, so these are single
// exceptions and not a range. AloneOnTheConsole and NoMaterialUsesTypeTwo differ only in the
// network flag, which alone decides between no report and one.
INSTANTIATE_TEST_SUITE_P(ClientObject, ImpactReport,
                         testing::Values(ImpactRow{"WeaponSeventyNine", 79, true, -1, false},
                                         ImpactRow{"WeaponEightyTwo", 82, true, -1, false},
                                         ImpactRow{"AloneOnTheConsole", 1, false, -1, false},
                                         ImpactRow{"NoMaterialUsesTypeTwo", 1, true, -1, true},
                                         ImpactRow{"MaterialEffect", 80, true, 0, true}),
                         [](const testing::TestParamInfo<ImpactRow>& info) { return std::string(info.param.name); });

TEST_F(ClientObject, TheReportedPositionIsInTheObjectsFrame) {
    Tavik_Network::s_bExternalNetworkActive = true;
    // A quarter turn about y: it leaves y alone and exchanges x and z with one sign changed. Using
    // the orientation where its inverse is needed would therefore give a clearly different point.
    const Tavik_Matrix_3x3 orientation(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    const Tavik_Vector_3 placed{10.0f, 0.0f, -4.0f};
    m_pxClient->TeleportTo(placed, orientation);
    // Seen from the object the hit lies at (1, -0.5, 2) in world axes, before the turn into the
    // object's own frame.
    const Tavik_Vector_3 hit{11.0f, -0.5f, -2.0f};
    const Tavik_Vector_3 direction{0.6f, 0.0f, 0.8f};
    const Tavik_Vector_3 normal{0.0f, -1.0f, 0.0f};
    // Calls the inner step directly with a ready effect number, so weapon and material play no
    // part. The last argument asks for the report.
    m_pxClient->MakeImpactEffectInternal(0x55AA, hit, direction, normal, true);
    ASSERT_EQ(m_pxServer->m_axReports.size(), 1u);

    Tavik_DataReader reader(m_pxServer->m_axReports[0].data(), static_cast<uint32_t>(m_pxServer->m_axReports[0].size()));
    KX_Msg_ImpactReport report;
    ASSERT_TRUE(report.Read(reader));
    EXPECT_EQ(report.m_uEffect, 0x55AAu);
    // Turned back by the orientation and moved to the object, it is the hit again.
    const Tavik_Vector_3 back = placed + orientation.Transform(report.m_xRelativePosition);
    EXPECT_NEAR(back.x, hit.x, 1e-5f);
    EXPECT_NEAR(back.y, hit.y, 1e-5f);
    EXPECT_NEAR(back.z, hit.z, 1e-5f);
    uint16_t packed = 0;
    // Packing into 16 bits loses precision, so the packed forms are compared and not the vectors.
    // Both are packed from the world direction and normal: only the position is sent in the
    // object's frame.
    Tavik_NetMsg_Data_CompressedNormal::To16Bits(direction, &packed);
    EXPECT_EQ(report.m_usDirection, packed);
    Tavik_NetMsg_Data_CompressedNormal::To16Bits(normal, &packed);
    EXPECT_EQ(report.m_usNormal, packed);

    // A subclass that asks for no report gets none.
    m_pxClient->MakeImpactEffectInternal(0x55AA, hit, direction, normal, false);
    EXPECT_EQ(m_pxServer->m_axReports.size(), 1u);
}

// ---- Messages ----------------------------------------------------------------------------------------------------

TEST_F(ClientObject, TeleportAnglesRebuildTheOrientation) {
    struct Row {
        const char* name;
        Tavik_Vector_3 euler;
        // The expected middle row of the rebuilt matrix. For a pitch it is (0, cos, -sin), so a
        // quarter turn gives (0, 0, -1), and a wrong turning direction would show in the sign.
        Tavik_Vector_3 row1;
    };
    const Row rows[] = {{"Zero", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
                        {"QuarterPitch", {1.5707964f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KX_Msg_Teleport teleport;
        teleport.m_xEuler = row.euler;
        teleport.m_xPosition = {1.0f, 2.0f, 3.0f};
        SendToClient(kProp, KX_Msg_Teleport::kMessageID, physical_object_test::Encode(teleport));
        const Tavik_Matrix_3x3 orientation = m_pxClient->GetCurrentOrientation();
        // Compared with a tolerance because the cosine of a float quarter turn is close to zero
        // but not exactly zero.
        EXPECT_NEAR(orientation.m[1][0], row.row1.x, 1e-6f);
        EXPECT_NEAR(orientation.m[1][1], row.row1.y, 1e-6f);
        EXPECT_NEAR(orientation.m[1][2], row.row1.z, 1e-6f);
        EXPECT_EQ(m_pxClient->GetCurrentPosition(), Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    }
}

TEST_F(ClientObject, AShortTeleportOrUpdateChangesNothing) {
    // Starts away from the origin: the short message below is filled with zeros, so accepting it
    // would show as a move.
    m_pxClient->TeleportTo({5.0f, 5.0f, 5.0f}, Tavik_Matrix_3x3());
    SendToClient(kProp, KX_Msg_Teleport::kMessageID, Bytes(KX_Msg_Teleport::kDataSize - 1, 0));
    EXPECT_EQ(m_pxClient->GetCurrentPosition(), Tavik_Vector_3(5.0f, 5.0f, 5.0f));

    Tavik_Message_PhysicalObject_ClientUpdate update;
    update.m_fHealth = 25.0f;
    Bytes data = physical_object_test::Encode(update);
    // One byte less than a whole update is enough for it to be refused, and the health stays at
    // its initial 100.
    data.pop_back();
    SendToClient(kProp, KX_ClientEntity_PhysicalObject::kMessageClientUpdate, data);
    EXPECT_FLOAT_EQ(m_pxClient->GetHealth(), 100.0f);
    // The same update, encoded again in full, does take effect, so the missing byte was the reason
    // for the refusal and not the content.
    SendToClient(kProp, KX_ClientEntity_PhysicalObject::kMessageClientUpdate, physical_object_test::Encode(update));
    EXPECT_FLOAT_EQ(m_pxClient->GetHealth(), 25.0f);
}

// ---- Level data --------------------------------------------------------------------------------------------------

TEST_F(ClientObject, VersionSevenSkipsTheServerFlagsWordOthersDoNot) {
    tools::PhysicalObjectPart engine;
    engine.position = {7.0f, 8.0f, 9.0f};
    engine.health = 55.0f;
    for (uint32_t version : {7u, 6u, 1u}) {
        SCOPED_TRACE(version);
        Bytes data;
        tools::TriggerRecordWriter::U32(data, version);
        if (version == 7) {
            // The extra word sits between the version and the engine part, and is written for
            // version 7 alone.
            tools::TriggerRecordWriter::U32(data, 0x30000000u);
        }
        tools::PhysicalObjectRecordWriter::ClientPhysicalObject(data, engine);
        ClientProp* const client = MakeClientProp(kProp + version);
        Tavik_DataReader reader(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(client->InitialiseFromChunkBuffer(reader));
        // Nothing may be left over. Skipping the word for version 6, or not skipping it for
        // version 7, would shift the engine part by four bytes and spoil both this count and the
        // health.
        EXPECT_EQ(reader.BytesLeft(), 0u);
        EXPECT_FLOAT_EQ(client->GetHealth(), 55.0f);

        // Cut inside the flags word or before the engine's version: refused.
        const uint32_t cut = version == 7 ? 6u : 3u;
        // Uses an object of its own. For version 7, six bytes end two bytes into the flags word;
        // for the others, three bytes end inside the leading version word.
        ClientProp* const shortened = MakeClientProp(kProp + 100 + version);
        Tavik_DataReader shortReader(data.data(), cut);
        EXPECT_FALSE(shortened->InitialiseFromChunkBuffer(shortReader));
    }
}

// ---- Kill moves --------------------------------------------------------------------------------------------------

TEST_F(ClientObject, KillMoveParticipantsAreTheAttackerAndTheVictimOfAPlayingKillMove) {
    EXPECT_FALSE(m_pxClient->IsKillMoveParticipant());

    // A cutscene that is not a kill move makes nobody a participant.
    Tavik_Cutscene other(Tavik_String("other"));
    other.Initialise();
    // Each start and finish in this test is followed by an Update of the cutscene system before
    // the question is asked.
    Tavik_Cutscene_System::Update();
    EXPECT_FALSE(m_pxClient->IsKillMoveParticipant());

    // The second argument is the victim. 5000 is merely another GUID, and the test creates no
    // object for it.
    KX_Cutscene_KillMove asVictim(5000, kProp);
    asVictim.KX_Cutscene::Initialise();  // started as a story scene would be, without its play message
    Tavik_Cutscene_System::Update();
    EXPECT_TRUE(m_pxClient->IsKillMoveParticipant());
    asVictim.Finish();
    Tavik_Cutscene_System::Update();
    EXPECT_FALSE(m_pxClient->IsKillMoveParticipant());

    // The same pair the other way round, so the object is now found as the attacker.
    KX_Cutscene_KillMove asAttacker(kProp, 5000);
    asAttacker.KX_Cutscene::Initialise();  // started as a story scene would be, without its play message
    Tavik_Cutscene_System::Update();
    EXPECT_TRUE(m_pxClient->IsKillMoveParticipant());
    // The cutscene system is static while asAttacker is a local about to be destroyed, so it is
    // stopped here and does not run on into another test.
    Tavik_Cutscene_System::StopAllCutscenes();
}

}  // namespace KX_ClientEntity_PhysicalObject_test_scope
}  // namespace
