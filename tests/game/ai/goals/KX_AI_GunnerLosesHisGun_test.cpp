// A scripted gunner whose gun goes, or is taken from him, while something keeps his mind from running
// (a pause, a camera-holding cutscene, deactivation), or after his mind ran in the frame: the gun's
// weapon is freed with the gun, or replaced for its new holder, and the gunner must neither read it
// afterwards nor stay unarmed. He takes the gun through the real order (0x800F, delivered to the NPC
// and carried out by his infantryman goal), and everything after goes through real messages and frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Network.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_UseEmplacement.h"
#include "game/ai/goals/KX_AI_LTG_Infantryman.h"
#include "game/machines/KX_Msg_TakeFocus.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/engine/cutscene/CameraCutsceneTestSupport.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"
#include "tests/game/ai/ScriptedSupport.h"
#include "tools/lib/AIOrderWriter.h"
#include "tools/testing/PayloadBytes.h"

namespace {
namespace KX_AI_GunnerLosesHisGun_test_scope {

using Gun = KX_AI_Behaviour_Scr_UseEmplacement;

constexpr uint32_t kGunner = 10;
constexpr uint32_t kGunGuid = 900;
constexpr uint32_t kSecondGunGuid = 901;
constexpr uint32_t kOtherUser = 11;
constexpr uint16_t kMessagePause = 0x8069;
constexpr uint16_t kMessageUnpause = 0x806A;
constexpr uint16_t kMessageActivate = 3;
constexpr uint16_t kMessageDeactivate = 4;
constexpr uint16_t kUseEmplacementOrder = 0x800F;
// Updated after every NPC and gun in the frame (the walk goes by classification).
constexpr uint16_t kLateClassification = 0xF000;
constexpr uint32_t kLateGuid = 950;

struct LossCase;

class GunnerLosesHisGun : public scripted_test::OrderWorld, public ::testing::WithParamInterface<LossCase> {
public:
    // A message as the router hands it to a server entity.
    static void Deliver(uint16_t id, uint32_t destination, uint32_t source, const std::vector<uint8_t>& data = {}) {
        EXPECT_TRUE(tools::Deliver(id, destination, source, data)) << "message " << id << " to " << destination;
    }
    static void Destroy(uint32_t guid) { Deliver(Tavik_Entity::kMessageDestroy, guid, guid); }
    // The take-focus request a gun's client half sends to its server twin, from the gun's own GUID.
    static void RequestFocusFor(uint32_t gun, uint32_t user) {
        Deliver(KX_Msg_TakeFocus::kMessageID, gun, gun, tools::Encode(KX_Msg_TakeFocus(user)));
    }
    static void RunFrames(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            ++Tavik_Timers::s_uFrameNumber;
            Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
            KX_AI_UpdateScheduler::BeginFrame();
            Tavik_Entity_System::Update();
            KX_AI_UpdateScheduler::EndFrame();
        }
    }
    KX_ServerActor_NPC* AnotherNPC(uint32_t guid) { return MakeNPC(guid, 4, {5, 0, 0}); }

protected:
    void SetUp() override {
        OrderWorld::SetUp();
        // The real infantryman goal carries the order out, as in a level.
        KX_AI_LTG_Infantryman::RegisterClasses();
        m_pxAI->GetGoalList().RemoveAll();
        m_pxAI->AddLongTermGoal(KX_AI_LTG_INFANTRYMAN);
        MakeGun(kGunGuid, {0, -1.28f, 10});
    }
    void TearDown() override {
        for (int id = KX_AI_BEHAVIOUR_IM_INVESTIGATE; id <= KX_AI_BEHAVIOUR_IM_DEFEND; ++id) {
            KX_AI_Placement_New_Support::UnregisterBehaviour(static_cast<KX_AI_BEHAVIOUR_ID>(id));
        }
        OrderWorld::TearDown();
    }

