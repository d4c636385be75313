// Cutscene playback.
// BM_Cutscene_Update: one Update of a cutscene with 30 actors and 300 time events, restarted whenever it
// ends; reference BM_Cutscene_Update_Ref, the same 300 times and 30 actor clocks as plain records behind
// virtual steps.
// BM_Cutscene_FindActor: FindCutsceneActor over 100 registered cutscenes of 20 actors each, for a GUID
// in the last one walked; reference BM_Cutscene_FindActor_Ref, an std::unordered_map from GUID to actor.
// BM_Cutscene_Load: loading 200 cutscenes (CUTS with four name tables, 5 events each) through the chunk
// readers; reference BM_Cutscene_Load_Ref, the same chunks read into plain records (the engine's strings,
// an std::unordered_map by name hash) through the stream's bounded reads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_String.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/cutscene/Tavik_Cutscene_Event.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_BoundedRead.h"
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

// The same 300 time events and 30 actor clocks as plain records, each allocated on its own as the
// cutscene's events and actors are, behind a virtual step as theirs are (every event and actor kind may
// have its own): each update a fired event gets its after-firing step, an armed one whose time has come
// fires, and each actor's clock steps.
class PlainEvent {
public:
    explicit PlainEvent(float time) : m_fTime(time) {}
    virtual ~PlainEvent() = default;
    virtual void Fire() { m_bFired = true; }
    virtual void AfterFiring(float /*now*/) {}
    float m_fTime;
    bool m_bFired = false;
};

class PlainActor {
public:
    virtual ~PlainActor() = default;
    virtual void Update(float step) { m_fTime += step; }
    float m_fTime = 0.0f;
};

