// The pill box's client half: what its updates show, the target lists it joins while up and what shots
// can hit.
#include "game/machines/KX_ClientEntity_PillBox.h"

#include <gtest/gtest.h>

#include "engine/animation/Tavik_Animation.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_ServerEntity_PillBox.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/machines/DroneTestSupport.h"

namespace {
namespace KX_ClientEntity_PillBox_test_scope {

// Builds real update messages and hands them to a client pill box, so each test sees only what a
// message leads to. Update makes a message, Make creates a pill box from one and Deliver passes
// one to a pill box that exists. The caller owns the pill box and deletes it before the test ends.
class ClientPillBox : public drone_test::DroneWorld {
protected:
    // The broken state travels as the first derived byte, after the fields all turrets share. The
    // payload is written in full whatever the size argument says; a smaller size changes only the
    // length the message claims, which is how a test fakes a cut-off update.
    static Tavik_Message* Update(uint8_t active, uint8_t broken, uint32_t size = 68) {
        KX_Msg_AutomatedTurret_ClientUpdate update;
        update.m_ucActive = active;
        update.m_aucDerived[0] = broken;
        update.m_xPhysical.m_fHealth = 100.0f;
        update.m_xPhysical.m_xOrientation.SetIdentity();
        Tavik_Message* const message = Tavik_Network::CreateMessage(84, 68, 0x8028, nullptr);
        EXPECT_NE(message, nullptr);
        if (message != nullptr) {
            EXPECT_TRUE(Tavik_MessageData::Write(update, *message));
            message->m_uSize = size;
        }
        return message;
    }
    // The message is destroyed as soon as Create returns, so the pill box has to stand on its own
    // from then on.
    static KX_ClientEntity_PillBox* Make(uint8_t active, uint8_t broken) {
        Tavik_Message* const message = Update(active, broken);
        KX_ClientEntity_PillBox* const pillBox = KX_ClientEntity_PillBox::Create(message);
        Tavik_Network::DestroyMessage(message);
        return pillBox;
    }
    // Takes over the message and destroys it. HandleMessage is expected to return true even for a
    // message too short to be applied, so that result does not tell whether the update was used.
    static void Deliver(KX_ClientEntity_PillBox* pillBox, Tavik_Message* message) {
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(pillBox->HandleMessage(message));
        // Update may have claimed a shorter length, so the length the message was created with is
        // put back before it is destroyed.
        message->m_uSize = 68;
        Tavik_Network::DestroyMessage(message);
    }
};

TEST_F(ClientPillBox, ItStandsOnTheTargetListsOnlyWhileActive) {
    // The target lists are static and shared by the whole process, so the test counts from what
    // they hold now instead of from zero.
    const auto radar = KX_HUD_Radar::s_xRadarList.GetEntryCount();
    const auto killMoves = KX_ClientActor_Player::s_xKillMoveTargetList.GetEntryCount();
    KX_ClientEntity_PillBox* const pillBox = Make(0, 0);
    ASSERT_NE(pillBox, nullptr);
    EXPECT_FALSE(pillBox->IsActiveShown());
    EXPECT_FALSE(pillBox->CanBeKillMovedBy(0));
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), radar);
    Deliver(pillBox, Update(1, 0));
    EXPECT_TRUE(pillBox->IsActiveShown());
    EXPECT_TRUE(pillBox->CanBeKillMovedBy(0));
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), radar + 1);
    EXPECT_EQ(KX_ClientActor_Player::s_xKillMoveTargetList.GetEntryCount(), killMoves + 1);
    // Going inactive takes the entry off again, which a list that only ever adds would fail.
    Deliver(pillBox, Update(0, 0));
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), radar);
    // Raised once more so that the pill box is on both lists when it is deleted. The counts after
    // the delete then show that destruction removes the entries, which would otherwise be left
    // pointing at a dead object.
    Deliver(pillBox, Update(1, 0));
    delete pillBox;
    EXPECT_EQ(KX_HUD_Radar::s_xRadarList.GetEntryCount(), radar);
    EXPECT_EQ(KX_ClientActor_Player::s_xKillMoveTargetList.GetEntryCount(), killMoves);
}

