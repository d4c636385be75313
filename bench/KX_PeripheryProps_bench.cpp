// The level dressing on a console that runs both halves.
// BM_FogVolumes_Frame_64: 64 distance fog volumes round a camera that walks through them: each frame
// every volume reports its blend at the camera and the strongest is applied to the fog (the camera moves
// every frame, so the apply changes the fog every frame). lower bound BM_FogVolumes_Frame_64_Floor: the
// client frame of as many static props.
// BM_Jigsaw_Heartbeat_50x20: 50 jigsaw objects of 20 pieces at a heartbeat: every server half updates
// and sends its 104-byte update (they send at every heartbeat), every client half takes it and updates.
// lower bound BM_Jigsaw_Heartbeat_50x20_Floor: 50 static props all sending their 72-byte update at the same
// heartbeat. A floor, not a peer: a plain prop has no pieces, so its server half keeps no piece healths
// and writes no status bytes, and its client half reads its update once and compares no statuses.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/entities/KX_ClientEntity_DestructibleJigsawObject.h"
#include "game/entities/KX_ClientEntity_DistanceFogVolume.h"
#include "game/entities/KX_ClientEntity_StaticObject.h"
#include "game/entities/KX_ServerEntity_DestructibleJigsawObject.h"
#include "game/entities/KX_ServerEntity_StaticObject.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/PeripheryPropWriter.h"

namespace {

constexpr uint32_t kFogVolumes = 64;
constexpr uint32_t kJigsaws = 50;
constexpr uint32_t kPieces = 20;
constexpr uint32_t kFirstGuid = 70000;
constexpr float kSpacing = 6.0f;
constexpr uint32_t kRowWidth = 8;
constexpr float kFrameStep = 1.0f / 30.0f;

Tavik_Vector_3 GridPosition(uint32_t index) {
    return {static_cast<float>(index % kRowWidth) * kSpacing, 0.0f, static_cast<float>(index / kRowWidth) * kSpacing};
}

// The client factory of these benchmarks: a jigsaw or a plain prop from its first update.
bool MakeClientHalf(const Tavik_Message* message) {
    if (message->m_usID != 84) {
        return false;
    }
    if (message->m_usClassification == KX_ClientEntity_DestructibleJigsawObject::kClassification) {
        KX_ClientEntity_DestructibleJigsawObject::CreateFromMsg(message);
    } else {
        KX_ClientEntity_StaticObject::Create(message);
    }
    return true;
}

// ---- Fog volumes -----------------------------------------------------------------------------------------

class FogWorld : private BenchEntityWorld {
public:
    FogWorld() : m_pxSavedCamera(Tavik_Camera::s_pxCurrentCamera) {
        Tavik_Camera::s_pxCurrentCamera = &m_xCamera;
        KX_ClientEntity_DistanceFogVolume::ResetLevel();
        for (uint32_t index = 0; index < kFogVolumes; ++index) {
            const Tavik_Vector_3 centre = GridPosition(index);
            tools::ChunkWriter writer;
            writer.Begin("TEST")
                .Bytes(tools::PeripheryPropWriter::FogVolume({.centre = {centre.x, centre.y, centre.z},
                                                              .innerRadius = 2.0f,
                                                              .outerRadius = 8.0f,
                                                              .colour = {0.1f * static_cast<float>(index % 10), 0.3f, 0.5f}}))
                .End();
            const std::vector<uint8_t>& bytes = writer.Data();
            Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
            Tavik_Chunk_Header header;
            stream.ReadChunk_GetNextID(header);
            stream.ReadChunk_GetNextHeader(header, Tavik_Chunk_Header::COMMON_SIZE);
            m_axVolumes.push_back(KX_ClientEntity_DistanceFogVolume::CreateFromChunkBuffer(kFirstGuid + index, stream));
        }
    }
    ~FogWorld() {
        KX_ClientEntity_DistanceFogVolume::ResetLevel();
        Tavik_Camera::s_pxCurrentCamera = m_pxSavedCamera;
    }