void BM_Cutscene_Update_Ref(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainEvent>> events;
    std::vector<std::unique_ptr<PlainActor>> actors;
    for (int32_t index = 0; index < 300; ++index) {
        events.push_back(std::make_unique<PlainEvent>(10.0f * static_cast<float>(index) / 300.0f));
    }
    for (int32_t index = 0; index < 30; ++index) {
        actors.push_back(std::make_unique<PlainActor>());
    }
    float now = 0.0f;
    for (auto _ : state) {
        now += 1.0f / 30.0f;
        if (now >= 10.0f) {
            now = 0.0f;
            for (const auto& event : events) {
                event->m_bFired = false;
            }
        }
        for (const auto& event : events) {
            if (event->m_bFired) {
                event->AfterFiring(now);
            } else if (event->m_fTime <= now) {
                event->Fire();
            }
        }
        for (const auto& actor : actors) {
            actor->Update(1.0f / 30.0f);
        }
        benchmark::ClobberMemory();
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

// The same chunks read into plain records through the stream's bounded reads (a read the chunk cannot
// hold is refused and leaves the stream usable, as the loaders' reads are): a cutscene's fields, and its
// strings and the entries of its four name tables in the engine's strings (each its own copy on the
// heap, as the cutscene's are), its events as records allocated one by one (the event kinds differ), the
// cutscene filed under the hash of its name in an std::unordered_map, a name met before passed over
// with its events.
struct EventRecord {
    int32_t type = 0;
    float time = 0.0f;
    Tavik_String target;
    int32_t reserved = -1;
    Tavik_String flagSource;
    uint32_t frameMask = 1;
    uint32_t flags = 0;
    int32_t condition = 0;
    uint32_t textId = 0;
    float showFor = 0.0f;
};

struct CutsceneRecord {
    Tavik_String name;
    Tavik_String folder;
    Tavik_String soundTrack;
    float duration = 0.0f;
    std::vector<Tavik_String> tables[4];
    uint32_t flags = 0;
    uint16_t endBlock = 0xFFFF;
    float volume = 1.0f;
    float startTime = 0.0f;
    std::vector<std::unique_ptr<EventRecord>> events;
};

// A stored string of at most 511 characters; the null form reads as the null string.
bool ReadPlainString(Tavik_Chunk_Stream& stream, Tavik_String& value) {
    char buffer[516];
    bool isNull = false;
    if (!stream.ReadStringWithinChunk(buffer, sizeof(buffer), &isNull)) {
        return false;
    }
    if (isNull) {
        value.Clear();
        return true;
    }
    const size_t length = std::strlen(buffer);
    return length < 512 && value.Set(buffer, static_cast<uint32_t>(length));
}

bool ReadPlainTable(Tavik_Chunk_Stream& stream, std::vector<Tavik_String>& table) {
    int32_t count = 0;
    int32_t highest = 0;
    if (!Tavik_ReadChunkS32(stream, count) || !Tavik_ReadChunkS32(stream, highest) || count < 0 || highest < -1 ||
        highest > 1024) {
        return false;
    }
    table.resize(static_cast<size_t>(highest + 1));
    for (int32_t entry = 0; entry < count; ++entry) {
        int32_t index = 0;
        if (!Tavik_ReadChunkS32(stream, index) || index < 0 || index > highest ||
            !ReadPlainString(stream, table[index])) {
            return false;
        }
    }
    return true;
}

CutsceneRecord* ReadCutsceneRecord(Tavik_Chunk_Stream& stream, const Tavik_Chunk_Header& header,
                                 std::unordered_map<uint32_t, std::unique_ptr<CutsceneRecord>>& byHash) {
    auto scene = std::make_unique<CutsceneRecord>();
    if (!ReadPlainString(stream, scene->name)) {
        return nullptr;
    }
    const uint32_t hash = Tavik_GetHashID(scene->name.GetTextOrEmpty());
    int32_t type = 0;
    int32_t serverFlag = 0;
    uint32_t endBlock = 0;
    int32_t extraWords = 0;
    bool read = byHash.count(hash) == 0 && Tavik_ReadChunkS32(stream, type) &&
                Tavik_ReadChunkS32(stream, serverFlag) && ReadPlainString(stream, scene->folder) &&
                ReadPlainString(stream, scene->soundTrack) && Tavik_ReadChunkFloat(stream, scene->duration);
    for (auto& table : scene->tables) {
        read = read && ReadPlainTable(stream, table);
    }
    read = read && Tavik_ReadChunkU32(stream, scene->flags) && Tavik_ReadChunkU32(stream, endBlock) &&
           Tavik_ReadChunkS32(stream, extraWords) && extraWords >= 0 &&
           Tavik_SkipChunkBytes(stream, 4u * static_cast<uint32_t>(extraWords)) &&
           Tavik_ReadChunkFloat(stream, scene->volume) && Tavik_ReadChunkFloat(stream, scene->startTime);
    if (!read) {
        return nullptr;
    }
    scene->endBlock = static_cast<uint16_t>(endBlock);
    scene->events.reserve(header.GetExtraWord(1));
    CutsceneRecord* const taken = scene.get();
    byHash.emplace(hash, std::move(scene));
    return taken;
}

void ReadPlainEvent(Tavik_Chunk_Stream& stream, const Tavik_Chunk_Header& header, CutsceneRecord& scene) {
    auto event = std::make_unique<EventRecord>();
    event->type = static_cast<int32_t>(header.GetExtraWord(0));
    const uint32_t timeBits = header.GetExtraWord(1);
    std::memcpy(&event->time, &timeBits, 4);
    int32_t extraBytes = 0;
    if (ReadPlainString(stream, event->target) && Tavik_ReadChunkS32(stream, event->reserved) &&
        ReadPlainString(stream, event->flagSource) && Tavik_ReadChunkU32(stream, event->frameMask) &&
        Tavik_ReadChunkU32(stream, event->flags) && Tavik_ReadChunkS32(stream, event->condition) &&
        Tavik_ReadChunkS32(stream, extraBytes) && extraBytes >= 0 &&
        Tavik_SkipChunkBytes(stream, static_cast<uint32_t>(extraBytes)) && Tavik_ReadChunkU32(stream, event->textId) &&
        Tavik_ReadChunkFloat(stream, event->showFor)) {
        scene.events.push_back(std::move(event));
    }
}

void BM_Cutscene_Load_Ref(benchmark::State& state) {
    const std::vector<uint8_t> bytes = TwoHundredCutscenes();
    std::unordered_map<uint32_t, std::unique_ptr<CutsceneRecord>> byHash;
    for (auto _ : state) {
        state.PauseTiming();
        byHash.clear();
        state.ResumeTiming();
        Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        Tavik_Chunk_Header header;
        CutsceneRecord* scene = nullptr;
        while (stream.ReadChunk_GetNextID(header) &&
               stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
            if (header.GetID() == TAVIK_CHUNK_ID("CUTS")) {
                scene = ReadCutsceneRecord(stream, header, byHash);
            } else if (header.GetID() == TAVIK_CHUNK_ID("CTEV") && scene != nullptr) {
                ReadPlainEvent(stream, header, *scene);
            }
            stream.ReadChunk_End();
        }
        benchmark::DoNotOptimize(byHash.size());
    }
}
BENCHMARK(BM_Cutscene_Load_Ref);

}  // namespace
