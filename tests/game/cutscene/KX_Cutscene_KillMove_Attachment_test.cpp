// The kill move's weapon attachment: a copy of the real character's weapon hangs on the weapon marker of
// the body the scene borrows while the character's own weapon is hidden, and at the end the copy comes
// off that body (which outlives the scene) and the real weapon shows again.
#include "game/cutscene/KX_Cutscene_KillMove_Attachment_Hierarchy.h"

#include <gtest/gtest.h>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_GetHashID.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Cutscene_KillMove_HierActor.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_Cutscene_KillMove_Attachment_test_scope {

using namespace client_actor_test;
using Weapon = KX_Cutscene_KillMove_Attachment_Hierarchy;

constexpr uint32_t kAttacker = 6400;

// The kill move's actor with room for attachments, as its record would give it.
class ParticipantActor : public KX_Cutscene_KillMove_HierActor {
public:
    using KX_Cutscene_KillMove_HierActor::AllocateAttachments;
    using KX_Cutscene_KillMove_HierActor::KX_Cutscene_KillMove_HierActor;
};

class KillMoveWeapon : public ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        // The character's body carries the weapon marker; the gun is a skin of its own.
        ASSERT_NE(actor_world::MakeOneBoneSkin("km_body", {{"weapon", {0.3f, -1.0f, 0.2f}}}), nullptr);
        ASSERT_NE(actor_world::MakeOneBoneSkin("km_gun"), nullptr);
        m_pxActor = MakeActor(kAttacker, "km_body");
        ASSERT_NE(m_pxActor->GetAttachments(), nullptr);
        ASSERT_TRUE(m_pxActor->GetAttachments()->AddAttachment(m_pxActor->GetPosableAnimation(), Weapon::kWeaponAttachmentHash,
                                                              Tavik_GetHashID("weapon"), new Tavik_Animation("km_gun")));
    }
    // The kill move's actor standing for the character, with an attachment of the name.
    Weapon* Stage(KX_Cutscene_KillMove& killMove, const char* name) {
        EXPECT_TRUE(killMove.AllocateSlots(1, 0));
        auto* const actor = new ParticipantActor(&killMove);
        actor->m_xName.Set("player");
        actor->SetRealEntity(kAttacker, false);
        EXPECT_TRUE(actor->AllocateAttachments(1));
        auto* const weapon = new Weapon(actor);
        weapon->m_xName.Set(name);
        EXPECT_TRUE(actor->AddAttachment(weapon));
        EXPECT_TRUE(killMove.AddActor(actor));
        m_pxStanding = actor;
        return weapon;
    }
    bool RealWeaponHidden() const { return m_pxActor->GetAttachments()->IsAttachmentHidden(Weapon::kWeaponAttachmentHash); }

    LayerActor* m_pxActor = nullptr;
    KX_Cutscene_KillMove_HierActor* m_pxStanding = nullptr;
};

TEST_F(KillMoveWeapon, TheCopyHangsOnTheBodysWeaponMarkerUntilTheEnd) {
    KX_Cutscene_KillMove killMove(Tavik_String("km"), 0);
    Weapon* const weapon = Stage(killMove, "WEAPON");
    killMove.KX_Cutscene::Initialise();
    ASSERT_EQ(m_pxStanding->GetAnimation(), m_pxActor->GetPosableAnimation()) << "the body is borrowed";
    EXPECT_EQ(weapon->GetOwnerGuid(), kAttacker);
    Tavik_Animation* const copy = weapon->GetWeaponCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSkin(), m_pxActor->GetAttachments()->GetAnimAttachment(Weapon::kWeaponAttachmentHash)->GetSkin());
    EXPECT_EQ(copy->m_pxParent, m_pxActor->GetPosableAnimation()) << "hung on the body";
    EXPECT_TRUE(RealWeaponHidden());

    killMove.Finish();
    EXPECT_EQ(weapon->GetWeaponCopy(), nullptr) << "freed";
    EXPECT_FALSE(RealWeaponHidden());
    // The body keeps no link to the freed copy: only the real weapon hangs on it.
    int hanging = 0;
    for (const Tavik_AnimationAttachment* attachment = m_pxActor->GetPosableAnimation()->GetAttachments(); attachment != nullptr;
         attachment = attachment->m_pxNext) {
        ++hanging;
    }
    EXPECT_EQ(hanging, 1);
}

TEST_F(KillMoveWeapon, AnotherAttachmentLeavesTheRealWeaponAlone) {
    // Only the whole name counts: one that merely begins and ends with it is another attachment.
    for (const char* name : {"left_hand", "weapon_weapon", "weapons"}) {
        SCOPED_TRACE(name);
        KX_Cutscene_KillMove killMove(Tavik_String("km"), 0);
        Weapon* const other = Stage(killMove, name);
        killMove.KX_Cutscene::Initialise();
        EXPECT_EQ(other->GetWeaponCopy(), nullptr);
        EXPECT_FALSE(RealWeaponHidden());
        killMove.Finish();
    }
}

}  // namespace KX_Cutscene_KillMove_Attachment_test_scope
}  // namespace
