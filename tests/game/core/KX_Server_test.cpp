/*
 * Runs the server and client message handlers of a game hosted on this console, with real player
 * actors, network and save block, and checks what each message leaves behind. The fixture builds a
 * one-player story game; the tests then send a message through the network, hand one straight to
 * the client handler or call a game function, and read the fade type, level status, HUD or save
 * block. Most of that state is static and outlasts a test, so what a test changes is put back by
 * TearDown or by the test itself. The two tests at the end need no game and call static helpers
 * directly.
 */
#include "game/core/KX_Server.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/flash.h"
#include "console/os.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_Msg_RulesNotice.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_Server_test_scope {

// Swallows the reports that the code under test makes while a fixture is up.
void QuietReport(const char*) {}

// What the router handed the server entities: message id and destination GUID.
using Deliveries = std::vector<std::pair<uint16_t, uint32_t>>;
// Kept outside the recorder because that is a free function with no object to hold its records. It
// is cleared before each message, so the list shows the deliveries of one message alone.
Deliveries g_axDeliveredToEntities;

// Takes the place of the delivery to server entities: it notes the message and returns true
// without passing it on, so no player actor acts on it.
bool RecordServerEntityDelivery(Tavik_Message* message) {
    g_axDeliveredToEntities.emplace_back(message->m_usID, message->m_uDestination);
    return true;
}
// The language file's "lives remaining" label of the rules notice.
constexpr int32_t kStringLivesRemaining = 643;

// A story game on this console with its one player alive on both halves.
class GameHandlersTest : public testing::Test {
protected:
    // Builds the game from the bottom up: storage and profiles, node pools, settings, network and
    // save blocks, then the players. The server half gets GUID 1000, which the tests look up with
    // FindLive and use as a message source.
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        // A level's end stores profile 0: a fresh profile, stored into a folder of the test's own.
        console::flash::ResetForTests();
        console::flash::SetFolder(saveFolder_.Path());
        KX_ProfileSystem::Reset();
        Tavik_ClassifiedList_System::Initialise();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        KX_Settings::s_bIsServer = true;
        KX_Settings::s_bUseExternalNetwork = false;
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Settings::SetNumberOfLocalPlayers(1);
        // Read before a test can stop the game time, so that TearDown gives back the value found
        // here and not an assumed 1.0.
        savedGameTimeScale_ = Tavik_Timers::s_fGameTimeScale;
        KX_Core::InitialiseNetwork();
        KX_LoadAndSave::Initialise();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
        KX_ClientActor_Player::Create(0, 0);
        KX_PlayerActors::CreateServerPlayer(1000);
        // The tests read these statics as their result, so they must start from none: a leftover
        // KX_FADE_OUT would make a dropped level complete look as if it had been obeyed.
        KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
        KX_Game_Core::s_eCurrentFadeAction = KX_FADE_ACTION_NONE;
        KX_Game_Core::s_eLevelStatus = 0;
        KX_Game_Core::s_bCutsceneCameraControlThisUpdate = false;
    }
    // The entities and client players go first, while the network and the node pools are still up,
    // and the pools go last.
    void TearDown() override {
        Tavik_Entity_System::Reset();
        KX_ClientActor_Player::DeleteAll();
        KX_LoadAndSave::Shutdown();
        KX_Core::ShutdownNetwork();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
        KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
        KX_Game_Core::s_eCurrentFadeAction = KX_FADE_ACTION_NONE;
        // A completed level leaves its status, the game time stopped, its request to the menus and the
        // progress in profile 0; a later test starts from none of them.
        KX_Game_Core::s_eLevelStatus = 0;
        Tavik_Timers::s_fGameTimeScale = savedGameTimeScale_;
        KX_Menus::s_uDelayedRequest = KX_Menus::kRequestNone;
        KX_Menus::s_uDelayedRequest2 = 0;
        KX_Settings::DeleteAllPlayerProfiles();
        KX_ProfileSystem::Reset();
        console::flash::ResetForTests();
        // Comes after the resets above, so that whatever they report still goes to the quiet sink.
        console::os::SetReportSink(nullptr);
        // The node pools go back to none, as this test found them: a player made by a later test gets
        // another weapon with them.
        Tavik_ClassifiedList_System::Shutdown();
    }

    // Sends an empty message as a chosen sender would: source and origin are written after
    // creation because they are what the server judges a sender by. Send takes the message over;
    // nothing destroys it here, and the authority test expects none in use afterwards. A failed
    // ASSERT leaves only this helper, not the test that called it.
    static void SendToServer(uint16_t id, uint32_t source, uint8_t origin) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
        ASSERT_NE(message, nullptr);
        message->m_uDestination = Tavik_Network::ROUTE_SERVER;
        message->m_uSource = source;
        message->m_uOrigin = origin;
        // The tests read the outcome right after this call, so they count on the message being
        // handled before Send returns and not in a later update.
        Tavik_Network::Send(message, true, true);
    }

    // A fixture member is destroyed after TearDown, so the folder is still there while TearDown
    // resets the storage that was pointed at it.
    tools::ScratchDisc saveFolder_;
    float savedGameTimeScale_ = 1.0f;
};

