// The simple vehicle a cutscene drives: its actor record in every version and the records that must be
// refused, its health by kind and difficulty, the damage stages and a destruction that happens once,
// the save record and the health carried between entities, the engine pitch, the held route, and the
// update its client twin gets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Chunk_StaticMessages.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_CollisionMesh.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/cutscene/KX_Cutscene_Event_Kinds.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/vehicles/KX_ClientEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/weapons/KX_ProjectileVehicleLinks.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerSentMessageSupport.h"
#include "tests/game/vehicles/SimpleVehicleTestSupport.h"
#include "tests/game/vehicles/SimpleVehicleWorldSupport.h"
#include "tools/lib/CutsceneWriter.h"
#include "tools/lib/EntityFileWriter.h"
#include "tools/lib/LevelWorldWriter.h"

namespace {
namespace KX_Cutscene_SimpleVehicle_test_scope {

using tools::ChunkWriter;
using tools::CutsceneWriter;
using Actor = KX_ServerCutscene_Actor_SimpleVehicle;
using Entity = KX_ServerEntity_Cutscene_Actor_SimpleVehicle;
using Route = KX_ServerCutscene_SimpleVehicleRoute;
using player_sent_test::SentWithId;

using simple_vehicle_test::kBadlyDamagedId;
using simple_vehicle_test::kDamagedId;
using simple_vehicle_test::kDestroyedId;
using simple_vehicle_test::kVehicleGuid;

// The derived class adds no members, so whatever world the cases share is set up by the base, and
// the class itself only gives this suite its name.
class SimpleVehicles : public simple_vehicle_test::SimpleVehicleWorld {};

// One set of values is written six times with only the version changed, so each expectation below
// shows the first version in which its field exists and what the actor holds before that. Version
// 4, for example, gives the dropship skin, kind 0 and a focus flag of 1, but smooth turning is
// still off and the engine sound is still 0.
TEST_F(SimpleVehicles, ActorRecordsOfEveryVersionRead) {
    const std::vector<uint8_t> mesh = tools::LevelWorldWriter::CollisionMeshBytes(tools::LevelWorldWriter::BoxRoom(4, 4, 2));
    for (uint32_t version = 1; version <= 6; ++version) {
        SCOPED_TRACE(version);
        // Every pass starts from an empty cutscene system with its readers registered again.
        // Otherwise FindRoute could hand back the route of the version before, and the checks
        // would pass or fail on the wrong record.
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        CutsceneWriter::SimpleVehicle vehicle = Dropship();
        vehicle.version = version;
        vehicle.mesh = mesh;
        // The first slave has its fields filled in so that a shifted read would show in its guid
        // or offset. The second sets only its guid, which proves that the list is walked with the
        // right record size.
        vehicle.slaves = {{.guid = 55, .offset = {1, 2, 3}, .takeFocus = 1, .unused = 9}, {.guid = 56}};
        vehicle.smooth = 1;
        vehicle.sound = 77;
        ASSERT_EQ(LoadRoute(CutsceneWriter::SimpleVehicleFields(vehicle)), std::vector<bool>{true});
        const Actor* const actor = VehicleOf(FindRoute());
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->GetKind(), Actor::kKind);
        ASSERT_EQ(actor->GetPartCount(), 2u);
        EXPECT_EQ(actor->GetPartShape(1), 0x1234u);
        // The skin is what decides the kind. Before version 4 a part has no skin and reads as 0,
        // so the same dropship comes out as kind 1; from version 4 the dropship model in part 0
        // makes it kind 0.
        EXPECT_EQ(actor->GetPartSkin(0), version >= 4 ? Actor::kDropshipModel : 0u);
        EXPECT_EQ(actor->GetVehicleKind(), version >= 4 ? 0u : 1u);
        ASSERT_NE(actor->GetCollisionMesh(), nullptr);
        EXPECT_GT(actor->GetCollisionMesh()->GetNumPolys(), 0u);
        ASSERT_EQ(actor->GetSlaveCount(), 2u);
        EXPECT_EQ(actor->GetSlave(0).m_uGuid, 55u);
        EXPECT_EQ(actor->GetSlave(0).m_xOffset.z, 3.0f);
        EXPECT_EQ(actor->GetSlave(0).m_ucTakeFocus, version >= 3 ? 1 : 0);
        EXPECT_EQ(actor->m_usDestroyedMessages, 0);
        EXPECT_EQ(actor->m_usDamagedMessages, 1);
        // Version 1 has no such field, and its absence reads as 0xFFFF rather than 0, because 0 is
        // a usable value: the destroyed field just above holds it.
        EXPECT_EQ(actor->m_usBadlyDamagedMessages, version >= 2 ? 2 : 0xFFFF);
        EXPECT_EQ(actor->IsSmoothTurning(), version >= 5);
        EXPECT_EQ(actor->GetEngineSound(), version >= 6 ? 77u : 0u);
    }
}

// Each bad record is a good dropship with one thing wrong, so a refusal can only come from that
// one field. The load has to report false for the chunk instead of leaving a half-read actor
// behind.
TEST_F(SimpleVehicles, ActorRecordsWithCountsPastTheirBytesOrABrokenMeshAreRefused) {
    std::vector<uint8_t> mesh = tools::LevelWorldWriter::CollisionMeshBytes(tools::LevelWorldWriter::BoxRoom(4, 4, 2));
    // Eight bytes are taken off the end of a valid mesh, so the mesh's own contents ask for more
    // than the block that holds them.
    std::vector<uint8_t> cutMesh(mesh.begin(), mesh.end() - 8);
    // The count and size fields are set apart from the data that follows them. The part count is
    // chosen to wrap: 0x40000001 times 4 is 4 in 32 bits, so a check that multiplies before
    // comparing would let it through. The mesh size is 15 below the largest signed 32-bit value,
    // so adding even a small offset to it overflows a signed sum.
    const struct {
        const char* name;
        CutsceneWriter::SimpleVehicle vehicle;
    } cases[] = {
        {"part count past the record", [] { auto v = Dropship(); v.partCountField = 0x40000001; return v; }()},
        {"mesh size past the record", [] { auto v = Dropship(); v.meshSizeField = 0x7FFFFFF0; return v; }()},
        {"slave count past the record", [] { auto v = Dropship(); v.slaveCountField = 1000; return v; }()},
        {"mesh data longer than its size", [&] { auto v = Dropship(); v.mesh = cutMesh; return v; }()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Cutscene_System::Reset();
        Tavik_Chunk_Cutscene::RegisterReaders();
        EXPECT_EQ(LoadRoute(CutsceneWriter::SimpleVehicleFields(row.vehicle)), std::vector<bool>{false});
    }
    // No parts at all: the other kind, without a part 0 to read.
    Tavik_Cutscene_System::Reset();
    Tavik_Chunk_Cutscene::RegisterReaders();
    // A default record has an empty part list and must still load: having no parts is valid,
    // unlike a part count that the data cannot back.
    CutsceneWriter::SimpleVehicle bare;
    ASSERT_EQ(LoadRoute(CutsceneWriter::SimpleVehicleFields(bare)), std::vector<bool>{true});
    EXPECT_EQ(VehicleOf(FindRoute())->GetVehicleKind(), 1u);
    // Asking for part 0 of an empty list has to give 0 and not read past the list, since deciding
    // the kind depends on that same skin.
    EXPECT_EQ(VehicleOf(FindRoute())->GetPartSkin(0), 0u);
}

// The maximum is a static function of kind and difficulty, so it can be asked for before any
// entity exists. The started dropship's 2000 lies halfway between the kind 0 values for levels 0
// and 2, and the percentages in the other cases are worked out from it.
TEST_F(SimpleVehicles, HealthFollowsTheKindAndTheDifficulty) {
    EXPECT_EQ(Entity::GetMaxVehicleHealth(0, 0), 2500.0f);
    EXPECT_EQ(Entity::GetMaxVehicleHealth(0, 2), 1500.0f);
    EXPECT_EQ(Entity::GetMaxVehicleHealth(1, 0), 4000.0f);
    EXPECT_EQ(Entity::GetMaxVehicleHealth(1, 1), 3500.0f);
    Entity* const entity = StartDropship();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(Entity::s_pxThis, entity);
    EXPECT_EQ(entity->GetGuid(), kVehicleGuid);
    EXPECT_EQ(entity->GetHealth(), 2000.0f);
}

// Both limits are inclusive. Of 2000 health, 80 percent is 1600 and 40 percent is 800, so each
// stage is approached to one point above its limit, where nothing may be sent, and then touched
// exactly.
TEST_F(SimpleVehicles, StagesAreReportedAtEightyAndFortyPercentAndTheVehicleIsDestroyedOnce) {
    Entity* const entity = StartDropship();
    ASSERT_NE(entity, nullptr);
    Hit(entity, 399.0f);
    EXPECT_EQ(Count(kDamagedId), 0u) << "1601 left";
    Hit(entity, 1.0f);
    EXPECT_EQ(Count(kDamagedId), 1u) << "1600 left";
    Hit(entity, 799.0f);
    EXPECT_EQ(Count(kBadlyDamagedId), 0u) << "801 left";
    Hit(entity, 1.0f);
    EXPECT_EQ(Count(kBadlyDamagedId), 1u) << "800 left";
    // Both stages have been reported by now, so reaching exactly 0 destroys the vehicle on this
    // same hit.
    Hit(entity, 800.0f);
    EXPECT_EQ(Count(kDestroyedId), 1u);
    EXPECT_EQ(entity->GetHealth(), 0.0f);
    EXPECT_TRUE(entity->IsWrecked());
    // The destruction may itself have sent damage, so the count is taken after it and compared
    // with the later one, instead of being expected to be 0.
    const size_t hurts = Count(KX_Msg_Damage::kMessageID);
    Hit(entity, 100.0f);
    Hit(entity, 100.0f);
    EXPECT_EQ(Count(kDestroyedId), 1u) << "later hits destroy nothing again";
    EXPECT_EQ(Count(KX_Msg_Damage::kMessageID), hurts) << "nor hurt anyone";
    EXPECT_EQ(Count(kDamagedId) + Count(kBadlyDamagedId), 2u);
}

// A hit reports at most one step. Going from 2000 to -3000 passes both limits and zero at once,
// yet only the first stage is sent, and destruction waits for another hit. Health is not clamped
// at 0 in between, so code that reads it must cope with negative values.
TEST_F(SimpleVehicles, ABigHitOnFullHealthReportsOnlyTheFirstStageAndTheNextHitDestroys) {
    Entity* const entity = StartDropship();
    ASSERT_NE(entity, nullptr);
    Hit(entity, 5000.0f);
    EXPECT_EQ(Count(kDamagedId), 1u);
    EXPECT_EQ(Count(kBadlyDamagedId), 0u);
    EXPECT_EQ(Count(kDestroyedId), 0u);
    EXPECT_EQ(entity->GetHealth(), -3000.0f);
    Hit(entity, 1.0f);
    EXPECT_EQ(Count(kDestroyedId), 1u);
    Hit(entity, 1.0f);
    EXPECT_EQ(Count(kDestroyedId), 1u);
}

TEST_F(SimpleVehicles, TheCheatKeepsTheVehicleWhole) {
    Entity* const entity = StartDropship();
    ASSERT_NE(entity, nullptr);
    // The flag is switched on after the entity has started, so it has to be looked at when damage
    // arrives and not just once at creation.
    KX_CheatSystem::s_abCheatStatus[Entity::kCheatInvulnerableVehicle] = true;
    Hit(entity, 5000.0f);
    EXPECT_EQ(entity->GetHealth(), 2000.0f);
    EXPECT_EQ(Count(kDamagedId), 0u);
}

TEST_F(SimpleVehicles, TheSaveRecordKeepsHalfHealthAtLeastAndBuildsNoEntity) {
    // The level must be set before the vehicle starts, so that its maximum is the 2500 of kind 0
    // at level 0. Half of that is the 1250 expected in the record.
    m_pxProfile->SetDifficultyLevel(0);
    Entity* const entity = StartDropship();
    ASSERT_NE(entity, nullptr);
    // 300 is below half of the maximum, so the record must hold the raised value and not the
    // current one.
    entity->SetHealth(300.0f);
    ASSERT_EQ(entity->GetChunkBufferSize(), 12u);
    std::vector<uint8_t> saved(12);
    Tavik_DataWriter writer(saved.data(), 12);
    ASSERT_TRUE(entity->FillInChunkBuffer(writer));
    // The record is three big-endian words: the version 1, the health as a float (0x449C4000 is
    // 1250.0) and a zero word.
    const std::vector<uint8_t> expected = {0, 0, 0, 1, 0x44, 0x9C, 0x40, 0x00, 0, 0, 0, 0};  // 1250.0
    EXPECT_EQ(saved, expected);

    Tavik_Chunk_Memory_Stream stream(saved.data(), 12);
    // A null result is the normal outcome here and not a sign of failure; only the stream's error
    // state tells the two apart. The health that was read waits in the static fields until the
    // next entity is created.
    EXPECT_EQ(Entity::LoadFromChunkBuffer(stream), nullptr);
    EXPECT_FALSE(stream.IsInError());
    EXPECT_EQ(Entity::s_eStoredHealthSource, Entity::HEALTH_FROM_SAVE);
    EXPECT_EQ(Entity::s_fStoredVehicleHealth, 1250.0f);

    std::vector<uint8_t> other = saved;
    // Byte 3 is the low byte of the big-endian version, so this turns 1 into 2 and leaves the rest
    // of the record valid.
    other[3] = 2;
    Tavik_Chunk_Memory_Stream refused(other.data(), 12);
    EXPECT_EQ(Entity::LoadFromChunkBuffer(refused), nullptr);
    EXPECT_TRUE(refused.IsInError()) << "only version 1 is read";
}

// Three sources compete for a new entity's starting health, and they rank in this order: a loaded
// save, then the route's full health bit, then what the previous entity left behind. The stored
// value and its source are static, so they outlive both the entity and a reset of the cutscene
// system.
TEST_F(SimpleVehicles, HealthCarriesToTheNextEntityAndTheFullHealthBitResetsItUnlessASaveGaveIt) {
    {
        Entity* const entity = StartDropship();
        ASSERT_NE(entity, nullptr);
        entity->SetHealth(700.0f);
        // Finishing the route removes the entity and stores its health, so the pointer held here
        // is dead from this line on. Later checks go through s_pxThis, which the restart fills
        // again.
        FindRoute()->Finish();
        EXPECT_EQ(Entity::s_pxThis, nullptr);
        EXPECT_EQ(Entity::s_eStoredHealthSource, Entity::HEALTH_FROM_ENTITY);
        FindRoute()->Initialise();
        ASSERT_NE(Entity::s_pxThis, nullptr);
        EXPECT_EQ(Entity::s_pxThis->GetHealth(), 700.0f) << "a restarted route resumes";
    }
    Tavik_Cutscene_System::Reset();
    Tavik_Chunk_Cutscene::RegisterReaders();
    // An entity with 700 health ran just before this, so 2000 can only come from the bit
    // overriding the carried value.
    Entity* const full = StartDropship(Route::FLAG_FULL_HEALTH);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetHealth(), 2000.0f) << "bit 30: full health";
    EXPECT_EQ(Entity::s_eStoredHealthSource, Entity::HEALTH_RESET);

    Tavik_Cutscene_System::Reset();
    Tavik_Chunk_Cutscene::RegisterReaders();
    // These two lines put the static fields in the state that loading a save record leaves them
    // in. 1234 differs from both the carried 700 and the full 2000, so the source of the result is
    // unmistakable.
    Entity::s_eStoredHealthSource = Entity::HEALTH_FROM_SAVE;
    Entity::s_fStoredVehicleHealth = 1234.0f;
    Entity* const saved = StartDropship(Route::FLAG_FULL_HEALTH);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetHealth(), 1234.0f) << "a save's health stands";
}

