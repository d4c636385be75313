// Destructible jigsaw objects: the record through the game's factory (the piece count checked against
// the record and the largest update), damage to the piece a hit names (unbreakable pieces, explosions
// reaching piece 0 only, indices that name no piece), death on the last break, the 84 + n byte update
// at every heartbeat, and the client half: quiet first update, one burst per new break, a short update
// taken as none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/entities/KX_ClientEntity_DestructibleJigsawObject.h"
#include "game/entities/KX_ServerEntity_DestructibleJigsawObject.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tests/game/entities/StaticObjectTestSupport.h"
#include "tools/lib/PeripheryPropWriter.h"

namespace {
namespace KX_DestructibleJigsawObject_test_scope {

using static_object_test::Bytes;
using tools::JigsawPart;
using tools::PeripheryPropWriter;
using Server = KX_ServerEntity_DestructibleJigsawObject;
using Client = KX_ClientEntity_DestructibleJigsawObject;

// The server half's GUID. MakeClient takes the next one up, so the two halves are not paired and
// the tests carry updates across by hand.
constexpr uint32_t kJigsaw = 8700;
// The bytes of this and kEffect differ, so a swapped byte or field shows in the update test:
// 0xF4A6 is expected there as 0, 0, F4, A6.
constexpr uint32_t kFragments = 0xF4A6;
constexpr uint32_t kEffect = 0xEFFE;

// The object's own health of 100.0 is kept apart from the piece healths, so tests can see that a
// single break leaves it alone.
Bytes Record(const JigsawPart& jigsaw) {
    tools::StaticObjectRecord record;
    record.physical.health = 100.0f;
    return PeripheryPropWriter::JigsawRecord(record, jigsaw);
}

JigsawPart ThreePieces() { return {.value = 2.5f, .pieceHealths = {50.0f, 50.0f, 50.0f}, .fragmentSet = kFragments, .breakEffect = kEffect}; }

// The client half with its bursts recorded in place of effects.
class RecordingJigsaw : public Client {
public:
    // Piece indices in the order the client played them; a repeated burst would appear twice.
    std::vector<uint32_t> m_auBursts;

protected:
    void PlayBreak(uint32_t piece) override { m_auBursts.push_back(piece); }
};

// Drives the server half with damage that names a piece, and feeds the bytes it fills in straight
// to a recording client. Tests can therefore cut or alter an update between the two.
class Jigsaws : public static_object_test::StaticObjectWorld {
protected:
    void SetUp() override {
        StaticObjectWorld::SetUp();
        game_object_test::UseTheGamesFactories();
    }

