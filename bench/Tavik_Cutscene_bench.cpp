// Cutscene playback.
// BM_Cutscene_Update: one Update of a cutscene with 30 actors and 300 time events, restarted whenever it
// ends; reference BM_Cutscene_Update_Ref, the same 300 times and 30 actor clocks as plain records behind
// virtual steps, checked against the cutscene half-way through a run.
// BM_Cutscene_FindActor: FindCutsceneActor over 100 registered cutscenes of 20 actors each, for a GUID
// in the last one walked; reference BM_Cutscene_FindActor_Ref, an std::unordered_map from GUID to actor.
// BM_Cutscene_Load: loading 200 cutscenes (CUTS with four name tables, 5 events each) through the chunk
// readers; reference BM_Cutscene_Load_Ref, the same chunks read into plain records (std::string, an
// std::unordered_map by name hash) through the stream's bounded reads, checked against the readers' cutscenes.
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
#include "engine/cutscene/Tavik_Cutscene_Event_Kinds.h"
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
// (or that follows an actor's animation flags) fires, and each actor's clock steps. The rule for events
// that follow an actor's animation flags is every event's, as the cutscene's is: such an event is armed
// again after its time (none of these follows an actor).
class PlainEvent {
public:
    explicit PlainEvent(float time) : m_fTime(time) {}
    virtual ~PlainEvent() = default;
    virtual void Fire() { m_bFired = true; }
    virtual void AfterFiring(float now) {
        if (m_pFlagSource != nullptr && now > m_fTime) {
            m_bFired = false;
        }
    }
    float m_fTime;
    bool m_bFired = false;
    const void* m_pFlagSource = nullptr;
};

class PlainActor {
public:
    virtual ~PlainActor() = default;
    virtual void Update(float step) { m_fTime += step; }
    float m_fTime = 0.0f;
};

// The 300 events and 30 actors, and the clock that restarts at the end of the 10 s.
struct PlainScene {
    PlainScene() {
        for (int32_t index = 0; index < 300; ++index) {
            events.push_back(std::make_unique<PlainEvent>(10.0f * static_cast<float>(index) / 300.0f));
        }
        for (int32_t index = 0; index < 30; ++index) {
            actors.push_back(std::make_unique<PlainActor>());
        }
    }

    void Update(float step) {
        now += step;
        if (now >= 10.0f) {
            now = 0.0f;
            for (const auto& event : events) {
                event->m_bFired = false;
            }
        }
        for (const auto& event : events) {
            if (event->m_bFired) {
                event->AfterFiring(now);
            } else if (event->m_pFlagSource != nullptr || event->m_fTime <= now) {
                event->Fire();
            }
        }
        for (const auto& actor : actors) {
            actor->Update(step);
        }
    }

    std::vector<std::unique_ptr<PlainEvent>> events;
    std::vector<std::unique_ptr<PlainActor>> actors;
    float now = 0.0f;
};

