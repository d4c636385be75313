// Clips: the orientation word, sampling between keys (plain and compressed), root motion and the
// compressed store built from plain tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"

namespace {
namespace Tavik_Hierarchy_Anim_test_scope {

constexpr float kPi = 3.14159265f;

Tavik_Quat AxisAngle(const Tavik_Vector_3& axis, float angle) {
    Tavik_Quat result;
    result.FromAxisAngle(axis, angle);
    return result;
}

// The rotation angle (0..pi) between two orientations, whichever sign each is stored with.
float AngleBetween(const Tavik_Quat& a, const Tavik_Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float dot = std::fabs(a.Dot(b));
    // Rounding can push the dot product of two equal unit quaternions just above 1, where acos
    // returns NaN.
    dot = dot > 1.0f ? 1.0f : dot;
    // The dot product is the cosine of half the angle. For a quarter turn it is 0.7071, acos gives
    // pi/4 and doubling gives pi/2.
    return 2.0f * std::acos(dot);
}

// The word packs three 10-bit fields from the top down and a 2-bit code at the bottom: 3 x 10 + 2
// = 32 bits.
uint32_t Field(uint32_t word, int index) {
    static constexpr int kShifts[3] = {22, 12, 2};
    return (word >> kShifts[index]) & 0x3FFu;
}

struct Key {
    float time;
    Tavik_Quat orientation;
    Tavik_Vector_3 position;
};

// Fills one plain track; a constant-position track takes the first key's position.
void FillTrack(Tavik_Hierarchy_Bone_Anim& track, const std::vector<Key>& keys, bool constantPosition = false) {
    // A failed ASSERT leaves this helper but not the calling test, though the test is still marked
    // as failed.
    ASSERT_TRUE(track.Allocate(int32_t(keys.size()), constantPosition));
    for (size_t index = 0; index < keys.size(); ++index) {
        track.m_pxKeys[index].m_xOri = keys[index].orientation;
        track.m_pxKeys[index].m_fTime = keys[index].time;
        // A constant-position track is read through slot 0 alone, so later keys must not write
        // further slots.
        if (!constantPosition || index == 0) {
            track.m_pxPositions[index].Set(keys[index].position.x, keys[index].position.y, keys[index].position.z);
        }
    }
}

// A one-bone clip (plus a movement track when asked) holding the given keys on every track.
void MakeClip(Tavik_Hierarchy_Anim& clip, const std::vector<Key>& keys, bool movementTrack = false) {
    // The bone count and movement flag are set first because GetNumTracks depends on them: one
    // bone gives 1 track, or 2 with the movement track, which follows the bones.
    clip.m_iNumBones = 1;
    clip.m_bMovementTrack = movementTrack;
    ASSERT_TRUE(clip.AllocatePlainTracks(clip.GetNumTracks()));
    for (int32_t track = 0; track < clip.GetNumTracks(); ++track) {
        FillTrack(clip.m_pxBoneAnims[track], keys);
    }
}

// ---------------------------------------------------------------------------------------------------
// Orientation word

struct CompressionCase {
    const char* name;
    Tavik_Quat orientation;
    // Tells which component is dropped: 0 for w, 1 for x, 2 for y, 3 for z. The others follow in
    // cyclic order, so dropping y stores z, w, x.
    uint32_t code;
    // Listed from the highest bits down. A kept value v becomes 511 + 511 x v / 0.7071, rounded.
    // In YLargestKeepsZWX the signs flip because y is negative, so z counts as -0.3: 511 - 216.8 =
    // 294.2, stored as 294. x counts as -0.1: 511 - 72.3 = 438.7, stored as 439.
    uint32_t fields[3];
};

class OrientationCompression : public ::testing::TestWithParam<CompressionCase> {};

TEST_P(OrientationCompression, DropsTheLargestComponentAndKeepsTheOthersInOrder) {
    const CompressionCase& c = GetParam();
    const uint32_t word = Tavik_Hierarchy_Anim::CompressQuat(c.orientation);
    // Ties are settled in a fixed way: four halves and the quarter turn about x both drop x,
    // although w is just as large.
    EXPECT_EQ(word & 3u, c.code);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(Field(word, index), c.fields[index]) << "field " << index;
    }
    // Decoding gives the same rotation, with the dropped component restored as non-negative.
    const Tavik_Quat decoded = Tavik_Hierarchy_Anim::DecompressQuat(word);
    // The encoder negates the quaternion when the dropped component is negative, so the decoded
    // one may be -q. Aligning the signs lets the components be compared one by one.
    const float sign = c.orientation.Dot(decoded) < 0.0f ? -1.0f : 1.0f;
    // The rebuilt component's tolerance serves all four, as which one was rebuilt differs from
    // case to case.
    EXPECT_NEAR(decoded.x, sign * c.orientation.x, Tavik_Hierarchy_Anim::kRebuiltComponentTolerance);
    EXPECT_NEAR(decoded.y, sign * c.orientation.y, Tavik_Hierarchy_Anim::kRebuiltComponentTolerance);
    EXPECT_NEAR(decoded.z, sign * c.orientation.z, Tavik_Hierarchy_Anim::kRebuiltComponentTolerance);
    EXPECT_NEAR(decoded.w, sign * c.orientation.w, Tavik_Hierarchy_Anim::kRebuiltComponentTolerance);
}

// 0 maps to field 511; +-0.5 to 872 / 150; +-0.7071 to the ends 1022 / 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrientationCompression,
    ::testing::Values(CompressionCase{"Identity", {0.0f, 0.0f, 0.0f, 1.0f}, 0, {511, 511, 511}},
                      CompressionCase{"AllHalvesDropX", {0.5f, 0.5f, 0.5f, 0.5f}, 1, {872, 872, 872}},
                      CompressionCase{"NegativeXNegatesTheRest", {-0.5f, 0.5f, 0.5f, 0.5f}, 1, {150, 150, 150}},
                      CompressionCase{"YLargestKeepsZWX", {0.1f, -0.9f, 0.3f, 0.3f}, 2, {294, 294, 439}},
                      CompressionCase{"ZLargestKeepsWXY", {0.0f, 0.0f, -1.0f, 0.0f}, 3, {511, 511, 511}},
                      CompressionCase{"QuarterTurnAboutXAtTheRangeEnds", {0.70710677f, 0.0f, 0.0f, -0.70710677f},
                                      1, {511, 511, 0}},
                      CompressionCase{"NegativeIdentity", {0.0f, 0.0f, 0.0f, -1.0f}, 0, {511, 511, 511}}),
    [](const ::testing::TestParamInfo<CompressionCase>& info) { return std::string(info.param.name); });

