#include "game/core/KX_Connection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console/disc.h"
#include "console/flash.h"
#include "console/os.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Time_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/entity/Tavik_Chunk_Entity.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Msg_PlayerRemoved.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/core/KX_ChunkParser.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_JoinRequest.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/engine/menu/MenuTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/LevelLogicRecordWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_Connection_test_scope {

std::vector<std::string> g_log;

void CaptureReport(const char* text) {
    std::string line(text);
    while (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    g_log.push_back(line);
}

bool Logged(const std::string& line) {
    for (const std::string& entry : g_log) {
        if (entry == line) {
            return true;
        }
    }
    return false;
}

// The game-flow lines of the log that name a state being entered, in order.
std::vector<std::string> EnteredStates() {
    std::vector<std::string> states;
    for (const std::string& entry : g_log) {
        if (entry.rfind("EnterState_", 0) == 0) {
            states.push_back(entry.substr(11));
        }
    }
    return states;
}

// A game on this console: story, level 01, one local player, this machine the server.
class GameFlowTest : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        console::os::SetReportSink(CaptureReport);
        console::disc::SetFolder(disc_.Path());
        // The level's end stores profile 0: a fresh profile each test, stored into a folder of its own.
        console::flash::ResetForTests();
        console::flash::SetFolder(saveFolder_.Path());
        KX_ProfileSystem::Reset();
        KX_Settings::DeleteAllPlayerProfiles();
        Tavik_FileAccess::Initialise();
        Tavik_UserInput::Initialise();
        Tavik_ClassifiedList_System::Initialise();
        SetProjectSpecificChunkParser(KX_ChunkParser);
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        KX_Settings::s_bIsServer = true;
        KX_Settings::s_bUseExternalNetwork = false;
        KX_Settings::SetNumberOfLocalPlayers(1);
        KX_LoadAndSave::Initialise();
        ResetFlow();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_FRONTEND;
        // The front end's start-up sequence from its beginning, whatever an earlier test left.
        KX_Menus::s_uNextMenuInSequence = 0;
    }

    void TearDown() override {
        const bool inLevel = KX_Connection::s_eGameflowState == KX_GAMEFLOW_PLAYING;
        if (KX_Game_Core::s_bIsInitialised) {
            KX_Game_Core::Shutdown();
        }
        Tavik_Entity_System::Reset();
        KX_ClientActor_Player::DeleteAll();
        // A flow still in its level unloads it once its players are gone, as leaving the game does: its
        // meshes go, so that no later test finds them, or drops what holds them.
        if (inLevel) {
            KX_Core::UnloadLevel();
        }
        KX_Core::ShutdownNetwork();
        ResetFlow();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
        KX_Menus::s_bShouldStartGame = false;
        KX_LoadAndSave::Shutdown();
        Tavik_UserInput::Shutdown();
        Tavik_FileAccess::Shutdown();
        SetProjectSpecificChunkParser(nullptr);
        console::disc::SetFolder("");
        // A flow that went back to the front end leaves its first page open, its page groups loaded and
        // the bars of the level's opening cutscene (the next game's start clears them).
        menu_test::CloseEverything();
        KX_Menus::RequestMenuGroups(0);
        KX_Game_Core::s_fWidescreenBarProgress = 0.0f;
        // The level's end and the pause page leave their requests to the menus waiting.
        KX_Menus::s_uDelayedRequest = KX_Menus::kRequestNone;
        KX_Menus::s_uDelayedRequest2 = 0;
        KX_Settings::DeleteAllPlayerProfiles();
        KX_ProfileSystem::Reset();
        console::flash::ResetForTests();
        console::os::SetReportSink(nullptr);
        // The node pools go back to none, as this test found them: a player made by a later test gets
        // another weapon with them.
        Tavik_ClassifiedList_System::Shutdown();
    }

    static void ResetFlow() {
        KX_Connection::s_eGameflowState = KX_GAMEFLOW_IDLE;
        KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_IDLE;
        KX_Connection::s_iTerminationReason = KX_Connection::TERMINATION_START;
        KX_Connection::s_eConnectionState = KX_Connection::CONNECTION_START;
        KX_Connection::s_bLevelLoaded = false;
        KX_Connection::s_bJoinTheGameAccepted = false;
        // The time of the last termination taken: a later one sent earlier than it is dropped as stale.
        KX_Connection::s_fTimeStamp_Terminated = 0.0f;
        KX_Game_Core::s_eLevelStatus = 0;
        KX_Game_Core::s_bExitGameRequested = false;
        KX_Game_Core::s_bRestartRequested = false;
    }

    void WriteDemoLevel() { ASSERT_TRUE(tools::WriteDemoLevel(disc_.Path())); }

    // Presses start as the boot option does and runs main-loop passes until the flow plays (or gives up).
    // The story level's loading screen alone takes about five seconds of frames.
    void StartStoryGame(uint32_t maxPasses = 600) {
        KX_Core::ForceNextLevelForDbgLevelSelect("envs\\level_01.wii");
        KX_Menus::s_bShouldStartGame = true;
        for (uint32_t pass = 0; pass < maxPasses && KX_Connection::s_eGameflowState != KX_GAMEFLOW_PLAYING; ++pass) {
            KX_Core::MainLoop();
            if (pass > 0 && !KX_Connection::IsRunning()) {
                break;
            }
        }
    }

    // Sets up the network as the flow does, without running the flow.
    static void MakeNetwork() { KX_Core::InitialiseNetwork(); }

    tools::ScratchDisc disc_;
    tools::ScratchDisc saveFolder_;
};

