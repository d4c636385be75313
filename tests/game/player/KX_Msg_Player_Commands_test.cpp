// The player commands message and the two micro-mine requests: their byte images, their replicated
// description, what one input pass sends and what the server half does with it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/net/Tavik_NetMsg.h"
#include "engine/net/Tavik_NetMsg_Field.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/player/KX_Msg_MicroMines.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "tests/game/player/PlayerBodySupport.h"

namespace {
namespace KX_Msg_Player_Commands_test_scope {

using namespace player_body_test;
using Msg = KX_Msg_Player_Commands;

constexpr float kPi = 3.14159265358979f;

// ---- Byte images -------------------------------------------------------------------------------------------

TEST(PlayerCommandsRecord, IsThirtyTwoBytesInWireOrderWithThreeBytesThatCarryNothing) {
    // The field list and kDataSize are stated separately and must agree, otherwise the described
    // record and the written one would differ in length.
    EXPECT_EQ(Tavik_FieldList::GetSize(Msg{}), Msg::kDataSize);
    Msg commands;
    commands.m_uStatus = 0x90A41234u;
    commands.m_fYaw = 1.0f;
    commands.m_fPitch = -0.5f;
    commands.m_xPosition = Tavik_Vector_3(2.0f, -1.0f, 0.25f);
    commands.m_uEmplacementGUID = 0x1234;
    commands.m_ucAnim = 0x99;
    // Words run high byte first: status at 0, yaw at 4 (1.0f is 0x3F800000), pitch at 8 (-0.5f is
    // 0xBF000000), position at 12, GUID at 24 and the animation at 28. The last three bytes must
    // be written as zero, since Encode compares the whole record.
    const std::vector<uint8_t> expected = {0x90, 0xA4, 0x12, 0x34, 0x3F, 0x80, 0x00, 0x00, 0xBF, 0x00, 0x00,
                                           0x00, 0x40, 0x00, 0x00, 0x00, 0xBF, 0x80, 0x00, 0x00, 0x3E, 0x80,
                                           0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x99, 0x00, 0x00, 0x00};
    EXPECT_EQ(Encode(commands), expected);

    Msg back;
    // The read starts from the hand-written bytes and not from Encode's output, so a matching
    // mistake in Write and Read cannot cancel out.
    Tavik_DataReader reader(expected.data(), static_cast<uint32_t>(expected.size()));
    ASSERT_TRUE(back.Read(reader));
    EXPECT_EQ(back.m_uStatus, commands.m_uStatus);
    EXPECT_EQ(back.m_xPosition, commands.m_xPosition);
    EXPECT_EQ(back.m_ucAnim, 0x99);

    // A record cut short reads as none, at the defaults.
    Msg shortRead;
    // 28 bytes end just before the animation byte, so the GUID at 24 to 27 is complete. It must
    // still come back as the default 999, which shows that Read hands over nothing from a partial
    // record.
    Tavik_DataReader cut(expected.data(), 28);
    EXPECT_FALSE(shortRead.Read(cut));
    EXPECT_EQ(shortRead.m_uEmplacementGUID, 999u);
}

TEST(MicroMineRequests, CarryTheVolumeOrTheLaunchVelocityAndTheCount) {
    EXPECT_EQ(Tavik_FieldList::GetSize(KX_Msg_MicroMineAtVolume{}), KX_Msg_MicroMineAtVolume::kDataSize);
    EXPECT_EQ(Tavik_FieldList::GetSize(KX_Msg_MineLaunch{}), KX_Msg_MineLaunch::kDataSize);
    KX_Msg_MicroMineAtVolume atVolume;
    atVolume.m_uVolumeGUID = 0x00030D41;
    EXPECT_EQ(Encode(atVolume), (std::vector<uint8_t>{0x00, 0x03, 0x0D, 0x41}));
    KX_Msg_MineLaunch launch;
    launch.m_xVelocity = Tavik_Vector_3(1.0f, -2.0f, 0.5f);
    launch.m_uMineCount = 3;
    // Three floats and then the count: 1.0f is 0x3F800000, -2.0f is 0xC0000000, 0.5f is
    // 0x3F000000, and 3 fills the last word.
    EXPECT_EQ(Encode(launch), (std::vector<uint8_t>{0x3F, 0x80, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00,
                                                    0x00, 0x00, 0x00, 0x00, 0x03}));
    // Six bytes hold x and half of y, so the read breaks off inside the vector and the count stays
    // at its default.
    const std::vector<uint8_t> shortLaunch = {0x3F, 0x80, 0x00, 0x00, 0xC0, 0x00};
    Tavik_DataReader reader(shortLaunch.data(), static_cast<uint32_t>(shortLaunch.size()));
    KX_Msg_MineLaunch back;
    EXPECT_FALSE(back.Read(reader));
    EXPECT_EQ(back.m_uMineCount, 0u);
}

// ---- The replicated description ---------------------------------------------------------------------------

TEST(PlayerCommandsDescription, RegistersSixFieldsOverThirtyTwoBytesUnderThePairAskedFor) {
    // Descriptors live in a static registry shared by all tests. Clearing it first drops whatever
    // an earlier test registered, even one that stopped at a failed ASSERT before its own
    // clean-up.
    Tavik_NetMsg::DestroyAll();
    ASSERT_TRUE(Msg::RegisterFields(Msg::kMessageID, 0x8001));
    const Tavik_NetMsg* const descriptor = Tavik_NetMsg::Find(Msg::kMessageID, 0x8001);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetDataSize(), 32);
    ASSERT_EQ(descriptor->GetNumFields(), 6);
    struct Row {
        uint8_t offset;
        uint8_t type;
    };
    // The rows follow the order of the description, which is not byte order: position first, then
    // yaw, pitch, status, GUID and animation. The offsets point back into the 32-byte record.
    const Row rows[] = {{12, TAVIK_NETMSG_FIELD_COMPRESSED_POSITION}, {4, TAVIK_NETMSG_FIELD_QUANTISED_FLOAT},
                        {8, TAVIK_NETMSG_FIELD_QUANTISED_FLOAT},      {0, TAVIK_NETMSG_FIELD_INT32},
                        {24, TAVIK_NETMSG_FIELD_INT32},               {28, TAVIK_NETMSG_FIELD_INT8}};
    for (uint32_t index = 0; index < 6; ++index) {
        EXPECT_EQ(descriptor->GetField(index).m_ucOffset, rows[index].offset) << "field " << index;
        EXPECT_EQ(descriptor->GetField(index).m_ucType, rows[index].type) << "field " << index;
    }
    // Both angles over -pi..pi in 12 bits: -pi travels as 0, pi as 4095.
    const Tavik_NetMsg_Field& yaw = descriptor->GetField(1);
    // Twelve bits give 4096 codes, so the 2 pi range is cut into 4095 steps of about 0.0015
    // radians. Both ends must map exactly onto the first and last code.
    EXPECT_EQ(yaw.m_ucPackedBits, 12);
    EXPECT_EQ(Tavik_NetMsg_Field::QuantiseFloat(-kPi, yaw.m_fMinimum, yaw.m_fMaximum, 12), 0u);
    EXPECT_EQ(Tavik_NetMsg_Field::QuantiseFloat(kPi, yaw.m_fMinimum, yaw.m_fMaximum, 12), 4095u);
    EXPECT_EQ(descriptor->GetField(2).m_fMinimum, yaw.m_fMinimum);
    Tavik_NetMsg::DestroyAll();
}

// ---- One input pass -------------------------------------------------------------------------------------

class PlayerCommands : public BodyTest {
protected:
    // The placed flag is needed because SendCommandMessage sends nothing without it. The reliable
    // flag is cleared so that the first pass carries no acknowledgement unless a test asks for
    // one. The body's position is the one the first test expects back.
    void SetUp() override {
        BodyTest::SetUp();
        m_pxPlayer->GiveBody(Tavik_Vector_3(1.0f, -2.0f, 3.0f));
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagPlaced, true);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagSendReliably, false);
    }
    // Sends this pass's message and returns it; fails the test when none or several went.
    Msg Pass() {
        // Earlier messages are dropped so that the count below covers this pass alone.
        SentMessages().clear();
        m_pxPlayer->SendCommandMessage();
        const std::vector<Sent> sent = SentWithId(Msg::kMessageID);
        Msg commands;
        // EXPECT is used because ASSERT needs a function that returns void. When the count is
        // wrong the caller gets a default message, so its own checks may fail as well.
        EXPECT_EQ(sent.size(), 1u);
        if (sent.size() == 1) {
            EXPECT_EQ(sent[0].destination, m_pxPlayer->GetGuid());
            EXPECT_EQ(sent[0].classification, Msg::kClassification);
            EXPECT_EQ(sent[0].data.size(), Msg::kDataSize);
            EXPECT_TRUE(sent[0].Read(commands));
            m_bLastReliable = sent[0].reliable;
        }
        return commands;
    }
    // How the message of the latest successful Pass went out. A pass that did not send exactly one
    // message leaves the previous value.
    bool m_bLastReliable = false;
};