// With a first argument of 0.1, the pitch rises in a straight line from 0.8 at 10 to 1.2 at 30,
// which is 0.02 for each unit: 20 gives 0.8 + 10 * 0.02 = 1.0. Outside that span it is held at the
// nearer end. A first argument of 0 gives the low end whatever the second one is.
TEST_F(SimpleVehicles, TheEnginePitchFollowsTheSpeedWithinItsRange) {
    EXPECT_EQ(Actor::EnginePitch(0.0f, 30.0f), 0.8f) << "standing still";
    EXPECT_EQ(Actor::EnginePitch(0.1f, 0.0f), 0.8f);
    EXPECT_FLOAT_EQ(Actor::EnginePitch(0.1f, 20.0f), 1.0f);
    EXPECT_FLOAT_EQ(Actor::EnginePitch(0.1f, 10.0f), 0.8f);
    EXPECT_FLOAT_EQ(Actor::EnginePitch(0.1f, 30.0f), 1.2f);
    EXPECT_FLOAT_EQ(Actor::EnginePitch(0.1f, 500.0f), 1.2f);
}

TEST_F(SimpleVehicles, AHeldRouteStandsUntilTheEntityIsToldToGoOn) {
    Entity* const entity = StartDropship();
    ASSERT_NE(entity, nullptr);
    Route* const route = FindRoute();
    // The event is fired by hand instead of being reached on the timeline, so the hold does not
    // depend on where the route's clock stands.
    KX_Cutscene_Event_SimpleVehicleRoute_Wait wait(route);
    wait.Trigger(route);
    EXPECT_TRUE(route->IsHeld());
    const float before = route->GetCurrentTime();
    route->Update(1.0f);
    // The time is compared exactly, because a held route must not advance at all, not even by a
    // rounding error.
    EXPECT_EQ(route->GetCurrentTime(), before);
    // The message goes straight to the entity, which passes the release on to its route. Handling
    // it does not take ownership, so the case that created it also destroys it.
    Tavik_Message* const go = Tavik_Network::CreateMessage(Entity::kMessageGoOn, 0, 0, nullptr);
    EXPECT_TRUE(entity->HandleMessage(go));
    Tavik_Network::DestroyMessage(go);
    EXPECT_FALSE(route->IsHeld());
    route->Update(1.0f);
    EXPECT_GT(route->GetCurrentTime(), before);
}

