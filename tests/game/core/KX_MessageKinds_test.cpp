// Every kind of payload the game lists, sent a float that is not finite in each of its float fields in
// turn: the reading layer refuses the read, reports it once and leaves the payload as a short read would.
// The kinds whose length follows their data are walked from samples that fill their variable parts.
#include "game/core/KX_MessageKinds.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/net/MessageKindWalk.h"

namespace message_kind_walk {

// Four players, each with a health.
template <>
struct HasSample<KX_Msg_JoinRequest> : std::true_type {};
template <>
KX_Msg_JoinRequest Sample<KX_Msg_JoinRequest>() {
    KX_Msg_JoinRequest request;
    request.m_uPlayerCount = KX_Msg_JoinRequest::kMaxPlayers;
    for (uint32_t index = 0; index < request.m_uPlayerCount; ++index) {
        request.m_axPlayers[index].m_uGuid = 1000 + index;
        request.m_axPlayers[index].m_fHealth = 80.0f;
    }
    return request;
}

// Three camera shots.
template <>
struct HasSample<KX_Msg_KillMove_Play> : std::true_type {};
template <>
KX_Msg_KillMove_Play Sample<KX_Msg_KillMove_Play>() {
    KX_Msg_KillMove_Play play;
    play.m_uShotCount = 3;
    return play;
}

// Five pieces.
template <>
struct HasSample<KX_Msg_DestructibleJigsaw_ClientUpdate> : std::true_type {};
template <>
KX_Msg_DestructibleJigsaw_ClientUpdate Sample<KX_Msg_DestructibleJigsaw_ClientUpdate>() {
    static const uint8_t kStatus[5] = {};
    KX_Msg_DestructibleJigsaw_ClientUpdate update;
    update.m_uNumPieces = 5;
    update.m_uStatusCount = 5;
    update.m_pucStatus = kStatus;
    return update;
}

// A whole chain.
template <>
struct HasSample<KX_Msg_BeamTargets> : std::true_type {};
template <>
KX_Msg_BeamTargets Sample<KX_Msg_BeamTargets>() {
    KX_Msg_BeamTargets chain;
    chain.m_uCount = KX_Msg_BeamTargets::kMaxTargets;
    return chain;
}

// A hit that names its entity, its attachment and its extra word.
template <>
struct HasSample<KX_Msg_WeaponHit> : std::true_type {};
template <>
KX_Msg_WeaponHit Sample<KX_Msg_WeaponHit>() {
    KX_Msg_WeaponHit hit;
    hit.m_usFlags = KX_Msg_WeaponHit::FLAG_ENTITY | KX_Msg_WeaponHit::FLAG_ATTACHMENT | KX_Msg_WeaponHit::FLAG_EXTRA;
    return hit;
}

}  // namespace message_kind_walk

namespace {
namespace KX_MessageKinds_test_scope {

using message_kind_walk::KindRow;

const KindRow kGameKinds[] = {KX_GAME_MESSAGE_KINDS(MESSAGE_KIND_WALK_ROW)};

class GameMessageKind : public testing::TestWithParam<KindRow> {};

TEST_P(GameMessageKind, RefusesEachFloatThatIsNotFinite) {
    const message_kind_walk::Outcome outcome = GetParam().walk(GetParam().name);
    for (const std::string& fault : outcome.m_axFaults) {
        ADD_FAILURE() << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Listed, GameMessageKind, testing::ValuesIn(kGameKinds),
                         [](const testing::TestParamInfo<KindRow>& info) {
                             return message_kind_walk::RowName(info.param.name);
                         });

// The walk finds every float of a kind, those behind a count included: the actor update carries its
// place, yaw, pitch and health, and a join request one health per player.
TEST(GameMessageKinds, TheWalkFindsEveryFloatOfAKind) {
    EXPECT_EQ(message_kind_walk::Walk<KX_Message_Actor_ClientUpdate>("KX_Message_Actor_ClientUpdate").m_uFloats, 6u);
    EXPECT_EQ(message_kind_walk::Walk<KX_Msg_JoinRequest>("KX_Msg_JoinRequest").m_uFloats, 4u);
}

}  // namespace KX_MessageKinds_test_scope
}  // namespace
