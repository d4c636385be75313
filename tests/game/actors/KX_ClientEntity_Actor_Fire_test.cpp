// A burning actor's flames: a refused fire is kept as none so the next burning update tries again, the
// fire goes out (stops, then dies with its last flame) when the actor stops burning, and the skin draw
// hook moves the flames with the drawn bones.
#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/render/Tavik_Photon_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Duzarer.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "tests/game/actors/ClientActorTestSupport.h"

namespace {
namespace KX_ClientEntity_Actor_Fire_test_scope {

using client_actor_test::ClientActorWorld;
using client_actor_test::Encode;
using client_actor_test::LayerActor;

constexpr uint16_t kActive = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
constexpr uint16_t kBurning = KX_Message_Actor_ClientUpdate::FLAG_BURNING;

// The effect and light systems hold their state in statics, so each test starts them afresh around
// one actor and shuts them down again.
class ActorFire : public ClientActorWorld {
protected:
    void SetUp() override {
        ClientActorWorld::SetUp();
        // Effects sit in a static handler, so leftovers are cleared before the system starts; the
        // first test below counts on filling it.
        Tavik_PFX_System::ClearAllEffects();
        Tavik_PFX_System::Initialise();
        Tavik_Photon_System::Initialise();
        m_pxActor = MakeActor();
    }
    void TearDown() override {
        // The actor goes first, while the systems it was set up with are still running.
        delete m_pxActor;
        Tavik_PFX_System::Shutdown();
        Tavik_Photon_System::Shutdown();
        // The last test turns this static on. Resetting it here also covers a test that an ASSERT
        // ends early.
        Tavik_Hierarchy_System::s_bBonesInWorldspace = false;
        ClientActorWorld::TearDown();
    }

    // Health stays at 100, so the records differ by their flags alone. Callers pass rising times,
    // because an update at a time already seen counts as late.
    void SendUpdate(uint16_t flags, float time) {
        KX_Message_Actor_ClientUpdate update;
        update.m_fHealth = 100.0f;
        update.m_usFlags = flags;
        update.m_uSkin = Tavik_GetHashID(client_actor_test::kSkinName);
        std::vector<uint8_t> data = Encode(update);
        EXPECT_TRUE(client_actor_test::DeliverTo(*m_pxActor, KX_Message_Actor_ClientUpdate::kMessageID, data, time));
    }
    // The actor holds an id and not a pointer, so the fire is looked up anew on each call. The
    // cast gives null for an effect of another kind as well as for none.
    Tavik_PFX_Entity_Fire* Fire() const {
        return dynamic_cast<Tavik_PFX_Entity_Fire*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(m_pxActor->GetFireEffect()));
    }

    LayerActor* m_pxActor = nullptr;
};

TEST_F(ActorFire, ARefusedFireIsTriedAgainByTheNextBurningUpdate) {
    std::vector<uint32_t> filler;
    // Fires are made until the system has no room, which forces the actor's own request to be
    // refused. Their ids are kept so that one can be given up later.
    while (Tavik_PFX_System::CanCreateEffect()) {
        filler.push_back(Tavik_PFX_Entity_Fire::Create({}, 0u));
    }
    SendUpdate(kActive | kBurning, 1.0f);
    EXPECT_EQ(m_pxActor->GetFireEffect(), 0u) << "refused: none, not an id of -1";

    // One filler is marked dead and a render pass run, after which there is room for a single new
    // fire.
    Tavik_PFX_System::s_xHandler.GetAnyEffect(filler.back())->m_uState = Tavik_PFX_Effect::STATE_DEAD;
    Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD);
    // The flags equal those of the first update, so the retry depends on holding no fire while
    // burning, not on burning having just begun.
    SendUpdate(kActive | kBurning, 2.0f);
    ASSERT_NE(m_pxActor->GetFireEffect(), 0u);
    EXPECT_NE(Fire(), nullptr);
}