// One sender and whether the server obeys it. The same answer has to hold for all five messages
// the test sends.
struct AuthorityCase {
    const char* name;
    uint8_t origin;
    uint32_t source;
    bool acts;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const AuthorityCase& row, std::ostream* out) { *out << row.name; }

// SetUp and TearDown run for each row, so no row can see the fade or the checkpoint that an
// earlier one caused.
class ServerAuthorityTest : public GameHandlersTest, public testing::WithParamInterface<AuthorityCase> {};

// A local message with source 0, 999 or the live player's GUID is obeyed. One with an unknown
// GUID, or with a client machine as its origin, changes nothing, even when the client machine
// names GUID 1000. Each group of messages has its own witness: the save block, the fade type and
// the recorded deliveries.
TEST_P(ServerAuthorityTest, CheckpointAndLevelEndComeOnlyFromTheServersOwnCodeOrEntities) {
    const AuthorityCase& entry = GetParam();
    SendToServer(KX_Server::MSG_CHECKPOINT_REACHED, entry.source, entry.origin);
    // Compared with the empty size and not with zero, so that whatever an empty block already
    // holds does not count as a checkpoint.
    EXPECT_EQ(KX_LoadAndSave::s_pxCheckpointSaveBlock->GetBytesUsed() > KX_LoadAndSave::kEmptyBlockSize, entry.acts);

    // Level complete reaches this console's client half, which fades out towards the level's end.
    SendToServer(KX_Server::MSG_LEVEL_COMPLETE, entry.source, entry.origin);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType == KX_FADE_OUT, entry.acts);

    // HUD texts, timers and hints for every player are passed on to the server players only from the
    // same senders.
    const Tavik_Network_EntityDelivery saved = Tavik_Network::s_xEntityDelivery;
    // Only this hook is swapped; the rest of the structure stays as the game set it. The copy goes
    // back after the loop, since the structure is static and would lead later messages into the
    // recorder.
    Tavik_Network::s_xEntityDelivery.m_pfnDeliverToServerEntity = RecordServerEntityDelivery;
    for (uint16_t id : {KX_Server::MSG_PASS_TO_PLAYERS_A, KX_Server::MSG_PASS_TO_PLAYERS_B,
                        KX_Server::MSG_PASS_TO_PLAYERS_C}) {
        g_axDeliveredToEntities.clear();
        SendToServer(id, entry.source, entry.origin);
        // An obeyed message arrives exactly once, with its id unchanged and player 1000 as its
        // destination in place of ROUTE_SERVER. A refused one arrives nowhere.
        const Deliveries expected = entry.acts ? Deliveries{{id, 1000}} : Deliveries{};
        EXPECT_EQ(g_axDeliveredToEntities, expected) << "message " << id;
    }
    Tavik_Network::s_xEntityDelivery = saved;
    // Obeyed or refused, each message must have been destroyed by now; a handler that dropped one
    // without freeing it would leave the count above zero.
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sources, ServerAuthorityTest,
    testing::Values(AuthorityCase{"ServerCode", Tavik_Message::ORIGIN_LOCAL, 0, true},
                    AuthorityCase{"NoSource", Tavik_Message::ORIGIN_LOCAL, 999, true},
                    AuthorityCase{"ServerEntity", Tavik_Message::ORIGIN_LOCAL, 1000, true},
                    AuthorityCase{"UnknownGuid", Tavik_Message::ORIGIN_LOCAL, 4242, false},
                    AuthorityCase{"ClientMachine", Tavik_Message::ORIGIN_CLIENT_MACHINE, 0, false},
                    AuthorityCase{"ClientMachineEntity", Tavik_Message::ORIGIN_CLIENT_MACHINE, 1000, false}),
    [](const testing::TestParamInfo<AuthorityCase>& info) { return std::string(info.param.name); });

