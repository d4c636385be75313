// The client's explosion message: the payload's layout, and what an explosion starts on the client.
#include "game/core/KX_Client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pad.h"
#include "engine/core/Tavik_BigEndian.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Msg_ClientExplosion.h"
#include "game/core/KX_Rumble_System.h"
#include "engine/render/Tavik_Camera.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "tests/game/actors/ActorWorldSupport.h"

namespace {
namespace KX_Client_test_scope {

// Checks what one explosion message does on the client, from its bytes to its effects. A single
// sample explosion is written into a 24-byte payload, which is either read back directly or
// wrapped in a message and passed to the client's message handler. The results are then looked up
// in shared static state: the world rumble list and the shakes of a local player's camera. Because
// that state outlives a test, the fixture sets it up before each one and shuts the rumble system
// down afterwards. The sample's floats are all exact in binary, so they can be compared for plain
// equality after the trip.
KX_Msg_ClientExplosion SampleExplosion() {
    KX_Msg_ClientExplosion explosion;
    explosion.m_xCentre = Tavik_Vector_3(12.5f, -3.0f, 40.25f);
    explosion.m_fRadius = 6.0f;
    explosion.m_fTotalDamage = 85.0f;
    explosion.m_ucBurning = 1;
    return explosion;
}

// The buffer starts as 0xEE, so a byte that Write skips stays visible instead of passing for a
// zero. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
std::vector<uint8_t> Payload(const KX_Msg_ClientExplosion& explosion) {
    std::vector<uint8_t> bytes(KX_Msg_ClientExplosion::kDataSize, 0xEE);
    Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(explosion.Write(writer));
    EXPECT_EQ(writer.GetPosition(), KX_Msg_ClientExplosion::kDataSize);
    return bytes;
}

TEST(KXMsgClientExplosion, TheLayoutIsCentreRadiusDamageAndBurningFlagInTwentyFourBytes) {
    const std::vector<uint8_t> bytes = Payload(SampleExplosion());
    // Fixed offsets pin the byte layout itself. A round trip alone would still pass if Write and
    // Read swapped the same two fields.
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(&bytes[0]), 12.5f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(&bytes[4]), -3.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(&bytes[8]), 40.25f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(&bytes[12]), 6.0f);
    EXPECT_EQ(Tavik_BigEndian::ReadFloat(&bytes[16]), 85.0f);
    EXPECT_EQ(bytes[20], 1);
    // Five floats and the flag take 21 bytes; the last three must be written as zeros, not left at
    // the 0xEE fill.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 21, bytes.end())), (std::vector<uint8_t>{0, 0, 0}));

    Tavik_Message message;
    // The message borrows the vector's storage, so the vector must outlive it. The cast only
    // satisfies the pointer's type: the vector is const, and nothing may write through it.
    message.m_pData = const_cast<uint8_t*>(bytes.data());
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    KX_Msg_ClientExplosion read;
    ASSERT_TRUE(Tavik_MessageData::Read(message, read));
    EXPECT_EQ(read.m_xCentre, Tavik_Vector_3(12.5f, -3.0f, 40.25f));
    EXPECT_EQ(read.m_fRadius, 6.0f);
    EXPECT_EQ(read.m_fTotalDamage, 85.0f);
    EXPECT_EQ(read.m_ucBurning, 1);

