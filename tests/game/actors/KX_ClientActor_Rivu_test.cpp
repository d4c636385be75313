// The Rivu soldiers' client halves: tank skins and class texts by species and skin, and the air tank's
// messages (a puncture starts the leak, a short one is none, a respawn ends it, a burst without a body
// does nothing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_ClientActor_Divuro.h"
#include "game/actors/KX_ClientActor_Dovure.h"
#include "game/actors/KX_ClientActor_RivuInfantryman.h"
#include "game/actors/KX_ClientActor_RivuSergeant.h"
#include "game/actors/KX_ClientActor_RivuSniper.h"
#include "game/actors/KX_ClientActor_RivuZovadazman.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "tests/game/actors/HumanWorldSupport.h"

namespace {
namespace KX_ClientActor_Rivu_test_scope {

constexpr uint32_t kGuid = 6600;
const char* const kSkinName = "rivu_test";

class RivuWorld : public human_world::HumanWorldTest {
protected:
    void SetUp() override {
        HumanWorldTest::SetUp();
        ASSERT_NE(actor_world::MakeOneBoneSkin(kSkinName), nullptr);
    }

    template <class T>
    static T* Make(uint32_t skin, uint32_t guid = kGuid) {
        Tavik_Entity_System::NextClientGuid = guid;
        T* const actor = new T();
        actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, skin);
        return actor;
    }

    // A message with the given bytes of data, handed to the actor directly.
    static bool Deliver(KX_ClientEntity_Actor& actor, uint16_t id, const std::vector<uint8_t>& data) {
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        EXPECT_NE(message, nullptr);
        for (size_t index = 0; index < data.size(); ++index) {
            message->m_pData[index] = data[index];
        }
        message->m_uSource = actor.GetGuid();
        const bool handled = actor.HandleMessage(message);
        Tavik_Network::DestroyMessage(message);
        return handled;
    }

    template <class Payload>
    static std::vector<uint8_t> Encode(const Payload& payload) {
        std::vector<uint8_t> bytes(Payload::kDataSize, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(payload.Write(writer));
        return bytes;
    }
};

TEST_F(RivuWorld, TankSkinsAndClassTextsBySpeciesAndSkin) {
    const uint32_t plain = Tavik_GetHashID(kSkinName);
    const struct {
        const char* name;
        KX_ClientActor_Rivu* (*make)(uint32_t skin);
        const char* skin;
        uint32_t intact;
        uint32_t burst;
        int32_t text;
    } rows[] = {
        {"Infantryman", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuInfantryman>(s); },
         nullptr, 0xAD913FBB, 0x39C8D3B7, 372},
        {"ShotgunInfantryman",
         [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuInfantryman>(s); },
         "Rivu_Shotgun_Skirmer", 0xAD913FBB, 0x39C8D3B7, 374},
        {"SailorInfantryman",
         [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuInfantryman>(s); }, "Rivu_Sailor",
         0xAD913FBB, 0x39C8D3B7, 376},
        {"Sergeant", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuSergeant>(s); }, nullptr,
         0x687F1E9C, 0x610C7D36, 379},
        {"MarineSergeant", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuSergeant>(s); },
         "rivu_marine", 0x69A02ACB, 0xF4D486A9, 380},
        {"CommanderSergeant",
         [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuSergeant>(s); },
         "Base_Commander_Ingame", 0xCCEDAA1D, 0xEBCE0CFB, 1013},
        {"Sniper", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuSniper>(s); }, nullptr,
         0x298E57BE, 0x872D021C, 384},
        {"Divuro", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_Divuro>(s); }, nullptr,
         0x298E57BE, 0x872D021C, 384},
        {"Zovadazman", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_RivuZovadazman>(s); },
         nullptr, 0xAD913FBB, 0x39C8D3B7, 385},
        {"Dovure", [](uint32_t s) -> KX_ClientActor_Rivu* { return Make<KX_ClientActor_Dovure>(s); }, nullptr,
         0xAD913FBB, 0x39C8D3B7, 377},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A named skin that is not loaded is still the skin the actor asked for.
        if (row.skin != nullptr) {
            ASSERT_NE(actor_world::MakeOneBoneSkin(row.skin), nullptr);
        }
        KX_ClientActor_Rivu* const actor = row.make(row.skin != nullptr ? Tavik_GetHashID(row.skin) : plain);
        EXPECT_EQ(actor->GetIntactAirTankSkinHash(), row.intact);
        EXPECT_EQ(actor->GetExplodedAirTankSkinHash(), row.burst);
        EXPECT_TRUE(actor->IsIntactAirTankSkin(row.intact));
        EXPECT_FALSE(actor->IsIntactAirTankSkin(row.burst));
        EXPECT_EQ(actor->GetClassNameTextID(), row.text);
        EXPECT_EQ(actor->GetBlipColour(), 0xFFFF4040u);
        EXPECT_TRUE(actor->IsHostile(1000));
        EXPECT_EQ(actor->GetAnimState(), 1u);
        delete actor;
    }
}

