// The entity framework's hot paths, each beside its peer in this binary: one message taken, sent to an
// entity GUID and released (against the same record taken from malloc, routed to the same entity through
// an std::unordered_map by its GUID, handed to its handler and freed), the frame's update walk over 4000
// server entities in 40 classifications (against the same 4000 entities called through a plain vector in
// the walk's own order, classification by classification, each tested for the destroyed mark and called
// with one virtual call), and the look-up of each of those 4000 by its GUID in the server entities'
// registry (against an std::unordered_map from GUID to entity).
#include "engine/entity/Tavik_Entity_System.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"

namespace {

constexpr uint32_t kWalkEntities = 4000;
constexpr uint32_t kWalkClassifications = 40;

class CountingServer : public Tavik_Entity_Server {
public:
    explicit CountingServer(uint16_t classification) : Tavik_Entity_Server(999) { m_usClassification = classification; }
    void Update() override { ++m_uUpdates; }
    bool HandleMessage(const Tavik_Message* message) override {
        m_uMessages += message->m_uSize;
        return true;
    }
    uint32_t m_uUpdates = 0;
    uint32_t m_uMessages = 0;
};

bool IgnoreMessage(Tavik_Message* /*message*/) { return true; }

// A one-console network and empty registries for the length of one benchmark.
class World {
public:
    World() {
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        Tavik_Network::Initialise(false, true, IgnoreMessage, IgnoreMessage, 1, 1, 1, nullptr);
    }
    ~World() {
        Tavik_Entity_System::Reset();
        Tavik_Network::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
    }
};

// ---- One message to an entity ---------------------------------------------------------------------------

void BM_Message_CreateSendRelease(benchmark::State& state) {
    World world;
    CountingServer* const target = new CountingServer(7);
    const uint32_t guid = target->GetGuid();
    for (auto _ : state) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(0x8001, 8, 7, nullptr);
        message->m_pData[0] = 1;
        message->m_uDestination = guid;
        Tavik_Network::Send(message, true, true);
    }
    benchmark::DoNotOptimize(target->m_uMessages);
    if (target->m_uMessages != state.iterations() * 8) {
        state.SkipWithError("a message did not reach its entity");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Message_CreateSendRelease);

void BM_Message_CreateSendRelease_Ref(benchmark::State& state) {
    World world;
    CountingServer* const target = new CountingServer(7);
    const uint32_t guid = target->GetGuid();
    // The same record with its 8 bytes of data, taken from malloc, routed by its destination GUID through
    // a map to the same entity and handed to its handler with one virtual call, then given back.
    std::unordered_map<uint32_t, Tavik_Entity_Server*> byGuid;
    byGuid.emplace(guid, target);
    struct Record {
        Tavik_Message message;
        uint8_t data[8];
    };
    for (auto _ : state) {
        Record* const record = static_cast<Record*>(std::malloc(sizeof(Record)));
        benchmark::DoNotOptimize(record);
        Tavik_Message* const message = new (&record->message) Tavik_Message;
        message->m_usID = 0x8001;
        message->m_uSize = 8;
        message->m_usClassification = 7;
        message->m_pData = record->data;
        message->m_pData[0] = 1;
        message->m_uDestination = guid;
        message->m_fTime = Tavik_Timers::s_fServerAbsoluteTime;
        const auto found = byGuid.find(message->m_uDestination);
        if (found != byGuid.end() && !found->second->IsDestroyed()) {
            found->second->HandleMessage(message);
        }
        std::free(record);
    }
    benchmark::DoNotOptimize(target->m_uMessages);
    if (target->m_uMessages != state.iterations() * 8) {
        state.SkipWithError("a message did not reach its entity");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Message_CreateSendRelease_Ref);

// ---- The update walk -----------------------------------------------------------------------------------

// 4000 server entities, classifications 1 to 40 in turn, in the order they were made.
// The GUIDs in one fixed shuffled order: the game looks entities up as messages and references name
// them, not in the order they were made (an order that favours a table hashed by the GUID itself).
void Shuffle(std::vector<uint32_t>& guids) {
    std::mt19937 generator(20261216u);
    std::shuffle(guids.begin(), guids.end(), generator);
}

std::vector<CountingServer*> MakeWalkEntities() {
    std::vector<CountingServer*> entities;
    entities.reserve(kWalkEntities);
    for (uint32_t index = 0; index < kWalkEntities; ++index) {
        entities.push_back(new CountingServer(static_cast<uint16_t>(1 + index % kWalkClassifications)));
    }
    return entities;
}

void BM_Entity_UpdateWalk4000(benchmark::State& state) {
    World world;
    const std::vector<CountingServer*> entities = MakeWalkEntities();
    Tavik_Entity_System::Update();  // sorts them out of the pending chain
    for (auto _ : state) {
        Tavik_Entity_System::Update();
    }
    benchmark::DoNotOptimize(entities.front()->m_uUpdates);
    state.SetItemsProcessed(state.iterations() * kWalkEntities);
}
BENCHMARK(BM_Entity_UpdateWalk4000);

// The peer's loop, placed as the engine's walk is: in a function of its own that starts on a cache line,
// so that where each loop lies against the lines does not move with where the linker puts the code
// around it. It skips an entity marked destroyed, as the walk must.
[[gnu::noinline, gnu::aligned(64)]] void UpdateAll(const std::vector<Tavik_Entity_Server*>& entities) {
    for (Tavik_Entity_Server* const entity : entities) {
        if (!entity->IsDestroyed()) {
            entity->Update();
        }
    }
}

void BM_Entity_UpdateWalk4000_Ref(benchmark::State& state) {
    World world;
    const std::vector<CountingServer*> entities = MakeWalkEntities();
    // The order the frame must keep (classification by classification), as the registry's walk hands
    // the entities out; through the base class, so that each call is a virtual one.
    Tavik_Entity_System::Update();
    std::vector<Tavik_Entity_Server*> bases;
    {
        Tavik_Classified_List_Walk<Tavik_Entity_Server> walk(Tavik_Entity_Server::s_xUpdateableList);
        while (Tavik_Entity_Server* const entity = walk.Next()) {
            bases.push_back(entity);
        }
    }
    if (bases.size() != entities.size()) {
        state.SkipWithError("the walk did not hand out every entity");
        return;
    }
    for (auto _ : state) {
        UpdateAll(bases);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(entities.front()->m_uUpdates);
    state.SetItemsProcessed(state.iterations() * kWalkEntities);
}
BENCHMARK(BM_Entity_UpdateWalk4000_Ref);

// ---- Look-ups by GUID ----------------------------------------------------------------------------------

void BM_Entity_FindObject4000(benchmark::State& state) {
    World world;
    const std::vector<CountingServer*> entities = MakeWalkEntities();
    std::vector<uint32_t> guids;
    for (const CountingServer* const entity : entities) {
        guids.push_back(entity->GetGuid());
    }
    Shuffle(guids);
    uint32_t found = 0;
    for (auto _ : state) {
        for (const uint32_t guid : guids) {
            found += Tavik_Entity_Server::s_xList.FindObject(guid) != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != state.iterations() * kWalkEntities) {
        state.SkipWithError("an entity was not found by its GUID");
    }
    state.SetItemsProcessed(state.iterations() * kWalkEntities);
}
BENCHMARK(BM_Entity_FindObject4000);

void BM_Entity_FindObject4000_Ref(benchmark::State& state) {
    World world;
    const std::vector<CountingServer*> entities = MakeWalkEntities();
    std::unordered_map<uint32_t, Tavik_Entity_Server*> byGuid;
    std::vector<uint32_t> guids;
    for (CountingServer* const entity : entities) {
        byGuid.emplace(entity->GetGuid(), entity);
        guids.push_back(entity->GetGuid());
    }
    Shuffle(guids);
    uint32_t found = 0;
    for (auto _ : state) {
        for (const uint32_t guid : guids) {
            const auto it = byGuid.find(guid);
            found += it != byGuid.end() && !it->second->IsDestroyed() ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != state.iterations() * kWalkEntities) {
        state.SkipWithError("an entity was not found by its GUID");
    }
    state.SetItemsProcessed(state.iterations() * kWalkEntities);
}
BENCHMARK(BM_Entity_FindObject4000_Ref);

}  // namespace
