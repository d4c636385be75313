// The choice of one living SandR for the wave's shared cries: one draw always, null and no division
// when there is none.
#include "game/vehicles/KX_WaveNPC_RandomPick.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_Random.h"

namespace {
namespace KX_WaveNPC_RandomPick_test_scope {

struct Candidate {
    int id;
};

TEST(WaveNPCRandomPick, NoneAnswersNullAfterExactlyOneDraw) {
    Tavik_Random::Initialise();
    Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
    expected.Step();
    EXPECT_EQ(KX_WaveNPC_RandomPick::Pick<Candidate>(nullptr, 0), nullptr);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, expected.m_uA);
    EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uB, expected.m_uB);
    Tavik_Random::Initialise();
}

TEST(WaveNPCRandomPick, ThreeGiveTheStartingSequencesPicks) {
    Candidate first{1};
    Candidate second{2};
    Candidate third{3};
    Candidate* const candidates[] = {&first, &second, &third};
    Tavik_Random::Initialise();
    std::vector<int> picked;
    for (int draw = 0; draw < 6; ++draw) {
        picked.push_back(KX_WaveNPC_RandomPick::Pick(candidates, 3)->id);
    }
    // The draws of the generator's starting state, shifted right by one, modulo 3: 2 2 1 0 1 2.
    EXPECT_EQ(picked, (std::vector<int>{3, 3, 2, 1, 2, 3}));
    Tavik_Random::Initialise();
}

}  // namespace KX_WaveNPC_RandomPick_test_scope
}  // namespace
