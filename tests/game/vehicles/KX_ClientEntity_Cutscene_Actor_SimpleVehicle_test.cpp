// The simple vehicle's client twin: its parts built once from the actor the first update names, the
// animation changes that reach a skinned first part only, the vehicle bar flash for its riders alone, the
// dropship's engine effects by speed, the friendly hittable with its sparks, and the root bone's motion
// that its server actor takes from it.
#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Shape_Instance.h"
#include "engine/render/Tavik_Shape_System.h"
#include "game/hud/KX_HUD.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "tests/engine/fx/PfxTestSupport.h"
#include "tests/engine/render/ShapeTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/entities/GameFactoryTestSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"
#include "tests/game/vehicles/SimpleVehicleTestSupport.h"
#include "tools/lib/HashNameFinder.h"

namespace {
namespace KX_ClientEntity_Cutscene_Actor_SimpleVehicle_test_scope {

using tools::CutsceneWriter;
using Twin = KX_ClientEntity_Cutscene_Actor_SimpleVehicle;
using Entity = KX_ServerEntity_Cutscene_Actor_SimpleVehicle;
using simple_vehicle_test::FindRoute;
using simple_vehicle_test::LoadRoute;
using simple_vehicle_test::VehicleOf;

// The GUID that ties the pieces together: the route's twin must carry it, Bytes writes it into
// updates, a rider names it as its parent, and the hittable list is searched by it.
constexpr uint32_t kVehicle = 7100;
// Hash of the box that SetUp registers as a plain shape. In the part tables a part has either a
// shape hash or a skin hash, and the other entry is 0.
constexpr uint32_t kHull = 0x0BADF00Du;
// Places in the model's own space, one on each side and 3 units behind the origin. The different x
// values tell the two effects apart.
constexpr Tavik_Vector_3 kEngineMarkerPlaces[2] = {{1.0f, 0.0f, -3.0f}, {-1.0f, 0.0f, -3.0f}};

// An update as the server sends it, facing +z.
struct Update {
    // The defaults describe a vehicle at the origin with its health at the maximum, so a test
    // names only the fields it changes.
    Tavik_Vector_3 position = {0.0f, 0.0f, 0.0f};
    float health = 2000.0f;
    float maxHealth = 2000.0f;
};

// Sets up the effect, animation, shape, cutscene and entity systems together, since the twin draws
// on all of them. A test gets its twin either from StartRoute, where a running route's first
// update has the game's factory build it, or from Make, which calls Create with no route behind
// it. It then sends messages through Deliver and deletes the twin itself.
class SimpleVehicleTwin : public PfxTest {
protected:
    void SetUp() override {
        PfxTest::SetUp();
        actor_world::StartEntityWorld();
        game_object_test::UseTheGamesFactories();
        // This is a static of the server entity, cleared here and again in TearDown so that a
        // health value kept by one test does not reach the next.
        Entity::s_eStoredHealthSource = Entity::HEALTH_NONE;
        Tavik_Animation_System::Initialise();
        Tavik_Cutscene_System::Reset();
        // The readers are registered after the reset. Tests that reset the cutscene system part
        // way repeat this call before they load another route.
        Tavik_Chunk_Cutscene::RegisterReaders();
        for (uint32_t hash : {Twin::kEngineEffectTemplates[0], Twin::kEngineEffectTemplates[1], Twin::kImpactEffect}) {
            tools::PfxEffectTemplate effect;
            // The twin asks for its effects by hash, while a template is registered under a name,
            // so a name that hashes to the wanted value is searched for. An empty result means
            // none was found and stops the set-up.
            effect.name = tools::NameForHash(hash, "fx_", "");
            ASSERT_FALSE(effect.name.empty());
            effect.sources = {Entry("source")};
            RegisterEffect(effect, {Source("source")});
        }
        Tavik_Hierarchy_Skin* const dropship =
            actor_world::MakeOneBoneSkin(tools::NameForHash(Twin::kDropshipModel, "skin_", "").c_str(),
                                         {{"first engine", kEngineMarkerPlaces[0]}, {"second engine", kEngineMarkerPlaces[1]}});
        ASSERT_NE(dropship, nullptr);
        dropship->m_fRadius = 1.0f;
        for (uint32_t index = 0; index < 2; ++index) {
            // The skin is made with readable marker names, whose hashes are then replaced by the
            // ones the twin searches for. The order matters: marker 0 belongs to engine effect 0.
            dropship->m_pxMarkers[index].m_uNameHash = Twin::kEngineEffectMarkers[index];
        }
        // The pointer is kept so that a test can change the clip's root bone position before a
        // twin plays it.
        m_pxRestClip = Clip(Tavik_GetHashID("standard_rest_anim"));
        ASSERT_NE(m_pxRestClip, nullptr);
        ASSERT_NE(shape_test::RegisterBoxShape(kHull, Tavik_Vector_3(-2.0f, -2.0f, -2.0f), Tavik_Vector_3(2.0f, 2.0f, 2.0f)),
                  nullptr);
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        // Entities go before the shape and animation systems are reset, because their parts refer
        // to shapes, skins and clips held there.
        Tavik_Entity_System::DestroyAllEntities();
        KX_ClientActor_Player::DeleteAll();
        Entity::s_eStoredHealthSource = Entity::HEALTH_NONE;
        actor_world::StopEntityWorld();
        Tavik_Shape_System::Reset();
        Tavik_Animation_System::Reset();
        PfxTest::TearDown();
    }

