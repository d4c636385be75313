/*
 * Checks the light that the shared s_xHandler gives from probes and photons against answers worked
 * out here by plain arithmetic. MakeProbe builds the probes, Place orders the larger sets into a
 * search tree, and SetSolution passes them on; Static then reads back twelve terms, which are
 * compared with BruteForce or with values set by hand. Handler and photon system are global state,
 * so the fixture starts both before a test and shuts them down after it. Slot 0 of a probe array
 * gives no light, so the smallest usable set holds two probes.
 */
#include "engine/render/Tavik_GI_Solution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <vector>

#include "engine/render/Tavik_Photon_System.h"

namespace {
namespace Tavik_GI_Solution_test_scope {

using SH = Tavik_SphericalHarmonics_Order2_RGB;

// What a photon of colour 1 at full fall-off adds to a channel's constant term; the three
// direction terms get its unit direction times 8/17. At fall-off 0.5 straight above (-y), that is
// 2/17 for the constant and -4/17 for y.
constexpr float kDynamicConstant = 4.0f / 17.0f;
constexpr float kDynamicDirection = 8.0f / 17.0f;

struct ProbeDescription {
    Tavik_Vector_3 position;
    uint8_t firstTerm;  // term k holds firstTerm + k
};

// The split axis travels in the two lowest bits of Y's float pattern, so a stored Y can differ
// from the given one by up to three float steps: 1.0f is 0x3F800000 and becomes 0x3F800002 with
// axis 2. Expected answers must therefore be worked out from the stored probe, not from the
// position passed in.
Tavik_GI_Probe MakeProbe(const Tavik_Vector_3& position, uint8_t firstTerm, uint32_t axis = 0) {
    Tavik_GI_Probe probe;
    probe.m_fX = position.x;
    probe.m_fY = std::bit_cast<float>((std::bit_cast<uint32_t>(position.y) & ~3u) | axis);
    probe.m_fZ = position.z;
    for (uint32_t term = 0; term < Tavik_GI_Probe::NUM_TERMS; ++term) {
        // The cast wraps above 255: with firstTerm 250, terms 0 to 5 hold 250 to 255 and term 6
        // holds 0.
        probe.m_aucTerms[term] = static_cast<uint8_t>(firstTerm + term);
    }
    return probe;
}

// Hands the probes to the handler with offsets 0 and scales 1 (a term reads as its byte).
void Install(const std::vector<Tavik_GI_Probe>& probes) {
    // Nothing in these tests deletes this array once SetSolution has it. The offsets and scales
    // are locals that end with this function, while the queries come later, so the tests need
    // their values to be taken during the call.
    auto* array = new Tavik_GI_Probe[probes.size()];
    std::copy(probes.begin(), probes.end(), array);
    float offsets[12] = {};
    float scales[12];
    std::fill(std::begin(scales), std::end(scales), 1.0f);
    Tavik_GI_Solution::s_xHandler.SetSolution(array, static_cast<uint32_t>(probes.size()), offsets, scales);
}

// Lays probes out as the implicit tree the search expects: slot b's children are 2b (at or below it on
// its axis) and 2b + 1 (above); slot 0 is a dummy. The count of real probes must be 2^k - 1.
void Place(std::vector<Tavik_GI_Probe>& slots, uint32_t slot, std::vector<ProbeDescription> items, uint32_t depth) {
    // As the count of real probes is odd, 2 * slot < lastSlot means that child 2 * slot + 1 exists
    // too. With 7 probes, slot 3 has children 6 and 7, and slot 4 is a leaf.
    const uint32_t lastSlot = static_cast<uint32_t>(slots.size()) - 1;
    const bool hasChildren = 2 * slot < lastSlot;
    const uint32_t axis = depth % 3;
    auto key = [axis](const ProbeDescription& d) {
        return axis == 0 ? d.position.x : (axis == 1 ? d.position.y : d.position.z);
    };
    std::sort(items.begin(), items.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    // The median goes into this slot and leaves two halves of equal size: 7 items split into 3, 1
    // and 3. With 4 items the left half would have 2 items for a slot without children, and one of
    // them would be lost.
    const size_t middle = items.size() / 2;
    // A leaf splits nothing, so its axis bits stay 0.
    slots[slot] = MakeProbe(items[middle].position, items[middle].firstTerm, hasChildren ? axis : 0);
    if (!hasChildren) {
        return;
    }
    Place(slots, 2 * slot, {items.begin(), items.begin() + static_cast<std::ptrdiff_t>(middle)}, depth + 1);
    Place(slots, 2 * slot + 1, {items.begin() + static_cast<std::ptrdiff_t>(middle) + 1, items.end()}, depth + 1);
}

// The answer by brute force over every real probe (slots 1 and up).
SH BruteForce(const std::vector<Tavik_GI_Probe>& slots, const Tavik_Vector_3& point) {
    std::vector<std::pair<float, const Tavik_GI_Probe*>> byDistance;
    for (size_t slot = 1; slot < slots.size(); ++slot) {
        const Tavik_GI_Probe& p = slots[slot];
        // Uses the stored Y with its axis bits, the same value the handler was given, so the bits
        // cause no difference between the two answers.
        const float dx = point.x - p.m_fX, dy = point.y - p.m_fY, dz = point.z - p.m_fZ;
        byDistance.emplace_back(dx * dx + dy * dy + dz * dz, &p);
    }
    std::sort(byDistance.begin(), byDistance.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Six probes count, or all of them when there are fewer.
    byDistance.resize(std::min<size_t>(6, byDistance.size()));
    // The loop adds onto these coefficients, so it needs a new SH to start at zero.
    SH out;
    float weightSum = 0.0f;
    for (const auto& [distance, probe] : byDistance) {
        // The distance here is squared. The added 0.001 keeps the weight finite on top of a probe:
        // 1000 at distance 0, about 0.999 at distance 1.
        const float weight = 1.0f / (distance + 0.001f);
        weightSum += weight;
        for (int term = 0; term < 12; ++term) out.m_afCoefficients[term] += weight * probe->m_aucTerms[term];
    }
    // Dividing by the weight sum makes a weighted mean, so a lone probe gives exactly its own
    // terms at any distance. At least one real probe is needed, or this would be 0 / 0.
    for (float& term : out.m_afCoefficients) term /= weightSum;
    return out;
}

SH Static(const Tavik_Vector_3& point) {
    SH out;
    Tavik_GI_Solution::s_xHandler.GetStaticIrradiance(out, point);
    return out;
}

void ExpectTerms(const SH& actual, const SH& expected, float tolerance) {
    for (int term = 0; term < 12; ++term) {
        EXPECT_NEAR(actual.m_afCoefficients[term], expected.m_afCoefficients[term], tolerance) << "term " << term;
    }
}

// The terms a probe made with this firstTerm reads as under Install. The sum is not wrapped to a
// byte here, so the two agree only up to firstTerm 244, whose last term is 255.
SH TermsOf(uint8_t firstTerm) {
    SH out;
    for (int term = 0; term < 12; ++term) out.m_afCoefficients[term] = static_cast<float>(firstTerm + term);
    return out;
}

class GISolutionTest : public testing::Test {
protected:
    void SetUp() override {
        Tavik_GI_Solution::Initialise();
        Tavik_Photon_System::Initialise();
    }
    void TearDown() override {
        Tavik_Photon_System::Shutdown();
        Tavik_GI_Solution::Shutdown();
    }

    // The fixed seed repeats the same tree on each run. realProbes must be 2^k - 1, as Place
    // requires; the terms repeat after 256 probes, which does no harm because BruteForce reads the
    // same bytes.
    static std::vector<Tavik_GI_Probe> RandomTree(uint32_t realProbes, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
        std::vector<ProbeDescription> items;
        for (uint32_t i = 0; i < realProbes; ++i) {
            items.push_back({{coordinate(random), coordinate(random), coordinate(random)}, static_cast<uint8_t>(i)});
        }
        std::vector<Tavik_GI_Probe> slots(realProbes + 1);
        // The dummy stands in the middle of the spread with terms unlike its neighbours', so a
        // search that counted it would give a different mean near the origin.
        slots[0] = MakeProbe({0, 0, 0}, 250);
        Place(slots, 1, items, 0);
        return slots;
    }

    // Random points a little beyond the probes' spread: the installed tree's answer is the brute-force one.
    static void ExpectSearchMatchesBruteForce(const std::vector<Tavik_GI_Probe>& slots, unsigned seed, int queries) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> coordinate(-60.0f, 60.0f);
        for (int query = 0; query < queries; ++query) {
            const Tavik_Vector_3 point(coordinate(random), coordinate(random), coordinate(random));
            SCOPED_TRACE(query);
            // The tolerance leaves room for rounding when the weighted sums are taken in another
            // order. Random coordinates matter here: with a tie for sixth place, both sides could
            // rightly pick different probes.
            ExpectTerms(Static(point), BruteForce(slots, point), 1e-3f);
        }
    }
};

TEST_F(GISolutionTest, WithoutUsableProbesTheLightComesFromAbove) {
    struct Case {
        const char* name;
        std::vector<Tavik_GI_Probe> probes;
    };
    const Case cases[] = {
        {"no probes", {}},
        // Probe 0 is never used, so one stored probe is none: the search must not look for probe 1.
        {"only the unused probe 0", {MakeProbe({0, 0, 0}, 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler is global and keeps the solution of the case before, so it is emptied first;
        // the case without probes relies on this alone.
        Tavik_GI_Solution::s_xHandler.Reset();
        if (!c.probes.empty()) Install(c.probes);
        EXPECT_FALSE(Tavik_GI_Solution::s_xHandler.HasProbes());
        Tavik_RGBA up(0, 0, 0, 0.5f);
        Tavik_GI_Solution::s_xHandler.CalculateDiffuseAtPoint(up, {3, 4, 5}, {0, -1, 0}, false);
        EXPECT_EQ(up, Tavik_RGBA(1, 1, 1, 0.5f)) << "facing up (-y) is lit white; alpha stays";
        Tavik_RGBA down;
        Tavik_GI_Solution::s_xHandler.CalculateDiffuseAtPoint(down, {3, 4, 5}, {0, 1, 0}, false);
        EXPECT_EQ(down, Tavik_RGBA(0, 0, 0, 1));
    }
}

// The point lies exactly on probe 0, which would get weight 1000 and pull term 0 close to 200 if
// it counted. Probe 1 alone must give 10 to 21, its weight cancelling out.
TEST_F(GISolutionTest, TwoStoredProbesMeanTheSecondAloneEvenWhenProbeZeroIsNearer) {
    Install({MakeProbe({1, 1, 1}, 200), MakeProbe({40, 0, 0}, 10)});
    ExpectTerms(Static({1, 1, 1}), TermsOf(10), 1e-4f);
}

TEST_F(GISolutionTest, ProbesAreDequantisedByTheirOffsetsAndScales) {
    auto* probes = new Tavik_GI_Probe[2]{MakeProbe({0, 0, 0}, 0), MakeProbe({0, 0, 0}, 3)};
    float offsets[12];
    float scales[12];
    for (int term = 0; term < 12; ++term) {
        // Each term has its own offset, so a mix-up of terms shows. Probe 1's term 0 is 3 * 0.5 -
        // 1 = 0.5 and its term 11 is 14 * 0.5 + 10 = 17.
        offsets[term] = -1.0f + term;
        scales[term] = 0.5f;
    }
    Tavik_GI_Solution::s_xHandler.SetSolution(probes, 2, offsets, scales);
    const SH terms = Static({5, 5, 5});
    for (int term = 0; term < 12; ++term) {
        EXPECT_FLOAT_EQ(terms.m_afCoefficients[term], (3 + term) * 0.5f - 1.0f + term) << term;
    }
}

// The six outer probes tie and one of them drops out of the six held; all have first term 0, so it
// does not matter which. The expected value is 100000 / 1004.995, about 99.503.
TEST_F(GISolutionTest, APointOnAProbeWeighsItAThousandfold) {
    // Seven probes: the centre one at the point, six at distance 1 around it.
    std::vector<ProbeDescription> items = {{{0, 0, 0}, 100}, {{1, 0, 0}, 0},  {{-1, 0, 0}, 0}, {{0, 1, 0}, 0},
                                           {{0, -1, 0}, 0},  {{0, 0, 1}, 0},  {{0, 0, -1}, 0}};
    std::vector<Tavik_GI_Probe> slots(8);
    Place(slots, 1, items, 0);
    Install(slots);
    // Weights: 1000 for the centre, 1 / 1.001 for each of the five others held.
    const float centreWeight = 1.0f / 0.001f;
    const float otherWeight = 1.0f / 1.001f;
    const float expected = centreWeight * 100.0f / (centreWeight + 5.0f * otherWeight);
    EXPECT_NEAR(Static({0, 0, 0}).m_afCoefficients[0], expected, 1e-3f);
}

TEST_F(GISolutionTest, TheTreeSearchFindsTheSixNearestProbes) {
    const std::vector<Tavik_GI_Probe> slots = RandomTree(255, 7);
    Install(slots);
    ExpectSearchMatchesBruteForce(slots, 11, 200);
}

TEST_F(GISolutionTest, AnUnknownSplitAxisSearchesBothSidesWithoutReadingPastTheProbe) {
    std::vector<Tavik_GI_Probe> slots = RandomTree(127, 3);
    // Axis 3 names no coordinate: mark every inner node so, and the search must still be exact.
    for (size_t slot = 1; 2 * slot < slots.size() - 1; ++slot) {
        // Done before Install and on the array BruteForce reads, so both sides see the same
        // slightly moved Y. The loop covers slots 1 to 63, those with children; leaves keep axis
        // 0.
        slots[slot].m_fY = std::bit_cast<float>(std::bit_cast<uint32_t>(slots[slot].m_fY) | 3u);
    }
    Install(slots);
    ExpectSearchMatchesBruteForce(slots, 5, 50);
}

TEST_F(GISolutionTest, ADeepTreeKeepsItsSearchWithinTheStack) {
    // 2^14 - 1 probes: fourteen levels, each of which may leave a far child waiting.
    const std::vector<Tavik_GI_Probe> slots = RandomTree(16383, 13);
    Install(slots);
    // The middle of the spread, a point near one of its corners and a point outside it.
    for (const Tavik_Vector_3& point : {Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(49, -49, 49), Tavik_Vector_3(-70, 3, 12)}) {
        ExpectTerms(Static(point), BruteForce(slots, point), 1e-3f);
    }
}

// The fall-off is linear, 1 - distance / range: 5 away with range 10 gives 0.5, and at the range
// itself nothing is left. A range of 0 has no such quotient and must give nothing.
TEST_F(GISolutionTest, DynamicPhotonsAddTheirFallOffTowardsThemselves) {
    struct Case {
        const char* name;
        Tavik_Vector_3 position;
        float range;
        uint32_t flags;
        float fallOff;  // 0: the photon gives nothing
        // Unit vector from the lit point to the photon, or zero when they coincide.
        Tavik_Vector_3 direction;
    };
    const Case cases[] = {
        {"5 above with range 10", {0, -5, 0}, 10.0f, Tavik_Photon::FLAG_ON, 0.5f, {0, -1, 0}},
        {"at the point: no direction", {0, 0, 0}, 4.0f, Tavik_Photon::FLAG_ON, 1.0f, {0, 0, 0}},
        {"exactly at its range", {10, 0, 0}, 10.0f, Tavik_Photon::FLAG_ON, 0.0f, {}},
        {"switched off", {0, -5, 0}, 10.0f, 0, 0.0f, {}},
        {"no range", {0, -5, 0}, 0.0f, Tavik_Photon::FLAG_ON, 0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the photon of the case before, whose light would otherwise be added to this
        // one's.
        Tavik_Photon_System::Reset();
        Tavik_Photon* photon = Tavik_Photon_System::CreatePhoton();
        ASSERT_NE(photon, nullptr);
        photon->m_xPosition = c.position;
        photon->m_fRange = c.range;
        photon->m_fRed = 1.0f;
        photon->m_fGreen = 0.5f;
        photon->m_fBlue = 0.0f;
        photon->m_uFlags = c.flags;
        SH out;
        Tavik_GI_Solution::s_xHandler.GetDynamicIrradiance(out, {0, 0, 0});
        const float colour[3] = {1.0f, 0.5f, 0.0f};
        for (int channel = 0; channel < 3; ++channel) {
            // Four terms per channel, in the order constant, x, y, z: red starts at 0, green at 4,
            // blue at 8.
            const float* terms = &out.m_afCoefficients[channel * 4];
            const float amount = c.fallOff * colour[channel];
            EXPECT_NEAR(terms[0], amount * kDynamicConstant, 1e-6f) << channel;
            EXPECT_NEAR(terms[1], amount * c.direction.x * kDynamicDirection, 1e-6f) << channel;
            EXPECT_NEAR(terms[2], amount * c.direction.y * kDynamicDirection, 1e-6f) << channel;
            EXPECT_NEAR(terms[3], amount * c.direction.z * kDynamicDirection, 1e-6f) << channel;
        }
    }
}

TEST_F(GISolutionTest, DiffuseAtAPointAddsTheDynamicLightOnlyWhenAskedAndClamps) {
    float offsets[12] = {};
    float scales[12] = {};  // all terms 0
    auto* probes = new Tavik_GI_Probe[2]{MakeProbe({0, 0, 0}, 0), MakeProbe({0, 0, 0}, 0)};
    Tavik_GI_Solution::s_xHandler.SetSolution(probes, 2, offsets, scales);
    // The flags are left as CreatePhoton set them, so the red expected below needs a new photon to
    // be switched on already.
    Tavik_Photon* photon = Tavik_Photon_System::CreatePhoton();
    photon->m_xPosition = {0, -1, 0};
    photon->m_fRange = 100.0f;
    photon->m_fRed = 40.0f;  // bright enough to pass 1 after scaling
    photon->m_fGreen = 0.0f;
    photon->m_fBlue = 0.0f;
    // The old colour must be replaced, not added to: 0.3 becomes 0, while alpha 7 is kept but
    // clamped to 1.
    Tavik_RGBA colour(0.3f, 0.3f, 0.3f, 7.0f);
    Tavik_GI_Solution::s_xHandler.CalculateDiffuseAtPoint(colour, {0, 0, 0}, {0, -1, 0}, false);
    EXPECT_EQ(colour, Tavik_RGBA(0, 0, 0, 1)) << "static only: black; the caller's alpha is clamped";
    Tavik_GI_Solution::s_xHandler.CalculateDiffuseAtPoint(colour, {0, 0, 0}, {0, -1, 0}, true);
    EXPECT_EQ(colour.r, 1.0f);
    EXPECT_EQ(colour.g, 0.0f);
}

}  // namespace Tavik_GI_Solution_test_scope
}  // namespace