TEST(OrientationCompression, RoundTripStaysWithinTheToleranceOverManyRotations) {
    // A fixed walk over rotations, including near-equal largest components (four halves is the worst
    // case for the rebuilt component).
    uint32_t state = 12345u;
    // A linear congruential step that wraps at 32 bits, so each run tests the same sequence. The
    // low 8 bits, the least random ones in such a generator, are dropped. The 24 left fit a float
    // exactly and give a value from 0 up to but not including 1.
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    std::vector<Tavik_Quat> samples = {{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, -0.5f}};
    for (int sample = 0; sample < 50000; ++sample) {
        Tavik_Quat q(next() * 2.0f - 1.0f, next() * 2.0f - 1.0f, next() * 2.0f - 1.0f, next() * 2.0f - 1.0f);
        // A vector near zero has no stable direction, and normalising it would divide by almost
        // nothing.
        if (q.LengthSquared() > 1e-4f) {
            q.Normalise();
            samples.push_back(q);
        }
    }
    // Two maxima, because the rebuilt component is derived from the other three and gathers their
    // rounding errors. One shared bound would hide a loss of precision in the kept ones.
    float worstKept = 0.0f;
    float worstRebuilt = 0.0f;
    for (const Tavik_Quat& q : samples) {
        const uint32_t word = Tavik_Hierarchy_Anim::CompressQuat(q);
        const Tavik_Quat decoded = Tavik_Hierarchy_Anim::DecompressQuat(word);
        const float sign = q.Dot(decoded) < 0.0f ? -1.0f : 1.0f;
        const float errors[4] = {std::fabs(decoded.x - sign * q.x), std::fabs(decoded.y - sign * q.y),
                                 std::fabs(decoded.z - sign * q.z), std::fabs(decoded.w - sign * q.w)};
        // Turns the code into an index in x, y, z, w order: 0 gives 3 (w), 1 gives 0 (x), 2 gives
        // 1 (y) and 3 gives 2 (z).
        const int rebuilt = int((word & 3u) + 3u) & 3;
        for (int component = 0; component < 4; ++component) {
            float& worst = component == rebuilt ? worstRebuilt : worstKept;
            worst = errors[component] > worst ? errors[component] : worst;
        }
        // Fatal, so a broken decoder stops at the first bad sample and does not report thousands.
        ASSERT_NEAR(decoded.LengthSquared(), 1.0f, 0.01f);
    }
    EXPECT_LE(worstKept, Tavik_Hierarchy_Anim::kKeptComponentTolerance);
    EXPECT_LE(worstRebuilt, Tavik_Hierarchy_Anim::kRebuiltComponentTolerance);
}

struct OldWordCase {
    const char* name;
    // As the cases build it: w sits in the low bits with 1024 for 1.0, angle b starts at bit 11
    // and angle a at bit 20, both with 256 for pi/2, and bit 31 is the sign of x.
    uint32_t oldWord;
    Tavik_Quat expected;
};

class OldOrientationWord : public ::testing::TestWithParam<OldWordCase> {};

TEST_P(OldOrientationWord, IsReencoded) {
    const OldWordCase& c = GetParam();
    const Tavik_Quat decoded =
        Tavik_Hierarchy_Anim::DecompressQuat(Tavik_Hierarchy_Anim::ConvertOldCompressedQuat(c.oldWord));
    // Compares the angle and not the components, since the sign may differ. In AboutNegativeX the
    // dropped x of -0.866 is rebuilt as positive, so the result is near (0.866, 0, 0, -0.5), the
    // same rotation.
    EXPECT_LT(AngleBetween(decoded, c.expected), 0.01f);
}

