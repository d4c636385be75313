// The Dovure's shield: carried at rest and out of the way of shots, planted (and stopping shots) only
// while he is crouched, lifted when he stands, back at rest when the lift is over, on the move, and at
// death; and the aim anims before all of it.
#include "game/actors/KX_ClientActor_Dovure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "tests/game/actors/HumanWorldSupport.h"

namespace {
namespace KX_ClientActor_Dovure_test_scope {

// Puts a Dovure through single frames and checks three things after them: the body's primary anim,
// the clip on the shield's own animation, and whether the shield blocks. The fixture builds the
// skins, clips and anim table before it makes the actor, and takes them down after him. Input
// comes through the crouch flag, a faked velocity, two anim flags and a death message. Apart from
// death, an input is followed by a call to Frame before its result is read.
constexpr uint32_t kGuid = 6800;
const char* const kSkinName = "dovure_test";

// A Dovure that crouches and moves as the test says.
class PosedDovure : public KX_ClientActor_Dovure {
public:
    // Hands back the test's vector, so a row can make him count as moving without pushing him
    // through the world.
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    void SetCrouched(bool crouched) { SetHumanFlag(kHumanFlagCrouched, crouched); }
    void SetFlag(uint32_t flag, bool set) {
        if (set) {
            GetAnimFlags().AddFlag(flag);
        } else {
            GetAnimFlags().ClearFlag(flag);
        }
    }
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
};

// One clip name for each anim number, such as "dovure_p24" for 24, so that the table entries have
// different hashes.
std::string PrimaryClip(uint32_t anim) { return "dovure_p" + std::to_string(anim); }

class DovureWorld : public human_world::HumanWorldTest {
protected:
    void SetUp() override {
        HumanWorldTest::SetUp();
        ASSERT_NE(actor_world::MakeOneBoneSkin(kSkinName, {{"shield", {0.3f, -1.2f, 0.4f}}}), nullptr);
        // The clips and skins below are made by name while the actor's constants are hashes. If a
        // name and its constant drifted apart, later failures would be hard to read, so setup
        // stops here.
        ASSERT_EQ(Tavik_GetHashID("shield"), KX_ClientActor_Dovure::kShieldHash);
        ASSERT_EQ(Tavik_GetHashID("shield_rest"), KX_ClientActor_Dovure::kShieldRestAnim);
        ASSERT_NE(actor_world::MakeOneBoneSkin("shield"), nullptr);
        const animation_play_test::ClipKeys atRest{0.0f, Tavik_Quat()};
        MakeClip("shield_rest", 1.0f, 0.0f, 1, atRest);
        // The plant and lift clips are known by their hashes only.
        for (const uint32_t hash : {KX_ClientActor_Dovure::kShieldPlantAnim, KX_ClientActor_Dovure::kShieldLiftAnim}) {
            // With no name to hash, the node is added under the hash itself and its name hash is
            // filled in by hand.
            Tavik_Hierarchy_Anim* const clip = Tavik_Animation_System::s_xHandler.m_xAnimations.AddNode(hash);
            ASSERT_NE(clip, nullptr);
            clip->m_uNameHash = hash;
            FillClip(*clip, 1.0f, 0.0f, 1, atRest);
        }
        Tavik_AnimTable* const table = Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID(kSkinName), 30, 10);
        ASSERT_NE(table, nullptr);
        for (uint32_t state = 0; state < 2; ++state) {
            ASSERT_TRUE(table->EnsureStateGrid(state));
        }
        // Fills anims 0 to 26 in both states, 54 entries over 27 clips. Both states share a clip,
        // so the state has no say in which clip an anim gets.
        for (uint32_t anim = 0; anim <= 26; ++anim) {
            MakeClip(PrimaryClip(anim).c_str(), 1.0f, 0.0f, 1, atRest);
            for (uint32_t state = 0; state < 2; ++state) {
                table->SetEntry(state, anim, 0, Tavik_GetHashID(PrimaryClip(anim).c_str()));
            }
        }
        table->m_uNumStates = 2;
        // Set before the constructor runs, so that the actor takes this GUID; the death message
        // later gives the same one as its source.
        Tavik_Entity_System::NextClientGuid = kGuid;
        m_pxDovure = new PosedDovure();
        m_pxDovure->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
        m_pxDovure->SetInvisibleFlag(false);
    }
    void TearDown() override {
        // The actor goes first, while the world that the base class tears down is still there.
        delete m_pxDovure;
        HumanWorldTest::TearDown();
    }
    void AfterWorldStopped() override { Tavik_AnimTable_System::s_xHandler.ReleaseAll(); }

    uint32_t ShieldClip() const { return m_pxDovure->GetShieldAnimation()->GetPrimaryAnimHashID(); }