// The same reset runs twice, first in a story game and then with game type 1. It returns true both
// times, so its result does not tell whether the players were reset; only their state and health
// do.
TEST_F(GameHandlersTest, AMultiplayerResetMakesThePlayersDeadOnBothHalves) {
    KX_ClientActor_Player* const client = KX_Game_Core::GetLocalPlayerByIdx(0);
    KX_ServerActor_Player* const server = KX_ServerActor_Player::FindLive(1000);
    ASSERT_NE(client, nullptr);
    ASSERT_NE(server, nullptr);
    // A known health makes the second half show a change from 100 to zero or below, whatever the
    // actor started with.
    server->SetHealth(100.0f);

    EXPECT_TRUE(KX_Connection::ResetPlayersForMultiplayer());
    EXPECT_EQ(client->GetPlayerState(), KX_PLAYER_STATE_NORMAL) << "a story game keeps its players";
    EXPECT_FLOAT_EQ(server->GetHealth(), 100.0f);

    KX_Settings::s_eGameType = 1;
    EXPECT_TRUE(KX_Connection::ResetPlayersForMultiplayer());
    // TearDown leaves the game type alone, so it is put back here.
    KX_Settings::s_eGameType = 0;
    EXPECT_EQ(client->GetPlayerState(), KX_PLAYER_STATE_DEAD) << "the client half waits for its respawn";
    EXPECT_LE(server->GetHealth(), 0.0f);
}

// Two notices take different roads to the same HUDs: one is decoded by the client's handler, the
// other is raised by the scoring code when a player is added. Kind 0 with value 3 gives the label
// and the count, "Lives: 3"; the name put into "%s joined" gives "Eve joined".
TEST_F(GameHandlersTest, RulesAndPlayerNoticesReachEveryLocalPlayersHUD) {
    // SetUp made only the first player. Without a second one, a notice that reached the first HUD
    // alone would pass.
    KX_Settings::SetNumberOfLocalPlayers(2);
    ASSERT_NE(KX_ClientActor_Player::Create(1, 0), nullptr);
    ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1000));
    ASSERT_TRUE(Tavik_LocalisedText::AddString(kStringLivesRemaining, u"Lives:"));
    ASSERT_TRUE(Tavik_LocalisedText::AddString(KX_MP_Scoring::kStringPlayerJoined, u"%s joined"));

    KX_Msg_RulesNotice notice;
    notice.m_uKind = 0;
    notice.m_uValue = 3;
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(KX_Msg_RulesNotice::kMessageID, KX_Msg_RulesNotice::kDataSize, 0, nullptr);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(Tavik_MessageData::Write(notice, *message));
    // Handed over directly and not through Send, so the message stays the test's own and has to be
    // destroyed here.
    EXPECT_TRUE(KX_Client::MessageHandler(message));
    Tavik_Network::DestroyMessage(message);
    // A player who is not on this console joins the score table.
    KX_Settings::s_eGameType = 1;
    EXPECT_NE(KX_MP_Scoring::Server_AddPlayer(4000, u"Eve", nullptr), nullptr);
    KX_Settings::s_eGameType = 0;

    for (uint32_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const KX_ClientActor_Player* const player = KX_Game_Core::GetLocalPlayerByIdx(index);
        ASSERT_NE(player, nullptr);
        const KX_HUD* const hud = player->GetHUD();
        ASSERT_NE(hud, nullptr);
        // An ASSERT, because the lines below read messages 0 and 1. The exact count also shows
        // that no notice was posted twice.
        ASSERT_EQ(hud->GetNumMessages(), 2u);
        EXPECT_EQ(std::u16string(hud->GetMessage(0)->m_awszText), u"Lives: 3");
        EXPECT_EQ(std::u16string(hud->GetMessage(1)->m_awszText), u"Eve joined");
    }
    // TearDown knows nothing of the score table and the strings, so the test that made them takes
    // them down.
    KX_MP_Scoring::Shutdown();
    Tavik_LocalisedText::Shutdown();
}