    void Frame() {
        ++Tavik_Timers::s_uFrameNumber;
        // A walk along the grid's diagonal and back, through the volumes.
        const float along = static_cast<float>(Tavik_Timers::s_uFrameNumber % 400) * 0.1f;
        m_xCamera.m_xPosition = {along, -1.5f, along};
        for (KX_ClientEntity_DistanceFogVolume* volume : m_axVolumes) {
            volume->Update();
        }
        KX_ClientEntity_DistanceFogVolume::ApplyFogSettings();
    }

private:
    Tavik_CameraData m_xCamera;
    Tavik_CameraData* m_pxSavedCamera;
    std::vector<KX_ClientEntity_DistanceFogVolume*> m_axVolumes;
};

// ---- Props at a heartbeat --------------------------------------------------------------------------------

class PropWorld : private BenchEntityWorld {
public:
    PropWorld(uint32_t count, bool jigsaw) : m_xHooks(Tavik_Entity_System::s_xProjectHooks), m_bJigsaw(jigsaw) {
        m_xHooks->pfnProject_ClientCreateEntity = &MakeClientHalf;
        Tavik_Random::Initialise();
        Tavik_Timers::s_fGameTime = kFrameStep;
        tools::StaticObjectRecord record;
        record.physical.health = 100.0f;
        record.physical.shapeHash = 0x5150u;
        const std::vector<uint8_t> bytes =
            tools::PeripheryPropWriter::JigsawRecord(record, {.pieceHealths = std::vector<float>(kPieces, 50.0f),
                                                               .fragmentSet = 0xF4A6u,
                                                               .breakEffect = 0xEFFEu});
        for (uint32_t index = 0; index < count; ++index) {
            KX_ServerEntity_StaticObject* prop = nullptr;
            if (jigsaw) {
                auto* const object = new KX_ServerEntity_DestructibleJigsawObject(kFirstGuid + index);
                Tavik_DataReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
                object->InitialiseFromChunkBuffer(reader);
                prop = object;
            } else {
                prop = new KX_ServerEntity_StaticObject(kFirstGuid + index);
                prop->SetHealth(100.0f);
                prop->SetShapeHash(0x5150u);
            }
            prop->SetPosition(GridPosition(index));
            m_axServer.push_back(prop);
        }
        Frame();
        for (uint32_t index = 0; index < count; ++index) {
            m_axClient.push_back(Tavik_Entity_Client::s_xList.FindObject(kFirstGuid + index));
        }
    }

    void Frame() {
        ++Tavik_Timers::s_uFrameNumber;
        for (KX_ServerEntity_StaticObject* prop : m_axServer) {
            prop->Update();
            // Plain props send only when forced; here all of them are, as the jigsaws send every time.
            if (!m_bJigsaw) {
                prop->ForceUpdateMessage();
            }
            prop->MakeClientUpdateMessage();
        }
        for (Tavik_Entity_Client* client : m_axClient) {
            if (client != nullptr) {
                client->Update();
            }
        }
    }

private:
    Tavik_ProjectHooksOverride<Tavik_Entity_System::ProjectHooks> m_xHooks;
    bool m_bJigsaw;
    std::vector<KX_ServerEntity_StaticObject*> m_axServer;
    std::vector<Tavik_Entity_Client*> m_axClient;
};

void BM_FogVolumes_Frame_64(benchmark::State& state) {
    FogWorld world;
    for (auto _ : state) {
        world.Frame();
    }
    state.SetLabel("floor=BM_FogVolumes_Frame_64_Floor");
}
BENCHMARK(BM_FogVolumes_Frame_64)->Unit(benchmark::kMicrosecond);

void BM_FogVolumes_Frame_64_Floor(benchmark::State& state) {
    PropWorld world(kFogVolumes, false);
    for (auto _ : state) {
        world.Frame();
    }
}
BENCHMARK(BM_FogVolumes_Frame_64_Floor)->Unit(benchmark::kMicrosecond);

void BM_Jigsaw_Heartbeat_50x20(benchmark::State& state) {
    PropWorld world(kJigsaws, true);
    for (auto _ : state) {
        world.Frame();
    }
    state.SetLabel("floor=BM_Jigsaw_Heartbeat_50x20_Floor");
}
BENCHMARK(BM_Jigsaw_Heartbeat_50x20)->Unit(benchmark::kMicrosecond);

void BM_Jigsaw_Heartbeat_50x20_Floor(benchmark::State& state) {
    PropWorld world(kJigsaws, false);
    for (auto _ : state) {
        world.Frame();
    }
}
BENCHMARK(BM_Jigsaw_Heartbeat_50x20_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