TEST_F(GameFlowTest, StoryLevelRunsFromTheStartFlagToPlayingAndBackToTheFrontEnd) {
    WriteDemoLevel();
    StartStoryGame();
    ASSERT_EQ(KX_Connection::s_eGameflowState, KX_GAMEFLOW_PLAYING);
    EXPECT_EQ(EnteredStates(), (std::vector<std::string>{"Initialising", "Connecting", "Loading", "Joining", "Playing"}));
    // The start request is taken once: the menus' flag is down while the game runs.
    EXPECT_FALSE(KX_Menus::s_bShouldStartGame);

    // The join exchange on one console: request, the server's player, response.
    EXPECT_TRUE(Logged("Sending join request"));
    EXPECT_TRUE(Logged("Join request from  (1000)"));
    EXPECT_TRUE(Logged("Sending join response"));
    EXPECT_TRUE(Logged("Received join response"));
    const KX_ServerActor_Player* const server = KX_ServerActor_Player::FindLive(1000);
    ASSERT_NE(server, nullptr);
    EXPECT_FLOAT_EQ(server->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(server->GetRespawnHealth(), 100.0f);
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_NONE);

    for (int frame = 0; frame < 5; ++frame) {
        KX_Core::MainLoop();
    }
    EXPECT_EQ(KX_Connection::s_eGameflowState, KX_GAMEFLOW_PLAYING);

    // The level is complete and the player leaves: the flow unloads and rests in Connected.
    KX_Game_Core::SetLevelComplete();
    KX_Game_Core::s_bExitGameRequested = true;
    for (int pass = 0; pass < 4; ++pass) {
        KX_Core::MainLoop();
    }
    EXPECT_EQ(KX_Connection::s_eGameflowState, KX_GAMEFLOW_CONNECTED);
    EXPECT_TRUE(KX_Connection::QuitToLobbyRequested());
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_PLAYER_LEFT);
    EXPECT_EQ(KX_Core::s_eGameState, KX_Core::GAME_STATE_FRONTEND);
    // Back in the front end the game is not started again.
    KX_Core::MainLoop();
    KX_Core::MainLoop();
    EXPECT_EQ(KX_Core::s_eGameState, KX_Core::GAME_STATE_FRONTEND);
}

TEST_F(GameFlowTest, ARestartReloadsTheEntityFileAndARotationLoadsTheLevelAgain) {
    WriteDemoLevel();
    StartStoryGame();
    ASSERT_EQ(KX_Connection::s_eGameflowState, KX_GAMEFLOW_PLAYING);

    // A restart (a restart fade has ended): back to Playing through Restarting, the player in place.
    g_log.clear();
    KX_Game_Core::s_bRestartRequested = true;
    for (int pass = 0; pass < 4; ++pass) {
        KX_Core::MainLoop();
    }
    EXPECT_EQ(EnteredStates(), (std::vector<std::string>{"Restarting", "Playing"}));
    EXPECT_EQ(KX_Connection::s_eGameflowState, KX_GAMEFLOW_PLAYING);
    EXPECT_NE(KX_ServerActor_Player::FindLive(1000), nullptr) << "the entity file holds no player: he is made again";

    // A rotation unloads and loads the level without leaving the game, and joins again.
    g_log.clear();
    KX_Connection::RequestState(KX_GAMEFLOW_ROTATING, false);
    for (uint32_t pass = 0; pass < 600 && KX_Connection::s_eGameflowState != KX_GAMEFLOW_PLAYING; ++pass) {
        KX_Core::MainLoop();
    }
    EXPECT_EQ(EnteredStates(), (std::vector<std::string>{"Rotating", "Loading", "Joining", "Playing"}));
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_NONE);
    EXPECT_NE(KX_ServerActor_Player::FindLive(1000), nullptr);
}

TEST_F(GameFlowTest, ALevelFileThatFailsToLoadEndsTheGameWithReason102) {
    // A level file cut off inside its entity record: the loader stops short of the terminator.
    std::vector<uint8_t> file =
        tools::ResourceFileWriter::Store(tools::DemoLevelChunks(), tools::ResourceFileWriter::Storage::Plain);
    file.resize(file.size() - 30);
    disc_.WriteFile("envs/level_01.wii", file);
    StartStoryGame();
    for (int pass = 0; pass < 4; ++pass) {
        KX_Core::MainLoop();
    }
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_LEVEL_LOAD_FAILED);
    EXPECT_EQ(EnteredStates(), (std::vector<std::string>{"Initialising", "Connecting", "Loading", "Unloading",
                                                         "Disconnecting"}));
    EXPECT_EQ(KX_Connection::s_eGameflowState, KX_GAMEFLOW_IDLE);
    EXPECT_EQ(KX_Core::s_eGameState, KX_Core::GAME_STATE_FRONTEND);
    EXPECT_FALSE(KX_Game_Core::s_bIsInitialised);
}

