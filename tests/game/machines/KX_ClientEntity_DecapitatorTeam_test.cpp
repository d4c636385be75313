// The drone team's client half: the loops a swarm of a size has, and what the state and destruction
// messages change.
#include "game/machines/KX_ClientEntity_DecapitatorTeam.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/machines/KX_Msg_DecapitatorTeam.h"
#include "tests/game/machines/DroneTestSupport.h"

namespace {
namespace KX_ClientEntity_DecapitatorTeam_test_scope {

// Checks how the client's drone team counts its live members and sound loops and how it takes
// state and destruction messages. Make turns a payload struct into a message, MakeTeam creates a
// team from one, and Deliver sends a later one through HandleMessage and destroys it. Members are
// only guids here: no drone entities are made for them, which is why the team never gets to act on
// a pending state. Each test deletes its own team.
class ClientTeam : public drone_test::DroneWorld {
protected:
    // The payload type supplies both the message id and the size, so one helper serves every
    // message of the team. The caller must destroy the result.
    template <class Payload>
    static Tavik_Message* Make(const Payload& payload) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(Payload::kMessageID, Payload::kDataSize, 0, nullptr);
        EXPECT_NE(message, nullptr);
        if (message != nullptr) {
            EXPECT_TRUE(Tavik_MessageData::Write(payload, *message));
        }
        return message;
    }
    template <class Payload>
    static void Deliver(KX_ClientEntity_DecapitatorTeam* team, const Payload& payload) {
        Tavik_Message* const message = Make(payload);
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(team->HandleMessage(message));
        Tavik_Network::DestroyMessage(message);
    }
    // Fills the first slots with guids counting up from 7000 and leaves the others at the
    // payload's default. With three members the team holds 7000, 7001 and 7002.
    static KX_ClientEntity_DecapitatorTeam* MakeTeam(uint32_t members, uint32_t state = 1, uint8_t hidden = 0) {
        KX_Msg_DecapitatorTeam_Create create;
        create.m_uState = state;
        create.m_ucHidden = hidden;
        for (uint32_t slot = 0; slot < members; ++slot) {
            create.m_auMembers[slot] = 7000 + slot;
        }
        Tavik_Message* const message = Make(create);
        KX_ClientEntity_DecapitatorTeam* const team = KX_ClientEntity_DecapitatorTeam::Create(message);
        Tavik_Network::DestroyMessage(message);
        return team;
    }
    static void Destroyed(KX_ClientEntity_DecapitatorTeam* team, uint32_t guid) {
        KX_Msg_DecapitatorTeam_MemberDestroyed destroyed;
        destroyed.m_uGuid = guid;
        Deliver(team, destroyed);
    }
};

struct LoopCase {
    const char* name;
    uint32_t members;
    uint8_t loops;
};

void PrintTo(const LoopCase& row, std::ostream* out) { *out << row.name; }

class Loops : public ClientTeam, public ::testing::WithParamInterface<LoopCase> {};

// The count is half the members, rounded up and capped at three: 1 gives 1, 5 gives 3, and 12
// would give 6 but is held to 3. An empty team has none.
TEST_P(Loops, OneLoopForEveryTwoDronesAndNoMoreThanThree) {
    KX_ClientEntity_DecapitatorTeam* const team = MakeTeam(GetParam().members);
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->GetLiveMemberCount(), GetParam().members);
    EXPECT_EQ(team->GetSoundCount(), GetParam().loops);
    delete team;
}

INSTANTIATE_TEST_SUITE_P(Table, Loops,
                         ::testing::Values(LoopCase{"One", 1, 1}, LoopCase{"Four", 4, 2}, LoopCase{"Five", 5, 3},
                                           LoopCase{"Twelve", 12, 3}, LoopCase{"None", 0, 0}),
                         [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST_F(ClientTeam, ARepeatedOrUnknownDestructionChangesNothing) {
    KX_ClientEntity_DecapitatorTeam* const team = MakeTeam(3);
    ASSERT_NE(team, nullptr);
    // 7001 sits in slot 1, which is set to 999 for no member. Two drones are left, so the loops
    // fall from two to one.
    Destroyed(team, 7001);
    EXPECT_EQ(team->GetLiveMemberCount(), 2);
    EXPECT_EQ(team->GetSoundCount(), 1);
    EXPECT_EQ(team->GetMember(1), 999u);
    // The slot no longer holds 7001 and 4242 was never in the team. Neither may lower the count,
    // which has to follow slots actually emptied and not messages received.
    Destroyed(team, 7001);
    Destroyed(team, 4242);
    EXPECT_EQ(team->GetLiveMemberCount(), 2);
    Destroyed(team, 7000);
    Destroyed(team, 7002);
    EXPECT_EQ(team->GetLiveMemberCount(), 0);
    // A dead team never wraps round to a full swarm's loops.
    Destroyed(team, 7002);
    EXPECT_EQ(team->GetLiveMemberCount(), 0);
    EXPECT_EQ(team->GetSoundCount(), 0);
    delete team;
}

TEST_F(ClientTeam, AStateOtherThanDormantUnhidesAndWaitsToBeActedOn) {
    KX_ClientEntity_DecapitatorTeam* const team = MakeTeam(2, 0, 1);
    ASSERT_NE(team, nullptr);
    EXPECT_TRUE(team->IsHidden());
    EXPECT_EQ(team->GetPendingState(), 0u);
    KX_Msg_DecapitatorTeam_State state;
    state.m_uState = 2;
    // The message does two things at different times: the team is unhidden at once, while the new
    // state is only stored as pending.
    Deliver(team, state);
    EXPECT_FALSE(team->IsHidden());
    EXPECT_EQ(team->GetPendingState(), 2u);
    // Nothing is acted on before a member's client twin is seen.
    team->Update();
    EXPECT_FALSE(team->HasSeenMembers());
    EXPECT_EQ(team->GetPendingState(), 2u);
    delete team;
}

TEST_F(ClientTeam, AShortMessageIsTakenAsNone) {
    KX_ClientEntity_DecapitatorTeam* const team = MakeTeam(2);
    ASSERT_NE(team, nullptr);
    // Three bytes can't hold even the 32-bit guid. The message still counts as handled, so
    // HandleMessage returns true, but no member may be removed on the strength of it.
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_DecapitatorTeam_MemberDestroyed::kMessageID, 3, 0, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(team->HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_EQ(team->GetLiveMemberCount(), 2);
    delete team;
}

}  // namespace KX_ClientEntity_DecapitatorTeam_test_scope
}  // namespace
