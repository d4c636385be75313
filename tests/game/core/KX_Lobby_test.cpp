/*
 * Plays the lobby through a host's whole round, a client's start, the status message of a server
 * and the ready flags of players. The lobby is one object reached through lobby_, and it works on
 * statics of the settings, rules, timers and network, so the fixture sets these to known values
 * before a test and puts them back after it. A test picks its role through s_bIsServer or
 * BeServer, steps the lobby with Frames or feeds it hand-built messages, and then checks its state
 * and those statics. What the lobby sends is caught in two globals, which SetUp clears.
 */
#include "game/core/KX_Lobby.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "console/os.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_LobbyReady.h"
#include "game/core/KX_Msg_LobbyStatus.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Server.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "tests/game/core/WireTestSupport.h"

// SetUp points this at the thread that runs the test, and TearDown puts the former value back.
extern console::os::ThreadId g_pxMainThread;

namespace {
namespace KX_Lobby_test_scope {

// BeServer does not register this id with the client machine, and the ready flag test relies on
// that: a client machine that names it as the source must be refused.
constexpr uint32_t kHost = 1000;      // the server console's player
constexpr uint32_t kGuest = 1001;     // the player of the client machine
constexpr uint32_t kStranger = 1005;  // nobody's
// The handle BeServer expects from its Allocate call. It is signed, so CountStatuses casts it
// before comparing it with the unsigned machine number.
constexpr int32_t kClientMachine = 1;
// A quarter has an exact binary form, so frames add up without rounding: four make exactly 1
// second and twenty exactly 5. The tests that expect a change on one exact frame depend on it.
constexpr float kFrame = 0.25f;

// The menu actions the lobby sends, by type.
std::vector<uint32_t> g_menuActions;
// Takes the place of the project's menu handler, so a request to start the game ends in the list
// instead of starting one. Returning true reports the action as handled.
bool RecordMenuAction(const Tavik_MenuAction& action, Tavik_MenuLayer* /*caller*/) {
    g_menuActions.push_back(action.m_uType);
    return true;
}

// Lobby status messages that left for the client machine.
uint32_t g_uStatusesSent = 0;
// Installed as the network's loopback by the status test. What the router hands over may be a
// package of several messages, so it is unpacked and its entries are counted by id.
void CountStatuses(const Tavik_Message* message, uint32_t machine) {
    if (machine != static_cast<uint32_t>(kClientMachine)) {
        return;
    }
    // Local to the call, so the entries of an earlier package are not counted a second time.
    std::vector<wire_test::WireMessage> carried;
    wire_test::Unpack(message, machine, carried);
    for (const wire_test::WireMessage& entry : carried) {
        g_uStatusesSent += entry.m_xHeader.m_usID == KX_Msg_LobbyStatus::kMessageID ? 1u : 0u;
    }
}

// The objects under test are statics that outlive a test, so whatever a test changes has to be
// undone in TearDown or the next suite in the process inherits it.
class LobbyTest : public testing::Test {
protected:
    void SetUp() override {
        savedMainThread_ = g_pxMainThread;
        g_pxMainThread = console::os::GetCurrentThreadId();
        // These four and the time taken are overwritten when a client accepts a status, so they
        // are saved before any test can send one.
        savedMaxNetPlayers_ = KX_Settings::s_uMaxNetPlayers;
        savedTotalLives_ = KX_GameRules::s_uTotalLives;
        savedLivesRemaining_ = KX_GameRules::s_uLivesRemaining_Client;
        savedFriendlyFire_ = KX_GameRules::s_eFriendlyFire;
        savedTimeTaken_ = KX_GameStats::s_fTimeTaken;
        Tavik_ClassifiedList_System::Initialise();
        menuHooks_->pfnProject_HandleMessage = &RecordMenuAction;
        g_menuActions.clear();
        g_uStatusesSent = 0;
        KX_Settings::s_eGameType = 1;
        // The level a refused or partly taken status must leave in place. The statuses sent below
        // carry 7, 1 or a number out of range, so a 2 found afterwards means the level was not
        // touched.
        KX_Settings::s_uLevel = 2;
        KX_Game_Core::s_bIsInitialised = false;
        KX_Game_Core::s_eLevelStatus = 0;
        KX_Connection::s_eGameflowState = KX_GAMEFLOW_CONNECTED;
        KX_MP_Scoring::Shutdown();
        // Drops the state an earlier test left in the shared lobby object. The tests then call
        // Initialise or write m_eState themselves.
        lobby_->Shutdown();
        // Frame time and game time are separate inputs, equal here. The repeat test later sets
        // game time alone to zero to show which of the two the repeat follows.
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = kFrame;
        // Zero, so that a status that restores the scale to 1 can be seen to have done it.
        Tavik_Timers::s_fGameTimeScale = 0.0f;
    }
    void TearDown() override {
        KX_MP_Scoring::Shutdown();
        Tavik_Network::Shutdown();
        // The loopback goes after the network that calls it has been shut down.
        Tavik_Network::Platform_SetLoopback(nullptr);
        lobby_->Shutdown();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_bIsServer = true;
        KX_Settings::s_uLevel = 0;
        KX_Connection::s_eGameflowState = KX_GAMEFLOW_IDLE;
        // StartGame on a host clears this flag, and without this line later network tests would
        // begin with it off.
        Tavik_Network::s_bReadyForMessages = true;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        // The status cases switch the mirror world on, so it is put back to off here.
        KX_GameRules::s_bMPMirrorWorld = false;
        // What a status took over goes back, for the tests that follow.
        KX_Settings::s_uMaxNetPlayers = savedMaxNetPlayers_;
        KX_GameRules::s_uTotalLives = savedTotalLives_;
        KX_GameRules::s_uLivesRemaining_Client = savedLivesRemaining_;
        KX_GameRules::s_eFriendlyFire = savedFriendlyFire_;
        KX_GameStats::s_fTimeTaken = savedTimeTaken_;
        KX_Game_Core::s_bIsInitialised = false;
        g_pxMainThread = savedMainThread_;
        // The node pools go back to none, as this test found them: a player made by a later test gets
        // another weapon with them.
        Tavik_ClassifiedList_System::Shutdown();
    }