// Only the update in which the key goes down dismisses the objective: pressed now and not before.
// A key already held when the objective appears must not take it away.
TEST_F(GameHandlersTest, TheMultiplayerObjectiveGoesOnAFreshPressOfTheDismissKey) {
    // The player reads his key configuration from the profile of his slot.
    KX_ClientActor_Player::DeleteAll();
    auto* const profile = new KX_PlayerProfile(0, true);
    constexpr uint32_t kDismissKey = 40;
    // Entry 18 of the player's keys is the one that dismisses the objective. It is set to 40, and
    // the same 40 indexes the input arrays below.
    profile->GetKeyConfig().m_auKeys[18] = kDismissKey;
    // The slot now owns the profile, so the test frees it through DeleteAllPlayerProfiles and not
    // by itself.
    KX_Settings::SetPlayerProfile(profile, 0);
    ASSERT_NE(KX_ClientActor_Player::Create(0, 0), nullptr);

    struct Row {
        const char* name;
        uint8_t now;
        uint8_t before;
        bool stillShown;
    };
    const Row rows[] = {
        {"untouched", 0, 0, true},
        {"held since before", 1, 1, true},
        {"released", 0, 1, true},
        {"newly pressed", 1, 0, false},
    };
    for (const Row& row : rows) {
        // Raised again for each row, so that no row depends on what the one before did to the
        // flag.
        KX_MP_Scoring::s_bDisplayingMPObjective = true;
        Tavik_UserInput::CurrentInput[kDismissKey] = row.now;
        Tavik_UserInput::PreviousInput[kDismissKey] = row.before;
        KX_MP_Scoring::Update();
        EXPECT_EQ(KX_MP_Scoring::s_bDisplayingMPObjective, row.stillShown) << row.name;
    }
    // The last row leaves the key down now and up before. These arrays are static, so a later test
    // would take that for a fresh press.
    Tavik_UserInput::CurrentInput[kDismissKey] = 0;
    Tavik_UserInput::PreviousInput[kDismissKey] = 0;
    KX_MP_Scoring::s_bDisplayingMPObjective = false;
    KX_ClientActor_Player::DeleteAll();
    KX_Settings::DeleteAllPlayerProfiles();
}

// The network the game makes reports each message the reading layer refuses to the game's log, and stops
// when the game takes its network down.
TEST_F(GameHandlersTest, ARefusedMessageIsReportedToTheGamesLog) {
    EXPECT_EQ(Tavik_MessageData::s_pfnReportRefusal, &KX_Connection::LogRefusedMessage);
    KX_Connection::LogRefusedMessage({0x8094, 0, 1000, "KX_Msg_ClientExplosion"});
    KX_Core::ShutdownNetwork();
    EXPECT_EQ(Tavik_MessageData::s_pfnReportRefusal, nullptr);
    // Started again so that TearDown finds a network to take down, as after the other tests.
    KX_Core::InitialiseNetwork();
}

// The sender, local with source 0, is one the authority test shows to be obeyed, so only the lack
// of a server player with health can be the reason for the drop.
TEST_F(GameHandlersTest, ALevelCompleteWhileEveryServerPlayerIsDeadIsDropped) {
    KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(1000);
    ASSERT_NE(player, nullptr);
    player->SetHealth(0.0f);
    SendToServer(KX_Server::MSG_LEVEL_COMPLETE, 0, Tavik_Message::ORIGIN_LOCAL);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_NONE);
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 0);
}