    // Gives null when the factory refuses the record, which the piece count tests rely on.
    static Server* LoadJigsaw(const JigsawPart& jigsaw = ThreePieces()) {
        return Load<Server>(kJigsaw, PeripheryPropWriter::kJigsawType, Record(jigsaw));
    }
    // The piece travels in the bone field of the damage message. The index is signed so that tests
    // can also send -1.
    static void Hit(int32_t piece, float damage) {
        KX_Msg_Damage message = Damage(damage);
        message.m_iBoneId = piece;
        SendDamage(kJigsaw, message);
    }
    static std::vector<float> Healths(const Server& jigsaw) {
        std::vector<float> healths;
        for (uint32_t piece = 0; piece < jigsaw.GetNumPieces(); ++piece) {
            healths.push_back(jigsaw.GetPieceHealth(piece));
        }
        return healths;
    }
    static Bytes UpdateOf(const Server& jigsaw) {
        // The buffer must hold the fixed part and one status byte per piece: 84 + 3 = 87 bytes for
        // ThreePieces.
        Bytes data(Server::kUpdateFixedBytes + jigsaw.GetNumPieces(), 0);
        EXPECT_TRUE(jigsaw.FillUpdate(data.data(), static_cast<uint32_t>(data.size())));
        return data;
    }
    static RecordingJigsaw* MakeClient() {
        // The GUID is passed through a static that the constructor has no parameter for, and is
        // cleared straight after so that no later client entity asks for it.
        Tavik_Entity_System::NextClientGuid = kJigsaw + 1;
        auto* const client = new RecordingJigsaw();
        Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
        return client;
    }
    static void Deliver(Client& client, const Bytes& data) {
        // The message borrows the caller's bytes for this one call. Its size is taken from the
        // buffer, so a shortened buffer arrives as a short update.
        Tavik_Message message;
        message.m_usID = 84;
        message.m_usClassification = Server::kClassification;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = const_cast<uint8_t*>(data.data());
        client.HandleMessage(&message);
    }
};

// ---- Records ---------------------------------------------------------------------------------------------

TEST_F(Jigsaws, TheFactoryReadsThePiecesAfterTheStaticRecordAndTheSaveWritesThemBack) {
    Server* const jigsaw = LoadJigsaw();
    ASSERT_NE(jigsaw, nullptr);
    EXPECT_FLOAT_EQ(jigsaw->GetHealth(), 100.0f);
    EXPECT_EQ(Healths(*jigsaw), (std::vector<float>{50.0f, 50.0f, 50.0f}));
    EXPECT_FLOAT_EQ(jigsaw->GetValue(), 2.5f);
    EXPECT_EQ(jigsaw->GetFragmentSet(), kFragments);
    EXPECT_EQ(jigsaw->GetBreakEffect(), kEffect);
    // Compares the save with the input byte for byte, which also covers fields that have no check
    // above.
    EXPECT_EQ(Save(*jigsaw), Record(ThreePieces()));
}

// countField is the number the record claims, pieces the number of healths it really contains.
// They differ in the first two rows and agree in the last.
struct CountRow {
    const char* name;
    int64_t countField;
    size_t pieces;
};

class PieceCounts : public Jigsaws, public testing::WithParamInterface<CountRow> {};

TEST_P(PieceCounts, ACountTheRecordOrAnUpdateCannotHoldIsRefused) {
    JigsawPart part = ThreePieces();
    part.pieceCountField = GetParam().countField;
    part.pieceHealths.assign(GetParam().pieces, 10.0f);
    EXPECT_EQ(LoadJigsaw(part), nullptr);
}

// The first row claims one piece too many. In the second, 0x40000000 four-byte healths come to
// 2^32 bytes, which wraps to 0 in 32 bits, so a careless size check would pass it. The third
// record is consistent, but its update would need 84 + 1964 = 2048 bytes.
INSTANTIATE_TEST_SUITE_P(Jigsaws, PieceCounts,
                         testing::Values(CountRow{"MoreThanTheRecordHolds", 4, 3},
                                         CountRow{"Huge", 0x40000000, 3},
                                         CountRow{"MoreThanAnUpdateCarries", 1964, 1964}),
                         [](const testing::TestParamInfo<CountRow>& info) { return std::string(info.param.name); });

// ---- Damage ----------------------------------------------------------------------------------------------

TEST_F(Jigsaws, APieceBreaksOnceAndTheLastBreakKills) {
    Server* const jigsaw = LoadJigsaw();
    ASSERT_NE(jigsaw, nullptr);
    // 50.0 - 60.0 would be -10.0; the piece stops at 0.0.
    Hit(1, 60.0f);
    EXPECT_EQ(Healths(*jigsaw), (std::vector<float>{50.0f, 0.0f, 50.0f})) << "not below 0.0";
    EXPECT_FALSE(jigsaw->HasSentUpdate()) << "a break forces an update";
    Hit(1, 60.0f);
    EXPECT_FLOAT_EQ(jigsaw->GetHealth(), 100.0f) << "a broken piece ignores damage";
    Hit(0, 20.0f);
    EXPECT_EQ(Healths(*jigsaw), (std::vector<float>{30.0f, 0.0f, 50.0f}));
    // Exactly the 30.0 that is left, so reaching 0.0 counts as broken. Piece 2 is still whole,
    // hence the object lives.
    Hit(0, 30.0f);
    EXPECT_GT(jigsaw->GetHealth(), 0.0f);
    Hit(2, 50.0f);
    EXPECT_LE(jigsaw->GetHealth(), 0.0f) << "the last piece kills";
}

TEST_F(Jigsaws, AnUnbreakablePieceNeverBreaks) {
    // The hit below is ten times this health, so the piece survives because of its kind and not
    // for want of damage. While it stands, the last break never comes and the object stays alive.
    Server* const jigsaw = LoadJigsaw({.pieceHealths = {1.0e30f, 10.0f}});
    ASSERT_NE(jigsaw, nullptr);
    Hit(0, 1.0e31f);
    Hit(1, 20.0f);
    EXPECT_EQ(Healths(*jigsaw), (std::vector<float>{1.0e30f, 0.0f}));
    EXPECT_GT(jigsaw->GetHealth(), 0.0f);
}

TEST_F(Jigsaws, ExplosionsReachPieceZeroOnlyAndIndicesThatNameNoPieceChangeNothing) {
    Server* const jigsaw = LoadJigsaw();
    ASSERT_NE(jigsaw, nullptr);
    // The first index past the end, a negative one, and one far outside.
    for (int32_t index : {3, -1, 127}) {
        Hit(index, 60.0f);
    }
    EXPECT_EQ(Healths(*jigsaw), (std::vector<float>{50.0f, 50.0f, 50.0f}));

    KX_DamageBlock blast;
    // More than the 50.0 of one piece, so the first blast breaks piece 0. The second finds it
    // broken and must not pass its damage on to piece 1.
    blast[KX_DamageBlock::COMPONENT_A] = 70.0f;
    const auto explode = [&blast] {
        KX_Damage_System::CreateExplosion({0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 100.0f, blast, Tavik_Entity::kGuidNone,
                                          game_object_test::kPlayer, KX_WEAPON_NONE, Tavik_Entity::kGuidNone);
    };
    explode();
    EXPECT_EQ(Healths(*jigsaw), (std::vector<float>{0.0f, 50.0f, 50.0f}));
    explode();
    EXPECT_EQ(Healths(*jigsaw), (std::vector<float>{0.0f, 50.0f, 50.0f}));
}

// ---- Updates ---------------------------------------------------------------------------------------------

TEST_F(Jigsaws, TheUpdateCarriesAStatusBytePerPieceAtEveryHeartbeat) {
    // Stands at the jigsaw's GUID to keep the updates sent there, and is made before any can be
    // sent.
    static_object_test::UpdateCatcher* const catcher = static_object_test::MakeCatcher(kJigsaw);
    Server* const jigsaw = LoadJigsaw();
    ASSERT_NE(jigsaw, nullptr);
    Hit(2, 60.0f);
    // Nothing changes between the two calls, yet both must send.
    jigsaw->MakeClientUpdateMessage();
    jigsaw->MakeClientUpdateMessage();
    ASSERT_EQ(catcher->Count(84), 2u) << "no sent mark of its own";
    const auto& update = catcher->m_axMessages.back();
    EXPECT_EQ(update.classification, Server::kClassification);
    ASSERT_EQ(update.size, 87u);
    // Three 32-bit words, high byte first: the piece count 3, the fragment set and the break
    // effect.
    EXPECT_EQ(Bytes(update.data.begin() + 72, update.data.begin() + 84),
              (Bytes{0, 0, 0, 3, 0, 0, 0xF4, 0xA6, 0, 0, 0xEF, 0xFE}));
    // 1 is a whole piece and 0 a broken one; piece 2 took 60.0 against 50.0.
    EXPECT_EQ(Bytes(update.data.begin() + 84, update.data.end()), (Bytes{1, 1, 0}));
}

TEST_F(Jigsaws, TheClientTakesItsFirstUpdateQuietlyThenBurstsEachNewBreakOnce) {
    Server* const jigsaw = LoadJigsaw();
    ASSERT_NE(jigsaw, nullptr);
    Hit(0, 60.0f);
    RecordingJigsaw* const client = MakeClient();
    Deliver(*client, UpdateOf(*jigsaw));
    EXPECT_EQ(client->GetNumPieces(), 3u);
    EXPECT_TRUE(client->IsPieceBroken(0));
    EXPECT_FALSE(client->IsPieceBroken(1));
    EXPECT_TRUE(client->m_auBursts.empty()) << "a break from before the first update plays no burst";

    Hit(1, 60.0f);
    Deliver(*client, UpdateOf(*jigsaw));
    // The same state again: the client compares with what it already knows, so piece 1 does not
    // burst a second time.
    Deliver(*client, UpdateOf(*jigsaw));
    EXPECT_EQ(client->m_auBursts, (std::vector<uint32_t>{1})) << "one burst, at bone 1";

    // A short update (a status byte missing) is no update at all.
    Hit(2, 60.0f);
    // 86 bytes that still claim 3 pieces, where 87 are needed. The whole update is dropped, so
    // piece 2 is neither marked as broken nor played.
    Bytes cut = UpdateOf(*jigsaw);
    cut.pop_back();
    Deliver(*client, cut);
    EXPECT_FALSE(client->IsPieceBroken(2));
    EXPECT_EQ(client->m_auBursts.size(), 1u);

    // Without a skinned model nothing is hit.
    Tavik_LOS_InputData input;
    Tavik_LOS_OutputData output;
    EXPECT_FALSE(client->LOSTest(&input, &output));
}

TEST_F(Jigsaws, AFirstUpdateWithoutPiecesNeverBursts) {
    RecordingJigsaw* const client = MakeClient();
    Server* const jigsaw = LoadJigsaw({.pieceHealths = {}});
    ASSERT_NE(jigsaw, nullptr);
    // The first update fixes the client's piece count, here at 0.
    Deliver(*client, UpdateOf(*jigsaw));
    EXPECT_EQ(client->GetNumPieces(), 0u);
    // A later update claiming pieces reads none of them.
    Bytes more = UpdateOf(*jigsaw);
    // Byte 75 is the low byte of the count at 72 to 75. With 5 pieces the update needs 84 + 5 = 89
    // bytes, so its length is right, and the added zeros say that all five are broken. The client
    // must still keep to its count of 0.
    more[75] = 5;
    more.resize(89, 0);
    Deliver(*client, more);
    EXPECT_TRUE(client->m_auBursts.empty());
    EXPECT_FALSE(client->IsPieceBroken(0));
}

}  // namespace KX_DestructibleJigsawObject_test_scope
}  // namespace