TEST_F(ActorFire, TheFireStopsWhenTheActorNoLongerBurns) {
    SendUpdate(kActive | kBurning, 1.0f);
    Tavik_PFX_Entity_Fire* const fire = Fire();
    ASSERT_NE(fire, nullptr);
    // Pointer and id are both taken now: once the burning ends the actor's id is 0 and Fire() can
    // no longer find the effect.
    const uint32_t id = fire->GetID();
    SendUpdate(kActive, 2.0f);
    EXPECT_EQ(m_pxActor->GetFireEffect(), 0u);
    ASSERT_EQ(Tavik_PFX_System::s_xHandler.GetAnyEffect(id), fire) << "its flames die out by themselves";
    EXPECT_TRUE(fire->IsStopped());
    // No skin was drawn in this test, so the fire never emitted a flame and a single update is
    // enough to end it.
    Tavik_PFX_System::Update();
    EXPECT_EQ(fire->m_uState, Tavik_PFX_Effect::STATE_DEAD) << "no flames left: dead";
}

TEST_F(ActorFire, ASpeciesWhoseEffectsResetLeavesTheFireAloneStillStopsBurning) {
    // The Duzarer's own reset only makes it opaque again; the update that ends the burning puts the fire
    // out itself.
    Tavik_Entity_System::NextClientGuid = client_actor_test::kGuid + 50;
    // A local, so it is destroyed when the test body ends, before TearDown shuts the effect system
    // down.
    KX_ClientActor_Duzarer beast;
    beast.Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(client_actor_test::kSkinName));
    KX_Message_Actor_ClientUpdate update;
    update.m_fHealth = 100.0f;
    update.m_uSkin = Tavik_GetHashID(client_actor_test::kSkinName);
    update.m_usFlags = kActive | kBurning;
    std::vector<uint8_t> burning = Encode(update);
    ASSERT_TRUE(client_actor_test::DeliverTo(beast, KX_Message_Actor_ClientUpdate::kMessageID, burning, 1.0f));
    const uint32_t id = beast.GetFireEffect();
    auto* const fire = dynamic_cast<Tavik_PFX_Entity_Fire*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(id));
    ASSERT_NE(fire, nullptr);
    update.m_usFlags = kActive;
    // The earlier bytes were encoded with the burning flag set, so the changed record has to be
    // encoded again.
    std::vector<uint8_t> out = Encode(update);
    ASSERT_TRUE(client_actor_test::DeliverTo(beast, KX_Message_Actor_ClientUpdate::kMessageID, out, 2.0f));
    EXPECT_EQ(beast.GetFireEffect(), 0u);
    EXPECT_TRUE(fire->IsStopped());
}

TEST_F(ActorFire, TheSkinDrawMovesTheFlamesWithTheBones) {
    SendUpdate(kActive | kBurning, 1.0f);
    Tavik_PFX_Entity_Fire* const fire = Fire();
    ASSERT_NE(fire, nullptr);
    KX_Animation_Posable* const animation = m_pxActor->GetPosableAnimation();
    ASSERT_NE(animation, nullptr);
    // The draw call below is given the animation and not the actor, so the owner's guid is the
    // link back to the actor that burns.
    ASSERT_EQ(animation->m_uOwnerGUID, m_pxActor->GetGuid());

    // With bones in world space the bone's place is used as it stands. The flame is expected at
    // (4, -1, 2); adding the animation's own (4, 0, 2) would put it at (8, -1, 4).
    Tavik_Hierarchy_System::s_bBonesInWorldspace = true;
    Tavik_Hierarchy_System::s_axBonePos[0] = Tavik_Vector_3(4.0f, -1.0f, 2.0f);
    Tavik_Hierarchy_System::s_axBoneOri[0] = Tavik_Matrix_3x3();
    animation->m_xPosition = Tavik_Vector_3(4.0f, 0.0f, 2.0f);
    Tavik_Hierarchy_System::Project_RenderSkin(animation, 1u, 0u, animation->m_xPosition, 1.0f);

    ASSERT_EQ(fire->GetNumPoints(), 1u);
    EXPECT_EQ(fire->GetPoints()[0], Tavik_Vector_3(4.0f, -1.0f, 2.0f));
    EXPECT_GT(fire->GetNumParticles(), 0u) << "the first pose emits at once";
    // With a single point the light sits exactly on it.
    ASSERT_NE(fire->GetLight(), nullptr);
    EXPECT_EQ(fire->GetLight()->m_xPosition, Tavik_Vector_3(4.0f, -1.0f, 2.0f));
}

}  // namespace KX_ClientEntity_Actor_Fire_test_scope
}  // namespace
