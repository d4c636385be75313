// The sticky grenade's client half riding a player's decoy double: stuck through the server grenade's
// own stick message, it stays on the double's bone through the double's changes of mode (each one copies
// the owner's pose and attachments into the double), and the server half keeps following it.
#include "game/weapons/KX_ClientEntity_StickyGrenade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_DummyTolvo.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/actors/KX_ServerActor_DummyTolvo.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_ServerActor_Player.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_ServerEntity_StickyGrenade.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/ServerPlayerSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_StickyGrenade_test_scope {

using namespace server_player_test;
using Grenade = KX_ClientEntity_StickyGrenade;

constexpr uint32_t kOwner = 1000;
constexpr uint32_t kThrower = 4321;

class GrenadeOnADecoy : public ServerPlayerWorld {
protected:
    void SetUp() override {
        ServerPlayerWorld::SetUp();
        Tavik_Animation_System::Initialise();
        m_pxPlayer = MakeServerPlayer(kOwner);
        ASSERT_NE(m_pxPlayer, nullptr);
        KX_ServerActor_DummyTolvo* const dummy = m_pxPlayer->GetDummyTolvo();
        ASSERT_NE(dummy, nullptr);
        m_uDouble = dummy->GetGuid();
        // The owner's character and his double wear his skin; the grenade has its models.
        ASSERT_NE(actor_world::MakeOneBoneSkin(SkinName(m_pxPlayer->GetSkin()).c_str()), nullptr);
        for (uint32_t model : {Grenade::kStuckModel, KX_ServerEntity_StickyGrenade::kModelHash}) {
            ASSERT_NE(actor_world::MakeOneBoneSkin(tools::NameForHash(model, "sticky_", "").c_str()), nullptr);
        }
        // Every client half comes from what its server half sends when asked for it.
        ASSERT_TRUE(AskForTheClientHalf(kOwner));
        ASSERT_TRUE(AskForTheClientHalf(m_uDouble));
        ASSERT_NE(KX_ClientEntity_Actor::s_xList.FindObject(kOwner), nullptr);
        m_pxDouble = KX_ClientActor_DummyTolvo::FindByOwner(kOwner);
        ASSERT_NE(m_pxDouble, nullptr);
        ASSERT_NE(m_pxDouble->GetPosableAnimation(), nullptr);
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.1f;
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        ServerPlayerWorld::TearDown();
        Tavik_Animation_System::Reset();
    }

    static std::string SkinName(uint32_t hash) {
        const std::string name = tools::NameForHash(hash, "skin_", "");
        EXPECT_FALSE(name.empty());
        return name;
    }
    static bool AskForTheClientHalf(uint32_t guid) {
        Tavik_Message* const request = Tavik_Network::CreateMessage(KX_ServerActor_DummyTolvo::kMessageCreateRequest, 0, 0, nullptr);
        if (request == nullptr) {
            return false;
        }
        request->m_uDestination = guid;
        request->m_uSource = kOwner;
        Tavik_Network::Send(request, true, true);
        return true;
    }
    // The owner's decoy request, as his console sends it: mode 0 leaves the double as his body, 1 makes it
    // the hologram.
    void RequestDecoyMode(uint32_t mode) {
        KX_Msg_HoloDecoyRequest request;
        request.m_uCode = mode;
        request.m_fRange = 30.0f;
        request.m_xFirstPosition = Tavik_Vector_3(2.0f, 0.0f, 0.0f);
        request.m_xSecondPosition = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        std::vector<uint8_t> data(KX_Msg_HoloDecoyRequest::kDataSize, 0);
        Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(request.Write(writer));
        Tavik_Message* const message =
            Tavik_Network::CreateMessage(KX_Msg_HoloDecoyRequest::kMessageID, static_cast<uint32_t>(data.size()), 0, data.data());
        ASSERT_NE(message, nullptr);
        message->m_uDestination = kOwner;
        message->m_uSource = kOwner;
        Tavik_Network::Send(message, true, true);
    }
    // A sticky grenade the server sticks to the double's bone; its client twin, made by what it sends.
    Grenade* StickToTheDouble() {
        auto* const grenade = static_cast<KX_ServerEntity_StickyGrenade*>(
            KX_ServerEntity_Projectile::CreateAndLaunch(0x802F, {2.0f, -1.0f, 0.0f}, {}, kThrower, false, {}));
        EXPECT_NE(grenade, nullptr);
        if (grenade == nullptr) {
            return nullptr;
        }
        m_pxServerGrenade = grenade;
        m_uGrenade = grenade->GetGuid();
        grenade->AttachToEntity(m_uDouble, Tavik_Vector_3(2.0f, -1.0f, 0.3f), 0, 0);
        return dynamic_cast<Grenade*>(Tavik_Entity_Client::s_xList.FindObject(grenade->GetGuid()));
    }
    // The ID the grenade gives its attachment: its name made from the grenade's GUID.
    int StickyID() const { return static_cast<int>(Tavik_GetHashID(("Sticky" + std::to_string(m_uGrenade)).c_str())); }
    static void Frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            ++Tavik_Timers::s_uFrameNumber;
            Tavik_Entity_System::Update();
        }
    }

    KX_ServerActor_Player* m_pxPlayer = nullptr;
    uint32_t m_uDouble = 0;
    KX_ClientActor_DummyTolvo* m_pxDouble = nullptr;
    KX_ServerEntity_StickyGrenade* m_pxServerGrenade = nullptr;
    uint32_t m_uGrenade = 0;
    float m_fSavedStep = 0.0f;
};

TEST_F(GrenadeOnADecoy, ItStaysOnTheDoublesBoneThroughItsChangesOfMode) {
    Grenade* const grenade = StickToTheDouble();
    ASSERT_NE(grenade, nullptr);
    ASSERT_TRUE(grenade->IsStuck());
    ASSERT_EQ(grenade->GetStuckTo(), m_uDouble);
    Frames(2);

    // The owner projects his hologram, then returns to his body, within the grenade's four seconds:
    // each change copies his pose into the double.
    for (uint32_t mode : {DECOY_MODE_BODY, DECOY_MODE_HOLOGRAM}) {
        SCOPED_TRACE(mode);
        RequestDecoyMode(mode);
        ASSERT_EQ(m_pxDouble->GetDecoyMode(), mode) << "the double heard its owner";
        Frames(3);
        ASSERT_TRUE(grenade->IsStuck());
        Tavik_Vector_3 ridden(99.0f, 99.0f, 99.0f);
        ASSERT_TRUE(grenade->GetAttachmentPosition(ridden)) << "still on the double's bone";
        EXPECT_EQ(m_pxServerGrenade->GetPosition(), ridden) << "the server half follows it";
        EXPECT_NE(m_pxDouble->GetPosableAnimation()->GetAttachmentByID(StickyID()), nullptr);
    }

    // Its fuse runs out on the double: it goes, and takes its attachment off the double's skeleton.
    Frames(40);
    EXPECT_EQ(Tavik_Entity_Client::s_xList.FindObject(m_uGrenade), nullptr);
    EXPECT_EQ(m_pxDouble->GetPosableAnimation()->GetAttachmentByID(StickyID()), nullptr);
}

}  // namespace KX_ClientEntity_StickyGrenade_test_scope
}  // namespace