TEST_F(GameFlowTest, AMissingLevelFileEndsTheGameTooWithoutJoining) {
    StartStoryGame();
    KX_Core::MainLoop();
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_LEVEL_LOAD_FAILED);
    EXPECT_FALSE(Logged("Sending join request"));
}

TEST_F(GameFlowTest, DeferredRequestsWaitForTheNextUpdateAndShutdownIsIdempotent) {
    MakeNetwork();
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_PLAYING;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_PLAYING;
    EXPECT_FALSE(KX_Connection::RequestState(KX_GAMEFLOW_RESTARTING, true));
    EXPECT_EQ(KX_Connection::s_eGameflowState, KX_GAMEFLOW_PLAYING);

    // Leaving while playing unloads first; a second shutdown changes nothing.
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_PLAYING;
    KX_Connection::Shutdown(KX_Connection::TERMINATION_PLAYER_LEFT);
    EXPECT_EQ(KX_Connection::s_eGameFlowRequestedState, KX_GAMEFLOW_UNLOADING);
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_CONNECTING;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_CONNECTING;
    KX_Connection::Shutdown(KX_Connection::TERMINATION_PLAYER_LEFT);
    EXPECT_EQ(KX_Connection::s_eGameFlowRequestedState, KX_GAMEFLOW_DISCONNECTING);
    KX_Connection::Shutdown(KX_Connection::TERMINATION_TIMED_OUT);
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_PLAYER_LEFT);
    EXPECT_EQ(KX_Connection::s_eGameFlowRequestedState, KX_GAMEFLOW_DISCONNECTING);
}

// ---- Waiting for the join response --------------------------------------------------------------------

// The times (in counted seconds of waiting) at which a join request reached a server that never answers.
std::vector<float> g_joinRequestsSeen;
float g_countedWait = 0.0f;

bool SilentServer(Tavik_Message* message) {
    if (message != nullptr && message->m_usID == KX_Connection::MSG_JOIN_REQUEST) {
        g_joinRequestsSeen.push_back(g_countedWait);
    }
    return true;
}

// A story game in Joining on this console whose server takes the join request and never answers.
class JoinWaitTest : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        g_joinRequestsSeen.clear();
        g_countedWait = 0.0f;
        savedFrameTime_ = Tavik_Timers::s_fFrameTime;
        Tavik_Network::Initialise(false, true, SilentServer, KX_Client::MessageHandler, 1, 1, 1, nullptr);
        KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
        KX_Connection::s_eGameflowState = KX_GAMEFLOW_JOINING;
        KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_JOINING;
        KX_Connection::s_fTimeToTimeout = 10.0f;
    }

    void TearDown() override {
        ReleaseTheRoom();
        Tavik_Timers::s_fFrameTime = savedFrameTime_;
        GameFlowTest::TearDown();
    }

    // Takes every message of the pool, so that no join request can be made.
    void FillThePool() {
        while (Tavik_Message* const message = Tavik_Network::CreateMessage(1, 0, 0, nullptr)) {
            taken_.push_back(message);
        }
    }
    void ReleaseOneMessage() {
        ASSERT_FALSE(taken_.empty());
        Tavik_Network::DestroyMessage(taken_.back());
        taken_.pop_back();
    }
    void ReleaseTheRoom() {
        while (!taken_.empty()) {
            ReleaseOneMessage();
        }
    }

    // One pass of the game flow with a frame of the given length.
    void Frame(float frameTime) {
        Tavik_Timers::s_fFrameTime = frameTime;
        if (KX_Connection::s_eConnectionState == KX_Connection::CONNECTION_WAITING && frameTime < 1.0f) {
            g_countedWait += frameTime;
        }
        KX_Connection::UpdateCurrentState();
    }

    bool Waiting() const { return KX_Connection::s_eConnectionState == KX_Connection::CONNECTION_WAITING; }

    float savedFrameTime_ = 0.0f;
    std::vector<Tavik_Message*> taken_;
};

struct JoinWaitCase {
    const char* name;
    std::vector<float> frames;  // repeated until the wait ends
    bool requestCanBeSent;
    uint32_t expectedFramesWaited;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const JoinWaitCase& row, std::ostream* out) { *out << row.name; }

class JoinTimeOutTest : public JoinWaitTest, public testing::WithParamInterface<JoinWaitCase> {};