    // A one-second, one-bone clip under the name (with its bone held at the origin); null on failure.
    static Tavik_Hierarchy_Anim* Clip(uint32_t hash) {
        // Apart from the rest clip, the name is only a means to the hash. A name found by the
        // search may differ from the one the test hashed, which does no harm as clips are looked
        // up by hash.
        const std::string name = hash == Tavik_GetHashID("standard_rest_anim") ? std::string("standard_rest_anim")
                                                                               : tools::NameForHash(hash, "clip_", "");
        Tavik_Hierarchy_Anim* clip = nullptr;
        if (!Tavik_Animation_System::s_xHandler.NewAnimation(name.c_str(), clip) || clip == nullptr) {
            ADD_FAILURE() << name;
            return nullptr;
        }
        clip->m_xName.Set(name.c_str());
        clip->m_fDuration = 1.0f;
        clip->m_iNumBones = 1;
        // One bone track with a single key is enough for a pose that holds still; the key is put
        // at time 0 below.
        if (!clip->AllocatePlainTracks(1) || !clip->m_pxBoneAnims[0].Allocate(1, true)) {
            ADD_FAILURE() << name;
            return nullptr;
        }
        clip->m_pxBoneAnims[0].m_pxKeys[0].m_fTime = 0.0f;
        return clip;
    }

    // A started route whose vehicle has these parts (and the scene these flags); the client twin that
    // the game's factory made from the vehicle's first update, at the start of the track.
    static Twin* StartRoute(const std::vector<uint32_t>& shapes, const std::vector<uint32_t>& skins,
                            uint32_t sceneFlags = 0x204, const CutsceneWriter::Table& animations = {}) {
        CutsceneWriter::SimpleVehicle vehicle;
        vehicle.shapes = shapes;
        vehicle.skins = skins;
        EXPECT_TRUE(LoadRoute(CutsceneWriter::SimpleVehicleFields(vehicle),
                              {.sceneFlags = sceneFlags, .animations = animations}));
        if (FindRoute() == nullptr) {
            ADD_FAILURE() << "no route";
            return nullptr;
        }
        // Initialising the route is what sends the vehicle's first update. The twin is created
        // during this call, so s_pxThis can be read straight after it.
        FindRoute()->Initialise();
        Twin* const twin = Twin::s_pxThis;
        EXPECT_TRUE(twin != nullptr && twin->GetGuid() == kVehicle);
        return twin;
    }

