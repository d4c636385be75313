// Cutscene playback.
// BM_Cutscene_Update: one Update of a cutscene with 30 actors and 300 time events, restarted whenever it
// ends; reference BM_Cutscene_Update_Ref, a flat loop over the same 300 times and 30 steps.
// BM_Cutscene_FindActor: FindCutsceneActor over 100 registered cutscenes of 20 actors each, for a GUID
// in the last one walked; reference BM_Cutscene_FindActor_Ref, an std::unordered_map from GUID to actor.
// BM_Cutscene_Load: loading 200 cutscenes (CUTS with four name tables, 5 events each) through the chunk
// readers; reference BM_Cutscene_Load_Ref, the bare buffered reader stepping over the same chunks.
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_Event.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/CutsceneWriter.h"

namespace {

class BenchActor : public Tavik_Cutscene_Actor {
public:
    explicit BenchActor(Tavik_Cutscene* cutscene) : Tavik_Cutscene_Actor(kKindShape, cutscene) {}
    void Update(float step) override { m_fTime += step; }
    float m_fTime = 0.0f;
};

Tavik_Cutscene* MakeScene(const std::string& name, int32_t actors, int32_t events, uint32_t firstGuid) {
    auto* const scene = new Tavik_Cutscene(Tavik_String(name.c_str()));
    scene->AllocateSlots(actors, events);
    scene->SetDuration(10.0f);
    for (int32_t index = 0; index < actors; ++index) {
        auto* const actor = new BenchActor(scene);
        actor->m_uEntityGuid = firstGuid + static_cast<uint32_t>(index);
        scene->AddActor(actor);
    }
    for (int32_t index = 0; index < events; ++index) {
        Tavik_Cutscene_Event* const event = Tavik_Cutscene_Event::AllocateEvent(13, scene);
        event->m_fTime = 10.0f * static_cast<float>(index) / static_cast<float>(events);
        scene->AddEvent(event);
    }
    Tavik_Cutscene_System::s_xHandler.AddCutscene(scene);
    return scene;
}

void BM_Cutscene_Update(benchmark::State& state) {
    Tavik_Cutscene_System::Reset();
    Tavik_Cutscene* const scene = MakeScene("bench", 30, 300, 1);
    scene->Initialise();
    for (auto _ : state) {
        scene->Update(1.0f / 30.0f);
        if (!scene->IsPlaying()) {
            scene->Initialise();
        }
    }
    Tavik_Cutscene_System::Reset();
}
BENCHMARK(BM_Cutscene_Update);

void BM_Cutscene_Update_Ref(benchmark::State& state) {
    std::vector<float> times(300);
    std::vector<bool> fired(300, false);
    std::vector<float> actorTimes(30, 0.0f);
    for (size_t index = 0; index < times.size(); ++index) {
        times[index] = 10.0f * static_cast<float>(index) / 300.0f;
    }
    float now = 0.0f;
    for (auto _ : state) {
        now += 1.0f / 30.0f;
        if (now >= 10.0f) {
            now = 0.0f;
            fired.assign(fired.size(), false);
        }
        for (size_t index = 0; index < times.size(); ++index) {
            if (!fired[index] && times[index] <= now) {
                fired[index] = true;
            }
        }
        for (float& time : actorTimes) {
            time += 1.0f / 30.0f;
        }
        benchmark::DoNotOptimize(actorTimes.data());
    }
}
BENCHMARK(BM_Cutscene_Update_Ref);

void BM_Cutscene_FindActor(benchmark::State& state) {
    Tavik_Cutscene_System::Reset();
    for (uint32_t scene = 0; scene < 100; ++scene) {
        MakeScene("scene" + std::to_string(scene), 20, 0, 1000 + scene * 20);
    }
    uint32_t guid = 1000 + 99 * 20 + 19;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tavik_Cutscene_System::s_xHandler.FindCutsceneActor(guid));
    }
    Tavik_Cutscene_System::Reset();
}
BENCHMARK(BM_Cutscene_FindActor);

void BM_Cutscene_FindActor_Ref(benchmark::State& state) {
    std::vector<std::unique_ptr<BenchActor>> actors;
    std::unordered_map<uint32_t, BenchActor*> byGuid;
    for (uint32_t index = 0; index < 2000; ++index) {
        actors.push_back(std::make_unique<BenchActor>(nullptr));
        byGuid[1000 + index] = actors.back().get();
    }
    uint32_t guid = 1000 + 99 * 20 + 19;
    for (auto _ : state) {
        benchmark::DoNotOptimize(byGuid.find(guid));
    }
}
BENCHMARK(BM_Cutscene_FindActor_Ref);

std::vector<uint8_t> TwoHundredCutscenes() {
    tools::ChunkWriter writer;
    for (int scene = 0; scene < 200; ++scene) {
        tools::CutsceneWriter::Cutscene description;
        description.name = "cutscene_" + std::to_string(scene);
        description.folder = "Folder";
        description.soundTrack = "sounds\\cutscene\\track.wav";
        description.duration = 6.0f;
        description.skins.entries = {{0, "guard"}, {1, "door"}};
        description.animations.entries = {{0, "walk"}, {1, "run"}, {2, "open"}};
        description.eventCount = 5;
        tools::CutsceneWriter::WriteCutscene(writer, description);
        for (int event = 0; event < 5; ++event) {
            tools::CutsceneWriter::WriteEvent(writer, {.type = 15, .time = 0.5f * static_cast<float>(event),
                                                       .target = "guard", .kindFields = std::vector<uint8_t>(8, 0)});
        }
    }
    writer.Terminator();
    return writer.Data();
}

void BM_Cutscene_Load(benchmark::State& state) {
    const std::vector<uint8_t> bytes = TwoHundredCutscenes();
    Tavik_Chunk_Cutscene::RegisterReaders();
    for (auto _ : state) {
        state.PauseTiming();
        Tavik_Cutscene_System::Reset();
        state.ResumeTiming();
        Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Tavik_Chunk_Header header;
        while (stream.ReadChunk_GetNextID(header) &&
               stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
            Tavik_ChunkLoading_System::GetChunkReader(header.GetID())(header, stream);
            stream.ReadChunk_End();
        }
    }
    Tavik_Cutscene_System::Reset();
}
BENCHMARK(BM_Cutscene_Load);

void BM_Cutscene_Load_Ref(benchmark::State& state) {
    const std::vector<uint8_t> bytes = TwoHundredCutscenes();
    for (auto _ : state) {
        Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Tavik_Chunk_Header header;
        uint32_t words = 0;
        while (stream.ReadChunk_GetNextID(header) &&
               stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
            uint32_t word = 0;
            while (stream.GetChunkBytesLeft() >= 4 && stream.ReadU32(word)) {
                words += word;
            }
            stream.ReadChunk_End();
        }
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_Cutscene_Load_Ref);

}  // namespace