// A sound change reaches the vehicle only from its route: the same event in another kind of cutscene
// leaves the vehicle's looping sound alone, as it does for an actor that is not a vehicle.
TEST_F(SimpleVehicles, ASoundChangeActsOnlyInAVehicleRoute) {
    ASSERT_NE(StartDropship(), nullptr);
    Route* const route = FindRoute();
    Actor* const vehicle = VehicleOf(route);
    ASSERT_NE(vehicle, nullptr);
    // The ids tried below are offsets from this one, so each differs from the current sound and a
    // wrong change cannot go unnoticed.
    const uint32_t before = vehicle->GetEngineSound();
    KX_Cutscene story(Tavik_String("story"));
    KX_Cutscene_Event_SimpleVehicle_SoundChange elsewhere(&story);
    // The target is the real vehicle, so the cutscene that owns the event is the only thing wrong
    // here. The event still counts as triggered, though it changes nothing.
    elsewhere.m_pxTargetActor = vehicle;
    elsewhere.m_uLoopingSoundId = before + 0x51;
    elsewhere.Trigger(&story);
    EXPECT_TRUE(elsewhere.IsTriggered());
    EXPECT_EQ(vehicle->GetEngineSound(), before);

    KX_ServerCutscene_Actor_SimpleVehicleTarget target(route);
    KX_Cutscene_Event_SimpleVehicle_SoundChange notAVehicle(route);
    notAVehicle.m_pxTargetActor = &target;
    notAVehicle.m_uLoopingSoundId = before + 0x52;
    notAVehicle.Trigger(route);
    EXPECT_EQ(vehicle->GetEngineSound(), before);

    // This is the same id as in the first attempt, now with the right owner and the right target.
    // It shows that the two refusals above came from those conditions and not from an event that
    // never acts.
    KX_Cutscene_Event_SimpleVehicle_SoundChange onRoute(route);
    onRoute.m_pxTargetActor = vehicle;
    onRoute.m_uLoopingSoundId = before + 0x51;
    onRoute.Trigger(route);
    EXPECT_EQ(vehicle->GetEngineSound(), before + 0x51);
}

