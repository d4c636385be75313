// The controller libraries' stand-in: the input script's format, frames and connections, reads, and
// the records kept of the motor and the pointer sensor.
#include "console/pad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/homemenu.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace pad_test_scope {

namespace pad = console::pad;

class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        pad::ResetStandIn();
        console::homemenu::ResetStandIn();
        s_events.clear();
    }
    void TearDown() override { pad::ResetStandIn(); }

    // A failed ASSERT leaves only this helper, so the calling test runs on with whatever script
    // was there before; the parser's message is printed with the failure.
    static void Load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(pad::LoadScriptText(text, &error)) << error;
    }
    // With nothing read the result is a default Status, whose hold is 0 just like an idle
    // sample's. A test that must tell the two apart passes count, which receives what Read
    // returned.
    static pad::Status ReadOne(int32_t channel, int32_t* count = nullptr) {
        pad::Status samples[16];
        const int32_t read = pad::Read(channel, samples, 16);
        if (count != nullptr) {
            *count = read;
        }
        return read > 0 ? samples[0] : pad::Status{};
    }
    // Static, so that its address can serve as a plain connect callback. Each call becomes
    // "channel:reason": "2:0" is channel 2 connecting, "2:-1" the same channel disconnecting.
    static void Record(int32_t channel, int32_t reason) { s_events.push_back(std::to_string(channel) + ":" + std::to_string(reason)); }
    static std::vector<std::string> s_events;
};
std::vector<std::string> PadTest::s_events;