TEST_P(JoinTimeOutTest, AnUnansweredJoinEndsWithReason11AfterTenCountedSeconds) {
    const JoinWaitCase& c = GetParam();
    if (!c.requestCanBeSent) {
        FillThePool();
    }
    Frame(1.0f / 60.0f);  // the first pass sends the request; its frame time is not part of the wait
    ASSERT_TRUE(Waiting());
    uint32_t framesWaited = 0;
    while (Waiting() && framesWaited < 1000) {
        Frame(c.frames[framesWaited % c.frames.size()]);
        ++framesWaited;
    }
    EXPECT_EQ(framesWaited, c.expectedFramesWaited);
    EXPECT_EQ(KX_Connection::s_eConnectionState, KX_Connection::CONNECTION_FAILED);
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_TIMED_OUT);
    EXPECT_TRUE(Logged("Join timed out"));
    // A request that went out is not sent again; one that never could be sent never arrives.
    EXPECT_EQ(g_joinRequestsSeen.size(), c.requestCanBeSent ? 1u : 0u);

    // The next pass ends the game with that reason.
    Frame(1.0f / 60.0f);
    EXPECT_EQ(KX_Connection::s_eGameFlowRequestedState, KX_GAMEFLOW_UNLOADING);
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_TIMED_OUT);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, JoinTimeOutTest,
    testing::Values(
        // 40 quarter seconds are exactly 10 s, which is not yet past the limit.
        JoinWaitCase{"QuarterSecondFrames", {0.25f}, true, 41},
        JoinWaitCase{"FramesOfOneAndAHalfSecondsDoNotCount", {1.5f, 0.25f}, true, 82},
        JoinWaitCase{"FramesOfExactlyOneSecondDoNotCount", {0.25f, 1.0f}, true, 81},
        JoinWaitCase{"ARequestThatCanNeverBeSentStillTimesOut", {0.25f}, false, 41}),
    [](const testing::TestParamInfo<JoinWaitCase>& info) { return std::string(info.param.name); });

TEST_F(JoinWaitTest, OnlyLongFramesNeverTimeOut) {
    Frame(1.0f / 60.0f);
    for (int frame = 0; frame < 100; ++frame) {
        Frame(1.5f);
    }
    EXPECT_TRUE(Waiting());
    EXPECT_FLOAT_EQ(KX_Connection::s_fConnectionTimer, 0.0f);
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_NONE);
}

TEST_F(JoinWaitTest, ARequestThatCannotBeSentIsTriedAgainEveryTwoSeconds) {
    FillThePool();
    Frame(1.0f / 60.0f);
    ASSERT_TRUE(Waiting());
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_JOIN_NOT_SENT);
    // Room comes free after 3 s: the try at 2 s still fails, the one at 4 s goes out. A long frame on the
    // way does not bring the next try closer.
    while (g_countedWait < 3.0f) {
        Frame(0.25f);
        EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_JOIN_NOT_SENT);
    }
    ReleaseOneMessage();
    Frame(1.5f);
    while (g_joinRequestsSeen.empty() && g_countedWait < 10.0f) {
        Frame(0.25f);
    }
    EXPECT_EQ(g_joinRequestsSeen, (std::vector<float>{4.0f}));
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_NONE);
    EXPECT_TRUE(Waiting());
    // Sent once, it is not sent again; the wait still ends 10 s after it began.
    while (Waiting() && g_countedWait < 20.0f) {
        Frame(0.25f);
    }
    EXPECT_EQ(g_joinRequestsSeen.size(), 1u);
    EXPECT_FLOAT_EQ(g_countedWait, 10.25f);
    EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_TIMED_OUT);
}

// ---- The multiplayer choice a join request carries ------------------------------------------------------

KX_Msg_JoinRequest g_xLastJoinRequest;
bool g_bJoinRequestRead = false;

bool RecordingServer(Tavik_Message* message) {
    if (message != nullptr && message->m_usID == KX_Connection::MSG_JOIN_REQUEST) {
        g_bJoinRequestRead = Tavik_MessageData::Read(*message, g_xLastJoinRequest);
    }
    return true;
}

TEST_F(JoinWaitTest, AMultiplayerJoinCarriesTheTablesChoiceElseTheFirstProfilesElseTheDefaults) {
    struct Row {
        const char* name;
        bool inTable;
        bool withProfile;
        uint8_t character;
        uint8_t underslung;
    };
    const Row rows[] = {
        {"the score table's", true, true, 4, 2},
        {"the first profile's", false, true, 1, 0},
        {"the defaults", false, false, 0, 3},
    };
    Tavik_Network::Shutdown();
    Tavik_Network::Initialise(false, true, RecordingServer, KX_Client::MessageHandler, 1, 1, 1, nullptr);
    KX_Settings::s_eGameType = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KX_ClientActor_Player::DeleteAll();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_MP_Scoring::Shutdown();
        if (row.withProfile) {
            auto* const profile = new KX_PlayerProfile(0, true);
            profile->m_eMPCharacter = 1;
            profile->m_eMPUnderslungType = 0;
            KX_Settings::SetPlayerProfile(profile, 0);
        }
        KX_ClientActor_Player* const player = KX_ClientActor_Player::Create(0, 0);
        ASSERT_NE(player, nullptr);
        if (row.inTable) {
            KX_PlayerInfo* const info = KX_MP_Scoring::Client_CreatePlayer(player->GetGUID());
            ASSERT_NE(info, nullptr);
            info->m_eCharacter = 4;
            info->m_eUnderslungType = 2;
        }
        g_bJoinRequestRead = false;
        KX_Connection::s_eConnectionState = KX_Connection::CONNECTION_START;
        Frame(1.0f / 60.0f);
        ASSERT_TRUE(g_bJoinRequestRead);
        EXPECT_EQ(g_xLastJoinRequest.m_axPlayers[0].m_uGuid, player->GetGUID());
        EXPECT_EQ(g_xLastJoinRequest.m_axPlayers[0].m_ucCharacter, row.character);
        EXPECT_EQ(g_xLastJoinRequest.m_axPlayers[0].m_ucUnderslungType, row.underslung);
    }
    KX_MP_Scoring::Shutdown();
    KX_Settings::DeleteAllPlayerProfiles();
    KX_Settings::s_eGameType = 0;
}