TEST_F(SimpleVehicles, TheClientUpdateCarriesPoseAndHealth) {
    Entity* const entity = StartDropship();
    ASSERT_NE(entity, nullptr);
    // Starting the vehicle may already have sent messages, so the list is emptied to make the
    // single update below the one asked for here.
    player_sent_test::SentMessages().clear();
    entity->MakeClientUpdateMessage();
    const auto updates = SentWithId(KX_Msg_SimpleVehicle_ClientUpdate::kMessageID);
    ASSERT_EQ(updates.size(), 1u);
    ASSERT_EQ(updates[0].data.size(), 40u);
    KX_Msg_SimpleVehicle_ClientUpdate update;
    ASSERT_TRUE(updates[0].Read(update));
    EXPECT_EQ(update.m_uGuid, kVehicleGuid);
    EXPECT_EQ(update.m_fHealth, 2000.0f);
    EXPECT_EQ(update.m_fMaxHealth, 2000.0f);
    EXPECT_EQ(updates[0].classification, Entity::kClassification);
}

TEST_F(SimpleVehicles, BombsAimFortyFiveUnitsAheadOnTheTrackAndFifteenLower) {
    Entity* const entity = StartDropship();
    ASSERT_NE(entity, nullptr);
    Tavik_Vector_3 aim;
    ASSERT_TRUE(entity->GetBombTargetPosAtTimeOffset(&aim, 1.0f));
    EXPECT_NEAR(aim.x, 0.0f, 1e-3f);
    EXPECT_NEAR(aim.y, -15.0f, 1e-3f);
    // The vehicle moves along z at 10 units a second, so one second on it is at 10, and 45 further
    // along the track makes 55.
    EXPECT_NEAR(aim.z, 55.0f, 1e-2f) << "10 units reached a second on, 45 ahead";
    Tavik_Vector_3 linked;
    // Projectile code reaches the vehicle through this table of function pointers. The same
    // question asked that way must give the same answer as asking the entity directly.
    ASSERT_TRUE(KX_ProjectileVehicleLinks::Get().m_pfnBombTargetPosAtTimeOffset(linked, 1.0f));
    EXPECT_EQ(linked.z, aim.z);
    EXPECT_EQ(KX_ProjectileVehicleLinks::SimpleVehicleGuid(), kVehicleGuid);
    EXPECT_FALSE(KX_ProjectileVehicleLinks::Get().m_pfnSimpleVehicleIsTrainEngine()) << "the route is not the train";
}

