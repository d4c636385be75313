// Shared pieces of the vehicle tests: tracks loaded through the level's chunk reader, a floor for the
// dropship's model to measure, effect templates, and a world with the server player's message record in
// which both halves of a dropship run on one console.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/vehicles/KX_Chunk_VehicleTrack.h"
#include "game/vehicles/KX_Vehicle_Track.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_PFX_Effect_Template.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/ParticleTemplateWriter.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/vehicles/KX_ClientVehicle_Virud.h"
#include "game/vehicles/KX_Msg_Virud.h"
#include "game/vehicles/KX_ServerVehicle_Virud.h"
#include "game/vehicles/KX_ServerActor_Vehicle.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "engine/animation/Tavik_Animation.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/actors/HashNamedModelSupport.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "tests/game/player/ServerPlayerSupport.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/VehicleRecordWriter.h"

namespace vehicle_test {

// Straight sections along +z at height y (y points down), one point per z value.
inline tools::VehicleTrack StraightTrack(const char* name, const std::vector<float>& zs, float y = 0.0f) {
    tools::VehicleTrack track{.name = name};
    for (float z : zs) {
        track.points.push_back({.position = {0.0f, y, z}, .flags = 0x1});
    }
    return track;
}

// Straight sections along +x at height y: a track whose heading is a quarter turn.
inline tools::VehicleTrack TrackAlongX(const char* name, const std::vector<float>& xs, float y = 0.0f) {
    tools::VehicleTrack track{.name = name};
    for (float x : xs) {
        track.points.push_back({.position = {x, y, 0.0f}, .flags = 0x1});
    }
    return track;
}

// Loads one track through the game's chunk reader, as a level does.
inline KX_Vehicle_Track* LoadTrack(const tools::VehicleTrack& description) {
    tools::ChunkWriter writer;
    tools::VehicleRecordWriter::Track(writer, description);
    Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Data().size()));
    Tavik_Chunk_Header header;
    EXPECT_TRUE(stream.ReadChunk_GetNextID(header));
    EXPECT_TRUE(stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE));
    KX_Chunk_VehicleTrack reader(header);
    EXPECT_TRUE(reader.Process(stream)) << description.name;
    return KX_Vehicle_Track::FindTrack(Tavik_GetHashID(description.name.c_str()));
}

// A room whose floor lies at y 0 (60 across, so a dropship far above it still stands inside), with a
// block 2.0 high on the floor over x 10..20 and a tower 6.0 high over x -25..-15, and the dropship's model
// skin: the ground the dropship's model measures. Start loads it; Stop frees it.
struct FloorWorld {
    // The dropship's hull carries the markers given.
    static void Start(const std::vector<actor_world::MarkerAt>& hullMarkers = {}) {
        Tavik_Animation_System::Initialise();
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        ResetLevel();
        tools::LevelWorld world;
        tools::LevelModule room;
        room.name = "landing_ground";
        tools::CollisionMeshData mesh = tools::LevelWorldWriter::BoxRoom(60.0f, 60.0f, 40.0f);
        tools::LevelWorldWriter::AddBlock(mesh, 10.0f, 20.0f, -5.0f, 5.0f, 2.0f, 0, 0);
        tools::LevelWorldWriter::AddBlock(mesh, -25.0f, -15.0f, -5.0f, 5.0f, 6.0f, 0, 0);
        room.mesh = mesh;
        world.modules = {room};
        for (bool result : level_test::ReadChunks(level_test::WorldChunks(world))) {
            ASSERT_TRUE(result);
        }
        ASSERT_NE(actor_world::SkinByName(tools::NameForHash(KX_ServerVehicle_Virud::kSkin, "virud_", ""), hullMarkers), nullptr);
    }
    static void Stop() {
        ResetLevel();
        Tavik_Animation_System::Reset();
    }
    static void ResetLevel() {
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
    }
    // A client dropship under the GUID at the position, made from its create message (seat 0 configured).
    static KX_ClientVehicle_Virud* MakeClient(uint32_t guid, const Tavik_Vector_3& position) {
        KX_Msg_Virud_Create create;
        create.m_xPosition = position;
        create.m_fHealth = 200.0f;
        create.m_uConfigured = 0x80000000u;
        std::vector<uint8_t> bytes(KX_Msg_Virud_Create::kDataSize, 0);
        Tavik_DataWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_TRUE(create.Write(writer));
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = guid;
        KX_ClientVehicle_Virud* const client = KX_ClientVehicle_Virud::Create(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Tavik_Entity_System::NextClientGuid = waiting;
        return client;
    }
    // The client's model posed at the position, as its drawing would put it.
    static void Pose(KX_ClientVehicle_Virud& client, const Tavik_Vector_3& position) {
        client.GetPosableAnimation()->Render(position, Tavik_Matrix_3x3(),
                                             Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY |
                                                 Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES);
    }
};

// The particle system started with a looping one-source effect under each key, as the level's effect
// chunks register them; StopEffects frees them and every effect made from them.
inline void StartEffects(std::initializer_list<uint32_t> keys) {
    Tavik_PFX_System::ClearAllEffects();
    Tavik_PFX_System::Initialise();
    tools::ChunkWriter chunks;
    tools::ParticleTemplateWriter::Particle(chunks, tools::PfxParticleTemplate{});
    tools::PfxSourceTemplate source;
    source.particleTemplate = tools::ParticleTemplateWriter::Hash(tools::PfxParticleTemplate{}.name);
    source.duration = 100.0f;
    tools::ParticleTemplateWriter::Source(chunks, source);
    for (uint32_t key : keys) {
        tools::PfxEffectTemplate effect;
        tools::PfxEffectSource entry;
        entry.sourceTemplate = tools::ParticleTemplateWriter::Hash(source.name);
        effect.sources = {entry};
        effect.duration = 100.0f;
        effect.flags = Tavik_PFX_Effect_Template::FLAG_LOOPING;
        tools::ParticleTemplateWriter::Effect(chunks, effect, key);
    }
    for (bool read : chunk_test::ReadChunks(chunks)) {
        EXPECT_TRUE(read);
    }
}
inline void StopEffects() { Tavik_PFX_System::Shutdown(); }

// Where the only local player stands (or, with two local players, the first) as a dropship flies from
// the start of its track along +z at 80 units a second, 20 up, and the engines' pitch after a second.
struct PitchRow {
    const char* name;
    Tavik_Vector_3 player;
    uint32_t localPlayers;
    float pitch;
};
inline const std::vector<PitchRow>& EnginePitchRows() {
    static const std::vector<PitchRow> rows = {
        {"LeavingFasterThan75", {0.0f, -20.0f, -200.0f}, 1, 0.5f},
        {"ApproachingFasterThan75", {0.0f, -20.0f, 900.0f}, 1, 2.0f},
        {"FarAbeam", {5000.0f, -20.0f, 80.0f}, 1, 1.0f},
        {"TwoLocalPlayersLeaveItAlone", {0.0f, -20.0f, -200.0f}, 2, 1.0f},
    };
    return rows;
}
inline std::string PitchRowName(const testing::TestParamInfo<PitchRow>& info) { return info.param.name; }

// Both halves of a vehicle on one console, in frames of 0.1 s from time 100, with one local player and
// the sound system started. A derived fixture makes its vehicle and models; its TearDown clears the
// entities before it frees what they use, then calls this one's.
class OneConsoleWorld : public server_player_test::ServerPlayerWorld {
protected:
    static constexpr float kStep = 0.1f;

