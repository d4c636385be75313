// Every kind of payload the engine lists, sent a float that is not finite in each of its float fields in
// turn: the reading layer refuses the read, reports it once and leaves the payload as a short read would.
#include "engine/net/Tavik_MessageKinds.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/net/MessageKindWalk.h"

namespace {
namespace Tavik_MessageKinds_test_scope {

using message_kind_walk::KindRow;

const KindRow kEngineKinds[] = {TAVIK_ENGINE_MESSAGE_KINDS(MESSAGE_KIND_WALK_ROW)};

class EngineMessageKind : public testing::TestWithParam<KindRow> {};

TEST_P(EngineMessageKind, RefusesEachFloatThatIsNotFinite) {
    const message_kind_walk::Outcome outcome = GetParam().walk(GetParam().name);
    for (const std::string& fault : outcome.m_axFaults) {
        ADD_FAILURE() << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Listed, EngineMessageKind, testing::ValuesIn(kEngineKinds),
                         [](const testing::TestParamInfo<KindRow>& info) {
                             return message_kind_walk::RowName(info.param.name);
                         });

// The walk finds every float of a kind: the skinned twin's pose carries its animation start, place,
// orientation, track speed and cutscene time.
TEST(EngineMessageKinds, TheWalkFindsEveryFloatOfAKind) {
    const message_kind_walk::Outcome hierarchy =
        message_kind_walk::Walk<Tavik_Msg_ServerCutsceneActorHierarchy>("Tavik_Msg_ServerCutsceneActorHierarchy");
    EXPECT_EQ(hierarchy.m_uFloats, 10u);
    EXPECT_TRUE(hierarchy.m_axFaults.empty());
    EXPECT_EQ(message_kind_walk::Walk<Tavik_Msg_ClientGuids>("Tavik_Msg_ClientGuids").m_uFloats, 0u);
}

}  // namespace Tavik_MessageKinds_test_scope
}  // namespace