    // This console as the server with one local player, and one client machine with one player.
    void BeServer(bool externalNetwork) {
        KX_Settings::s_bIsServer = true;
        // The server and the client handler are both given, as the hosting console plays on its
        // own server too.
        Tavik_Network::Initialise(externalNetwork, true, KX_Server::MessageHandler, KX_Client::MessageHandler, 1, 4,
                                  2, nullptr);
        if (externalNetwork) {
            // A failed ASSERT returns from this helper only, not from the test that called it, and
            // it compiles only in a function that returns void.
            ASSERT_EQ(Tavik_Network::s_pxClientMachineHandleList->Allocate(), kClientMachine);
            Tavik_Network_ClientMachineStatus& status = Tavik_Network::s_pxClientMachineStatus[kClientMachine];
            // No join message is exchanged, so the capacity, the player and the machine count that
            // follow are entered by hand. They make kGuest a player of machine 1, which is what
            // the sender checks of the ready flags look at.
            status.m_uPlayerCapacity = 1;
            status.AddPlayer(kGuest);
            ++Tavik_Network::s_uNumberOfMachines;
        }
    }

    // Calls Update without moving the timers: the lobby adds up the fixed step SetUp stored.
    // Frames(3) is 0.75 s and Frames(4) is 1 s.
    static void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            lobby_->Update();
        }
    }

    // A status as the server would send it.
    static bool ReceiveStatus(const KX_Msg_LobbyStatus& status, uint32_t size = KX_Msg_LobbyStatus::kDataSize) {
        // The buffer is written at its full size, while the message carries the size the caller
        // asked for. A truncated status therefore differs from a good one in its stated size
        // alone.
        uint8_t data[KX_Msg_LobbyStatus::kDataSize] = {};
        Tavik_DataWriter writer(data, sizeof data);
        EXPECT_TRUE(status.Write(writer));
        Tavik_Message message;
        message.m_usID = KX_Msg_LobbyStatus::kMessageID;
        message.m_pData = data;
        message.m_uSize = size;
        message.m_uOrigin = Tavik_Message::ORIGIN_SERVER_MACHINE;
        // The result says whether the message was one of the lobby's, not whether its content was
        // accepted: a refused status still returns true.
        return lobby_->HandleMessage(&message);
    }