// The last argument turns the name field into the test name. Google Test needs these to be unique
// within the suite and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, OldOrientationWord,
    ::testing::Values(
        // w field 1024 (or more) is the identity whatever the angles say.
        OldWordCase{"WAtOneIsIdentity", (100u << 20) | (50u << 11) | 1024u, {0.0f, 0.0f, 0.0f, 1.0f}},
        OldWordCase{"WFieldAboveOneIsIdentity", 0xE0000000u | 2047u, {0.0f, 0.0f, 0.0f, 1.0f}},
        // Angles 0 give the axis (0, 0, 1); w = 0.5 is a 120-degree turn.
        OldWordCase{"AboutZ", 512u, {0.0f, 0.0f, 0.8660254f, 0.5f}},
        // a = pi/2 turns the axis onto x, the sign bit of x flips it.
        OldWordCase{"AboutNegativeX", 0x80000000u | (256u << 20) | 512u, {-0.8660254f, 0.0f, 0.0f, 0.5f}},
        // b = pi/2 gives the y axis; w = 0 a half turn.
        OldWordCase{"HalfTurnAboutY", (256u << 11), {0.0f, 1.0f, 0.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<OldWordCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------
// Sampling

struct SampleCase {
    const char* name;
    std::vector<float> keyTimes;  // key k sits at position (k, 0, 0)
    float t;
    float expectedX;  // position, so the keys and blend factor show
};

class Sampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(Sampling, FindsTheBracketingKeysAndBlendFactor) {
    const SampleCase& c = GetParam();
    std::vector<Key> keys;
    for (size_t index = 0; index < c.keyTimes.size(); ++index) {
        // With key k at x = k, the sampled x is the earlier key's number plus the blend factor.
        // FiveKeysLastSection at 0.65 lies between 0.3 and 1.0: 0.35 / 0.7 = 0.5 after key 3,
        // hence 3.5.
        keys.push_back({c.keyTimes[index], {}, {float(index), 0.0f, 0.0f}});
    }
    Tavik_Hierarchy_Anim clip;
    MakeClip(clip, keys);
    Tavik_Vector_3 position;
    // A null output is skipped, so position and orientation can be asked for separately.
    clip.GetRelativeBonePosition(0, c.t, &position, nullptr);
    EXPECT_NEAR(position.x, c.expectedX, 1e-5f) << "plain store";

    // The compressed store (times in 16 bits) brackets the same way.
    ASSERT_TRUE(clip.MakeCompressedKeyFrames());
    Tavik_Vector_3 compressedPosition;
    clip.GetRelativeBonePosition(0, c.t, &compressedPosition, nullptr);
    // Looser than the plain check: a 16-bit time is off by up to 1 / 65535, and dividing by the
    // section length enlarges that.
    EXPECT_NEAR(compressedPosition.x, c.expectedX, 1e-4f) << "compressed store";
    EXPECT_FALSE(std::isnan(compressedPosition.x));
}

// The two equal-time cases land on different keys. At the end the bracket is keys 1 and 2, so
// factor 0 gives 1. In the middle it is keys 2 and 3, so factor 0 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sampling,
    ::testing::Values(
        // The first and last keys count as times 0 and 1 whatever they hold.
        SampleCase{"TwoKeysIgnoreTheirStoredTimes", {0.3f, 0.7f}, 0.25f, 0.25f},
        SampleCase{"FourKeysExactlyOnAKey", {0.0f, 0.2f, 0.6f, 1.0f}, 0.6f, 2.0f},
        SampleCase{"FourKeysBetweenKeys", {0.0f, 0.2f, 0.6f, 1.0f}, 0.4f, 1.5f},
        SampleCase{"FiveKeysLastSection", {0.0f, 0.1f, 0.2f, 0.3f, 1.0f}, 0.65f, 3.5f},
        SampleCase{"BeforeTheStartClampsToTheFirstKey", {0.0f, 0.5f, 1.0f}, -0.5f, 0.0f},
        SampleCase{"PastTheEndClampsToTheLastKey", {0.0f, 0.5f, 1.0f}, 1.5f, 2.0f},
        // Two keys at one time: blend factor 0 (the earlier bracket key), never a division by zero.
        SampleCase{"EqualKeyTimesAtTheEnd", {0.0f, 1.0f, 1.0f}, 1.0f, 1.0f},
        SampleCase{"EqualKeyTimesInTheMiddle", {0.0f, 0.5f, 0.5f, 1.0f}, 0.5f, 2.0f}),
    [](const ::testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

TEST(SamplingOrientation, TakesTheShorterArcBetweenAKeyAndTheNegatedNext) {
    // The second key is a quarter turn about z stored with its sign flipped: the blend must turn
    // 45 degrees at the middle, not through the long way round.
    const Tavik_Vector_3 zAxis(0.0f, 0.0f, 1.0f);
    const Tavik_Quat quarter = AxisAngle(zAxis, kPi / 2.0f);
    // Negating all four parts keeps the rotation but makes the dot product with the first key
    // negative, which the sampler has to notice.
    const Tavik_Quat negatedQuarter(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
    for (bool compressed : {false, true}) {
        Tavik_Hierarchy_Anim clip;
        MakeClip(clip, {{0.0f, {}, {}}, {1.0f, negatedQuarter, {}}});
        if (compressed) {
            ASSERT_TRUE(clip.MakeCompressedKeyFrames());
        }
        for (float t : {0.25f, 0.5f, 0.75f}) {
            Tavik_Quat sampled;
            clip.GetRelativeBonePosition(0, t, nullptr, &sampled);
            EXPECT_NEAR(sampled.LengthSquared(), 1.0f, 1e-4f);
            // The turn must also advance evenly with t. At 0.25 the target is 22.5 degrees; a
            // normalised linear blend gives about 21.6, some 0.016 radians off and outside the
            // 0.005 allowed.
            EXPECT_LT(AngleBetween(sampled, AxisAngle(zAxis, t * kPi / 2.0f)), 0.005f)
                << (compressed ? "compressed" : "plain") << " t " << t;
        }
    }
}

TEST(SamplingOrientation, SameRotationWithBothSignsStaysPut) {
    const Tavik_Quat q = AxisAngle(Tavik_Vector_3(0.0f, 1.0f, 0.0f), 1.0f);
    Tavik_Hierarchy_Anim clip;
    // Half of q plus half of -q is zero, so without a sign flip nothing would be left to normalise
    // at t = 0.5.
    MakeClip(clip, {{0.0f, q, {}}, {1.0f, {-q.x, -q.y, -q.z, -q.w}, {}}});
    Tavik_Quat sampled;
    clip.GetRelativeBonePosition(0, 0.5f, nullptr, &sampled);
    EXPECT_LT(AngleBetween(sampled, q), 1e-3f);
}

TEST(SamplingTracks, EmptyOrMissingTracksLeaveTheOutputsAlone) {
    Tavik_Hierarchy_Anim clip;
    clip.m_iNumBones = 2;
    ASSERT_TRUE(clip.AllocatePlainTracks(2));
    FillTrack(clip.m_pxBoneAnims[0], {{0.0f, {}, {1.0f, 2.0f, 3.0f}}});
    // Track 1 was read with no keys (its constant-position byte set): it has nothing to sample.
    ASSERT_TRUE(clip.m_pxBoneAnims[1].Allocate(0, true));

    // Values that no track holds, so a write to either output shows.
    const Tavik_Vector_3 untouchedPosition(7.0f, 7.0f, 7.0f);
    const Tavik_Quat untouchedOrientation(0.5f, 0.5f, 0.5f, 0.5f);
    // The plain pass has to come first, because the same clip keeps its compressed store once it
    // is built.
    for (bool compressed : {false, true}) {
        if (compressed) {
            ASSERT_TRUE(clip.MakeCompressedKeyFrames());
            // An empty track still gets a header with zero counts, so track numbers mean the same
            // in both stores.
            EXPECT_EQ(clip.m_pxCompressedTracks[1].m_uNumKeys, 0);
            EXPECT_EQ(clip.m_pxCompressedTracks[1].m_uNumPositions, 0);
        }
        // An empty track, one past the last, a negative index and one far outside: each must be
        // ignored without touching the outputs.
        for (int32_t track : {1, 2, -1, 1000}) {
            Tavik_Vector_3 position = untouchedPosition;
            Tavik_Quat orientation = untouchedOrientation;
            clip.GetRelativeBonePosition(track, 0.5f, &position, &orientation);
            EXPECT_EQ(position, untouchedPosition) << "track " << track;
            EXPECT_EQ(orientation, untouchedOrientation) << "track " << track;
            EXPECT_FALSE(clip.HasKeyFrames(track));
        }
        Tavik_Vector_3 position;
        clip.GetRelativeBonePosition(0, 0.5f, &position, nullptr);
        EXPECT_EQ(position, Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    }
}

TEST(SamplingTracks, TheMovementTrackIsNeverABone) {
    // A mirrored bone index equal to the clip's bone count would otherwise land on the root motion.
    Tavik_Hierarchy_Anim clip;
    MakeClip(clip, {{0.0f, {}, {}}}, true);
    EXPECT_TRUE(clip.HasKeyFrames(1));
    EXPECT_TRUE(clip.HasBoneKeyFrames(0));
    // HasKeyFrames counts the movement track, while HasBoneKeyFrames stops at the bone count. Code
    // that starts from a bone index needs the second.
    EXPECT_FALSE(clip.HasBoneKeyFrames(1));
    EXPECT_FALSE(clip.HasBoneKeyFrames(-1));
}

TEST(SamplingTracks, SingleKeyPrefersThePlainKeyOverTheDecodedWord) {
    const Tavik_Quat q = AxisAngle(Tavik_Vector_3(1.0f, 0.0f, 0.0f), 0.3f);
    Tavik_Hierarchy_Anim clip;
    MakeClip(clip, {{0.0f, q, {4.0f, 5.0f, 6.0f}}});
    // Building the compressed store leaves the plain tracks in place, which is what lets a single
    // key be returned exactly.
    ASSERT_TRUE(clip.MakeCompressedKeyFrames());
    Tavik_Quat sampled;
    Tavik_Vector_3 position;
    // With one key the time has no effect, so 0.7 returns the key itself.
    clip.GetRelativeBonePosition(0, 0.7f, &position, &sampled);
    EXPECT_EQ(sampled, q);  // exactly: not through the 10-bit fields
    EXPECT_EQ(position, Tavik_Vector_3(4.0f, 5.0f, 6.0f));
}

// ---------------------------------------------------------------------------------------------------
// The compressed store built from plain tracks

TEST(MakeCompressedKeyFrames, LaysTracksOutInOrderAndSamplesLikeThePlainStore) {
    Tavik_Hierarchy_Anim clip;
    clip.m_iNumBones = 3;
    clip.m_bMovementTrack = true;
    ASSERT_TRUE(clip.AllocatePlainTracks(4));
    const Tavik_Vector_3 yAxis(0.0f, 1.0f, 0.0f);
    FillTrack(clip.m_pxBoneAnims[0], {{0.0f, AxisAngle(yAxis, 0.0f), {0, 0, 0}},
                                      {0.5f, AxisAngle(yAxis, 1.0f), {1, 0, 0}},
                                      {1.0f, AxisAngle(yAxis, 2.0f), {2, 0, 0}}});
    // The last argument makes the position constant: the second key's position is not stored, and
    // (5, 5, 5) serves both keys.
    FillTrack(clip.m_pxBoneAnims[1], {{0.0f, {}, {5, 5, 5}}, {1.0f, AxisAngle(yAxis, -1.0f), {}}}, true);
    ASSERT_TRUE(clip.m_pxBoneAnims[2].Allocate(0, false));
    FillTrack(clip.m_pxBoneAnims[3], {{0.0f, {}, {0, 0, 0}}, {1.0f, {}, {0, 0, 4}}});
    ASSERT_TRUE(clip.MakeCompressedKeyFrames());

    // 3 + 2 + 0 + 2 keys over the four tracks.
    EXPECT_EQ(clip.m_uNumCompressedKeys, 7u);
    EXPECT_EQ(clip.m_uNumCompressedPositions, 6u);  // 3 + 1 (constant) + 0 + 2
    struct Header {
        uint16_t keys, firstKey, positions, firstPosition;
    };
    // First indices are running totals: track 1 begins after 3 keys and 3 positions, and track 3
    // after 3 + 2 = 5 keys and 3 + 1 = 4 positions. The empty track 2 holds zeros in place of the
    // totals and does not move them on.
    const Header expected[4] = {{3, 0, 3, 0}, {2, 3, 1, 3}, {0, 0, 0, 0}, {2, 5, 2, 4}};
    for (int track = 0; track < 4; ++track) {
        const Tavik_Hierarchy_Anim_CompressedTrack& header = clip.m_pxCompressedTracks[track];
        EXPECT_EQ(header.m_uNumKeys, expected[track].keys) << "track " << track;
        EXPECT_EQ(header.m_uFirstKey, expected[track].firstKey) << "track " << track;
        EXPECT_EQ(header.m_uNumPositions, expected[track].positions) << "track " << track;
        EXPECT_EQ(header.m_uFirstPosition, expected[track].firstPosition) << "track " << track;
    }
    // The tracks share one time array, indexed from m_uFirstKey. Track 0 starts at 0, so entries 1
    // and 2 are its second and third keys.
    EXPECT_EQ(clip.m_pusCompressedTimes[1], 32767);  // 0.5 x 65535 toward zero
    EXPECT_EQ(clip.m_pusCompressedTimes[2], 65535);
    EXPECT_TRUE(clip.CheckCompressedTracks());

    // The same samples from both stores: plain first (a twin clip without the compressed store).
    Tavik_Hierarchy_Anim plainTwin;
    // clip now samples from its compressed store, so a second clip is needed to get plain samples
    // of the same data.
    plainTwin.m_iNumBones = 3;
    plainTwin.m_bMovementTrack = true;
    ASSERT_TRUE(plainTwin.AllocatePlainTracks(4));
    for (int track = 0; track < 4; ++track) {
        const Tavik_Hierarchy_Bone_Anim& source = clip.m_pxBoneAnims[track];
        std::vector<Key> keys;
        for (int key = 0; key < source.m_iNumKeys; ++key) {
            // A constant-position track has one position, so its keys all read slot 0; indexing by
            // key would run past the array.
            keys.push_back({source.m_pxKeys[key].m_fTime, source.m_pxKeys[key].m_xOri,
                            source.m_pxPositions[source.m_bConstantPosition ? 0 : key]});
        }
        if (keys.empty()) {
            continue;
        }
        FillTrack(plainTwin.m_pxBoneAnims[track], keys, source.m_bConstantPosition);
    }
    for (int track : {0, 1, 3}) {
        for (float t : {0.0f, 0.1f, 0.5f, 0.8f, 1.0f}) {
            Tavik_Vector_3 plainPosition, compressedPosition;
            Tavik_Quat plainOrientation, compressedOrientation;
            plainTwin.GetRelativeBonePosition(track, t, &plainPosition, &plainOrientation);
            clip.GetRelativeBonePosition(track, t, &compressedPosition, &compressedOrientation);
            EXPECT_NEAR(plainPosition.DistanceTo(compressedPosition), 0.0f, 1e-3f) << track << " @" << t;
            // Ten bits over a range of about 1.414 give steps of about 0.0014 per component, so
            // the angles cannot match much more closely than this.
            EXPECT_LT(AngleBetween(plainOrientation, compressedOrientation), 0.006f) << track << " @" << t;
        }
    }
}

TEST(MakeCompressedKeyFrames, RefusesAClipWithoutPlainTracks) {
    Tavik_Hierarchy_Anim clip;
    EXPECT_FALSE(clip.MakeCompressedKeyFrames());
    // The refusal must leave no partly built store behind, as sampling reads the compressed store
    // when there is one.
    EXPECT_FALSE(clip.HasCompressedStore());
}

struct HeaderCheckCase {
    const char* name;
    Tavik_Hierarchy_Anim_CompressedTrack header;
    bool valid;
};

class CompressedTrackCheck : public ::testing::TestWithParam<HeaderCheckCase> {};

TEST_P(CompressedTrackCheck, HeadersMustStayInsideTheArrays) {
    // Ten keys and four positions in the store; the first track is always sound.
    Tavik_Hierarchy_Anim clip;
    clip.m_iNumBones = 2;
    ASSERT_TRUE(clip.AllocateCompressedStore(2, 10, 4));
    // The order is key count, first key, position count, first position. This header uses keys 0
    // and 1 and position 0.
    clip.m_pxCompressedTracks[0] = {2, 0, 1, 0};
    // Start plus count may reach the array size but not pass it. KeysToTheEnd ends at 2 + 8 = 10
    // of 10 keys and 3 + 1 = 4 of 4 positions; PositionPerKeyPastTheEnd needs 2 + 3 = 5 positions
    // and fails.
    clip.m_pxCompressedTracks[1] = GetParam().header;
    EXPECT_EQ(clip.CheckCompressedTracks(), GetParam().valid);
}

// OddPositionCountReadsPerKey states 2 positions for 5 keys. As 2 is neither 1 nor 5, sampling
// would index by key and need 5 of the 4 positions, so checking the stated count alone is not
// enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompressedTrackCheck,
    ::testing::Values(HeaderCheckCase{"KeysToTheEnd", {8, 2, 1, 3}, true},
                      HeaderCheckCase{"KeysPastTheEnd", {9, 2, 1, 0}, false},
                      HeaderCheckCase{"PositionPerKeyFits", {3, 7, 3, 1}, true},
                      HeaderCheckCase{"PositionPerKeyPastTheEnd", {3, 7, 3, 2}, false},
                      HeaderCheckCase{"SinglePositionPastTheEnd", {3, 0, 1, 4}, false},
                      // A position count that is neither 1 nor the key count is read one per key.
                      HeaderCheckCase{"OddPositionCountReadsPerKey", {5, 0, 2, 0}, false},
                      HeaderCheckCase{"NoKeysIsNeverRead", {0, 60000, 0, 60000}, true}),
    [](const ::testing::TestParamInfo<HeaderCheckCase>& info) { return std::string(info.param.name); });

TEST(CompressedTrackCheck, TooFewHeadersForTheTracks) {
    Tavik_Hierarchy_Anim clip;
    clip.m_iNumBones = 2;
    clip.m_bMovementTrack = true;
    // Two bones and the movement track need three headers, but two are allocated. Reading the
    // third would run off the array.
    ASSERT_TRUE(clip.AllocateCompressedStore(2, 1, 1));
    EXPECT_FALSE(clip.CheckCompressedTracks());
}

// ---------------------------------------------------------------------------------------------------
// Root motion

struct VelocityCase {
    const char* name;
    std::vector<Key> keys;
    float t;
    // The length of the whole clip: a section's time is its share of the clip multiplied by this.
    float duration;
    Tavik_Vector_3 expected;
};

class MovementVelocity : public ::testing::TestWithParam<VelocityCase> {};

TEST_P(MovementVelocity, IsThePositionChangeOverTheSectionTime) {
    const VelocityCase& c = GetParam();
    for (bool compressed : {false, true}) {
        Tavik_Hierarchy_Anim clip;
        MakeClip(clip, c.keys, true);
        if (compressed) {
            ASSERT_TRUE(clip.MakeCompressedKeyFrames());
        }
        // Starts at a value no case expects, so a call that returns true without writing is
        // caught.
        Tavik_Vector_3 velocity(9.0f, 9.0f, 9.0f);
        ASSERT_TRUE(clip.GetVelocity(nullptr, c.t, c.duration, &velocity));
        EXPECT_FALSE(std::isnan(velocity.x) || std::isnan(velocity.y) || std::isnan(velocity.z));
        // SecondSection moves z by 4 over half of a clip of duration 1: 4 / (0.5 x 1) = 8. TwoKeys
        // moves 3 over a duration of 2, which gives 1.5.
        EXPECT_NEAR(velocity.DistanceTo(c.expected), 0.0f, 2e-3f) << (compressed ? "compressed" : "plain");
    }
}

// Sampling takes the first and last keys as times 0 and 1, but here equal stored times count as
// equal. With 0 and 1 EqualKeyTimesAreStill would give a z of 3, not 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovementVelocity,
    ::testing::Values(
        VelocityCase{"TwoKeys", {{0.0f, {}, {0, 0, 0}}, {1.0f, {}, {0, 0, 3}}}, 0.4f, 2.0f, {0.0f, 0.0f, 1.5f}},
        VelocityCase{"SecondSection",
                     {{0.0f, {}, {0, 0, 0}}, {0.5f, {}, {1, 0, 0}}, {1.0f, {}, {1, 0, 4}}},
                     0.75f,
                     1.0f,
                     {0.0f, 0.0f, 8.0f}},
        VelocityCase{"TimeClampedToTheEnd",
                     {{0.0f, {}, {0, 0, 0}}, {0.5f, {}, {1, 0, 0}}, {1.0f, {}, {1, 0, 4}}},
                     3.0f,
                     1.0f,
                     {0.0f, 0.0f, 8.0f}},
        VelocityCase{"OneKeyIsStill", {{0.0f, {}, {5, 5, 5}}}, 0.5f, 1.0f, {0.0f, 0.0f, 0.0f}},
        // Two keys at one time: no rate between them, so zero rather than a division by zero.
        VelocityCase{"EqualKeyTimesAreStill", {{0.5f, {}, {0, 0, 0}}, {0.5f, {}, {0, 0, 3}}}, 0.5f, 1.0f,
                     {0.0f, 0.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<VelocityCase>& info) { return std::string(info.param.name); });

TEST(MovementVelocity, RefusesWithoutAMovementTrackOutputOrDuration) {
    Tavik_Hierarchy_Anim withoutTrack;
    MakeClip(withoutTrack, {{0.0f, {}, {}}, {1.0f, {}, {1, 0, 0}}});
    Tavik_Hierarchy_Anim withTrack;
    MakeClip(withTrack, {{0.0f, {}, {}}, {1.0f, {}, {1, 0, 0}}}, true);

    const Tavik_Vector_3 untouched(9.0f, 9.0f, 9.0f);
    Tavik_Vector_3 velocity = untouched;
    EXPECT_FALSE(withoutTrack.GetVelocity(nullptr, 0.5f, 1.0f, &velocity));
    // A duration of 0 would end up as a divisor, so the call is refused and not answered with zero
    // motion.
    EXPECT_FALSE(withTrack.GetVelocity(nullptr, 0.5f, 0.0f, &velocity));
    EXPECT_FALSE(withTrack.GetVelocity(nullptr, 0.5f, 1.0f, nullptr));
    // The refusals leave the output as it was, so a caller's preset value survives them.
    EXPECT_EQ(velocity, untouched);

    Tavik_Vector_3 offset = untouched;
    EXPECT_FALSE(withoutTrack.GetMovementOffset(nullptr, 0.5f, &offset, nullptr));
    EXPECT_EQ(offset, untouched);
}

struct ScaleCase {
    const char* name;
    std::vector<float> referenceLengths;  // empty: none
    float skinBone1Length;                // the skin's rest offsets: bone 0 at 0.05, bone 1 along x
    int expectedScaleBone;
    float expectedScale;
};

class MovementScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(MovementScale, ComparesTheSkinsBoneWithTheReferenceLength) {
    const ScaleCase& c = GetParam();
    Tavik_Hierarchy_Skin skin;
    skin.m_iNumBones = 2;
    // Allocated with new[] and handed over to the skin; the test does not free these arrays
    // itself.
    skin.m_pxRestFrames = new Tavik_Hierarchy_Bone_RestFrame[2];
    skin.m_piParentIndices = new int32_t[2]{-1, 0};
    skin.m_pxRestFrames[0].m_xPos.Set(0.0f, 0.05f, 0.0f);
    skin.m_pxRestFrames[1].m_xPos.Set(c.skinBone1Length, 0.0f, 0.0f);

    Tavik_Hierarchy_Anim clip;
    clip.m_iNumBones = 2;
    clip.m_bMovementTrack = true;  // track 2
    ASSERT_TRUE(clip.AllocatePlainTracks(3));
    for (int track = 0; track < 3; ++track) {
        // Every track ends at z = 2, so unscaled root motion at t = 1 is 2.
        FillTrack(clip.m_pxBoneAnims[track], {{0.0f, {}, {}}, {1.0f, {}, {0, 0, 2}}});
    }
    if (!c.referenceLengths.empty()) {
        ASSERT_TRUE(clip.AllocateReferenceBoneLengths());
        clip.m_pfReferenceBoneLengths[0] = c.referenceLengths[0];
        clip.m_pfReferenceBoneLengths[1] = c.referenceLengths[1];
    }
    // Must run after the reference lengths are filled in, as it picks the bone from them: {0.05,
    // 1.0} selects bone 1, while {0.2, 1.0} or no lengths at all leave bone 0.
    clip.DetermineMovementScaleBone();
    EXPECT_EQ(clip.m_iMovementScaleBone, c.expectedScaleBone);
    // The scale is the skin's bone length over the reference: 2.0 / 1.0 = 2 for HipBoneScales and
    // 0.05 / 0.2 = 0.25 for LongRootUsesTheRoot.
    EXPECT_NEAR(clip.GetMovementScale(&skin), c.expectedScale, 1e-5f);
    EXPECT_EQ(clip.GetMovementScale(nullptr), 1.0f);

    // Root motion and velocity carry the scale when a skin is given.
    Tavik_Vector_3 offset;
    ASSERT_TRUE(clip.GetMovementOffset(&skin, 1.0f, &offset, nullptr));
    EXPECT_NEAR(offset.z, 2.0f * c.expectedScale, 1e-4f);
    Tavik_Vector_3 velocity;
    ASSERT_TRUE(clip.GetVelocity(&skin, 0.5f, 1.0f, &velocity));
    // The one section spans the whole clip of duration 1, so the unscaled velocity is 2 as well.
    // HipBoneScales turns both into 4.
    EXPECT_NEAR(velocity.z, 2.0f * c.expectedScale, 1e-4f);
}

// In the last two cases bone 1 is selected, yet the scale stays 1 because its reference is not
// above 0.01. Without that limit 2.0 / 0.008 would multiply the motion by 250.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovementScale,
    ::testing::Values(ScaleCase{"NoReferenceLengths", {}, 2.0f, 0, 1.0f},
                      // Bone 0 short and bone 1 longer: bone 1 (the hips) scales the motion.
                      ScaleCase{"HipBoneScales", {0.05f, 1.0f}, 2.0f, 1, 2.0f},
                      ScaleCase{"HipBoneShorterSkin", {0.05f, 1.0f}, 0.5f, 1, 0.5f},
                      ScaleCase{"LongRootUsesTheRoot", {0.2f, 1.0f}, 2.0f, 0, 0.25f},
                      ScaleCase{"TinyReferenceIsIgnored", {0.005f, 0.008f}, 2.0f, 1, 1.0f},
                      ScaleCase{"ReferenceAtTheLimitIsIgnored", {0.0f, 0.01f}, 2.0f, 1, 1.0f}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------
// Box and storage

TEST(ClipBox, RadiusIsHalfTheDiagonalAndNullFreesTheBox) {
    Tavik_Hierarchy_Anim clip;
    // The arguments run minimum then maximum for x, y and z in turn. The diagonal is the root of 4
    // + 16 + 16.
    const Tavik_Bounding_Box box(-1.0f, 1.0f, 0.0f, 4.0f, 2.0f, 6.0f);  // size (2, 4, 4): diagonal 6
    clip.SetBB(&box);
    ASSERT_NE(clip.m_pxBB, nullptr);
    EXPECT_EQ(*clip.m_pxBB, box);
    EXPECT_FLOAT_EQ(clip.m_fRadius, 3.0f);
    // Kept to show that a second SetBB rewrites the existing box, so a pointer to it stays good
    // until the box is removed.
    const Tavik_Bounding_Box* const kept = clip.m_pxBB;
    const Tavik_Bounding_Box smaller(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    clip.SetBB(&smaller);
    EXPECT_EQ(clip.m_pxBB, kept);  // the same box, rewritten
    EXPECT_FLOAT_EQ(clip.m_fRadius, 1.0f);
    // Null also resets the radius, so no old radius outlives its box.
    clip.SetBB(nullptr);
    EXPECT_EQ(clip.m_pxBB, nullptr);
    EXPECT_EQ(clip.m_fRadius, 0.0f);
}

TEST(ClipStorage, NegativeCountsAreRefusedAndLeaveNothing) {
    Tavik_Hierarchy_Anim clip;
    EXPECT_FALSE(clip.AllocatePlainTracks(-1));
    EXPECT_EQ(clip.m_pxBoneAnims, nullptr);
    EXPECT_EQ(clip.m_iNumPlainTracks, 0);
    EXPECT_FALSE(clip.AllocateEventFlags(-3));
    EXPECT_EQ(clip.m_iNumEventFlags, 0);
    // One negative count is enough to refuse the store, though the key and position counts are
    // usable.
    EXPECT_FALSE(clip.AllocateCompressedStore(-1, 4, 4));
    EXPECT_FALSE(clip.HasCompressedStore());
    Tavik_Hierarchy_Bone_Anim track;
    EXPECT_FALSE(track.Allocate(-5, false));
    EXPECT_EQ(track.m_iNumKeys, 0);
    EXPECT_EQ(track.m_pxKeys, nullptr);
}

TEST(ClipSounds, LooksUpTheClipsOwnTable) {
    Tavik_Hierarchy_Anim clip;
    EXPECT_EQ(clip.GetSoundPropertiesFromAnimSoundID(3), nullptr);
    ASSERT_TRUE(clip.AllocateSounds(2));
    // Filled in ascending order of number, the same order the loader gives the tables it reads.
    clip.m_pxSounds[0].m_iSoundNumber = 3;
    clip.m_pxSounds[1].m_iSoundNumber = 7;
    ASSERT_NE(clip.GetSoundPropertiesFromAnimSoundID(7), nullptr);
    // The result points into the clip's own table and is not a copy, so it must not outlive that
    // table.
    EXPECT_EQ(clip.GetSoundPropertiesFromAnimSoundID(7), &clip.m_pxSounds[1]);
    // 5 lies between the two stored numbers, so a search that settled for the nearest entry would
    // fail here.
    EXPECT_EQ(clip.GetSoundPropertiesFromAnimSoundID(5), nullptr);
}

}  // namespace Tavik_Hierarchy_Anim_test_scope
}  // namespace
