// Positioned sound: what one listener hears of a sound (volume, pan, fade) through the radii, the box
// fall-off with and without the sound's orientation, the bounding box and the spatial flag; averaging
// over two listeners; and the range queries callers size their sounds with.
#include <cmath>
#include <functional>
#include <ostream>

#include "tests/engine/sound/SoundSystemFixture.h"

namespace sound_test {
namespace Tavik_Sound_System_Mix_test_scope {
namespace {

constexpr float kHalfPi = 1.5707963f;
constexpr float kPi = 3.1415927f;

// The expected mix for one listener at the origin. Pan runs from 0 on the listener's -x side to 1
// on its +x side when it faces +z, and fade from 0 behind to 1 in front; 0.5 is the middle of
// either.
struct MixCase {
    const char* name;
    Tavik_Vector_3 soundPosition;
    std::function<void(int32_t)> setUp;  // anything beyond radii inner 1, outer 21
    Tavik_Matrix_3x3 listenerOrientation;
    float volume;
    float pan;
    float fade;
};

// GoogleTest finds this by its name and the argument's type. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }

// The test calls setUp for each case, and calling an empty std::function throws, so cases with
// nothing to add pass this.
void Nothing(int32_t) {}

// The extents are measured from the sound outwards on each axis. The outer z extent is kept far
// shorter than x and y, so that turning the box changes what is heard along z.
void Cuboid(int32_t handle) {
    SS::SetSoundUseCuboidFalloff(handle, true);
    SS::SetSoundCuboidParameters(handle, {1.0f, 1.0f, 1.0f}, {10.0f, 10.0f, 2.0f});
}

// A quarter turn about y: the box's long x extent comes to lie along the world's z axis.
void QuarterTurn(int32_t handle) {
    // A quaternion holds the sine and cosine of half the angle, hence the quarter turn divided by
    // 2; w comes last.
    SS::SetSoundOrient(handle, Tavik_Quat(0.0f, std::sin(kHalfPi / 2.0f), 0.0f, std::cos(kHalfPi / 2.0f)));
}

// The box lies in world space and is tested against the listener, not the sound: the cases put the
// sound 11 units ahead, well outside it.
void BoxAroundListener(int32_t handle) {
    SS::SetSoundUseBoundingBox(handle, true);
    SS::SetSoundBoundingBox(handle, Tavik_Bounding_Box(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f));
}

// The listener stands exactly on the box's -x face.
void BoxWithListenerOnItsFace(int32_t handle) {
    SS::SetSoundUseBoundingBox(handle, true);
    SS::SetSoundBoundingBox(handle, Tavik_Bounding_Box(0.0f, 5.0f, -1.0f, 1.0f, -1.0f, 1.0f));
}

class Mix3d : public SoundSystemTest, public testing::WithParamInterface<MixCase> {};

TEST_P(Mix3d, OneListenerAtTheOrigin) {
    const MixCase& c = GetParam();
    PlaceListeners({{{0.0f, 0.0f, 0.0f}, c.listenerOrientation}});
    // The outer radius comes before the inner one here, the reverse of SetSoundRadius. Volume
    // falls in a straight line between them: at 11 units it is (21 - 11) / (21 - 1) = 0.5.
    const int32_t handle = SS::Create3dSound(kSound, &c.soundPosition, 21.0f, 1.0f);
    ASSERT_GE(handle, 0);
    c.setUp(handle);
    // No case expects -1, so a result that is left unwritten fails its check, even in the cases
    // that expect 0.
    float volume = -1.0f;
    float pan = -1.0f;
    float fade = -1.0f;
    // The return value says whether anything is heard. The results are written either way: beyond
    // the outer radius the volume is 0, but pan and fade still tell the direction.
    EXPECT_EQ(SS::Calculate3dVolumePanAndFade(handle, &volume, &pan, &fade), c.volume != 0.0f);
    EXPECT_NEAR(volume, c.volume, 1e-4f);
    EXPECT_NEAR(pan, c.pan, 1e-4f);
    EXPECT_NEAR(fade, c.fade, 1e-4f);
}

// Radii inner 1, outer 21: 11 units away is half volume.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mix3d,
    testing::Values(
        MixCase{"OnTheListener", {0.0f, 0.0f, 0.0005f}, Nothing, FacingZ(), 1.0f, 0.5f, 0.5f},
        MixCase{"Ahead", {0.0f, 0.0f, 11.0f}, Nothing, FacingZ(), 0.5f, 0.5f, 1.0f},
        MixCase{"Behind", {0.0f, 0.0f, -11.0f}, Nothing, FacingZ(), 0.5f, 0.5f, 0.0f},
        MixCase{"PlusXSide", {11.0f, 0.0f, 0.0f}, Nothing, FacingZ(), 0.5f, 1.0f, 0.5f},
        MixCase{"MinusXSide", {-11.0f, 0.0f, 0.0f}, Nothing, FacingZ(), 0.5f, 0.0f, 0.5f},
        MixCase{"AheadOfAListenerFacingX", {11.0f, 0.0f, 0.0f}, Nothing, FacingX(), 0.5f, 0.5f, 1.0f},
        MixCase{"BeyondTheOuterRadius", {0.0f, 0.0f, 30.0f}, Nothing, FacingZ(), 0.0f, 0.5f, 1.0f},
        // Half-way into the inner radius of 4 on the +x side: pan and fade half-way back to 0.5 and 0.5.
        MixCase{"HalfWayIntoTheInnerRadius", {2.0f, 0.0f, 0.0f},
                [](int32_t h) { SS::SetSoundRadius(h, 4.0f, 21.0f); }, FacingZ(), 1.0f, 0.75f, 0.5f},
        MixCase{"InnerRadiusScalesWithTheVolumeSet", {0.0f, 0.0f, 0.5f},
                [](int32_t h) { SS::SetSoundVolume(h, 2.0f); }, FacingZ(), 2.0f, 0.5f, 0.75f},
        MixCase{"NotSpatial", {11.0f, 0.0f, 0.0f}, [](int32_t h) { SS::SetSoundSpatial(h, false); }, FacingZ(),
                0.5f, 0.5f, 1.0f},
        MixCase{"ListenerInsideTheBox", {0.0f, 0.0f, 11.0f}, BoxAroundListener, FacingZ(), 0.5f, 0.5f, 1.0f},
        MixCase{"ListenerOnTheBoxFaceCountsAsInside", {0.0f, 0.0f, 11.0f}, BoxWithListenerOnItsFace, FacingZ(),
                0.5f, 0.5f, 1.0f},
        MixCase{"ListenerOutsideTheBox", {0.0f, 0.0f, 11.0f},
                [](int32_t h) {
                    // The box spans 5 to 6 on each axis and the listener is at the origin. A
                    // listener ruled out by the box adds nothing at all, so pan and fade are 0 too
                    // and not the 0.5 and 1.0 of a sound ahead.
                    SS::SetSoundUseBoundingBox(h, true);
                    SS::SetSoundBoundingBox(h, Tavik_Bounding_Box(5.0f, 6.0f, 5.0f, 6.0f, 5.0f, 6.0f));
                },
                FacingZ(), 0.0f, 0.0f, 0.0f},
        MixCase{"InvertedBoxSilencesTheListenerInside", {0.0f, 0.0f, 11.0f},
                [](int32_t h) {
                    // Inverted, the same box that lets this listener hear the sound in an earlier
                    // case now shuts it out.
                    BoxAroundListener(h);
                    SS::SetSoundInvertBoundingBox(h, true);
                },
                FacingZ(), 0.0f, 0.0f, 0.0f},
        MixCase{"OnTheListenerBeatsTheInvertedBox", {0.0f, 0.0f, 0.0f},
                [](int32_t h) {
                    // The sound is exactly where the listener is. That case is settled before the
                    // box is looked at, which gives full volume in the middle of both pan and
                    // fade.
                    BoxAroundListener(h);
                    SS::SetSoundInvertBoundingBox(h, true);
                },
                FacingZ(), 1.0f, 0.5f, 0.5f},
        // Box inner (1, 1, 1), outer (10, 10, 2); the sound 1.25 ahead: z is a quarter into the fall-off.
        MixCase{"CuboidWithinItsDepth", {0.0f, 0.0f, 1.25f}, Cuboid, FacingZ(), 0.75f, 0.5f, 1.0f},
        MixCase{"CuboidOnItsOuterFace", {0.0f, 0.0f, 2.0f}, Cuboid, FacingZ(), 0.0f, 0.5f, 1.0f},
        MixCase{"CuboidBeyondItsDepth", {0.0f, 0.0f, 5.0f}, Cuboid, FacingZ(), 0.0f, 0.5f, 1.0f},
        MixCase{"CuboidTurnedWithoutUseOrientStaysUnturned", {0.0f, 0.0f, 5.0f},
                [](int32_t h) {
                    // The orientation is stored but not switched on, so the 5 units along z are
                    // still measured against the outer z extent of 2, and the sound is silent.
                    Cuboid(h);
                    QuarterTurn(h);
                },
                FacingZ(), 0.0f, 0.5f, 1.0f},
        // Turned, the 5 units along z lie along the box's x extent: (10 - 5) / (10 - 1).
        MixCase{"OrientedCuboid", {0.0f, 0.0f, 5.0f},
                [](int32_t h) {
                    Cuboid(h);
                    QuarterTurn(h);
                    // This flag is the only difference from the unturned case, and it lifts the
                    // volume from 0 to 5/9.
                    SS::SetSoundUseOrient(h, true);
                },
                FacingZ(), 5.0f / 9.0f, 0.5f, 1.0f},
        MixCase{"OrientationDoesNotTouchRadialSounds", {0.0f, 0.0f, 11.0f},
                [](int32_t h) {
                    // A radius is the same in each direction, so only the distance of 11 counts
                    // and the volume stays at 0.5.
                    QuarterTurn(h);
                    SS::SetSoundUseOrient(h, true);
                },
                FacingZ(), 0.5f, 0.5f, 1.0f}),
    [](const testing::TestParamInfo<MixCase>& info) { return std::string(info.param.name); });

// Each result is the sum over the listeners divided by their number. A listener out of range adds
// no volume, but its pan and fade still count.
TEST_F(SoundSystemTest, TwoListenersAverageWhatEachHears) {
    // The first hears the sound at full volume straight ahead within its inner radius; the second,
    // 100 units along +x and facing +z, is out of range and hears it on its -x side.
    PlaceListeners({{{0.0f, 0.0f, 0.0f}, FacingZ()}, {{100.0f, 0.0f, 0.0f}, FacingZ()}});
    const Tavik_Vector_3 position(0.0f, 0.0f, 0.5f);
    const int32_t handle = SS::Create3dSound(kSound, &position, 20.0f, 1.0f);
    float volume = 0.0f;
    float pan = 0.0f;
    float fade = 0.0f;
    ASSERT_TRUE(SS::Calculate3dVolumePanAndFade(handle, &volume, &pan, &fade));
    // The angle is taken from +z towards +x, and a half circle is spread over 0 to 1. For the
    // offset (-100, 0.5) this gives a pan of about 0.0016 and a fade of about 0.5016, so the
    // averages are near 0.251 and 0.626.
    const float secondPan = (std::atan2(-100.0f, 0.5f) + 2.0f * kPi - 2.0f * kPi + kHalfPi) / kPi;
    const float secondFade = (std::atan2(-100.0f, 0.5f) + 2.0f * kPi - 3.0f * kHalfPi + kHalfPi) / kPi;
    EXPECT_FLOAT_EQ(volume, 0.5f) << "full for one of two listeners is half";
    EXPECT_NEAR(pan, (0.5f + secondPan) / 2.0f, 1e-4f);
    EXPECT_NEAR(fade, (0.75f + secondFade) / 2.0f, 1e-4f);
}

TEST_F(SoundSystemTest, AListenerSkippedByTheInvertedBoxStillCountsInTheAverage) {
    // The first listener stands inside the inverted box; the second hears the sound on its +x side.
    PlaceListeners({{{0.0f, 0.0f, 0.0f}, FacingZ()}, {{50.0f, 0.0f, 0.0f}, FacingZ()}});
    // The sound is 11 units to the second listener's +x side, which alone gives volume 0.5, pan
    // 1.0 and fade 0.5. The first listener adds 0 to all three, and the sums are still divided by
    // 2.
    const Tavik_Vector_3 position(61.0f, 0.0f, 0.0f);
    const int32_t handle = SS::Create3dSound(kSound, &position, 21.0f, 1.0f);
    BoxAroundListener(handle);
    SS::SetSoundInvertBoundingBox(handle, true);
    float volume = 0.0f;
    float pan = 0.0f;
    float fade = 0.0f;
    ASSERT_TRUE(SS::Calculate3dVolumePanAndFade(handle, &volume, &pan, &fade));
    EXPECT_FLOAT_EQ(volume, 0.25f);
    EXPECT_FLOAT_EQ(pan, 0.5f) << "pan 1.0 halved";
    EXPECT_FLOAT_EQ(fade, 0.25f) << "fade 0.5 halved";
}

TEST_F(SoundSystemTest, WithoutListenersEveryPositionedSoundIsSilent) {
    PlaceListeners({});
    const Tavik_Vector_3 position(0.0f, 0.0f, 0.0f);
    const int32_t handle = SS::Create3dSound(kSound, &position, 21.0f, 1.0f);
    // Starts at 1.0 so that the silence checked below has to be written by the call.
    float volume = 1.0f;
    float pan = 1.0f;
    float fade = 1.0f;
    EXPECT_FALSE(SS::Calculate3dVolumePanAndFade(handle, &volume, &pan, &fade));
    EXPECT_EQ(volume, 0.0f);
    EXPECT_FALSE(SS::PlaySound(handle, false)) << "an inaudible one-shot is not started";
    EXPECT_EQ(Record(handle).m_iVoice, -1);
}

// Each axis gives (outer - |offset|) / (outer - inner), held between 0 and 1, and the smallest
// wins. For (-3, 5, 0), x gives (5 - 3) / 4 = 0.5 and y gives (6 - 5) / 4 = 0.25. At 5.5 along x
// the quotient is negative and the result is 0.
TEST_F(SoundSystemTest, CuboidFalloffTakesTheSmallestAxis) {
    const Tavik_Cuboid3dSoundData cuboid{{1.0f, 2.0f, 3.0f}, {5.0f, 6.0f, 7.0f}};
    const struct {
        const char* name;
        Tavik_Vector_3 offset;
        float expected;
    } cases[] = {
        {"inside every inner extent", {0.5f, -1.0f, 2.0f}, 1.0f},
        {"x half-way, y a quarter", {-3.0f, 5.0f, 0.0f}, 0.25f},
        {"exactly on the outer z face", {0.0f, 0.0f, -7.0f}, 0.0f},
        {"beyond x, y inside", {5.5f, 0.0f, 0.0f}, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(SS::GetCuboidVolumeFalloff(&cuboid, &c.offset), c.expected) << c.name;
    }
}

TEST_F(SoundSystemTest, RangeQueriesUseTheNearestListener) {
    // The nearer listener is listed second, so a query that took the first one would fail. At 10.5
    // units with radii 20 and 1 the volume is (20 - 10.5) / 19 = 0.5.
    PlaceListeners({{{100.0f, 0.0f, 0.0f}, FacingZ()}, {{10.5f, 0.0f, 0.0f}, FacingZ()}});
    const Tavik_Vector_3 origin(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(SS::IsPositionInRange(origin, 20.0f, 1.0f), 0.5f);
    EXPECT_EQ(SS::IsPositionInRange(origin, 10.5f, 1.0f), 0.0f) << "the outer radius itself is out of range";
    EXPECT_EQ(SS::IsPositionInRange(origin, 20.0f, 11.0f), 1.0f);
    EXPECT_TRUE(SS::IsSphereInRange(origin, 10.6f));
    EXPECT_FALSE(SS::IsSphereInRange(origin, 10.5f)) << "a listener on the sphere is not inside it";

    PlaceListeners({{{5.0f, 0.0f, 0.0f}, FacingZ()}});
    // Solves the fall-off for the outer radius: inner + (distance - inner) / (1 - volume), here 1
    // + (5 - 1) / 0.5 = 9.
    EXPECT_FLOAT_EQ(SS::GetRequiredOuterRadius(origin, 0.5f, 1.0f), 9.0f);
    EXPECT_FLOAT_EQ(SS::IsPositionInRange(origin, 9.0f, 1.0f), 0.5f) << "the two queries agree";
    EXPECT_EQ(SS::GetRequiredOuterRadius(origin, 0.5f, 6.0f), 20.0f) << "listener within the inner radius";
    // An inner radius of 25 is more than the 20 given above, so the answer moves to one unit
    // beyond it and the outer radius stays the larger.
    EXPECT_EQ(SS::GetRequiredOuterRadius(origin, 0.5f, 25.0f), 26.0f);
    // Put into the formula, a volume of 1.0 divides by zero and 1.5 gives 1 + 4 / -0.5 = -7, so
    // both have to be caught before the division.
    for (const float fFull : {1.0f, 1.5f}) {
        EXPECT_EQ(SS::GetRequiredOuterRadius(origin, fFull, 1.0f), 1.0e30f)
            << "full volume beyond the inner radius needs no finite radius, never a negative one";
    }
}

TEST_F(SoundSystemTest, RangeQueriesWithoutListeners) {
    PlaceListeners({});
    const Tavik_Vector_3 origin(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(SS::IsPositionInRange(origin, 1.0e6f, 1.0f), 0.0f);
    EXPECT_FALSE(SS::IsSphereInRange(origin, 1.0e6f));
    // With nobody listening the nearest distance counts as 1.0e30, and the usual formula is
    // applied to it.
    EXPECT_FLOAT_EQ(SS::GetRequiredOuterRadius(origin, 0.5f, 1.0f), 1.0f + (1.0e30f - 1.0f) / 0.5f);
}

TEST_F(SoundSystemTest, ListenersFollowTheCamerasOnUpdate) {
    // The two cameras differ in place and facing, so a listener that took the wrong camera's
    // values would show.
    PlaceCameras({{{1.0f, 2.0f, 3.0f}, FacingX()}, {{4.0f, 5.0f, 6.0f}, FacingZ()}});
    SS::Update();
    ASSERT_EQ(SS::s_iNumSplitScreens, 2);
    EXPECT_EQ(SS::s_axSoundCentre[0], Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(SS::s_axSoundOrientation[0].m[0][2], 1.0f);
    EXPECT_EQ(SS::s_axSoundCentre[1], Tavik_Vector_3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 1u) << "the camera read last stays current";
}

TEST_F(SoundSystemTest, HardPanFollowsTheViewportsSideOfTheScreen) {
    const struct {
        const char* name;
        Tavik_ViewingArea area;
        float pan;
    } cases[] = {
        {"whole screen", {1.0f, 1.0f, 0.0f, 0.0f}, 0.5f},
        {"left half", {0.5f, 1.0f, 0.0f, 0.0f}, 0.0f},
        {"right half", {0.5f, 1.0f, 0.5f, 0.0f}, 1.0f},
    };
    // A sound without a position takes its pan from the viewport it is tied to: 0.5 for the full
    // width, 0 for the left half and 1 for the right half.
    const int32_t handle = SS::CreateSound(kSound);
    EXPECT_EQ(SS::Get2dPan(handle), 0.5f) << "without hard pan";
    // 6 is 110 in binary and its low two bits are 10, which is why the loop below changes camera
    // 2.
    SS::SetSoundHardPan(handle, 6);  // only the low two bits count: viewport 2
    EXPECT_EQ(Record(handle).m_uFlags & (Sample::FLAG_HARD_PAN | Sample::FLAG_HARD_PAN_VIEWPORT_MASK),
              Sample::FLAG_HARD_PAN | (2u << Sample::FLAG_HARD_PAN_VIEWPORT_SHIFT));
    for (const auto& c : cases) {
        // The area changes after the hard pan was set, so the pan has to be worked out from the
        // camera at each query and not stored with the sound.
        Tavik_Camera::s_axCameraStorage[2].m_xViewingArea = c.area;
        EXPECT_FLOAT_EQ(SS::Get2dPan(handle), c.pan) << c.name;
    }
}

}  // namespace
}  // namespace Tavik_Sound_System_Mix_test_scope
}  // namespace sound_test
