// Beams: the pool and its ids, creation refusals, moving and fading, time slices, the current values, and
// message 117 whose beam must outlive the message.
#include "engine/fx/Tavik_Beam_System.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/render/Tavik_TiledTextureManagement.h"

namespace {
namespace Tavik_Beam_System_test_scope {

// Drives the beam system through creation, updates, freeing by id and delivery of a message, and
// checks the numbers each leaves behind. The pool is static state shared by the tests, so it is
// reset before and after each one. A test first alters the shared template, then has Make create a
// beam from it, and follows that beam by pointer or by id. With the step fixed at 0.1, a speed of
// 10 moves an end one unit per update and a fade rate of 1 takes a tenth of the life.
class BeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Beam_System::Reset();
        savedStep_ = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.1f;
        beam_.m_fRadiusBirth = 1.0f;
        beam_.m_fRadiusDeath = 0.5f;
        beam_.m_fNearSpeed = 10.0f;
        beam_.m_fFarSpeed = 10.0f;
        beam_.m_fFadeRate = 1.0f;
        beam_.m_iTileHandle = 0;
    }
    void TearDown() override {
        Tavik_Beam_System::Reset();
        Tavik_Timers::s_fGameTime = savedStep_;
    }
    // Returns null when the system refuses the beam, so a caller that dereferences the result
    // relies on a free place in the pool and on ends far enough apart.
    Tavik_Beam* Make(const Tavik_Vector_3& end = Tavik_Vector_3(0.0f, 0.0f, 10.0f)) {
        return Tavik_Beam_System::CreateBeam(Tavik_Vector_3(0.0f, 0.0f, 0.0f), end, &beam_);
    }
    Tavik_Beam_Template beam_;
    float savedStep_ = 0.0f;
};

TEST_F(BeamTest, CreationIsRefusedForAFullPoolAMissingTileOrEndsUnderAThousandthApart) {
    // The two lengths lie just either side of 0.001: 0.0009 is refused and 0.0011 accepted.
    EXPECT_EQ(Make(Tavik_Vector_3(0.0f, 0.0f, 0.0009f)), nullptr);
    EXPECT_NE(Make(Tavik_Vector_3(0.0f, 0.0f, 0.0011f)), nullptr);
    Tavik_Beam_Template missing = beam_;
    missing.m_iTileHandle = -1;
    EXPECT_EQ(Tavik_Beam_System::CreateBeam(Tavik_Vector_3(), Tavik_Vector_3(1.0f, 0.0f, 0.0f), &missing), nullptr);
    // Counts from 1 because the 0.0011 beam already holds a place; the refused ones took none.
    for (uint32_t count = 1; count < Tavik_Beam_System::kMaxBeams; ++count) {
        ASSERT_NE(Make(), nullptr) << count;
    }
    EXPECT_EQ(Make(), nullptr);
    EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), Tavik_Beam_System::kMaxBeams);
}

TEST_F(BeamTest, IdsCountFromOneAndAFreedBeamIsFoundNoMore) {
    const uint32_t first = Make()->m_uID;
    const uint32_t second = Make()->m_uID;
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    Tavik_Beam_System::DeallocateBeam(first);
    // Neither 0 nor 77 was handed out here. Freeing them must change nothing, so of two beams made
    // and one freed, one remains.
    Tavik_Beam_System::DeallocateBeam(0);
    Tavik_Beam_System::DeallocateBeam(77);
    EXPECT_EQ(Tavik_Beam_System::GetBeamByID(first), nullptr);
    ASSERT_NE(Tavik_Beam_System::GetBeamByID(second), nullptr);
    EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 1u);
    // The freed id 1 is not handed out again, so an old id cannot lead to a newer beam.
    EXPECT_EQ(Make()->m_uID, 3u);
}

TEST_F(BeamTest, EndsMoveByTheirSpeedsAndASlowerFarEndShortensTheBeam) {
    beam_.m_fFarSpeed = 4.0f;
    Tavik_Beam* const beam = Make();
    const uint32_t id = beam->m_uID;
    Tavik_Beam_System::Update();
    // Looked up again by id, so the checks do not depend on the old pointer surviving the update.
    Tavik_Beam* const moved = Tavik_Beam_System::GetBeamByID(id);
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->m_xStart.z, 1.0f);
    // The near end goes from 0 to 1 and the far end from 10 to 10 + 4 * 0.1 = 10.4, which leaves a
    // length of 9.4.
    EXPECT_FLOAT_EQ(moved->m_fLength, 10.0f - 0.6f);
    EXPECT_FLOAT_EQ(moved->CalcCurFarPos().z, 10.4f);
    EXPECT_FLOAT_EQ(moved->m_fLife, 0.9f);
}

TEST_F(BeamTest, AFadeRateOfZeroLivesOnAndOthersDieInTheUpdateTheirLifeEnds) {
    beam_.m_fFadeRate = 0.0f;
    const uint32_t lasting = Make()->m_uID;
    Tavik_Beam_Template quick = beam_;
    // 10 * 0.1 uses up the whole life of 1 in the first update.
    quick.m_fFadeRate = 10.0f;
    const uint32_t brief = Tavik_Beam_System::CreateBeam(Tavik_Vector_3(), Tavik_Vector_3(1.0f, 0.0f, 0.0f), &quick)->m_uID;
    for (int frame = 0; frame < 100; ++frame) {
        Tavik_Beam_System::Update();
    }
    EXPECT_NE(Tavik_Beam_System::GetBeamByID(lasting), nullptr);
    EXPECT_EQ(Tavik_Beam_System::GetBeamByID(brief), nullptr);
    EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 1u);
}

