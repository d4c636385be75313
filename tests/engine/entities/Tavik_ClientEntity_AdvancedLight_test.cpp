// The client half of an advanced light, made from its create record: the flicker (on for good with the
// default times, on and off by its times otherwise), the colour and range cycles (fade out, hold, fade
// back, hold; once only without the repeat flag; for good in a hold of -1), the switch, the cutscene
// bit that keeps updates from moving or switching it, parent following (an offset, or a marker of the
// parent's skin), and short records.
#include "engine/entities/Tavik_ClientEntity_AdvancedLight.h"

#include <gtest/gtest.h>

#include <string>

#include "console/disc.h"
#include "console/os.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/entity/Tavik_Message_AdvancedLight_ClientUpdate.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "tests/engine/entities/Tavik_LightTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/SkeletalChunkWriter.h"

namespace light_test {
namespace Tavik_ClientEntity_AdvancedLight_test_scope {
namespace {

using Light = Tavik_ClientEntity_AdvancedLight;
using Create = Tavik_Msg_AdvancedLightCreate;
using Update = Tavik_Message_DestructibleLight_ClientUpdate;

// Light and parent get separate ids because both are looked up by guid. Tests that name a parent
// without making one, or that make a second light, depend on which of these ids is in use at that
// moment.
constexpr uint32_t kGuid = 6400;
constexpr uint32_t kParentGuid = 6490;
constexpr uint16_t kAdvanced = Light::kClassification;
// Frames of a quarter second keep every sum of steps exact.
constexpr float kStep = 0.25f;

// A living lamp at (1, 2, 3) with a corona; on the 0 to 255 scale its colour is grey, and the cycles run
// from a red second colour to a blue first one at brightness 1 (so 255 becomes 0.5 on the photon).
Create LivingLight(uint32_t flags = Light::kFlagActive) {
    Create record;
    // Updates in the tests carry 30, 10 or 0 health, so a reading of 50 shows that an update was
    // not taken.
    record.m_xUpdate.m_xPhysical.m_fHealth = 50.0f;
    record.m_xUpdate.m_xPhysical.m_xPosition = {1.0f, 2.0f, 3.0f};
    // Differs from both ends of the range cycle tested below (2 and 10), so a range of 6 on the
    // first frame shows that the cycle has not written its own value yet.
    record.m_xUpdate.m_fRange = 6.0f;
    record.m_xUpdate.m_fBrightness = 1.0f;
    record.m_xUpdate.m_ucLightFlags = Update::kLightHasCorona;
    // Green of the first colour stays at the record's default. The cycle tests compare red and
    // blue only, so it does not affect them.
    record.m_xSettings.m_afFirstColour[0] = 0.0f;
    record.m_xSettings.m_afFirstColour[2] = 255.0f;
    record.m_xSettings.m_afSecondColour[0] = 255.0f;
    record.m_xSettings.m_afSecondColour[1] = 0.0f;
    record.m_xSettings.m_afSecondColour[2] = 0.0f;
    // Replaces the whole flag word, so a caller that adds a cycle or follow flag has to pass
    // kFlagActive as well or the light starts switched off.
    record.m_uAdvancedFlags = flags;
    return record;
}

// Drives a light the way the game would: records go in as serialised messages, and results are
// read back from the photon and corona rather than from the settings. The frame helpers advance
// the light by kStep each time, so a frame count divided by four is the time in seconds.
class ClientAdvancedLights : public LightWorld {
protected:
    // Sends the record under kGuid and then finds the light by that id, so an earlier light with
    // the same id must be destroyed and flushed first. A function that returns a value cannot use
    // ASSERT, so a missing light is only recorded here and each caller has to assert on the
    // pointer before using it.
    static Light* Make(const Create& record) {
        SendToClient(kGuid, Create::kMessageID, kAdvanced, Written(record));
        Light* const light = Client<Light>(kGuid);
        EXPECT_NE(light, nullptr);
        return light;
    }
    // Tests that send more than one update to a light pass a rising time, 1 and then 2.
    static void SendUpdate(const Update& update, float time) {
        SendToClient(kGuid, Light::kMessageClientUpdate, kAdvanced, Written(update), time);
    }
    // A light without a photon counts as off, so this also works for lights that were not set up
    // or have died. Tests that need to tell "off" from "no photon" check GetPhoton themselves.
    static bool PhotonOn(const Light& light) {
        return light.GetPhoton() != nullptr && (light.GetPhoton()->m_uFlags & Tavik_Photon::FLAG_ON) != 0;
    }
    // Looks the corona up by handle in the shared handler. A handle that finds nothing reads as
    // not shown, matching PhotonOn for a light with no photon.
    static bool CoronaShown(const Light& light) {
        const Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(light.GetCoronaHandle());
        return corona != nullptr && (corona->m_uFlags & Tavik_Corona::FLAG_HIDDEN) == 0;
    }
    // "1" for each frame the photon was on after it, "0" for off.
    static std::string RunFlicker(Light& light, int frames) {
        // Character n of the result is the state after frame n, not before it, so the first
        // character already includes whatever the first frame switched. The corona is compared on
        // each frame, which checks the pairing in every test that uses this helper.
        std::string seen;
        for (int frame = 0; frame < frames; ++frame) {
            ClientFrame(light, kStep);
            seen += PhotonOn(light) ? '1' : '0';
            EXPECT_EQ(PhotonOn(light), CoronaShown(light)) << "the corona goes with the photon";
        }
        return seen;
    }
    // The photon's red and blue after each frame.
    static std::vector<std::pair<float, float>> RunColours(Light& light, int frames) {
        // Reads the photon without a null check, so the light must be alive and set up for the
        // whole run.
        std::vector<std::pair<float, float>> seen;
        for (int frame = 0; frame < frames; ++frame) {
            ClientFrame(light, kStep);
            seen.emplace_back(light.GetPhoton()->m_fRed, light.GetPhoton()->m_fBlue);
        }
        return seen;
    }
};

// Runs no frame, so everything checked here comes from handling the create message alone. That is
// also why the parent guid can name a body this test does not make: nothing is followed yet, and
// the photon stays at the record's position.
TEST_F(ClientAdvancedLights, TheCreateRecordLightsThePhotonAndCoronaAndSetsTheClientUp) {
    Create record = LivingLight(Light::kFlagActive | Light::kFlagFollowOrientation);
    record.m_xUpdate.m_ucLightFlags |= Update::kLightPhotonConfinedToBox | Update::kLightNotOnLevelGeometry;
    record.m_xUpdate.m_xPhotonBox = Tavik_Bounding_Box(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    record.m_xUpdate.m_afColour[0] = 102.0f;
    record.m_xUpdate.m_fBrightness = 2.5f;
    record.m_uParentGuid = kParentGuid;
    // The comparison with GetAdvancedFlags below is exact, so one of these extra bits getting
    // through would fail it.
    record.m_uAdvancedFlags |= 0x0F000000u;  // not advanced flags: dropped
    Light* const light = Make(record);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetClassification(), 17);
    EXPECT_EQ(Light::s_xList.FindObject(kGuid), light);
    EXPECT_EQ(light->GetAdvancedFlags(), Light::kFlagActive | Light::kFlagFollowOrientation);
    EXPECT_FALSE(light->IsDrivenByCutscene());
    EXPECT_EQ(light->GetParentGuid(), kParentGuid);
    EXPECT_FLOAT_EQ(light->GetHealth(), 50.0f);

    const Tavik_Photon* const photon = light->GetPhoton();
    ASSERT_NE(photon, nullptr);
    EXPECT_EQ(photon->m_xPosition, Tavik_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(photon->m_fRange, 6.0f);
    EXPECT_FLOAT_EQ(photon->m_fRed, 0.5f) << "102 * 2.5 / 255 / 2";
    // Compares the whole word, so a flag set without being asked for fails as well as a missing
    // one. FLAG_ON is already there before the first frame.
    EXPECT_EQ(photon->m_uFlags, Tavik_Photon::FLAG_ON | Tavik_Photon::FLAG_BOX | Tavik_Photon::FLAG_NOT_FOR_LEVEL_GEOMETRY);
    EXPECT_EQ(photon->m_xBoundingBox, record.m_xUpdate.m_xPhotonBox);
    EXPECT_NE(light->GetCoronaHandle(), -1);
    // Both cycles begin as if a return had just finished. The first frame leaves this state, going
    // to the outward fade if there are hold times and to kStateNoCycle if there are none.
    EXPECT_EQ(light->GetColourState(), Light::kStateHoldAfterReturn);
    EXPECT_EQ(light->GetRangeState(), Light::kStateHoldAfterReturn);
}

// ---- Flicker ------------------------------------------------------------------------------------------------

TEST_F(ClientAdvancedLights, WithTheDefaultTimesTheLightIsOnFromItsFirstFrameAndNeverFlickers) {
    Light* const light = Make(LivingLight());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(RunFlicker(*light, 12), std::string(12, '1'));
    // A phase length of -1 is one that does not end, the same value an on time or a hold uses for
    // "never".
    EXPECT_FLOAT_EQ(light->GetFlickerPhaseLength(), -1.0f);
}

// Trace with 0.25 s frames: frame 1 starts the off phase, frames 2 and 3 bring it to 0.25 and 0.5,
// and frame 4 reaches 0.75, which is more than 0.5, so the light goes on. On lasts until frame 8,
// where 1.0 passes 0.75. A phase therefore shows for one frame more than its length divided by the
// step: three frames off, four on.
TEST_F(ClientAdvancedLights, FlickerTimesSwitchThePhotonAndTheCoronaTogether) {
    Create record = LivingLight();
    // Equal minimum and maximum leave a single possible length, which makes the frame pattern
    // predictable.
    record.m_xSettings.m_fOffTimeMin = record.m_xSettings.m_fOffTimeMax = 0.5f;
    record.m_xSettings.m_fOnTimeMin = record.m_xSettings.m_fOnTimeMax = 0.75f;
    Light* const light = Make(record);
    ASSERT_NE(light, nullptr);
    // The first frame ends the empty first phase: off for 0.5 s (ends when more than 0.5 s has run), then
    // on for 0.75 s.
    EXPECT_EQ(RunFlicker(*light, 13), "0001111000111");
}

// Frame 1 starts the off phase and frame 2 brings it to exactly 0.25, which does not end it. Frame
// 3 does, hence two dark frames before the light stays on.
TEST_F(ClientAdvancedLights, AnOnTimeOfNeverKeepsTheLightOnAfterItsFirstOffPhase) {
    Create record = LivingLight();
    record.m_xSettings.m_fOffTimeMin = record.m_xSettings.m_fOffTimeMax = 0.25f;
    record.m_xSettings.m_fOnTimeMin = record.m_xSettings.m_fOnTimeMax = -1.0f;
    Light* const light = Make(record);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(RunFlicker(*light, 8), "00111111");
}

// ---- Colour and range cycles ---------------------------------------------------------------------------------

using Colours = std::vector<std::pair<float, float>>;

// Both values of each A and B pair are the same, so each phase has one fixed length. Each fade
// takes 1 s, four frames, and moves red and blue by 0.125 a frame.
Create CyclingColour(uint32_t flags, float holdAtFirst, float holdAtSecond) {
    Create record = LivingLight(flags);
    record.m_xSettings.m_fColourFadeToFirstA = record.m_xSettings.m_fColourFadeToFirstB = 1.0f;
    record.m_xSettings.m_fColourFadeToSecondA = record.m_xSettings.m_fColourFadeToSecondB = 1.0f;
    record.m_xSettings.m_fColourHoldAtFirstA = record.m_xSettings.m_fColourHoldAtFirstB = holdAtFirst;
    record.m_xSettings.m_fColourHoldAtSecondA = record.m_xSettings.m_fColourHoldAtSecondB = holdAtSecond;
    return record;
}

// Red 0.5 is the second colour, blue 0.5 the first.
const Colours kFadeToFirst = {{0.0f, 0.0f} /* the first frame starts the fade */,
                              {0.375f, 0.125f}, {0.25f, 0.25f}, {0.125f, 0.375f}, {0.0f, 0.5f}, {0.0f, 0.5f}};

TEST_F(ClientAdvancedLights, WithoutRepeatTheColourFadesOnceToTheFirstAndStays) {
    Light* const light = Make(CyclingColour(Light::kFlagActive, 0.5f, 0.5f));
    ASSERT_NE(light, nullptr);
    // Blackens the photon first, so that the (0, 0) expected after frame 1 proves that this frame
    // only starts the fade and writes no colour.
    light->SetPhotonAndCoronaColour(0.0f, 0.0f, 0.0f);
    // Frame 2 is a quarter of the way: red 0.5 * 0.75 = 0.375 and blue 0.5 * 0.25 = 0.125. Frame 5
    // reaches the first colour at 1.0 s, and frame 6 passes 1.0 s and starts the hold. The floats
    // can be compared exactly because all these values are binary fractions.
    EXPECT_EQ(RunColours(*light, 6), kFadeToFirst);
    EXPECT_EQ(light->GetColourState(), Light::kStateHoldAfterOutward);
    // Twenty frames are 5 s, ten times the hold, so a cycle that went on would have left the first
    // colour by now.
    const Colours rest = RunColours(*light, 20);
    EXPECT_EQ(rest, Colours(20, {0.0f, 0.5f}));
    EXPECT_EQ(light->GetColourState(), Light::kStateHoldAfterOutward);
}

// The two runs are one timeline. Frame 6 of the first run starts the hold, so the second run opens
// with the hold at 0.25 s.
TEST_F(ClientAdvancedLights, WithRepeatTheColourHoldsThenFadesBackToTheSecond) {
    Light* const light = Make(CyclingColour(Light::kFlagActive | Light::kFlagColourCycleRepeats, 0.5f, 0.5f));
    ASSERT_NE(light, nullptr);
    light->SetPhotonAndCoronaColour(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(RunColours(*light, 6), kFadeToFirst);
    // The hold at the first colour lasts 0.5 s (it ends on its third frame), then the fade back begins.
    const Colours back = RunColours(*light, 8);
    // The third entry is the frame that ends the hold. Like the first frame of the outward fade it
    // leaves the colour as it was, so the first change shows one frame later. The eighth entry
    // ends the return fade and starts the hold at the second colour.
    const Colours expected = {{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}, {0.125f, 0.375f},
                              {0.25f, 0.25f}, {0.375f, 0.125f}, {0.5f, 0.0f}, {0.5f, 0.0f}};
    EXPECT_EQ(back, expected);
    EXPECT_EQ(light->GetColourState(), Light::kStateHoldAfterReturn);
}

TEST_F(ClientAdvancedLights, AHoldOfNeverEndsTheColourCycleForGood) {
    // Repeating, but the hold at the first colour never ends.
    Light* const light = Make(CyclingColour(Light::kFlagActive | Light::kFlagColourCycleRepeats, -1.0f, 0.5f));
    ASSERT_NE(light, nullptr);
    // The colours are not needed here. The six frames only bring the light through the fade and
    // into its hold.
    RunColours(*light, 6);
    EXPECT_EQ(light->GetColourState(), Light::kStateHoldAfterOutward);
    EXPECT_FLOAT_EQ(light->GetColourPhaseLength(), -1.0f);
    EXPECT_EQ(RunColours(*light, 40), Colours(40, {0.0f, 0.5f}));
    EXPECT_EQ(light->GetColourState(), Light::kStateHoldAfterOutward);

    // The same with the hold at the second colour, met after a full cycle: it rests at the second colour.
    Light* const other = light;
    // The next light uses the same guid, so this one has to leave the entity system before the
    // second create message is sent. Marking it is not enough; the flush removes it, and neither
    // pointer may be used after that.
    other->SetAsDestroyed();
    Tavik_Entity_System::FlushDestroyList();
    Light* const returning = Make(CyclingColour(Light::kFlagActive | Light::kFlagColourCycleRepeats, 0.5f, -1.0f));
    ASSERT_NE(returning, nullptr);
    // Fourteen frames cover one full cycle: six to reach the hold at the first colour and eight to
    // come back, as in the repeat test above.
    RunColours(*returning, 14);
    EXPECT_EQ(returning->GetColourState(), Light::kStateHoldAfterReturn);
    EXPECT_EQ(RunColours(*returning, 40), Colours(40, {0.5f, 0.0f}));
}

// The range runs the opposite way to the colour: its outward fade goes from the first value to the
// second, whereas the colour's goes from the second to the first. The same state names therefore
// stand for different ends of the two cycles.
TEST_F(ClientAdvancedLights, TheRangeCyclesFromTheFirstRangeToTheSecond) {
    Create record = LivingLight(Light::kFlagActive | Light::kFlagRangeCycleRepeats);
    record.m_xSettings.m_fFirstRange = 2.0f;
    record.m_xSettings.m_fSecondRange = 10.0f;
    record.m_xSettings.m_fRangeFadeToSecondA = record.m_xSettings.m_fRangeFadeToSecondB = 1.0f;
    record.m_xSettings.m_fRangeFadeToFirstA = record.m_xSettings.m_fRangeFadeToFirstB = 0.5f;
    record.m_xSettings.m_fRangeHoldAtSecondA = record.m_xSettings.m_fRangeHoldAtSecondB = 0.25f;
    // The hold after the return does not end, so the cycle stops at 2 although the repeat flag is
    // set.
    record.m_xSettings.m_fRangeHoldAtFirstA = record.m_xSettings.m_fRangeHoldAtFirstB = -1.0f;
    Light* const light = Make(record);
    ASSERT_NE(light, nullptr);
    std::vector<float> ranges;
    for (int frame = 0; frame < 12; ++frame) {
        ClientFrame(*light, kStep);
        ranges.push_back(light->GetPhoton()->m_fRange);
    }
    // Starts the fade; out to 10 over 1 s; holds 0.25 s; back to 2 over 0.5 s; rests at 2 for good.
    const std::vector<float> expected = {6.0f, 4.0f, 6.0f, 8.0f, 10.0f, 10.0f, 10.0f, 10.0f, 6.0f, 2.0f, 2.0f, 2.0f};
    // The first 6 is the record's own range. Then 2 + 8 * 0.25 = 4, and so on up to 10 on frame 5.
    // Frame 6 starts the hold, frame 7 brings it to 0.25 without ending it, and frame 8 ends it,
    // so 10 is seen four times. The return covers 8 in two frames: 6, then 2.
    EXPECT_EQ(ranges, expected);
    EXPECT_EQ(light->GetRangeState(), Light::kStateHoldAfterReturn);
    EXPECT_EQ(light->GetColourState(), Light::kStateNoCycle) << "no colour hold times: no colour cycle";
}

TEST_F(ClientAdvancedLights, WithoutCyclesTheUpdatesSetRangeAndColour) {
    Light* const light = Make(LivingLight());
    ASSERT_NE(light, nullptr);
    // One frame is needed to settle both cycles in kStateNoCycle. Before it they are still in
    // their starting state, which is not the case this test is about.
    ClientFrame(*light, kStep);
    ASSERT_EQ(light->GetColourState(), Light::kStateNoCycle);
    ASSERT_EQ(light->GetRangeState(), Light::kStateNoCycle);
    Update update = LivingLight().m_xUpdate;
    update.m_fRange = 12.0f;
    update.m_afColour[1] = 255.0f;
    update.m_fBrightness = 4.0f;
    // An update carries the switch along with the values, so without this bit it would also turn
    // the light off.
    update.m_ucAdvancedFlags = Update::kAdvancedActive;
    SendUpdate(update, 1.0f);
    EXPECT_FLOAT_EQ(light->GetPhoton()->m_fRange, 12.0f);
    // 255 * 4 / 255 / 2 = 2, so the photon's colour can exceed 1. The corona's green, checked
    // below, is 1 for the same update.
    EXPECT_FLOAT_EQ(light->GetPhoton()->m_fGreen, 2.0f);
    const Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(light->GetCoronaHandle());
    ASSERT_NE(corona, nullptr);
    EXPECT_FLOAT_EQ(corona->m_afColour[1], 1.0f);
}

TEST_F(ClientAdvancedLights, WhileACycleRunsTheUpdatesLeaveItsValueAlone) {
    Create record = CyclingColour(Light::kFlagActive, 0.5f, 0.5f);
    // One hold time is enough for the range to count as cycling, even with no range fade times set
    // by this test.
    record.m_xSettings.m_fRangeHoldAtFirstA = 1.0f;
    Light* const light = Make(record);
    ASSERT_NE(light, nullptr);
    ClientFrame(*light, kStep);
    // Taken after the frame that starts the cycles. No frame runs between here and the checks, so
    // a difference could only come from the update itself.
    const float red = light->GetPhoton()->m_fRed;
    const float range = light->GetPhoton()->m_fRange;
    Update update = record.m_xUpdate;
    update.m_fRange = 99.0f;
    update.m_afColour[0] = 17.0f;
    update.m_ucAdvancedFlags = Update::kAdvancedActive;
    SendUpdate(update, 1.0f);
    EXPECT_FLOAT_EQ(light->GetPhoton()->m_fRed, red);
    EXPECT_FLOAT_EQ(light->GetPhoton()->m_fRange, range);
}

// ---- Switching and cutscenes -----------------------------------------------------------------------------

TEST_F(ClientAdvancedLights, AnInactiveLightIsDarkUntilSwitchedOn) {
    Light* const light = Make(LivingLight(0));
    ASSERT_NE(light, nullptr);
    // The default flicker times would show the light on from its first frame, so the darkness here
    // comes from the switch alone.
    EXPECT_EQ(RunFlicker(*light, 3), "000");

    Update update = LivingLight().m_xUpdate;
    update.m_ucAdvancedFlags = Update::kAdvancedActive;
    SendUpdate(update, 1.0f);
    EXPECT_TRUE(light->IsActive());
    EXPECT_EQ(RunFlicker(*light, 2), "11");

    // No frame runs between the switch and the checks: the call must change the photon and the
    // corona at once, in both directions.
    light->ClientSideActivate(false);
    EXPECT_FALSE(light->IsActive());
    EXPECT_FALSE(PhotonOn(*light));
    EXPECT_FALSE(CoronaShown(*light));
    light->ClientSideActivate(true);
    EXPECT_TRUE(PhotonOn(*light));
    EXPECT_TRUE(CoronaShown(*light));
}

TEST_F(ClientAdvancedLights, WhileACutsceneDrivesTheLightUpdatesNeitherMoveNorSwitchIt) {
    Light* const light = Make(LivingLight());
    ASSERT_NE(light, nullptr);
    light->SetDrivenByCutscene(true);
    // Moves the light away from both the record's position and the one in the update, so each
    // possible source of the final position can be told apart.
    light->SetPositionAndOrientation({7.0f, 8.0f, 9.0f}, Tavik_Matrix_3x3());

    Update update = LivingLight().m_xUpdate;
    update.m_xPhysical.m_xPosition = {-5.0f, -5.0f, -5.0f};
    update.m_xPhysical.m_fHealth = 30.0f;
    // Asks for a switch-off, along with the new position and health above. All three must be held
    // back while the cutscene flag is set.
    update.m_ucAdvancedFlags = 0;
    SendUpdate(update, 1.0f);
    // The frame matters as much as the message: it must not pull the light or its photon towards
    // the update's position.
    ClientFrame(*light, kStep);
    EXPECT_TRUE(light->IsActive());
    EXPECT_TRUE(PhotonOn(*light));
    EXPECT_FLOAT_EQ(light->GetHealth(), 50.0f) << "the body's update waits for the cutscene";
    EXPECT_EQ(light->GetCurrentPosition(), Tavik_Vector_3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(light->GetPhoton()->m_xPosition, Tavik_Vector_3(7.0f, 8.0f, 9.0f));

    // Sending the same update again shows that only the flag kept it out. The ignored one was not
    // stored and applied later, so a fresh update is what brings the new state.
    light->SetDrivenByCutscene(false);
    SendUpdate(update, 2.0f);
    EXPECT_FALSE(light->IsActive());
    EXPECT_FLOAT_EQ(light->GetHealth(), 30.0f);
}

TEST_F(ClientAdvancedLights, SetPositionAndOrientationMovesBodyPhotonAndCoronaAtOnce) {
    Light* const light = Make(LivingLight());
    ASSERT_NE(light, nullptr);
    Tavik_Matrix_3x3 turned;
    // Negating the x and z diagonal entries of the default matrix gives a half turn about y.
    turned.m[0][0] = -1.0f;
    turned.m[2][2] = -1.0f;
    light->SetPositionAndOrientation({4.0f, 0.0f, -4.0f}, turned);
    EXPECT_EQ(light->GetCurrentPosition(), Tavik_Vector_3(4.0f, 0.0f, -4.0f));
    EXPECT_FLOAT_EQ(light->GetCurrentOrientation().m[2][2], -1.0f);
    // No frame has run since the move, so the photon and the corona were moved by the call itself.
    EXPECT_EQ(light->GetPhoton()->m_xPosition, Tavik_Vector_3(4.0f, 0.0f, -4.0f));
    const Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(light->GetCoronaHandle());
    ASSERT_NE(corona, nullptr);
    EXPECT_EQ(corona->m_xPosition, Tavik_Vector_3(4.0f, 0.0f, -4.0f));
}

// ---- Parent following -------------------------------------------------------------------------------------

class ClientParentFollowing : public ClientAdvancedLights {
protected:
    // The base must come first, because the parent is an entity made in the world it prepares.
    // Followers find the parent by guid, so it has to exist before a follower's first frame.
    void SetUp() override {
        ClientAdvancedLights::SetUp();
        m_pxParent = ClientBody::Make(kParentGuid);
        // A quarter turn about y: x goes to -z.
        m_xTurn.m[0][0] = 0.0f;
        m_xTurn.m[0][2] = 1.0f;
        m_xTurn.m[2][0] = -1.0f;
        m_xTurn.m[2][2] = 0.0f;
        m_pxParent->TeleportTo({10.0f, 0.0f, -4.0f}, m_xTurn);
    }
    // The parent guid is a parameter so that a test can name a missing body or the light itself.
    // The null check leaves a failed create to the caller's ASSERT instead of crashing here.
    Light* MakeFollower(uint32_t flags, uint32_t parent = kParentGuid) {
        Create record = LivingLight(flags);
        record.m_uParentGuid = parent;
        record.m_xOffset = {2.0f, 0.0f, 0.0f};
        Light* const light = Make(record);
        if (light != nullptr) {
            // Puts the light at a spot that neither the record nor the parent would give, so one
            // that fails to follow is seen at (1, 1, 1).
            light->SetPositionAndOrientation({1.0f, 1.0f, 1.0f}, Tavik_Matrix_3x3());
        }
        return light;
    }
    ClientBody* m_pxParent = nullptr;
    Tavik_Matrix_3x3 m_xTurn;
};

TEST_F(ClientParentFollowing, TheLightTakesTheParentsPoseAndTurnedOffset) {
    Light* const light = MakeFollower(Light::kFlagActive | Light::kFlagFollowOrientation);
    ASSERT_NE(light, nullptr);
    ClientFrame(*light, kStep);
    // The turn takes the offset (2, 0, 0) to (0, 0, -2), and adding the parent's (10, 0, -4) gives
    // (10, 0, -6).
    const Tavik_Vector_3 expected(10.0f, 0.0f, -6.0f);
    EXPECT_EQ(light->GetCurrentPosition(), expected);
    EXPECT_FLOAT_EQ(light->GetCurrentOrientation().m[2][0], -1.0f) << "the parent's orientation";
    EXPECT_EQ(light->GetPhoton()->m_xPosition, expected);
    const Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(light->GetCoronaHandle());
    ASSERT_NE(corona, nullptr);
    EXPECT_EQ(corona->m_xPosition, expected);

    // Next frame the parent's pose comes through its interpolator, which keeps the turn as a quaternion.
    m_pxParent->TeleportTo({0.0f, 3.0f, 0.0f}, m_xTurn);
    ClientFrame(*light, kStep);
    const Tavik_Vector_3 moved = light->GetPhoton()->m_xPosition;
    // Parent (0, 3, 0) plus the turned offset (0, 0, -2). Going through a quaternion costs a
    // little precision, hence a tolerance where the first frame was compared exactly.
    EXPECT_NEAR(moved.x, 0.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 3.0f, 1e-5f);
    EXPECT_NEAR(moved.z, -2.0f, 1e-5f);
}

TEST_F(ClientParentFollowing, WithoutTheOrientationFlagTheLightKeepsItsOwnOrientation) {
    Light* const light = MakeFollower(Light::kFlagActive);
    ASSERT_NE(light, nullptr);
    ClientFrame(*light, kStep);
    // Without the flag the offset is not turned either: (10, 0, -4) + (2, 0, 0) = (12, 0, -4),
    // where the flagged light stands at (10, 0, -6).
    EXPECT_EQ(light->GetCurrentPosition(), Tavik_Vector_3(12.0f, 0.0f, -4.0f));
    EXPECT_FLOAT_EQ(light->GetCurrentOrientation().m[0][0], 1.0f);
}

// Following must not depend on the switch, or a light turned on later would appear at an old
// place. The photon of a switched-off light still exists and is moved; only its on flag is clear.
TEST_F(ClientParentFollowing, AnInactiveLightStillFollows) {
    Light* const light = MakeFollower(0);
    ASSERT_NE(light, nullptr);
    ClientFrame(*light, kStep);
    EXPECT_FALSE(PhotonOn(*light));
    EXPECT_EQ(light->GetPhoton()->m_xPosition, Tavik_Vector_3(12.0f, 0.0f, -4.0f));
}

TEST_F(ClientParentFollowing, AMissingDestroyedOrSelfParentLeavesTheLightWhereItIs) {
    // The order matters: the unused id is tried while the parent is alive, then the parent is
    // marked as destroyed, and last the light names itself.
    for (uint32_t parent : {kParentGuid + 1, kParentGuid, kGuid}) {
        if (parent == kParentGuid) {
            // Only marked here, not flushed, so the light's frame runs while the parent is still
            // waiting to be removed. The flush at the end of this pass takes it away, and
            // m_pxParent is not used afterwards.
            m_pxParent->SetAsDestroyed();
        }
        Light* const light = MakeFollower(Light::kFlagActive, parent);
        ASSERT_NE(light, nullptr);
        ClientFrame(*light, kStep);
        EXPECT_EQ(light->GetCurrentPosition(), Tavik_Vector_3(1.0f, 1.0f, 1.0f)) << "parent " << parent;
        // Each pass makes its light under kGuid, so this one must be gone before the next create
        // message.
        light->SetAsDestroyed();
        Tavik_Entity_System::FlushDestroyList();
    }
}

// A parent with a skin: the rifle of the animation tests, a lamp marker on its barrel (bone 1, 0.5 ahead
// of the grip) 0.3 further on, posed at rest and placed at (10, 0, -4) turned a quarter about y.
class ClientMarkerFollowing : public ClientAdvancedLights {
protected:
    static constexpr const char* kSkin = "tolvo_lamp_rifle";
    static constexpr const char* kMarker = "marker_lamp";

    // Order counts: the disc folder is set before file access starts, the skin file is written
    // before it is loaded, and the skin is loaded before the parent looks it up by hash. A failed
    // ASSERT in here makes GoogleTest skip the test body but still run TearDown.
    void SetUp() override {
        ClientAdvancedLights::SetUp();
        console::os::SetReportSink([](const char*) {});
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Animation_System::Initialise();
        tools::ChunkWriter chunks;
        tools::SkeletalChunkWriter::Skin(
            chunks, {.name = kSkin, .parents = {-1, 0}, .restFrames = {{{0.0f, 0.0f, 0.0f}, {}}, {{0.0f, 0.0f, 0.5f}, {}}}});
        // The position is relative to bone 1, which itself rests 0.5 along z from bone 0. The
        // marker therefore stands 0.8 from the root.
        tools::SkeletalChunkWriter::MarkerPoints(chunks, kSkin, {{.position = {0.0f, 0.0f, 0.3f}, .bone = 1, .name = kMarker}});
        chunks.Terminator();
        m_xDisc.WriteFile("lamp_rifle.tvkBE",
                          tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
        ASSERT_TRUE(LoadTavikFile("lamp_rifle.tvkBE"));

        m_pxParent = ClientBody::Make(kParentGuid);
        m_pxParent->GetShapeInstance().SetSkinAndAnimID(Tavik_GetHashID(kSkin), 0, 0, 0.0f);
        Tavik_Animation* const animation = m_pxParent->GetAnimation();
        ASSERT_NE(animation, nullptr);
        const Tavik_Hierarchy_Skin* const skin = animation->GetSkin();
        ASSERT_NE(skin, nullptr);
        Tavik_Hierarchy_Tween& tween = animation->GetTweenStore();
        // The marker hangs on bone 1, so the pose needs at least two bones.
        ASSERT_GE(tween.GetNumberOfBones(), 2u);
        for (int32_t bone = 0; bone < skin->m_iNumBones; ++bone) {
            // Fills in the rest pose by hand, in place of playing an animation.
            tween.m_pxOutputFrames[bone] = skin->m_pxRestFrames[bone];
        }
        // The pose has to be marked valid because it was written directly. The world-space bit is
        // cleared since the rest frames are relative to the parent, whose position and orientation
        // still have to be applied.
        tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
        tween.m_uHeader &= ~Tavik_Hierarchy_Tween::HEADER_WORLD_SPACE;
        m_xTurn.FromAxisAngle({0.0f, 1.0f, 0.0f}, 1.5707963f);
        // Placed on the animation itself, not with TeleportTo as in the offset tests, because the
        // marker's place is worked out from the animation's pose.
        animation->m_xPosition = {10.0f, 0.0f, -4.0f};
        animation->m_xOrientation = m_xTurn;
    }
    void TearDown() override {
        // The entities go first: the parent's animation uses the skin.
        ClientAdvancedLights::TearDown();
        // Undone in reverse order of SetUp. The folder and the report sink are set through global
        // calls and would otherwise carry over into later tests.
        Tavik_Animation_System::Reset();
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
    }
    Light* MakeFollower(uint32_t flags, uint32_t marker) {
        Create record = LivingLight(flags);
        record.m_uParentGuid = kParentGuid;
        // Large enough to be noticed: a light that added it to the marker would miss the expected
        // position by 5 on each axis.
        record.m_xOffset = {5.0f, 5.0f, 5.0f};  // not used with a marker
        record.m_uParentMarkerHash = marker;
        Light* const light = Make(record);
        if (light != nullptr) {
            light->SetPositionAndOrientation({1.0f, 1.0f, 1.0f}, Tavik_Matrix_3x3());
        }
        return light;
    }
    Tavik_Vector_3 MarkerInWorld() const {
        // 0.8 is the barrel's 0.5 plus the marker's 0.3. Turning it with m_xTurn itself keeps the
        // expected point in step with the parent's rotation.
        return Tavik_Vector_3(10.0f, 0.0f, -4.0f) + m_xTurn.ToMatrix() * Tavik_Vector_3(0.0f, 0.0f, 0.8f);
    }

    tools::ScratchDisc m_xDisc;
    ClientBody* m_pxParent = nullptr;
    Tavik_Quat m_xTurn;
};

// Used for the marker tests, where positions pass through quaternion and bone arithmetic and are
// not exact. EXPECT on each axis reports all the wrong ones, not just the first.
void ExpectNear(const Tavik_Vector_3& actual, const Tavik_Vector_3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(ClientMarkerFollowing, TheLightStandsAtTheParentsMarkerAndTakesItsOrientationWhenFlagged) {
    Light* const light = MakeFollower(Light::kFlagActive | Light::kFlagFollowOrientation, Tavik_GetHashID(kMarker));
    ASSERT_NE(light, nullptr);
    ClientFrame(*light, kStep);
    ExpectNear(light->GetCurrentPosition(), MarkerInWorld());
    ExpectNear(light->GetPhoton()->m_xPosition, MarkerInWorld());
    const Tavik_Matrix_3x3 expected = m_xTurn.ToMatrix();
    // A quarter turn about y puts its sine in these two entries, which are 0 without a turn, so
    // they show whether the orientation was taken. The rest frames add no rotation of their own,
    // so the parent's turn is the expected result.
    EXPECT_NEAR(light->GetCurrentOrientation().m[0][2], expected.m[0][2], 1e-4f);
    EXPECT_NEAR(light->GetCurrentOrientation().m[2][0], expected.m[2][0], 1e-4f);
}

TEST_F(ClientMarkerFollowing, WithoutTheOrientationFlagOnlyTheMarkersPositionIsTaken) {
    Light* const light = MakeFollower(Light::kFlagActive, Tavik_GetHashID(kMarker));
    ASSERT_NE(light, nullptr);
    ClientFrame(*light, kStep);
    // Unlike a plain offset, the marker's position includes the parent's turn even without the
    // flag. Only the light's own orientation is left alone.
    ExpectNear(light->GetCurrentPosition(), MarkerInWorld());
    EXPECT_FLOAT_EQ(light->GetCurrentOrientation().m[0][0], 1.0f);
}

TEST_F(ClientMarkerFollowing, AMarkerTheParentDoesNotHaveLeavesTheLightWhereItIs) {
    Light* const light = MakeFollower(Light::kFlagActive | Light::kFlagFollowOrientation, Tavik_GetHashID("marker_none"));
    ASSERT_NE(light, nullptr);
    ClientFrame(*light, kStep);
    // There is no fallback to the parent's position or to the offset: with an unknown marker the
    // light is not moved.
    ExpectNear(light->GetCurrentPosition(), {1.0f, 1.0f, 1.0f});
}

// ---- Records cut short, and a dead light ----------------------------------------------------------------------

TEST_F(ClientAdvancedLights, AShortCreateRecordIsHandledButSetsNothingUp) {
    // The flags are 0 on purpose. The light must still read as active below, which shows that this
    // word was not taken from the cut record.
    Bytes data = Written(LivingLight(0));
    // One byte short is the closest case to a full record, so it tests the size check at its edge.
    data.resize(Create::kDataSize - 1);
    SendToClient(kGuid, Create::kMessageID, kAdvanced, data);
    Light* const light = Client<Light>(kGuid);
    ASSERT_NE(light, nullptr) << "the game still makes the light";
    EXPECT_EQ(light->GetPhoton(), nullptr);
    EXPECT_FLOAT_EQ(light->GetHealth(), 0.0f);
    EXPECT_TRUE(light->IsActive()) << "the record's word was not taken";

    Tavik_Message message;
    message.m_usID = Create::kMessageID;
    // The qualified name skips virtual dispatch and asks this class's handler directly. True means
    // the message counts as handled even though there was nothing to read.
    EXPECT_TRUE(light->Tavik_ClientEntity_AdvancedLight::HandleMessage(&message)) << "no data at all";
    message.m_usID = Light::kMessageClientUpdate;
    EXPECT_TRUE(light->Tavik_ClientEntity_AdvancedLight::HandleMessage(&message));
    // A light that was never set up does nothing in its frames.
    ClientFrame(*light, kStep);
    // With the default times a light that was set up would have gone to -1 in its first frame, and
    // its colour state to kStateNoCycle. Both still hold their starting values, so the frame did
    // nothing.
    EXPECT_FLOAT_EQ(light->GetFlickerPhaseLength(), 0.0f);
    EXPECT_EQ(light->GetColourState(), Light::kStateHoldAfterReturn);
}

TEST_F(ClientAdvancedLights, AShortUpdateChangesNothing) {
    Light* const light = Make(LivingLight());
    ASSERT_NE(light, nullptr);
    Update update = LivingLight().m_xUpdate;
    update.m_xPhysical.m_fHealth = 10.0f;
    update.m_ucAdvancedFlags = 0;
    Bytes data = Written(update);
    // Health and switch in this update both differ from the light's, so reading either one from
    // the cut data would show.
    data.resize(Update::kDataSize - 1);
    SendToClient(kGuid, Light::kMessageClientUpdate, kAdvanced, data, 1.0f);
    EXPECT_FLOAT_EQ(light->GetHealth(), 50.0f);
    EXPECT_TRUE(light->IsActive());
}

TEST_F(ClientAdvancedLights, ADeadLightStopsCyclingAndGoesOut) {
    Light* const light = Make(CyclingColour(Light::kFlagActive, 0.5f, 0.5f));
    ASSERT_NE(light, nullptr);
    ClientFrame(*light, kStep);
    ASSERT_EQ(light->GetColourState(), Light::kStateOutwardFade);
    Update update = LivingLight().m_xUpdate;
    update.m_xPhysical.m_fHealth = 0.0f;
    // The switch stays on, so the light can only go out because of its health.
    update.m_ucAdvancedFlags = Update::kAdvancedActive;
    SendUpdate(update, 1.0f);
    ClientFrame(*light, kStep);
    // Death removes the photon and the corona altogether, whereas a light that is switched off
    // keeps its photon with the on flag clear.
    EXPECT_EQ(light->GetPhoton(), nullptr);
    EXPECT_EQ(light->GetCoronaHandle(), -1);
    EXPECT_EQ(light->GetColourState(), Light::kStateOutwardFade) << "the cycle did not run";
}

TEST_F(ClientAdvancedLights, OtherMessagesAreLeftToTheBases) {
    Light* const light = Make(LivingLight());
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->Tavik_ClientEntity_AdvancedLight::HandleMessage(nullptr));
    Tavik_Message message;
    // False from this class's own handler means it did not claim the message. The ids are ones
    // other than the create and update messages it answers with true.
    for (uint16_t id : {2, 3, 8, 114}) {
        message.m_usID = id;
        EXPECT_FALSE(light->Tavik_ClientEntity_AdvancedLight::HandleMessage(&message)) << id;
    }
}

}  // namespace
}  // namespace Tavik_ClientEntity_AdvancedLight_test_scope
}  // namespace light_test