// ---- Join requests ------------------------------------------------------------------------------------

struct JoinRecord {
    JoinRecord(uint32_t guidIn = 1000, float healthIn = 80.0f, std::u16string nameIn = u"")
        : guid(guidIn), health(healthIn), name(std::move(nameIn)) {}
    uint32_t guid;
    float health;
    std::u16string name;
};

// A join request as a client would build it; the size and count may be overridden to make it malformed.
// Each record is laid out by the message type itself, so that more than four can be sent.
std::vector<uint8_t> JoinData(uint8_t level, const std::vector<JoinRecord>& records, int sizeOverride = -1,
                              int countOverride = -1) {
    std::vector<uint8_t> data = {static_cast<uint8_t>(countOverride >= 0 ? countOverride
                                                                          : static_cast<int>(records.size())),
                                 level};
    for (const JoinRecord& record : records) {
        KX_Msg_JoinRequest one;
        one.m_uPlayerCount = 1;
        one.m_axPlayers[0].m_uGuid = record.guid;
        one.m_axPlayers[0].m_fHealth = record.health;
        for (size_t character = 0; character < record.name.size() && character < 16; ++character) {
            one.m_axPlayers[0].m_acName[character] = record.name[character];
        }
        uint8_t bytes[KX_Msg_JoinRequest::kHeaderSize + KX_Msg_JoinRequest::kRecordSize];
        Tavik_DataWriter writer(bytes, sizeof bytes);
        EXPECT_TRUE(one.Write(writer));
        data.insert(data.end(), bytes + KX_Msg_JoinRequest::kHeaderSize, bytes + sizeof bytes);
    }
    if (sizeOverride >= 0) {
        data.resize(static_cast<size_t>(sizeOverride), 0);
    }
    return data;
}

// Delivers a join request to the server as the client's code does (a local message from player 1000).
void SendJoinRequest(std::vector<uint8_t>& data, uint8_t origin = Tavik_Message::ORIGIN_LOCAL) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Connection::MSG_JOIN_REQUEST,
                                                                static_cast<uint32_t>(data.size()), 0,
                                                                data.empty() ? nullptr : data.data());
    ASSERT_NE(message, nullptr);
    message->m_uDestination = Tavik_Network::ROUTE_SERVER;
    message->m_uSource = 1000;
    message->m_uOrigin = origin;
    Tavik_Network::Send(message, true, true);
}

struct JoinCase {
    const char* name;
    std::vector<uint8_t> data;
    int expectedTermination;  // 0: none, the request is answered with the join response
    bool expectPlayer;
    float expectedHealth;
};

void PrintTo(const JoinCase& row, std::ostream* out) { *out << row.name; }

class JoinRequestTest : public GameFlowTest, public testing::WithParamInterface<JoinCase> {};