TEST_F(SimpleVehicles, TheClientTwinTakesHealthFromItsUpdatesAndHitsOnlyWhileTheActorAndItsMeshStand) {
    CutsceneWriter::SimpleVehicle fields = Dropship();
    // A 4 x 4 floor at the vehicle's feet (y = 0) with walls rising above it.
    fields.mesh = tools::LevelWorldWriter::CollisionMeshBytes(tools::LevelWorldWriter::BoxRoom(4, 4, 2));
    ASSERT_EQ(LoadRoute(CutsceneWriter::SimpleVehicleFields(fields)), std::vector<bool>{true});
    FindRoute()->Initialise();
    ASSERT_NE(Entity::s_pxThis, nullptr);

    // The twin takes its guid from this static when it is constructed, so it has to be set first.
    // It must equal the server's guid, or the update and the hit would name another entity.
    Tavik_Entity_System::NextClientGuid = kVehicleGuid;
    Tavik_Message create{};
    KX_ClientEntity_Cutscene_Actor_SimpleVehicle twin(create);
    ASSERT_EQ(twin.GetGuid(), kVehicleGuid);
    KX_Msg_SimpleVehicle_ClientUpdate update;
    update.m_uGuid = kVehicleGuid;
    // The identity rotation leaves the mesh unturned, so the floor stays level under the vertical
    // ray used below.
    update.m_xOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
    update.m_fHealth = 500.0f;
    update.m_fMaxHealth = 2000.0f;
    std::vector<uint8_t> bytes = player_sent_test::EncodeOver(update, 0);
    Tavik_Message message{};
    message.m_usID = KX_Msg_SimpleVehicle_ClientUpdate::kMessageID;
    message.m_pData = bytes.data();
    // This is one byte short of the 40 that a full update takes. The message still counts as
    // handled, but none of it may be applied, so health stays at its starting 0.
    message.m_uSize = 39;
    EXPECT_TRUE(twin.HandleMessage(&message));
    EXPECT_EQ(twin.GetHealth(), 0.0f) << "a short update is not read";
    message.m_uSize = 40;
    EXPECT_TRUE(twin.HandleMessage(&message));
    EXPECT_EQ(twin.GetHealth(), 500.0f);
    EXPECT_FLOAT_EQ(twin.GetHealthPercent(), 0.25f);
    EXPECT_EQ(twin.GetShapeOrSkinHashID(), Actor::kDropshipModel) << "the dropship's skin names it";
    // The bytes belong to the vector, so the message lets go of them once the last read is done.
    message.m_pData = nullptr;
    message.m_uSize = 0;

    Tavik_LOS_InputData ray;
    // The ray starts 5 units from the floor on the y axis and runs towards it. With a reach of 20
    // it crosses y = 0 well inside its range, and x and z at 0.5 keep it within the 4 x 4 floor.
    ray.m_xOrigin = Tavik_Vector_3(0.5f, -5.0f, 0.5f);
    ray.m_xDirection = Tavik_Vector_3(0.0f, 1.0f, 0.0f);
    ray.m_fMaxDistance = 20.0f;
    Tavik_LOS_OutputData hit;
    ASSERT_TRUE(twin.LOSTest(&ray, &hit));
    EXPECT_EQ(hit.m_uEntityGUID, kVehicleGuid);
    // The vehicle counts as an entity and not as part of the level, so the hit carries a guid and
    // leaves the environment flag clear.
    EXPECT_FALSE(hit.m_bHitEnvironment);
    // The scene goes, and the actor's mesh with it: the twin no longer hits anything.
    Tavik_Cutscene_System::Reset();
    Tavik_LOS_OutputData none;
    EXPECT_FALSE(twin.LOSTest(&ray, &none));
}