// Here the game state decides and not the sender: the handler returns false and starts no fade.
// Outside a game the id draws the line, so 0x8072 is handled while its neighbour 0x8071 is not.
TEST_F(GameHandlersTest, TheClientDropsInGameMessagesInTheFrontEndButKeepsLobbyOnes) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Client::MSG_LEVEL_COMPLETE, 0, 0, nullptr);
    EXPECT_FALSE(KX_Client::MessageHandler(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_NONE);
    EXPECT_TRUE(KX_Client::IsHandledOutsideGame(KX_Client::MSG_LOBBY_STATUS));
    EXPECT_TRUE(KX_Client::IsHandledOutsideGame(0x8072));
    EXPECT_FALSE(KX_Client::IsHandledOutsideGame(0x8071));
    EXPECT_FALSE(KX_Client::IsHandledOutsideGame(KX_Client::MSG_LEVEL_FAILED));
}

// Without a cutscene the same message starts a fade out. While the cutscene has the camera, the
// status becomes 1 inside the handler and no fade starts.
TEST_F(GameHandlersTest, ALevelCompleteDuringACutsceneCompletesAtOnce) {
    KX_Game_Core::s_bCutsceneCameraControlThisUpdate = true;
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Client::MSG_LEVEL_COMPLETE, 0, 0, nullptr);
    EXPECT_TRUE(KX_Client::MessageHandler(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 1);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_NONE);
}

// A data byte from 1 to 4 is the reason itself; 0, 5 or no data at all gives 3. The blur rows fit
// full strength up to a distance of 2 and a straight fall to nothing at 5: at 3.5 it is (5 - 3.5)
// / (5 - 2) = 0.5.
TEST(KXClient, FailReasonsAndExplosionBlur) {
    uint8_t byte = 0;
    const struct {
        int data;  // -1: no data
        int32_t reason;
    } reasons[] = {{-1, 3}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 3}, {0, 3}};
    for (const auto& entry : reasons) {
        Tavik_Message message;
        if (entry.data >= 0) {
            byte = static_cast<uint8_t>(entry.data);
            message.m_pData = &byte;
            message.m_uSize = 1;
        }
        EXPECT_EQ(KX_Server::GetFailReason(&message), entry.reason) << "data " << entry.data;
    }
    const struct {
        float distance;
        float strength;
    } blurs[] = {{1.0f, 1.0f}, {2.0f, 1.0f}, {3.5f, 0.5f}, {5.0f, 0.0f}, {6.0f, 0.0f}};
    for (const auto& entry : blurs) {
        EXPECT_FLOAT_EQ(KX_Client::GetExplosionBlurStrength(entry.distance), entry.strength)
            << "at " << entry.distance;
    }
}

// For kind 1 a value of 1 puts no digit in the text, while 3 ends it with " 3". Kind 7 has no
// notice and leaves an empty string. The test loads no strings, so it looks for the number and not
// the wording.
TEST(KXClient, RulesNoticesTakeTheirValueOnlyWhereTheyShowIt) {
    char16_t text[KX_Client::kRulesNoticeLength];
    KX_Client::BuildRulesNotice(1, 1, text, KX_Client::kRulesNoticeLength);
    EXPECT_EQ(std::u16string(text).find(u'1'), std::u16string::npos);
    KX_Client::BuildRulesNotice(1, 3, text, KX_Client::kRulesNoticeLength);
    const std::u16string withCount(text);
    // Checked first because size() - 2 would wrap round on a shorter text and substr would throw.
    ASSERT_GE(withCount.size(), 2u);
    EXPECT_EQ(withCount.substr(withCount.size() - 2), u" 3");
    KX_Client::BuildRulesNotice(7, 3, text, KX_Client::kRulesNoticeLength);
    EXPECT_EQ(text[0], 0);
}

}  // namespace KX_Server_test_scope
}  // namespace