    // The byte holds 1, for ready. With a size of 0 it is still in memory, but the message says
    // that it has no data, and the lobby must go by the size.
    static bool ReceiveReady(uint32_t source, uint8_t origin, uint32_t size = 1) {
        uint8_t data[1] = {1};
        Tavik_Message message;
        message.m_usID = KX_Msg_LobbyReady::kMessageID;
        message.m_uSource = source;
        message.m_pData = data;
        message.m_uSize = size;
        message.m_uOrigin = origin;
        return lobby_->HandleMessage(&message);
    }

    // A player missing from the score table counts as not ready, so a check on an unknown id does
    // not dereference null.
    static bool IsReady(uint32_t player) {
        const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(player);
        return info != nullptr && info->GetIsReady();
    }

    // Static, so that the static helpers Frames, ReceiveStatus and ReceiveReady can use it, and
    // inline, so that it can be initialised inside the class.
    static inline KX_Lobby* const lobby_ = KX_Lobby::Platform_GetLobby();
    Tavik_ProjectHooksOverride<Tavik_MenuSystem::ProjectHooks> menuHooks_{Tavik_MenuSystem::s_xProjectHooks};
    console::os::ThreadId savedMainThread_{};
    uint32_t savedMaxNetPlayers_ = 0;
    uint32_t savedTotalLives_ = 0;
    uint32_t savedLivesRemaining_ = 0;
    int32_t savedFriendlyFire_ = 0;
    float savedTimeTaken_ = 0.0f;
};

// Walks a host through its states in order: hosting, entering, in the lobby, starting, started,
// round over. Entering ends on the first update after the network is up.
TEST_F(LobbyTest, AHostWaitsCountsDownAndStarts) {
    lobby_->Initialise();
    EXPECT_EQ(lobby_->GetState(), KX_Lobby::LOBBY_STATE_HOSTING);
    lobby_->EnterLobby();
    EXPECT_EQ(lobby_->GetState(), KX_Lobby::LOBBY_STATE_ENTERING);
    BeServer(false);
    Frames(1);
    EXPECT_EQ(lobby_->GetState(), KX_Lobby::LOBBY_STATE_IN_LOBBY);

    lobby_->StartGame();
    EXPECT_EQ(lobby_->GetState(), KX_Lobby::LOBBY_STATE_STARTING);
    EXPECT_FALSE(Tavik_Network::s_bReadyForMessages);
    // Three frames are 0.75 s, short of the one second countdown. The fourth reaches 1.0 s, moves
    // the state on and sends the menu action, once.
    Frames(3);
    EXPECT_EQ(lobby_->GetState(), KX_Lobby::LOBBY_STATE_STARTING) << "a second of countdown";
    EXPECT_TRUE(g_menuActions.empty());
    Frames(1);
    EXPECT_EQ(lobby_->GetState(), KX_Lobby::LOBBY_STATE_STARTED);
    EXPECT_EQ(g_menuActions, std::vector<uint32_t>{KX_Lobby::kGameActionStartFrontEnd});

    // The round ends while the game core is up. The flag is cleared again before Update, which
    // must still return true, and false only after the lobby has been shut down.
    KX_Game_Core::s_bIsInitialised = true;
    lobby_->StopGame();
    EXPECT_EQ(lobby_->GetState(), KX_Lobby::LOBBY_STATE_ROUND_OVER);
    KX_Game_Core::s_bIsInitialised = false;
    EXPECT_TRUE(lobby_->Update());
    lobby_->Shutdown();
    EXPECT_FALSE(lobby_->Update());
}