    static KX_ServerEntity_GunEmplacement* MakeGun(uint32_t guid, const Tavik_Vector_3& position) {
        auto* const gun = new KX_ServerEntity_GunEmplacement(guid, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
        gun->SetPosition(position);
        return gun;
    }
    Gun* Behaviour() const { return dynamic_cast<Gun*>(m_pxAI->GetBehaviour(0)); }
    // The order reaches the gunner, he walks to the gun, takes it and mans it for a few frames.
    void ManTheGun(uint32_t gunGuid) {
        Deliver(kUseEmplacementOrder, kGunner, kGunner, tools::AIOrderWriter::OneWord(gunGuid));
        RunFrames(1);
        ASSERT_NE(Behaviour(), nullptr) << "the goal carried the order out";
        ASSERT_EQ(Behaviour()->GetState(), Gun::STATE_WALKING);
        Arrive();
        RunFrames(3);
        ASSERT_EQ(Behaviour()->GetState(), Gun::STATE_MANNING);
        const KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(gunGuid);
        ASSERT_NE(gun, nullptr);
        ASSERT_EQ(gun->GetTakeFocusGuid(), kGunner);
        ASSERT_NE(gun->GetWeapon(), nullptr);
        ASSERT_EQ(m_pxAI->GetWeaponManager().GetWeapon(), gun->GetWeapon()) << "he fires the gun's weapon";
    }
};

struct LossCase {
    const char* name;
    // Takes the gun from the manning gunner, the way the case does, with frames after.
    void (*lose)(GunnerLosesHisGun& world);
};

const LossCase kLossCases[] = {
    {"DestroyedWhilePaused",
     [](GunnerLosesHisGun&) {
         GunnerLosesHisGun::Deliver(kMessagePause, kGunner, kGunner);
         GunnerLosesHisGun::Destroy(kGunGuid);
         GunnerLosesHisGun::RunFrames(3);
         GunnerLosesHisGun::Deliver(kMessageUnpause, kGunner, kGunner);
         GunnerLosesHisGun::RunFrames(3);
     }},
    {"DestroyedWhileACutsceneHoldsTheCamera",
     [](GunnerLosesHisGun&) {
         camera_cutscene_test::WhileCameraCutsceneRuns(1, [] {
             GunnerLosesHisGun::Destroy(kGunGuid);
             GunnerLosesHisGun::RunFrames(3);
         });
         GunnerLosesHisGun::RunFrames(3);
     }},
    {"DestroyedWhileDeactivated",
     [](GunnerLosesHisGun&) {
         GunnerLosesHisGun::Deliver(kMessageDeactivate, kGunner, kGunner);
         GunnerLosesHisGun::Destroy(kGunGuid);
         GunnerLosesHisGun::RunFrames(3);
         // Activation runs his mind at once, inside the message.
         GunnerLosesHisGun::Deliver(kMessageActivate, kGunner, kGunner);
         GunnerLosesHisGun::RunFrames(3);
     }},
    {"DestroyedLaterInTheFrameThanHisMindRan",
     [](GunnerLosesHisGun&) {
         auto* const late = new entity_test::TestServer(kLateClassification, kLateGuid, "late");
         late->m_fnOnUpdate = [late] {
             GunnerLosesHisGun::Destroy(kGunGuid);
             late->m_fnOnUpdate = nullptr;
         };
         GunnerLosesHisGun::RunFrames(4);
     }},
    {"TakenOverByAnotherUser",
     [](GunnerLosesHisGun& world) {
         // Only a live actor can take it; the request comes from the gun's client half.
         ASSERT_NE(world.AnotherNPC(kOtherUser), nullptr);
         GunnerLosesHisGun::RequestFocusFor(kGunGuid, kOtherUser);
         ASSERT_EQ(KX_ServerEntity_GunEmplacement::FindEntity(kGunGuid)->GetTakeFocusGuid(), kOtherUser);
         GunnerLosesHisGun::RunFrames(3);
     }},
};

TEST_P(GunnerLosesHisGun, HeNeverTouchesItsWeaponAgainAndHasHisOwnBack) {
    ManTheGun(kGunGuid);
    GetParam().lose(*this);
    KX_AI_Weapon_Manager& weapons = m_pxAI->GetWeaponManager();
    KX_Weapon* const own = m_pxNPC->GetWeapon();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(weapons.GetWeapon(), own) << "his own weapon is back in his hands";
    EXPECT_EQ(weapons.GetBurstPauseTime(), own->GetNPCBurstPause());

    // The next order sends him to another gun: the first one no longer holds him.
    MakeGun(kSecondGunGuid, {4, -1.28f, 10});
    ManTheGun(kSecondGunGuid);
    EXPECT_EQ(weapons.GetEmplacementGuid(), kSecondGunGuid);
}

INSTANTIATE_TEST_SUITE_P(Cases, GunnerLosesHisGun, ::testing::ValuesIn(kLossCases),
                         [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

}  // namespace KX_AI_GunnerLosesHisGun_test_scope
}  // namespace
