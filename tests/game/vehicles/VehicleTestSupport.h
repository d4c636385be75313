// Shared pieces of the vehicle tests: tracks loaded through the level's chunk reader, and a world with
// the server player's message record.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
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
#include "tests/engine/physics/LevelWorldTestSupport.h"
#include "tests/game/actors/ActorWorldSupport.h"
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
    static void Start() {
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
        ASSERT_NE(actor_world::MakeOneBoneSkin(tools::NameForHash(KX_ServerVehicle_Virud::kSkin, "virud_", "").c_str()), nullptr);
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

}  // namespace vehicle_test