TEST_P(JoinRequestTest, TheServerAnswersAndCreatesOnlyWhatTheRequestMayAskFor) {
    MakeNetwork();
    // The client half waits in Joining, so that the answer reaches the game flow.
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_JOINING;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_JOINING;
    KX_Connection::s_iTerminationReason = KX_Connection::TERMINATION_NONE;
    std::vector<uint8_t> data = GetParam().data;
    SendJoinRequest(data);

    if (GetParam().expectedTermination == 0) {
        EXPECT_TRUE(KX_Connection::s_bJoinTheGameAccepted);
        EXPECT_EQ(KX_Connection::s_iTerminationReason, KX_Connection::TERMINATION_NONE);
    } else {
        EXPECT_FALSE(KX_Connection::s_bJoinTheGameAccepted);
        // A client told it loaded another level reloads the server's level instead of ending its game.
        if (GetParam().expectedTermination != KX_Connection::TERMINATION_WRONG_LEVEL) {
            EXPECT_EQ(KX_Connection::s_iTerminationReason, GetParam().expectedTermination);
        }
        EXPECT_TRUE(Logged("Sending termination message to 11 from 1000, reason " +
                           std::to_string(GetParam().expectedTermination)));
    }
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(1000);
    EXPECT_EQ(player != nullptr, GetParam().expectPlayer);
    if (player != nullptr) {
        EXPECT_FLOAT_EQ(player->GetHealth(), GetParam().expectedHealth);
    }
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinRequestTest,
    testing::Values(
        JoinCase{"Valid", JoinData(0, {{1000, 80.0f}}), 0, true, 80.0f},
        JoinCase{"NoData", {}, 105, false, 0.0f},
        JoinCase{"ShortOfItsRecord", JoinData(0, {{1000, 80.0f}}, 2 + 43), 105, false, 0.0f},
        JoinCase{"LongerThanItsRecords", JoinData(0, {{1000, 80.0f}}, 2 + 44 + 4), 105, false, 0.0f},
        JoinCase{"CountBeyondFourPlayers", JoinData(0, {{1000}, {1001}, {1002}, {1003}, {1004}}), 105, false, 0.0f},
        JoinCase{"CountClaimsMoreThanSent", JoinData(0, {{1000, 80.0f}}, -1, 2), 105, false, 0.0f},
        JoinCase{"AnotherLevel", JoinData(3, {{1000, 80.0f}}), 106, false, 0.0f},
        JoinCase{"HealthAboveTheMaximumIsClamped", JoinData(0, {{1000, 1.0e9f}}), 0, true, 100.0f},
        JoinCase{"NotANumberIsRefusedWhole", JoinData(0, {{1000, std::numeric_limits<float>::quiet_NaN()}}), 105,
                 false, 0.0f},
        JoinCase{"NegativeHealthIsClamped", JoinData(0, {{1000, -5.0f}}), 0, true, 0.0f},
        JoinCase{"AGuidOfNoMachineIsRefused", JoinData(0, {{2000, 80.0f}}), 0, false, 0.0f},
        JoinCase{"TheNoneGuidIsRefused", JoinData(0, {{999, 80.0f}}), 0, false, 0.0f}),
    [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

// An enabled start point (GUID 5000) as the level's entity file gives it.
bool LoadStartPoint(const tools::StartPointRecord& record) {
    const std::vector<uint8_t> start = tools::EntityFileWriter::EntityBytes(
        {.guid = 5000, .type = 41, .flags = 0x2, .data = tools::LevelLogicRecordWriter::StartPoint(record)});
    return Tavik_Chunk_Entity::Process(start.data(), static_cast<uint32_t>(start.size()));
}

// A multiplayer player joins at a start point the level lets him use, as a story player does: the local
// player's join request, made by the Joining step, reaches this console's server handler.
TEST_F(GameFlowTest, AMultiplayerJoinPlacesTheNewPlayerAtAValidStartPoint) {
    MakeNetwork();
    KX_Settings::s_eGameType = 1;
    KX_MP_Scoring::Shutdown();
    ASSERT_TRUE(LoadStartPoint({.position = {12.0f, -0.5f, 30.0f}, .orientation = {0, 0, 1, 0, 1, 0, -1, 0, 0}}));
    KX_ClientActor_Player* const client = KX_ClientActor_Player::Create(0, 0);
    ASSERT_NE(client, nullptr);
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_JOINING;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_JOINING;
    KX_Connection::s_eConnectionState = KX_Connection::CONNECTION_START;
    KX_Connection::UpdateCurrentState();

    EXPECT_TRUE(KX_Connection::s_bJoinTheGameAccepted);
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(client->GetGUID());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetPosition(), Tavik_Vector_3(12.0f, -0.5f, 30.0f));
    EXPECT_EQ(player->GetOrientation(), Tavik_Matrix_3x3(0, 0, 1, 0, 1, 0, -1, 0, 0));
    EXPECT_FLOAT_EQ(player->GetHealth(), 0.0f) << "he waits for his respawn";
    KX_MP_Scoring::Shutdown();
    KX_Settings::s_eGameType = 0;
}

// After a restart the reloaded entity file holds no players: the server rebuilds each player of the score
// table, and in multiplayer he too waits for his respawn at a start point the level lets him use.
TEST_F(GameFlowTest, AMultiplayerPlayerRebuiltAfterARestartStartsAtAValidStartPoint) {
    MakeNetwork();
    KX_Settings::s_eGameType = 1;
    KX_MP_Scoring::Shutdown();
    ASSERT_TRUE(LoadStartPoint({.position = {-7.0f, 1.5f, 22.0f}, .orientation = {0, 0, -1, 0, 1, 0, 1, 0, 0}}));
    ASSERT_NE(KX_MP_Scoring::Client_CreatePlayer(1000), nullptr);
    ASSERT_EQ(KX_ServerActor_Player::FindLive(1000), nullptr);

    KX_PlayerActors::RecreateServerPlayers();
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(1000);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetPosition(), Tavik_Vector_3(-7.0f, 1.5f, 22.0f));
    EXPECT_EQ(player->GetOrientation(), Tavik_Matrix_3x3(0, 0, -1, 0, 1, 0, 1, 0, 0));
    EXPECT_FLOAT_EQ(player->GetHealth(), 0.0f) << "he waits for his respawn";
    KX_MP_Scoring::Shutdown();
    KX_Settings::s_eGameType = 0;
}

TEST_F(GameFlowTest, AJoinRequestFromAClientMachineCannotClaimThisConsolesPlayers) {
    MakeNetwork();
    std::vector<uint8_t> data = JoinData(0, {{1000, 80.0f}});
    SendJoinRequest(data, Tavik_Message::ORIGIN_CLIENT_MACHINE);
    EXPECT_EQ(KX_ServerActor_Player::FindLive(1000), nullptr);
}

TEST_F(GameFlowTest, AnUnterminatedNameIsCutToFifteenCharacters) {
    MakeNetwork();
    std::vector<uint8_t> data = JoinData(0, {{1000, 80.0f, u"ABCDEFGHIJKLMNOP"}});
    SendJoinRequest(data);
    EXPECT_TRUE(Logged("Join request from ABCDEFGHIJKLMNO (1000)"));
}