    static std::vector<uint8_t> Bytes(const Update& update) {
        KX_Msg_SimpleVehicle_ClientUpdate data;
        data.m_uGuid = kVehicle;
        // The identity quaternion, meaning no turn, which leaves the vehicle facing +z.
        data.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
        data.m_xPosition = update.position;
        data.m_fHealth = update.health;
        data.m_fMaxHealth = update.maxHealth;
        std::vector<uint8_t> bytes(KX_Msg_SimpleVehicle_ClientUpdate::kDataSize);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(data.Write(writer));
        return bytes;
    }
    // The twin made by the client factory's call for the first update.
    static Twin* Make(const Update& update = {}) {
        // The message only points at these bytes, so they are held in a local that lasts until
        // Create has returned.
        std::vector<uint8_t> bytes = Bytes(update);
        Tavik_Message message{};
        message.m_usID = KX_Msg_SimpleVehicle_ClientUpdate::kMessageID;
        message.m_usClassification = Twin::kClassification;
        message.m_pData = bytes.data();
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        // A new client entity takes its GUID from this static, so it is set for the one call and
        // then put back; otherwise a later entity would be given the vehicle's GUID.
        Tavik_Entity_System::NextClientGuid = kVehicle;
        Twin* const twin = Twin::Create(&message);
        Tavik_Entity_System::NextClientGuid = waiting;
        return twin;
    }
    // The bytes are taken by value, which keeps the message's data pointer valid through
    // HandleMessage. The check covers only that the twin handles the id, so it also holds for data
    // too short to be read.
    static void Deliver(Twin& twin, uint16_t id, std::vector<uint8_t> bytes) {
        Tavik_Message message{};
        message.m_usID = id;
        message.m_pData = bytes.data();
        message.m_uSize = static_cast<uint32_t>(bytes.size());
        EXPECT_TRUE(twin.HandleMessage(&message));
    }
    static void Deliver(Twin& twin, const Update& update) {
        Deliver(twin, KX_Msg_SimpleVehicle_ClientUpdate::kMessageID, Bytes(update));
    }
    static std::vector<uint8_t> AnimationChange(uint32_t clip) {
        Tavik_Msg_CutsceneTwinChangeAnimation change;
        change.m_uNameHash = clip;
        std::vector<uint8_t> bytes(Tavik_Msg_CutsceneTwinChangeAnimation::kDataSize);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(change.Write(writer));
        return bytes;
    }
    // Effects are looked up by id each time and not held by pointer, since they can end on their
    // own; the result is null once the effect is gone.
    static Tavik_PFX_Entity_Effect* Effect(uint32_t id) { return Tavik_PFX_System::s_xHandler.GetEffect(id); }