TEST_F(PadTest, IdleControllersAreOneRemoteWithANunchuk) {
    EXPECT_TRUE(pad::IsConnected(0));
    for (int32_t channel : {1, 2, 3}) {
        EXPECT_FALSE(pad::IsConnected(channel));
    }
    uint32_t device = 0;
    EXPECT_EQ(pad::Probe(0, &device), pad::kResultOk);
    EXPECT_EQ(device, pad::kDeviceNunchuk);
    // The probe that finds no controller still writes the device, replacing the nunchuk left there
    // by channel 0.
    EXPECT_EQ(pad::Probe(1, &device), pad::kResultNoController);
    EXPECT_EQ(device, pad::kDeviceNotFound);
    int32_t count = -1;
    const pad::Status sample = ReadOne(0, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sample.hold, 0u);
    EXPECT_EQ(sample.dpdValid, 0);
    ReadOne(1, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(PadTest, ScriptLinesAreFramesAndRepeatsCount) {
    // Four frames: A in frame 0, B with Home in frames 1 and 2, and channel 1's connection in
    // frame 3. The comment line and the blank ones add none, and the small b counts as B.
    Load("# a comment line is no frame\n\nA   # held for one frame\n  \n*2 b Home\n@1 connect 1\n");
    std::vector<uint32_t> holds;
    std::vector<uint32_t> holds1;
    // Both channels are read before EndOfPoll moves on; reading after it would miss frame 0.
    // Channel 1 gives 0 for three frames because it is not yet connected, then its button in the
    // very frame that connects it.
    while (!pad::IsScriptFinished()) {
        holds.push_back(ReadOne(0).hold);
        holds1.push_back(ReadOne(1).hold);
        pad::EndOfPoll();
    }
    EXPECT_EQ(holds, (std::vector<uint32_t>{pad::kButtonA, pad::kButtonB | pad::kButtonHome,
                                            pad::kButtonB | pad::kButtonHome, 0}));
    EXPECT_EQ(holds1, (std::vector<uint32_t>{0, 0, 0, pad::kButtonOne}));
    // After the script: idle inputs, connections as the script left them.
    EXPECT_EQ(ReadOne(0).hold, 0u);
    EXPECT_TRUE(pad::IsConnected(1));
    EXPECT_EQ(pad::GetFrameCount(), 4u);
}

TEST_F(PadTest, ValuesOfOneFrame) {
    // The fractions here are exact in binary, so the floats can be compared for equality.
    Load("acc=0.5,-1,2 pointer=-0.25,0.75 horizon=0,1 stick=1,-1 nacc=3,2,1 ext=classic");
    pad::EnablePointer(0);
    const pad::Status sample = ReadOne(0);
    EXPECT_EQ(sample.acc.x, 0.5f);
    EXPECT_EQ(sample.acc.y, -1.0f);
    EXPECT_EQ(sample.acc.z, 2.0f);
    EXPECT_EQ(sample.pos.x, -0.25f);
    EXPECT_EQ(sample.pos.y, 0.75f);
    EXPECT_GT(sample.dpdValid, 0);
    EXPECT_EQ(sample.horizon.y, 1.0f);
    EXPECT_EQ(sample.stick.x, 1.0f);
    EXPECT_EQ(sample.stick.y, -1.0f);
    EXPECT_EQ(sample.nunchukAcc.x, 3.0f);
    EXPECT_EQ(sample.deviceType, pad::kDeviceClassic);
    // The pointer is valid only while the sensor is on.
    pad::DisablePointer(0);
    // No EndOfPoll has run since the first read, so this is the same frame with the same pointer
    // values; only the sensor's state differs.
    EXPECT_EQ(ReadOne(0).dpdValid, 0);
}

struct BadScript {
    const char* text;
    const char* error;
};

TEST_F(PadTest, BadScriptsNameTheLineAndKeepThePreviousScript) {
    Load("A\nB");
    // The whole message is compared, with lines counted from 1. Several cases sit just past a
    // limit: a count of 0, channel 4, extension 256, stick -1.01.
    const BadScript cases[] = {
        {"bogus", "line 1: unknown token 'bogus'"},
        {"A\n*0", "line 2: bad repeat count '*0' (1 to 10000000)"},
        {"A *3", "line 1: a repeat count '*3' must be the line's first token"},
        {"*99999999", "line 1: bad repeat count '*99999999' (1 to 10000000)"},
        {"@4 A", "line 1: bad channel '@4' (@0 to @3)"},
        {"acc=1,2", "line 1: 'acc=1,2' needs three numbers X,Y,Z"},
        {"acc=1,2,3,4", "line 1: 'acc=1,2,3,4' needs three numbers X,Y,Z"},
        {"acc=nan,0,0", "line 1: 'acc=nan,0,0' needs three numbers X,Y,Z"},
        {"pointer=1,x", "line 1: 'pointer=1,x' needs two numbers X,Y"},
        {"stick=,1", "line 1: 'stick=,1' needs two numbers X,Y"},
        {"-\nstick=2,5", "line 2: 'stick=2,5' is out of range (X and Y from -1 to 1)"},
        {"stick=0,-1.01", "line 1: 'stick=0,-1.01' is out of range (X and Y from -1 to 1)"},
        {"ext=wheel", "line 1: bad extension 'ext=wheel' (none, nunchuk, classic or 0 to 255)"},
        {"ext=256", "line 1: bad extension 'ext=256' (none, nunchuk, classic or 0 to 255)"},
        {"menu=later", "line 1: bad menu answer 'menu=later' (game, system or reset)"},
        {"connect disconnect", "line 1: a channel cannot connect and disconnect in one frame"},
        {"size=3", "line 1: unknown token 'size=3'"},
    };
    for (const BadScript& c : cases) {
        std::string error;
        EXPECT_FALSE(pad::LoadScriptText(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(ReadOne(0).hold, pad::kButtonA);
    std::string error;
    // Errors about the file itself carry no line number, unlike those about its text.
    EXPECT_FALSE(pad::LoadScriptFile("/nonexistent/input.txt", &error));
    EXPECT_EQ(error, "cannot be opened");
    // A folder opens as a stream that reads as nothing: it must not pass for an empty script.
    EXPECT_FALSE(pad::LoadScriptFile("/", &error));
    EXPECT_EQ(error, "is a folder, not a file");
    EXPECT_FALSE(pad::CheckScriptFile("/", &error));
    EXPECT_EQ(error, "is a folder, not a file");
    EXPECT_EQ(ReadOne(0).hold, pad::kButtonA);
}

TEST_F(PadTest, TheStickReachesItsEdgesAndThePointerMayPassTheScreensEdge) {
    // Both ends of the stick's range are accepted, while the pointer's 1.5 would be refused as a
    // stick value.
    Load("stick=-1,1 pointer=1.5,-1");
    pad::EnablePointer(0);
    const pad::Status sample = ReadOne(0);
    EXPECT_EQ(sample.stick.x, -1.0f);
    EXPECT_EQ(sample.stick.y, 1.0f);
    EXPECT_EQ(sample.pos.x, 1.5f);
    EXPECT_EQ(sample.pos.y, -1.0f);
}

TEST_F(PadTest, CheckingAScriptFileDoesNotStartIt) {
    tools::ScratchDisc folder;
    folder.WriteFile("good.txt", std::string("A\nB\n"));
    folder.WriteFile("bad.txt", std::string("A\nstick=0,9\n"));
    std::string error;
    EXPECT_TRUE(pad::CheckScriptFile(folder.HostPath("good.txt"), &error)) << error;
    EXPECT_FALSE(pad::HasScript());
    EXPECT_FALSE(pad::CheckScriptFile(folder.HostPath("bad.txt"), &error));
    EXPECT_EQ(error, "line 2: 'stick=0,9' is out of range (X and Y from -1 to 1)");
}

TEST_F(PadTest, ConnectionsArriveThroughTheCallbackAtTheEndOfAPoll) {
    for (int32_t channel = 0; channel < 4; ++channel) {
        pad::SetConnectCallback(channel, &Record);
    }
    // Installing a callback reports a channel that is already connected at once; channels 1 to 3
    // stay silent.
    EXPECT_EQ(s_events, (std::vector<std::string>{"0:0"}));  // channel 0 was already linked
    Load("-\n@2 connect @0 disconnect\n@2 connect\n@2 disconnect");
    // Ending frame 0 brings in frame 1 and its connections. Channel 0 is reported before channel 2
    // although the line names 2 first.
    pad::EndOfPoll();
    EXPECT_EQ(s_events, (std::vector<std::string>{"0:0", "0:-1", "2:0"}));
    pad::EndOfPoll();  // already connected: no second report
    pad::EndOfPoll();
    EXPECT_EQ(s_events, (std::vector<std::string>{"0:0", "0:-1", "2:0", "2:-1"}));
    pad::Disconnect(2);  // not connected: nothing to report
    // Changes made by direct calls are reported at once, without waiting for EndOfPoll.
    pad::SetConnected(3, true);
    pad::Disconnect(3);
    EXPECT_EQ(s_events, (std::vector<std::string>{"0:0", "0:-1", "2:0", "2:-1", "3:0", "3:-1"}));
    EXPECT_EQ(pad::GetChannelCounters(3).disconnects, 1u);
}

TEST_F(PadTest, MissingSampleAndDisconnectedChannelReadNothing) {
    // The first frame holds A yet yields no sample, so the button is seen only in the second.
    Load("nosample A\nA");
    int32_t count = -1;
    ReadOne(0, &count);
    EXPECT_EQ(count, 0);
    pad::EndOfPoll();
    EXPECT_EQ(ReadOne(0, &count).hold, pad::kButtonA);
    EXPECT_EQ(count, 1);
    pad::SetConnected(0, false);
    ReadOne(0, &count);
    EXPECT_EQ(count, 0);
    pad::Status samples[1];
    EXPECT_EQ(pad::Read(0, samples, 0), 0);
    EXPECT_EQ(pad::Read(9, samples, 1), 0);
}

TEST_F(PadTest, MenuAnswerIsHandedOverForThePolledFrameAndOnceTheScriptEnds) {
    // An answer is handed over by the EndOfPoll that ends its frame, whereas a connection is
    // reported by the one that begins its frame.
    Load("-\nmenu=system\n-");
    pad::EndOfPoll();  // frame 0 polled: no answer
    EXPECT_EQ(console::homemenu::Calc(nullptr), console::homemenu::kChoiceNone);
    pad::EndOfPoll();  // frame 1 polled
    EXPECT_EQ(console::homemenu::Calc(nullptr), console::homemenu::kChoiceSystemMenu);
    EXPECT_EQ(console::homemenu::Calc(nullptr), console::homemenu::kChoiceNone);  // taken once
    // This ends the last frame: the script is finished, but the return to the game comes only with
    // the next poll.
    pad::EndOfPoll();
    EXPECT_TRUE(pad::IsScriptFinished());
    EXPECT_EQ(console::homemenu::Calc(nullptr), console::homemenu::kChoiceNone);
    pad::EndOfPoll();  // polled beyond the end: back to the game, so a waiting menu closes
    EXPECT_EQ(console::homemenu::Calc(nullptr), console::homemenu::kChoiceReturnToGame);
}

TEST_F(PadTest, WithoutAScriptTheMenuAnswerIsLeftToTheTest) {
    console::homemenu::SetPendingChoice(console::homemenu::kChoiceReset);
    // With no script loaded, EndOfPoll leaves the pending choice alone; a finished script would
    // have replaced it with the return to the game.
    pad::EndOfPoll();
    EXPECT_EQ(console::homemenu::Calc(nullptr), console::homemenu::kChoiceReset);
}

TEST_F(PadTest, MotorChangesAreRecordedWithTheirFrame) {
    pad::ControlMotor(0, true);
    pad::ControlMotor(0, true);
    pad::EndOfPoll();
    pad::ControlMotor(0, false);
    pad::ControlMotor(1, true);  // no remote on channel 1: its motor stays off
    EXPECT_FALSE(pad::IsMotorOn(1));
    const std::vector<pad::MotorChange>& history = pad::GetMotorHistory();
    // Two entries from four calls: on in frame 0 and off in frame 1. The repeated switch-on
    // changes nothing, and channel 1 has no remote.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].frame, 0u);
    EXPECT_TRUE(history[0].on);
    EXPECT_EQ(history[1].frame, 1u);
    EXPECT_FALSE(history[1].on);
    // A lost remote's motor stops.
    pad::ControlMotor(0, true);
    pad::SetConnected(0, false);
    EXPECT_FALSE(pad::IsMotorOn(0));
}

TEST_F(PadTest, DirectFeedingHoldsTheSampleUntilReplaced) {
    pad::Status sample;
    sample.hold = pad::kButtonTwo;
    // The fed sample's device type is also what Probe reports below, in place of the idle nunchuk.
    sample.deviceType = pad::kDeviceCore;
    pad::SetSample(0, sample);
    pad::EndOfPoll();
    pad::EndOfPoll();
    EXPECT_EQ(ReadOne(0).hold, pad::kButtonTwo);
    uint32_t device = 99;
    pad::Probe(0, &device);
    EXPECT_EQ(device, pad::kDeviceCore);
    // The direct counterpart of the script's nosample: the channel stays connected but reads
    // nothing.
    pad::SetNoSample(0, true);
    int32_t count = -1;
    ReadOne(0, &count);
    EXPECT_EQ(count, 0);
}

}  // namespace pad_test_scope
}  // namespace
