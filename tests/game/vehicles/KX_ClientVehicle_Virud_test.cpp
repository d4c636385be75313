// The troop dropship's client half: its create message, the engine-effect states, the Doppler pitch of
// its engines, the messages of a drop, and its auto-aim point on the demo disc's hull.
#include "game/vehicles/KX_ClientVehicle_Virud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/disc.h"
#include "console/os.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "game/vehicles/KX_ServerVehicle_Virud.h"
#include "tests/game/actors/ClientActorTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/DemoVehicleWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_ClientVehicle_Virud_test_scope {

using namespace client_actor_test;

class ClientVirud : public ClientActorWorld {
protected:
    static KX_Msg_Virud_Create CreateMessage() {
        KX_Msg_Virud_Create create;
        create.m_xPosition = Tavik_Vector_3(1.0f, -20.0f, 3.0f);
        create.m_xEuler = Tavik_Vector_3(0.0f, 0.5f, 0.0f);
        create.m_fHealth = 200.0f;
        create.m_auRiderGuids[0] = 5001;
        create.m_auRiderGuids[1] = 5002;
        create.m_auRiderSkins[0] = 0x24725446u;
        create.m_auRiderSkins[1] = 0x0033AFC3u;
        create.m_uConfigured = 0xC0000000u;
        return create;
    }
};

