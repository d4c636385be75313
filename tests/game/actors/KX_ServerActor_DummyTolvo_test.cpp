// The player's double on the server: the states its owner sets (health, freezing, its box, the active
// flag of its update), damage passed to the owner only while it holds his body, its death told to the
// owner, its create message and its save block.
#include "game/actors/KX_ServerActor_DummyTolvo.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/core/KX_Msg_Damage.h"
#include "tests/game/player/ServerPlayerSupport.h"

namespace {
namespace KX_ServerActor_DummyTolvo_test_scope {

using namespace server_player_test;
using Double = KX_ServerActor_DummyTolvo;

// Writes a payload into a buffer of exactly its kDataSize. Write is expected to succeed, so a
// payload that outgrows its declared size is reported in the test that sent it.
template <class Payload>
std::vector<uint8_t> Encode(const Payload& payload) {
    std::vector<uint8_t> bytes(Payload::kDataSize, 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(payload.Write(writer));
    return bytes;
}

// Calls HandleMessage directly and returns its answer. The payload is taken by value and resized,
// so a caller can cut a record short (36 bytes down to 35) without touching its own copy, and the
// bytes stay alive until the call returns.
bool Deliver(Double& dummy, uint16_t id, std::vector<uint8_t> payload, uint32_t size, uint32_t source) {
    payload.resize(size);
    Tavik_Message message;
    message.m_usID = id;
    message.m_uSource = source;
    message.m_uDestination = dummy.GetGuid();
    message.m_uSize = size;
    message.m_pData = size == 0 ? nullptr : payload.data();
    return dummy.HandleMessage(&message);
}

class ServerDouble : public ServerPlayerWorld {
protected:
    // The state is not limited here, so a test can send one the double does not know, such as 5.
    // The position is the same for each state.
    static std::vector<uint8_t> Mode(uint32_t state) {
        KX_Msg_DummyTolvo_Mode mode;
        mode.m_uMode = state;
        mode.m_xPosition = Tavik_Vector_3(2.0f, 0.0f, 3.0f);
        mode.m_fYaw = 0.5f;
        return Encode(mode);
    }
    // Also false when there is no physics object, so an expected true shows both that the object
    // exists and that the flag is set.
    static bool Frozen(const Double& dummy) {
        return dummy.GetDynamicObject() != nullptr &&
               (dummy.GetDynamicObject()->GetFlags() & KX_ServerEntity_Actor::DYNAMIC_FLAG_IGNORE_DYNAMICS) != 0;
    }
};

TEST_F(ServerDouble, ItStartsOffHiddenAndFrozenAndEveryPlayerHasOne) {
    KX_ServerActor_Player* const player = MakeServerPlayer();
    Double* const dummy = player->GetDummyTolvo();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetClassification(), 0x803B);
    EXPECT_EQ(dummy->GetCharType(), 29);
    EXPECT_EQ(dummy->GetOwnerGUID(), 1000u);
    EXPECT_EQ(dummy->GetState(), 2u);
    EXPECT_FLOAT_EQ(dummy->GetHealth(), 0.0f);
    EXPECT_TRUE(Frozen(*dummy));
    EXPECT_GE(dummy->GetGuid(), 200000u) << "a run-time GUID";
    // dummy is still read after this call, so destroying the player has to mark the double as
    // destroyed and not free it on the spot.
    player->SetThisAndClientsAsDestroyed();
    EXPECT_TRUE(dummy->IsDestroyed()) << "it goes with its player";
}

TEST_F(ServerDouble, TheOwnersStateSetsHealthFreezingAndBoxAndReachesTheTwinsEvenWhenShort) {
    KX_ServerActor_Player* const player = MakeServerPlayer();
    Double* const dummy = player->GetDummyTolvo();
    // The rows run in order on one double, each starting from the state the last one left. The
    // final row sends the unknown state 5 and expects state 2 because the third row set it;
    // HandleMessage still returns true, but the state is neither applied nor forwarded.
    struct Case {
        uint32_t state;
        uint32_t expectedState;
        float health;
        bool frozen;
        int32_t box;
        bool active;
        bool forwarded;
    } cases[] = {
        {0, 0, 100, false, KX_BoundingBox_System::kPlayerCrouched, true, true},
        {1, 1, 100, false, KX_BoundingBox_System::kPlayerStanding, true, true},
        {2, 2, 0, true, KX_BoundingBox_System::kPlayerStanding, false, true},
        {5, 2, 0, true, KX_BoundingBox_System::kPlayerStanding, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.state);
        Outbox().clear();
        EXPECT_TRUE(Deliver(*dummy, KX_Msg_DummyTolvo_Mode::kMessageID, Mode(row.state), 36, 1000));
        EXPECT_EQ(dummy->GetState(), row.expectedState);
        EXPECT_FLOAT_EQ(dummy->GetHealth(), row.health);
        EXPECT_EQ(Frozen(*dummy), row.frozen);
        EXPECT_EQ(dummy->GetBBIndex(), row.box);
        EXPECT_EQ(dummy->IsActive(), row.active);
        EXPECT_EQ(SentOf(KX_Msg_DummyTolvo_Mode::kMessageID, Route::CLIENT_ENTITY).size(), row.forwarded ? 1u : 0u);
        // The refused row carries the same position as the others, so comparing it there would
        // show nothing.
        if (row.state <= 2) {
            EXPECT_EQ(dummy->GetPosition(), (Tavik_Vector_3{2, 0, 3}));
        }
        Outbox().clear();
        dummy->MakeClientUpdateMessage();
        const std::vector<Sent> updates = SentOf(KX_Message_Actor_ClientUpdate::kMessageID, Route::CLIENT_ENTITY);
        ASSERT_EQ(updates.size(), 1u);
        ASSERT_EQ(updates[0].data.size(), 52u);
        // The flags are the last two of the 52 bytes, high byte first: 0x01 followed by 0x02 is
        // 0x0102.
        const uint16_t flags = static_cast<uint16_t>((updates[0].data[50] << 8) | updates[0].data[51]);
        EXPECT_EQ((flags & KX_Message_Actor_ClientUpdate::FLAG_ACTIVE) != 0, row.active);
    }

    // Without its whole record the message changes nothing here, but the twins still hear it.
    EXPECT_TRUE(Deliver(*dummy, KX_Msg_DummyTolvo_Mode::kMessageID, Mode(0), 35, 1000));
    // A record one byte short of 36 is not read: Mode(0) would otherwise have moved the double to
    // state 0.
    EXPECT_EQ(dummy->GetState(), 2u);
    Outbox().clear();
    EXPECT_TRUE(Deliver(*dummy, KX_Msg_DummyTolvo_Mode::kMessageID, {}, 0, 1000));
    const std::vector<Sent> forwarded = SentOf(KX_Msg_DummyTolvo_Mode::kMessageID, Route::CLIENT_ENTITY);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_TRUE(forwarded[0].reliable);
    // The owner sent the message as 1000, but the forwarded copy names the double as its source.
    EXPECT_EQ(forwarded[0].source, dummy->GetGuid());
    EXPECT_EQ(dummy->GetState(), 2u);
}

TEST_F(ServerDouble, DamageHurtsTheOwnerOnlyWhileTheDoubleHoldsHisBody) {
    KX_ServerActor_Player* const player = MakeServerPlayer();
    Double* const dummy = player->GetDummyTolvo();
    KX_Msg_Damage hit;
    hit.m_fTotalDamage = 10.0f;
    hit.m_iBoneId = 2;
    const std::vector<uint8_t> bytes = Encode(hit);
    // The same hit is sent in each state. The double's own health never drops here: it stays at
    // what ApplyState gave it, 0 or 100, even in state 0, where the hit is passed on.
    for (const uint32_t state : {2u, 1u, 0u}) {
        dummy->ApplyState(state, Tavik_Vector_3(), Tavik_Vector_3());
        Outbox().clear();
        EXPECT_TRUE(Deliver(*dummy, KX_Msg_Damage::kMessageID, bytes, 48, 5001));
        const std::vector<Sent> passed = SentOf(KX_Msg_Damage::kMessageID, Route::SERVER_ENTITY);
        ASSERT_EQ(passed.size(), state == 0 ? 1u : 0u) << state;
        EXPECT_FLOAT_EQ(dummy->GetHealth(), state == 2 ? 0.0f : 100.0f) << state;
        if (state == 0) {
            EXPECT_EQ(passed[0].destination, 1000u);
            EXPECT_EQ(passed[0].source, dummy->GetGuid());
            EXPECT_TRUE(passed[0].reliable);
        }
    }
    // The passed message is handled by the player as well as kept in the Outbox. Of three hits of
    // 10 one gets through, so he is at 100 - 10 = 90; one more state letting it pass would give
    // 80.
    EXPECT_FLOAT_EQ(player->GetHealth(), 90.0f);
}

TEST_F(ServerDouble, ItsDeathTellsTheOwnerOnce) {
    KX_ServerActor_Player* const player = MakeServerPlayer();
    Double* const dummy = player->GetDummyTolvo();
    // A new double is in state 2 with no health, so it has to be given life before it can die.
    dummy->ApplyState(1, Tavik_Vector_3(), Tavik_Vector_3());
    Outbox().clear();
    dummy->MakeDeadByMessage(nullptr);
    dummy->MakeDeadByMessage(nullptr);
    const std::vector<Sent> told = SentOf(Double::kMessageDied, Route::SERVER_ENTITY);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].destination, 1000u);
    EXPECT_TRUE(told[0].reliable);
    EXPECT_FLOAT_EQ(player->GetDecoyFlickerTime(), 0.75f) << "the owner's flicker starts";
}