    PosedDovure* m_pxDovure = nullptr;
};

TEST_F(DovureWorld, TheShieldStopsShotsOnlyWhilePlantedByACrouchingDovure) {
    ASSERT_NE(m_pxDovure->GetShieldAnimation(), nullptr);
    EXPECT_EQ(ShieldClip(), KX_ClientActor_Dovure::kShieldRestAnim);
    EXPECT_FALSE(m_pxDovure->IsShieldBlocking());

    m_pxDovure->SetCrouched(true);
    Frame(*m_pxDovure);
    EXPECT_EQ(m_pxDovure->GetPrimaryAnim(), KX_ClientActor_Dovure::kAnimPlant);
    EXPECT_EQ(ShieldClip(), KX_ClientActor_Dovure::kShieldPlantAnim);
    EXPECT_TRUE(m_pxDovure->IsShieldBlocking());
    // Staying down keeps it planted.
    Frame(*m_pxDovure);
    EXPECT_TRUE(m_pxDovure->IsShieldBlocking());

    // Standing lifts it; shots pass again.
    m_pxDovure->SetCrouched(false);
    // The lift needs the frame before it to have been a planted one: this is the change from
    // crouched to standing, not standing as such.
    Frame(*m_pxDovure);
    EXPECT_EQ(m_pxDovure->GetPrimaryAnim(), KX_ClientActor_Dovure::kAnimLift);
    EXPECT_EQ(ShieldClip(), KX_ClientActor_Dovure::kShieldLiftAnim);
    EXPECT_FALSE(m_pxDovure->IsShieldBlocking());
}

TEST_F(DovureWorld, TheLiftPlaysOutThenTheShieldRests) {
    m_pxDovure->SetCrouched(true);
    Frame(*m_pxDovure);
    m_pxDovure->SetCrouched(false);
    Frame(*m_pxDovure);
    ASSERT_EQ(m_pxDovure->GetPrimaryAnim(), KX_ClientActor_Dovure::kAnimLift);
    // The steps of 0.5, 0.6 and 0.1 add up to 1.2. The lift must still run after 0.5 and be over
    // after the last step; which of the last two frames ends it is left open.
    Frame(*m_pxDovure, 0.5f);
    EXPECT_EQ(m_pxDovure->GetPrimaryAnim(), KX_ClientActor_Dovure::kAnimLift) << "still lifting";
    Frame(*m_pxDovure, 0.6f);
    Frame(*m_pxDovure, 0.1f);
    EXPECT_EQ(m_pxDovure->GetPrimaryAnim(), 0u);
    EXPECT_EQ(ShieldClip(), KX_ClientActor_Dovure::kShieldRestAnim);
    EXPECT_FALSE(m_pxDovure->IsShieldBlocking());
}

TEST_F(DovureWorld, MovingOrDyingCarriesTheShieldAtRest) {
    const struct {
        const char* name;
        bool move;
    } rows[] = {{"moving", true}, {"dying", false}};
    // Both rows use the same actor, so dying has to come last. Each row crouches him again first,
    // which proves the shield was blocking before the event.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_pxDovure->SetCrouched(true);
        Frame(*m_pxDovure);
        ASSERT_TRUE(m_pxDovure->IsShieldBlocking());
        if (row.move) {
            m_pxDovure->m_xVelocity = Tavik_Vector_3{2.0f, 0.0f, 0.0f};
            // This walking frame is what sets the row apart from the lift tests. Without it he
            // would go from planted straight to standing, and the shield would play its lift clip
            // instead of resting.
            Frame(*m_pxDovure);
            m_pxDovure->m_xVelocity = Tavik_Vector_3{0.0f, 0.0f, 0.0f};
            m_pxDovure->SetCrouched(false);
            // Standing still again after the walk, the body's own anims take over.
            Frame(*m_pxDovure);
        } else {
            Tavik_Message* const message =
                Tavik_Network::CreateMessage(KX_Msg_Actor_Death::kMessageID, KX_Msg_Actor_Death::kDataSize, 0, nullptr);
            ASSERT_NE(message, nullptr);
            KX_Msg_Actor_Death death;
            Tavik_DataWriter writer(message->m_pData, message->m_uSize);
            ASSERT_TRUE(death.Write(writer));
            message->m_uSource = kGuid;
            // No frame follows the message, so the shield must come to rest while the death is
            // being handled.
            m_pxDovure->HandleMessage(message);
            Tavik_Network::DestroyMessage(message);
        }
        EXPECT_EQ(ShieldClip(), KX_ClientActor_Dovure::kShieldRestAnim);
        EXPECT_FALSE(m_pxDovure->IsShieldBlocking());
    }
}

TEST_F(DovureWorld, AimingComesBeforeTheShield) {
    const struct {
        const char* name;
        std::vector<uint32_t> flags;
        bool crouched;
        uint32_t anim;
    } rows[] = {
        {"flag 47", {47}, true, 24},
        {"flag 47 over 48", {47, 48}, false, 24},
        {"flag 48", {48}, true, 23},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The actor carries his flags from row to row. If 47 stayed set from the second row, the
        // third would give 24 instead of 23.
        for (const uint32_t flag : {47u, 48u}) {
            m_pxDovure->SetFlag(flag, false);
        }
        for (const uint32_t flag : row.flags) {
            m_pxDovure->SetFlag(flag, true);
        }
        // Crouching without these flags plants the shield, as the first test shows. The crouched
        // rows therefore prove that aiming wins over the plant, for the body's anim and for
        // blocking alike.
        m_pxDovure->SetCrouched(row.crouched);
        Frame(*m_pxDovure);
        EXPECT_EQ(m_pxDovure->GetPrimaryAnim(), row.anim);
        EXPECT_FALSE(m_pxDovure->IsShieldBlocking());
    }
}

}  // namespace KX_ClientActor_Dovure_test_scope
}  // namespace
