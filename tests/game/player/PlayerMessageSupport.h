// What the tests of the local player's messages and states build on: the entity world with dynamics, a
// profile in slot 0, a few localised texts, one local player, delivery of a payload (whole or cut short)
// to it, and a record of what it sends to server entities.
#pragma once

#include <gtest/gtest.h>

#include "game/weapons/KX_Upgradeable_Object.h"

#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerSentMessageSupport.h"

namespace player_message_test {

using namespace player_sent_test;

template <class Payload>
std::vector<uint8_t> Encode(const Payload& payload) {
    return player_sent_test::EncodeOver(payload, 0);
}

class PlayerTest : public ::testing::Test {
protected:
    // Texts the player's messages name, by id.
    static constexpr int32_t kMarkerText = 700;
    static constexpr int32_t kSubtitleText = 1;  // on the subtitle page
    static constexpr uint32_t kSubtitlePage = 0x5B7E;

    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Network_EntityDelivery delivery;
        delivery.m_pfnDeliverToServerEntity = &RecordServerEntityMessage;
        Tavik_Network::SetEntityDelivery(delivery);
        SentMessages().clear();
        Tavik_Animation_System::Initialise();
        Tavik_Dynamics_System::Initialise();
        KX_Dynamics::Shutdown();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        // Upgrade levels are per player in one static list: each test starts from an empty one.
        KX_Upgradeable_Object::Initialise();
        m_pxProfile = new KX_PlayerProfile();
        m_pxProfile->m_bSubtitles = true;
        KX_Settings::SetPlayerProfile(m_pxProfile, 0);

        LoadTexts(u"Tannoy");

        m_pxPlayer = KX_ClientActor_Player::Create(0, 0);
        ASSERT_NE(m_pxPlayer, nullptr);
    }

    void TearDown() override {
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        KX_Dynamics::Shutdown();
        Tavik_Dynamics_System::Reset();
        Tavik_Dynamics_System::Shutdown();
        Tavik_Animation_System::Reset();
        Tavik_LocalisedText::Shutdown();
        KX_Settings::SetPlayerProfile(nullptr, 0);
        KX_Settings::s_eGameType = m_iSavedGameType;
        KX_Upgradeable_Object::Initialise();
    }

    // The texts by id, with the announcer's name given (the string table keeps the pointer).
    static void LoadTexts(const char16_t* announcerName) {
        Tavik_LocalisedText::Shutdown();
        Tavik_LocalisedText::Initialise(nullptr, TAVIK_LANGUAGE_ENGLISH);
        ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1100));
        for (const auto& text : Texts()) {
            Tavik_LocalisedText::AddString(text.first, text.second);
        }
        Tavik_LocalisedText::AddString(1015, announcerName);
        Tavik_LocalisedText_Page* const page = Tavik_LocalisedText::AddPage(kSubtitlePage, 2, 64);
        ASSERT_NE(page, nullptr);
        page->AddString(kSubtitleText, u"Move out.");
    }

    static const std::vector<std::pair<uint32_t, const char16_t*>>& Texts() {
        static const std::vector<std::pair<uint32_t, const char16_t*>> texts = {
            {kMarkerText, u"Objective reached"},
            {893, u"New upgrade"},
            {894, u"New item"},
            {895, u"Item received"},
        };
        return texts;
    }

    // Hands the player one message with these bytes; the time stamp is the server's.
    bool DeliverBytes(uint16_t id, const std::vector<uint8_t>& bytes, float time = 1.0f) {
        std::vector<uint8_t> data = bytes;
        Tavik_Message message;
        message.m_usID = id;
        message.m_uDestination = m_pxPlayer->GetGuid();
        message.m_uSource = m_pxPlayer->GetGuid();
        message.m_fTime = time;
        message.m_uSize = static_cast<uint32_t>(data.size());
        message.m_pData = data.empty() ? nullptr : data.data();
        return m_pxPlayer->HandleMessage(&message);
    }

    // The payload whole, or with `cut` bytes taken off its end.
    template <class Payload>
    bool Deliver(const Payload& payload, float time = 1.0f, uint32_t cut = 0) {
        std::vector<uint8_t> bytes = Encode(payload);
        bytes.resize(bytes.size() - cut);
        return DeliverBytes(Payload::kMessageID, bytes, time);
    }

    KX_ClientActor_Player* m_pxPlayer = nullptr;
    KX_PlayerProfile* m_pxProfile = nullptr;
    int32_t m_iSavedGameType = 0;
};

}  // namespace player_message_test