TEST_F(ServerDouble, ItsCreateMessageCarriesTheOwnerAndTheState) {
    KX_ServerActor_Player* const player = MakeServerPlayer();
    Double* const dummy = player->GetDummyTolvo();
    dummy->ApplyState(1, Tavik_Vector_3(1, 0, 2), Tavik_Vector_3(0, 0.25f, 0));
    Outbox().clear();
    EXPECT_TRUE(Deliver(*dummy, Double::kMessageCreateRequest, {}, 0, 1000));
    const std::vector<Sent> created = SentOf(KX_Msg_DummyTolvo_Create::kMessageID, Route::CLIENT_ENTITY);
    ASSERT_EQ(created.size(), 1u);
    ASSERT_EQ(created[0].data.size(), 56u);
    const auto create = created[0].As<KX_Msg_DummyTolvo_Create>();
    EXPECT_EQ(create.m_xPosition, (Tavik_Vector_3{1, 0, 2}));
    EXPECT_NEAR(create.m_fYaw, 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(create.m_fHealth, 100.0f);
    EXPECT_EQ(create.m_iCharacterType, 29);
    EXPECT_EQ(create.m_uOwnerGUID, 1000u);
    EXPECT_EQ(create.m_uDecoyMode, 1u);
}

TEST_F(ServerDouble, ASavedDoubleComesBackInItsStateWithoutHealthAndOtherVersionsAreRefused) {
    KX_ServerActor_Player* const player = MakeServerPlayer();
    Double* const dummy = player->GetDummyTolvo();
    dummy->ApplyState(1, Tavik_Vector_3(1, 0, 2), Tavik_Vector_3());
    std::vector<uint8_t> bytes(dummy->GetChunkBufferSize(), 0);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(dummy->FillInChunkBuffer(writer));
    // GetChunkBufferSize has to match exactly what FillInChunkBuffer writes, and the reader below
    // must use up the same bytes.
    EXPECT_EQ(writer.BytesLeft(), 0u);

    // The entity system owns the doubles made here and deletes them with the world.
    Double* const restored = new Double(999, 9000);
    Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(restored->InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    EXPECT_EQ(restored->GetState(), 1u);
    // It was built with owner 999, so 1000 can only have come from the block.
    EXPECT_EQ(restored->GetOwnerGUID(), 1000u);
    // ApplyState(1) would give 100 health; loading brings back the state without it.
    EXPECT_FLOAT_EQ(restored->GetHealth(), 0.0f);

    // Alters one byte of the version that the load checks. A refused load must not take over
    // fields: the new double keeps state 2 and the owner 999 it was built with.
    bytes[3] = 1;
    Double* const other = new Double(999, 9001);
    Tavik_DataReader refused(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_FALSE(other->InitialiseFromChunkBuffer(refused));
    EXPECT_TRUE(refused.IsInError());
    EXPECT_EQ(other->GetState(), 2u);
    EXPECT_EQ(other->GetOwnerGUID(), 999u);
}

}  // namespace KX_ServerActor_DummyTolvo_test_scope
}  // namespace