    // One byte short is no explosion at all, and leaves nothing half read.
    message.m_uSize = KX_Msg_ClientExplosion::kDataSize - 1;
    EXPECT_FALSE(Tavik_MessageData::Read(message, read));
    // The earlier read left the sample's values here, so zeros show that a failed read clears the
    // object.
    EXPECT_EQ(read.m_xCentre, Tavik_Vector_3());
    EXPECT_EQ(read.m_fRadius, 0.0f);
    EXPECT_EQ(read.m_ucBurning, 0);
}

class KXClientExplosion : public testing::Test {
protected:
    void SetUp() override {
        console::pad::ResetStandIn();
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Rumble_System::s_pfnProjectGetRumblerPosition = nullptr;
        Tavik_Rumble_System::Initialise();
        KX_Rumble_System::Initialise();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    }
    // gtest runs this even after a failed ASSERT in the test body, so the next test does not
    // inherit the in-game state.
    void TearDown() override {
        KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
        Tavik_Rumble_System::Shutdown();
    }
};

struct PayloadCase {
    const char* name;
    uint32_t bytes;  // of the 24 written, how many the message carries
    bool rumbles;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const PayloadCase& row, std::ostream* out) { *out << row.name; }

// Adds only the parameter to the fixture, so the TEST_P rows and the plain TEST_F share one setup.
class KXClientExplosionPayload : public KXClientExplosion, public testing::WithParamInterface<PayloadCase> {};

TEST_P(KXClientExplosionPayload, AWholeExplosionStartsTheGamesWorldRumbleElevenAtItsCentre) {
    const PayloadCase& entry = GetParam();
    std::vector<uint8_t> bytes = Payload(SampleExplosion());
    Tavik_Message message;
    message.m_usID = KX_Client::MSG_EXPLOSION;
    message.m_pData = entry.bytes != 0 ? bytes.data() : nullptr;
    // The buffer behind a short message still holds all 24 bytes, so only this size marks it as
    // cut. A handler that ignored it would find a valid explosion and start a rumble.
    message.m_uSize = entry.bytes;
    // The handler returns true for the short payloads too, so only the rumble lists tell the rows
    // apart.
    EXPECT_TRUE(KX_Client::MessageHandler(&message));

    ASSERT_EQ(Tavik_Rumble_System::s_pxWorldRumbleList->GetCount(), entry.rumbles ? 1u : 0u);
    EXPECT_EQ(Tavik_Rumble_System::s_pxHUDRumbleList->GetCount(), 0u);
    if (!entry.rumbles) {
        return;
    }
    const Tavik_WorldRumble_Template& expected =
        *KX_Rumble_System::GetWorldRumbleTemplate(KX_Rumble_System::BRASK_RUMBLE_EXPLOSION);
    // Pins the template to the standard explosion effect, so that the comparison below cannot pass
    // on two equally wrong pointers.
    ASSERT_EQ(expected.m_pxEffect, Tavik_Rumble_System::TAVIK_STANDARD_RUMBLE_EXPLOSION);
    // The count of 1 asserted above matters here: on an empty list these checks would never run.
    Tavik_Rumble_System::s_pxWorldRumbleList->ForEach([&](Tavik_WorldRumble& rumble, int32_t) {
        EXPECT_EQ(rumble.m_pxEffect, expected.m_pxEffect);
        EXPECT_EQ(rumble.m_fMaximumLevel, 1.0f);
        EXPECT_EQ(rumble.m_fRate, 2.0f);
        EXPECT_EQ(rumble.m_iPlays, 1);
        EXPECT_EQ(rumble.m_fOuterRadius, 25.0f);
        EXPECT_EQ(rumble.m_fInnerRadius, 1.0f);
        EXPECT_FALSE(rumble.m_bHeld);
        EXPECT_EQ(rumble.m_xPosition, Tavik_Vector_3(12.5f, -3.0f, 40.25f));
    });
}

// 23 falls just under the full size, 12 ends exactly after the centre's three floats, and 0 goes
// with a null pointer.
INSTANTIATE_TEST_SUITE_P(Payloads, KXClientExplosionPayload,
                         testing::Values(PayloadCase{"Whole", 24, true}, PayloadCase{"OneByteShort", 23, false},
                                         PayloadCase{"OnlyTheCentre", 12, false}, PayloadCase{"NoData", 0, false}),
                         [](const testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

TEST_F(KXClientExplosion, ShakesTheLocalCamerasWithinFiveTimesTheRadius) {
    actor_world::StartEntityWorld();
    Tavik_Camera::SetNumberOfCameras(1);
    KX_ClientActor_Player* const player = KX_ClientActor_Player::Create(0, 0);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetCamera(), nullptr);
    std::vector<uint8_t> bytes = Payload(SampleExplosion());
    Tavik_Message message;
    message.m_usID = KX_Client::MSG_EXPLOSION;
    message.m_pData = bytes.data();
    message.m_uSize = static_cast<uint32_t>(bytes.size());
    struct Row {
        float away;
        uint32_t shakes;
    };
    // Radius 6: felt out to 30.
    for (const Row& row : {Row{29.0f, 1u}, Row{31.0f, 0u}}) {
        // Without this the shake from the 29 row could still be active and be counted in the 31
        // row.
        player->GetCamera()->StopShake(KX_GameCamera::kAllShakes);
        Tavik_Camera::SetCurrentCamera(0);
        // The offset is along x alone, so it equals the distance: 29 puts the camera at x = 41.5,
        // just inside the limit of 30.
        Tavik_Camera::SetPosition(SampleExplosion().m_xCentre + Tavik_Vector_3(row.away, 0.0f, 0.0f));
        EXPECT_TRUE(KX_Client::MessageHandler(&message));
        // Stops the test on a wrong count, so that shake 0 is only fetched when there is one.
        ASSERT_EQ(player->GetCamera()->GetNumActiveShakes(), row.shakes) << row.away;
        if (row.shakes != 0) {
            const KX_CameraShake& shake = player->GetCamera()->GetShake(0);
            // The sample's damage of 85 gives 0.085, a thousandth of it.
            EXPECT_FLOAT_EQ(shake.m_fBaseAmplitude, 0.085f);
            EXPECT_FLOAT_EQ(shake.m_fFrequency, 30.0f);
            EXPECT_FLOAT_EQ(shake.m_fDuration, 0.75f);
            EXPECT_FLOAT_EQ(shake.m_fRadius, 30.0f);
            EXPECT_EQ(shake.m_xAnchorPosition, SampleExplosion().m_xCentre);
        }
    }
    Tavik_Camera::SetPosition(Tavik_Vector_3());
    // The player goes while the entity world it was created in is still running.
    KX_ClientActor_Player::DeleteAll();
    actor_world::StopEntityWorld();
}

}  // namespace KX_Client_test_scope
}  // namespace