// Server players under a GUID, those marked destroyed but not yet deleted included.
uint32_t ServerPlayersUnder(uint32_t guid) {
    uint32_t count = 0;
    Tavik_Hashed_List_It<KX_ServerActor_Player> iterator(KX_ServerActor_Player::GetList(), true);
    for (; !iterator.Done(); iterator.Next(true)) {
        if (iterator.GetCurrent()->GetGuid() == guid) {
            ++count;
        }
    }
    return count;
}

TEST_F(GameFlowTest, APlayerRemovedAndJoiningAgainInOneFrameWaitsUntilItsOldServerPlayerIsGone) {
    MakeNetwork();
    // The router reaches the entities through the entity system.
    Tavik_Entity_System::Initialise();
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_CONNECTED;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_CONNECTED;
    std::vector<uint8_t> data = JoinData(0, {{1000, 80.0f}});
    SendJoinRequest(data);
    ASSERT_NE(KX_ServerActor_Player::FindLive(1000), nullptr);
    Tavik_Entity_System::GetClientUpdates(true);

    // One frame: the network removes the player, and the same machine asks to join again.
    Tavik_Msg_PlayerRemoved removed;
    removed.m_uGuid = 1000;
    removed.m_uReason = 3;
    Tavik_Message* const removal =
        Tavik_Network::CreateMessage(Tavik_Network::MSG_PLAYER_REMOVED, Tavik_Msg_PlayerRemoved::kDataSize, 0, nullptr);
    ASSERT_NE(removal, nullptr);
    ASSERT_TRUE(Tavik_MessageData::Write(removed, *removal));
    removal->m_uDestination = Tavik_Network::ROUTE_SERVER;
    removal->m_uSource = 0;
    Tavik_Network::Send(removal, true, true);
    ASSERT_EQ(KX_ServerActor_Player::FindLive(1000), nullptr) << "the removal did not destroy the server player";
    KX_Connection::s_bJoinTheGameAccepted = false;
    SendJoinRequest(data);

    // No second server player under the GUID while the first still holds it, and no answer yet.
    EXPECT_EQ(ServerPlayersUnder(1000), 1u);
    EXPECT_EQ(KX_ServerActor_Player::FindLive(1000), nullptr);
    EXPECT_FALSE(KX_Connection::s_bJoinTheGameAccepted);
    EXPECT_TRUE(Logged("Join request from 1000 waits for its removed player to go"));

    // The frame's end deletes the old player; the client updates must not reach it (the sanitiser
    // build sees any touch of freed memory here).
    Tavik_Entity_System::PruneEntityLists();
    Tavik_Entity_System::GetClientUpdates(true);
    EXPECT_EQ(ServerPlayersUnder(1000), 0u);

    // The next pass of the flow lets the waiting request in and answers it.
    KX_Connection::UpdateCurrentState();
    EXPECT_EQ(KX_Connection::s_eGameflowState, KX_GAMEFLOW_CONNECTED);
    EXPECT_TRUE(KX_Connection::s_bJoinTheGameAccepted);
    const KX_ServerActor_Player* const again = KX_ServerActor_Player::FindLive(1000);
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->GetHealth(), 80.0f);
    EXPECT_EQ(ServerPlayersUnder(1000), 1u);
    Tavik_Entity_System::GetClientUpdates(true);
    Tavik_Entity_System::PruneEntityLists();
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

TEST_F(GameFlowTest, AJoinWaitingForItsRemovedPlayerIsDroppedWhenTheLevelGoes) {
    MakeNetwork();
    // The router reaches the entities through the entity system.
    Tavik_Entity_System::Initialise();
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_CONNECTED;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_CONNECTED;
    std::vector<uint8_t> data = JoinData(0, {{1000, 80.0f}});
    SendJoinRequest(data);
    KX_ServerActor_Player* const first = KX_ServerActor_Player::FindLive(1000);
    ASSERT_NE(first, nullptr);
    first->SetAsDestroyed();
    KX_Connection::s_bJoinTheGameAccepted = false;
    SendJoinRequest(data);
    EXPECT_FALSE(KX_Connection::s_bJoinTheGameAccepted);

    KX_Connection::RequestState(KX_GAMEFLOW_ROTATING, false);
    Tavik_Entity_System::PruneEntityLists();
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_CONNECTED;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_CONNECTED;
    KX_Connection::UpdateCurrentState();
    EXPECT_FALSE(KX_Connection::s_bJoinTheGameAccepted);
    EXPECT_EQ(KX_ServerActor_Player::FindLive(1000), nullptr);
}

// ---- Termination and rotation -------------------------------------------------------------------------

Tavik_Message* Termination(uint8_t reason, uint8_t level) {
    static uint8_t data[2];
    data[0] = reason;
    data[1] = level;
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Connection::MSG_TERMINATION, 2, 0, data);
    message->m_fTime = 1.0f;
    return message;
}