    void SetUp() override {
        ServerPlayerWorld::SetUp();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        m_fSavedClock = Tavik_Timers::s_fLocalScaledTime;
        m_fSavedServerTime = Tavik_Timers::s_fServerAbsoluteTime;
        m_uSavedPlayers = KX_Settings::s_uNumberOfLocalPlayers;
        Tavik_Timers::s_fGameTime = kStep;
        Tavik_Timers::s_fLocalScaledTime = 100.0f;
        Tavik_Timers::s_fServerAbsoluteTime = 100.0f;
        KX_Settings::s_uNumberOfLocalPlayers = 1;
        Tavik_FileAccess::Initialise();
        Tavik_Sound_System::Initialise();
    }
    void TearDown() override {
        ClearEntities();
        Tavik_Sound_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        ServerPlayerWorld::TearDown();
        KX_Vehicle_Track::DeleteAll();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        Tavik_Timers::s_fLocalScaledTime = m_fSavedClock;
        Tavik_Timers::s_fServerAbsoluteTime = m_fSavedServerTime;
        KX_Settings::s_uNumberOfLocalPlayers = m_uSavedPlayers;
    }
    static void ClearEntities() {
        KX_ClientActor_Player::DeleteAll();
        Tavik_Entity_System::DestroyAllEntities();
    }
    // The sound-bank entries under the ids, one short looping-fit sample each.
    static void LoadSamples(std::initializer_list<Tavik_Sound_ID> ids) {
        for (Tavik_Sound_ID id : ids) {
            ASSERT_TRUE(sound_test::LoadSample(id, "engine.wav"));
        }
    }
    // The clocks of the next frame.
    static void NextFrame() {
        ++Tavik_Timers::s_uFrameNumber;
        Tavik_Timers::s_fServerAbsoluteTime += kStep;
        Tavik_Timers::s_fLocalScaledTime += kStep;
    }
    // One frame: the server half's update and its update message, the client half's update, then its
    // model drawn (timed and posed) where the client shows it.
    static void PlayFrame(KX_ServerActor_Vehicle& server, KX_ClientEntity_Actor& client) {
        NextFrame();
        server.Update();
        server.MakeClientUpdateMessage();
        client.Update();
        if (Tavik_Animation* const model = client.GetPosableAnimation()) {
            model->Update(client.GetCurrentPosition(), client.GetCurrentOrientation(), -1.0f,
                          Tavik_Hierarchy_System::RENDERFLAG_BONES_ONLY | Tavik_Hierarchy_System::RENDERFLAG_ALWAYS_UPDATE_BONES);
        }
    }
    // The level's activation (message 3), as it reaches the server half.
    static void Activate(Tavik_Entity_Server& vehicle) {
        Tavik_Message activate;
        activate.m_usID = 3;
        activate.m_uDestination = vehicle.GetGuid();
        vehicle.HandleMessage(&activate);
    }
    // The only local player, standing at the place, with his game camera.
    static KX_ClientActor_Player* MakeLocalPlayer(uint32_t guid, const Tavik_Vector_3& place) {
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const player = new KX_ClientActor_Player(0, 0);
        Tavik_Entity_System::NextClientGuid = waiting;
        player->TeleportTo(place, Tavik_Matrix_3x3());
        EXPECT_NE(player->GetCamera(), nullptr);
        return player;
    }

private:
    float m_fSavedStep = 0.0f;
    float m_fSavedClock = 0.0f;
    float m_fSavedServerTime = 0.0f;
    uint32_t m_uSavedPlayers = 0;
};

}  // namespace vehicle_test
