#include "game/core/KX_Server.h"

#include <gtest/gtest.h>

#include <string>

#include "console/os.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_StaticSaveBlock.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_PlayerActors.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {

void QuietReport(const char*) {}

// A story game on this console with its one player alive on both halves.
class GameHandlersTest : public testing::Test {
protected:
    void SetUp() override {
        console::os::SetReportSink(QuietReport);
        Tavik_ClassifiedList_System::Initialise();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        KX_Settings::s_bIsServer = true;
        KX_Settings::s_bUseExternalNetwork = false;
        KX_Settings::SetNumberOfLocalPlayers(1);
        KX_Core::InitialiseNetwork();
        KX_LoadAndSave::Initialise();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
        KX_ClientActor_Player::Create(0, 0);
        KX_PlayerActors::CreateServerPlayer(1000);
        KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
        KX_Game_Core::s_eCurrentFadeAction = KX_FADE_ACTION_NONE;
        KX_Game_Core::s_eLevelStatus = 0;
        KX_Game_Core::s_bCutsceneCameraControlThisUpdate = false;
    }
    void TearDown() override {
        Tavik_Entity_System::Reset();
        KX_ClientActor_Player::DeleteAll();
        KX_LoadAndSave::Shutdown();
        KX_Core::ShutdownNetwork();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
        KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
        KX_Game_Core::s_eCurrentFadeAction = KX_FADE_ACTION_NONE;
        console::os::SetReportSink(nullptr);
    }

    static void SendToServer(uint16_t id, uint32_t source, uint8_t origin) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
        ASSERT_NE(message, nullptr);
        message->m_uDestination = Tavik_Network::ROUTE_SERVER;
        message->m_uSource = source;
        message->m_uOrigin = origin;
        Tavik_Network::Send(message, true, true);
    }
};

struct AuthorityCase {
    const char* name;
    uint8_t origin;
    uint32_t source;
    bool acts;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const AuthorityCase& row, std::ostream* out) { *out << row.name; }

class ServerAuthorityTest : public GameHandlersTest, public testing::WithParamInterface<AuthorityCase> {};

TEST_P(ServerAuthorityTest, CheckpointAndLevelEndComeOnlyFromTheServersOwnCodeOrEntities) {
    const AuthorityCase& entry = GetParam();
    SendToServer(KX_Server::MSG_CHECKPOINT_REACHED, entry.source, entry.origin);
    EXPECT_EQ(KX_LoadAndSave::s_pxCheckpointSaveBlock->GetBytesUsed() > KX_LoadAndSave::kEmptyBlockSize, entry.acts);

    // Level complete reaches this console's client half, which fades out towards the level's end.
    SendToServer(KX_Server::MSG_LEVEL_COMPLETE, entry.source, entry.origin);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType == KX_FADE_OUT, entry.acts);
    EXPECT_EQ(Tavik_Network::GetMessagesInUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ServerAuthorityTest,
    testing::Values(AuthorityCase{"ServerCode", Tavik_Message::ORIGIN_LOCAL, 0, true},
                    AuthorityCase{"NoSource", Tavik_Message::ORIGIN_LOCAL, 999, true},
                    AuthorityCase{"ServerEntity", Tavik_Message::ORIGIN_LOCAL, 1000, true},
                    AuthorityCase{"UnknownGuid", Tavik_Message::ORIGIN_LOCAL, 4242, false},
                    AuthorityCase{"ClientMachine", Tavik_Message::ORIGIN_CLIENT_MACHINE, 0, false},
                    AuthorityCase{"ClientMachineEntity", Tavik_Message::ORIGIN_CLIENT_MACHINE, 1000, false}),
    [](const testing::TestParamInfo<AuthorityCase>& info) { return std::string(info.param.name); });

TEST_F(GameHandlersTest, ALevelCompleteWhileEveryServerPlayerIsDeadIsDropped) {
    KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(1000);
    ASSERT_NE(player, nullptr);
    player->SetHealth(0.0f);
    SendToServer(KX_Server::MSG_LEVEL_COMPLETE, 0, Tavik_Message::ORIGIN_LOCAL);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_NONE);
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 0);
}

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

TEST_F(GameHandlersTest, ALevelCompleteDuringACutsceneCompletesAtOnce) {
    KX_Game_Core::s_bCutsceneCameraControlThisUpdate = true;
    Tavik_Message* const message = Tavik_Network::CreateMessage(KX_Client::MSG_LEVEL_COMPLETE, 0, 0, nullptr);
    EXPECT_TRUE(KX_Client::MessageHandler(message));
    Tavik_Network::DestroyMessage(message);
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 1);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_NONE);
}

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

TEST(KXClient, RulesNoticesTakeTheirValueOnlyWhereTheyShowIt) {
    char16_t text[KX_Client::kRulesNoticeLength];
    KX_Client::BuildRulesNotice(1, 1, text, KX_Client::kRulesNoticeLength);
    EXPECT_EQ(std::u16string(text).find(u'1'), std::u16string::npos);
    KX_Client::BuildRulesNotice(1, 3, text, KX_Client::kRulesNoticeLength);
    const std::u16string withCount(text);
    ASSERT_GE(withCount.size(), 2u);
    EXPECT_EQ(withCount.substr(withCount.size() - 2), u" 3");
    KX_Client::BuildRulesNotice(7, 3, text, KX_Client::kRulesNoticeLength);
    EXPECT_EQ(text[0], 0);
}

}  // namespace