TEST_F(SimpleVehicles, ABigHitCostsTwoHundredAndFiftyAndADestructionWithoutItsCutsceneLeavesAWreck) {
    Entity* const entity = StartDropship();
    ASSERT_NE(entity, nullptr);
    Tavik_Message* const big = Tavik_Network::CreateMessage(Entity::kMessageBigHit, 0, 0, nullptr);
    EXPECT_TRUE(entity->HandleMessage(big));
    Tavik_Network::DestroyMessage(big);
    // The message carries no data, so the 250 is a fixed cost: 2000 - 250 = 1750. That is still
    // above the first limit of 1600.
    EXPECT_EQ(entity->GetHealth(), 1750.0f);
    // This hit takes health from above the first limit straight to 0, which only reports a stage,
    // so one more point is needed to destroy the vehicle.
    Hit(entity, 1750.0f);
    Hit(entity, 1.0f);
    ASSERT_TRUE(entity->IsWrecked());
    EXPECT_GT(KX_ServerEntity_Projectile::s_xList.GetEntryCount(), 0) << "no destruction cutscene: the wreck is launched";
}

// The wreck's fall is watched by local player 0's camera from above and behind it, and he takes the blow.
TEST_F(SimpleVehicles, AWreckedVehicleShowsLocalPlayerItsFallFromAboveAndBehindAndHurtsHim) {
    KX_ClientActor_Player* const player = KX_ClientActor_Player::Create(0, 0);
    ASSERT_NE(player, nullptr);
    // A failed ASSERT returns from the test at once. The destructor of this guard removes the
    // players on that path too, so none is left for the next case.
    struct Leave {
        ~Leave() { KX_ClientActor_Player::DeleteAll(); }
    } leave;
    Entity* const entity = StartDropship();
    ASSERT_NE(entity, nullptr);
    // The pose is read before the hits, since the wreck replaces the vehicle and the camera is
    // placed from where the vehicle stood. Column 2 of the orientation is its forward axis.
    const Tavik_Vector_3 at = entity->GetActor()->GetPosition();
    const Tavik_Vector_3 ahead = entity->GetActor()->GetOrientation().GetColumn(2);
    // Both stages are reported on their own hits; the third hit destroys it.
    Hit(entity, 1000.0f);
    Hit(entity, 1000.0f);
    Hit(entity, 1.0f);
    EXPECT_TRUE(entity->IsWrecked());
    const std::vector<player_sent_test::Sent> views = SentWithId(KX_Msg_WatchVehicle::kMessageID);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].destination, player->GetGUID());
    KX_Msg_WatchVehicle view;
    EXPECT_TRUE(views[0].Read(view));
    // The world's y points down: above the wreck is a smaller y.
    EXPECT_NEAR(view.m_xCameraPosition.y, at.y - 10.0f - 5.0f * ahead.y, 1e-3f);
    // The camera sits 5 units back along the forward axis and 10 units up. A level vehicle at the
    // origin that faces +z would give (0, -10, -5).
    EXPECT_NEAR(view.m_xCameraPosition.x, at.x - 5.0f * ahead.x, 1e-3f);
    EXPECT_NEAR(view.m_xCameraPosition.z, at.z - 5.0f * ahead.z, 1e-3f);
    // The guid to watch is that of the launched projectile and not the vehicle's own.
    EXPECT_NE(KX_ServerEntity_Projectile::s_xList.FindObject(view.m_uGuid), nullptr) << "the camera follows the wreck";
    const std::vector<player_sent_test::Sent> blows = SentWithId(KX_Msg_Damage::kMessageID);
    // The last damage message is the one examined, so that damage sent earlier in the case cannot
    // be mistaken for the wreck's blow.
    ASSERT_FALSE(blows.empty());
    KX_Msg_Damage blow;
    EXPECT_TRUE(blows.back().Read(blow));
    EXPECT_EQ(blows.back().destination, player->GetGUID());
    EXPECT_EQ(blow.m_fTotalDamage, 250.0f);
    EXPECT_EQ(blow.m_uFlags, 0x10u);
    EXPECT_EQ(blow.m_uAttackerGuid, kVehicleGuid);
    EXPECT_EQ(static_cast<uint32_t>(blow.m_uWeapon), 82u);
}

}  // namespace KX_Cutscene_SimpleVehicle_test_scope
}  // namespace