TEST_F(LobbyTest, AClientStartsAtOnceWithTheRequestThatFitsTheGame) {
    KX_Settings::s_bIsServer = false;
    lobby_->Initialise();
    EXPECT_EQ(lobby_->GetState(), KX_Lobby::LOBBY_STATE_NONE);
    // The game core flag alone tells a first visit from a return after a round: the same
    // Initialise gives NONE without it and ROUND_OVER with it.
    KX_Game_Core::s_bIsInitialised = true;
    lobby_->Initialise();
    EXPECT_EQ(lobby_->GetState(), KX_Lobby::LOBBY_STATE_ROUND_OVER) << "back in the lobby after a game";
    lobby_->StartGame();
    EXPECT_EQ(lobby_->GetState(), KX_Lobby::LOBBY_STATE_STARTED);
    KX_Game_Core::s_bIsInitialised = false;
    lobby_->StartGame();
    // The order shows the choice: the first StartGame ran with the game core up and asked for the
    // in-game start, the second without it and asked for the front end start.
    EXPECT_EQ(g_menuActions, (std::vector<uint32_t>{KX_Lobby::kGameActionStartInGame,
                                                    KX_Lobby::kGameActionStartFrontEnd}));
}

TEST_F(LobbyTest, TheStatusGoesOutOnChangesAndEveryFiveSecondsOnlyToOtherMachines) {
    Tavik_Network::Platform_SetLoopback(CountStatuses);
    BeServer(true);
    lobby_->Initialise();
    // Written directly instead of entered through updates, so the status counted first is the one
    // StartGame causes.
    lobby_->m_eState = KX_Lobby::LOBBY_STATE_IN_LOBBY;
    lobby_->StartGame();
    Tavik_Network::FlushBufferedMessages();
    EXPECT_EQ(g_uStatusesSent, 1u);
    // The countdown's one second passes within these 19 frames, and still no further status is
    // sent. The twentieth frame brings the time to exactly 5 s.
    Frames(19);  // 4.75 s
    Tavik_Network::FlushBufferedMessages();
    EXPECT_EQ(g_uStatusesSent, 1u);
    Frames(1);
    Tavik_Network::FlushBufferedMessages();
    EXPECT_EQ(g_uStatusesSent, 2u) << "repeated after five seconds of game time";

    // Game time, not frame time: a paused game repeats nothing.
    Tavik_Timers::s_fGameTime = 0.0f;
    // Forty frames are 10 s of frame time, enough for two repeats if the lobby counted that clock.
    Frames(40);
    Tavik_Network::FlushBufferedMessages();
    EXPECT_EQ(g_uStatusesSent, 2u);
}

// ---- A client taking the server's status ----------------------------------------------------------------