TEST_F(ClientPillBox, AShortUpdateIsTakenAsNone) {
    KX_ClientEntity_PillBox* const pillBox = Make(0, 0);
    ASSERT_NE(pillBox, nullptr);
    // The bytes say active and broken but the length says 65 instead of 68. Had the update been
    // read in spite of its length, both flags below would be true.
    Deliver(pillBox, Update(1, 1, 65));
    EXPECT_FALSE(pillBox->IsActiveShown());
    EXPECT_FALSE(pillBox->IsBrokenShown());
    delete pillBox;
}

TEST_F(ClientPillBox, BreakingChangesTheBlipAndIsShownOnce) {
    KX_ClientEntity_PillBox* const pillBox = Make(1, 0);
    ASSERT_NE(pillBox, nullptr);
    EXPECT_EQ(pillBox->GetBlipColour(), KX_ClientEntity_PillBox::kBlipColour);
    // The pill box stays active here, so the new blip colour and the missing laser beam come from
    // the broken byte alone.
    Deliver(pillBox, Update(1, 1));
    EXPECT_TRUE(pillBox->IsBrokenShown());
    EXPECT_EQ(pillBox->GetBlipColour(), KX_ClientEntity_PillBox::kBrokenBlipColour);
    EXPECT_EQ(pillBox->GetLaserBeam(), 0u);
    delete pillBox;
}