TEST_F(PlayerCommands, WithoutAWeaponTheWeaponBitsAreZero) {
    // With no weapon there is no type, state, attachment or barrel to report, and no command is
    // pending, so the whole status word must be zero. 999 stands for no emplacement.
    m_pxPlayer->DropWeapon();
    const Msg commands = Pass();
    EXPECT_EQ(commands.m_uStatus, 0u);
    EXPECT_EQ(commands.m_xPosition, Tavik_Vector_3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(commands.m_fYaw, 0.0f);
    EXPECT_EQ(commands.m_fPitch, 0.0f);
    EXPECT_EQ(commands.m_uEmplacementGUID, 999u);
    EXPECT_EQ(commands.m_ucAnim, Msg::kNoAnim);
}

TEST_F(PlayerCommands, TheSniperRifleWithALauncherNotSelectedSendsTheRiflesStateAndTheAttachment) {
    // Weapon type 4 must be the rifle for the cast below to hold; the ASSERT after it only rules
    // out a null pointer.
    m_pxPlayer->HoldWeapon(4);
    auto* const rifle = static_cast<KX_Weapon_Dodeza*>(m_pxPlayer->GetWeapon());
    ASSERT_NE(rifle, nullptr);
    rifle->AttachUnderslungWeapon(6);
    rifle->AttachSilencer();
    // The rifle and the launcher are put in different states so that the single state field shows
    // which one was read: 2 for the reloading rifle, 1 for the firing launcher.
    rifle->SetState(KX_Weapon::STATE_RELOADING);
    rifle->GetUnderslungWeapon()->SetState(KX_Weapon::STATE_FIRING);
    Msg commands = Pass();
    EXPECT_EQ(commands.GetStatusBits(Msg::kWeaponTypeShift, 0x3F), 4u);
    EXPECT_EQ(commands.GetStatusBits(Msg::kWeaponStateShift, 0x3F), 2u);
    EXPECT_EQ(commands.GetStatusBits(Msg::kAttachmentTypeShift, 0x3F), 6u);
    EXPECT_EQ(commands.GetStatusBits(Msg::kBarrelKindShift, 0x3), 1u) << "the silencer";
    EXPECT_EQ(commands.m_uStatus & Msg::STATUS_UNDERSLUNG_SELECTED, 0u);

    // With the launcher selected its state goes instead, and bit 2 says so.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, false);
    commands = Pass();
    EXPECT_EQ(commands.GetStatusBits(Msg::kWeaponStateShift, 0x3F), 1u);
    EXPECT_NE(commands.m_uStatus & Msg::STATUS_UNDERSLUNG_SELECTED, 0u);
}

TEST_F(PlayerCommands, ManningAnEmplacementSendsItsGuidAndItsAngles) {
    Tavik_Message create;
    create.m_usID = 0x805A;
    // The new emplacement takes its GUID from this static, so it is set just before construction
    // and put back right after, or the next client entity would be given 6000 too.
    Tavik_Entity_System::NextClientGuid = 6000;
    auto* const emplacement = new KX_ClientEntity_GunEmplacement(create);
    Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
    m_pxPlayer->SetTakeFocus(6000);
    // The player faces yaw 1 while the emplacement faces 0, so the angle sent tells whose facing
    // was used.
    m_pxPlayer->SetFacing(KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, 1.0f, 0.0f)));
    // The launcher counts as selected here, yet the selection bit and the weapon type must stay
    // zero while an emplacement is manned.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagMainBarrelSelected, false);
    const Msg commands = Pass();
    EXPECT_EQ(commands.m_uEmplacementGUID, 6000u);
    EXPECT_NEAR(commands.m_fYaw, 0.0f, 1.0e-6f) << "the emplacement's facing, not the player's";
    EXPECT_EQ(commands.m_uStatus & Msg::STATUS_UNDERSLUNG_SELECTED, 0u);
    EXPECT_EQ(commands.GetStatusBits(Msg::kWeaponTypeShift, 0x3F), 0u);

    // An emplacement that is gone is still named; the angles are the player's.
    delete emplacement;
    // The GUID comes from the player's own focus and so outlives the entity. The angles need the
    // entity itself, and with it gone they fall back to the player's yaw of 1.
    const Msg after = Pass();
    EXPECT_EQ(after.m_uEmplacementGUID, 6000u);
    EXPECT_NEAR(after.m_fYaw, 1.0f, 1.0e-5f);
    // The focus is cleared so that the fixture's teardown does not meet a player still manning a
    // deleted emplacement.
    m_pxPlayer->SetTakeFocus(KX_ClientActor_Player::kGuidNone);
}

