// The soldier kinds' guns on the client: the hand-held gun each soldier kind hangs on its right hand
// (once, and again after a failed link), the Zovadaz soldier's firing animation while his gun here has
// not caught up with the server's, and the dismounted rider's pistol and voice.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "game/actors/KX_ClientActor_Sounds_DuzarerRider.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_DuzarerRiderDismounted.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_SandR.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_ZovadazMan.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/vehicles/WaveNPCClientSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_WaveNPC_Soldiers_test_scope {

using namespace wave_npc_client_test;

constexpr uint32_t kGuid = 6700;
constexpr int kGunAttachment = static_cast<int>(KX_ClientEntity_WaveNPC::kHandHeldGunAttachment);

class SoldierClient : public WaveNPCClientTest {
protected:
    static int CountStatuses(const Tavik_Animation* animation, uint32_t clipHash) {
        int count = 0;
        for (const Tavik_AnimationStatus* status = animation->GetStatusList(); status != nullptr;
             status = status->m_pxNext) {
            if (status->GetAnim() != nullptr && status->GetAnim()->m_uNameHash == clipHash) {
                ++count;
            }
        }
        return count;
    }
    static void Firing(uint32_t guid, int32_t kind, bool firing) {
        KX_Msg_WaveNPC_ClientUpdateStandard update = Update(kind);
        update.m_ucWeaponFiring = firing ? 1 : 0;
        Send(guid, KX_Msg_WaveNPC_ClientUpdateStandard::kMessageID, Encode(update));
    }
};

TEST_F(SoldierClient, EachSoldierKindHangsItsGunOnTheRightHandOnce) {
    AddMarker("hand_right", Tavik_Vector_3(0.3f, -1.2f, 0.0f));
    for (const int32_t kind : {KX_WAVENPC_SANDR, KX_WAVENPC_ZOVADAZMAN, KX_WAVENPC_DUZARER_RIDER_DISMOUNTED}) {
        SCOPED_TRACE(kind);
        KX_ClientEntity_WaveNPC* const npc = MakeNPC(kind, kGuid + uint32_t(kind));
        ASSERT_NE(npc, nullptr);
        EXPECT_EQ(npc->GetAnimation()->GetAttachmentByID(kGunAttachment), nullptr) << "made on the first frame";
        Frame(npc);
        const Tavik_AnimationAttachment* const gun = npc->GetAnimation()->GetAttachmentByID(kGunAttachment);
        ASSERT_NE(gun, nullptr);
        Frame(npc);
        EXPECT_EQ(npc->GetAnimation()->GetAttachmentByID(kGunAttachment), gun);
    }
}

TEST_F(SoldierClient, WithoutAHandTheGunIsTriedAgainEachFrame) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(KX_WAVENPC_DUZARER_RIDER_DISMOUNTED, kGuid);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    Frame(npc);
    EXPECT_EQ(npc->GetAnimation()->GetAttachmentByID(kGunAttachment), nullptr);
    // The skin gains its hand (as a reloaded skin would): the next frame hangs the gun.
    AddMarker("hand_right", Tavik_Vector_3(0.3f, -1.2f, 0.0f));
    Frame(npc);
    EXPECT_NE(npc->GetAnimation()->GetAttachmentByID(kGunAttachment), nullptr);
}

TEST_F(SoldierClient, TheZovadazSoldierPlaysHisFiringAnimationOnlyWhileTheServerFires) {
    const std::string name = tools::NameForHash(KX_ClientEntity_WaveNPC_ZovadazMan::kFireAnim, "", "");
    ASSERT_FALSE(name.empty());
    animation_play_test::AnimationRegistryTest::MakeClip(name.c_str(), 1.0f, 0.0f, 2, {.positionScale = 0.0f});
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(KX_WAVENPC_ZOVADAZMAN, kGuid);
    ASSERT_NE(npc, nullptr);
    Frame(npc);
    EXPECT_EQ(CountStatuses(npc->GetAnimation(), KX_ClientEntity_WaveNPC_ZovadazMan::kFireAnim), 0);
    Firing(kGuid, KX_WAVENPC_ZOVADAZMAN, true);
    ASSERT_FALSE(npc->GetClientWeapon()->IsFiring());
    Frame(npc);
    EXPECT_GE(CountStatuses(npc->GetAnimation(), KX_ClientEntity_WaveNPC_ZovadazMan::kFireAnim), 1);
}

TEST_F(SoldierClient, TheDismountedRiderCarriesAPistolAtItsMarkerAndSpeaksAsARider) {
    KX_ClientEntity_WaveNPC* const npc = MakeNPC(KX_WAVENPC_DUZARER_RIDER_DISMOUNTED, kGuid);
    ASSERT_NE(npc, nullptr);
    EXPECT_NE(dynamic_cast<KX_ClientActor_Sounds_DuzarerRider*>(npc->GetSoundSet()), nullptr);
    ASSERT_NE(npc->GetClientWeapon(), nullptr);
    EXPECT_EQ(npc->GetClientWeapon()->GetType(), uint32_t(KX_WEAPON_DUZARER_RIDER_PISTOL));
    // The pistol rides its attachment marker when the model has one.
    const std::string marker = tools::NameForHash(npc->GetClientWeapon()->GetAttachmentMarker(), "", "");
    ASSERT_FALSE(marker.empty());
    AddMarker(marker.c_str(), Tavik_Vector_3(1.0f, -1.0f, 0.0f));
    // The gun follows the pose drawn in the frame before.
    Frame(npc);
    Frame(npc);
    EXPECT_NEAR(npc->GetClientWeapon()->GetPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(npc->GetClientWeapon()->GetPosition().y, -1.0f, 1e-5f);
}

}  // namespace KX_ClientEntity_WaveNPC_Soldiers_test_scope
}  // namespace