TEST_F(ClientPillBox, ABuriedPillBoxCannotBeHitAndARisenOneAnswersABoxOnlyRequest) {
    KX_ClientEntity_PillBox* const pillBox = Make(0, 0);
    ASSERT_NE(pillBox, nullptr);
    // The ray starts at x -10 and runs along +x at y -1, so the distance reported is also how far
    // along x the near face lies.
    Tavik_LOS_InputData input({-10.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 999, 100.0f, true);
    Tavik_LOS_OutputData output;
    output.m_fDistance = 100.0f;
    // The same ray is used again after the wake-up, so only the active state can explain the
    // different result.
    EXPECT_FALSE(pillBox->LOSTest(&input, &output));
    Deliver(pillBox, Update(1, 0));
    ASSERT_TRUE(pillBox->LOSTest(&input, &output));
    EXPECT_EQ(output.m_uEntityGUID, pillBox->GetGuid());
    // 8.5 along the ray is x -10 + 8.5 = -1.5, the near face of the box.
    EXPECT_NEAR(output.m_fDistance, 8.5f, 1e-4f);
    // A ray past the narrowed box misses.
    Tavik_LOS_InputData wide({-10.0f, -1.0f, 2.0f}, {1.0f, 0.0f, 0.0f}, 999, 100.0f, true);
    Tavik_LOS_OutputData missed;
    EXPECT_FALSE(pillBox->LOSTest(&wide, &missed));
    delete pillBox;
}

TEST_F(ClientPillBox, TheTurningGunCastsNoProjectedShadowButTheBodyDoes) {
    KX_ClientEntity_PillBox* const pillBox = Make(1, 0);
    ASSERT_NE(pillBox, nullptr);
    ASSERT_NE(pillBox->GetGunAnim(), nullptr);
    ASSERT_NE(pillBox->GetBodyAnim(), nullptr);
    // The flag is tested on both animations, because setting it on the gun must not take away the
    // shadow of the body.
    EXPECT_NE(pillBox->GetGunAnim()->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);
    EXPECT_EQ(pillBox->GetBodyAnim()->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);
    delete pillBox;
}

TEST_F(ClientPillBox, ItsCannonTakesTheTurningGunAsItsModel) {
    // As when the server half's first update arrives: the twin is made under the sender's GUID.
    constexpr uint32_t kPillBoxGuid = 4321;
    Tavik_Entity_System::NextClientGuid = kPillBoxGuid;
    KX_ClientEntity_PillBox* const pillBox = Make(1, 0);
    // Put back before the first assertion, since a failing ASSERT leaves the test at once and
    // entities made later would meet the leftover GUID.
    Tavik_Entity_System::NextClientGuid = Tavik_Entity::kGuidNone;
    ASSERT_NE(pillBox, nullptr);
    ASSERT_EQ(pillBox->GetGuid(), kPillBoxGuid);
    const KX_Weapon* const cannon = pillBox->GetWeapon();
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(cannon->GetOwnerGuid(), kPillBoxGuid);
    ASSERT_NE(pillBox->GetGunAnim(), nullptr);
    // The cannon has no model of its own: the pill box's gun is its model.
    EXPECT_EQ(cannon->GetAnimation(), pillBox->GetGunAnim());
    delete pillBox;
}

// A machine that runs no server half: the client pill box needs a body of its own.
class ClientOnlyPillBox : public ClientPillBox {
protected:
    // With the server message handler cleared, the process looks like one without a server half.
    // It is cleared after the base set-up and before a test makes its pill box, because the choice
    // to make a body shows from creation on.
    void SetUp() override {
        ClientPillBox::SetUp();
        m_pfnSavedServerHandler = Tavik_Network::s_pfnProject_ServerMessageHandler;
        Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
    }
    // The handler is static, so it goes back before the base class tears its world down and before
    // another test runs.
    void TearDown() override {
        Tavik_Network::s_pfnProject_ServerMessageHandler = m_pfnSavedServerHandler;
        ClientPillBox::TearDown();
    }
    // A body blocks while its ignore-objects flag is clear. The body is dereferenced unchecked, so
    // callers first assert that there is one.
    static bool Blocks(const KX_ClientEntity_PillBox& pillBox) {
        return (pillBox.GetClientBody()->GetFlags() & Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS) == 0;
    }

    Tavik_ProjectMessageHandler m_pfnSavedServerHandler = nullptr;
};

// The counterpart of the tests on ClientOnlyPillBox: the handler is left as the world set it, and
// that alone decides that no client body is made.
TEST_F(ClientPillBox, WithAServerHalfInTheProcessItMakesNoBodyOfItsOwn) {
    KX_ClientEntity_PillBox* const pillBox = Make(1, 0);
    ASSERT_NE(pillBox, nullptr);
    EXPECT_EQ(pillBox->GetClientBody(), nullptr);
    delete pillBox;
}

TEST_F(ClientOnlyPillBox, ItsOwnBodyIsBox9AndBlocksNothingWhileBuried) {
    KX_ClientEntity_PillBox* const pillBox = Make(0, 0);
    ASSERT_NE(pillBox, nullptr);
    ASSERT_NE(pillBox->GetClientBody(), nullptr);
    // The body must use the shared box object itself, not one of equal size, so the pointers are
    // compared.
    EXPECT_EQ(pillBox->GetClientBody()->GetCollisionObject(), KX_BoundingBox_System::GetDynamicBoundingBox(9, 0, 999));
    EXPECT_FALSE(Blocks(*pillBox));
    // Woken live it rises first: still nothing is blocked until it breaks through.
    Deliver(pillBox, Update(1, 0));
    // No Update has run since the message, so the pill box has been told to rise but has not moved
    // yet.
    EXPECT_FALSE(Blocks(*pillBox));
    delete pillBox;
}

// Created from an update that already says active, it skips the rise, unlike one that was buried
// first and woken later.
TEST_F(ClientOnlyPillBox, OneAlreadyUpWhenFirstHeardOfBlocksAtOnceAndFollowsItsPosition) {
    KX_ClientEntity_PillBox* const pillBox = Make(1, 0);
    ASSERT_NE(pillBox, nullptr);
    ASSERT_NE(pillBox->GetClientBody(), nullptr);
    EXPECT_TRUE(Blocks(*pillBox));
    // The body is compared with the pill box only after a frame's Update, which brings it to the
    // current position.
    pillBox->Update();
    const Tavik_Vector_3 body = pillBox->GetClientBody()->GetPosition();
    const Tavik_Vector_3 position = pillBox->GetCurrentPosition();
    EXPECT_FLOAT_EQ(body.x, position.x);
    EXPECT_FLOAT_EQ(body.y, position.y);
    EXPECT_FLOAT_EQ(body.z, position.z);
    delete pillBox;
}

}  // namespace KX_ClientEntity_PillBox_test_scope
}  // namespace