TEST_F(PlayerCommands, OneShotCommandsGoOnceAndTheCrouchIsSentEveryPass) {
    m_pxPlayer->m_usPendingCommandBits |= KX_ClientActor_Player::kCommandGrenadeThrown;
    m_pxPlayer->m_usPendingCommandBits |= KX_ClientActor_Player::kCommandMineLaid;
    // The two one-shot bits combine to 0x90: 0x80 for the grenade and 0x10 for the mine. Sending
    // clears them, so the second pass carries nothing.
    EXPECT_EQ(Pass().GetCommands(), 0x90);
    EXPECT_EQ(Pass().GetCommands(), 0x00);

    m_pxPlayer->SetCrouched(true);
    for (int pass = 0; pass < 3; ++pass) {
        // UpdateCrouching has to run before each pass for the crouch bit to be in it, since the
        // send uses up the pending bits. Hugging, further down, needs no such step.
        m_pxPlayer->UpdateCrouching();
        EXPECT_EQ(Pass().GetCommands(), 0x04) << "pass " << pass;
    }
    m_pxPlayer->SetCrouched(false);
    m_pxPlayer->UpdateCrouching();
    EXPECT_EQ(Pass().GetCommands(), 0x00);

    m_pxPlayer->SetHugging(true);
    EXPECT_EQ(Pass().GetCommands(), 0x20) << "hugging is read when the message is built";
}