TEST_F(GameFlowTest, ATerminationForAnotherLevelRotatesOnlyToALevelThatExists) {
    MakeNetwork();
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_PLAYING;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_PLAYING;

    Tavik_Message* message = Termination(KX_Connection::TERMINATION_WRONG_LEVEL, 200);
    EXPECT_TRUE(KX_Connection::HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_EQ(KX_Settings::s_uLevel, 0u);
    EXPECT_EQ(KX_Connection::s_eGameFlowRequestedState, KX_GAMEFLOW_PLAYING);

    message = Termination(KX_Connection::TERMINATION_WRONG_LEVEL, 5);
    EXPECT_TRUE(KX_Connection::HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_EQ(KX_Settings::s_uLevel, 5u);
    EXPECT_EQ(KX_Connection::s_eGameFlowRequestedState, KX_GAMEFLOW_ROTATING);
}

TEST_F(GameFlowTest, RotateToLevelRefusesAnIndexPastTheLastLevel) {
    MakeNetwork();
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_PLAYING;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_PLAYING;
    EXPECT_FALSE(KX_Connection::RotateToLevel(13));
    EXPECT_EQ(KX_Settings::s_uLevel, 0u);
    EXPECT_EQ(KX_Connection::s_eGameFlowRequestedState, KX_GAMEFLOW_PLAYING);
}

TEST_F(GameFlowTest, StaleTerminationsAndThoseWhileDisconnectingAreIgnored) {
    MakeNetwork();
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_PLAYING;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_PLAYING;
    KX_Connection::s_fTimeStamp_Terminated = 2.0f;
    Tavik_Message* message = Termination(KX_Connection::TERMINATION_SERVER_SHUT_DOWN, 0);
    EXPECT_FALSE(KX_Connection::HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_EQ(KX_Connection::s_eGameFlowRequestedState, KX_GAMEFLOW_PLAYING);

    KX_Connection::s_fTimeStamp_Terminated = 0.0f;
    KX_Connection::s_eGameFlowRequestedState = KX_GAMEFLOW_DISCONNECTING;
    message = Termination(KX_Connection::TERMINATION_SERVER_SHUT_DOWN, 0);
    EXPECT_FALSE(KX_Connection::HandleMessage(message));
    Tavik_Network::DestroyMessage(message);
}

TEST(KXConnectionScreen, TheDotsChangeOncePerSecondThroughFourPatterns) {
    const struct {
        float time;
        const char16_t* dots;
    } cases[] = {{0.0f, u"   "}, {0.4f, u"   "}, {0.6f, u".  "}, {1.5f, u".. "}, {2.6f, u"..."}, {3.4f, u"..."},
                 {3.6f, u"   "}, {5.0f, u".  "}};
    for (const auto& entry : cases) {
        EXPECT_EQ(std::u16string(KX_Connection::GetConnectingDots(entry.time)), std::u16string(entry.dots))
            << "at " << entry.time;
    }
}

// The log line by flags: nothing without an output flag, the text alone with flag 2, the calendar date
// and time in front with flag 8; the file flag marks the log file as started afresh.
TEST(KXConnectionLog, TheFlagsChooseWhetherAndHowALineIsMade) {
    console::os::CalendarTime fixed{2009, 2, 14, 6, 9, 5, 7};
    console::os::SetFixedCalendarTime(&fixed);
    const std::u16string date(Tavik_Time_System::GetCurrentDateString(TAVIK_DATE_STRING_FORMAT_NUMERIC));
    const std::u16string time(Tavik_Time_System::GetCurrentTimeString());
    std::string stamp = "[";
    for (const char16_t character : date + u" | " + time) {
        stamp.push_back(static_cast<char>(character));
    }
    stamp += ":07]   ";

    const struct {
        uint32_t flags;
        bool made;
        bool stamped;
    } cases[] = {{0x0, false, false}, {0x8, false, false}, {0x2, true, false},
                 {0x1, true, false},  {0xA, true, true},   {0xC, true, true}};
    console::os::SetReportSink(&CaptureReport);
    for (const auto& entry : cases) {
        g_log.clear();
        KX_Connection::Log(entry.flags, u"Level %d of %s", 3, u"thirteen");
        if (!entry.made) {
            EXPECT_TRUE(g_log.empty()) << "flags " << entry.flags;
            continue;
        }
        ASSERT_EQ(g_log.size(), 1u) << "flags " << entry.flags;
        EXPECT_EQ(g_log[0], (entry.stamped ? stamp : std::string()) + "Level 3 of thirteen") << "flags " << entry.flags;
    }

    KX_Connection::s_bLogfileCleared = false;
    KX_Connection::Log(0x2, u"not for the file");
    EXPECT_FALSE(KX_Connection::s_bLogfileCleared);
    KX_Connection::Log(0x4, u"the first line of the file");
    EXPECT_TRUE(KX_Connection::s_bLogfileCleared);

    // A long text is cut to the line's room behind the stamp, never past it.
    std::u16string longText(400, u'x');
    g_log.clear();
    KX_Connection::Log(0xA, u"%s", longText.c_str());
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].size(), KX_Connection::kLogLength - 1);
    EXPECT_EQ(g_log[0].rfind(stamp, 0), 0u);

    console::os::SetReportSink(nullptr);
    console::os::SetFixedCalendarTime(nullptr);
}

}  // namespace KX_Connection_test_scope
}  // namespace