struct StatusCase {
    // Free text with spaces is fine here: the suite has no name generator, so gtest numbers the
    // tests and the label is only printed as the parameter.
    const char* label;
    // A lobby state as a plain number, written straight into m_eState.
    uint32_t stateBefore;
    uint8_t serverState;
    bool inGame;
    KX_GAMEFLOW_STATE gameFlow;
    uint32_t stateAfter;
    // True when the level of the status, 7, must be stored, false when the 2 from SetUp must stay.
    bool levelTaken;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of StatusCase.
void PrintTo(const StatusCase& test, std::ostream* out) { *out << test.label; }

// Adds the parameter to the same fixture, so the rows run with the same SetUp and TearDown as the
// plain lobby tests.
class LobbyStatusTest : public LobbyTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(LobbyStatusTest, TheServersStatusMovesTheClient) {
    const StatusCase& test = GetParam();
    KX_Settings::s_bIsServer = false;
    KX_Game_Core::s_bIsInitialised = test.inGame;
    KX_Connection::s_eGameflowState = test.gameFlow;
    lobby_->m_eState = test.stateBefore;
    KX_Msg_LobbyStatus status;
    status.m_ucLevel = 7;
    status.m_ucMaxNetPlayers = 3;
    status.m_ucTotalLives = 9;
    status.m_ucFriendlyFire = 0;
    status.m_ucLobbyState = test.serverState;
    status.m_ucMirrorWorld = 1;
    status.m_fTimeTaken = 42.0f;
    EXPECT_TRUE(ReceiveStatus(status));
    EXPECT_EQ(lobby_->m_eState, test.stateAfter);
    EXPECT_EQ(KX_Settings::s_uLevel, test.levelTaken ? 7u : 2u);
    // From here on the values are expected in every row, also where the level is kept: the level
    // alone depends on what the client is doing.
    EXPECT_EQ(KX_Settings::s_uMaxNetPlayers, 3u);
    EXPECT_EQ(KX_GameRules::s_uTotalLives, 9u);
    EXPECT_EQ(KX_GameRules::s_uLivesRemaining_Client, 9u);
    EXPECT_EQ(KX_GameRules::s_eFriendlyFire, 0);
    EXPECT_EQ(KX_GameStats::s_fTimeTaken, 42.0f);
    EXPECT_TRUE(KX_GameRules::s_bMPMirrorWorld);
}

// Not a plain copy of the server's state. A waiting client in 4 that hears 6 goes to 5 first, and
// a client in game that hears 4 goes to 7. The level is kept while loading or joining, when the
// client has already started, and in game unless the server reports 7.
INSTANTIATE_TEST_SUITE_P(
    States, LobbyStatusTest,
    testing::Values(
        StatusCase{"the first status after joining", 3, 4, false, KX_GAMEFLOW_CONNECTED, 4, true},
        StatusCase{"the server counting down", 4, 5, false, KX_GAMEFLOW_CONNECTED, 5, true},
        StatusCase{"a started server takes a waiting client to the countdown", 4, 6, false, KX_GAMEFLOW_CONNECTED, 5,
                   true},
        StatusCase{"a started client stays started", 6, 6, false, KX_GAMEFLOW_CONNECTED, 6, false},
        StatusCase{"while loading the level stays", 4, 4, false, KX_GAMEFLOW_LOADING, 4, false},
        StatusCase{"while joining the level stays", 4, 4, false, KX_GAMEFLOW_JOINING, 4, false},
        StatusCase{"the round is over in game", 6, 7, true, KX_GAMEFLOW_PLAYING, 7, true},
        StatusCase{"a lobby status in game keeps the level", 6, 4, true, KX_GAMEFLOW_PLAYING, 7, false}));

TEST_F(LobbyTest, AStatusWithAnUnknownLevelOrTooShortIsIgnored) {
    KX_Settings::s_bIsServer = false;
    lobby_->m_eState = KX_Lobby::LOBBY_STATE_JOINED;
    KX_Msg_LobbyStatus status;
    // Levels count from 0, so the number of levels is the first value that is no level.
    status.m_ucLevel = static_cast<uint8_t>(KX_Connection::kNumberOfLevels);
    status.m_ucLobbyState = KX_Lobby::LOBBY_STATE_STARTED;
    status.m_ucTotalLives = 99;
    EXPECT_TRUE(ReceiveStatus(status));
    // The level is valid now, so the missing last byte is the sole reason left to refuse the
    // second status.
    status.m_ucLevel = 1;
    EXPECT_TRUE(ReceiveStatus(status, KX_Msg_LobbyStatus::kDataSize - 1));
    EXPECT_EQ(lobby_->m_eState, KX_Lobby::LOBBY_STATE_JOINED);
    EXPECT_EQ(KX_Settings::s_uLevel, 2u);
    // The lives are checked as well as the level, to show that no part of a refused status was
    // taken.
    EXPECT_NE(KX_GameRules::s_uTotalLives, 99u);

    Tavik_Message other;
    other.m_usID = 0x8089;
    EXPECT_FALSE(lobby_->HandleMessage(&other));
    EXPECT_FALSE(lobby_->HandleMessage(nullptr));
}

// The server's clock is outside data: a status whose time taken is not a number is refused whole, and
// one of more seconds than any clock could show, or fewer than none, starts the clock at zero, and the
// multiplayer clock can split what is left of the map's time.
TEST_F(LobbyTest, AStatusWhoseTimeIsNoNumberOfSecondsStartsTheClockAtZero) {
    KX_Settings::s_bIsServer = false;
    lobby_->m_eState = KX_Lobby::LOBBY_STATE_JOINED;
    // An expected 17 means that the clock kept the value set before the status came, an expected 0
    // that the status was taken and its time replaced.
    const struct {
        float time;
        float expected;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 17.0f},
                 {std::numeric_limits<float>::infinity(), 17.0f},
                 {-5.0f, 0.0f},
                 {1.0e30f, 0.0f}};
    for (const auto& row : cases) {
        const float time = row.time;
        // Set again for each row, since an accepted row leaves 0 behind.
        KX_GameStats::s_fTimeTaken = 17.0f;
        KX_Msg_LobbyStatus status;
        status.m_ucLevel = 1;
        status.m_fTimeTaken = time;
        EXPECT_TRUE(ReceiveStatus(status));
        EXPECT_EQ(KX_GameStats::s_fTimeTaken, row.expected) << time;
        // Negative to start with, so the checks fail if SplitClockTime leaves them unwritten.
        int32_t minutes = -1;
        int32_t seconds = -1;
        int32_t hundredths = -1;
        KX_HUD::SplitClockTime(KX_GameRules::GetCurrentMapTimeRemaining(), minutes, seconds, hundredths);
        EXPECT_GE(minutes, 0) << time;
        EXPECT_GE(seconds, 0) << time;
    }
}

