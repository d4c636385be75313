// The log of requested particle effects: what each entry point notes, the ring that keeps the latest
// 32 with the total still counting, and the reset.
#include "engine/fx/Tavik_PFX_Record.h"

#include <gtest/gtest.h>

#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/fx/Tavik_PFX_System.h"

namespace {
namespace Tavik_PFX_Record_test_scope {

// The log is static state shared by the whole test program, so it is emptied on both sides of each
// test. Without the reset in SetUp, the totals of 2 and 40 expected below would include requests
// made by tests that ran earlier.
class PFXRecord : public ::testing::Test {
protected:
    void SetUp() override { Tavik_PFX_Record::Reset(); }
    void TearDown() override {
        Tavik_PFX_Record::Reset();
        // Requests for unknown templates leave dead effects until a render pass would remove them.
        Tavik_PFX_System::ClearAllEffects();
    }
};

TEST_F(PFXRecord, EachEntryPointNotesWhatWasAskedFor) {
    // The request is noted even though it answers 0: the log holds what was asked for, not what
    // was made.
    EXPECT_EQ(Tavik_PFX_Entity_Effect::Create({1.0f, 2.0f, 3.0f}, {0.0f, -1.0f, 0.0f}, 0x365A14CEu, nullptr, 0x2F), 0u)
        << "an unknown template makes no effect";
    EXPECT_NE(Tavik_PFX_Entity_Fire::Create({4.0f, 5.0f, 6.0f}, 777u), Tavik_PFX_Entity_Fire::CREATE_REFUSED);

    ASSERT_EQ(Tavik_PFX_Record::GetTotalCount(), 2u);
    // Age 0 is the newest entry, so the fire, asked for second, comes back first and the effect is
    // at age 1.
    const Tavik_PFX_Record::Entry* const fire = Tavik_PFX_Record::GetRecent(0);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->eKind, Tavik_PFX_Record::Kind::Fire);
    EXPECT_EQ(fire->xPosition, Tavik_Vector_3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(fire->uGuid, 777u);

    const Tavik_PFX_Record::Entry* const effect = Tavik_PFX_Record::GetRecent(1);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->eKind, Tavik_PFX_Record::Kind::Effect);
    EXPECT_EQ(effect->uTemplateHash, 0x365A14CEu);
    EXPECT_EQ(effect->xPosition, Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(effect->xDirection, Tavik_Vector_3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(effect->uFlags, 0x2F);
    EXPECT_EQ(Tavik_PFX_Record::GetRecent(2), nullptr);

    // Without a hash the count takes in each held entry of the kind; with one, just those whose
    // template hash matches.
    EXPECT_EQ(Tavik_PFX_Record::CountHeld(Tavik_PFX_Record::Kind::Effect), 1u);
    EXPECT_EQ(Tavik_PFX_Record::CountHeld(Tavik_PFX_Record::Kind::Effect, 0x365A14CEu), 1u);
    EXPECT_EQ(Tavik_PFX_Record::CountHeld(Tavik_PFX_Record::Kind::Effect, 0x1234u), 0u);
}

TEST_F(PFXRecord, KeepsTheLatestThirtyTwoInOrderWhileTheTotalCountsOn) {
    // 40 requests for 32 places: hashes 9 to 40 stay and 1 to 8 are lost. Counting from 1 makes
    // each hash equal to its request's place in the order.
    constexpr uint32_t kRequests = Tavik_PFX_Record::kCapacity + 8;
    for (uint32_t request = 1; request <= kRequests; ++request) {
        Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(), Tavik_Vector_3(), request, nullptr, 15);
    }
    EXPECT_EQ(Tavik_PFX_Record::GetTotalCount(), kRequests);
    ASSERT_EQ(Tavik_PFX_Record::GetHeldCount(), Tavik_PFX_Record::kCapacity);
    for (uint32_t age = 0; age < Tavik_PFX_Record::kCapacity; ++age) {
        ASSERT_NE(Tavik_PFX_Record::GetRecent(age), nullptr);
        // Age 0 must give hash 40 and age 31 must give 40 - 31 = 9.
        EXPECT_EQ(Tavik_PFX_Record::GetRecent(age)->uTemplateHash, kRequests - age) << "age " << age;
    }
    EXPECT_EQ(Tavik_PFX_Record::GetRecent(Tavik_PFX_Record::kCapacity), nullptr) << "the oldest are gone";

    Tavik_PFX_Record::Reset();
    EXPECT_EQ(Tavik_PFX_Record::GetTotalCount(), 0u);
    EXPECT_EQ(Tavik_PFX_Record::GetHeldCount(), 0u);
    EXPECT_EQ(Tavik_PFX_Record::GetRecent(0), nullptr);
    Tavik_PFX_Entity_Fire::Create({}, 5u);
    ASSERT_NE(Tavik_PFX_Record::GetRecent(0), nullptr);
    EXPECT_EQ(Tavik_PFX_Record::GetRecent(0)->uGuid, 5u) << "a reset starts the ring again";
    // Age 1 must be empty: the 32 requests held before the reset may not show up behind the new
    // one.
    EXPECT_EQ(Tavik_PFX_Record::GetRecent(1), nullptr);
}

}  // namespace Tavik_PFX_Record_test_scope
}  // namespace
