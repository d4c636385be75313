// The demo level's trigger circuit, made from its own records and static messages: its first round runs
// on the first frame of play (after asking for the level's opening video, which this world's empty disc
// does not have), and while play goes on the ticker it starts drives the counter, the gate
// and the splitter twice more, until the splitter's last output stops it; every set they send shows in
// the log.
#include "tools/lib/DemoTriggerCircuit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/os.h"
#include "engine/entities/Tavik_ServerEntity_TimelineTrigger.h"
#include "tests/engine/entities/Tavik_LevelLogicTestSupport.h"
#include "tests/tools/DemoLevelChunks.h"

namespace level_logic_test {
namespace DemoTriggerCircuit_test_scope {
namespace {

std::string g_strLog;

class DemoTriggerCircuit : public LevelLogicWorld {
protected:
    void SetUp() override {
        LevelLogicWorld::SetUp();
        g_strLog.clear();
        console::os::SetReportSink([](const char* text) { g_strLog += text; });
    }
    void TearDown() override {
        console::os::SetReportSink(nullptr);
        LevelLogicWorld::TearDown();
    }

    // Reads the circuit's chunks as a level load would: every entity record and the static messages.
    static void LoadCircuit() {
        tools::ChunkWriter chunks;
        tools::AddDemoTriggerMessages(chunks);
        tools::AddDemoTriggerCircuit(chunks);
        demo_level_test::ReadEntityChunks(chunks);
    }

    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        std::istringstream log(g_strLog);
        for (std::string line; std::getline(log, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(DemoTriggerCircuit, TheFirstFrameRunsOneRoundAndAPausedGameNoMore) {
    LoadCircuit();
    for (uint16_t guid = 5100; guid <= 5106; ++guid) {
        ASSERT_NE(Tavik_Entity_Server::s_xList.FindObject(guid), nullptr) << guid;
    }
    Frame(1.0f / 60.0f);
    for (int frame = 0; frame < 60; ++frame) {
        Frame(0.0f);
    }
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Video ntsc/cutscene/demo_intro is not on the disc",
                                                    "Counted trigger 5102: count 2 passes 2, set 1",
                                                    "Logic trigger 5103: true, set 2",
                                                    "Splitter 5104: output 0, set 3"}));
}

TEST_F(DemoTriggerCircuit, PlayRunsItThreeTimesEachSplitterOutputOnceAndThenItRests) {
    LoadCircuit();
    // Rounds at 0 s, at 0.5 s after two quarter-second ticks, and at 1.25 s: the retime to half a
    // second comes before the tick's wrap, so the timer runs on to 0.5 before the next two ticks.
    struct Round {
        int frame;
        const char* splitter;
    };
    const Round rounds[] = {{0, "Splitter 5104: output 0, set 3"},
                            {31, "Splitter 5104: output 1, set 4"},
                            {75, "Splitter 5104: output 2, set 6"}};
    std::vector<std::string> expected;
    std::vector<std::string> sent;
    for (int frame = 0; frame < 600; ++frame) {
        g_strLog.clear();
        Frame(1.0f / 60.0f);
        for (const std::string& line : LogLines()) {
            sent.push_back(std::to_string(frame) + ": " + line);
        }
    }
    expected.push_back("0: Video ntsc/cutscene/demo_intro is not on the disc");
    for (const Round& round : rounds) {
        const std::string frame = std::to_string(round.frame) + ": ";
        expected.push_back(frame + "Counted trigger 5102: count 2 passes 2, set 1");
        expected.push_back(frame + "Logic trigger 5103: true, set 2");
        expected.push_back(frame + round.splitter);
    }
    EXPECT_EQ(sent, expected);
    auto* const ticker = Server<Tavik_ServerEntity_TimelineTrigger>(5105);
    ASSERT_NE(ticker, nullptr);
    EXPECT_FALSE(ticker->IsActive()) << "the last output stops the ticker";
}

}  // namespace
}  // namespace DemoTriggerCircuit_test_scope
}  // namespace level_logic_test