void BM_Cutscene_Update_Ref(benchmark::State& state) {
    PlainScene plain;
    for (auto _ : state) {
        plain.Update(1.0f / 30.0f);
        benchmark::ClobberMemory();
    }
    // Half-way through a run from the start, the plain records must stand where the cutscene's do: the
    // same clock, the same events fired, the same actor clocks.
    PlainScene fresh;
    Tavik_Cutscene_System::Reset();
    Tavik_Cutscene* const scene = MakeScene("bench", 30, 300, 1);
    scene->Initialise();
    for (int32_t update = 0; update < 150; ++update) {
        fresh.Update(1.0f / 30.0f);
        scene->Update(1.0f / 30.0f);
    }
    int32_t plainFired = 0;
    int32_t sceneFired = 0;
    for (int32_t index = 0; index < 300; ++index) {
        plainFired += fresh.events[static_cast<size_t>(index)]->m_bFired ? 1 : 0;
        sceneFired += scene->GetEvent(index)->IsTriggered() ? 1 : 0;
    }
    const bool same = plainFired == sceneFired && plainFired > 0 && plainFired < 300 &&
                      fresh.now == scene->GetCurrentTime() &&
                      fresh.actors.back()->m_fTime == static_cast<BenchActor*>(scene->GetActor(29))->m_fTime;
    Tavik_Cutscene_System::Reset();
    if (!same) {
        state.SkipWithError("the plain records do not stand where the cutscene does");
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

// Every chunk through the reader registered for its ID, as the level loader hands them out.
void LoadThroughReaders(const std::vector<uint8_t>& bytes) {
    Tavik_Chunk_Memory_Stream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Tavik_Chunk_Header header;
    while (stream.ReadChunk_GetNextID(header) &&
           stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
        Tavik_ChunkLoading_System::GetChunkReader(header.GetID())(header, stream);
        stream.ReadChunk_End();
    }
}

void BM_Cutscene_Load(benchmark::State& state) {
    const std::vector<uint8_t> bytes = TwoHundredCutscenes();
    Tavik_Chunk_Cutscene::RegisterReaders();
    for (auto _ : state) {
        state.PauseTiming();
        Tavik_Cutscene_System::Reset();
        state.ResumeTiming();
        LoadThroughReaders(bytes);
    }
    Tavik_Cutscene_System::Reset();
}
BENCHMARK(BM_Cutscene_Load);

// The same chunks read into plain records through the stream's bounded reads (a read the chunk cannot
// hold is refused and leaves the stream usable, as the loaders' reads are), the way a plain reader would
// keep them: a cutscene's fields, its strings and the entries of its four name tables as std::string, its
// events as records allocated one by one (the event kinds differ), the cutscene filed under the hash of
// its name in an std::unordered_map, a name met before passed over with its events. After the timed runs
// the records are checked against the cutscenes the chunk readers load from the same bytes.
struct EventRecord {
    int32_t type = 0;
    float time = 0.0f;
    std::string target;
    int32_t reserved = -1;
    std::string flagSource;
    uint32_t frameMask = 1;
    uint32_t flags = 0;
    int32_t condition = 0;
    uint32_t textId = 0;
    float showFor = 0.0f;
};

struct CutsceneRecord {
    std::string name;
    std::string folder;
    std::string soundTrack;
    float duration = 0.0f;
    std::vector<std::string> tables[4];
    uint32_t flags = 0;
    uint16_t endBlock = 0xFFFF;
    float volume = 1.0f;
    float startTime = 0.0f;
    std::vector<std::unique_ptr<EventRecord>> events;
};

// A stored string of at most 511 characters; the null form reads as the empty string.
bool ReadPlainString(Tavik_Chunk_Stream& stream, std::string& value) {
    char buffer[516];
    bool isNull = false;
    if (!stream.ReadStringWithinChunk(buffer, sizeof(buffer), &isNull)) {
        return false;
    }
    if (isNull) {
        value.clear();
        return true;
    }
    const size_t length = std::strlen(buffer);
    if (length >= 512) {
        return false;
    }
    value.assign(buffer, length);
    return true;
}

bool ReadPlainTable(Tavik_Chunk_Stream& stream, std::vector<std::string>& table) {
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
    const uint32_t hash = Tavik_GetHashID(scene->name.c_str());
    const uint32_t version = header.GetVersion();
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
    // Versions 10 to 15 keep a reserved word before the extra words.
    read = read && Tavik_ReadChunkU32(stream, scene->flags) && Tavik_ReadChunkU32(stream, endBlock) &&
           (version < 10 || version > 15 || Tavik_SkipChunkBytes(stream, 4)) &&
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

void ReadPlainRecords(const std::vector<uint8_t>& bytes,
                      std::unordered_map<uint32_t, std::unique_ptr<CutsceneRecord>>& byHash) {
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
}

// Whether a record holds what the chunk readers made of the same cutscene.
bool SameTable(const std::vector<std::string>& plain, const Tavik_Cutscene_StringTable& table) {
    for (size_t index = 0; index < plain.size(); ++index) {
        const char* const entry = table.Get(static_cast<int32_t>(index));
        if (plain[index] != (entry != nullptr ? entry : "")) {
            return false;
        }
    }
    return true;
}

bool SameCutscene(const CutsceneRecord& plain, const Tavik_Cutscene& loaded) {
    if (plain.name != loaded.GetName().GetTextOrEmpty() || plain.folder != loaded.m_xFolderName.GetTextOrEmpty() ||
        plain.duration != loaded.GetDuration() || plain.flags != loaded.GetFlags() ||
        plain.endBlock != loaded.GetEndMessageBlock() || plain.volume != loaded.m_fSoundTrackVolume ||
        plain.startTime != loaded.GetStartTime() || !SameTable(plain.tables[0], loaded.m_xSkinNames) ||
        !SameTable(plain.tables[1], loaded.m_xSkinFileNames) || !SameTable(plain.tables[2], loaded.m_xAnimationNames) ||
        !SameTable(plain.tables[3], loaded.m_xAnimationFileNames) ||
        static_cast<int32_t>(plain.events.size()) != loaded.GetEventCount()) {
        return false;
    }
    for (int32_t index = 0; index < loaded.GetEventCount(); ++index) {
        const EventRecord& event = *plain.events[static_cast<size_t>(index)];
        const auto* const subtitle = dynamic_cast<const Tavik_Cutscene_Event_Subtitle*>(loaded.GetEvent(index));
        if (subtitle == nullptr || event.type != subtitle->GetType() || event.time != subtitle->m_fTime ||
            event.target != subtitle->m_xTargetActorName.GetTextOrEmpty() ||
            event.flagSource != subtitle->m_xFlagSourceActorName.GetTextOrEmpty() ||
            event.textId != subtitle->m_uTextId || event.showFor != subtitle->m_fDisplayDuration) {
            return false;
        }
    }
    return true;
}

void BM_Cutscene_Load_Ref(benchmark::State& state) {
    const std::vector<uint8_t> bytes = TwoHundredCutscenes();
    std::unordered_map<uint32_t, std::unique_ptr<CutsceneRecord>> byHash;
    for (auto _ : state) {
        state.PauseTiming();
        byHash.clear();
        state.ResumeTiming();
        ReadPlainRecords(bytes, byHash);
        benchmark::DoNotOptimize(byHash.size());
    }
    Tavik_Chunk_Cutscene::RegisterReaders();
    Tavik_Cutscene_System::Reset();
    LoadThroughReaders(bytes);
    bool same = byHash.size() == Tavik_Cutscene_System::s_xHandler.m_xAllCutscenes.GetCount() && byHash.size() == 200;
    for (const auto& [hash, record] : byHash) {
        const Tavik_Cutscene* const loaded = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(hash);
        same = same && loaded != nullptr && SameCutscene(*record, *loaded);
    }
    Tavik_Cutscene_System::Reset();
    if (!same) {
        state.SkipWithError("the plain records are not the cutscenes the chunk readers load");
    }
}
BENCHMARK(BM_Cutscene_Load_Ref);

}  // namespace