TEST_F(RivuWorld, APunctureLeaksUntilTheSoldierRespawns) {
    KX_ClientActor_RivuInfantryman* const actor = Make<KX_ClientActor_RivuInfantryman>(Tavik_GetHashID(kSkinName));
    // A puncture cut short carries no hole: no leak.
    EXPECT_TRUE(Deliver(*actor, KX_Msg_NPC_AirTankPunctured::kMessageID, std::vector<uint8_t>(11, 0)));
    EXPECT_FALSE(actor->IsGasLeaking());

    KX_Msg_NPC_AirTankPunctured puncture;
    puncture.m_xHitPosition = Tavik_Vector_3{0.5f, -1.5f, -0.2f};
    EXPECT_TRUE(Deliver(*actor, KX_Msg_NPC_AirTankPunctured::kMessageID, Encode(puncture)));
    EXPECT_TRUE(actor->IsGasLeaking());
    EXPECT_EQ(actor->GetLeakPosition().x, 0.5f);
    // The first 12 bytes are enough for the hole.
    KX_ClientActor_RivuSniper* const sniper = Make<KX_ClientActor_RivuSniper>(Tavik_GetHashID(kSkinName), kGuid + 1);
    std::vector<uint8_t> hole = Encode(puncture);
    hole.resize(12);
    EXPECT_TRUE(Deliver(*sniper, KX_Msg_NPC_AirTankPunctured::kMessageID, hole));
    EXPECT_TRUE(sniper->IsGasLeaking());

    // The respawned soldier's tank is whole again.
    KX_Msg_Actor_Respawn respawn;
    respawn.m_fHealth = 100.0f;
    Deliver(*actor, KX_Msg_Actor_Respawn::kMessageID, Encode(respawn));
    EXPECT_FALSE(actor->IsGasLeaking());
    EXPECT_EQ(actor->GetAnimState(), 1u);

    // A burst for a soldier with no body on the ground, or a burst cut short, is taken and does nothing.
    KX_Msg_NPC_AirTankExplosion burst;
    EXPECT_TRUE(Deliver(*actor, KX_Msg_NPC_AirTankExplosion::kMessageID, Encode(burst)));
    EXPECT_TRUE(Deliver(*actor, KX_Msg_NPC_AirTankExplosion::kMessageID, std::vector<uint8_t>(15, 0)));
    delete actor;
    delete sniper;
}

TEST_F(RivuWorld, TheZovadazMansAlarmBeepsEachSecondOverARisingTone) {
    KX_ClientActor_RivuZovadazman* const actor =
        Make<KX_ClientActor_RivuZovadazman>(Tavik_GetHashID(kSkinName));
    actor->StartAlarm();
    // The first beep sounds at once.
    EXPECT_EQ(actor->GetAlarmBeeps(), 1u);
    EXPECT_EQ(actor->GetAlarmPitch(), 1.0f);
    // Then one each time the second has run out, and the tone rises by 0.2 a second.
    std::vector<uint32_t> beepsAfterFrame;
    for (int frame = 0; frame < 20; ++frame) {
        Frame(*actor, 0.25f);
        beepsAfterFrame.push_back(actor->GetAlarmBeeps());
    }
    EXPECT_EQ(beepsAfterFrame[3], 1u);
    EXPECT_EQ(beepsAfterFrame[4], 2u);
    EXPECT_EQ(beepsAfterFrame[19], 5u);
    EXPECT_NEAR(actor->GetAlarmPitch(), 2.0f, 1e-5f);

    // Death ends it.
    KX_Msg_Actor_Death death;
    Deliver(*actor, KX_Msg_Actor_Death::kMessageID, Encode(death));
    EXPECT_FALSE(actor->IsAlarmOn());
    Frame(*actor, 2.0f);
    EXPECT_EQ(actor->GetAlarmBeeps(), 5u);
    delete actor;
}

}  // namespace KX_ClientActor_Rivu_test_scope
}  // namespace