TEST_F(PlayerCommands, TheAcknowledgementAfterATeleportGoesReliablyOnce) {
    // One flag drives both effects: the acknowledge bit in the status and reliable delivery.
    // Building the message consumes the flag, so the second pass is an ordinary unreliable one.
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagSendReliably, true);
    EXPECT_NE(Pass().m_uStatus & Msg::STATUS_ACKNOWLEDGE, 0u);
    EXPECT_TRUE(m_bLastReliable);
    EXPECT_EQ(Pass().m_uStatus & Msg::STATUS_ACKNOWLEDGE, 0u);
    EXPECT_FALSE(m_bLastReliable);
    EXPECT_FALSE(m_pxPlayer->TestPlayerFlag(KX_ClientActor_Player::kFlagSendReliably));
}

TEST_F(PlayerCommands, TheStatusCarriesTheIgnoreDynamicsAndHealthPackBits) {
    // Both states are switched on for the same pass, so a bit that overwrote the other in the
    // status word would show.
    m_pxPlayer->SetIgnoreDynamics(true);
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagHealthPackAnimRunning, true);
    const Msg commands = Pass();
    EXPECT_NE(commands.m_uStatus & Msg::STATUS_IGNORE_DYNAMICS, 0u);
    EXPECT_NE(commands.m_uStatus & Msg::STATUS_HEALTH_PACK, 0u);
}