    Tavik_Hierarchy_Anim* m_pxRestClip = nullptr;
};

TEST_F(SimpleVehicleTwin, TheFirstUpdateBuildsThePartsAndLaterUpdatesOnlyMoveThem) {
    // The second pass adds the scene flag that makes parts ignore modules. Everything else must
    // come out the same, so the flag's one influence is on the parts' flags.
    for (uint32_t sceneFlags : {0x204u, 0x204u | Twin::kCutsceneFlagPartsIgnoreModules}) {
        SCOPED_TRACE(sceneFlags);
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        // Part 0 is the box and part 1 the dropship skin, which covers both kinds in one vehicle.
        // Index 2 is one past the end and must give null.
        Twin* const twin = StartRoute({kHull, 0}, {0, Twin::kDropshipModel}, sceneFlags);
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(Twin::s_pxThis, twin);
        ASSERT_EQ(twin->GetPartCount(), 2u);
        EXPECT_EQ(twin->GetShapeInstance(2), nullptr);
        const Tavik_Shape_Instance* const hull = twin->GetShapeInstance(0);
        const Tavik_Shape_Instance* const body = twin->GetShapeInstance(1);
        EXPECT_TRUE(hull->IsShape());
        ASSERT_NE(body->GetAnimation(), nullptr);
        EXPECT_EQ(body->GetShapeOrSkinHashID(), Twin::kDropshipModel);
        const uint32_t flags = Tavik_Shape_Instance::FLAG_NO_SHADOW |
                               ((sceneFlags & 0x8) != 0 ? Tavik_Shape_Instance::FLAG_IGNORE_MODULES : 0u);
        const uint32_t asked = Tavik_Shape_Instance::FLAG_NO_SHADOW | Tavik_Shape_Instance::FLAG_IGNORE_MODULES;
        // The mask leaves only the two flags in question, so other flags on a part do not affect
        // the comparison.
        EXPECT_EQ(hull->GetFlags() & asked, flags);
        EXPECT_EQ(body->GetFlags() & asked, flags);
        EXPECT_EQ(body->GetPosition().z, 0.0f) << "placed at the track's start";
        EXPECT_EQ(twin->GetShapeOrSkinHashID(), kHull);

        // The actor changes its model: the twin keeps the parts it built and moves them.
        const uint32_t one = 0;
        // The actor now has a single skinned part instead of two. If the twin read the parts again
        // on the next update, its count would drop to 1 and part 0 would no longer be the box.
        ASSERT_TRUE(VehicleOf(FindRoute())->SetParts(&one, &Twin::kDropshipModel, 1));
        Deliver(*twin, {.position = {1.0f, 2.0f, 8.0f}});
        ASSERT_EQ(twin->GetPartCount(), 2u);
        EXPECT_EQ(twin->GetShapeInstance(0), hull);
        EXPECT_TRUE(twin->GetShapeInstance(0)->IsShape());
        EXPECT_EQ(hull->GetPosition().z, 8.0f);
        EXPECT_EQ(body->GetPosition().z, 8.0f);
        twin->Render();
        delete twin;
        // The destructor clears the static pointer, so the next pass starts with no twin
        // registered.
        EXPECT_EQ(Twin::s_pxThis, nullptr);
    }
}

TEST_F(SimpleVehicleTwin, AnUpdateNamingNoActorBuildsNothingUntilOneDoes) {
    // The update is complete, but with no route running there is no actor to take the parts from.
    // The twin is created all the same and stays empty.
    Twin* const early = Make();
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->GetPartCount(), 0u) << "no route runs yet";
    EXPECT_EQ(early->GetShapeInstance(0), nullptr);
    // The route's first update reaches the twin that stands.
    EXPECT_EQ(StartRoute({kHull}, {0}), early);
    // Getting the same pointer back shows that the first update of the route went to the existing
    // twin, which could now find its actor and build the part it had lacked.
    EXPECT_EQ(early->GetPartCount(), 1u);
    delete early;
}

TEST_F(SimpleVehicleTwin, AnAnimationChangeReachesOnlyASkinnedFirstPart) {
    const uint32_t clip = Tavik_GetHashID("clip_wings_fold");
    const uint32_t other = Tavik_GetHashID("clip_wings_open");
    Clip(clip);
    Clip(other);
    CutsceneWriter::Table names;
    // Entry 0 opens the wings and entry 1 folds them. The actor changes animation by this index,
    // while the message to the twin carries the clip's hash.
    names.entries = {{0, "clip_wings_open"}, {1, "clip_wings_fold"}};
    Twin* const skinned = StartRoute({0}, {Twin::kDropshipModel}, 0x204, names);
    ASSERT_NE(skinned, nullptr);
    // The actor's change, by the scene's animation index, reaches the twin through the entity.
    VehicleOf(FindRoute())->ChangeAnimation(1, 0.0f, 0, 0.0f);
    EXPECT_EQ(skinned->GetShapeInstance(0)->GetAnimation()->GetPrimaryAnimHashID(), clip);
    Deliver(*skinned, Tavik_Msg_CutsceneTwinChangeAnimation::kMessageID, AnimationChange(other));
    EXPECT_EQ(skinned->GetShapeInstance(0)->GetAnimation()->GetPrimaryAnimHashID(), other);
    // Three bytes are fewer than the message needs, so the change must be dropped whole and the
    // clip playing before must stay.
    Deliver(*skinned, Tavik_Msg_CutsceneTwinChangeAnimation::kMessageID, {0, 0, 0});
    EXPECT_EQ(skinned->GetShapeInstance(0)->GetAnimation()->GetPrimaryAnimHashID(), other) << "a short change is not read";
    // The clip is set to a known one first, so that an effect of the next message on the animation
    // would be visible.
    Deliver(*skinned, Tavik_Msg_CutsceneTwinChangeAnimation::kMessageID, AnimationChange(clip));
    Deliver(*skinned, Entity::kMessagePlayAnimationToPos, std::vector<uint8_t>(20, 0));
    EXPECT_EQ(skinned->GetShapeInstance(0)->GetAnimation()->GetPrimaryAnimHashID(), clip) << "99 is only taken";
    delete skinned;

    Tavik_Cutscene_System::Reset();
    Tavik_Chunk_Cutscene::RegisterReaders();
    Twin* const plain = StartRoute({kHull}, {0});
    ASSERT_NE(plain, nullptr);
    // The message still counts as handled. The first part is a plain shape without an animation
    // object, so there is nothing to change and none may be created for it.
    Deliver(*plain, Tavik_Msg_CutsceneTwinChangeAnimation::kMessageID, AnimationChange(clip));
    EXPECT_TRUE(plain->GetShapeInstance(0)->IsShape());
    EXPECT_EQ(plain->GetShapeInstance(0)->GetAnimation(), nullptr) << "a plain shape stays as it is";
    delete plain;
}

TEST_F(SimpleVehicleTwin, AHurtVehicleFlashesTheBarOfItsRidersOnly) {
    Twin* const twin = StartRoute({kHull}, {0});
    ASSERT_NE(twin, nullptr);
    const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
    // Each player takes the GUID waiting here, so the two get 1000 and 1001. The earlier value is
    // restored once both exist.
    Tavik_Entity_System::NextClientGuid = 1000;
    auto* const rider = new player_target_test::TargetPlayer(0);
    Tavik_Entity_System::NextClientGuid = 1001;
    auto* const walker = new player_target_test::TargetPlayer(1);
    Tavik_Entity_System::NextClientGuid = waiting;
    rider->InitialiseClientPlayer();
    walker->InitialiseClientPlayer();
    ASSERT_NE(rider->GetHUD(), nullptr);
    ASSERT_NE(walker->GetHUD(), nullptr);
    // Riding is expressed by this field alone: the rider's parent is the vehicle's GUID. The other
    // player's is left as it was, so his bar must stay still.
    rider->m_uParentDynamicsGUID = kVehicle;

    const float full = twin->GetHealth();
    ASSERT_GT(full, 0.0f) << "the first update carried the vehicle's health";
    // The same health again is no loss, so there is no flash. This also makes the known starting
    // point for the drop to three quarters that follows.
    Deliver(*twin, {.health = full, .maxHealth = full});
    EXPECT_EQ(rider->GetHUD()->GetVehicleBarFlash(), 0.0f) << "unhurt";
    Deliver(*twin, {.health = 0.75f * full, .maxHealth = full});
    EXPECT_GT(rider->GetHUD()->GetVehicleBarFlash(), 0.0f);
    EXPECT_EQ(walker->GetHUD()->GetVehicleBarFlash(), 0.0f) << "he does not ride it";
    EXPECT_FLOAT_EQ(twin->GetHealthPercent(), 0.75f);
    // A maximum of 0 would mean dividing by zero, so the percentage is given as 0 instead.
    Deliver(*twin, {.health = 0.75f * full, .maxHealth = 0.0f});
    EXPECT_EQ(twin->GetHealthPercent(), 0.0f) << "no maximum";
    delete twin;
}

// The dropship measured over one 0.1 s frame at a speed: whether its second engine effect runs and how
// hard the first burns.
struct SpeedCase {
    const char* name;
    float speed;
    bool secondRuns;
    // Expected velocity scale of the first effect, which runs at either speed and only changes its
    // strength.
    float intensity;
};

// Adds the speed table to the twin's fixture, so each row runs with a fresh set-up.
class DropshipEngines : public SimpleVehicleTwin, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(DropshipEngines, FollowTheSpeedBetweenUpdates) {
    const SpeedCase& row = GetParam();
    // The speed is the distance moved divided by this frame time, so it must be set before the
    // vehicle moves.
    Tavik_Timers::s_fGameTime = 0.1f;
    Twin* const twin = StartRoute({0}, {Twin::kDropshipModel});
    ASSERT_NE(twin, nullptr);
    Deliver(*twin, {.position = {0.0f, 0.0f, 10.0f}});
    const uint32_t first = twin->GetEngineEffect(0);
    const uint32_t second = twin->GetEngineEffect(1);
    ASSERT_NE(Effect(first), nullptr);
    ASSERT_NE(Effect(second), nullptr);
    EXPECT_EQ(Effect(first)->GetTemplate(), Tavik_PFX_System::GetEffectTempByHash(Twin::kEngineEffectTemplates[0]));
    // Each frame moves the vehicle by 0.1 * speed, so 0.4 units at speed 4. After three such
    // frames the jump from the track's start to z = 10 lies behind, and the steady speed decides
    // the result.
    for (int frame = 1; frame <= 3; ++frame) {
        Deliver(*twin, {.position = {0.0f, 0.0f, 10.0f + 0.1f * row.speed * static_cast<float>(frame)}});
        twin->Render();
    }
    EXPECT_EQ(twin->IsEngineEffect2Running(), row.secondRuns);
    // The second effect is told to stop but still exists, so its id stays valid and its position
    // can be checked below.
    EXPECT_EQ(Effect(second)->m_uState,
              row.secondRuns ? Tavik_PFX_Effect::STATE_RUNNING : Tavik_PFX_Effect::STATE_STOPPING);
    EXPECT_FLOAT_EQ(Effect(first)->m_fVelocityScale, row.intensity);
    // Both sit on the model's engine markers.
    const float z = 10.0f + 0.3f * row.speed;
    EXPECT_NEAR(Effect(first)->m_xPosition.x, kEngineMarkerPlaces[0].x, 1e-4f);
    EXPECT_NEAR(Effect(second)->m_xPosition.x, kEngineMarkerPlaces[1].x, 1e-4f);
    // At speed 4 the vehicle has reached 10 + 0.3 * 4 = 11.2, and the marker 3 units behind puts
    // the effect at 8.2.
    EXPECT_NEAR(Effect(first)->m_xPosition.z, z + kEngineMarkerPlaces[0].z, 1e-3f);
    delete twin;
    // The ids are looked up again after the delete. An effect may already be gone, giving null, or
    // still be in its slot marked dead; a running one would be left without an owner.
    for (uint32_t id : {first, second}) {
        const Tavik_PFX_Entity_Effect* const ended = Effect(id);
        EXPECT_TRUE(ended == nullptr || ended->m_uState == Tavik_PFX_Effect::STATE_DEAD) << "they end with the twin";
    }
}

// The rows at 4.9 and 5.1 lie on either side of the switch at 5. Speed 4 gives the same 0.1 as
// 4.9, so the strength changes in a step and does not grow with speed.
INSTANTIATE_TEST_SUITE_P(Speeds, DropshipEngines,
                         ::testing::Values(SpeedCase{"Steady4", 4.0f, false, 0.1f},
                                           SpeedCase{"Under5", 4.9f, false, 0.1f},
                                           SpeedCase{"Over5", 5.1f, true, 0.5f}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

TEST_F(SimpleVehicleTwin, OnlyTheDropshipModelHasEngineEffects) {
    // The first part is a skin with another hash and the second a plain box, so being skinned is
    // not enough to get engines. An effect id of 0 means that there is no effect.
    Twin* const twin = StartRoute({0, kHull}, {0x1234u, 0});
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetEngineEffect(0), 0u);
    EXPECT_EQ(twin->GetEngineEffect(1), 0u);
    delete twin;
}

TEST_F(SimpleVehicleTwin, ItIsAFriendlyHittableThatSparksWhereItIsHit) {
    Twin* const twin = StartRoute({kHull}, {0});
    ASSERT_NE(twin, nullptr);
    Deliver(*twin, {.position = {0.0f, 0.0f, 5.0f}});
    EXPECT_EQ(KX_ClientEntity_HittableObject::s_xList.FindObject(kVehicle), twin);
    EXPECT_TRUE(twin->IsCurrentlyHittable());
    // It can be hit, but it is neither hostile nor offered to autoaim, so players are not drawn to
    // aim at their own transport.
    EXPECT_FALSE(twin->IsCurrentlySuitableForAutoaim(1000));
    EXPECT_FALSE(twin->IsHostile(1000));
    Tavik_Vector_3 aim;
    twin->GetAutoTargetPosition(aim, 3);
    EXPECT_EQ(aim.z, 5.0f);

    Tavik_LOS_InputData input;
    // The shot travels along +z and the surface normal points back along -z, as for a hit on the
    // vehicle's near side.
    input.m_xDirection = Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    Tavik_LOS_OutputData output;
    output.m_xNormal = Tavik_Vector_3(0.0f, 0.0f, -1.0f);
    const uint32_t before = Tavik_PFX_System::s_xHandler.GetNumEffects();
    twin->MakeImpactEffect(static_cast<KX_WEAPON_ID>(4), Tavik_Vector_3(0.0f, 0.0f, 3.0f), input, output, 0, false);
    ASSERT_EQ(Tavik_PFX_System::s_xHandler.GetNumEffects(), before + 1);
    // With n effects alive the slots in use are 0 to n - 1, so the count taken before the hit is
    // the index of the new effect.
    const Tavik_PFX_Entity_Effect* const spark =
        Tavik_PFX_System::s_xHandler.GetEffectInSlot(before)->AsEntityEffect();
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->GetTemplate(), Tavik_PFX_System::GetEffectTempByHash(Twin::kImpactEffect));
    EXPECT_EQ(spark->m_xPosition.z, 3.0f);
    delete twin;
    // The list holds plain pointers by GUID, so the twin has to leave it when it is destroyed.
    EXPECT_EQ(KX_ClientEntity_HittableObject::s_xList.FindObject(kVehicle), nullptr);
}

TEST_F(SimpleVehicleTwin, TheServerActorTakesTheFirstPartsRootBoneMotion) {
    // The rest clip lifts the root bone 2 units.
    m_pxRestClip->m_pxBoneAnims[0].m_pxPositions[0] = Tavik_Vector_3(0.0f, -2.0f, 0.0f);
    Twin* const twin = StartRoute({0}, {Twin::kDropshipModel});
    ASSERT_NE(twin, nullptr);
    // Drawn where the camera sees it, so that its bones are posed.
    Deliver(*twin, {.position = {0.0f, 0.0f, 10.0f}});
    // Rendering poses the bones. The root bone's location is read from that pose, so this has to
    // come before GetRootBoneLocation and before the actor's update.
    twin->Render();
    Tavik_Vector_3 bone;
    Tavik_Matrix_3x3 turn;
    ASSERT_TRUE(twin->GetRootBoneLocation(bone, turn));
    EXPECT_NEAR(bone.y, -2.0f, 1e-4f);
    KX_ServerCutscene_Actor_SimpleVehicle* const actor = VehicleOf(FindRoute());
    // A step of zero seconds keeps the actor at the same point of the track, so the change in
    // height can only come from the bone. The value is -2 because up is negative y here.
    actor->Update(0.0f);
    EXPECT_NEAR(actor->GetPosition().y, -2.0f, 1e-4f) << "the bone's lift on the track's point";
    delete twin;
    actor->Update(0.0f);
    // The height returns to 0 at once, which shows that the bone's offset is applied afresh on
    // each update and is not added into the stored track position.
    EXPECT_NEAR(actor->GetPosition().y, 0.0f, 1e-4f) << "without a twin the track alone";
}

TEST_F(SimpleVehicleTwin, AShapedFirstPartGivesNoRootBone) {
    Twin* const twin = StartRoute({kHull}, {0});
    ASSERT_NE(twin, nullptr);
    Tavik_Vector_3 bone;
    Tavik_Matrix_3x3 turn;
    // A plain shape has no skeleton, so the call reports failure and the caller must not use the
    // two output values.
    EXPECT_FALSE(twin->GetRootBoneLocation(bone, turn));
    delete twin;
}

}  // namespace KX_ClientEntity_Cutscene_Actor_SimpleVehicle_test_scope
}  // namespace
