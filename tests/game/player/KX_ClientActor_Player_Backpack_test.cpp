// The backpack and helmet the player carries, as the data registers them (models, markers and clips
// under their fixed ids): the health pack's flag ends with the backpack's clip so that a second pack is
// taken, and the helmet shows in multiplayer only on the skin that wears it, as the update reports it.
#include <gtest/gtest.h>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/game/actors/HumanWorldSupport.h"

namespace {
namespace KX_ClientActor_Player_Backpack_test_scope {

using Player = KX_ClientActor_Player;

constexpr float kStep = 0.1f;

// The server half's common update record comes from a plain actor of the skin.
class ServerBody : public KX_ServerEntity_Actor {
public:
    explicit ServerBody(uint32_t guid) : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(0) {}
};

class PlayerBackpack : public human_world::HumanWorldTest {
protected:
    void SetUp() override {
        HumanWorldTest::SetUp();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        // The player's body with the backpack's and helmet's markers, and their models and clips.
        ASSERT_NE(actor_world::SkinByName("tolvo_skirmer", {{KX_NameID::kDazidi, {0.0f, -1.5f, 0.3f}},
                                                            {KX_NameID::kZoru, {0.0f, -1.9f, 0.0f}}}),
                  nullptr);
        ASSERT_NE(actor_world::SkinByHash(KX_NameID::kDazidi), nullptr);
        ASSERT_NE(actor_world::SkinByHash(KX_NameID::kZoru), nullptr);
        actor_world::ClipByHash(KX_NameID::kDazidiRest);
        actor_world::ClipByHash(Player::kDazidiHealthPack);
    }
    void TearDown() override {
        Player::DeleteAll();
        KX_Settings::s_eGameType = m_iSavedGameType;
        HumanWorldTest::TearDown();
    }

    static Player* MakePlayer() {
        Player* const player = Player::Create(0, Tavik_GetHashID("tolvo_skirmer"));
        EXPECT_NE(player, nullptr);
        return player;
    }

    int32_t m_iSavedGameType = 0;
};

TEST_F(PlayerBackpack, TheHealthPackEndsWithTheBackpacksClipAndASecondPackIsTaken) {
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    KX_Actor_Attachment_System* const attachments = player->GetAttachments();
    ASSERT_NE(attachments, nullptr);
    const Tavik_Animation* const backpack = attachments->GetAnimAttachment(KX_NameID::kDazidi);
    ASSERT_NE(backpack, nullptr) << "the backpack is set up";
    ASSERT_NE(player->GetInventory(), nullptr);
    player->GetInventory()->AddItemsToInventory(KX_Player_Dazidi::INV_MEDIPAK, 2, false);
    player->m_fReportedHealth = 10.0f;
    player->m_fMaxHealth = 100.0f;

    ASSERT_TRUE(player->CanUseHealthPack());
    player->UseHealthPack();
    EXPECT_EQ(backpack->GetPrimaryAnimHashID(), Player::kDazidiHealthPack);
    EXPECT_TRUE(player->TestPlayerFlag(Player::kFlagHealthPackAnimRunning));
    EXPECT_FALSE(player->CanUseHealthPack()) << "not while the pack is being given";

    // The one-second clip runs out within a dozen frames.
    for (int frame = 0; frame < 12 && player->TestPlayerFlag(Player::kFlagHealthPackAnimRunning); ++frame) {
        Frame(*player, kStep);
    }
    EXPECT_FALSE(player->TestPlayerFlag(Player::kFlagHealthPackAnimRunning))
        << "the flag that holds back the next pack and the weapon's own reload clears";
    EXPECT_EQ(backpack->GetPrimaryAnimHashID(), KX_NameID::kDazidiRest) << "the backpack rests again";
    EXPECT_TRUE(player->CanUseHealthPack());
}

// The helmet follows the skin the update reports: the Zoru character's skin by its fixed id; the hash of
// that skin's text is no skin of the data and gets no helmet.
TEST_F(PlayerBackpack, InMultiplayerTheHelmetShowsOnlyOnTheZoruSkin) {
    KX_Settings::s_eGameType = 1;
    Player* const player = MakePlayer();
    ASSERT_NE(player, nullptr);
    KX_Actor_Attachment_System* const attachments = player->GetAttachments();
    ASSERT_NE(attachments, nullptr);
    ASSERT_TRUE(attachments->AttachmentExists(KX_NameID::kZoru));
    EXPECT_TRUE(attachments->IsAttachmentHidden(KX_NameID::kZoru)) << "set up on the story skin";

    ServerBody server(player->GetGuid());
    struct Row {
        const char* name;
        uint32_t skin;
        bool shown;
    };
    const Row rows[] = {
        {"GI_Zoru", KX_NameID::kGIZoru, true},
        {"tolvo_skirmer", Tavik_GetHashID("tolvo_skirmer"), false},
        {"GI_Zoru again", KX_NameID::kGIZoru, true},
        {"the hash of \"GI_Zoru\"", Tavik_GetHashID("GI_Zoru"), false},
    };
    float time = 1.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.SetSkin(row.skin);
        server.SetHealth(100.0f);
        KX_Message_Actor_ClientUpdate update;
        update.FillActor(server);
        Tavik_Message* const message = Tavik_Network::CreateMessage(
            KX_Message_Actor_ClientUpdate::kMessageID, KX_Message_Actor_ClientUpdate::kDataSize, 0, nullptr);
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(Tavik_MessageData::Write(update, *message));
        message->m_fTime = time;
        time += 1.0f;
        player->HandleMessage(message);
        Tavik_Network::DestroyMessage(message);
        EXPECT_EQ(player->GetSkinInUse(), row.skin);
        EXPECT_EQ(attachments->IsAttachmentHidden(KX_NameID::kZoru), !row.shown);
    }
}

}  // namespace KX_ClientActor_Player_Backpack_test_scope
}  // namespace