TEST_F(PlayerCommands, AnUnplacedPlayerSendsNothing) {
    m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagPlaced, false);
    m_pxPlayer->m_usPendingCommandBits = KX_ClientActor_Player::kCommandMineLaid;
    // Pass cannot be used here because it expects exactly one message. The pending mine must
    // survive the refused send, otherwise a command given before placement would be lost.
    SentMessages().clear();
    m_pxPlayer->SendCommandMessage();
    EXPECT_TRUE(SentWithId(Msg::kMessageID).empty());
    EXPECT_EQ(m_pxPlayer->m_usPendingCommandBits, KX_ClientActor_Player::kCommandMineLaid);
}

TEST_F(PlayerCommands, WithTheMessagePoolEmptyThePendingCommandsWaitForTheNextPass) {
    std::vector<Tavik_Message*> taken;
    // CreateMessage returns null once the pool is used up, which ends the loop. Each message is
    // kept so that it can be given back.
    while (Tavik_Message* const message = Tavik_Network::CreateMessage(1, 0, 0, nullptr)) {
        taken.push_back(message);
    }
    ASSERT_FALSE(taken.empty());
    m_pxPlayer->m_usPendingCommandBits = KX_ClientActor_Player::kCommandGrenadeThrown;
    SentMessages().clear();
    m_pxPlayer->SendCommandMessage();
    EXPECT_TRUE(SentWithId(Msg::kMessageID).empty());
    // The pending bits may be cleared only after a message was obtained; clearing them first would
    // lose the grenade.
    EXPECT_EQ(m_pxPlayer->m_usPendingCommandBits, KX_ClientActor_Player::kCommandGrenadeThrown);
    // The messages go back before the last Pass, which needs one from the pool, and before later
    // tests that share it.
    for (Tavik_Message* const message : taken) {
        Tavik_Network::DestroyMessage(message);
    }
    EXPECT_EQ(Pass().GetCommands(), 0x80);
}

TEST_F(PlayerCommands, TheInputPassEndsWithTheMessage) {
    SentMessages().clear();
    // The whole input step must send exactly one commands message, not one for each thing it
    // handles.
    m_pxPlayer->HandleInput();
    EXPECT_EQ(SentWithId(Msg::kMessageID).size(), 1u);
    EXPECT_EQ(m_pxPlayer->m_uInputSteps, 1u);
}

TEST_F(PlayerCommands, TheServerHalfTakesThePositionAsSentWhileThePlayerLives) {
    // The server half is made by hand under the client player's GUID and belongs to this test,
    // which deletes it at the end.
    KX_ServerActor_Player* const server =
        KX_ServerActor_Player::Create(m_pxPlayer->GetGuid(), Tavik_Vector_3(), Tavik_Matrix_3x3(), false);
    ASSERT_NE(server, nullptr);
    Msg commands;
    commands.m_xPosition = Tavik_Vector_3(4.0f, -1.0f, 2.0f);
    commands.SetCommands(Msg::COMMAND_CROUCHED);
    // The message only points at these bytes, so the vector has to outlive both HandleMessage
    // calls.
    std::vector<uint8_t> bytes = Encode(commands);
    Tavik_Message message;
    message.m_usID = Msg::kMessageID;
    message.m_pData = bytes.data();
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    EXPECT_TRUE(server->HandleMessage(&message));
    EXPECT_EQ(server->GetPosition(), commands.m_xPosition);
    EXPECT_TRUE(server->IsCrouched());
    EXPECT_EQ(server->GetCommandsReceived(), 1u);

    // Cut short: taken without effect.
    message.m_uSize = 20;
    EXPECT_TRUE(server->HandleMessage(&message));
    EXPECT_EQ(server->GetCommandsReceived(), 1u);
    delete server;
}

}  // namespace KX_Msg_Player_Commands_test_scope
}  // namespace