TEST_F(LobbyTest, AStartedRoundRestoresTheGameTimeScale) {
    KX_Settings::s_bIsServer = false;
    KX_Game_Core::s_bIsInitialised = true;
    KX_Connection::s_eGameflowState = KX_GAMEFLOW_PLAYING;
    // In game a client that is starting goes on to STARTED, unlike a waiting one outside a game,
    // which goes to the countdown.
    lobby_->m_eState = KX_Lobby::LOBBY_STATE_STARTING;
    KX_Msg_LobbyStatus status;
    status.m_ucLobbyState = KX_Lobby::LOBBY_STATE_STARTED;
    ReceiveStatus(status);
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);
    EXPECT_EQ(lobby_->m_eState, KX_Lobby::LOBBY_STATE_STARTED);
}

// ---- Ready flags -------------------------------------------------------------------------------------------

TEST_F(LobbyTest, AReadyFlagCountsOnlyForAPlayerOfTheSendingMachine) {
    BeServer(true);
    // The ready flag is kept in the score table's player entry, so both players must be in the
    // table before a message can set it.
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(kHost, u"Host", nullptr), nullptr);
    ASSERT_NE(KX_MP_Scoring::Server_AddPlayer(kGuest, u"Guest", nullptr), nullptr);

    EXPECT_TRUE(ReceiveReady(kHost, Tavik_Message::ORIGIN_CLIENT_MACHINE));
    EXPECT_FALSE(IsReady(kHost)) << "a client machine may not speak for the server's player";
    EXPECT_TRUE(ReceiveReady(kGuest, Tavik_Message::ORIGIN_CLIENT_MACHINE, 0));
    EXPECT_FALSE(IsReady(kGuest)) << "a message without its byte";
    // Neither in the table nor on the client machine. The message is still taken as the lobby's,
    // and there is no entry to mark.
    EXPECT_TRUE(ReceiveReady(kStranger, Tavik_Message::ORIGIN_CLIENT_MACHINE));
    EXPECT_TRUE(ReceiveReady(kGuest, Tavik_Message::ORIGIN_CLIENT_MACHINE));
    EXPECT_TRUE(IsReady(kGuest));

    // This machine's own player through the lobby: only while waiting in the lobby does it read back.
    lobby_->SetReady(true);
    EXPECT_TRUE(IsReady(kHost));
    lobby_->m_eState = KX_Lobby::LOBBY_STATE_IN_LOBBY;
    EXPECT_TRUE(lobby_->GetReady());
    lobby_->m_eState = KX_Lobby::LOBBY_STATE_STARTING;
    EXPECT_FALSE(lobby_->GetReady());
    lobby_->m_eState = KX_Lobby::LOBBY_STATE_ROUND_OVER;
    // The flag is cleared outside the waiting state, where GetReady reads false whatever the flag
    // holds.
    lobby_->SetReady(false);
    EXPECT_FALSE(lobby_->GetReady());
}

}  // namespace KX_Lobby_test_scope
}  // namespace