TEST_F(ClientVirud, DopplerPitch) {
    struct Case {
        const char* name;
        float v;
        float pitch;
    };
    const Case cases[] = {{"approaching at 50", 100.0f, 1.5f},   {"still", 0.0f, 1.0f},
                          {"leaving at 75", -150.0f, 300.0f / 450.0f}, {"leaving faster", -150.5f, 0.5f},
                          {"approaching fast", 150.5f, 2.0f},     {"at 150", 150.0f, 2.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(KX_ClientVehicle_Virud::DopplerPitch(c.v), c.pitch, 1e-5f) << c.name;
    }
}

TEST_F(ClientVirud, MadeFromAWholeCreateMessageOnly) {
    std::vector<uint8_t> bytes = Encode(CreateMessage());
    EXPECT_EQ(KX_ClientVehicle_Virud::Create(bytes.data(), 95), nullptr);
    EXPECT_EQ(KX_ClientVehicle_Virud::Create(nullptr, 96), nullptr);
    EXPECT_EQ(KX_ClientVehicle_Virud::Create(static_cast<const KX_Msg_Virud_Create*>(nullptr)), nullptr);
    KX_ClientVehicle_Virud* virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    EXPECT_EQ(virud->GetRider(1), 5002u);
    EXPECT_EQ(virud->GetRider(2), 999u);
    EXPECT_NEAR(virud->GetCurrentPosition().y, -20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(virud->GetHealth(), 200.0f);
    EXPECT_TRUE(virud->IsHostile(1000));
    // Without seat attachments on the model, a GUID that is no rider finds nothing.
    EXPECT_EQ(virud->GetPassengerAttachment(4242), nullptr);
    // Its box is box 7 reaching 20 units further below the hull (y points down), at its place when asked.
    const Tavik_Collision_Object* const seven = KX_BoundingBox_System::GetDynamicBoundingBox(7, 0, 999);
    ASSERT_NE(seven, nullptr);
    Tavik_Bounding_Box local;
    Tavik_Bounding_Box world;
    virud->GetBB(local, false);
    virud->GetBB(world, true);
    const Tavik_Bounding_Box plain = seven->GetBoundingBox();
    EXPECT_FLOAT_EQ(local.maxY, plain.maxY + 20.0f);
    EXPECT_FLOAT_EQ(local.minY, plain.minY);
    EXPECT_FLOAT_EQ(world.maxY, local.maxY + virud->GetCurrentPosition().y);
    EXPECT_FLOAT_EQ(world.minZ, local.minZ + virud->GetCurrentPosition().z);
    delete virud;
}

TEST_F(ClientVirud, EngineEffectStatesAndShortMessages) {
    std::vector<uint8_t> bytes = Encode(CreateMessage());
    KX_ClientVehicle_Virud* virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    struct Case {
        const char* name;
        uint32_t mode;
        float speed;
        float size;
        float stateTime;
    };
    const Case cases[] = {{"idle", 1, 0.0f, 0.2f, 3.0f}, {"boost", 2, 3.0f, 1.0f, 0.0f}, {"cruise", 0, 1.0f, 1.0f, 3.0f}};
    for (const Case& c : cases) {
        KX_Msg_Virud_PFXState state;
        state.m_uValue = c.mode;
        std::vector<uint8_t> data = Encode(state);
        EXPECT_TRUE(DeliverTo(*virud, KX_MSG_VIRUD_PFX_STATE, data, 1.0f)) << c.name;
        EXPECT_EQ(virud->GetEngineSpeedTarget(), c.speed) << c.name;
        EXPECT_EQ(virud->GetEngineSizeTarget(), c.size) << c.name;
        EXPECT_EQ(virud->GetEffectStateTime(), c.stateTime) << c.name;
    }
    // A short mode message changes nothing.
    std::vector<uint8_t> shortMode = {0, 0, 1};
    EXPECT_TRUE(DeliverTo(*virud, KX_MSG_VIRUD_PFX_STATE, shortMode, 2.0f));
    EXPECT_EQ(virud->GetEngineSizeTarget(), 1.0f);
    // A short update keeps the gun target; a whole one sets it.
    KX_Msg_Virud_ClientUpdate update;
    update.m_uGunTarget = 1000;
    update.m_xVehicle.m_xActor.m_fHealth = 200.0f;
    std::vector<uint8_t> whole = Encode(update);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 56);
    EXPECT_TRUE(DeliverTo(*virud, 0x8043, cut, 3.0f));
    EXPECT_EQ(virud->GetGunTarget(), 999u);
    EXPECT_TRUE(DeliverTo(*virud, 0x8043, whole, 4.0f));
    EXPECT_EQ(virud->GetGunTarget(), 1000u);
    EXPECT_FALSE(virud->HandleMessage(nullptr));
    delete virud;
}

// The dropship's particle effects registered under their keys.
class VirudEffects : public ClientVirud {
protected:
    static constexpr uint32_t kTrailEffect = 0xB8D633C8u;
    static constexpr uint32_t kEngineEffect = 0x901F1CACu;
    static constexpr uint32_t kDamageEffect = 0x3F62D51Fu;
    static constexpr uint32_t kDustEffect = 0x9D998689u;

    void SetUp() override {
        ClientVirud::SetUp();
        vehicle_test::StartEffects({kTrailEffect, kEngineEffect, kDamageEffect, kDustEffect});
    }
    void TearDown() override {
        vehicle_test::StopEffects();
        ClientVirud::TearDown();
    }
    // The trail effects' states: both running, or both not.
    static bool TrailsBurn() {
        uint32_t running = 0;
        for (uint32_t slot = 0; slot < Tavik_PFX_System::s_xHandler.GetNumEffects(); ++slot) {
            Tavik_PFX_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffectInSlot(slot);
            const Tavik_PFX_Entity_Effect* const entity = effect != nullptr ? effect->AsEntityEffect() : nullptr;
            if (entity != nullptr && entity->GetTemplate() == Tavik_PFX_System::GetEffectTempByHash(kTrailEffect) &&
                entity->m_uState == Tavik_PFX_Effect::STATE_RUNNING) {
                ++running;
            }
        }
        EXPECT_TRUE(running == 0 || running == 2) << running << " trails burn";
        return running == 2;
    }
};

TEST_F(VirudEffects, TrailsRunFromFiveUnitsPerSecond) {
    std::vector<uint8_t> bytes = Encode(CreateMessage());
    KX_ClientVehicle_Virud* virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    // The dropship keeps its own pose, so each update places it at once.
    virud->DeleteInterpolator();
    Tavik_Timers::s_fGameTime = 0.125f;
    float z = 3.0f;
    float time = 1.0f;
    auto moveBy = [&](float step) {
        z += step;
        KX_Msg_Virud_ClientUpdate update;
        update.m_xVehicle.m_xActor.m_fHealth = 200.0f;
        update.m_xVehicle.m_xActor.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
        update.m_xPosition = Tavik_Vector_3(1.0f, -20.0f, z);
        std::vector<uint8_t> data = Encode(update);
        time += 1.0f;
        EXPECT_TRUE(DeliverTo(*virud, 0x8043, data, time));
        virud->Update();
    };
    moveBy(0.0f);
    EXPECT_FALSE(virud->AreTrailsRunning());
    EXPECT_FALSE(TrailsBurn()) << "made dormant";
    struct Step {
        const char* name;
        float step;
        bool running;
    };
    const Step steps[] = {{"4.9 u/s", 0.6125f, false}, {"5.0 u/s", 0.625f, true}, {"still 5.0", 0.625f, true},
                          {"4.9 u/s again", 0.6125f, false}, {"standing", 0.0f, false}};
    for (const Step& step : steps) {
        moveBy(step.step);
        EXPECT_NEAR(virud->GetCurrentPosition().z, z, 1e-4f) << step.name;
        EXPECT_EQ(virud->AreTrailsRunning(), step.running) << step.name;
        EXPECT_EQ(TrailsBurn(), step.running) << step.name;
    }
    delete virud;
}

// After a hover the engines boost to three times their speed for three seconds and then blend back to
// cruising; while hovering they idle. Each scale moves by blend time / 1.5 of its remaining distance
// each update, and both engines share the first one's scales.
TEST_F(VirudEffects, TheEnginesBlendIdleBoostAndCruise) {
    std::vector<uint8_t> bytes = Encode(CreateMessage());
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    virud->DeleteInterpolator();
    Tavik_PFX_Entity_Effect* const engines[2] = {Tavik_PFX_System::s_xHandler.GetEffect(virud->GetEngineEffect(0)),
                                                 Tavik_PFX_System::s_xHandler.GetEffect(virud->GetEngineEffect(1))};
    ASSERT_NE(engines[0], nullptr);
    ASSERT_NE(engines[1], nullptr);
    const auto mode = [&](uint32_t value, float time) {
        KX_Msg_Virud_PFXState state;
        state.m_uValue = value;
        std::vector<uint8_t> data = Encode(state);
        ASSERT_TRUE(DeliverTo(*virud, KX_MSG_VIRUD_PFX_STATE, data, time));
    };
    mode(1, 1.0f);  // hovering
    virud->Update();
    const float t1 = 0.1f / 1.5f;
    EXPECT_NEAR(engines[0]->m_fVelocityScale, 1.0f - t1, 1e-5f);
    EXPECT_NEAR(engines[0]->m_fSizeScale, 1.0f + t1 * (0.2f - 1.0f), 1e-5f);
    EXPECT_EQ(engines[1]->m_fVelocityScale, engines[0]->m_fVelocityScale);
    EXPECT_EQ(engines[1]->m_fSizeScale, engines[0]->m_fSizeScale);
    for (int update = 1; update < 15; ++update) {
        virud->Update();
    }
    EXPECT_NEAR(engines[0]->m_fVelocityScale, 0.0f, 1e-5f) << "idle after 1.5 s";
    EXPECT_NEAR(engines[0]->m_fSizeScale, 0.2f, 1e-5f);

    mode(2, 2.0f);  // on along the track
    for (int update = 0; update < 15; ++update) {
        virud->Update();
    }
    EXPECT_NEAR(engines[0]->m_fVelocityScale, 3.0f, 1e-5f) << "boosting";
    EXPECT_EQ(virud->GetEngineSpeedTarget(), 3.0f);
    for (int update = 15; update < 31; ++update) {
        virud->Update();
    }
    EXPECT_EQ(virud->GetEngineSpeedTarget(), 1.0f) << "three seconds of boost";
    EXPECT_EQ(virud->GetEffectStateTime(), 3.0f);
    for (int update = 0; update < 15; ++update) {
        virud->Update();
    }
    EXPECT_NEAR(engines[0]->m_fVelocityScale, 1.0f, 1e-5f) << "cruising";
    EXPECT_EQ(engines[1]->m_fVelocityScale, engines[0]->m_fVelocityScale);

    // A mode it does not know only starts a new blend towards the same targets.
    mode(2, 3.0f);
    virud->Update();
    const float boosted = engines[0]->m_fVelocityScale;
    mode(7, 4.0f);
    EXPECT_EQ(virud->GetEngineSpeedTarget(), 3.0f);
    EXPECT_NEAR(virud->GetEffectStateTime(), 0.1f, 1e-6f) << "the boost's clock runs on";
    virud->Update();
    EXPECT_NEAR(engines[0]->m_fVelocityScale, boosted + t1 * (3.0f - boosted), 1e-5f) << "blend restarted";
    delete virud;
}

// An update that says it is dead stops its trails; one that brings it back to life starts its engine
// effects and lines its turret up with the hull.
TEST_F(VirudEffects, UpdatesThatKillItAndBringItBackStopAndRestartItsEffects) {
    std::vector<uint8_t> bytes = Encode(CreateMessage());
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    virud->DeleteInterpolator();
    const Tavik_PFX_Entity_Effect* const engine = Tavik_PFX_System::s_xHandler.GetEffect(virud->GetEngineEffect(0));
    ASSERT_NE(engine, nullptr);
    KX_Msg_Virud_ClientUpdate update;
    update.m_xVehicle.m_xActor.m_uSkin = KX_ServerVehicle_Virud::kSkin;
    update.m_xVehicle.m_xActor.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
    update.m_xVehicle.m_xActor.m_fYaw = 1.0f;
    update.m_xVehicle.m_xActor.m_fHealth = 150.0f;
    for (float z : {3.0f, 5.0f}) {  // 20 units a second: the trails burn
        update.m_xPosition = Tavik_Vector_3(1.0f, -20.0f, z);
        std::vector<uint8_t> moving = Encode(update);
        ASSERT_TRUE(DeliverTo(*virud, 0x8043, moving, z));
        virud->Update();
    }
    ASSERT_TRUE(virud->AreTrailsRunning());
    ASSERT_TRUE(TrailsBurn());
    update.m_xVehicle.m_xActor.m_fHealth = 0.0f;
    std::vector<uint8_t> dead = Encode(update);
    ASSERT_TRUE(DeliverTo(*virud, 0x8043, dead, 6.0f));
    ASSERT_TRUE(virud->IsDead());
    EXPECT_FALSE(virud->AreTrailsRunning());
    EXPECT_FALSE(TrailsBurn());
    EXPECT_NE(engine->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    update.m_xVehicle.m_xActor.m_fHealth = 150.0f;
    std::vector<uint8_t> alive = Encode(update);
    ASSERT_TRUE(DeliverTo(*virud, 0x8043, alive, 7.0f));
    ASSERT_FALSE(virud->IsDead());
    EXPECT_EQ(engine->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    EXPECT_NEAR(virud->GetTurretAngles().y, 1.0f, 1e-4f);
    // The create message that reaches a dropship already made changes nothing.
    EXPECT_TRUE(DeliverTo(*virud, KX_MSG_VIRUD_CREATE, bytes, 8.0f));
    EXPECT_FALSE(virud->IsDead());
    EXPECT_EQ(virud->GetRider(1), 5002u);
    delete virud;
}

// The dropship's model with its four seat markers and its centre marker, the riders' skins, the rope
// and the ropes' clips: what the create message's figures hang on and play.
class ModelledVirud : public ClientVirud {
protected:
    static constexpr uint32_t kRopeSkin = 0xC9B5F217u;

    void SetUp() override {
        ClientVirud::SetUp();
        std::vector<actor_world::MarkerPlace> markers;
        for (uint32_t seat = 0; seat < KX_ClientVehicle_Virud::kSeatCount; ++seat) {
            markers.push_back({"seat", {static_cast<float>(seat), 0.0f, 0.0f}});
        }
        markers.push_back({"centre", {0.0f, 0.5f, 0.0f}});
        Tavik_Hierarchy_Skin* const hull = actor_world::MakeOneBoneSkin(Named(KX_ServerVehicle_Virud::kSkin).c_str(), markers);
        ASSERT_NE(hull, nullptr);
        for (uint32_t seat = 0; seat < KX_ClientVehicle_Virud::kSeatCount; ++seat) {
            hull->m_pxMarkers[seat].m_uNameHash = KX_ClientVehicle_Virud::s_axSeatLooks[seat].m_uMarker;
        }
        hull->m_pxMarkers[KX_ClientVehicle_Virud::kSeatCount].m_uNameHash = KX_ClientVehicle_Virud::kCentreMarker;
        for (uint32_t skin : {0x24725446u, 0x0033AFC3u, kRopeSkin}) {
            ASSERT_NE(actor_world::MakeOneBoneSkin(Named(skin).c_str()), nullptr);
        }
        for (const KX_ClientVehicle_Virud::SeatLook& look : KX_ClientVehicle_Virud::s_axSeatLooks) {
            MakeClip(Named(look.m_uRopeAnim).c_str());
        }
    }
    static std::string Named(uint32_t hash) { return tools::NameForHash(hash, "virud_", ""); }
    static Tavik_Animation* Rope(const KX_ClientVehicle_Virud& virud, uint32_t seat) {
        return virud.GetAttachments() != nullptr
                   ? virud.GetAttachments()->GetAnimAttachment(KX_ClientVehicle_Virud::s_axSeatLooks[seat].m_uRopeId)
                   : nullptr;
    }
};

TEST_F(ModelledVirud, ASeatWithoutASkinBuildsNoFigureAndNoRope) {
    KX_Msg_Virud_Create create = CreateMessage();
    create.m_uConfigured = 0xE0000000u;  // seat 2 is configured but has no rider's skin
    std::vector<uint8_t> bytes = Encode(create);
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    ASSERT_NE(virud->GetAttachments(), nullptr);
    for (uint32_t seat = 0; seat < KX_ClientVehicle_Virud::kSeatCount; ++seat) {
        const bool seated = seat < 2;
        EXPECT_EQ(virud->GetAttachments()->GetAnimAttachment(KX_ClientVehicle_Virud::s_axSeatLooks[seat].m_uAttachment) !=
                      nullptr,
                  seated)
            << "figure of seat " << seat;
        EXPECT_EQ(Rope(*virud, seat) != nullptr, seated) << "rope of seat " << seat;
    }
    // The riders are found by their GUIDs through their seats.
    EXPECT_NE(virud->GetPassengerAttachment(5002), nullptr);
    delete virud;
}

TEST_F(ModelledVirud, ARiderFigureWearsItsRidersSkinTexture) {
    Tavik_Texture_Management::Initialise();
    Tavik_Texture_Management::AddTextureWithResetGroup("rider_plain.tpl", 3, nullptr);
    const int32_t texture = Tavik_Texture_Management::AddTextureWithResetGroup("rider_blue.tpl", 3, nullptr);
    ASSERT_GT(texture, 0);
    KX_Msg_Virud_Create create = CreateMessage();
    create.m_auRiderTextures[0] = Tavik_Texture_Management::GetHashIDFromIndex(texture);
    std::vector<uint8_t> bytes = Encode(create);
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    ASSERT_NE(virud->GetAttachments(), nullptr);
    const auto figure = [&](uint32_t seat) {
        return virud->GetAttachments()->GetAnimAttachment(KX_ClientVehicle_Virud::s_axSeatLooks[seat].m_uAttachment);
    };
    ASSERT_NE(figure(0), nullptr);
    ASSERT_NE(figure(1), nullptr);
    EXPECT_EQ(figure(0)->GetSkinTexture(), texture);
    EXPECT_EQ(figure(1)->GetSkinTexture(), -1) << "texture hash 0: the skin's own";
    EXPECT_EQ(Rope(*virud, 0)->GetSkinTexture(), -1) << "the rope is not the rider";
    delete virud;
    Tavik_Texture_Management::Shutdown();
}

TEST_F(ModelledVirud, TheHullCastsNoShadowAndLoweredRopesSkipTheViewTestUntilPlayedOut) {
    std::vector<uint8_t> bytes = Encode(CreateMessage());
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    ASSERT_NE(virud->GetPosableAnimation(), nullptr);
    EXPECT_NE(virud->GetPosableAnimation()->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW, 0);
    Tavik_Animation* const rope = Rope(*virud, 0);
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_FRUSTUM_TEST, 0) << "waiting, it is tested";

    std::vector<uint8_t> none;
    EXPECT_TRUE(DeliverTo(*virud, KX_MSG_VIRUD_ABSEIL, none, 1.0f));
    EXPECT_NE(rope->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_FRUSTUM_TEST, 0) << "lowered";
    virud->Update();
    EXPECT_NE(rope->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_FRUSTUM_TEST, 0) << "still playing";
    // The one-second clip played out (timers advance once a frame).
    ++Tavik_Timers::s_uFrameNumber;
    rope->UpdateTimers(2.0f);
    ASSERT_TRUE(rope->HasFinished(0));
    virud->Update();
    EXPECT_EQ(rope->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_FRUSTUM_TEST, 0) << "played out";
    delete virud;
}

// The turret hangs from a marker rolled a little about the hull's forward axis.
class TurretedVirud : public ModelledVirud {
protected:
    static constexpr float kMarkerRoll = 0.2f;

    void SetUp() override {
        ModelledVirud::SetUp();
        Tavik_Hierarchy_Skin* const hull = Tavik_Animation_System::s_xHandler.GetSkinByHash(KX_ServerVehicle_Virud::kSkin);
        ASSERT_NE(hull, nullptr);
        // The hull's skin gains the turret marker beside its seat and centre markers.
        auto* const markers = new Tavik_Hierarchy_Marker_Point[hull->m_iNumMarkers + 1];
        for (int32_t index = 0; index < hull->m_iNumMarkers; ++index) {
            markers[index] = hull->m_pxMarkers[index];
        }
        Tavik_Hierarchy_Marker_Point& turret = markers[hull->m_iNumMarkers];
        turret.m_xPos = Tavik_Vector_3(0.0f, 0.6f, 1.5f);
        turret.m_iBoneIndex = 0;
        turret.m_uNameHash = KX_ClientVehicle_Virud::kTurretMarker;
        turret.m_xOri.FromEuler(Tavik_Euler_3(0.0f, 0.0f, kMarkerRoll));
        delete[] hull->m_pxMarkers;
        hull->m_pxMarkers = markers;
        ++hull->m_iNumMarkers;
        ASSERT_NE(actor_world::MakeOneBoneSkin(Named(0xBDF1BE55u).c_str(), {{"gun", {0.0f, 0.2f, 0.0f}}}), nullptr);
        Tavik_Hierarchy_Skin* const base = Tavik_Animation_System::s_xHandler.GetSkinByHash(0xBDF1BE55u);
        ASSERT_NE(base, nullptr);
        base->m_pxMarkers[0].m_uNameHash = 0xEC24958Du;
        ASSERT_NE(actor_world::MakeOneBoneSkin(Named(0xBAC0D5A3u).c_str()), nullptr);
    }
    static Tavik_Matrix_3x3 Pinned(Tavik_Animation& parent, uint32_t id) {
        Tavik_Matrix_3x3 orientation;
        Tavik_AnimationAttachment* const attachment = parent.GetAttachmentByID(static_cast<int>(id));
        EXPECT_NE(attachment, nullptr);
        if (attachment != nullptr) {
            EXPECT_TRUE(attachment->GetWorldRelativePosition(nullptr, &orientation));
        }
        return orientation;
    }
};

TEST_F(TurretedVirud, TheBaseTakesTheMarkersPitchAndRollAndTheTurretsYaw) {
    std::vector<uint8_t> bytes = Encode(CreateMessage());  // yawed 0.5
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    Tavik_Animation* const model = virud->GetPosableAnimation();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetAttachmentByID(static_cast<int>(KX_ClientVehicle_Virud::kTurretBaseId)), nullptr);
    const unsigned int pose = Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
    model->Render(virud->GetCurrentPosition(), virud->GetCurrentOrientation(), pose);
    virud->Update();
    // No target: the goal is the hull's heading, pitched down an eighth of a half turn; one step of 0.05.
    EXPECT_NEAR(virud->GetTurretAngles().y, 0.05f, 1e-4f);
    EXPECT_NEAR(virud->GetTurretAngles().x, -0.05f, 1e-4f);
    model->Render(virud->GetCurrentPosition(), virud->GetCurrentOrientation(), pose);
    Tavik_Euler_3 base;
    base.FromMatrix(Pinned(*model, KX_ClientVehicle_Virud::kTurretBaseId));
    EXPECT_NEAR(base.x, 0.0f, 1e-3f) << "the marker's pitch";
    EXPECT_NEAR(base.y, 0.05f, 1e-3f) << "the turret's yaw, not the hull's";
    EXPECT_NEAR(base.z, kMarkerRoll, 1e-3f) << "the marker's roll";
    // Ten steps reach the heading; within a hundredth of it the turret holds still.
    for (int step = 0; step < 12; ++step) {
        model->Render(virud->GetCurrentPosition(), virud->GetCurrentOrientation(), pose);
        virud->Update();
    }
    EXPECT_NEAR(virud->GetTurretAngles().y, 0.5f, 1e-4f);
    model->Render(virud->GetCurrentPosition(), virud->GetCurrentOrientation(), pose);
    virud->Update();
    EXPECT_NEAR(virud->GetTurretAngles().y, 0.5f, 1e-4f) << "held";
    delete virud;
}

// The turret's angles stay within half a turn either way whatever the step: a step so large that a turn
// no longer changes the angle, or an infinite one, still ends the update, and the turret turns on from
// there at its own rate.
TEST_F(TurretedVirud, TheTurretsAnglesStayWithinHalfATurnWhateverTheStep) {
    constexpr float kPi = 3.14159265f;
    std::vector<uint8_t> bytes = Encode(CreateMessage());
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    Tavik_Animation* const model = virud->GetPosableAnimation();
    ASSERT_NE(model, nullptr);
    const unsigned int pose = Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
    for (const float step : {2.0e8f, 4.0e9f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(step);
        model->Render(virud->GetCurrentPosition(), virud->GetCurrentOrientation(), pose);
        Tavik_Timers::s_fGameTime = step;
        virud->Update();
        const Tavik_Vector_3 turned = virud->GetTurretAngles();
        for (const float angle : {turned.x, turned.y}) {
            EXPECT_GE(angle, -kPi);
            EXPECT_LE(angle, kPi);
        }
        Tavik_Timers::s_fGameTime = 0.1f;
        virud->Update();
        EXPECT_NEAR(std::fabs(virud->GetTurretAngles().y - turned.y), 0.05f, 1e-4f) << "one ordinary step";
    }
    delete virud;
}

// An update of the living, active dropship at the position with the yaw, naming the gun target.
std::vector<uint8_t> LiveUpdate(const Tavik_Vector_3& position, float yaw, uint32_t gunTarget, float health = 200.0f) {
    KX_Msg_Virud_ClientUpdate update;
    update.m_xVehicle.m_xActor.m_fHealth = health;
    update.m_xVehicle.m_xActor.m_fYaw = yaw;
    update.m_xVehicle.m_xActor.m_uSkin = KX_ServerVehicle_Virud::kSkin;
    update.m_xVehicle.m_xActor.m_usFlags = KX_Message_Actor_ClientUpdate::FLAG_ACTIVE;
    update.m_uGunTarget = gunTarget;
    update.m_xPosition = position;
    return Encode(update);
}

// The turret's yaw and pitch step 0.5 radians a second (0.05 an update) towards the bearing and the
// elevation of the target from the turret's base.
TEST_F(TurretedVirud, TheTurretTurnsTowardsTheCannonsTargetAtHalfARadianASecond) {
    std::vector<uint8_t> bytes = Encode(CreateMessage());
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    virud->DeleteInterpolator();
    // Ahead and to the right of the hull, below it.
    LayerActor* const target = MakeActor(6700);
    target->TeleportTo(Tavik_Vector_3(30.0f, 0.0f, 40.0f), Tavik_Matrix_3x3());
    std::vector<uint8_t> update = LiveUpdate(Tavik_Vector_3(1.0f, -20.0f, 3.0f), 0.0f, 6700);
    ASSERT_TRUE(DeliverTo(*virud, 0x8043, update, 1.0f));
    Tavik_Animation* const model = virud->GetPosableAnimation();
    const unsigned int pose = Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
    model->Render(virud->GetCurrentPosition(), virud->GetCurrentOrientation(), pose);
    Tavik_Vector_3 base;
    ASSERT_TRUE(model->GetMarkerLocationFromHash(KX_ClientVehicle_Virud::kTurretMarker, &base, nullptr, true));
    Tavik_Matrix_3x3 towards;
    Tavik_Maths::OrientationFromDirection(towards, target->GetCurrentPosition() - base);
    Tavik_Euler_3 goal;
    goal.FromMatrix(towards);
    ASSERT_GT(goal.y, 0.5f);
    ASSERT_LT(goal.x, -0.2f) << "the target is below (y points down): pitched down";
    virud->Update();
    EXPECT_NEAR(virud->GetTurretAngles().y, 0.05f, 1e-4f);
    EXPECT_NEAR(virud->GetTurretAngles().x, -0.05f, 1e-4f);
    for (int step = 0; step < 40; ++step) {
        model->Render(virud->GetCurrentPosition(), virud->GetCurrentOrientation(), pose);
        virud->Update();
    }
    // At the bearing and the elevation, within a step (with steps this long it steps to and fro about them).
    EXPECT_NEAR(virud->GetTurretAngles().y, goal.y, 0.05f + 1e-4f);
    EXPECT_NEAR(virud->GetTurretAngles().x, goal.x, 0.05f + 1e-4f);
    // A target that is no client actor leaves the goal as it was.
    update = LiveUpdate(Tavik_Vector_3(1.0f, -20.0f, 3.0f), 0.0f, 4242);
    ASSERT_TRUE(DeliverTo(*virud, 0x8043, update, 2.0f));
    for (int step = 0; step < 5; ++step) {
        model->Render(virud->GetCurrentPosition(), virud->GetCurrentOrientation(), pose);
        virud->Update();
        EXPECT_NEAR(virud->GetTurretAngles().y, goal.y, 0.05f + 1e-4f);
    }
    delete virud;
}

// A turret facing nearly half a turn one way turns the short way across the wrap to a bearing nearly
// half a turn the other way. It starts in line with a hull yawed 3.0: a dropship coming back to life
// lines its turret up with the hull.
TEST_F(TurretedVirud, TheTurretTurnsTheShortWayAcrossTheWrap) {
    constexpr float kPi = 3.14159265f;
    std::vector<uint8_t> bytes = Encode(CreateMessage());
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    virud->DeleteInterpolator();
    std::vector<uint8_t> dead = LiveUpdate(Tavik_Vector_3(0.0f, -20.0f, 0.0f), 3.0f, 999, 0.0f);
    ASSERT_TRUE(DeliverTo(*virud, 0x8043, dead, 1.0f));
    ASSERT_TRUE(virud->IsDead());
    // Behind the hull and a little to its left: a bearing of about -3.0.
    LayerActor* const target = MakeActor(6700);
    target->TeleportTo(Tavik_Vector_3(-4.2f, -20.0f, -30.0f), Tavik_Matrix_3x3());
    std::vector<uint8_t> alive = LiveUpdate(Tavik_Vector_3(0.0f, -20.0f, 0.0f), 3.0f, 6700);
    ASSERT_TRUE(DeliverTo(*virud, 0x8043, alive, 2.0f));
    ASSERT_FALSE(virud->IsDead());
    EXPECT_NEAR(virud->GetTurretAngles().y, 3.0f, 1e-4f) << "in line with the hull";
    Tavik_Animation* const model = virud->GetPosableAnimation();
    const unsigned int pose = Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
    std::vector<float> yaws;
    for (int step = 0; step < 8; ++step) {
        model->Render(virud->GetCurrentPosition(), virud->GetCurrentOrientation(), pose);
        virud->Update();
        yaws.push_back(virud->GetTurretAngles().y);
    }
    EXPECT_NEAR(yaws[0], 3.05f, 1e-4f) << "on past half a turn, not back through zero";
    EXPECT_NEAR(yaws[2], 3.15f - 2.0f * kPi, 1e-4f) << "wrapped into [-pi, pi]";
    for (float yaw : yaws) {
        EXPECT_GE(yaw, -kPi);
        EXPECT_LE(yaw, kPi);
    }
    delete virud;
}

// The passenger's own death handling finds his seat on the real dropship (seats 1, 2, 3, then 0) and hides
// his figure there; a GUID that rides in no seat finds the attachment of id 0 and hides nothing.
TEST_F(ModelledVirud, ARiderKilledAboardHasHisFigureHidden) {
    KX_Msg_Virud_Create create = CreateMessage();  // riders 5001 (seat 0) and 5002 (seat 1)
    create.m_auRiderGuids[3] = 5004;
    create.m_auRiderSkins[3] = 0x0033AFC3u;
    create.m_uConfigured |= KX_Msg_Virud_Create::ConfiguredBit(3);
    std::vector<uint8_t> bytes = Encode(create);
    Tavik_Entity_System::NextClientGuid = 6400;
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    ASSERT_EQ(virud->GetGuid(), 6400u);
    const unsigned int pose = Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
    virud->GetPosableAnimation()->Render(virud->GetCurrentPosition(), virud->GetCurrentOrientation(), pose);
    const auto hidden = [&](uint32_t seat) {
        return virud->GetAttachments()->IsAttachmentHidden(KX_ClientVehicle_Virud::s_axSeatLooks[seat].m_uAttachment);
    };
    Tavik_AnimationAttachment* const seatOne = virud->GetPassengerAttachment(5002);
    ASSERT_NE(seatOne, nullptr);
    Tavik_Vector_3 seat;
    ASSERT_TRUE(seatOne->GetWorldRelativePosition(&seat, nullptr));
    KX_Msg_Actor_Death death;
    death.m_uWeapon = KX_ClientActor_Human::kDamageSourceDropship;
    death.m_uKillerGuid = 6400;
    for (uint32_t rider : {5002u, 5004u, 4242u}) {
        SCOPED_TRACE(rider);
        Tavik_Entity_System::NextClientGuid = rider;
        auto* const human = new KX_ClientActor_Human();
        human->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(kSkinName));
        const KX_ClientActor_Human::RagdollLaunch launch = human->PrepareRagdollLaunch(&death);
        if (rider == 5002u) {
            EXPECT_TRUE(hidden(1));
            EXPECT_FALSE(hidden(0));
            EXPECT_EQ(launch.m_xPosition, seat) << "he falls from his seat";
        } else if (rider == 5004u) {
            EXPECT_TRUE(hidden(3)) << "the last seat is looked at too";
            EXPECT_FALSE(hidden(0));
        } else {
            EXPECT_EQ(virud->GetPassengerAttachment(4242), nullptr);
            EXPECT_FALSE(hidden(0)) << "nobody else's figure goes";
        }
        delete human;
    }
    delete virud;
}

// The dropship's client over a floor at y 0 with a block 2.0 high over x 10..20.
class DustOverAFloor : public ClientVirud {
protected:
    void SetUp() override {
        ClientVirud::SetUp();
        vehicle_test::FloorWorld::Start();
    }
    void TearDown() override {
        vehicle_test::FloorWorld::ResetLevel();
        ClientVirud::TearDown();
    }
    static void StandAt(KX_ClientVehicle_Virud& virud, const Tavik_Vector_3& position) {
        virud.TeleportTo(position, Tavik_Matrix_3x3());
        vehicle_test::FloorWorld::Pose(virud, position);
        virud.Update();
    }
};

TEST_F(DustOverAFloor, TheDustSitsThreeAboveTheGroundAndFollowsItAtSixUnitsASecond) {
    KX_ClientVehicle_Virud* const virud = vehicle_test::FloorWorld::MakeClient(6300, Tavik_Vector_3(0.0f, -9.0f, 0.0f));
    ASSERT_NE(virud, nullptr);
    ASSERT_NE(virud->GetPosableAnimation(), nullptr);
    Tavik_Timers::s_fGameTime = 0.1f;
    StandAt(*virud, Tavik_Vector_3(0.0f, -9.0f, 0.0f));
    EXPECT_NEAR(virud->GetDustHeight(), -3.0f, 1e-3f) << "9 above the floor: the dust starts 3.0 above it";
    // Over the block the ground rises by 2.0; the dust follows at 6 a second.
    StandAt(*virud, Tavik_Vector_3(15.0f, -9.0f, 0.0f));
    EXPECT_NEAR(virud->GetDustHeight(), -3.6f, 1e-3f);
    for (int frame = 0; frame < 5; ++frame) {
        StandAt(*virud, Tavik_Vector_3(15.0f, -9.0f, 0.0f));
    }
    EXPECT_NEAR(virud->GetDustHeight(), -5.0f, 1e-3f) << "settled 3.0 above the block";
    // Over a tower 6.0 high the ground leaps by 4.0 more: the dust keeps within 2.0 of its new place.
    StandAt(*virud, Tavik_Vector_3(-20.0f, -9.0f, 0.0f));
    EXPECT_NEAR(virud->GetDustHeight(), -7.0f, 1e-3f) << "never more than 2.0 from 3.0 above the ground";
    delete virud;
}

// The same floor, with the dust effect registered.
class DustEffectOverAFloor : public DustOverAFloor {
protected:
    void SetUp() override {
        DustOverAFloor::SetUp();
        vehicle_test::StartEffects({kDustEffect});
    }
    void TearDown() override {
        vehicle_test::StopEffects();
        DustOverAFloor::TearDown();
    }
    static constexpr uint32_t kDustEffect = 0x9D998689u;
};

// Twelve units above the ground the dropship raises no dust; nine units up it does, the dust sitting 3.0
// above the ground with its collision plane 2.0 lower still; climbing above ten stops it again and
// forgets its height.
TEST_F(DustEffectOverAFloor, TheDustBlowsOnlyWithinTenUnitsOfTheGround) {
    KX_ClientVehicle_Virud* const virud = vehicle_test::FloorWorld::MakeClient(6300, Tavik_Vector_3(0.0f, -12.0f, 0.0f));
    ASSERT_NE(virud, nullptr);
    const Tavik_PFX_Entity_Effect* const dust = Tavik_PFX_System::s_xHandler.GetEffect(virud->GetDustEffect());
    ASSERT_NE(dust, nullptr);
    StandAt(*virud, Tavik_Vector_3(0.0f, -12.0f, 0.0f));
    EXPECT_NE(dust->m_uState, Tavik_PFX_Effect::STATE_RUNNING) << "12 up";
    StandAt(*virud, Tavik_Vector_3(4.0f, -9.0f, 5.0f));
    EXPECT_EQ(dust->m_uState, Tavik_PFX_Effect::STATE_RUNNING) << "9 up";
    EXPECT_NEAR(dust->m_xPosition.x, 4.0f, 1e-4f);
    EXPECT_NEAR(dust->m_xPosition.y, -3.0f, 1e-3f);
    EXPECT_NEAR(dust->m_xPosition.z, 5.0f, 1e-4f);
    StandAt(*virud, Tavik_Vector_3(4.0f, -12.0f, 5.0f));
    EXPECT_NE(dust->m_uState, Tavik_PFX_Effect::STATE_RUNNING) << "12 up again";
    EXPECT_EQ(virud->GetDustHeight(), 0.0f) << "its height is taken afresh next time";
    StandAt(*virud, Tavik_Vector_3(15.0f, -9.0f, 5.0f));
    EXPECT_EQ(dust->m_uState, Tavik_PFX_Effect::STATE_RUNNING);
    EXPECT_NEAR(virud->GetDustHeight(), -5.0f, 1e-3f) << "at once 3.0 above the block, not followed from the floor";
    delete virud;
}

// The dropship as the demo disc carries it: the disc writer's hull, seat and centre markers loaded
// through the real loader, reached by the skin id the dropship asks for.
class DemoDiscVirud : public ClientVirud {
protected:
    void SetUp() override {
        ClientVirud::SetUp();
        console::os::SetReportSink([](const char*) {});
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        tools::ChunkWriter chunks;
        tools::DemoVehicleWriter::AddModels(chunks);
        chunks.Terminator();
        m_xDisc.WriteFile("virud.tvkBE",
                          tools::ResourceFileWriter::Store(chunks.Data(), tools::ResourceFileWriter::Storage::Plain));
        ASSERT_TRUE(Tavik_ChunkLoading_System::LoadTavikFile("virud.tvkBE", nullptr));
    }
    void TearDown() override {
        delete m_pxVirud;
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        console::os::SetReportSink(nullptr);
        ClientVirud::TearDown();
    }
    tools::ScratchDisc m_xDisc;
    KX_ClientVehicle_Virud* m_pxVirud = nullptr;
};

TEST_F(DemoDiscVirud, TheDropshipFindsItsHullAndMarkersAndIsAimedAtItsCentre) {
    ASSERT_NE(Tavik_Animation_System::s_xHandler.GetSkinByHash(KX_ServerVehicle_Virud::kSkin), nullptr)
        << "the hull is written under the dropship's skin id";
    std::vector<uint8_t> bytes = Encode(CreateMessage());  // at (1, -20, 3), yawed 0.5
    m_pxVirud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(m_pxVirud, nullptr);
    Tavik_Animation* const model = m_pxVirud->GetPosableAnimation();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->GetSkin(), nullptr) << "a hull to draw";
    for (uint32_t seat = 0; seat < 2; ++seat) {
        EXPECT_TRUE(model->HasMarker(KX_ClientVehicle_Virud::s_axSeatLooks[seat].m_uMarker)) << "seat " << seat;
    }
    ASSERT_TRUE(model->HasMarker(KX_ClientVehicle_Virud::kCentreMarker));

    const unsigned int pose = Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES;
    model->Render(m_pxVirud->GetCurrentPosition(), m_pxVirud->GetCurrentOrientation(), pose);
    // Auto-aim asks through the base: the centre marker, half a unit below the hull's origin (y points
    // down, and the yaw leaves a vertical offset alone; the cruise clip sways it a little), not the
    // origin itself.
    const KX_ClientEntity_HittableObject& target = *m_pxVirud;
    Tavik_Vector_3 aim;
    target.GetAutoTargetPosition(aim, 0);
    EXPECT_NEAR(aim.x, 1.0f, 0.05f);
    EXPECT_NEAR(aim.y, -19.5f, 0.05f);
    EXPECT_NEAR(aim.z, 3.0f, 0.05f);
    Tavik_Vector_3 again;
    target.GetAutoTargetPosition(again, 3);
    EXPECT_EQ(again, aim) << "one aim point whatever the index";
}

TEST_F(ClientVirud, WithoutACentreMarkerAutoAimTakesTheDropshipsPosition) {
    std::vector<uint8_t> bytes = Encode(CreateMessage());
    KX_ClientVehicle_Virud* const virud = KX_ClientVehicle_Virud::Create(bytes.data(), 96);
    ASSERT_NE(virud, nullptr);
    const KX_ClientEntity_HittableObject& target = *virud;
    Tavik_Vector_3 aim;
    target.GetAutoTargetPosition(aim, 0);
    EXPECT_EQ(aim, virud->GetCurrentPosition());
    delete virud;
}

}  // namespace KX_ClientVehicle_Virud_test_scope
}  // namespace