TEST_F(BeamTest, TwoTimeslicesAddUpForOneUpdateAndTheNextUsesTheFrameStep) {
    beam_.m_fFadeRate = 0.1f;
    const uint32_t id = Make()->m_uID;
    Tavik_Beam_System::SetTimesliceForBeam(id, 0.5f);
    Tavik_Beam_System::SetTimesliceForBeam(id, 0.25f);
    // The slices sum to 0.75, so the start moves 7.5. They are used up by this update, and the
    // next adds 10 * 0.1 = 1.
    Tavik_Beam_System::Update();
    EXPECT_FLOAT_EQ(Tavik_Beam_System::GetBeamByID(id)->m_xStart.z, 7.5f);
    Tavik_Beam_System::Update();
    EXPECT_FLOAT_EQ(Tavik_Beam_System::GetBeamByID(id)->m_xStart.z, 8.5f);
}

TEST_F(BeamTest, RadiiAndColoursRunFromDeathToBirthByTheLife) {
    beam_.m_afNearColourBirth[0] = 1.0f;
    beam_.m_afNearColourBirth[3] = 1.0f;
    beam_.m_afFarColourDeath[1] = 1.0f;
    Tavik_Beam* const beam = Make();
    // Set by hand to the midpoint. The near radius is 0.5 + (1.0 - 0.5) * 0.5 = 0.75, the far one
    // the same times its factor of 2, and the near alpha 0.5 * 0.5 = 0.25.
    beam->m_fLife = 0.5f;
    beam->m_fNearAlphaFactor = 0.5f;
    beam->m_fFarRadiusFactor = 2.0f;
    float nearRadius = 0.0f;
    float farRadius = 0.0f;
    beam->CalcCurRadii(nearRadius, farRadius);
    EXPECT_FLOAT_EQ(nearRadius, 0.75f);
    EXPECT_FLOAT_EQ(farRadius, 1.5f);
    float nearColour[4];
    float farColour[4];
    beam->CalcCurColours(nearColour, farColour);
    EXPECT_FLOAT_EQ(nearColour[0], 0.5f);
    EXPECT_FLOAT_EQ(nearColour[3], 0.25f);
    EXPECT_FLOAT_EQ(farColour[1], 0.5f);
}

// The message's data goes back to the pool after delivery; the sent tile handle is another machine's.
TEST_F(BeamTest, AMessageBeamOwnsItsTemplateAndTakesItsTileFromTheHash) {
    Tavik_TiledTextureInfo tile;
    tile.m_fRight = 1.0f;
    tile.m_fBottom = 1.0f;
    constexpr uint32_t kTileHash = 0x5F540AABu;
    const int32_t handle = Tavik_TiledTextureManagement::AddTile(kTileHash, tile);
    ASSERT_GE(handle, 0);

    Tavik_Msg_Beam payload;
    payload.m_xStart = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    payload.m_xEnd = Tavik_Vector_3(0.0f, 0.0f, 5.0f);
    payload.m_xTemplate = beam_;
    payload.m_xTemplate.m_uTileHash = kTileHash;
    payload.m_xTemplate.m_iTileHandle = 999;
    payload.m_xTemplate.m_fRadiusBirth = 0.25f;
    // Differs from the template's rate of 1, so the check below shows that the beam takes the
    // message's own rate.
    payload.m_fFadeRate = 2.0f;
    std::vector<uint8_t> data(Tavik_Msg_Beam::kDataSize);
    Tavik_DataWriter writer(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(payload.Write(writer));
    Tavik_Message message;
    message.m_usID = Tavik_Msg_Beam::kMessageID;
    message.m_pData = data.data();
    message.m_uSize = static_cast<uint32_t>(data.size());
    Tavik_Beam_System::HandleMessage(&message);
    // Overwrites the buffer before the checks: a beam still pointing into it would no longer read
    // a radius of 0.25.
    std::fill(data.begin(), data.end(), 0xCD);

    ASSERT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 1u);
    const Tavik_Beam* const beam = Tavik_Beam_System::GetActiveBeam(0);
    EXPECT_FLOAT_EQ(beam->m_pxTemplate->m_fRadiusBirth, 0.25f);
    EXPECT_EQ(beam->m_pxTemplate->m_iTileHandle, handle);
    EXPECT_FLOAT_EQ(beam->m_fFadeRate, 2.0f);

    // One byte short: no beam.
    message.m_uSize = Tavik_Msg_Beam::kDataSize - 1;
    Tavik_Beam_System::HandleMessage(&message);
    EXPECT_EQ(Tavik_Beam_System::GetNumActiveBeams(), 1u);
    // The tile table is static too, so the entry added here is released by hand.
    Tavik_TiledTextureManagement::g_axTiles[handle].m_bInUse = false;
}

}  // namespace Tavik_Beam_System_test_scope
}  // namespace
